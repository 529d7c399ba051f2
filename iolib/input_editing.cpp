#include "input_editing.h"
// Placeholder until formatted input lands.
void read_formatted_item(FormatCursor&, const InputItem&) {}
void finish_formatted_input(FormatCursor&) {}
int scan_numeric_field(int, FieldCategory, bool, char*) { return 0; }
IntegerText parse_integer_text(const char*, int) { return IntegerText{0, INTEGER_VALID}; }
RealText parse_real_text(const char*, int, int, int) { return RealText{0.0, false, true}; }
