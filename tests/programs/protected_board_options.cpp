// Linked into the board that the protected-store tests run set-group-ID. In a
// sanitizer build, LeakSanitizer would stop the world through ptrace, which an
// undumpable set-ID process refuses, and such a process cannot read its own
// environment (ASAN_OPTIONS) through /proc either: the leak check is left out of
// this one program here. The other tests of the board keep it.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
