#pragma once

#include <string>

#include "ui/window/window_impl_base.h"

namespace skin_tool {

// A skinned window over any skin file, for looking at a skin as the
// installer's windows show it. Owned by its native window once created.
class PreviewWindow : public ui::WindowImplBase {
 public:
  // folder: relative to the resource folder ("basic"); file: inside it.
  PreviewWindow(std::u16string folder, std::u16string file) : folder_(std::move(folder)), file_(std::move(file)) {}

  std::u16string WindowClassName() const override { return u"LumoraSkinPreview"; }
  std::u16string SkinFolder() override { return folder_; }
  std::u16string SkinFile() override { return file_; }

 private:
  std::u16string folder_;
  std::u16string file_;
};

}  // namespace skin_tool
