// The bytes the programs and the probes are expected to write: CR LF line
// ends, and the frame of a run-time report with the library's own text.
#pragma once

#include <string>
#include <vector>

#include "errors.h"

inline const std::string CRLF = "\r\n";

// The report of error number under heading, which carries the unit, as in
// ": READ(CON)"; an empty heading for a report that names no statement.
inline std::string report(const std::string& heading, Int32 number)
{
    return CRLF + "run-time error F" + std::to_string(number) + heading + CRLF + "- " + message_text(number) + CRLF;
}

inline std::string read_report(Int32 number)
{
    return report(": READ(CON)", number);
}

inline std::string write_report(Int32 number)
{
    return report(": WRITE(CON)", number);
}

// Each text followed by CR LF.
inline std::string lines(const std::vector<std::string>& texts)
{
    std::string bytes;
    for (const std::string& text : texts)
        bytes += text + CRLF;
    return bytes;
}
