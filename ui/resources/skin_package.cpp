/*
 * Wraps an archive reader over ZIP bytes in memory, either borrowed through Open or owned through
 * OpenCopy, and finds entries by path. Opening indexes every entry under its name with ASCII
 * letters in upper case. Read normalises the path, converts it to UTF-8, folds its case and reads
 * the indexed entry within kMaxEntryBytes. Both opens call Close first, which drops the reader,
 * the index, the error and any owned bytes.
 */
#include "ui/resources/skin_package.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/utf.h"

namespace ui {

namespace {

// The case folding of minizip's case-blind name comparison: ASCII letters only.
std::string FoldAsciiCase(std::string name) {
  for (char& c : name) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return name;
}

}  // namespace

SkinPackage::SkinPackage() = default;

SkinPackage::~SkinPackage() { Close(); }

bool SkinPackage::Open(const void* data, size_t size) {
  Close();
  return OpenReader(data, size);
}

bool SkinPackage::OpenCopy(std::string bytes) {
  Close();
  owned_ = std::move(bytes);
  // owned_ is not changed again while the reader lives, so the pointer taken after the move stays
  // valid.
  if (OpenReader(owned_.data(), owned_.size())) return true;
  // Swapping with an empty string frees the storage, where clear() would keep it.
  std::string().swap(owned_);
  return false;
}

bool SkinPackage::OpenReader(const void* data, size_t size) {
  ArchiveOpen opened = OpenArchive(data, size);
  if (opened.reader == nullptr) {
    open_error_ = std::move(opened.error);
    return false;
  }
  reader_ = std::move(opened.reader);
  // One pass over the directory, so that each read goes straight to its entry.
  for (size_t index = 0; index < reader_->EntryCount(); ++index) {
    const std::string& name = reader_->EntryName(index);
    if (name.size() >= kMaxNameBytes) continue;  // never found
    // try_emplace keeps the first index: "a.png" and "A.PNG" both fold to "A.PNG", and only the
    // earlier entry can be found.
    entries_.try_emplace(FoldAsciiCase(name), index);
  }
  return true;
}

void SkinPackage::Close() {
  // The reader reads owned_, so it goes first.
  reader_.reset();
  entries_.clear();
  open_error_.clear();
  std::string().swap(owned_);
}

std::u16string SkinPackage::NormalizePath(std::u16string_view path) {
  std::u16string text(path);
  std::replace(text.begin(), text.end(), u'\\', u'/');
  // Segments that end with "/" are resolved; the last one (no "/") is kept as written.
  std::vector<std::u16string_view> kept;
  // Trace of "/a//b/./../c.png": the segments "", "a", "", "b", "." and ".." leave only "a", and
  // the rest is "c.png", so the result is "a/c.png". A leading "/" is dropped the same way.
  std::u16string_view rest(text);
  while (true) {
    size_t slash = rest.find(u'/');
    if (slash == std::u16string_view::npos) break;
    std::u16string_view segment = rest.substr(0, slash);
    rest.remove_prefix(slash + 1);
    if (segment.empty() || segment == u".") continue;
    if (segment == u"..") {
      if (!kept.empty()) kept.pop_back();
      continue;
    }
    kept.push_back(segment);
  }
  std::u16string result;
  result.reserve(text.size());
  for (std::u16string_view segment : kept) {
    result.append(segment);
    result.push_back(u'/');
  }
  result.append(rest);
  return result;
}

std::vector<std::string> SkinPackage::EntryNames() const {
  std::vector<std::string> names;
  if (reader_ == nullptr) return names;
  names.reserve(reader_->EntryCount());
  for (size_t index = 0; index < reader_->EntryCount(); ++index) names.push_back(reader_->EntryName(index));
  return names;
}

ArchiveRead SkinPackage::Read(std::u16string_view path) const {
  if (reader_ == nullptr) return {std::nullopt, "no skin package is open"};
  std::string name = platform::Utf16ToUtf8(NormalizePath(path));
  // A path that normalises to nothing, such as "" or "./", gives an empty name here.
  if (name.empty() || name.size() >= kMaxNameBytes || name.find('\0') != std::string::npos) {
    return {std::nullopt, "no entry can have the name \"" + name + "\""};
  }
  const auto entry = entries_.find(FoldAsciiCase(name));
  if (entry == entries_.end()) return {std::nullopt, "the package has no entry \"" + name + "\""};
  ArchiveRead read = reader_->Read(entry->second, kMaxEntryBytes);
  if (!read.bytes) read.error = "\"" + name + "\": " + read.error;
  return read;
}

}  // namespace ui
