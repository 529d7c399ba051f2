// One formatted input statement over the current console input, made of
// the library's own steps, for tests of input editing below the statement
// calls.
#pragma once

#include <string>
#include <vector>

#include "format_compile.h"
#include "input_editing.h"
#include "units.h"

inline void read_statement(const std::string& format, const std::vector<InputItem>& items)
{
    select_input_unit();
    start_input_statement();
    FormatProgram program = compile_format(format.data(), static_cast<Int32>(format.size()));
    FormatCursor cursor;
    start_format(cursor, program, true, false);
    for (const InputItem& item : items)
        read_formatted_item(cursor, item);
    finish_formatted_input(cursor);
}
