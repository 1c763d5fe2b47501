/*
 * Holds the process-wide theme tables that windows and controls read, and fills them in a fixed
 * order at start-up. Initialize must run on the UI thread before fonts are registered, because
 * font sizes depend on the density scale it sets. Fonts, colours, class styles and strings are
 * plain tables that the skin builder fills and controls read. Images go through a weak cache: the
 * package is tried first, and disk is the fallback. Reset returns every table to its constructed
 * state and frees the thread binding, so a later Initialize can run on another thread.
 */
#include "ui/resources/global_resources.h"

#include <algorithm>
#include <filesystem>

#include "platform/display/native_window.h"
#include "platform/file_path.h"
#include "ui/markup/skin_path.h"
#include "ui/markup/utf.h"
#include "ui/render/font.h"
#include "ui/render/image_decoder.h"
#include "ui/render/image_info.h"
#include "ui/render/render_context.h"

namespace ui {

namespace {

constexpr char16_t kSeparator = u'/';
constexpr int kDefaultDensity = 96;
constexpr std::u16string_view kLanguageFileName = u"gdstrings.ini";
constexpr std::u16string_view kSystemFace = u"system";

// An empty folder becomes "/". "skin" becomes "skin/", while "skin\" is kept as it is.
std::u16string WithSeparator(std::u16string_view folder) {
  std::u16string result(folder);
  if (result.empty() || (result.back() != u'/' && result.back() != u'\\')) result.push_back(kSeparator);
  return result;
}

}  // namespace

std::u16string GlobalResources::NativePath(std::u16string_view path) { return NativeSkinPath(path); }

std::u16string GlobalResources::SkinFilePath(std::u16string_view file_name) const {
  std::u16string path;
  // A name starting with "/" or "\" is used on its own as an absolute path. An empty name yields
  // the resource folder itself. With folder "res/", the name "a\b.png" becomes "res/a\b.png"
  // before it is put in native form.
  if (file_name.empty() || (file_name[0] != u'/' && file_name[0] != u'\\')) path = resource_folder_;
  path.append(file_name);
  return NativeSkinPath(path);
}

GlobalResources& GlobalResources::Instance() {
  static GlobalResources* instance = new GlobalResources();  // lives as long as the process
  return *instance;
}

GlobalResources::GlobalResources()
    : default_text_color_(u"textdefaultcolor"), default_disabled_text_color_(u"textdefaultdisablecolor") {}

GlobalResources::~GlobalResources() = default;

void GlobalResources::Initialize(std::u16string_view root, ControlFactory factory, std::u16string_view theme,
                                 std::u16string_view language) {
  affinity_.Check("the global resources");
  // 1. The render factory every window and offscreen target draws through.
  render_factory_ = CreateRenderFactory(&render_resources_);
  // 2. The theme's resource folder.
  std::u16string root_folder = WithSeparator(root);
  // root_folder already ends in a separator, so root "skins" and theme "dark" give the folder
  // "skins/dark/".
  SetResourceFolder(root_folder + std::u16string(theme));
  // 3. The application's control factory.
  control_factory_ = std::move(factory);
  // 4-5. The process always reads the display density itself, so it is aware.
  if (!dpi_.Aware()) dpi_.SetAware(true);
  // The display's density unless a test or caller supplied one.
  int density = density_source_ ? density_source_() : platform::DisplayDpi();
  // A zero or negative density from the source or the display falls back to 96.
  if (density <= 0) density = kDefaultDensity;
  // The scale is set only if awareness actually took effect after SetAware.
  if (dpi_.Aware()) dpi_.SetScaleFromDensity(density);
  // 6. The global style sheet, through the skin builder.
  if (style_loader_) style_loader_(u"global.xml");
  // 7. The language strings: root + language folder + "gdstrings.ini", from
  // the package when one is open (where the language folders lie beside the
  // themes), else from disk.
  std::u16string language_file = WithSeparator(root_folder + std::u16string(language));
  // Root "skins" and language "en" give "skins/en/gdstrings.ini".
  language_file.append(kLanguageFileName);
  if (HasPackage()) {
    // When a package is open but lacks the file, strings_ stays as it was and disk is not tried.
    if (std::optional<std::string> block = ReadPackageFile(language_file)) LoadLanguageBlock(*block, strings_);
  } else {
    LoadLanguageFile(Utf16ToUtf8(NativePath(language_file)), strings_);
  }
}

// style_loader_ and density_source_ are not cleared, so hooks set by tests survive a Reset.
void GlobalResources::Reset() {
  affinity_.Unbind();  // a new start may be on another thread (tests)
  render_factory_.reset();
  resource_folder_.clear();
  package_.Close();
  dpi_ = DpiScaler();
  control_factory_ = nullptr;
  fonts_.clear();
  colors_.clear();
  classes_.clear();
  default_text_color_ = u"textdefaultcolor";
  default_disabled_text_color_ = u"textdefaultdisablecolor";
  strings_.clear();
  images_.Clear();
}

void GlobalResources::SetResourceFolder(std::u16string_view folder) { resource_folder_ = WithSeparator(folder); }

bool GlobalResources::OpenPackage(const void* data, size_t size) { return package_.Open(data, size); }

void GlobalResources::ClosePackage() { package_.Close(); }

std::optional<std::string> GlobalResources::ReadPackageFile(std::u16string_view path) const {
  return package_.ReadFile(path);
}

bool GlobalResources::RegisterFont(std::u16string_view face, int size, bool bold, bool underline, bool italic) {
  affinity_.Check("the global resources");
  // The substitution applies to both the created font and the stored entry, so FontInfo reports
  // the face really used.
  std::u16string used_face(face == kSystemFace ? std::u16string_view(kSystemUiFontFace) : face);
  int pixels = ScaleValue(size);
  std::unique_ptr<Font> font = Font::Create(used_face, pixels, bold, underline, italic);
  // A font that could not be made is not appended, so the index of every font after it is one
  // lower than its place in global.xml.
  if (!font) return false;
  fonts_.push_back(FontEntry{std::move(font), std::move(used_face), pixels, bold, underline, italic});
  return true;
}

const FontEntry* GlobalResources::FontInfo(int index) const {
  // A negative index is rejected before the cast, where it would wrap to a huge size_t.
  if (index < 0 || static_cast<size_t>(index) >= fonts_.size()) return nullptr;
  return &fonts_[static_cast<size_t>(index)];
}

const Font* GlobalResources::FontHandle(int index) const {
  const FontEntry* entry = FontInfo(index);
  return entry == nullptr ? nullptr : entry->font.get();
}

void GlobalResources::RegisterColor(std::u16string_view name, uint32_t argb) {
  affinity_.Check("the global resources");
  colors_.insert_or_assign(std::u16string(name), argb);
}

uint32_t GlobalResources::LookupColor(std::u16string_view name) {
  affinity_.Check("the global resources");
  auto it = colors_.find(name);
  if (it != colors_.end()) return it->second;
  // An unknown name is stored as 0, which is why this lookup is not const. A later RegisterColor
  // overwrites that entry through insert_or_assign.
  colors_.emplace(std::u16string(name), 0u);
  return 0;
}

void GlobalResources::RegisterClassStyle(std::u16string_view name, std::u16string_view attribute_list) {
  affinity_.Check("the global resources");
  classes_.insert_or_assign(std::u16string(name), std::u16string(attribute_list));
}

std::u16string GlobalResources::LookupClassStyle(std::u16string_view name) const {
  auto it = classes_.find(name);
  return it == classes_.end() ? std::u16string() : it->second;
}

std::u16string GlobalResources::LookupString(std::u16string_view id) const {
  auto it = strings_.find(id);
  if (it == strings_.end()) return {};
  const std::u16string& text = it->second;
  std::u16string result;
  result.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // Only a backslash followed by r or n is translated. A trailing backslash, or "\t", is copied
    // unchanged. The four characters a, \, n, b become "a", a line feed, then "b".
    if (text[i] == u'\\' && i + 1 < text.size() && (text[i + 1] == u'r' || text[i + 1] == u'n')) {
      result.push_back(text[i + 1] == u'r' ? u'\r' : u'\n');
      ++i;
    } else {
      result.push_back(text[i]);
    }
  }
  return result;
}

std::shared_ptr<ImageInfo> GlobalResources::LoadImageShared(std::u16string_view path) {
  affinity_.Check("the global resources");
  std::u16string native = NativePath(path);
  // With a package open, the key is normalised so that different spellings of one entry share one
  // cache slot. Without a package, the native path is the key.
  std::u16string key = HasPackage() ? SkinPackage::NormalizePath(native) : native;
  if (std::shared_ptr<ImageInfo> cached = images_.Find(key)) return cached;

  std::unique_ptr<ImageInfo> image;
  if (HasPackage()) {
    // A missing entry or an undecodable one leaves image null, so the disk read below is tried
    // with the unnormalised native path.
    if (std::optional<std::string> bytes = package_.ReadFile(key)) {
      image = DecodeImage(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size());
    }
  }
  if (!image) image = DecodeImageFile(platform::PathFromUtf8(Utf16ToUtf8(native)));
  if (!image) return nullptr;
  image->cached = true;
  return images_.Insert(key, std::move(image));
}

}  // namespace ui
