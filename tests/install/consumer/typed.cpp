// The consumer over the typed interface, which needs C++20: it is built
// with no standard named by the consumer, so the package has to ask for it.
#include <zentra/io.h>

int main()
{
    zentra::write("(' sum:',I4)", std::int32_t{40} + std::int32_t{2});
    return 3;
}
