#pragma once

// Keys by the numbers the display fixture's Key and Tap take: X keysyms, the
// names the injecting side uses on every backend. A printable ASCII character's
// keysym is its own code ('a', ' '), so letters need no name here.
namespace platform::testing {

inline constexpr unsigned long kKeyBackSpace = 0xff08;
inline constexpr unsigned long kKeyTab = 0xff09;
inline constexpr unsigned long kKeyReturn = 0xff0d;
inline constexpr unsigned long kKeyEscape = 0xff1b;
inline constexpr unsigned long kKeyHome = 0xff50;
inline constexpr unsigned long kKeyArrowLeft = 0xff51;
inline constexpr unsigned long kKeyArrowUp = 0xff52;
inline constexpr unsigned long kKeyArrowRight = 0xff53;
inline constexpr unsigned long kKeyArrowDown = 0xff54;
inline constexpr unsigned long kKeyEnd = 0xff57;
inline constexpr unsigned long kKeyDelete = 0xffff;
inline constexpr unsigned long kKeyF4 = 0xffc1;
inline constexpr unsigned long kKeyShiftL = 0xffe1;
inline constexpr unsigned long kKeyControlL = 0xffe3;
inline constexpr unsigned long kKeyAltL = 0xffe9;
inline constexpr unsigned long kKeySpace = 0x0020;

}  // namespace platform::testing
