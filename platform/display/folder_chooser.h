#pragma once

#include <string>

#include "platform/messages/window_messages.h"

namespace platform {

// A chooser's answer.
struct FolderChoice {
  bool chosen = false;
  std::string path;    // absolute folder, when chosen
  std::string status;  // "chosen", "cancelled", or "unavailable": no chooser to ask
};

// Lets the user pick a folder with the desktop's own folder chooser, modal over
// owner: the owner is disabled and the thread's messages keep being dispatched
// while the chooser is open. Its answer is an existing absolute folder
// ("chosen"); a cancel, or an answer that is not an existing folder, is
// "cancelled". When the desktop has no chooser at all the answer is
// "unavailable": the caller then lets the user type the folder. Texts are UTF-8.
FolderChoice ChooseFolder(WindowHandle owner, const std::string& title, const std::string& start_folder);

}  // namespace platform
