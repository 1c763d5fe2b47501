/*
 * Maps a display density in DPI to one of three theme folders.
 */
#include "installer/theme_folder.h"

std::u16string ThemeFolderForDensity(int dpi) {
  if (dpi <= 100) return u"themes\\default";
  if (dpi <= 131) return u"themes\\default-hdpi";
  return u"themes\\default-xhdpi";
}
