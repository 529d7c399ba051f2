#include "decimal_digits.h"
// Placeholder until the digit routines land.
DecimalDigits real_to_digits(Real32) { return DecimalDigits{false, 0, 1, "0", nullptr}; }
DecimalDigits real64_to_digits(Real64) { return DecimalDigits{false, 0, 1, "0", nullptr}; }
bool round_digits(DecimalDigits&, int) { return false; }
int edit_integer(Int32, int, bool, char*) { return 0; }
