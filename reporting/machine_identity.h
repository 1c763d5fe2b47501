#pragma once

#include <string>

// MD5 (RFC 1321) of the text's UTF-8 bytes as 32 upper-case hexadecimal digits.
std::u16string Md5Hex(const std::u16string& text);

// The operating system as this machine describes it: the distribution's name
// and the kernel (platform::OperatingSystemDescription), with every ";" turned
// into "," because the text travels in a cookie, e.g. "Debian GNU/Linux 12
// (bookworm), Linux 6.1.0-13-amd64". Never empty, never fails.
std::u16string GetOsName();

// "64bit" on an x86-64 or IA-64 machine, "32bit" on any other.
std::u16string BitnessWord();
