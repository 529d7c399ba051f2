// The rules of the format language that both the library and a program
// being compiled apply: the format compiler, which writes its entries
// through storage its caller provides (the library's growing store while a
// statement runs, a fixed array while a program checks a literal format),
// and which item types each data edit descriptor accepts. Everything here
// can run in constant evaluation: no static state, no allocation, no casts
// that constant evaluation refuses.
#pragma once

#include <cstdint>

#include "iolib.h"

namespace zentra::format_rules {

// Groups nested inside the outermost parentheses; the compiler refuses more.
constexpr int MAX_GROUP_DEPTH = 16;

enum DescriptorKind : unsigned char {
    LITERAL,
    TAB_RIGHT,
    TAB_LEFT,
    TAB_TO,
    EDIT_I,
    EDIT_F,
    EDIT_D,
    EDIT_E,
    EDIT_G,
    EDIT_EXTENDED,
    EDIT_A,
    EDIT_L,
    EDIT_Z,
    SCALE,
    SIGN_DEFAULT,
    SIGN_PLUS,
    BLANK_NULL,
    BLANK_ZERO,
    NEW_RECORD,
    COLON,
    NO_ADVANCE,
    GROUP_OPEN,
    GROUP_CLOSE,
    FORMAT_END,
    FORMAT_ERROR,
};

// Which form an EDIT_EXTENDED entry was written in.
enum ExtendedKind : unsigned char {
    EXTENDED_NONE,
    EXTENDED_EN,
    EXTENDED_ES,
    EXTENDED_O,
    EXTENDED_B,
    EXTENDED_Q,
    EXTENDED_E_WITH_D,  // Ew.dDe
    EXTENDED_G_WITH_D,  // Gw.dDe
};

struct Operand {
    std::int32_t value;
    bool given;
    bool at_run_time;  // written as ^: the value comes with the statement
};

struct EditDescriptor {
    DescriptorKind kind;
    ExtendedKind sub_kind;
    Operand count;  // repeat count; k of SCALE
    Operand w;      // n of nX and TRn
    Operand d;      // m of Iw.m
    Operand e;
    std::int32_t text_offset;  // LITERAL: where its bytes start in the program's text store
    std::int32_t text_length;
    std::int32_t reversion_target;  // FORMAT_END: entry index, -1 when absent
    std::int32_t error_number;      // FORMAT_ERROR: 6971 to 6991
};

// A fault in the text is never raised by the compiler: it becomes a
// FORMAT_ERROR entry where compilation stopped, and the walk raises it if it
// gets that far. A literal format's check refuses it wherever it stands.

// What the compiler asks of its storage. Entries are asked for in order,
// and a text of n bytes compiles to at most n + 1 entries and n literal
// bytes, so a fixed store of that size never runs out.
//
//   static constexpr bool RECORDS_POSITIONS;
//       whether note_position is called for every entry (a store that
//       records none needs no note_position)
//   EditDescriptor& entry(std::int32_t index);
//       room for entry index, which the compiler then writes
//   char* text_room(std::int32_t used, std::int32_t length);
//       room for length more literal bytes after the first used ones
//   void note_position(std::int32_t index, std::int32_t position);
//       the text index at which the item that made entry index starts
//       (blanks before it included)

namespace detail {

constexpr std::int32_t INT32_LIMIT = 2147483647;

constexpr std::int32_t NO_FAULT = 0;
constexpr std::int32_t FAULT_EN_D_ABOVE_W = 6971;
constexpr std::int32_t FAULT_EN_ZERO_EXPONENT = 6972;
constexpr std::int32_t FAULT_NUMBER_MISSING = 6980;
constexpr std::int32_t FAULT_NO_OPENING = 6981;
constexpr std::int32_t FAULT_ZERO_OR_SIGN = 6982;
constexpr std::int32_t FAULT_COUNT_NOT_ALLOWED = 6983;
constexpr std::int32_t FAULT_COUNT_REQUIRED = 6984;
constexpr std::int32_t FAULT_TOO_DEEP = 6986;
constexpr std::int32_t FAULT_POINT_MISSING = 6987;
constexpr std::int32_t FAULT_ENDS_EARLY = 6988;
constexpr std::int32_t FAULT_ILLEGAL = 6989;
constexpr std::int32_t FAULT_M_ABOVE_W = 6990;
constexpr std::int32_t FAULT_NUMBER_TOO_LARGE = 6991;

enum TokenKind : unsigned char {
    TOKEN_END,
    TOKEN_LETTER,
    TOKEN_NUMBER,  // digits, or ^ standing for a number
    TOKEN_QUOTE,
    TOKEN_OPEN,
    TOKEN_CLOSE,
    TOKEN_COMMA,
    TOKEN_POINT,
    TOKEN_SLASH,
    TOKEN_COLON,
    TOKEN_DOLLAR,
    TOKEN_SIGN,
    TOKEN_ILLEGAL,
};

struct Token {
    TokenKind kind;
    char symbol;  // the letter in upper case, the sign or the quote
    Operand number;
    bool too_large;
    std::int32_t end;  // index just past the token
};

constexpr bool is_blank(unsigned char c)
{
    return c == ' ' || c == '\t';
}

constexpr bool is_digit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

constexpr bool is_descriptor_letter(char upper)
{
    switch (upper) {
    case 'A': case 'B': case 'D': case 'E': case 'F': case 'G': case 'H': case 'I':
    case 'L': case 'N': case 'O': case 'P': case 'Q': case 'R': case 'S': case 'T':
    case 'X': case 'Z':
        return true;
    default:
        return false;
    }
}

constexpr TokenKind punctuation_kind(unsigned char c)
{
    switch (c) {
    case '(': return TOKEN_OPEN;
    case ')': return TOKEN_CLOSE;
    case ',': return TOKEN_COMMA;
    case '.': return TOKEN_POINT;
    case '/': return TOKEN_SLASH;
    case ':': return TOKEN_COLON;
    case '$': case '\\': return TOKEN_DOLLAR;
    case '+': case '-': return TOKEN_SIGN;
    case '\'': case '"': return TOKEN_QUOTE;
    default: return TOKEN_ILLEGAL;
    }
}

// The text with one token of look-ahead. A token is lexed only when it is
// asked for, and lexing never reads past the bytes of the token itself (and
// the blanks after a number's last digit), so nothing beyond the outermost
// closing parenthesis is ever read, and nH can take the bytes that follow
// its H as they stand.
struct Scanner {
    const char* text;
    std::int32_t length;
    std::int32_t position;
    Token next;
    bool next_ready;
};

constexpr std::int32_t skip_blanks(const Scanner& scanner, std::int32_t index)
{
    while (index < scanner.length && is_blank(scanner.text[index]))
        index += 1;
    return index;
}

// Blanks between digits belong to the number: «1 0» is 10. The value is
// kept from growing past the limit, so any run of digits, leading zeros
// included, is read in one pass without overflow.
// Lexing writes the token in place, field by field: a token built apart
// and copied in whole would be read back wider than it was written, which
// stalls the processor on every token.
constexpr void lex_number(const Scanner& scanner, std::int32_t index, Token& token)
{
    token.kind = TOKEN_NUMBER;
    token.symbol = '0';
    token.number.given = true;
    token.end = index;
    long long value = 0;
    bool too_large = false;
    while (index < scanner.length && is_digit(scanner.text[index])) {
        if (!too_large) {
            value = value * 10 + (scanner.text[index] - '0');
            too_large = value > INT32_LIMIT;
        }
        index += 1;
        token.end = index;
        index = skip_blanks(scanner, index);
    }
    token.too_large = too_large;
    token.number.value = too_large ? INT32_LIMIT : static_cast<std::int32_t>(value);
}

constexpr void lex(const Scanner& scanner, Token& token)
{
    std::int32_t index = skip_blanks(scanner, scanner.position);
    token.number.value = 0;
    token.number.given = false;
    token.number.at_run_time = false;
    token.too_large = false;
    if (index >= scanner.length) {
        token.kind = TOKEN_END;
        token.symbol = 0;
        token.end = index;
        return;
    }
    unsigned char c = scanner.text[index];
    if (is_digit(c))
        return lex_number(scanner, index, token);
    token.symbol = static_cast<char>(c);
    token.end = index + 1;
    if (c == '^') {
        token.kind = TOKEN_NUMBER;
        token.number.given = true;
        token.number.at_run_time = true;
        return;
    }
    char upper = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : static_cast<char>(c);
    if (c < 128 && is_descriptor_letter(upper)) {
        token.kind = TOKEN_LETTER;
        token.symbol = upper;
        return;
    }
    token.kind = punctuation_kind(c);
}

constexpr const Token& peek(Scanner& scanner)
{
    if (!scanner.next_ready) {
        lex(scanner, scanner.next);
        scanner.next_ready = true;
    }
    return scanner.next;
}

// The token stays readable through the result until the next peek.
constexpr const Token& take(Scanner& scanner)
{
    const Token& token = peek(scanner);
    scanner.position = token.end;
    scanner.next_ready = false;
    return token;
}

constexpr bool next_is(Scanner& scanner, TokenKind kind)
{
    return peek(scanner).kind == kind;
}

constexpr bool next_is_letter(Scanner& scanner, char letter)
{
    const Token& token = peek(scanner);
    return token.kind == TOKEN_LETTER && token.symbol == letter;
}

template <class Store>
struct Compiler {
    Scanner scanner;
    Store& store;
    std::int32_t item_position;  // where the item being compiled starts, blanks before it included
    std::int32_t entry_count;
    std::int32_t text_used;
    int depth;  // groups open inside the outermost parentheses
    std::int32_t reversion_candidate;
    bool data_since_candidate;
};

template <class Store>
constexpr EditDescriptor& append_entry(Compiler<Store>& compiler, DescriptorKind kind)
{
    EditDescriptor& entry = compiler.store.entry(compiler.entry_count);
    if constexpr (Store::RECORDS_POSITIONS)
        compiler.store.note_position(compiler.entry_count, compiler.item_position);
    compiler.entry_count += 1;
    entry = EditDescriptor{};
    entry.kind = kind;
    entry.sub_kind = EXTENDED_NONE;
    entry.reversion_target = -1;
    return entry;
}

// Takes a number if one comes next. An absent number is not a fault here;
// the caller knows whether it was required.
template <class Store>
constexpr std::int32_t take_optional_number(Compiler<Store>& compiler, Operand& operand)
{
    operand = Operand{0, false, false};
    if (!next_is(compiler.scanner, TOKEN_NUMBER))
        return NO_FAULT;
    const Token& token = take(compiler.scanner);
    if (token.too_large)
        return FAULT_NUMBER_TOO_LARGE;
    operand = token.number;
    return NO_FAULT;
}

template <class Store>
constexpr std::int32_t take_required_number(Compiler<Store>& compiler, Operand& operand)
{
    std::int32_t fault = take_optional_number(compiler, operand);
    if (fault == NO_FAULT && !operand.given)
        return FAULT_NUMBER_MISSING;
    return fault;
}

// A value supplied at run time cannot be compared now.
constexpr bool exceeds(const Operand& smaller, const Operand& larger)
{
    return smaller.given && larger.given && !smaller.at_run_time && !larger.at_run_time
           && smaller.value > larger.value;
}

constexpr bool is_zero(const Operand& operand)
{
    return operand.given && !operand.at_run_time && operand.value == 0;
}

// Fw.d, Dw.d, Ew.d, Gw.d, ENw.d and ESw.d: w, the point and d, all required.
template <class Store>
constexpr std::int32_t take_width_point_digits(Compiler<Store>& compiler, EditDescriptor& entry)
{
    std::int32_t fault = take_required_number(compiler, entry.w);
    if (fault != NO_FAULT)
        return fault;
    if (!next_is(compiler.scanner, TOKEN_POINT))
        return FAULT_POINT_MISSING;
    take(compiler.scanner);
    return take_required_number(compiler, entry.d);
}

// The optional Ee (or, for E and G, De) after w.d.
template <class Store>
constexpr std::int32_t take_exponent(Compiler<Store>& compiler, EditDescriptor& entry, bool d_allowed)
{
    bool d_form = d_allowed && next_is_letter(compiler.scanner, 'D');
    if (!d_form && !next_is_letter(compiler.scanner, 'E'))
        return NO_FAULT;
    take(compiler.scanner);
    if (d_form) {
        entry.sub_kind = entry.kind == EDIT_E ? EXTENDED_E_WITH_D : EXTENDED_G_WITH_D;
        entry.kind = EDIT_EXTENDED;
    }
    return take_required_number(compiler, entry.e);
}

// Iw[.m] (w required), O, B and Z with [w[.m]].
template <class Store>
constexpr std::int32_t take_width_minimum(Compiler<Store>& compiler, EditDescriptor& entry, bool w_required)
{
    std::int32_t fault = w_required ? take_required_number(compiler, entry.w)
                             : take_optional_number(compiler, entry.w);
    if (fault != NO_FAULT || !entry.w.given || !next_is(compiler.scanner, TOKEN_POINT))
        return fault;
    take(compiler.scanner);
    fault = take_required_number(compiler, entry.d);
    // A width of 0 is the narrowest field that holds the digits: m bounds
    // nothing there.
    if (fault == NO_FAULT && !is_zero(entry.w) && exceeds(entry.d, entry.w))
        return FAULT_M_ABOVE_W;
    return fault;
}

template <class Store>
constexpr std::int32_t take_extended_real(Compiler<Store>& compiler, EditDescriptor& entry)
{
    std::int32_t fault = take_width_point_digits(compiler, entry);
    if (fault != NO_FAULT)
        return fault;
    if (!is_zero(entry.w) && exceeds(entry.d, entry.w))
        return FAULT_EN_D_ABOVE_W;
    fault = take_exponent(compiler, entry, false);
    if (fault == NO_FAULT && is_zero(entry.e))
        return FAULT_EN_ZERO_EXPONENT;
    return fault;
}

// A data edit descriptor whose letter has just been taken; for E and B the
// letter after it may make it EN, ES, BN or BZ.
template <class Store>
constexpr std::int32_t compile_data_descriptor(Compiler<Store>& compiler, char letter, const Operand& count)
{
    Scanner& scanner = compiler.scanner;
    EditDescriptor descriptor = {};
    descriptor.reversion_target = -1;
    descriptor.count = count;
    std::int32_t fault = NO_FAULT;
    switch (letter) {
    case 'I':
        descriptor.kind = EDIT_I;
        fault = take_width_minimum(compiler, descriptor, true);
        break;
    case 'F':
    case 'D':
        descriptor.kind = letter == 'F' ? EDIT_F : EDIT_D;
        fault = take_width_point_digits(compiler, descriptor);
        break;
    case 'E':
    case 'G':
        descriptor.kind = letter == 'E' ? EDIT_E : EDIT_G;
        if (letter == 'E' && (next_is_letter(scanner, 'N') || next_is_letter(scanner, 'S'))) {
            descriptor.kind = EDIT_EXTENDED;
            descriptor.sub_kind = take(scanner).symbol == 'N' ? EXTENDED_EN : EXTENDED_ES;
            fault = take_extended_real(compiler, descriptor);
            break;
        }
        fault = take_width_point_digits(compiler, descriptor);
        if (fault == NO_FAULT)
            fault = take_exponent(compiler, descriptor, true);
        break;
    case 'O':
    case 'B':
        descriptor.kind = EDIT_EXTENDED;
        descriptor.sub_kind = letter == 'O' ? EXTENDED_O : EXTENDED_B;
        fault = take_width_minimum(compiler, descriptor, false);
        break;
    case 'Z':
        descriptor.kind = EDIT_Z;
        fault = take_width_minimum(compiler, descriptor, false);
        break;
    case 'Q':
        descriptor.kind = EDIT_EXTENDED;
        descriptor.sub_kind = EXTENDED_Q;
        break;
    case 'A':
        descriptor.kind = EDIT_A;
        fault = take_optional_number(compiler, descriptor.w);
        break;
    case 'L':
        descriptor.kind = EDIT_L;
        fault = take_required_number(compiler, descriptor.w);
        break;
    default:
        return FAULT_ILLEGAL;
    }
    if (fault != NO_FAULT)
        return fault;
    append_entry(compiler, descriptor.kind) = descriptor;
    compiler.data_since_candidate = true;
    return NO_FAULT;
}

template <class Store>
constexpr void append_literal(Compiler<Store>& compiler, std::int32_t offset, std::int32_t length)
{
    EditDescriptor& entry = append_entry(compiler, LITERAL);
    entry.text_offset = offset;
    entry.text_length = length;
}

// The opening quote has been taken. A doubled quote inside stands for one.
template <class Store>
constexpr std::int32_t compile_quoted_literal(Compiler<Store>& compiler, char quote)
{
    Scanner& scanner = compiler.scanner;
    std::int32_t text_length = 0;
    std::int32_t index = scanner.position;
    for (;;) {
        if (index >= scanner.length)
            return FAULT_ENDS_EARLY;
        if (scanner.text[index] == quote) {
            if (index + 1 >= scanner.length || scanner.text[index + 1] != scanner.text[index])
                break;
            index += 1;
        }
        index += 1;
        text_length += 1;
    }
    char* store = compiler.store.text_room(compiler.text_used, text_length);
    for (std::int32_t from = scanner.position; from < index; from += 1) {
        *store++ = scanner.text[from];
        if (scanner.text[from] == quote)
            from += 1;
    }
    append_literal(compiler, compiler.text_used, text_length);
    compiler.text_used += text_length;
    scanner.position = index + 1;
    return NO_FAULT;
}

// nH: the n bytes right after the H, blanks included.
template <class Store>
constexpr std::int32_t compile_hollerith(Compiler<Store>& compiler, const Operand& count)
{
    Scanner& scanner = compiler.scanner;
    // A length known only at run time cannot tell where the text ends.
    if (count.at_run_time)
        return FAULT_COUNT_REQUIRED;
    if (count.value > scanner.length - scanner.position)
        return FAULT_ENDS_EARLY;
    const char* from = scanner.text + scanner.position;
    char* store = compiler.store.text_room(compiler.text_used, count.value);
    for (std::int32_t i = 0; i < count.value; i += 1)
        store[i] = from[i];
    append_literal(compiler, compiler.text_used, count.value);
    compiler.text_used += count.value;
    scanner.position += count.value;
    return NO_FAULT;
}

// Tn, TLn, TRn: the T has been taken.
template <class Store>
constexpr std::int32_t compile_tab(Compiler<Store>& compiler)
{
    DescriptorKind kind = TAB_TO;
    if (next_is_letter(compiler.scanner, 'L') || next_is_letter(compiler.scanner, 'R'))
        kind = take(compiler.scanner).symbol == 'L' ? TAB_LEFT : TAB_RIGHT;
    Operand n;
    std::int32_t fault = take_required_number(compiler, n);
    if (fault != NO_FAULT)
        return fault;
    if (is_zero(n))
        return FAULT_ZERO_OR_SIGN;
    append_entry(compiler, kind).w = n;
    return NO_FAULT;
}

// +kP and -kP: the sign has been taken.
template <class Store>
constexpr std::int32_t compile_signed_scale(Compiler<Store>& compiler, char sign)
{
    Operand k;
    std::int32_t fault = take_required_number(compiler, k);
    if (fault != NO_FAULT)
        return fault;
    if (!next_is_letter(compiler.scanner, 'P'))
        return FAULT_ZERO_OR_SIGN;
    take(compiler.scanner);
    if (sign == '-')
        k.value = -k.value;
    append_entry(compiler, SCALE).count = k;
    return NO_FAULT;
}

template <class Store>
constexpr std::int32_t compile_group_open(Compiler<Store>& compiler, const Operand& count)
{
    compiler.depth += 1;
    if (compiler.depth > MAX_GROUP_DEPTH)
        return FAULT_TOO_DEEP;
    if (compiler.depth == 1) {
        compiler.reversion_candidate = compiler.entry_count;
        compiler.data_since_candidate = false;
    }
    append_entry(compiler, GROUP_OPEN).count = count;
    if (next_is(compiler.scanner, TOKEN_COMMA))
        take(compiler.scanner);
    return NO_FAULT;
}

// A letter that needs no count, or whose count is absent.
template <class Store>
constexpr std::int32_t compile_letter(Compiler<Store>& compiler, char letter)
{
    Scanner& scanner = compiler.scanner;
    const Operand absent = {0, false, false};
    switch (letter) {
    case 'X':
        // X alone moves one position: the form gives its n.
        append_entry(compiler, TAB_RIGHT).w = Operand{1, true, false};
        return NO_FAULT;
    case 'T':
        return compile_tab(compiler);
    case 'S':
        if (next_is_letter(scanner, 'P')) {
            take(scanner);
            append_entry(compiler, SIGN_PLUS);
            return NO_FAULT;
        }
        if (next_is_letter(scanner, 'S'))
            take(scanner);
        append_entry(compiler, SIGN_DEFAULT);
        return NO_FAULT;
    case 'B':
        if (next_is_letter(scanner, 'N') || next_is_letter(scanner, 'Z')) {
            append_entry(compiler, take(scanner).symbol == 'N' ? BLANK_NULL : BLANK_ZERO);
            return NO_FAULT;
        }
        return compile_data_descriptor(compiler, letter, absent);
    case 'H':
    case 'P':
        return FAULT_COUNT_REQUIRED;
    case 'N':
    case 'R':
        return FAULT_ILLEGAL;
    default:
        return compile_data_descriptor(compiler, letter, absent);
    }
}

constexpr bool takes_count(const Token& token)
{
    switch (token.kind) {
    case TOKEN_OPEN:
    case TOKEN_SLASH:
        return true;
    case TOKEN_LETTER:
        switch (token.symbol) {
        case 'X': case 'H': case 'P': case 'O': case 'A': case 'L': case 'I':
        case 'D': case 'E': case 'F': case 'G': case 'Z': case 'B':
            return true;
        default:
            return false;
        }
    default:
        return false;
    }
}

// A number n has been taken; the token after it is what it counts.
template <class Store>
constexpr std::int32_t compile_counted(Compiler<Store>& compiler, const Operand& count)
{
    Scanner& scanner = compiler.scanner;
    if (!takes_count(peek(scanner)))
        return FAULT_COUNT_NOT_ALLOWED;
    Token token = take(scanner);
    if (token.kind == TOKEN_OPEN)
        return compile_group_open(compiler, count);
    if (token.kind == TOKEN_SLASH) {
        append_entry(compiler, NEW_RECORD).count = count;
        return NO_FAULT;
    }
    switch (token.symbol) {
    case 'X':
        append_entry(compiler, TAB_RIGHT).w = count;
        return NO_FAULT;
    case 'H':
        return compile_hollerith(compiler, count);
    case 'P':
        append_entry(compiler, SCALE).count = count;
        return NO_FAULT;
    case 'B':
        // BN and BZ take no count.
        if (next_is_letter(scanner, 'N') || next_is_letter(scanner, 'Z'))
            return FAULT_COUNT_NOT_ALLOWED;
        return compile_data_descriptor(compiler, token.symbol, count);
    default:
        return compile_data_descriptor(compiler, token.symbol, count);
    }
}

// One item of the list. Sets finished at the outermost closing parenthesis.
template <class Store>
constexpr std::int32_t compile_item(Compiler<Store>& compiler, bool& finished)
{
    if constexpr (Store::RECORDS_POSITIONS)
        compiler.item_position = compiler.scanner.position;
    Token token = take(compiler.scanner);
    const Operand absent = {0, false, false};
    switch (token.kind) {
    case TOKEN_NUMBER:
        if (token.too_large)
            return FAULT_NUMBER_TOO_LARGE;
        return compile_counted(compiler, token.number);
    case TOKEN_LETTER:
        return compile_letter(compiler, token.symbol);
    case TOKEN_QUOTE:
        return compile_quoted_literal(compiler, token.symbol);
    case TOKEN_SIGN:
        return compile_signed_scale(compiler, token.symbol);
    case TOKEN_OPEN:
        return compile_group_open(compiler, absent);
    case TOKEN_CLOSE:
        if (compiler.depth == 0) {
            EditDescriptor& end = append_entry(compiler, FORMAT_END);
            end.reversion_target = compiler.data_since_candidate ? compiler.reversion_candidate : -1;
            finished = true;
            return NO_FAULT;
        }
        compiler.depth -= 1;
        append_entry(compiler, GROUP_CLOSE);
        return NO_FAULT;
    case TOKEN_SLASH:
        append_entry(compiler, NEW_RECORD);
        return NO_FAULT;
    case TOKEN_COLON:
        append_entry(compiler, COLON);
        return NO_FAULT;
    case TOKEN_DOLLAR:
        append_entry(compiler, NO_ADVANCE);
        return NO_FAULT;
    case TOKEN_END:
        return FAULT_ENDS_EARLY;
    default:
        return FAULT_ILLEGAL;
    }
}

template <class Store>
constexpr std::int32_t compile_items(Compiler<Store>& compiler)
{
    Scanner& scanner = compiler.scanner;
    if (!next_is(scanner, TOKEN_OPEN))
        return FAULT_NO_OPENING;
    take(scanner);
    if (next_is(scanner, TOKEN_COMMA))
        take(scanner);
    for (bool finished = false;;) {
        std::int32_t fault = compile_item(compiler, finished);
        if (fault != NO_FAULT || finished)
            return fault;
        if (next_is(scanner, TOKEN_COMMA))
            take(scanner);
    }
}

}  // namespace detail

struct CompileResult {
    std::int32_t entry_count;  // FORMAT_END or FORMAT_ERROR included
    // The fault of the FORMAT_ERROR entry, or 0; for a fault, the text index
    // at which compilation stood.
    std::int32_t fault;
    std::int32_t fault_position;
    // Without a fault, the bytes read: through the outermost closing
    // parenthesis and not one beyond it. The program depends on them and on
    // the length alone.
    std::int32_t read_length;
};

// Compiles length bytes at text into store. A fault ends the program with a
// FORMAT_ERROR entry holding its number.
template <class Store>
constexpr CompileResult compile_program(const char* text, std::int32_t length, Store& store)
{
    detail::Scanner scanner = {};
    scanner.text = text;
    scanner.length = length;
    detail::Compiler<Store> compiler = {scanner, store, 0, 0, 0, 0, 0, false};
    std::int32_t fault = detail::compile_items(compiler);
    if (fault == detail::NO_FAULT)
        return CompileResult{compiler.entry_count, 0, 0, compiler.scanner.position};
    // The token looked at last, or the one taken last when none is waiting;
    // a text that ended too early, at its end.
    const detail::Scanner& stop = compiler.scanner;
    std::int32_t position = stop.next_ready ? detail::skip_blanks(stop, stop.position) : stop.position - 1;
    if (fault == detail::FAULT_ENDS_EARLY && stop.position >= stop.length)
        position = stop.length;
    if constexpr (Store::RECORDS_POSITIONS)
        compiler.item_position = position;
    detail::append_entry(compiler, FORMAT_ERROR).error_number = fault;
    return CompileResult{compiler.entry_count, fault, position < 0 ? 0 : position, 0};
}

// An operand written as ^ takes its value from the statement, which
// supplies none: the walk raises 6992 when it loads such an entry.
constexpr bool written_at_run_time(const EditDescriptor& entry)
{
    return entry.count.at_run_time || entry.w.at_run_time || entry.d.at_run_time || entry.e.at_run_time;
}

constexpr bool is_data_kind(DescriptorKind kind)
{
    switch (kind) {
    case EDIT_I:
    case EDIT_F:
    case EDIT_D:
    case EDIT_E:
    case EDIT_G:
    case EDIT_EXTENDED:
    case EDIT_A:
    case EDIT_L:
    case EDIT_Z:
        return true;
    default:
        return false;
    }
}

// F, D, E, G, EN, ES, Ew.dDe and Gw.dDe.
constexpr bool is_real_descriptor(DescriptorKind kind, ExtendedKind sub_kind)
{
    switch (kind) {
    case EDIT_F:
    case EDIT_D:
    case EDIT_E:
    case EDIT_G:
        return true;
    case EDIT_EXTENDED:
        return sub_kind == EXTENDED_EN || sub_kind == EXTENDED_ES || sub_kind == EXTENDED_E_WITH_D
               || sub_kind == EXTENDED_G_WITH_D;
    default:
        return false;
    }
}

// Z, O and B.
constexpr bool is_bits_descriptor(DescriptorKind kind, ExtendedKind sub_kind)
{
    return kind == EDIT_Z || (kind == EDIT_EXTENDED && (sub_kind == EXTENDED_O || sub_kind == EXTENDED_B));
}

// Bits per digit under Z, O and B; 0 for any other descriptor.
constexpr int bits_per_digit(DescriptorKind kind, ExtendedKind sub_kind)
{
    if (kind == EDIT_Z)
        return 4;
    if (kind == EDIT_EXTENDED && sub_kind == EXTENDED_O)
        return 3;
    if (kind == EDIT_EXTENDED && sub_kind == EXTENDED_B)
        return 1;
    return 0;
}

// Q: on input, the count of characters left in the record.
constexpr bool is_count_descriptor(DescriptorKind kind, ExtendedKind sub_kind)
{
    return kind == EDIT_EXTENDED && sub_kind == EXTENDED_Q;
}

// G in any of its forms (Gw.d, Gw.dEe, Gw.dDe): besides reals it serves an
// integer as I, and on output a logical as L and a Char text as A.
constexpr bool is_general_descriptor(DescriptorKind kind, ExtendedKind sub_kind)
{
    return kind == EDIT_G || (kind == EDIT_EXTENDED && sub_kind == EXTENDED_G_WITH_D);
}

// The item type errors of formatted transfer.
constexpr std::int32_t CHAR_NEEDS_A = 6205;
constexpr std::int32_t REAL_NEEDS_REAL_DESCRIPTOR = 6206;
constexpr std::int32_t INTEGER_NEEDS_INTEGER_DESCRIPTOR = 6207;
constexpr std::int32_t LOGICAL_NEEDS_L = 6208;
constexpr std::int32_t COMPLEX_NEEDS_REAL_DESCRIPTORS = 6209;
constexpr std::int32_t UNKNOWN_ITEM_TYPE = 6210;

// Whether the descriptor that serves an item may edit an item of its type:
// 0, or the number of the error the statement raises. kind is FORMAT_END
// when the format has no descriptor left for the item, which every type
// refuses. A complex item is served by two descriptors, each asked here.
//
// On output Z, O and B show any item's bits and A its bytes; I and G edit
// integers, L and G logicals, G also a Char text (as A); the real
// descriptors edit reals and the parts of complex items; Q edits nothing.
// On input I, G, Z, O and B read integers, and Q stores in one the count of
// characters left in the record; the real descriptors read reals and
// complex parts, A Char texts and L logicals.
// The bytes one item of a numeric or logical type takes in memory; 0 for
// Char, whose length is its own.
constexpr long long item_byte_size(ItemType type)
{
    switch (type) {
    case ItemType::Int8:
    case ItemType::UInt8:
    case ItemType::Bool8:
        return 1;
    case ItemType::Int16:
    case ItemType::UInt16:
    case ItemType::Bool16:
        return 2;
    case ItemType::Int32:
    case ItemType::UInt32:
    case ItemType::Bool32:
    case ItemType::Real32:
        return 4;
    case ItemType::Int64:
    case ItemType::UInt64:
    case ItemType::Real64:
    case ItemType::Complex64:
        return 8;
    case ItemType::Complex128:
        return 16;
    case ItemType::Char:
        break;
    }
    return 0;
}

// The integer item types: every size, signed and unsigned.
constexpr bool is_integer_type(ItemType type)
{
    switch (type) {
    case ItemType::Int8:
    case ItemType::Int16:
    case ItemType::Int32:
    case ItemType::Int64:
    case ItemType::UInt8:
    case ItemType::UInt16:
    case ItemType::UInt32:
    case ItemType::UInt64:
        return true;
    default:
        return false;
    }
}

constexpr std::int32_t descriptor_refusal(DescriptorKind kind, ExtendedKind sub_kind, ItemType type, bool input)
{
    // Each test is made only where its answer counts: the editors ask this
    // for every item.
    if (!input && (kind == EDIT_A || is_bits_descriptor(kind, sub_kind)))
        return 0;
    if (is_integer_type(type))
        return kind == EDIT_I || is_general_descriptor(kind, sub_kind)
                       || (input && (is_bits_descriptor(kind, sub_kind) || is_count_descriptor(kind, sub_kind)))
                   ? 0
                   : INTEGER_NEEDS_INTEGER_DESCRIPTOR;
    switch (type) {
    case ItemType::Bool8:
    case ItemType::Bool16:
    case ItemType::Bool32:
        return kind == EDIT_L || (!input && is_general_descriptor(kind, sub_kind)) ? 0 : LOGICAL_NEEDS_L;
    case ItemType::Char:
        return kind == EDIT_A || (!input && is_general_descriptor(kind, sub_kind)) ? 0 : CHAR_NEEDS_A;
    case ItemType::Real32:
    case ItemType::Real64:
        return is_real_descriptor(kind, sub_kind) ? 0 : REAL_NEEDS_REAL_DESCRIPTOR;
    case ItemType::Complex64:
    case ItemType::Complex128:
        if (is_real_descriptor(kind, sub_kind))
            return 0;
        return input ? COMPLEX_NEEDS_REAL_DESCRIPTORS : REAL_NEEDS_REAL_DESCRIPTOR;
    default:  // the integers, above
        break;
    }
    return UNKNOWN_ITEM_TYPE;
}

// On input Z, O and B read their digits from a field of w characters: with
// no width, or a width of 0, there is no field to read, where on output the
// same descriptor writes the whole text.
constexpr std::int32_t BITS_INPUT_NEEDS_WIDTH = 6985;

// Asked of a descriptor that serves an input item, after the item's type
// has passed descriptor_refusal: 0, or the number the statement raises. w
// is the width written, 0 when none was.
constexpr std::int32_t input_width_refusal(DescriptorKind kind, ExtendedKind sub_kind, std::int32_t w)
{
    return w <= 0 && is_bits_descriptor(kind, sub_kind) ? BITS_INPUT_NEEDS_WIDTH : 0;
}

}  // namespace zentra::format_rules
