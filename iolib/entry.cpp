// The process entry of a program that supplies program_main. A program
// that defines main itself never links this file and keeps its own main;
// both kinds get the same start-up, which has already run by the time
// either main is called.
#include "iolib.h"
#include "process.h"

int main(int argument_count, char** arguments, char** environment)
{
    library_startup();
    Int32 status = program_main(argument_count, arguments, environment);
    platform::exit_process(status);
}
