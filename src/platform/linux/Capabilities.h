// The process's capabilities, through libcap. The program holds none. The trimming helper keeps what
// its reach needs, permitted but not effective until a trim asks for it: CAP_SYS_NICE for
// process_madvise alone where it reaches only the invoking user's own processes (so the kernel's own
// rules, such as paging out only the pages of files the caller owns or may write, apply unchanged),
// and with CAP_SYS_PTRACE and CAP_FOWNER where it reaches every process (root, or an administrator
// authenticated).
#pragma once

namespace platform::linux {

// Which processes a helper may trim.
enum class TReach { None = 0, Own = 1, All = 2 };

// Clears every capability of a thread not run by root (capabilities a file gave it); false when the
// system refuses. Root's capabilities come with the user, not the file, and are left alone.
bool DropNonRootCapabilities();

// The helper's first step: keeps of the permitted set only the trimming capabilities of the reach and,
// when it must still become another user, CAP_SETUID and CAP_SETGID; nothing effective or inheritable
// but those two.
bool NarrowCapabilities(TReach reach, bool changesUser);

// Run as root through pkexec, which names the user who asked in pkexecUid (PKEXEC_UID): becomes that
// user and group, keeping the permitted capabilities, so that nothing but them is more than the user
// has. True, changing nothing, when not run that way; false when it cannot become that user.
// keepSavedRoot keeps root as the saved user, for the one request only root may make (dropping the
// page cache); it is for the reach of every process, whose tracing capability is root's power already.
bool BecomeInvokingUser(const char* pkexecUid, bool keepSavedRoot);

// Keeps of the permitted set only the reach's trimming capabilities, none effective or inheritable.
bool LimitToTrimCapabilities(TReach reach);

// Makes the permitted trimming capabilities effective; true when CAP_SYS_NICE is then effective.
bool RaiseTrimCapabilities();

}  // namespace platform::linux
