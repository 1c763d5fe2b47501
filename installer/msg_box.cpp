#include "installer/msg_box.h"

#include "platform/diagnostics_log.h"
#include "platform/display/native_window.h"
#include "tasks/thread_id.h"
#include "tasks/thread_manager.h"
#include "ui/core/box.h"
#include "ui/resources/global_resources.h"

namespace {

std::u16string Resolve(const MsgBoxText& text) {
  return text.is_id ? ui::GlobalResources::Instance().LookupString(text.text) : text.text;
}

template <typename T>
T* FindAs(ui::Window* window, const char16_t* name) {
  return dynamic_cast<T*>(window->FindControl(std::u16string_view(name)));
}

}  // namespace

MsgBox::MsgBox() = default;
MsgBox::~MsgBox() = default;

uint32_t MsgBox::ClassStyle() const { return platform::kCsHRedraw | platform::kCsVRedraw | platform::kCsDblClks; }

void MsgBox::ReleaseOwner() {
  if (owner_released_) return;
  owner_released_ = true;
  if (const platform::WindowHandle owner = platform::GetWindowOwner(GetHWND())) {
    platform::EnableWindow(owner, true);
    platform::SetFocus(owner);
  }
}

void MsgBox::Close(uint32_t result) {
  ReleaseOwner();
  WindowImplBase::Close(result);
}

void MsgBox::PostAnswer(MsgBoxRet answer) {
  if (answered_) return;
  answered_ = true;
  if (!callback_) return;
  MsgBoxCallback callback = callback_;
  nbase::ThreadManager::PostTask(nbase::kThreadUI, [callback, answer] { callback(answer); });
}

void MsgBox::OnSkinLoaded() {
  if (auto* root = dynamic_cast<ui::Box*>(GetRoot())) {
    auto clicked = ToWeakCallback([this](ui::EventArgs* event) { return OnClicked(event); });
    root->AttachBubbledEvent(ui::EventType::kClick, [clicked](ui::EventArgs* event) { return clicked(event); });
  }
  title_ = FindAs<ui::Label>(this, u"title");
  content_ = FindAs<ui::RichEdit>(this, u"content");
  yes_button_ = FindAs<ui::Button>(this, u"btn_yes");
  no_button_ = FindAs<ui::Button>(this, u"btn_no");
}

void MsgBox::OnFirstLayout() {
  ui::WindowImplBase::OnFirstLayout();
  // Until its first layout (which may also resize it) the box's buttons have
  // no place, and a click on them is lost.
  platform::LogDiagnostic("message box laid out");
}

bool MsgBox::OnClicked(ui::EventArgs* event) {
  const std::u16string name = event->sender ? event->sender->GetName() : std::u16string();
  if (name == u"btn_yes") {
    EndMsgBox(kMsgBoxYes);
  } else if (name == u"btn_no") {
    EndMsgBox(kMsgBoxNo);
  } else if (name == u"closebtn") {
    EndMsgBox(kMsgBoxDismissed);
  }
  return true;
}

void MsgBox::EndMsgBox(MsgBoxRet answer) {
  if (answered_) return;
  Close(0);
  PostAnswer(answer);
}

platform::LResult MsgBox::OnClose(uint32_t message, platform::WParam wparam, platform::LParam lparam,
                                  bool* handled) {
  // A close request that did not come from a button (Alt+F4, the window
  // manager's close) answers like the close button, so the owner is enabled
  // again and the caller gets its one answer.
  ReleaseOwner();
  PostAnswer(kMsgBoxDismissed);
  return WindowImplBase::OnClose(message, wparam, lparam, handled);
}

void ShowMsgBox(platform::WindowHandle parent, const MsgBoxCallback& callback, const MsgBoxTexts& texts) {
  auto* box = new MsgBox;
  // A box whose native window was made deletes itself with it, also when the
  // creation is refused; one that never got a window is deleted here.
  const std::weak_ptr<nbase::WeakFlag> alive = box->GetWeakFlag();
  if (!box->Create(parent, u"",
                   platform::kWsCaption | platform::kWsSysMenu | platform::kWsThickFrame | platform::kWsMinimizeBox, 0,
                   true)) {
    if (!alive.expired()) delete box;
    return;
  }

  if (ui::Label* label = box->title()) label->SetText(Resolve(texts.title));
  if (ui::RichEdit* edit = box->content()) {
    edit->SetText(Resolve(texts.content));
    // The text decides the height: the box grows downward with longer texts.
    const int width = std::max(edit->GetFixedWidth(), 0);
    const int height = edit->GetNaturalSize(width).cy;
    if (height != edit->GetFixedHeight()) {
      edit->SetFixedHeight(height, false);
      edit->RequestAncestorLayout();
    }
  }
  const std::u16string no_text = Resolve(texts.no);
  const std::u16string yes_text = Resolve(texts.yes);
  if (ui::Button* button = box->yes_button()) {
    if (!yes_text.empty()) {
      button->SetText(yes_text);
      button->SetVisible(true);
      button->SetFocus();
    } else {
      button->SetVisible(false);
    }
  }
  if (ui::Button* button = box->no_button()) {
    if (!no_text.empty()) {
      button->SetText(no_text);
      button->SetVisible(true);
      if (yes_text.empty()) button->SetFocus();
    } else {
      button->SetVisible(false);
    }
  }
  box->SetCallback(callback);
  if (parent) platform::EnableWindow(parent, false);
  box->CenterWindow();
  box->Show(true, true);
}
