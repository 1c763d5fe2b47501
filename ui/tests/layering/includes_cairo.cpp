// Built as a file of a folder that must not see Cairo: the build fails at the include.
#include <cairo.h>

int LayeringProbe() { return CAIRO_VERSION_MAJOR; }
