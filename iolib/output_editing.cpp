#include "output_editing.h"
// Placeholder until formatted output lands.
void run_formatted_output(const FormatProgram&, const IoItem*, int) {}
int edit_real(Real32, int, int, int, bool, char*) { return 0; }
int edit_real64(Real64, int, int, int, bool, char*) { return 0; }
