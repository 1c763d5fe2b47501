#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

// The one way from the program's UTF-8 path texts to the system's file calls. On
// Windows those take wide characters: narrow text would be read in the ANSI code
// page, and a path with Chinese characters would name another file or none.
namespace platform {

// For std::filesystem and the file streams (std::ifstream(PathFromUtf8(text))).
std::filesystem::path PathFromUtf8(std::string_view utf8);
std::string PathToUtf8(const std::filesystem::path& path);

// std::fopen of a UTF-8 path; null when it cannot be opened.
std::FILE* OpenFile(const std::string& utf8_path, const char* mode);

}  // namespace platform
