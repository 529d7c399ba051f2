// The text of a real value under F, E, D, G, EN and ES, before field
// placement. Each form decides how many digits it shows and where, rounds
// the digit string once to that, and hands the result to one layout step
// shared by all of them. Pure functions, no allocation.
#pragma once

#include "decimal_digits.h"

// The field buffer. A text that would not fit it (in particular one of
// 520 digits or more) takes the TOO_MANY_DIGITS signal: 520 asterisks.
constexpr int EDIT_BUFFER_SIZE = 520;
constexpr int TOO_MANY_DIGITS = -1;
// The form cannot show the value at all, whatever w is: a scale factor out
// of its range, Ew.0, or an exponent too long for its digits. The field
// becomes w asterisks (one when w is 0).
constexpr int FIELD_OF_ASTERISKS = -2;

enum RealForm : unsigned char {
    FORM_F,
    FORM_E,   // Ew.d, Ew.dEe, Ew.dDe, Dw.d
    FORM_G,   // Gw.d, Gw.dEe, Gw.dDe
    FORM_EN,  // engineering: the exponent a multiple of 3
    FORM_ES,  // scientific: one digit before the point
};

struct RealDescriptor {
    RealForm form;
    Int32 w;
    Int32 d;
    Int32 e;               // exponent digits; used only when exponent_given
    bool exponent_given;   // Ee or De was written
    char exponent_letter;  // 'E', or 'D' for Dw.d and the De forms
    Int32 scale_factor;
    bool plus_sign;
};

// The text of a real under the descriptor. Returns its length, or
// TOO_MANY_DIGITS, or FIELD_OF_ASTERISKS. field holds EDIT_BUFFER_SIZE
// bytes. The text is the same for every w, but for a special value, which
// fills w, and for G in F form, which has no blanks after it when w is 0:
// a w of 0 asks for the narrowest field.
int edit_real(Real32 value, const RealDescriptor& descriptor, char* field);
int edit_real64(Real64 value, const RealDescriptor& descriptor, char* field);

// Fw.d with no scale factor and no plus sign, the text edit_real writes
// for it: the form a format decides once, so each value goes straight to
// its digits.
int edit_plain_fixed(Real32 value, int w, int d, char* field);

// The same text right-justified in place, when it takes the short path
// of a Real32 (at most eight digits, d at most 8) and no more than room
// characters: it ends at end, nothing before it is written, and up to 8
// bytes past end are. Returns its length, or NOT_PLACED with nothing
// written.
int place_plain_fixed(Real32 value, int d, int room, char* end);

// Fw.d given by its parts, a shorthand for the tests and benchmarks of F.
int edit_real(Real32 value, int w, int d, int scale_factor, bool plus_sign, char* field);
int edit_real64(Real64 value, int w, int d, int scale_factor, bool plus_sign, char* field);
