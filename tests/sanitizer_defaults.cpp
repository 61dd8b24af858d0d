// How the sanitizer build checks the test program, set in the program itself so that ctest and a
// test run by hand check alike.

#if defined(__SANITIZE_ADDRESS__)
#define KORVA_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KORVA_ADDRESS_SANITIZER 1
#endif
#endif

#if defined(KORVA_ADDRESS_SANITIZER)

// Stack memory is checked for use after return as well, and initialisation order and string
// arguments strictly.
extern "C" const char* __asan_default_options() {
  return "detect_stack_use_after_return=1:check_initialization_order=1:strict_string_checks=1";
}

// A finding of the undefined-behaviour checks comes with its stack trace.
extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1"; }

// The leak check does not scan thread-local storage: scanning that of the threads libvips starts
// in a loaded reader module crashes the checker's own tracer ("Tracer caught signal 11"). What
// is then held from there alone is the system libraries' (GLib's and libvips's caches and
// per-thread data, the C library's record of a thread-local destructor), not the program's.
extern "C" const char* __lsan_default_options() { return "use_tls=0:print_suppressions=0"; }

extern "C" const char* __lsan_default_suppressions() {
  return "leak:libglib-2.0.so\n"
         "leak:libgobject-2.0.so\n"
         "leak:libgio-2.0.so\n"
         "leak:libvips.so\n"
         "leak:libvips-cpp.so\n"
         "leak:__cxa_thread_atexit_impl\n";
}

#endif
