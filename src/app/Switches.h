// The program's command-line switches, read as the logon entry and scripts give them: blanks around
// an argument do not count, and neither does letter case.
#pragma once
#include <cstddef>
#include <string>

// Whether the argument at position (the first is 0) is the switch name, given in upper case ("/TRIM").
bool IsSwitch(const std::string& name, size_t position = 0);

// Whether the first argument asks for the switches: --help, -h or /?.
bool IsHelpSwitch();

// The switches and what they do, for --help.
extern const char* const UsageText;
