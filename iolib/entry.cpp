// The process entry. It sits in a file of its own so that the unit tests,
// which bring their own main, can link the rest of the library.
#include "iolib.h"
#include "process.h"

int main(int argument_count, char** arguments, char** environment)
{
    library_startup();
    Int32 status = program_main(argument_count, arguments, environment);
    platform::exit_process(status);
}
