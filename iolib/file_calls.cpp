// The public file calls. Each runs its work in one frame that decides
// whether a raised condition comes back as the call's status or is
// reported.
#include "errors.h"
#include "file_connections.h"
#include "iolib.h"
#include "process.h"
#include "process_end.h"
#include "specifiers.h"

namespace {

// The faults whose cause is the named file: their report names it.
bool caused_by_the_file(Int32 number)
{
    switch (number) {
    case ALREADY_CONNECTED:
    case FILE_NOT_FOUND:
    case FILE_EXISTS:
    case BAD_NAME:
    case ACCESS_DENIED:
    case CANNOT_OPEN:
    case IS_DIRECTORY:
    case FILE_TOO_LARGE:
        return true;
    default:
        return false;
    }
}

// A template only because each call hands its work over as a lambda of
// its own type. The report names the unit by its number, as given.
template <typename Work>
Int32 run_file_call(Int32 options, const char* unit_name, Work work, TextArgument file = TextArgument{nullptr, 0})
{
    // Once another thread ends the process, the units are its own.
    if (process_end::another_thread_ends())
        process_end::stop_this_thread();
    try {
        work();
        return 0;
    } catch (const RaisedCondition& condition) {
        if (is_returned(condition, (options & RETURN_ON_FILE_ERROR) != 0 ? CATCH_ERROR : 0))
            return condition.number;
        report_and_end(condition, unit_name, caused_by_the_file(condition.number) ? file : TextArgument{nullptr, 0});
    }
}

// The name as the call gave it, without its trailing blanks.
TextArgument file_named(TextArgument file)
{
    return TextArgument{file.text, trimmed_length(file)};
}

}  // namespace

Int32 open_file(Int32 unit, const OpenSpecifiers& specifiers, Int32 options)
{
    return run_file_call(options, UnitName(unit).text, [&] { open_unit(unit, specifiers); },
                         file_named(specifiers.file));
}

Int32 close_file(Int32 unit, TextArgument status, Int32 options)
{
    return run_file_call(options, UnitName(unit).text, [&] { close_unit(unit, status); });
}

Int32 rewind_file(Int32 unit, Int32 options)
{
    return run_file_call(options, UnitName(unit).text, [&] { rewind_unit(unit); });
}

Int32 backspace_file(Int32 unit, Int32 options)
{
    return run_file_call(options, UnitName(unit).text, [&] { backspace_unit(unit); });
}

Int32 end_file(Int32 unit, Int32 options)
{
    return run_file_call(options, UnitName(unit).text, [&] { end_file_of_unit(unit); });
}

Int32 query_end_of_file(Int32 unit, bool* at_end, Int32 options)
{
    return run_file_call(options, UnitName(unit).text, [&] {
        bool end = unit_at_end_of_file(unit);
        if (at_end != nullptr)
            *at_end = end;
    });
}

Int32 flush_file(Int32 unit, Int32 options)
{
    return run_file_call(options, UnitName(unit).text, [&] { flush_unit(unit, (options & FLUSH_TO_DEVICE) != 0); });
}

Int32 inquire_unit(Int32 unit, FileInquiry* inquiry, Int32 options)
{
    return run_file_call(options, UnitName(unit).text, [&] { inquire_by_unit(unit, inquiry); });
}

Int32 inquire_file(TextArgument file, FileInquiry* inquiry, Int32 options)
{
    return run_file_call(options, "", [&] { inquire_by_name(file, inquiry); }, file_named(file));
}
