#pragma once

#include "platform/display/win/win_api.h"

#include <string>

// The system's folder dialog, modal over owner: the item dialog picking
// folders, or where that is missing the older folder browser. Internal to
// platform/display.
namespace platform {

enum class FolderDialogResult { kChosen, kCancelled, kUnavailable };

// The folder chosen, as the dialog names it, in *folder.
FolderDialogResult ShowFolderDialog(HWND owner, const std::wstring& title, const std::wstring& start_folder,
                                    std::wstring* folder);

}  // namespace platform
