// velmora: the application, in a window or driven by a script.

#include <sys/stat.h>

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
    // Our own files are private whatever the mask, but the libraries and
    // helper processes (the web engine's caches above all) create theirs
    // with the mask they inherit: make it leave them to this user alone.
    ::umask(077);
    return host::Host::main(argc, argv, makeApplicationDelegate);
}
