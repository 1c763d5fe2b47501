#pragma once

#include <initializer_list>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ui/core/attribute_issues.h"

namespace ui {

// The markup attributes one class understands, as one table from name to
// setter, so the vocabulary can be listed and checked. A setter applies the
// value as well as it can and returns false when the text was not a value it
// reads (the skin check reports it; the skin still loads as it did).
template <typename T>
class AttributeTable {
 public:
  using Setter = bool (*)(T& target, std::u16string_view value);
  struct Entry {
    std::u16string_view name;
    Setter set;
  };

  AttributeTable(std::initializer_list<Entry> entries) : entries_(entries) {
    for (const Entry& entry : entries_) index_.emplace(entry.name, entry.set);
  }

  // False when the name is not in the table (nothing happens then).
  bool Apply(T& target, std::u16string_view name, std::u16string_view value) const {
    auto it = index_.find(name);
    if (it == index_.end()) return false;
    if (!it->second(target, value)) ReportAttributeIssue(AttributeIssue::Kind::kBadValue, name, value);
    return true;
  }

  void AppendNames(std::vector<std::u16string_view>* names) const {
    for (const Entry& entry : entries_) names->push_back(entry.name);
  }

 private:
  std::vector<Entry> entries_;
  std::unordered_map<std::u16string_view, Setter> index_;
};

}  // namespace ui
