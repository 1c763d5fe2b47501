#include "tasks/closure.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>

namespace nbase {
namespace {

// Counts the runs of every copy, and how many copies are alive through the
// shared_ptr's use count.
template <size_t kPadding>
struct Counted {
  std::shared_ptr<int> runs;
  std::array<char, kPadding> padding{};
  void operator()() const { ++*runs; }
};

template <typename F>
void CheckCopiesMovesAndLifetime(F callable) {
  auto runs = callable.runs;
  {
    Closure a(callable);
    callable = {};  // the closure keeps its own copy
    EXPECT_EQ(runs.use_count(), 2);
    Closure b = a;
    EXPECT_EQ(runs.use_count(), 3);
    a();
    b();
    EXPECT_EQ(*runs, 2);
    Closure c = std::move(a);
    EXPECT_FALSE(a);  // NOLINT: a moved-from closure is empty
    EXPECT_EQ(runs.use_count(), 3);
    c();
    b = nullptr;
    EXPECT_EQ(runs.use_count(), 2);
    a = c;  // copied back into an empty one
    c = std::move(a);  // moved over a live one: its callable dies
    EXPECT_EQ(runs.use_count(), 2);
    c();
  }
  EXPECT_EQ(*runs, 4);
  EXPECT_EQ(runs.use_count(), 1);  // no copy leaked
}

TEST(ClosureTest, SmallCallablesInlineAndLargeOnesOnTheHeapCopyMoveAndDieAlike) {
  CheckCopiesMovesAndLifetime(Counted<8>{std::make_shared<int>(0)});    // inline
  CheckCopiesMovesAndLifetime(Counted<200>{std::make_shared<int>(0)});  // heap
}

TEST(ClosureTest, EmptyFunctionsMakeEmptyClosures) {
  EXPECT_FALSE(Closure());
  EXPECT_FALSE(Closure(nullptr));
  EXPECT_FALSE(Closure(std::function<void()>()));
  void (*none)() = nullptr;
  EXPECT_FALSE(Closure(none));
  int runs = 0;
  Closure wrapped(std::function<void()>([&runs] { ++runs; }));
  ASSERT_TRUE(wrapped);
  wrapped();
  EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace nbase
