#pragma once

// Internal to platform/display.
namespace platform {

// Installs, once per process, an X error handler that lets the benign races of
// a managed desktop pass: focusing a window the window manager has not shown
// yet (or has just hidden) fails with BadMatch. Every other error goes to the
// handler that was there before (Xlib's own prints it and ends the process).
void InstallXErrorHandler();

}  // namespace platform
