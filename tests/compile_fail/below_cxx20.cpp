// A program over the typed interface compiled below C++20: the header must
// say once that it needs C++20, and the compile must stop there.
#include <zentra/io.h>

int main()
{
    zentra::write("(1X,I4)", std::int32_t{42});
}
