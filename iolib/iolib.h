// The statement calls that a program makes on the record I/O library.
//
// A program supplies program_main; the library owns the process entry,
// prepares the console units and the floating-point environment, calls
// program_main and exits with its result. Each I/O statement is one begin
// call, one call per data item and one end call. Every call returns 0: the
// return options are accepted but a run-time error always ends the process
// after its report on standard error.
#pragma once

#include <cstdint>

using Int8 = std::int8_t;
using Int16 = std::int16_t;
using Int32 = std::int32_t;
using Real32 = float;
using Real64 = double;

// Logical values keep their own types so that put_item and get_item can
// tell them from integers of the same size.
enum class Bool8 : std::int8_t { False = 0, True = 1 };
enum class Bool16 : std::int16_t { False = 0, True = 1 };
enum class Bool32 : std::int32_t { False = 0, True = 1 };

struct Complex64 {
    Real32 real;
    Real32 imaginary;
};
struct Complex128 {
    Real64 real;
    Real64 imaginary;
};

// The enumerator values are the item type codes of the protocol.
enum class ItemType : std::int32_t {
    Int8 = 1,
    Int16 = 2,
    Int32 = 3,
    Bool8 = 6,
    Bool16 = 7,
    Bool32 = 8,
    Char = 10,
    Real32 = 11,
    Real64 = 12,
    Complex64 = 14,
    Complex128 = 15,
};

constexpr Int32 DEFAULT_INPUT_UNIT = -33000;
constexpr Int32 DEFAULT_OUTPUT_UNIT = -34000;

// Bits of the options argument.
constexpr Int32 RETURN_ON_END_OF_FILE = 1;  // begin_read
constexpr Int32 RETURN_ON_END_OF_RECORD = 2;  // begin_read
constexpr Int32 RETURN_ON_READ_ERROR = 4;  // begin_read
constexpr Int32 RETURN_ON_WRITE_ERROR = 1;  // begin_write

// A null format_text means list-directed transfer; format_length -1 means
// the text runs up to its first zero byte. A null advance_text means no
// advance value.
Int32 begin_write(Int32 unit, const char* format_text, Int32 format_length,
                  const char* advance_text, Int32 advance_length, Int32 options);
Int32 begin_read(Int32 unit, const char* format_text, Int32 format_length,
                 const char* advance_text, Int32 advance_length, Int32* size_target,
                 Int32 options);

// Output items: the value is captured now and written at end_write. A Char
// text is copied; a negative length is empty text.
Int32 put_item(Int8 value);
Int32 put_item(Int16 value);
Int32 put_item(Int32 value);
Int32 put_item(Bool8 value);
Int32 put_item(Bool16 value);
Int32 put_item(Bool32 value);
Int32 put_item(const char* text, Int32 length);
Int32 put_item(Real32 value);
Int32 put_item(Real64 value);
Int32 put_item(Real32 real, Real32 imaginary);
Int32 put_item(Real64 real, Real64 imaginary);

// Input items: the destination holds its new value when the call returns.
Int32 get_item(Int8* destination);
Int32 get_item(Int16* destination);
Int32 get_item(Int32* destination);
Int32 get_item(Bool8* destination);
Int32 get_item(Bool16* destination);
Int32 get_item(Bool32* destination);
Int32 get_item(char* destination, Int32 length);
Int32 get_item(Real32* destination);
Int32 get_item(Real64* destination);
Int32 get_item(Complex64* destination);
Int32 get_item(Complex128* destination);

Int32 end_write();
Int32 end_read();

// The message text of a run-time error number, as its report shows it;
// "" for a number the library does not use.
const char* error_message(Int32 number);

// Supplied by the program. Its result becomes the exit status.
Int32 program_main(Int32 argument_count, char** arguments, char** environment);
