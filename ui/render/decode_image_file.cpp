#include <fstream>
#include <iterator>
#include <vector>

#include "ui/render/image_decoder.h"

namespace ui {

// The file's bytes through the back end's decoder. A std::filesystem::path
// opens by its native name, so names in any script work on every system.
std::unique_ptr<ImageInfo> DecodeImageFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return nullptr;
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (file.bad()) return nullptr;
  return DecodeImage(bytes.data(), bytes.size());
}

}  // namespace ui
