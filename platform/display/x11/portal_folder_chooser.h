#pragma once

#include <functional>
#include <string>

#include "platform/display/folder_chooser.h"

// The desktop's own folder chooser through its portal service
// (org.freedesktop.portal.FileChooser on the session bus). Internal to the
// X11 display.
namespace platform {

// Runs one modal step of the caller's loop: dispatches the thread's messages
// until something may have changed; false when a quit message arrived (the
// caller posts it again once done).
using ModalStep = std::function<bool()>;

// Asks the portal for a folder. False when no portal answers (no session bus,
// no portal service, a call the service does not know): the caller then tries
// other choosers. True with *choice set to the user's answer otherwise.
bool AskPortalForFolder(WindowHandle owner, const std::string& title, const std::string& start_folder,
                        const ModalStep& step, FolderChoice* choice);

}  // namespace platform
