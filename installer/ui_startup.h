#pragma once

// The user-interface half of the installer's start-up and clean-up, run on the
// UI thread by MainThread.

// Picks the theme by the display density,
// opens the skin package the executable carries (or reads "resources/" from the
// disk when it carries none or a broken one), initialises the UI framework,
// and creates, captions, centres, shows and raises the main window; once its
// first frame is on the screen, sets the report's common fields and reports
// "AppStart". Nothing here reports a failure to the user; false when the main
// window could not be created (the caller then has no window to wait for).
bool StartUserInterface();

// Releases what StartUserInterface set up; harmless when it never ran.
void CleanUpUserInterface();
