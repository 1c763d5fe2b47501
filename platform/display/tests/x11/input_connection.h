#pragma once

// GoogleTest before Xlib: Xlib defines None and Bool as macros.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <string>
#include <vector>

#include "platform/display/tests/display_fixture.h"

namespace platform::testing {

// The test's own X connection: XTest input and read-back.
struct InputConnection {
  ::Display* display = nullptr;
};

// The X window behind a handle.
inline ::Window XWindowOf(WindowHandle window) { return static_cast<::Window>(NativeWindowHandle(window)); }

// The atoms of a window property of type ATOM, by name.
std::vector<std::string> AtomNames(::Display* d, ::Window window, const char* property);
// Whether a window manager runs (it names its check window on the root).
bool HasWindowManager(::Display* d);

}  // namespace platform::testing
