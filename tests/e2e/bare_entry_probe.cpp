// A program whose only tie to the library is program_main: no statement,
// no file call. Its sum overflows, and only the start-up, which turns the
// traps on, can make that a report.
#include "iolib.h"

namespace {

// Volatile, so that the sum is made while the program runs.
volatile Real32 large = 3.0e38f;
volatile Real32 sum = 0.0f;

}  // namespace

Int32 program_main(Int32, char**, char**)
{
    sum = large + large;
    return 0;
}
