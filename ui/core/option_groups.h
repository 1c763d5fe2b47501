#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

class Control;

// The option groups of one window: group name -> its members in joining order.
// Add refuses a control already in the group; a group that loses its last member
// is forgotten.
class OptionGroups {
 public:
  bool Add(std::u16string_view group, Control* control);
  // Null when no such group exists.
  std::vector<Control*>* Get(std::u16string_view group);
  void Remove(std::u16string_view group, Control* control);
  // Takes a dying control out of every group.
  void Forget(Control* control);
  void Clear() { groups_.clear(); }

 private:
  std::map<std::u16string, std::vector<Control*>, std::less<>> groups_;
};

}  // namespace ui
