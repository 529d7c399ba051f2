// The compiler and the walk are compiled into this target, so that the
// fuzzer sees their branches: the library archive's own copies of these two
// files are then never linked, as every symbol they define is defined here.
#include "../iolib/format_compile.cpp"
#include "../iolib/format_walk.cpp"

// The body is a plain function so that the corpus replay test can compile
// it in as well.
#include "format_fuzz_body.cpp"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    reused_console = new ConsoleCapture(TYPED_LINES);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_format(data, size);
    return 0;
}
