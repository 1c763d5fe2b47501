#pragma once

namespace ui {

// GDI+ started once for the process, before the first GDI+ object is made,
// and never shut down (objects in static storage may outlive any owner).
// False when it cannot start; drawing then does nothing.
bool EnsureGdiPlus();

}  // namespace ui
