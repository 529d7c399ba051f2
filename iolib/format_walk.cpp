#include "format_walk.h"
// Placeholder until the walk lands.
void start_format(FormatCursor&, const FormatProgram&, bool, bool) {}
void next_edit_descriptor(FormatCursor&) {}
void finish_format(FormatCursor&) {}
void write_text(FormatCursor&, const char*, int) {}
void write_literal(FormatCursor&, const char*, int) {}
bool is_data_edit_descriptor(DescriptorKind) { return false; }
