#pragma once

#include <string>
#include <string_view>

namespace ui {

// The platform's form of a path written in a skin or by a caller: "\" becomes
// "/" and doubled separators collapse.
std::u16string NativeSkinPath(std::u16string_view path);

}  // namespace ui
