// Format specifications compiled into a list of edit descriptors. A fault
// in the text is never raised here: it becomes a FORMAT_ERROR entry where
// compilation stopped, and the walk raises it if it gets that far.
#pragma once

#include "iolib.h"
#include "zentra/format_rules.h"

// The compiler's types and kinds, under the names the library uses.
using zentra::format_rules::DescriptorKind;
using enum zentra::format_rules::DescriptorKind;
using zentra::format_rules::ExtendedKind;
using enum zentra::format_rules::ExtendedKind;
using zentra::format_rules::Operand;
using zentra::format_rules::EditDescriptor;

// Entries in text order, always ending with one FORMAT_END or FORMAT_ERROR.
struct FormatProgram {
    const EditDescriptor* entries;
    Int32 entry_count;
    const char* texts;  // literal bytes, delimiters removed
    // A T or TL entry: the record may move left, so it is held whole.
    bool moves_left = false;
    // A Q entry: an input record is read on to its end and the position
    // comes back, so it is kept from its column 1 as T and TL keep it.
    bool counts_record = false;
};

// Compiles length bytes at text. The storage behind the program is the
// library's and stays valid until the next compile_format or
// release_format_storage. A text that agrees, byte for byte as far as the
// last compile read it and in its length, with the last one that compiled
// without a fault gets that program again, with no compile and no memory.
// Raises 6700 when memory cannot be had.
FormatProgram compile_format(const char* text, Int32 length);
void release_format_storage();
