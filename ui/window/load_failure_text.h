#pragma once

#include <string>
#include <string_view>

namespace ui {

// The text of the box a window shows when its skin cannot be loaded:
// "Failed to load xml file " and the markup's full path, in UTF-8. Like the
// system's path-sized buffer it holds at most kMaxLoadFailureChars UTF-16
// units (259 and the terminator), cut between characters, never inside one.
inline constexpr size_t kMaxLoadFailureChars = 259;
std::string LoadFailureText(std::u16string_view path);

}  // namespace ui
