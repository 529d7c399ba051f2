// Format specifications compiled into a list of edit descriptors. A fault
// in the text is never raised here: it becomes a FORMAT_ERROR entry where
// compilation stopped, and the walk raises it if it gets that far.
#pragma once

#include "iolib.h"

enum DescriptorKind : unsigned char {
    LITERAL,
    TAB_RIGHT,
    TAB_LEFT,
    TAB_TO,
    EDIT_I,
    EDIT_F,
    EDIT_D,
    EDIT_E,
    EDIT_G,
    EDIT_EXTENDED,
    EDIT_A,
    EDIT_L,
    EDIT_Z,
    SCALE,
    SIGN_DEFAULT,
    SIGN_PLUS,
    BLANK_NULL,
    BLANK_ZERO,
    NEW_RECORD,
    COLON,
    NO_ADVANCE,
    GROUP_OPEN,
    GROUP_CLOSE,
    FORMAT_END,
    FORMAT_ERROR,
};

// Which form an EDIT_EXTENDED entry was written in.
enum ExtendedKind : unsigned char {
    EXTENDED_NONE,
    EXTENDED_EN,
    EXTENDED_ES,
    EXTENDED_O,
    EXTENDED_B,
    EXTENDED_Q,
    EXTENDED_E_WITH_D,  // Ew.dDe
    EXTENDED_G_WITH_D,  // Gw.dDe
};

struct Operand {
    Int32 value;
    bool given;
    bool at_run_time;  // written as ^: the value comes with the statement
};

struct EditDescriptor {
    DescriptorKind kind;
    ExtendedKind sub_kind;
    Operand count;  // repeat count; k of SCALE
    Operand w;      // n of nX and TRn
    Operand d;      // m of Iw.m
    Operand e;
    Int32 text_offset;  // LITERAL: where its bytes start in the program's text store
    Int32 text_length;
    Int32 reversion_target;  // FORMAT_END: entry index, -1 when absent
    Int32 error_number;      // FORMAT_ERROR: 6971 to 6991
};

// Entries in text order, always ending with one FORMAT_END or FORMAT_ERROR.
struct FormatProgram {
    const EditDescriptor* entries;
    Int32 entry_count;
    const char* texts;  // literal bytes, delimiters removed
};

// Compiles length bytes at text. The storage behind the program is the
// library's and stays valid until the next compile_format or
// release_format_storage. Raises 6700 when memory cannot be had.
FormatProgram compile_format(const char* text, Int32 length);
void release_format_storage();
