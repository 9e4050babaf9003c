// velmora: the application, in a window or driven by a script.

#include "app/ApplicationEntry.h"
#include "app/Host.h"

// fontconfig keeps its parsed configuration until the process ends and never
// frees it, nor does the D-Bus library that SDL's window brings in; in a
// sanitizer build LeakSanitizer would report them at every exit. The web
// engine keeps most of its objects in its own allocator, which LeakSanitizer
// does not scan, so what those objects point to looks lost.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:libdbus-1.so\nleak:libWPEWebKit-1.1.so\n";
}

int main(int argc, char** argv) {
    return host::Host::main(argc, argv, makeApplicationDelegate);
}
