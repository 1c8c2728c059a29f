// The command-line switches (see Switches.h).
#include "app/Switches.h"

#include <algorithm>
#include <cctype>

#include "platform/Host.h"

const char* const UsageText =
    "用法: brisko [/LOAD | /TRIM [/ALL] [/WAIT]]\n"
    "  (无参数)     显示主窗口\n"
    "  /LOAD        不显示窗口，只在通知区域显示图标（登录时启动即用此参数）\n"
    "  /TRIM        不显示窗口，快速整理一次，输出释放的内存后退出：\n"
    "               退出码 0 整理了其他程序，2 只整理了本用户有权整理的内存，1 出错\n"
    "  /TRIM /ALL   同上，并请求管理员授权以整理所有用户的程序\n"
    "  /WAIT        整理后再等1分钟，在第二行输出这1分钟内读回的内存（与平常相比）\n"
    "               每次整理都记入整理记录 trims.csv\n"
    "  --help, -h, /?  显示本说明\n";

// Each help form is looked for at position 0 only.
bool IsHelpSwitch() { return IsSwitch("--HELP") || IsSwitch("-H") || IsSwitch("/?"); }

// The argument is copied, stripped at both ends of every byte up to ' ' (control characters as
// well as blanks) and upper-cased, so "  /trim " matches "/TRIM"; a name given in lower case never
// matches.
bool IsSwitch(const std::string& name, size_t position) {
  const auto args = platform::Host().System->CommandLineArgs();
  // A position past the last argument is no match.
  if (args.size() <= position) return false;
  std::string argument = args[position];
  const auto blank = [](unsigned char c) { return c <= ' '; };
  argument.erase(argument.begin(), std::find_if_not(argument.begin(), argument.end(), blank));
  argument.erase(std::find_if_not(argument.rbegin(), argument.rend(), blank).base(), argument.end());
  std::transform(argument.begin(), argument.end(), argument.begin(), [](unsigned char c) { return std::toupper(c); });
  return argument == name;
}
