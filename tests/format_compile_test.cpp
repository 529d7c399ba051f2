#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "format_compile.h"
#include "zentra/format.h"

namespace {

std::string operand_text(const Operand& operand)
{
    if (!operand.given)
        return "";
    if (operand.at_run_time)
        return "^";
    return std::to_string(operand.value);
}

// w, then .d and Ee when given: "F6.3", "I6", "E12.4E3".
std::string operands_text(const EditDescriptor& entry, const char* exponent_letter = "E")
{
    std::string text = operand_text(entry.w);
    if (entry.d.given)
        text += "." + operand_text(entry.d);
    if (entry.e.given)
        text += exponent_letter + operand_text(entry.e);
    return text;
}

std::string extended_text(const EditDescriptor& entry)
{
    switch (entry.sub_kind) {
    case EXTENDED_EN: return "EN" + operands_text(entry);
    case EXTENDED_ES: return "ES" + operands_text(entry);
    case EXTENDED_O: return "O" + operands_text(entry);
    case EXTENDED_B: return "B" + operands_text(entry);
    case EXTENDED_Q: return "Q";
    case EXTENDED_E_WITH_D: return "E" + operands_text(entry, "D");
    case EXTENDED_G_WITH_D: return "G" + operands_text(entry, "D");
    default: return "EXT?";
    }
}

std::string entry_text(const FormatProgram& program, const EditDescriptor& entry)
{
    std::string count = entry.count.given ? "*" + operand_text(entry.count) : "";
    switch (entry.kind) {
    case LITERAL: return "'" + std::string(program.texts + entry.text_offset, entry.text_length) + "'";
    case TAB_RIGHT: return "X" + operand_text(entry.w);
    case TAB_LEFT: return "TL" + operand_text(entry.w);
    case TAB_TO: return "T" + operand_text(entry.w);
    case EDIT_I: return "I" + operands_text(entry) + count;
    case EDIT_F: return "F" + operands_text(entry) + count;
    case EDIT_D: return "D" + operands_text(entry) + count;
    case EDIT_E: return "E" + operands_text(entry) + count;
    case EDIT_G: return "G" + operands_text(entry) + count;
    case EDIT_EXTENDED: return extended_text(entry) + count;
    case EDIT_A: return "A" + operands_text(entry) + count;
    case EDIT_L: return "L" + operands_text(entry) + count;
    case EDIT_Z: return "Z" + operands_text(entry) + count;
    case SCALE: return "P" + operand_text(entry.count);
    case SIGN_DEFAULT: return "S";
    case SIGN_PLUS: return "SP";
    case BLANK_NULL: return "BN";
    case BLANK_ZERO: return "BZ";
    case NEW_RECORD: return "/" + count;
    case COLON: return ":";
    case NO_ADVANCE: return "$";
    case GROUP_OPEN: return "(" + count;
    case GROUP_CLOSE: return ")";
    case FORMAT_END:
        return entry.reversion_target < 0 ? "END" : "END->" + std::to_string(entry.reversion_target);
    case FORMAT_ERROR: return "ERR" + std::to_string(entry.error_number);
    }
    return "?";
}

std::string dump(const FormatProgram& program)
{
    std::string text;
    for (Int32 i = 0; i < program.entry_count; ++i)
        text += (i > 0 ? " " : "") + entry_text(program, program.entries[i]);
    return text;
}

// The bytes are copied into a block of exactly the given length, so that a
// read past it is caught by the address sanitizer.
std::string compile_dump(const std::string& text, Int32 length)
{
    std::vector<char> exact(text.begin(), text.begin() + length);
    return dump(compile_format(exact.data(), length));
}

struct CompileCase {
    std::string text;
    Int32 length;  // -1: the whole text
    const char* expected;
};

std::string nested(int depth)
{
    return std::string(static_cast<size_t>(depth) + 1, '(') + "I1" + std::string(static_cast<size_t>(depth) + 1, ')');
}

const CompileCase compile_cases[] = {
    // The programs' formats.
    {"(2F6.3)", -1, "F6.3*2 END->0"},
    {"(I6,I6)", -1, "I6 I6 END->0"},
    {"(F5.3,F5.3)", -1, "F5.3 F5.3 END->0"},
    {"(x,f6.3,2x,f6.3)K'(", 16, "X1 F6.3 X2 F6.3 END->0"},
    {"(' ','c=',F10.2,2X,'d=',F10.2)", -1, "' ' 'c=' F10.2 X2 'd=' F10.2 END->0"},
    {"('',F5.2,2X,F5.2)", -1, "'' F5.2 X2 F5.2 END->0"},
    {"(' ','c=',F4.1,2X,'d=',F5.3)(x, f5.3, 2x, f5.2)", -1, "' ' 'c=' F4.1 X2 'd=' F5.3 END->0"},
    {"(x, f5.3, 2x, f5.2)", 19, "X1 F5.3 X2 F5.2 END->0"},
    // A counted text is never read past its length.
    {"(I34)", 3, "I3 ERR6988"},
    // Blanks and tabs, case, commas.
    {"  (1 0X,F 10 . 2,\tI\t3)", -1, "X10 F10.2 I3 END->0"},
    {"(X,F6.3)", -1, "X1 F6.3 END->0"},
    {"(2X F5.2)", -1, "X2 F5.2 END->0"},
    {"(,F5.2)", -1, "F5.2 END->0"},
    {"(F5.2,)", -1, "F5.2 END->0"},
    {"(XXXX)", -1, "X1 X1 X1 X1 END"},
    {"(F5.2)'unclosed K^", -1, "F5.2 END->0"},
    // Literals.
    {"('it''s',\"say \"\"hi\"\"\",'\"',\"'\")", -1, "'it's' 'say \"hi\"' '\"' ''' END"},
    {"(3Habc,0H,2H ),4H'(),1H')", -1, "'abc' '' ' )' ''(),' ''' END"},
    {"('\x01\x80\xff')", -1, "'\x01\x80\xff' END"},
    // Positions.
    {"(X,0X,1X,T R5,TL3,T12,tr1)", -1, "X1 X0 X1 X5 TL3 T12 X1 END"},
    // Data edit descriptors.
    {"(I6.2,2I3,I0,D10.3,E12.4,E12.4E3,G10.2,G10.2E2)", -1, "I6.2 I3*2 I0 D10.3 E12.4 E12.4E3 G10.2 G10.2E2 END->0"},
    {"(EN10.3,2ES12.4E2,E10.3D2,G10.3D2)", -1, "EN10.3 ES12.4E2*2 E10.3D2 G10.3D2 END->0"},
    {"(O,O5,O5.2,B,B8.8,3B4,Q)", -1, "O O5 O5.2 B B8.8 B4*3 Q END->0"},
    {"(A,A5,3A2,L2,Z,Z4,Z4.2,0I3)", -1, "A A5 A2*3 L2 Z Z4 Z4.2 I3*0 END->0"},
    // A width of 0 bounds neither m nor d.
    {"(I0.3,Z0.3,O0.9,B0.2,EN0.3,ES0.6E2,L0,G0.2)", -1, "I0.3 Z0.3 O0.9 B0.2 EN0.3 ES0.6E2 L0 G0.2 END->0"},
    // Controls.
    {"(2P,+3P,-1P,0P,1PF5.2)", -1, "P2 P3 P-1 P0 P1 F5.2 END->0"},
    {"(S,SS,S S,SP,S P,BN,BZ,B Z)", -1, "S S S SP SP BN BZ BZ END"},
    {"(/,3/,0/,:,$,\\)", -1, "/ /*3 /*0 : $ $ END"},
    // Groups and the reversion target.
    {"(I1,2(I3,(F5.1)),L2)", -1, "I1 (*2 I3 ( F5.1 ) ) L2 END->1"},
    {"(I1,(I2),(X))", -1, "I1 ( I2 ) ( X1 ) END"},
    {"(I1,(' '),X)", -1, "I1 ( ' ' ) X1 END"},
    {"(I1,((I2)),X)", -1, "I1 ( ( I2 ) ) X1 END->1"},
    {"(F5.2,('abc'))", -1, "F5.2 ( 'abc' ) END"},
    {"((,I1),)", -1, "( I1 ) END->0"},
    {"()", -1, "END"},
    {nested(16), -1, "( ( ( ( ( ( ( ( ( ( ( ( ( ( ( ( I1 ) ) ) ) ) ) ) ) ) ) ) ) ) ) ) ) END->0"},
    // Numbers supplied at run time.
    {"(^I^.^,^X,^(A),+^P,T^)", -1, "I^.^*^ X^ (*^ A ) P^ T^ END->2"},
    // Numbers at the limits.
    {"(I2147483647,000000000000000000000000000000000000001X)", -1, "I2147483647 X1 END->0"},
    {"(" + std::string(100000, '0') + "7X)", -1, "X7 END"},
    // Faults: the entries before the fault remain.
    {"", 0, "ERR6981"},
    {"(I3)", 0, "ERR6981"},
    {"(I3)", -5, "ERR6981"},
    {"F5.2", -1, "ERR6981"},
    {"  ", -1, "ERR6981"},
    {"(EN5.6)", -1, "ERR6971"},
    {"(I1,ES10.3E0)", -1, "I1 ERR6972"},
    {"(I)", -1, "ERR6980"},
    {"(F5.)", -1, "ERR6980"},
    {"(L)", -1, "ERR6980"},
    {"(TL)", -1, "ERR6980"},
    {"(T)", -1, "ERR6980"},
    {"(E10.3E)", -1, "ERR6980"},
    {"(I3.)", -1, "ERR6980"},
    {"(+P)", -1, "ERR6980"},
    {"(T0)", -1, "ERR6982"},
    {"(TR0)", -1, "ERR6982"},
    {"(+2X)", -1, "ERR6982"},
    {"(3T5)", -1, "ERR6983"},
    {"(2'ab')", -1, "ERR6983"},
    {"(3Q)", -1, "ERR6983"},
    {"(I1,2)", -1, "I1 ERR6983"},
    {"(2,I3)", -1, "ERR6983"},
    {"(2BN)", -1, "ERR6983"},
    {"(2SP)", -1, "ERR6983"},
    {"(2.)", -1, "ERR6983"},
    {"(2", -1, "ERR6983"},
    {"(H)", -1, "ERR6984"},
    {"(P)", -1, "ERR6984"},
    {"(^Habc)", -1, "ERR6984"},
    {nested(17), -1, "( ( ( ( ( ( ( ( ( ( ( ( ( ( ( ( ERR6986"},
    {"(F5)", -1, "ERR6987"},
    {"(E10)", -1, "ERR6987"},
    {"(EN10)", -1, "ERR6987"},
    {"(G10 )", -1, "ERR6987"},
    {"(F5.2", -1, "F5.2 ERR6988"},
    {"(F5.2,", -1, "F5.2 ERR6988"},
    {"('abc)", -1, "ERR6988"},
    {"('abc'')", -1, "ERR6988"},
    {"(3Habc", -1, "'abc' ERR6988"},
    {"(5Habc)", -1, "ERR6988"},
    {"(2147483647Habc)", -1, "ERR6988"},
    {"(F5.2,K)", -1, "F5.2 ERR6989"},
    {"(F5.2,,F5.2)", -1, "F5.2 ERR6989"},
    {"(N)", -1, "ERR6989"},
    {"(R)", -1, "ERR6989"},
    {"(.)", -1, "ERR6989"},
    {"(c)", -1, "ERR6989"},
    {"(I3,\x80)", -1, "I3 ERR6989"},
    {"(I3\x01)", -1, "I3 ERR6989"},
    {std::string("(I3\0)", 5), 5, "I3 ERR6989"},
    {"(I3.4)", -1, "ERR6990"},
    {"(Z2.3)", -1, "ERR6990"},
    {"(O1.2)", -1, "ERR6990"},
    {"(B1.2)", -1, "ERR6990"},
    {"(I1.2)", -1, "ERR6990"},
    {"(EN1.2)", -1, "ERR6971"},
    {"(G0)", -1, "ERR6987"},
    {"(2147483648X)", -1, "ERR6991"},
    {"(I1,F99999999999.2)", -1, "I1 ERR6991"},
    {"(-2147483648P)", -1, "ERR6991"},
    {"(I1,99999999999Q)", -1, "I1 ERR6991"},
};

TEST(CompileFormat, CompilesEveryFormAndRecordsFaultsWhereTheyStand)
{
    for (const CompileCase& c : compile_cases) {
        Int32 length = c.length == -1 ? static_cast<Int32>(c.text.size()) : c.length;
        SCOPED_TRACE(c.text.size() > 80 ? c.text.substr(0, 80) + "..." : c.text);
        if (length <= 0) {
            EXPECT_EQ(dump(compile_format(c.text.data(), length)), c.expected);
            continue;
        }
        EXPECT_EQ(compile_dump(c.text, length), c.expected);
    }
}

struct ReuseCase {
    std::string first;
    std::string second;
    const char* expected;  // the second text's program
};

// The program of the last compile serves a text of the same length whose
// bytes agree as far as that compile read them; bytes it never read (after
// the outermost closing parenthesis) do not matter.
const ReuseCase reuse_cases[] = {
    {"(I34)", "(I3", "I3 ERR6988"},
    {"(I3", "(I34)", "I34 END->0"},
    {"(I3)", "(I4)", "I4 END->0"},
    {"(I3)abc", "(I3)xyz", "I3 END->0"},
    {"(I3)abc", "(I3)ab", "I3 END->0"},
    {"('ab')", "('ac')", "'ac' END"},
    {"(2Hab)", "(2Hac)", "'ac' END"},
    {"(F5.2,K)", "(F5.2,L)", "F5.2 ERR6980"},
    {"(F5.2,K)", "(F5.2,K)", "F5.2 ERR6989"},
    {"(I1 )", "(I1 2)", "I12 END->0"},
};

TEST(CompileFormat, ReusesTheLastProgramForTheSameTextOnly)
{
    for (const ReuseCase& c : reuse_cases) {
        SCOPED_TRACE(c.first + " then " + c.second);
        compile_dump(c.first, static_cast<Int32>(c.first.size()));
        EXPECT_EQ(compile_dump(c.second, static_cast<Int32>(c.second.size())), c.expected);
    }
    const char text[] = "(I3)";
    FormatProgram first = compile_format(text, 4);
    FormatProgram again = compile_format(text, 4);
    EXPECT_EQ(again.entries, first.entries);
    EXPECT_EQ(dump(compile_format(text, 2)), "ERR6980");
}

// A text that ends at its zero byte is matched against the last one by a
// comparison that stops at that byte: the same cases, and a last text that
// holds a zero byte, whose part before it is no match.
TEST(CompileFormat, ReusesTheLastProgramForTheSameTerminatedTextOnly)
{
    for (const ReuseCase& c : reuse_cases) {
        SCOPED_TRACE(c.first + " then " + c.second);
        compile_dump(c.first, static_cast<Int32>(c.first.size()));
        EXPECT_EQ(dump(compile_terminated_format(c.second.c_str())), c.expected);
        compile_terminated_format(c.first.c_str());
        EXPECT_EQ(dump(compile_terminated_format(c.second.c_str())), c.expected);
    }
    std::string alone = compile_dump("('a", 3);
    const std::string with_zero("('a\0b')", 7);
    compile_format(with_zero.data(), 7);
    EXPECT_EQ(dump(compile_terminated_format("('a")), alone);
}

// The compiler run in constant evaluation, over the fixed store a literal
// format's check uses.
template <std::size_t N>
struct ConstantProgram {
    zentra::detail::FixedStore<static_cast<std::int32_t>(N - 1)> store;
    zentra::format_rules::CompileResult result;
};

template <std::size_t N>
constexpr ConstantProgram<N> compile_constant(const char (&text)[N])
{
    ConstantProgram<N> program = {};
    program.result = zentra::format_rules::compile_program(text, static_cast<std::int32_t>(N - 1), program.store);
    return program;
}

template <std::size_t N>
std::string constant_dump(const ConstantProgram<N>& program)
{
    return dump(FormatProgram{program.store.entries, program.result.entry_count, program.store.texts});
}

#define EXPECT_SAME_PROGRAM_IN_CONSTANT_EVALUATION(text)                          \
    do {                                                                           \
        constexpr auto program = compile_constant(text);                           \
        EXPECT_EQ(constant_dump(program), compile_dump(text, sizeof(text) - 1)) << text; \
    } while (false)

TEST(CompileFormat, ConstantEvaluationCompilesAsTheRunTimeDoes)
{
    EXPECT_SAME_PROGRAM_IN_CONSTANT_EVALUATION("(' ','c=',F10.2,2X,'d=',F10.2)");
    EXPECT_SAME_PROGRAM_IN_CONSTANT_EVALUATION("(I1,2(I3,(F5.1)),L2)");
    EXPECT_SAME_PROGRAM_IN_CONSTANT_EVALUATION("('it''s',3Habc,\"q\",'\x80\xff')");
    EXPECT_SAME_PROGRAM_IN_CONSTANT_EVALUATION("(EN10.3,2ES12.4E2,E10.3D2,G10.3D2,O5.2,B,Q,Z4,A,L2)");
    EXPECT_SAME_PROGRAM_IN_CONSTANT_EVALUATION("(S,SP,BN,BZ,-2P,/,3/,:,$,T5,TL2,TR3)");
    EXPECT_SAME_PROGRAM_IN_CONSTANT_EVALUATION("(^I^.^,^X)");
    EXPECT_SAME_PROGRAM_IN_CONSTANT_EVALUATION("(F5.2,K)");
    EXPECT_SAME_PROGRAM_IN_CONSTANT_EVALUATION("(XXXX)");
    EXPECT_SAME_PROGRAM_IN_CONSTANT_EVALUATION("");
}

// A store like the check's, which notes where each item starts, sized at
// run time.
struct NotingStore {
    static constexpr bool RECORDS_POSITIONS = true;
    EditDescriptor& entry(std::int32_t index) { return entries[static_cast<size_t>(index)]; }
    char* text_room(std::int32_t used, std::int32_t) { return texts.data() + used; }
    void note_position(std::int32_t index, std::int32_t position) { positions[static_cast<size_t>(index)] = position; }
    std::vector<EditDescriptor> entries;
    std::vector<std::int32_t> positions;
    std::string texts;
};

TEST(CompileFormat, TheCheckStoreGetsTheSameProgramForEveryCase)
{
    for (const CompileCase& c : compile_cases) {
        Int32 length = c.length == -1 ? static_cast<Int32>(c.text.size()) : c.length;
        if (length <= 0)
            continue;
        SCOPED_TRACE(c.text.size() > 80 ? c.text.substr(0, 80) + "..." : c.text);
        NotingStore store{std::vector<EditDescriptor>(static_cast<size_t>(length) + 1),
                          std::vector<std::int32_t>(static_cast<size_t>(length) + 1), std::string(c.text.size(), '\0')};
        std::vector<char> exact(c.text.begin(), c.text.begin() + length);
        zentra::format_rules::CompileResult result = zentra::format_rules::compile_program(exact.data(), length, store);
        EXPECT_EQ(dump(FormatProgram{store.entries.data(), result.entry_count, store.texts.data()}), c.expected);
        for (Int32 i = 1; i < result.entry_count; ++i)
            EXPECT_LE(store.positions[static_cast<size_t>(i - 1)], store.positions[static_cast<size_t>(i)]);
    }
}

struct FaultPlace {
    const char* text;
    Int32 column;  // 1 for the first byte
};

// Where a literal format's check says compilation stood: at the token it
// looked at last, or the one it took last when it looked at none after it.
const FaultPlace fault_places[] = {
    {"(F5)", 4},        // a point expected at the closing parenthesis
    {"(F5.2, K)", 8},   // the illegal letter, blanks before it passed over
    {"(I5", 4},         // the end of the text
    {"(F5.2,", 7},
    {"(5Habc)", 3},     // the H whose count runs past the end
    {"(I3.4)", 5},      // the m that exceeds w
    {"(2'ab')", 3},     // the literal after the count
    {"('abc", 2},       // the quote that opens the unclosed literal
    {"  F5.2", 3},      // the token that should have been the parenthesis
    {"(2147483648X)", 11},
};

TEST(CompileFormat, AFaultIsPlacedWhereCompilationStood)
{
    for (const FaultPlace& c : fault_places) {
        SCOPED_TRACE(c.text);
        Int32 length = static_cast<Int32>(std::strlen(c.text));
        NotingStore store{std::vector<EditDescriptor>(static_cast<size_t>(length) + 1),
                          std::vector<std::int32_t>(static_cast<size_t>(length) + 1), std::string(c.text)};
        zentra::format_rules::CompileResult result = zentra::format_rules::compile_program(c.text, length, store);
        EXPECT_NE(result.fault, 0);
        EXPECT_EQ(result.fault_position + 1, c.column);
    }
}

TEST(CompileFormat, NullTextIsNoBytes)
{
    EXPECT_EQ(dump(compile_format(nullptr, 10)), "ERR6981");
}

TEST(CompileFormat, StorageGrowsWithTheText)
{
    // Without commas, every byte but the brackets is an entry.
    std::string xs = "(" + std::string(200000, 'X') + "'" + std::string(300000, 'q') + "')";
    FormatProgram program = compile_format(xs.data(), static_cast<Int32>(xs.size()));
    ASSERT_EQ(program.entry_count, 200002);
    EXPECT_EQ(program.entries[199999].kind, TAB_RIGHT);
    const EditDescriptor& literal = program.entries[200000];
    ASSERT_EQ(literal.kind, LITERAL);
    EXPECT_EQ(std::string(program.texts + literal.text_offset, literal.text_length), std::string(300000, 'q'));
    EXPECT_EQ(program.entries[200001].kind, FORMAT_END);

    // The next compile reuses the storage from its start.
    EXPECT_EQ(dump(compile_format("('ab',I2)", 9)), "'ab' I2 END->0");
    release_format_storage();
    EXPECT_EQ(dump(compile_format("('cd',I3)", 9)), "'cd' I3 END->0");
    release_format_storage();
}

}  // namespace
