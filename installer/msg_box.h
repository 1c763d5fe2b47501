#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "platform/messages/window_messages.h"
#include "ui/controls/button.h"
#include "ui/controls/label.h"
#include "ui/controls/rich_edit.h"
#include "ui/window/window_impl_base.h"

// The answer of the installer's question box. Dismissing the box (its close
// button, a close request) is no answer to the question, so it is told apart
// from the second button: a caller never takes it for a choice.
enum MsgBoxRet : int32_t { kMsgBoxYes = 0, kMsgBoxNo = 1, kMsgBoxDismissed = 2 };
using MsgBoxCallback = std::function<void(MsgBoxRet)>;

// The installer's own question box over "msgbox/msgbox.xml": a title, a text
// and up to two buttons. Shown by ShowMsgBox; it deletes itself with its
// native window.
class MsgBox : public ui::WindowImplBase {
 public:
  MsgBox();
  ~MsgBox() override;

  // ui::Window / ui::WindowImplBase.
  std::u16string WindowClassName() const override { return u"MsgBox"; }
  uint32_t ClassStyle() const override;
  void Close(uint32_t result = 1) override;
  void OnSkinLoaded() override;
  std::u16string SkinFolder() override { return u"msgbox"; }
  std::u16string SkinFile() override { return u"msgbox.xml"; }
  platform::LResult OnClose(uint32_t message, platform::WParam wparam, platform::LParam lparam,
                            bool* handled) override;
  void OnFirstLayout() override;

  bool OnClicked(ui::EventArgs* event);
  // Closes the box and delivers the answer (once) on the UI thread's queue.
  void EndMsgBox(MsgBoxRet answer);

  void SetCallback(MsgBoxCallback callback) { callback_ = std::move(callback); }
  ui::Label* title() const { return title_; }
  ui::RichEdit* content() const { return content_; }
  ui::Button* yes_button() const { return yes_button_; }
  ui::Button* no_button() const { return no_button_; }

 private:
  void ReleaseOwner();
  void PostAnswer(MsgBoxRet answer);

  ui::Label* title_ = nullptr;
  ui::RichEdit* content_ = nullptr;
  ui::Button* yes_button_ = nullptr;
  ui::Button* no_button_ = nullptr;
  MsgBoxCallback callback_;
  bool answered_ = false;
  bool owner_released_ = false;
};

// A text of the box: shown as given, or (Id) a language-string id to look up.
struct MsgBoxText {
  MsgBoxText(std::u16string shown) : text(std::move(shown)) {}
  MsgBoxText(const char16_t* shown) : text(shown) {}
  static MsgBoxText Id(std::u16string id) {
    MsgBoxText looked_up(std::move(id));
    looked_up.is_id = true;
    return looked_up;
  }
  std::u16string text;
  bool is_id = false;
};

// The box's texts; an empty button text hides that button.
struct MsgBoxTexts {
  MsgBoxText content;
  MsgBoxText title;
  MsgBoxText yes;
  MsgBoxText no;
};

// Shows a question box over `parent` and returns at once; the parent is
// disabled until the box closes. The answer comes later through `callback`,
// posted to the UI thread after the box has begun to close: yes (0) for
// "btn_yes", no (1) for "btn_no", dismissed (2) for "closebtn" or a close
// request of the window itself. When the box cannot be created nothing is
// shown and the callback is never called.
void ShowMsgBox(platform::WindowHandle parent, const MsgBoxCallback& callback, const MsgBoxTexts& texts);
