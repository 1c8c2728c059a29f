// "brisko /TRIM": one quick trim without any window, for scripts and schedulers. It prints one line
// on out (what was freed, or which right was missing) and answers the exit status: 0 when other
// programs were trimmed, 2 when only the program's own rights applied, 1 on an error, said on err (the
// line could not be written, the process list or the memory status could not be read).
#pragma once
#include <cstdio>

// mayAsk: "/TRIM /ALL", which may ask for an administrator's authentication to reach other users'
// programs; plain "/TRIM" reaches what the user's own rights allow. The trim is recorded in the
// history; wait ("/WAIT") stays for the minute after it and prints, on a second line, what came back
// against the usual (the average since the system started), and records that too.
int RunTrimCommand(std::FILE* out, std::FILE* err, bool mayAsk, bool wait = false);
