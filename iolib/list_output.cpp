#include "list_output.h"
// Placeholder until list-directed output lands.
void run_list_directed_output(const IoItem*, int) {}
int edit_list_real(Real32, char*) { return 0; }
int edit_list_real64(Real64, char*) { return 0; }
