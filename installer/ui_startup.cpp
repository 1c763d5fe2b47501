#include "installer/ui_startup.h"

// Until the main window exists the program has no user interface: start-up
// reports that no window was made, so the program shuts down in order.
bool StartUserInterface() { return false; }

void CleanUpUserInterface() {}
