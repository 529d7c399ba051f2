#include "errors.h"

#include <cstring>

#include "decimal_digits.h"
#include "file_units.h"
#include "platform.h"
#include "process.h"
#include "units.h"

namespace {

const char* const HEADINGS[] = {
    ": (",
    ": CLOSE(",
    ": WRITE(",
    ": ENDFILE(",
    ": INQUIRE(",
    ": LOCKING(",
    ": OPEN(",
    ": READ(",
    ": REWIND(",
    ": BACKSPACE(",
    ": EOF(",
    ": $DEBUG\r\n- ",
    ": ALLOCATE\r\n- ",
    ": DEALLOCATE\r\n- ",
    ": BEGINTHREAD\r\n- ",
    ": MATH\r\n- ",
    "\r\n- ",
    "",
};

bool names_unit(StatementKind kind)
{
    return kind >= KIND_NONE && kind <= KIND_EOF;
}

// Each piece goes out at once; the report checks none of its writes.
void write_piece(const char* bytes, int length)
{
    if (length > 0)
        platform::write_once(platform::STANDARD_ERROR, bytes, length);
}

void write_piece(const char* text)
{
    write_piece(text, static_cast<int>(std::strlen(text)));
}

// The letter and the number: 5 bytes for every number in use.
int letter_and_number(StatementKind kind, Int32 number, char* text)
{
    text[0] = kind == KIND_MATH ? 'M' : 'F';
    return 1 + edit_integer(number, 1, false, text + 1);
}

// The message is copied into a fixed area, so that a report needs no
// memory even when memory has run out.
char message_area[MESSAGE_AREA_SIZE];

int returnable_classes = 0;
bool report_written = false;

int condition_class(Int32 number)
{
    if (number == 6501)
        return CATCH_END_OF_FILE;
    if (number == 6502)
        return CATCH_END_OF_RECORD;
    return CATCH_ERROR;
}

}  // namespace

void set_returnable_conditions(int classes)
{
    returnable_classes = classes;
}

int returnable_conditions()
{
    return returnable_classes;
}

bool error_reported()
{
    return report_written;
}

void write_error_report(const RunTimeError& error)
{
    report_written = true;
    if (!shutdown_running())
        write_file_buffers();
    char number_text[16];
    write_piece("\r\n");
    write_piece("run-time error ");
    write_piece(number_text, letter_and_number(error.statement_kind, error.number, number_text));
    write_piece(HEADINGS[error.statement_kind]);
    bool has_message = error.message[0] != '\0';
    if (names_unit(error.statement_kind)) {
        write_piece(error.unit_name != nullptr ? error.unit_name : "");
        write_piece(has_message ? ")\r\n- " : ")\r\n");
    }
    write_piece(error.message);
    write_piece("\r\n");
    if (!shutdown_running())
        platform::exit_process(1);
}

void raise_error(Int32 number, StatementKind kind)
{
    // Floating-point traps take their own road and are never returned.
    if ((returnable_classes & condition_class(number)) != 0)
        throw ReturnedCondition{number};
    const char* unit_name = nullptr;
    if (names_unit(kind))
        unit_name = current_unit_name();
    const char* text = message_text(number);
    int length = 0;
    while (text[length] != '\0' && length < MESSAGE_AREA_SIZE - 1) {
        message_area[length] = text[length];
        ++length;
    }
    message_area[length] = '\0';
    if (names_unit(kind))
        reset_unit_after_error();
    write_error_report(RunTimeError{number, kind, unit_name, message_area});
    // Only a report made while shutting down comes back here. The shutdown
    // routine asks for the errors of its unit closing back, so none of its
    // work is cut short.
    platform::exit_immediately(1);
}
