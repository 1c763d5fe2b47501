/*
 * Undo and redo stacks of text changes. Recording clears redo, and typing merges into the last
 * step while a run is open. Taking an undo or redo moves the step to the other stack and closes
 * the run.
 */
#include "ui/controls/edit/edit_history.h"

namespace ui {

void EditHistory::Record(TextChange change, bool typing) {
  redo_.clear();
  // Inserting "b" at 5 after "a" was inserted at 4 extends that step to "ab". A Backspace at 3
  // after one at 4 prepends its text and moves the step to 3. Only typing leaves a run open.
  if (typing && run_open_ && !undo_.empty()) {
    TextChange& last = undo_.back();
    const bool both_insert = last.removed.empty() && change.removed.empty() &&
                             change.at == last.at + last.inserted.size();
    // Backspace runs remove just before the last removal; Delete runs at the same place.
    const bool both_remove = last.inserted.empty() && change.inserted.empty() &&
                             (change.at + change.removed.size() == last.at || change.at == last.at);
    if (both_insert) {
      last.inserted += change.inserted;
      last.caret_after = change.caret_after;
      return;
    }
    if (both_remove) {
      if (change.at < last.at) {
        last.removed.insert(0, change.removed);
        last.at = change.at;
      } else {
        last.removed += change.removed;
      }
      last.caret_after = change.caret_after;
      return;
    }
  }
  undo_.push_back(std::move(change));
  // Beyond kMaxSteps the oldest step is dropped.
  if (undo_.size() > kMaxSteps) undo_.erase(undo_.begin());
  run_open_ = typing;
}

void EditHistory::Clear() {
  undo_.clear();
  redo_.clear();
  run_open_ = false;
}

bool EditHistory::TakeUndo(TextChange* change) {
  run_open_ = false;
  if (undo_.empty()) return false;
  *change = undo_.back();
  redo_.push_back(std::move(undo_.back()));
  undo_.pop_back();
  return true;
}

bool EditHistory::TakeRedo(TextChange* change) {
  run_open_ = false;
  if (redo_.empty()) return false;
  *change = redo_.back();
  undo_.push_back(std::move(redo_.back()));
  redo_.pop_back();
  return true;
}

}  // namespace ui
