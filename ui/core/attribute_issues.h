#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ui {

// Attribute names no control class understood and values its reader could not
// read, met while attributes were applied. Applying goes on exactly as before
// (an unknown name does nothing, an unreadable value reads leniently); the
// issues only reach a collector, such as the skin check tool's.
struct AttributeIssue {
  enum class Kind { kUnknownName, kBadValue };
  Kind kind;
  std::u16string name;
  std::u16string value;
};

// Collects the issues raised on this thread while it lives; the innermost
// collector of a thread gets them. Without one they are dropped.
class AttributeIssueCollector {
 public:
  AttributeIssueCollector();
  ~AttributeIssueCollector();
  AttributeIssueCollector(const AttributeIssueCollector&) = delete;
  AttributeIssueCollector& operator=(const AttributeIssueCollector&) = delete;

  const std::vector<AttributeIssue>& issues() const { return issues_; }
  void Clear() { issues_.clear(); }

 private:
  friend void ReportAttributeIssue(AttributeIssue::Kind, std::u16string_view, std::u16string_view);
  AttributeIssueCollector* outer_;
  std::vector<AttributeIssue> issues_;
};

void ReportAttributeIssue(AttributeIssue::Kind kind, std::u16string_view name, std::u16string_view value);

}  // namespace ui
