// Linked into every test program (not into the shared helper library): keeps every shared library loaded
// until the process ends.
//
// The GL and GTK stacks unload their drivers when the last display connection closes. A leak report made at
// exit then shows those frames as "unknown module", which no suppression by library name can match, and the
// report fails the test at random. Defining dlclose in the program takes the place of the C library's for
// every library the program loads; dlopen's reference counts are simply never dropped.
extern "C" int dlclose(void*) { return 0; }
