// The body of the binary fuzz target, shared with the corpus replay test.
//
// Layout of an input: byte 0 picks the access and the byte order, byte 1
// the record length of direct access, bytes 2 to 9 the statements (each
// byte a read of its own list of items, or a backspace, or a rewind); the
// rest is the file.
#include <complex>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "binary_fuzz.h"
#include "binary_transfer.h"
#include "file_connections.h"
#include "fuzz_checks.h"
#include "iolib.h"
#include "zentra/io.h"

namespace {

using fuzz_checks::check;
using fuzz_checks::fail;

using fuzz_checks::PrivateFolder;

const std::string& file_name()
{
    static PrivateFolder made("binary_fuzz");
    static const std::string name = made.path + "/records";
    return name;
}

constexpr int STATEMENTS = 8;
constexpr std::int32_t UNIT = 31;

// The conditions a file no statement of this unit wrote may raise.
bool expected(std::int32_t number)
{
    switch (number) {
    case 0:
    case END_OF_FILE:
    case RECORD_TOO_SHORT:
    case RECORD_CUT_SHORT:
    case COUNTS_DISAGREE:
    case CANNOT_BACKSPACE:
    case BAD_RECORD_NUMBER:
    case READ_FAILED:
        return true;
    default:
        return false;
    }
}

std::int32_t read_statement(std::uint8_t plan, bool direct, std::int64_t record)
{
    const zentra::unit unit{UNIT};
    std::int32_t small = 0;
    double real = 0;
    std::int64_t wide = 0;
    std::complex<float> pair;
    std::string text(1 + plan % 7, ' ');
    std::int16_t shorts[5] = {};
    switch (plan % 6) {
    case 0:
        return direct ? zentra::try_read_binary(unit, zentra::record{record}).number()
                      : zentra::try_read_binary(unit).number();
    case 1:
        return direct ? zentra::try_read_binary(unit, zentra::record{record}, small, real).number()
                      : zentra::try_read_binary(unit, small, real).number();
    case 2:
        return direct ? zentra::try_read_binary(unit, zentra::record{record}, text, wide).number()
                      : zentra::try_read_binary(unit, text, wide).number();
    case 3:
        return direct ? zentra::try_read_binary(unit, zentra::record{record}, pair, shorts).number()
                      : zentra::try_read_binary(unit, pair, shorts).number();
    case 4:
        return zentra::try_backspace(unit).number();
    default:
        return zentra::try_rewind(unit).number();
    }
}

}  // namespace

void fuzz_binary(const std::uint8_t* data, std::size_t size)
{
    if (size < 2 + STATEMENTS)
        return;
    std::FILE* file = std::fopen(file_name().c_str(), "wb");
    if (file == nullptr)
        fail("cannot make the file");
    std::fwrite(data + 2 + STATEMENTS, 1, size - 2 - STATEMENTS, file);
    std::fclose(file);

    int access = data[0] % 3;
    const char* order = (data[0] / 3) % 2 == 0 ? "LITTLE_ENDIAN" : "BIG_ENDIAN";
    zentra::open_options options{.file = file_name(), .status = "OLD", .action = "READ", .byte_order = order};
    options.form = "UNFORMATTED";
    options.access = access == 0 ? "SEQUENTIAL" : access == 1 ? "DIRECT" : "STREAM";
    options.record_length = access == 1 ? 1 + data[1] % 40 : 0;
    zentra::status opened = zentra::try_open(zentra::unit{UNIT}, options);
    check(static_cast<bool>(opened), "the open failed");
    for (int i = 0; i < STATEMENTS; ++i) {
        std::uint8_t plan = data[2 + i];
        bool direct = access == 1;
        // Backspace is for sequential units; the others read instead.
        if (plan % 6 >= 4 && access != 0)
            plan = static_cast<std::uint8_t>(plan - 4);
        std::int32_t number = read_statement(plan, direct, plan / 6 % 5 - 1);
        if (!expected(number)) {
            std::fprintf(stderr, "statement %d (plan %d) returned %d\n", i, plan, number);
            fail("an unexpected condition");
        }
    }
    check(static_cast<bool>(zentra::try_close(zentra::unit{UNIT})), "the close failed");
    close_all_file_units();
    release_retired_file_units();
}
