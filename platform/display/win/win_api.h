#pragma once

// <windows.h> for the display backend. The system's headers map the generic
// names of its text calls (SendMessage, GetWindowText...) to their wide forms by
// macro; the layer's own functions carry the same names, so the macros go, and
// this backend calls the wide forms by their full names.
#include <windows.h>
#include <windowsx.h>

#undef CreateWindow
#undef DefWindowProc
#undef DispatchMessage
#undef GetMessage
#undef GetWindowOwner
#undef GetWindowText
#undef MessageBox
#undef PeekMessage
#undef PostMessage
#undef SendMessage
#undef SetWindowText
