#pragma once

#include <string>

// The skin theme for a display density in dots per inch: up to 100 the base
// theme, 101 to 131 "-hdpi", 132 and above "-xhdpi".
std::u16string ThemeFolderForDensity(int dpi);
