#include "errors.h"

#include <atomic>
#include <cstring>

#include "decimal_digits.h"
#include "platform.h"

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

// Report lines end in CR LF, or in LF alone once the console is plain.
std::atomic<bool> lines_end_in_lf{false};

// Each piece goes out at once; the report checks none of its writes.
void write_piece(const char* bytes, int length)
{
    if (!lines_end_in_lf) {
        if (length > 0)
            platform::write_once(platform::STANDARD_ERROR, bytes, length);
        return;
    }
    // The CRs of the line ends are left out.
    int start = 0;
    for (int i = 0; i <= length; ++i) {
        if (i == length || bytes[i] == '\r') {
            if (i > start)
                platform::write_once(platform::STANDARD_ERROR, bytes + start, i - start);
            start = i + 1;
        }
    }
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

std::atomic<bool> report_written{false};

}  // namespace

void end_report_lines_with_lf()
{
    lines_end_in_lf = true;
}

bool error_reported()
{
    return report_written;
}

void write_error_report(const RunTimeError& error)
{
    report_written = true;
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
}

void write_condition_report(const RaisedCondition& condition, const char* unit_name, TextArgument subject)
{
    const char* text = message_text(condition.number);
    int length = 0;
    while (text[length] != '\0' && length < MESSAGE_AREA_SIZE - 1) {
        message_area[length] = text[length];
        ++length;
    }
    // What the condition is about, behind its message: ": stations.dat".
    if (subject.text != nullptr && subject.length > 0 && length < MESSAGE_AREA_SIZE - 3) {
        message_area[length++] = ':';
        message_area[length++] = ' ';
        for (Int32 i = 0; i < subject.length && length < MESSAGE_AREA_SIZE - 1; ++i)
            message_area[length++] = subject.text[i];
    }
    message_area[length] = '\0';
    write_error_report(
        RunTimeError{condition.number, condition.kind, names_unit(condition.kind) ? unit_name : nullptr, message_area});
}

void raise_error(Int32 number, StatementKind kind)
{
    throw RaisedCondition{number, kind};
}
