#pragma once

#include <string>
#include <string_view>

// Text at the boundary of the wide-character (UTF-16) system calls. Internal to
// the Windows backend.
namespace platform::win {

std::wstring Wide(std::string_view utf8);
std::string Narrow(std::wstring_view wide);

}  // namespace platform::win
