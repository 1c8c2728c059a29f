// The command-line switches (see Switches.h).
#include "app/Switches.h"

#include <algorithm>
#include <cctype>

#include "platform/Host.h"

bool IsSwitch(const std::string& name, size_t position) {
  const auto args = platform::Host().System->CommandLineArgs();
  if (args.size() <= position) return false;
  std::string argument = args[position];
  const auto blank = [](unsigned char c) { return c <= ' '; };
  argument.erase(argument.begin(), std::find_if_not(argument.begin(), argument.end(), blank));
  argument.erase(std::find_if_not(argument.rbegin(), argument.rend(), blank).base(), argument.end());
  std::transform(argument.begin(), argument.end(), argument.begin(), [](unsigned char c) { return std::toupper(c); });
  return argument == name;
}
