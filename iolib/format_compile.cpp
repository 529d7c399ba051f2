#include "format_compile.h"

#include <cstring>

#include "errors.h"
#include "format_walk.h"
#include "platform.h"
#include "storage.h"

namespace {

constexpr Int32 INT32_LIMIT = 2147483647;

// Starting capacities: enough for every format the programs use, so that
// a typical statement never grows the arena after its first compile.
constexpr long FIRST_ENTRY_CAPACITY = 64;
constexpr long FIRST_TEXT_CAPACITY = 256;

constexpr Int32 NO_FAULT = 0;
constexpr Int32 FAULT_EN_D_ABOVE_W = 6971;
constexpr Int32 FAULT_EN_ZERO_EXPONENT = 6972;
constexpr Int32 FAULT_NUMBER_MISSING = 6980;
constexpr Int32 FAULT_NO_OPENING = 6981;
constexpr Int32 FAULT_ZERO_OR_SIGN = 6982;
constexpr Int32 FAULT_COUNT_NOT_ALLOWED = 6983;
constexpr Int32 FAULT_COUNT_REQUIRED = 6984;
constexpr Int32 FAULT_TOO_DEEP = 6986;
constexpr Int32 FAULT_POINT_MISSING = 6987;
constexpr Int32 FAULT_ENDS_EARLY = 6988;
constexpr Int32 FAULT_ILLEGAL = 6989;
constexpr Int32 FAULT_M_ABOVE_W = 6990;
constexpr Int32 FAULT_NUMBER_TOO_LARGE = 6991;

// Entries and literal bytes of the last compile. Only the capacity is
// kept between statements; the content is rewritten by every compile.
struct FormatArena {
    EditDescriptor* entries;
    long entry_capacity;
    char* texts;
    long text_capacity;
};

FormatArena arena = {nullptr, 0, nullptr, 0};

// The text of the last compile that reached the outermost closing
// parenthesis, as far as it was read, and its length. A statement whose
// text agrees with both compiles to the program the arena still holds, so
// it takes that program as it stands. A text with a fault is compiled
// again every time: it ends the statement when the walk reaches it, so its
// speed does not matter.
struct LastCompile {
    char* text;
    long capacity;
    Int32 read_length;
    Int32 length;
    Int32 entry_count;
    bool valid;
};

LastCompile last = {nullptr, 0, 0, 0, 0, false};

// Compared byte by byte up to the first difference: up to there the new
// text reads as the old one did, so no byte is read that its own compile
// would not read.
bool same_as_last(const char* text, Int32 length)
{
    if (!last.valid || length != last.length)
        return false;
    for (Int32 i = 0; i < last.read_length; i += 1) {
        if (text[i] != last.text[i])
            return false;
    }
    return true;
}

void remember_compile(const char* text, Int32 length, Int32 read_length, Int32 entry_count)
{
    last.text = static_cast<char*>(reserved_block(last.text, last.capacity, read_length, 1, FIRST_TEXT_CAPACITY));
    if (read_length > 0)
        std::memcpy(last.text, text, static_cast<size_t>(read_length));
    last.read_length = read_length;
    last.length = length;
    last.entry_count = entry_count;
    last.valid = true;
}

void reserve_entries(long needed)
{
    arena.entries = static_cast<EditDescriptor*>(reserved_block(
        arena.entries, arena.entry_capacity, needed, sizeof(EditDescriptor), FIRST_ENTRY_CAPACITY));
}

void reserve_text(long needed)
{
    arena.texts = static_cast<char*>(
        reserved_block(arena.texts, arena.text_capacity, needed, 1, FIRST_TEXT_CAPACITY));
}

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
    Int32 end;  // index just past the token
};

bool is_blank(unsigned char c)
{
    return c == ' ' || c == '\t';
}

bool is_digit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

bool is_descriptor_letter(char upper)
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

TokenKind punctuation_kind(unsigned char c)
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
    const unsigned char* text;
    Int32 length;
    Int32 position;
    Token next;
    bool next_ready;
};

Int32 skip_blanks(const Scanner& scanner, Int32 index)
{
    while (index < scanner.length && is_blank(scanner.text[index]))
        index += 1;
    return index;
}

// Blanks between digits belong to the number: «1 0» is 10. The value is
// kept from growing past the limit, so any run of digits, leading zeros
// included, is read in one pass without overflow.
Token lex_number(const Scanner& scanner, Int32 index)
{
    Token token = {TOKEN_NUMBER, '0', {0, true, false}, false, index};
    long long value = 0;
    while (index < scanner.length && is_digit(scanner.text[index])) {
        if (!token.too_large) {
            value = value * 10 + (scanner.text[index] - '0');
            token.too_large = value > INT32_LIMIT;
        }
        index += 1;
        token.end = index;
        index = skip_blanks(scanner, index);
    }
    token.number.value = token.too_large ? INT32_LIMIT : static_cast<Int32>(value);
    return token;
}

Token lex(const Scanner& scanner)
{
    Int32 index = skip_blanks(scanner, scanner.position);
    if (index >= scanner.length)
        return Token{TOKEN_END, 0, {0, false, false}, false, index};
    unsigned char c = scanner.text[index];
    if (is_digit(c))
        return lex_number(scanner, index);
    Token token = {TOKEN_ILLEGAL, static_cast<char>(c), {0, false, false}, false, index + 1};
    if (c == '^') {
        token.kind = TOKEN_NUMBER;
        token.number = Operand{0, true, true};
        return token;
    }
    char upper = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : static_cast<char>(c);
    if (c < 128 && is_descriptor_letter(upper)) {
        token.kind = TOKEN_LETTER;
        token.symbol = upper;
        return token;
    }
    token.kind = punctuation_kind(c);
    return token;
}

const Token& peek(Scanner& scanner)
{
    if (!scanner.next_ready) {
        scanner.next = lex(scanner);
        scanner.next_ready = true;
    }
    return scanner.next;
}

// The token stays readable through the result until the next peek.
const Token& take(Scanner& scanner)
{
    const Token& token = peek(scanner);
    scanner.position = token.end;
    scanner.next_ready = false;
    return token;
}

bool next_is(Scanner& scanner, TokenKind kind)
{
    return peek(scanner).kind == kind;
}

bool next_is_letter(Scanner& scanner, char letter)
{
    const Token& token = peek(scanner);
    return token.kind == TOKEN_LETTER && token.symbol == letter;
}

struct Compiler {
    Scanner scanner;
    Int32 entry_count;
    Int32 text_used;
    int depth;  // groups open inside the outermost parentheses
    Int32 reversion_candidate;
    bool data_since_candidate;
};

EditDescriptor& append_entry(Compiler& compiler, DescriptorKind kind)
{
    reserve_entries(static_cast<long>(compiler.entry_count) + 1);
    EditDescriptor& entry = arena.entries[compiler.entry_count];
    compiler.entry_count += 1;
    entry = EditDescriptor{};
    entry.kind = kind;
    entry.sub_kind = EXTENDED_NONE;
    entry.reversion_target = -1;
    return entry;
}

// Takes a number if one comes next. An absent number is not a fault here;
// the caller knows whether it was required.
Int32 take_optional_number(Compiler& compiler, Operand& operand)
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

Int32 take_required_number(Compiler& compiler, Operand& operand)
{
    Int32 fault = take_optional_number(compiler, operand);
    if (fault == NO_FAULT && !operand.given)
        return FAULT_NUMBER_MISSING;
    return fault;
}

// A value supplied at run time cannot be compared now.
bool exceeds(const Operand& smaller, const Operand& larger)
{
    return smaller.given && larger.given && !smaller.at_run_time && !larger.at_run_time
           && smaller.value > larger.value;
}

bool is_zero(const Operand& operand)
{
    return operand.given && !operand.at_run_time && operand.value == 0;
}

// Fw.d, Dw.d, Ew.d, Gw.d, ENw.d and ESw.d: w, the point and d, all required.
Int32 take_width_point_digits(Compiler& compiler, EditDescriptor& entry)
{
    Int32 fault = take_required_number(compiler, entry.w);
    if (fault != NO_FAULT)
        return fault;
    if (!next_is(compiler.scanner, TOKEN_POINT))
        return FAULT_POINT_MISSING;
    take(compiler.scanner);
    return take_required_number(compiler, entry.d);
}

// The optional Ee (or, for E and G, De) after w.d.
Int32 take_exponent(Compiler& compiler, EditDescriptor& entry, bool d_allowed)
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
Int32 take_width_minimum(Compiler& compiler, EditDescriptor& entry, bool w_required)
{
    Int32 fault = w_required ? take_required_number(compiler, entry.w)
                             : take_optional_number(compiler, entry.w);
    if (fault != NO_FAULT || !entry.w.given || !next_is(compiler.scanner, TOKEN_POINT))
        return fault;
    take(compiler.scanner);
    fault = take_required_number(compiler, entry.d);
    if (fault == NO_FAULT && exceeds(entry.d, entry.w))
        return FAULT_M_ABOVE_W;
    return fault;
}

Int32 take_extended_real(Compiler& compiler, EditDescriptor& entry)
{
    Int32 fault = take_width_point_digits(compiler, entry);
    if (fault != NO_FAULT)
        return fault;
    if (exceeds(entry.d, entry.w))
        return FAULT_EN_D_ABOVE_W;
    fault = take_exponent(compiler, entry, false);
    if (fault == NO_FAULT && is_zero(entry.e))
        return FAULT_EN_ZERO_EXPONENT;
    return fault;
}

// A data edit descriptor whose letter has just been taken; for E and B the
// letter after it may make it EN, ES, BN or BZ.
Int32 compile_data_descriptor(Compiler& compiler, char letter, const Operand& count)
{
    Scanner& scanner = compiler.scanner;
    EditDescriptor descriptor = {};
    descriptor.reversion_target = -1;
    descriptor.count = count;
    Int32 fault = NO_FAULT;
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

void append_literal(Compiler& compiler, Int32 offset, Int32 length)
{
    EditDescriptor& entry = append_entry(compiler, LITERAL);
    entry.text_offset = offset;
    entry.text_length = length;
}

// The opening quote has been taken. A doubled quote inside stands for one.
Int32 compile_quoted_literal(Compiler& compiler, char quote)
{
    Scanner& scanner = compiler.scanner;
    Int32 text_length = 0;
    Int32 index = scanner.position;
    for (;;) {
        if (index >= scanner.length)
            return FAULT_ENDS_EARLY;
        if (scanner.text[index] == static_cast<unsigned char>(quote)) {
            if (index + 1 >= scanner.length || scanner.text[index + 1] != scanner.text[index])
                break;
            index += 1;
        }
        index += 1;
        text_length += 1;
    }
    reserve_text(static_cast<long>(compiler.text_used) + text_length);
    char* store = arena.texts + compiler.text_used;
    for (Int32 from = scanner.position; from < index; from += 1) {
        *store++ = static_cast<char>(scanner.text[from]);
        if (scanner.text[from] == static_cast<unsigned char>(quote))
            from += 1;
    }
    append_literal(compiler, compiler.text_used, text_length);
    compiler.text_used += text_length;
    scanner.position = index + 1;
    return NO_FAULT;
}

// nH: the n bytes right after the H, blanks included.
Int32 compile_hollerith(Compiler& compiler, const Operand& count)
{
    Scanner& scanner = compiler.scanner;
    // A length known only at run time cannot tell where the text ends.
    if (count.at_run_time)
        return FAULT_COUNT_REQUIRED;
    if (count.value > scanner.length - scanner.position)
        return FAULT_ENDS_EARLY;
    reserve_text(static_cast<long>(compiler.text_used) + count.value);
    const unsigned char* from = scanner.text + scanner.position;
    char* store = arena.texts + compiler.text_used;
    for (Int32 i = 0; i < count.value; i += 1)
        store[i] = static_cast<char>(from[i]);
    append_literal(compiler, compiler.text_used, count.value);
    compiler.text_used += count.value;
    scanner.position += count.value;
    return NO_FAULT;
}

// Tn, TLn, TRn: the T has been taken.
Int32 compile_tab(Compiler& compiler)
{
    DescriptorKind kind = TAB_TO;
    if (next_is_letter(compiler.scanner, 'L') || next_is_letter(compiler.scanner, 'R'))
        kind = take(compiler.scanner).symbol == 'L' ? TAB_LEFT : TAB_RIGHT;
    Operand n;
    Int32 fault = take_required_number(compiler, n);
    if (fault != NO_FAULT)
        return fault;
    if (is_zero(n))
        return FAULT_ZERO_OR_SIGN;
    append_entry(compiler, kind).w = n;
    return NO_FAULT;
}

// +kP and -kP: the sign has been taken.
Int32 compile_signed_scale(Compiler& compiler, char sign)
{
    Operand k;
    Int32 fault = take_required_number(compiler, k);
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

Int32 compile_group_open(Compiler& compiler, const Operand& count)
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
Int32 compile_letter(Compiler& compiler, char letter)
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

bool takes_count(const Token& token)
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
Int32 compile_counted(Compiler& compiler, const Operand& count)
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
Int32 compile_item(Compiler& compiler, bool& finished)
{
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

Int32 compile_items(Compiler& compiler)
{
    Scanner& scanner = compiler.scanner;
    if (!next_is(scanner, TOKEN_OPEN))
        return FAULT_NO_OPENING;
    take(scanner);
    if (next_is(scanner, TOKEN_COMMA))
        take(scanner);
    for (bool finished = false;;) {
        Int32 fault = compile_item(compiler, finished);
        if (fault != NO_FAULT || finished)
            return fault;
        if (next_is(scanner, TOKEN_COMMA))
            take(scanner);
    }
}

}  // namespace

FormatProgram compile_format(const char* text, Int32 length)
{
    if (text == nullptr || length < 0)
        length = 0;
    if (same_as_last(text, length))
        return FormatProgram{arena.entries, last.entry_count, arena.texts};
    // The arena is about to be rewritten, and a compile cut short by
    // exhausted memory must leave nothing to reuse.
    last.valid = false;
    reserve_entries(FIRST_ENTRY_CAPACITY);
    reserve_text(FIRST_TEXT_CAPACITY);
    Compiler compiler = {};
    compiler.scanner.text = reinterpret_cast<const unsigned char*>(text);
    compiler.scanner.length = length;
    Int32 fault = compile_items(compiler);
    if (fault != NO_FAULT)
        append_entry(compiler, FORMAT_ERROR).error_number = fault;
    else  // compilation stopped right after the closing parenthesis: nothing beyond it was read
        remember_compile(text, length, compiler.scanner.position, compiler.entry_count);
    return FormatProgram{arena.entries, compiler.entry_count, arena.texts};
}

void release_format_storage()
{
    platform::release_block(arena.entries);
    platform::release_block(arena.texts);
    platform::release_block(last.text);
    arena = FormatArena{nullptr, 0, nullptr, 0};
    last = LastCompile{nullptr, 0, 0, 0, 0, false};
}
