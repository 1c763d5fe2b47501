/*
 * Maps each group name to its members in the order they joined. Add creates a group on demand and
 * refuses duplicates; Remove drops a group once it is empty. Forget takes a control out of every
 * group but leaves emptied groups in the map, so Get can return an empty list.
 */
#include "ui/core/option_groups.h"

#include <algorithm>

namespace ui {

bool OptionGroups::Add(std::u16string_view group, Control* control) {
  auto it = groups_.find(group);
  // The transparent comparator lets find take the view directly; a string is built only when a new
  // group is inserted.
  if (it == groups_.end()) it = groups_.emplace(std::u16string(group), std::vector<Control*>{}).first;
  auto& members = it->second;
  if (std::find(members.begin(), members.end(), control) != members.end()) return false;
  members.push_back(control);
  return true;
}

std::vector<Control*>* OptionGroups::Get(std::u16string_view group) {
  auto it = groups_.find(group);
  return it == groups_.end() ? nullptr : &it->second;
}

void OptionGroups::Remove(std::u16string_view group, Control* control) {
  auto it = groups_.find(group);
  if (it == groups_.end()) return;
  std::erase(it->second, control);
  if (it->second.empty()) groups_.erase(it);
}

void OptionGroups::Forget(Control* control) {
  for (auto& [group, members] : groups_) std::erase(members, control);
}

}  // namespace ui
