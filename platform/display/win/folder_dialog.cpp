/*
 * Shows a modal folder picker. ShowFolderDialog sets up COM for the whole call and tries the item
 * dialog first; it falls back to the older folder browser only when the item dialog cannot be
 * created. ComPtr releases each COM interface at the end of its scope, and ComScope calls
 * CoUninitialize only when its CoInitializeEx succeeded. Either dialog writes a file-system path
 * into *folder and reports kChosen, or reports kCancelled when the user cancels or no path comes
 * back.
 */
#include "platform/display/win/folder_dialog.h"

#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

namespace platform {
namespace {

// Holds a COM interface and releases it.
template <typename T>
class ComPtr {
 public:
  ComPtr() = default;
  ~ComPtr() {
    if (p_) p_->Release();
  }
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  T* operator->() const { return p_; }
  // The pointer held is not released first, so this is for an empty ComPtr only.
  T** Out() { return &p_; }
  void** OutVoid() { return reinterpret_cast<void**>(&p_); }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  T* p_ = nullptr;
};

// COM for this thread while a dialog shows; a thread that has COM in another
// mode already keeps it (the dialogs work there too).
class ComScope {
 public:
  // S_FALSE, for a thread already in this mode, also counts as success and gets its balancing
  // CoUninitialize. A thread in another mode fails here and is left untouched.
  ComScope() : initialised_(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {}
  ~ComScope() {
    if (initialised_) ::CoUninitialize();
  }
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;

 private:
  bool initialised_;
};

FolderDialogResult ShowItemDialog(HWND owner, const std::wstring& title, const std::wstring& start_folder,
                                  std::wstring* folder, bool* available) {
  ComPtr<IFileOpenDialog> dialog;
  *available = SUCCEEDED(
      ::CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileOpenDialog, dialog.OutVoid()));
  // Only a failed creation triggers the fallback; every later failure answers kCancelled.
  if (!*available) return FolderDialogResult::kUnavailable;
  FILEOPENDIALOGOPTIONS options = 0;
  // The dialog's current options are read and added to, so its defaults stay.
  dialog->GetOptions(&options);
  // FOS_FORCEFILESYSTEM limits the choice to file-system items, so SIGDN_FILESYSPATH below can
  // name them.
  dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST);
  dialog->SetTitle(title.c_str());
  ComPtr<IShellItem> start;
  // An empty or unparsable start folder leaves the dialog's own starting place.
  if (!start_folder.empty() &&
      SUCCEEDED(::SHCreateItemFromParsingName(start_folder.c_str(), nullptr, IID_IShellItem, start.OutVoid()))) {
    dialog->SetFolder(start.operator->());
  }
  // The user cancelling makes Show fail too, so every failure here answers kCancelled.
  if (FAILED(dialog->Show(owner))) return FolderDialogResult::kCancelled;
  ComPtr<IShellItem> result;
  if (FAILED(dialog->GetResult(result.Out()))) return FolderDialogResult::kCancelled;
  wchar_t* path = nullptr;
  // The path is copied out, then freed with CoTaskMemFree.
  if (FAILED(result->GetDisplayName(SIGDN_FILESYSPATH, &path)) || !path) return FolderDialogResult::kCancelled;
  folder->assign(path);
  ::CoTaskMemFree(path);
  return FolderDialogResult::kChosen;
}

int CALLBACK BrowseCallback(HWND dialog, UINT message, LPARAM, LPARAM start_folder) {
  // TRUE marks lParam as a path string rather than an item list. The string stays valid because
  // SHBrowseForFolderW returns only after the dialog closes.
  if (message == BFFM_INITIALIZED && start_folder) ::SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE, start_folder);
  return 0;
}

FolderDialogResult ShowBrowseDialog(HWND owner, const std::wstring& title, const std::wstring& start_folder,
                                    std::wstring* folder) {
  BROWSEINFOW info{};
  info.hwndOwner = owner;
  info.lpszTitle = title.c_str();
  info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
  info.lpfn = &BrowseCallback;
  // 0 tells BrowseCallback to leave the selection alone.
  info.lParam = start_folder.empty() ? 0 : reinterpret_cast<LPARAM>(start_folder.c_str());
  PIDLIST_ABSOLUTE chosen = ::SHBrowseForFolderW(&info);
  if (!chosen) return FolderDialogResult::kCancelled;
  // SHGetPathFromIDListW needs a buffer of at least MAX_PATH characters.
  wchar_t path[MAX_PATH] = {};
  const bool named = ::SHGetPathFromIDListW(chosen, path) != FALSE;
  ::CoTaskMemFree(chosen);
  if (!named) return FolderDialogResult::kCancelled;
  folder->assign(path);
  return FolderDialogResult::kChosen;
}

}  // namespace

FolderDialogResult ShowFolderDialog(HWND owner, const std::wstring& title, const std::wstring& start_folder,
                                    std::wstring* folder) {
  // Stays alive for both dialogs, including the fallback.
  ComScope com;
  bool available = false;
  const FolderDialogResult result = ShowItemDialog(owner, title, start_folder, folder, &available);
  if (available) return result;
  return ShowBrowseDialog(owner, title, start_folder, folder);
}

}  // namespace platform
