// Linked into every in-process harness of the library (unit tests,
// benchmarks, fuzz targets): such a process belongs to its own main, which
// makes the console units it needs, and runs without the floating-point
// traps and the exit-time line end of a program.
extern const bool harness_owns_process = true;
