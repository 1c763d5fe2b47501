/*
 * Implements the block-chained FIFO. PushSlot hands out raw storage at the tail, taking a spare
 * block or a new one when the tail block is full. push and emplace construct a task in that
 * storage with placement new. drop_front destroys the front task where it lies and passes each
 * drained block to Recycle, which keeps up to kMaxSpareBlocks of them for later NewBlock calls.
 */
#include "tasks/task_queue.h"

#include <new>
#include <utility>

namespace nbase {

// clear leaves exactly one block (head_ equals tail_), so deleting head_ plus walking the spare
// list frees every block this queue holds.
TaskQueue::~TaskQueue() {
  clear();
  delete head_;  // the one block an empty queue keeps
  while (spare_) delete std::exchange(spare_, spare_->next);
}

TaskQueue::Block* TaskQueue::NewBlock() {
  // Not value-initialised: zeroing a fresh block's storage would cost more than the tasks put in it.
  if (!spare_) return new Block;
  // A spare's next still points along the spare list, so it is reset before the block joins the
  // queue chain.
  Block* block = std::exchange(spare_, spare_->next);
  --spare_count_;
  block->next = nullptr;
  return block;
}

void TaskQueue::Recycle(Block* block) {
  // Beyond the cap a drained block is freed, so the spares after a burst stay bounded at 32
  // blocks.
  if (spare_count_ >= kMaxSpareBlocks) {
    delete block;
    return;
  }
  block->next = spare_;
  spare_ = block;
  ++spare_count_;
}

void* TaskQueue::PushSlot() {
  // tail_ is null only before the first push, since emptying keeps one block; both indices then
  // start at 0.
  if (!tail_) {
    head_ = tail_ = NewBlock();
    head_index_ = tail_index_ = 0;
  } else if (tail_index_ == kBlockSize) {
    tail_ = tail_->next = NewBlock();
    tail_index_ = 0;
  }
  ++size_;
  return &tail_->at(tail_index_++);
}

void TaskQueue::push(PendingTask&& task) { new (PushSlot()) PendingTask(std::move(task)); }

void TaskQueue::emplace(int64_t deadline, bool nestable, Closure&& closure) {
  auto* task = new (PushSlot()) PendingTask;
  task->deadline = deadline;
  task->nestable = nestable;
  task->closure = std::move(closure);
}

PendingTask TaskQueue::pop() {
  // The task is moved out before drop_front destroys the moved-from slot, so the caller owns the
  // closure.
  PendingTask task = std::move(front());
  drop_front();
  return task;
}

void TaskQueue::drop_front() {
  head_->at(head_index_).~PendingTask();
  ++head_index_;
  --size_;
  // The emptying case is checked first: if the last task sat at index 127, head_index_ reaches 128
  // but both indices reset to 0 and the tail block stays. With 130 tasks, the 128th drop takes the
  // other branch and recycles the first block.
  if (size_ == 0) {
    // Keep one block for the next pushes; give back any others.
    while (head_ != tail_) Recycle(std::exchange(head_, head_->next));
    head_index_ = tail_index_ = 0;
  } else if (head_index_ == kBlockSize) {
    Recycle(std::exchange(head_, head_->next));
    head_index_ = 0;
  }
}

void TaskQueue::clear() {
  while (size_ > 0) drop_front();
}

void TaskQueue::swap(TaskQueue& other) {
  std::swap(head_, other.head_);
  std::swap(tail_, other.tail_);
  std::swap(head_index_, other.head_index_);
  std::swap(tail_index_, other.tail_index_);
  std::swap(size_, other.size_);
  std::swap(spare_, other.spare_);
  std::swap(spare_count_, other.spare_count_);
}

}  // namespace nbase
