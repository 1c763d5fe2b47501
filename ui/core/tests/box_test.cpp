/*
 * Tests how Box manages its children: inserting and moving them within list bounds, RemoveAll with
 * delayed or immediate destruction, and auto-destroy off, which hands removed children to the
 * caller. Row lays out a new three-child row for each test, and the weak flags show whether a
 * control still exists.
 */
#include "ui/core/box.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "test_support/ui/skin_fixture.h"

namespace ui::testing {
namespace {

class BoxTest : public SkinFixture {
 protected:
  // A laid-out row "row" of the named children a, b, c, in the window.
  Box* Row() {
    EXPECT_TRUE(Layout(u"<Window><HBox name=\"row\"><Control name=\"a\"/><Control name=\"b\"/>"
                       u"<Control name=\"c\"/></HBox></Window>",
                       {90, 10}));
    return static_cast<Box*>(Find("row"));
  }

  // The children's names in list order.
  static std::string Names(const Box* box) {
    std::string names;
    for (const auto& child : box->Items()) names += Utf16ToUtf8(child->GetName());
    return names;
  }

  static std::unique_ptr<Control> Named(const char16_t* name) {
    auto control = std::make_unique<Control>();
    control->SetName(name);
    return control;
  }
};

TEST_F(BoxTest, ChildrenAreInsertedAndMovedOnlyWithinTheList) {
  Box* row = Row();
  EXPECT_TRUE(row->AddChildAt(Named(u"x"), 0));
  EXPECT_TRUE(row->AddChildAt(Named(u"y"), row->GetCount()));  // at the end
  // AddChildAt accepts indices up to the count, which appends, but not beyond; a null child is
  // refused.
  EXPECT_FALSE(row->AddChildAt(Named(u"z"), row->GetCount() + 1));
  EXPECT_FALSE(row->AddChildAt(nullptr, 0));
  EXPECT_EQ(Names(row), "xabcy");
  EXPECT_EQ(Find("x")->GetParent(), row);

  EXPECT_TRUE(row->SetItemIndex(Find("y"), 0));
  EXPECT_TRUE(row->SetItemIndex(Find("x"), row->GetCount() - 1));
  EXPECT_EQ(Names(row), "yabcx");
  // SetItemIndex, unlike AddChildAt, needs an index below the count.
  EXPECT_FALSE(row->SetItemIndex(Find("a"), row->GetCount()));
  Control stranger;
  EXPECT_FALSE(row->SetItemIndex(&stranger, 0));
  EXPECT_EQ(Names(row), "yabcx");
  EXPECT_EQ(row->GetItemIndex(Find("c")), 3);
}

TEST_F(BoxTest, RemoveAllDestroysTheChildrenThroughTheWindowOrAtOnce) {
  Box* row = Row();
  std::weak_ptr<nbase::WeakFlag> a = Find("a")->GetWeakFlag();
  row->RemoveAll();
  EXPECT_EQ(row->GetCount(), 0u);
  EXPECT_EQ(Find("b"), nullptr);
  // The names are already gone, since Find fails, while the objects wait in the window's queue.
  EXPECT_EQ(window_->DeferredCount(), 3u);  // delayed: queued in the window, out of the tree
  EXPECT_FALSE(a.expired());
  window_->FlushDeferredDeletes();
  EXPECT_TRUE(a.expired());

  row->SetDelayedDestroy(false);
  ASSERT_TRUE(row->AddChild(Named(u"d")));
  std::weak_ptr<nbase::WeakFlag> d = Find("d")->GetWeakFlag();
  row->RemoveAll();
  EXPECT_TRUE(d.expired());
  EXPECT_EQ(window_->DeferredCount(), 0u);
}

// With auto-destroy off removed children survive and belong to the caller.
TEST_F(BoxTest, AutoDestroyOffHandsRemovedChildrenToTheCaller) {
  // Row builds a new layout on each pass, so the second pass starts from a full row.
  for (const bool remove_all : {false, true}) {
    SCOPED_TRACE(remove_all ? "RemoveAll" : "RemoveChild");
    Box* row = Row();
    row->SetAutoDestroy(false);
    std::vector<Control*> removed = {Find("a")};
    if (remove_all) {
      removed = {Find("a"), Find("b"), Find("c")};
      row->RemoveAll();
    } else {
      EXPECT_TRUE(row->RemoveChild(removed[0]));
    }
    std::vector<std::weak_ptr<nbase::WeakFlag>> alive;
    for (Control* child : removed) alive.push_back(child->GetWeakFlag());
    window_->FlushDeferredDeletes();
    for (const auto& flag : alive) ASSERT_FALSE(flag.expired());
    // The test adopts the raw pointers because, with auto-destroy off, nothing else frees the
    // removed children.
    std::vector<std::unique_ptr<Control>> kept(removed.begin(), removed.end());
    EXPECT_EQ(row->GetCount(), remove_all ? 0u : 2u);
    EXPECT_EQ(kept[0]->GetParent(), nullptr);
    EXPECT_EQ(kept[0]->GetName(), u"a");
  }
}

}  // namespace
}  // namespace ui::testing
