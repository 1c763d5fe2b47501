#pragma once

// The system headers GDI+ needs, in the order it needs them. GDI+'s own
// headers use the min and max of the system headers.
#include "ui/render/win/windows_headers.h"

#include <algorithm>
namespace Gdiplus {
using std::max;
using std::min;
}  // namespace Gdiplus
#include <gdiplus.h>
