// A table of values under the exponent (E), fixed (F) and general (G)
// forms, with a heading row of Char items under A.
#include <zentra/io.h>

int main()
{
    zentra::write("(1X,A10,3A14)", "value", "E12.4", "F12.4", "G12.4");
    const double values[] = {0.000123456, 0.5, 3.14159265, 42.0, 12345.678, 98765432.1};
    for (double value : values)
        zentra::write("(1X,ES10.3,2X,E12.4,2X,F12.4,2X,G12.4)", value, value, value, value);
    return 0;
}
