#include "platform/display/win/win_api.h"
#include <imm.h>

#include "platform/display/input_method.h"
#include "platform/display/tests/display_fixture.h"

// The input method's windows follow the caret; a composition's messages reach
// the procedure as the window layer's own.
namespace platform::testing {
namespace {

using InputMethodTest = DisplayTest;

HWND Native(WindowHandle w) { return reinterpret_cast<HWND>(NativeWindowHandle(w)); }

TEST_F(InputMethodTest, CompositionWindowFollowsTheCaret) {
  Recorder* r = nullptr;
  const WindowHandle w = MakeWindow({100, 100, 400, 300}, &r);
  EXPECT_FALSE(SetInputCaret(0, {1, 2, 3, 4}));
  for (const Rect& caret : {Rect{40, 30, 41, 48}, Rect{120, 64, 121, 84}}) {
    ASSERT_TRUE(SetInputCaret(w, caret));
    HIMC context = ::ImmGetContext(Native(w));
    ASSERT_NE(context, nullptr);
    COMPOSITIONFORM composition{};
    ASSERT_TRUE(::ImmGetCompositionWindow(context, &composition));
    EXPECT_EQ(composition.dwStyle, static_cast<DWORD>(CFS_POINT));
    EXPECT_EQ(composition.ptCurrentPos.x, caret.left);
    EXPECT_EQ(composition.ptCurrentPos.y, caret.top);
    CANDIDATEFORM candidates{};
    ASSERT_TRUE(::ImmGetCandidateWindow(context, 0, &candidates));
    EXPECT_EQ(candidates.ptCurrentPos.x, caret.left);
    EXPECT_EQ(candidates.ptCurrentPos.y, caret.bottom);
    ::ImmReleaseContext(Native(w), context);
  }
  // A composition's start puts the caret back where an input method may have moved it.
  HIMC context = ::ImmGetContext(Native(w));
  COMPOSITIONFORM elsewhere{};
  elsewhere.dwStyle = CFS_POINT;
  elsewhere.ptCurrentPos = {0, 0};
  ::ImmSetCompositionWindow(context, &elsewhere);
  ::SendMessageW(Native(w), WM_IME_STARTCOMPOSITION, 0, 0);
  COMPOSITIONFORM composition{};
  ::ImmGetCompositionWindow(context, &composition);
  EXPECT_EQ(composition.ptCurrentPos.x, 120);
  EXPECT_EQ(composition.ptCurrentPos.y, 64);
  ::ImmReleaseContext(Native(w), context);
}

TEST_F(InputMethodTest, CompositionMessagesAndCommittedTextReachTheProcedure) {
  Recorder* r = nullptr;
  const WindowHandle w = MakeWindow({100, 100, 400, 300}, &r);
  ASSERT_TRUE(Focus(w));
  r->seen.clear();
  // As the system's input method sends them for a composition that commits "中".
  ::SendMessageW(Native(w), WM_IME_STARTCOMPOSITION, 0, 0);
  ::SendMessageW(Native(w), WM_IME_CHAR, 0x4E2D, 1);
  ::SendMessageW(Native(w), WM_IME_ENDCOMPOSITION, 0, 0);
  ASSERT_TRUE(PumpUntil([&] { return r->Has(kImeEndComposition); }));
  std::vector<uint32_t> order;
  for (const Seen& s : r->seen) {
    if (s.message == kImeStartComposition || s.message == kChar || s.message == kImeEndComposition) {
      order.push_back(s.message);
    }
  }
  EXPECT_EQ(order, (std::vector<uint32_t>{kImeStartComposition, kChar, kImeEndComposition}));
  ASSERT_TRUE(r->Has(kChar));
  EXPECT_EQ(r->Last(kChar)->wparam, 0x4E2Du);
  // The input method's own window shows the composition: nothing for the field to draw.
  InputComposition composition{u"left over", 3};
  EXPECT_TRUE(GetInputComposition(w, &composition));
  EXPECT_TRUE(composition.text.empty());
  EXPECT_FALSE(GetInputComposition(0, &composition));
}

}  // namespace
}  // namespace platform::testing
