#include "format_compile.h"
// Placeholder until the compiler lands.
FormatProgram compile_format(const char*, Int32) { return FormatProgram{nullptr, 0, nullptr}; }
void release_format_storage() {}
