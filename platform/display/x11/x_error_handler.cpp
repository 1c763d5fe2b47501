/*
 * Keeps the handler that was there before in a global and passes every error on to it, except
 * BadMatch from SetInputFocus, which returns 0 and so is ignored. call_once makes repeated
 * installs chain only once.
 */
#include "platform/display/x11/x_error_handler.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include <mutex>

namespace platform {
namespace {

XErrorHandler g_previous = nullptr;

int OnXError(::Display* display, XErrorEvent* error) {
  if (error->request_code == X_SetInputFocus && error->error_code == BadMatch) return 0;
  return g_previous ? g_previous(display, error) : 0;
}

}  // namespace

void InstallXErrorHandler() {
  static std::once_flag once;
  std::call_once(once, [] { g_previous = XSetErrorHandler(&OnXError); });
}

}  // namespace platform
