#pragma once

// Names of the product this installer installs.
inline constexpr char16_t kProductDisplayName[] = u"Verimo图片转换器";
inline constexpr char kProductExecutable[] = "lumora.exe";
// Joined to the chosen folder to make the install folder.
inline constexpr char16_t kProductSubFolder[] = u"/zorv/lumora";
