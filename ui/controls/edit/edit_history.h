#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace ui {

// One change of an editor's text: at `at`, `removed` was replaced by
// `inserted`; the caret and selection anchor before and after.
struct TextChange {
  size_t at = 0;
  std::u16string removed;
  std::u16string inserted;
  size_t caret_before = 0;
  size_t anchor_before = 0;
  size_t caret_after = 0;
};

// Undo and redo stacks. Typing runs (characters added one after another, or
// removed one after another) merge into one step, as users expect of a text
// field; a new change drops what could be redone.
class EditHistory {
 public:
  static constexpr size_t kMaxSteps = 500;

  // `typing`: the change came from one typed key and may merge with the last.
  void Record(TextChange change, bool typing);
  // Breaks the current typing run (caret moved, clicks, selection).
  void BreakRun() { run_open_ = false; }
  void Clear();

  bool CanUndo() const { return !undo_.empty(); }
  bool CanRedo() const { return !redo_.empty(); }
  // The step to revert (moved to the redo stack), or false.
  bool TakeUndo(TextChange* change);
  bool TakeRedo(TextChange* change);

 private:
  std::vector<TextChange> undo_;
  std::vector<TextChange> redo_;
  bool run_open_ = false;
};

}  // namespace ui
