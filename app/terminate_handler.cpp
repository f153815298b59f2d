// setup.exe's handler for an uncaught exception. The C++ runtime's default
// handler prints the exception's demangled type name to standard error and
// then aborts; a GUI program has no standard error to read, and the name
// demangler it drags in is one of the largest pieces of the runtime. This
// definition takes the default handler's place at link time (it is only
// linked into setup.exe): the program aborts the same way, without the text.
#include <cstdlib>

namespace __gnu_cxx {

void __verbose_terminate_handler() {
    std::abort();
}

} // namespace __gnu_cxx
