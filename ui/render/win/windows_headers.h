#pragma once

// The system's headers as this folder uses them. The system's text-drawing
// macro would rename the render interface's DrawText, so it goes.
#include <windows.h>
#undef DrawText
