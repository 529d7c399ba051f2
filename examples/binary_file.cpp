// Writes readings to a binary file that another program can read, then
// reads them back and prints them. The file's name is the first argument
// (readings.bin when none is given).
//
// The file is a sequence of records, each a 4-byte big-endian count of its
// bytes (here always 28), the bytes, and the same count again. A record
// holds a station number (4-byte big-endian integer) and three readings
// (8-byte big-endian IEEE doubles). A C program reads one record with
//     unsigned char r[36]; fread(r, 1, 36, f);
// and takes the integer from r[4..7] and the doubles from r[8..31], each
// most significant byte first.
#include <zentra/io.h>

#include <array>
#include <cstdint>

int main(int argument_count, char** arguments)
{
    std::string_view name = argument_count > 1 ? arguments[1] : "readings.bin";
    const zentra::unit file{20};

    struct Reading {
        std::int32_t station;
        std::array<double, 3> values;
    };
    const Reading readings[] = {{101, {12.5, 13.0, 12.75}}, {102, {-3.25, -2.5, -4.0}}, {205, {0.0, 0.5, 1.0}}};

    zentra::open(file, {.file = name, .status = "REPLACE", .form = "UNFORMATTED", .byte_order = "BIG_ENDIAN"});
    for (const Reading& reading : readings)
        zentra::write_binary(file, reading.station, reading.values);
    zentra::close(file);

    zentra::open(file, {.file = name, .status = "OLD", .action = "READ", .form = "UNFORMATTED",
                        .byte_order = "BIG_ENDIAN"});
    for (;;) {
        Reading reading{};
        zentra::status read = zentra::try_read_binary(file, reading.station, reading.values);
        if (read.end_of_file())
            break;
        if (!read)
            return 1;
        zentra::write("(1X,'station',I4,3F8.2)", reading.station, reading.values);
    }
    zentra::close(file);
    return 0;
}
