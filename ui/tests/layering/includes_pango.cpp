// Built as a file of a folder that must not see Pango: the build fails at the include.
#include <pango/pangocairo.h>

int LayeringProbe() { return PANGO_VERSION_MAJOR; }
