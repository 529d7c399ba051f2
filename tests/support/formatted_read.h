// One formatted input statement over the console input unit, made of the
// library's own steps, for tests of input editing below the statement
// calls. A raised condition ends the process with its report, as the
// statement would.
#pragma once

#include <string>
#include <vector>

#include "format_compile.h"
#include "input_editing.h"
#include "console_unit.h"
#include "reported_raise.h"

inline void read_statement(const std::string& format, const std::vector<InputItem>& items)
{
    RecordUnit& unit = console_input_unit();
    report_raised_conditions(unit, [&] {
        unit.start_input_statement(false);
        FormatProgram program = compile_format(format.data(), static_cast<Int32>(format.size()));
        FormatCursor cursor;
        start_format(cursor, program, true, false, unit);
        for (const InputItem& item : items)
            read_formatted_item(cursor, item);
        finish_formatted_input(cursor);
    });
}
