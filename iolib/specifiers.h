// The texts and numbers that statements and file calls are given: unit
// numbers, and specifier words such as an advance value or an OPEN status.
#pragma once

#include <cstring>

#include "iolib.h"

// A unit number that no unit can have.
inline bool outside_unit_range(Int32 number)
{
    return number < -32767 || number > 32767;
}

// Specifier texts, as the calls pass them: a null text is not given, a
// length of -1 runs to the zero byte. A specifier is a word compared in
// either case with trailing blanks allowed (the advance value of a
// statement too); trimmed_length is its length without them.
inline Int32 measured_length(TextArgument value)
{
    if (value.text == nullptr)
        return 0;
    if (value.length == -1)
        return static_cast<Int32>(std::strlen(value.text));
    return value.length < 0 ? 0 : value.length;
}
Int32 trimmed_length(TextArgument value);
bool specifier_is(TextArgument value, const char* word);
