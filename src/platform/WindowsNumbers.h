// The numbers the program shares with the Windows services, so that the Win32 hosts pass them
// through and every other one translates them: window, timer and user messages, message-box flags
// and answers, keys, modifier states, and the notification icon's callback codes.
#pragma once
#include <cstdint>

// Window messages a component may take over, with their parameters.
namespace WindowMessage {
constexpr uint32_t Size = 0x0005;
constexpr uint32_t ShowWindow = 0x0018;
constexpr uint32_t SysCommand = 0x0112;
constexpr uintptr_t SizeMinimized = 1;
constexpr uintptr_t ScMinimize = 0xF020;
constexpr uintptr_t ScRestore = 0xF120;
constexpr intptr_t SwParentClosing = 1;
}  // namespace WindowMessage

// A system-wide key was pressed: wParam the id it was registered with (RegisterHotKey).
constexpr uint32_t WmHotKey = 0x0312;
// RegisterHotKey's modifiers, the high word of a stored hotkey; its low word is a virtual-key code.
namespace HotKeyModifier {
constexpr uint32_t Alt = 1;
constexpr uint32_t Ctrl = 2;
constexpr uint32_t Shift = 4;
constexpr uint32_t Win = 8;
}  // namespace HotKeyModifier
// Virtual-key codes of the keys a hotkey may end with besides letters and digits (their ASCII codes).
constexpr uint32_t VkF1 = 0x70;
constexpr uint32_t VkF24 = 0x87;

// A hidden window's timer tick (its wParam carries the timer's id) and the first private message.
constexpr uint32_t WmTimer = 0x0113;
constexpr uint32_t WmUser = 0x0400;

// Message box flags and answers with the numbers the Windows services use.
constexpr uint32_t MbOk = 0x0;
constexpr uint32_t MbOkCancel = 0x1;
constexpr uint32_t MbIconError = 0x10;
constexpr uint32_t MbIconQuestion = 0x20;
constexpr uint32_t MbIconWarning = 0x30;
constexpr uint32_t MbIconInformation = 0x40;
constexpr int IdOk = 1;
constexpr int IdCancel = 2;

// Keys the framework decides about, with the numbers the Windows services give them.
enum class TKey : uint16_t { Tab = 0x09, Return = 0x0D, Escape = 0x1B };
namespace ShiftState {
constexpr unsigned Shift = 1;
constexpr unsigned Ctrl = 2;
constexpr unsigned Alt = 4;
constexpr unsigned Left = 8;
constexpr unsigned Right = 16;
constexpr unsigned Middle = 32;
constexpr unsigned Double = 64;
}  // namespace ShiftState
enum class TMouseButton { Left, Right, Middle };

// The mouse and notification codes of a notification icon's callback, with the Windows numbers.
namespace TrayMessage {
// The message the desktop sends for an icon (WM_USER + 1024).
constexpr uint32_t Callback = 0x800;
constexpr uint32_t MouseMove = 0x200;
constexpr uint32_t LButtonDown = 0x201;
constexpr uint32_t LButtonUp = 0x202;
constexpr uint32_t LButtonDblClk = 0x203;
constexpr uint32_t RButtonDown = 0x204;
constexpr uint32_t RButtonUp = 0x205;
constexpr uint32_t MButtonDown = 0x207;
constexpr uint32_t MButtonUp = 0x208;
constexpr uint32_t BalloonShow = 0x402;
constexpr uint32_t BalloonHide = 0x403;
constexpr uint32_t BalloonTimeout = 0x404;
constexpr uint32_t BalloonUserClick = 0x405;
}  // namespace TrayMessage
