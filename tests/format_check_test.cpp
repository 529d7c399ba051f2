// The rules the compile-time check applies are the run time's: the item
// type rule agrees with what the statements do for every descriptor and
// item type, and the texts the check refuses, given through runtime_format,
// get the run-time reports where the walk reaches their faults.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "console_capture.h"
#include "iolib.h"
#include "zentra/format.h"

namespace {

using zentra::format_rules::descriptor_refusal;

// The type test crosses this list with descriptor_forms and both directions, 16 x 16 x 2 = 512
// cells. A type left out here is simply not tested, and one added here also needs a case in
// type_name and in both switches of run_statement, or its statement would transfer no item and
// still exit with 0.
constexpr ItemType item_types[] = {
    ItemType::Int8,  ItemType::Int16,  ItemType::Int32,     ItemType::Bool8,      ItemType::Bool16, ItemType::Bool32,
    ItemType::Char,  ItemType::Real32, ItemType::Real64,    ItemType::Complex64,  ItemType::Complex128,
    ItemType::Int64, ItemType::UInt8,  ItemType::UInt16,    ItemType::UInt32,     ItemType::UInt64,
};

// Used for trace messages only. The switch has no default label, so a compiler that warns about
// unhandled enumerators can point out a missing one; the final return covers values outside the
// listed cases.
std::string type_name(ItemType type)
{
    switch (type) {
    case ItemType::Int8: return "Int8";
    case ItemType::Int16: return "Int16";
    case ItemType::Int32: return "Int32";
    case ItemType::Bool8: return "Bool8";
    case ItemType::Bool16: return "Bool16";
    case ItemType::Bool32: return "Bool32";
    case ItemType::Char: return "Char";
    case ItemType::Real32: return "Real32";
    case ItemType::Real64: return "Real64";
    case ItemType::Complex64: return "Complex64";
    case ItemType::Complex128: return "Complex128";
    case ItemType::Int64: return "Int64";
    case ItemType::UInt8: return "UInt8";
    case ItemType::UInt16: return "UInt16";
    case ItemType::UInt32: return "UInt32";
    case ItemType::UInt64: return "UInt64";
    }
    return "?";
}

bool is_logical(ItemType type)
{
    return type == ItemType::Bool8 || type == ItemType::Bool16 || type == ItemType::Bool32;
}

// One statement of one item under format. Input reads records of zeros,
// or of T for a logical, which every accepting descriptor takes without a
// conversion error, so the only error left is the type check; a complex
// item's second part reverts to a second record.
void run_statement(const std::string& format, ItemType type, bool input)
{
    // Widths in descriptor_forms go up to 10, so 64 characters fill any of those fields without
    // running into the end of the record.
    std::string record = std::string(64, is_logical(type) ? 'T' : '0') + "\n";
    ConsoleCapture console(record + record);
    // The pointer borrows from format, which outlives the whole statement. Both begin calls below
    // get -1 in the length position, where run_runtime_case passes an explicit length.
    const char* text = format.c_str();
    if (input) {
        Int8 int8 = 0;
        Int16 int16 = 0;
        Int32 int32 = 0;
        Bool8 bool8 = Bool8::False;
        Bool16 bool16 = Bool16::False;
        Bool32 bool32 = Bool32::False;
        char chars[4] = {};
        Real32 real32 = 0;
        Real64 real64 = 0;
        Complex64 complex64 = {};
        Complex128 complex128 = {};
        Int64 int64 = 0;
        UInt8 uint8 = 0;
        UInt16 uint16 = 0;
        UInt32 uint32 = 0;
        UInt64 uint64 = 0;
        begin_read(DEFAULT_INPUT_UNIT, text, -1, nullptr, 0, nullptr, 0);
        // The type of the pointer selects the get_item overload, and so the item type under test;
        // that is why there is one variable for each type. Exactly one item is transferred between
        // begin_read and end_read.
        switch (type) {
        case ItemType::Int8: get_item(&int8); break;
        case ItemType::Int16: get_item(&int16); break;
        case ItemType::Int32: get_item(&int32); break;
        case ItemType::Bool8: get_item(&bool8); break;
        case ItemType::Bool16: get_item(&bool16); break;
        case ItemType::Bool32: get_item(&bool32); break;
        case ItemType::Char: get_item(chars, 4); break;
        case ItemType::Real32: get_item(&real32); break;
        case ItemType::Real64: get_item(&real64); break;
        case ItemType::Complex64: get_item(&complex64); break;
        case ItemType::Complex128: get_item(&complex128); break;
        case ItemType::Int64: get_item(&int64); break;
        case ItemType::UInt8: get_item(&uint8); break;
        case ItemType::UInt16: get_item(&uint16); break;
        case ItemType::UInt32: get_item(&uint32); break;
        case ItemType::UInt64: get_item(&uint64); break;
        }
        end_read();
    } else {
        begin_write(DEFAULT_OUTPUT_UNIT, text, -1, nullptr, 0, 0);
        switch (type) {
        case ItemType::Int8: put_item(Int8{1}); break;
        case ItemType::Int16: put_item(Int16{1}); break;
        case ItemType::Int32: put_item(Int32{1}); break;
        case ItemType::Bool8: put_item(Bool8::True); break;
        case ItemType::Bool16: put_item(Bool16::True); break;
        case ItemType::Bool32: put_item(Bool32::True); break;
        case ItemType::Char: put_item("abc", 3); break;
        case ItemType::Real32: put_item(Real32{1.5f}); break;
        case ItemType::Real64: put_item(Real64{1.5}); break;
        // A complex item is written as its two parts in one call, while the read side passes a
        // single pointer to the pair.
        case ItemType::Complex64: put_item(Real32{1.5f}, Real32{2.5f}); break;
        case ItemType::Complex128: put_item(Real64{1.5}, Real64{2.5}); break;
        case ItemType::Int64: put_item(Int64{1}); break;
        case ItemType::UInt8: put_item(UInt8{1}); break;
        case ItemType::UInt16: put_item(UInt16{1}); break;
        case ItemType::UInt32: put_item(UInt32{1}); break;
        case ItemType::UInt64: put_item(UInt64{1}); break;
        }
        end_write();
    }
    // EXPECT_EXIT needs the child process to exit; a plain return would fail the death test. Code
    // 0 therefore means the statement got past its end call without a report.
    std::exit(0);
}

// The statement sees only text, and descriptor_refusal sees only kind and sub_kind, so the three
// must describe the same descriptor or a cell compares two different things. The text has no
// parentheses; the test adds them, and the empty text becomes "()".
struct DescriptorForm {
    const char* text;
    zentra::format_rules::DescriptorKind kind;
    zentra::format_rules::ExtendedKind sub_kind;
};

using namespace zentra::format_rules;

// Every data edit descriptor form, and none at all: the item then meets the
// format's end.
const DescriptorForm descriptor_forms[] = {
    {"I5", EDIT_I, EXTENDED_NONE},          {"F6.2", EDIT_F, EXTENDED_NONE},
    {"D10.3", EDIT_D, EXTENDED_NONE},       {"E10.3", EDIT_E, EXTENDED_NONE},
    {"G10.3", EDIT_G, EXTENDED_NONE},       {"EN10.3", EDIT_EXTENDED, EXTENDED_EN},
    {"ES10.3", EDIT_EXTENDED, EXTENDED_ES}, {"E10.3D2", EDIT_EXTENDED, EXTENDED_E_WITH_D},
    {"G10.3D2", EDIT_EXTENDED, EXTENDED_G_WITH_D}, {"O5", EDIT_EXTENDED, EXTENDED_O},
    {"B5", EDIT_EXTENDED, EXTENDED_B},      {"Q", EDIT_EXTENDED, EXTENDED_Q},
    {"A3", EDIT_A, EXTENDED_NONE},          {"L3", EDIT_L, EXTENDED_NONE},
    {"Z5", EDIT_Z, EXTENDED_NONE},          {"", FORMAT_END, EXTENDED_NONE},
};

// Through the real statements, one process per cell: the statement ends
// normally when the rule accepts, and reports the rule's number when not.
TEST(FormatRulesDeathTest, TypeRuleAgreesWithTheStatements)
{
    // The fast style forks and runs the statement directly in the child. The threadsafe style
    // would run the test binary again for each of the many cells.
    GTEST_FLAG_SET(death_test_style, "fast");
    for (bool input : {false, true}) {
        for (const DescriptorForm& form : descriptor_forms) {
            for (ItemType type : item_types) {
                std::string format = std::string("(") + form.text + ")";
                Int32 refusal = descriptor_refusal(form.kind, form.sub_kind, type, input);
                // All cells share the same two assertions, so the trace is what identifies a
                // failing one, for example "(I5) writing Int32 -> 0".
                SCOPED_TRACE(format + (input ? " reading " : " writing ") + type_name(type) + " -> "
                             + std::to_string(refusal));
                std::string direction = input ? "READ" : "WRITE";
                // A refusal of 6206 on output gives "run-time error F6206: WRITE". It is matched
                // as a regular expression found anywhere in the child's error output, so it must
                // stay free of pattern characters.
                std::string report = "run-time error F" + std::to_string(refusal) + ": " + direction;
                if (refusal == 0) {
                    // The empty pattern matches any error output, so only the exit code decides
                    // here.
                    EXPECT_EXIT(run_statement(format, type, input), testing::ExitedWithCode(0), "");
                } else {
                    EXPECT_EXIT(run_statement(format, type, input), testing::ExitedWithCode(1), report);
                }
            }
        }
    }
}

// The texts the compile-time check refuses, given at run time. Each value
// is a letter: i Int32, r Real32, d Real64, c Complex64, s Char, l Bool8.
struct RuntimeCase {
    // The letters are split by direction: run_runtime_case handles i, s, l and c on input, and i,
    // r, d, s and l on output. Any other letter falls into the default case and silently transfers
    // a Complex64 or a Bool8, so a new row must keep to its direction's set.
    const char* format;
    bool input;
    const char* values;
    Int32 report;  // 0: the walk never reaches the fault
};

// The number of values decides how far the walk gets. With one item, "(I5,K)" runs on to K and
// reports 6989, while "(2I5,K)" stops at the second I5, which has no item, and ends normally. In
// "(1X,F5.2,(I3))" the values r and i use F5.2 and I3, then the format reverts to the group (I3),
// where the last r meets I3 and gives 6206.
const RuntimeCase runtime_cases[] = {
    {"(F5)", false, "r", 6987},
    {"(EN5.6)", false, "d", 6971},
    {"(ES10.3E0)", false, "d", 6972},
    {"(I)", false, "i", 6980},
    {"I5", false, "i", 6981},
    {"(T0,I5)", false, "i", 6982},
    {"(2'ab',I5)", false, "i", 6983},
    {"(H,I5)", false, "i", 6984},
    {"(((((((((((((((((((I5)))))))))))))))))))", false, "i", 6986},
    {"(I5", false, "i", 6988},
    {"(I5,K)", false, "i", 6989},
    {"(2I5,K)", false, "i", 0},
    {"(I3.4)", false, "i", 6990},
    {"(2147483648X,I5)", false, "i", 6991},
    {"(^X,I5)", false, "i", 6992},
    {"(I5,' ')", true, "i", 6509},
    {"(I5,'')", true, "i", 6509},
    {"(1X,F5.2)", false, "i", 6207},
    {"(1X,I5)", false, "r", 6206},
    {"(1X,I5)", false, "s", 6205},
    {"(1X,I5)", false, "l", 6208},
    {"(Z4)", true, "s", 6205},
    {"(G5.1)", true, "l", 6208},
    {"(F5.2,I3)", true, "c", 6209},
    {"(' ')", false, "i", 6207},
    {"(1X,F5.2,(I3))", false, "rir", 6206},
    {"(Z)", true, "i", 6985},
    {"(I1,B0)", true, "ii", 6985},
    {"(I1,O)", true, "i", 0},
};

// Runs one row as a complete statement in the death test's child. A report may come from the begin
// call, an item or the end call; the row fixes only its number and direction.
void run_runtime_case(const RuntimeCase& c)
{
    ConsoleCapture console(std::string(64, '0') + "\n");
    zentra::runtime_format_text format = zentra::runtime_format(c.format);
    if (c.input) {
        Int32 integer = 0;
        char chars[4] = {};
        Bool8 logical = Bool8::False;
        Complex64 complex = {};
        begin_read(DEFAULT_INPUT_UNIT, format.text, format.length, nullptr, 0, nullptr, 0);
        // Each letter transfers one item, in order, so "ii" reads twice into the same variable;
        // the values read are not checked.
        for (const char* v = c.values; *v != '\0'; ++v) {
            switch (*v) {
            case 'i': get_item(&integer); break;
            case 's': get_item(chars, 4); break;
            case 'l': get_item(&logical); break;
            default: get_item(&complex); break;
            }
        }
        end_read();
    } else {
        begin_write(DEFAULT_OUTPUT_UNIT, format.text, format.length, nullptr, 0, 0);
        for (const char* v = c.values; *v != '\0'; ++v) {
            switch (*v) {
            case 'i': put_item(Int32{1}); break;
            case 'r': put_item(Real32{1.5f}); break;
            case 'd': put_item(Real64{1.5}); break;
            case 's': put_item("abc", 3); break;
            default: put_item(Bool8::True); break;
            }
        }
        end_write();
    }
    // Reached only when no call above ended the process, which is what the rows with report 0
    // expect.
    std::exit(0);
}

TEST(RuntimeFormatDeathTest, RefusedTextsGetTheRunTimeReports)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    for (const RuntimeCase& c : runtime_cases) {
        SCOPED_TRACE(c.format);
        // Zero is not an error number here, so these rows check for a normal exit and skip
        // building a report text.
        if (c.report == 0) {
            EXPECT_EXIT(run_runtime_case(c), testing::ExitedWithCode(0), "");
            continue;
        }
        std::string report = "run-time error F" + std::to_string(c.report) + ": " + (c.input ? "READ" : "WRITE");
        EXPECT_EXIT(run_runtime_case(c), testing::ExitedWithCode(1), report);
    }
}

TEST(RuntimeFormat, KeepsTheTextAndItsLength)
{
    // The text is one character longer than the view taken from it: the view covers "(I5)", and K
    // follows directly with no terminator between them. A length found by searching for the
    // terminator would be 5, not 4.
    std::string text = "(I5)K";
    zentra::runtime_format_text format = zentra::runtime_format(std::string_view(text).substr(0, 4));
    // Both sides are character pointers, so this compares addresses: the text is borrowed, not
    // copied, and the string must outlive the format.
    EXPECT_EQ(format.text, text.data());
    EXPECT_EQ(format.length, 4);
    // The typed format built from the run-time text must pass on the same pointer and length,
    // again without a copy.
    zentra::output_format<std::int32_t> typed(format);
    EXPECT_EQ(typed.text(), text.data());
    EXPECT_EQ(typed.length(), 4);
    // Being constexpr, this literal is processed during compilation; the repeat count 2 supplies
    // one F6.3 for each float. The length is 7 because the terminator is not counted.
    constexpr zentra::input_format<float, float> literal("(2F6.3)");
    EXPECT_EQ(literal.length(), 7);
    // Compares contents, since two equal string literals need not share an address.
    EXPECT_STREQ(literal.text(), "(2F6.3)");
}

}  // namespace
