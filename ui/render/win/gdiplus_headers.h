#pragma once

// The system headers GDI+ needs, in the order it needs them. The build leaves
// the COM headers out of <windows.h> (WIN32_LEAN_AND_MEAN), so they are named
// here. GDI+'s own headers use the min and max of the system headers.
#include "ui/render/win/windows_headers.h"

#include <objidl.h>
#include <propidl.h>

#include <algorithm>
namespace Gdiplus {
using std::max;
using std::min;
}  // namespace Gdiplus
#include <gdiplus.h>
