/*
 * Matches specifier texts in place: trailing blanks are cut by length alone, letters folded as
 * they are compared.
 */
#include "specifiers.h"

// The length without trailing blanks.
Int32 trimmed_length(TextArgument value)
{
    Int32 length = measured_length(value);
    while (length > 0 && value.text[length - 1] == ' ')
        --length;
    return length;
}

namespace {

char upper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

bool specifier_is(TextArgument value, const char* word)
{
    Int32 end = trimmed_length(value);
    Int32 word_length = static_cast<Int32>(std::strlen(word));
    // Leading blanks count: " NO" measures 3 against 2.
    if (end != word_length)
        return false;
    for (Int32 i = 0; i < end; ++i) {
        // Only the text is folded, so word must be upper case.
        if (upper(value.text[i]) != word[i])
            return false;
    }
    return true;
}
