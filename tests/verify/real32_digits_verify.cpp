// Checks real_to_digits on every Real32 bit pattern against the exact
// decimal expansion, and the F texts of each finite one under F60.0, SP
// F60.2 and F60.6, which come from one integer or from the digit string
// depending on the value, against texts built from that expansion; and
// the texts placed in a record where the short path places them. The
// patterns are visited as i * STEP modulo 2^32 for increasing i; STEP is
// an odd prime, so the walk reaches every pattern once, and any prefix of
// it already samples every range of values.
//
// Usage: real32_digits_verify [count]   (default: all 2^32 patterns)

#include <atomic>
#include <chrono>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "decimal_digits.h"
#include "exact_decimal.h"
#include "exact_fixed.h"
#include "real_editing.h"

namespace {

constexpr std::uint32_t STEP = 2654435761u;  // prime, near 2^32 / golden ratio
constexpr std::uint64_t ALL_PATTERNS = std::uint64_t{1} << 32;
constexpr std::uint64_t BLOCK = std::uint64_t{1} << 20;  // indices taken at a time
constexpr long REPORTED_MISMATCHES = 20;

std::atomic<std::uint64_t> next_index{0};
std::atomic<std::uint64_t> checked{0};
std::atomic<std::uint64_t> mismatched{0};
std::mutex report_lock;


void report(std::uint32_t bits, const DecimalDigits& got, const exact::Digits& want)
{
    std::lock_guard<std::mutex> hold(report_lock);
    std::printf("mismatch 0x%08x: got %s%c0.%sE%d, want %s%c0.%sE%d\n", bits,
                got.special ? got.special : "", got.negative ? '-' : '+', got.digits, got.exponent,
                want.special.c_str(), want.negative ? '-' : '+', want.digits.c_str(), want.exponent);
}

void report_fixed(std::uint32_t bits, int d, const std::string& got, const std::string& want)
{
    std::lock_guard<std::mutex> hold(report_lock);
    std::printf("mismatch 0x%08x under F60.%d: got \"%s\", want \"%s\"\n", bits, d, got.c_str(), want.c_str());
}

// The F texts of one finite value; the count of those that differ.
std::uint64_t fixed_mismatches(std::uint32_t bits, float value, const exact::Digits& want, std::uint64_t bad)
{
    exact::Decimal x = want.digits == "0" ? exact::Decimal{false, "", 0}
                                          : exact::Decimal{want.negative, want.digits, want.exponent};
    std::uint64_t found = 0;
    for (int d : {0, 2, 6}) {
        bool plus_sign = d == 2;
        char field[EDIT_BUFFER_SIZE];
        int length = edit_real(value, 60, d, 0, plus_sign, field);
        std::string got = length < 0 ? "<signal>" : std::string(field, static_cast<std::size_t>(length));
        std::string expected = exact::fixed_text(x, d);
        if (plus_sign && expected[0] != '-')
            expected = "+" + expected;
        if (got != expected) {
            if (mismatched.load() + bad + found < REPORTED_MISMATCHES)
                report_fixed(bits, d, got, expected);
            ++found;
        }
        // The same text placed in a record, where the short path takes it:
        // right-justified at the field's end, with no plus sign.
        char record[80];
        char* end = record + 60;
        int placed = place_plain_fixed(value, d, 60, end);
        std::string unsigned_text = plus_sign && expected[0] == '+' ? expected.substr(1) : expected;
        if (placed != NOT_PLACED && std::string(end - placed, static_cast<std::size_t>(placed)) != unsigned_text) {
            if (mismatched.load() + bad + found < REPORTED_MISMATCHES)
                report_fixed(bits, d, "placed " + std::string(end - placed, static_cast<std::size_t>(placed)),
                             unsigned_text);
            ++found;
        }
    }
    return found;
}

void check_blocks(std::uint64_t count)
{
    for (;;) {
        std::uint64_t first = next_index.fetch_add(BLOCK);
        if (first >= count)
            return;
        std::uint64_t last = first + BLOCK < count ? first + BLOCK : count;
        std::uint64_t bad = 0;
        for (std::uint64_t i = first; i < last; ++i) {
            std::uint32_t bits = static_cast<std::uint32_t>(i * STEP);
            float value = std::bit_cast<float>(bits);
            DecimalDigits got = real_to_digits(value);
            exact::Digits want = exact::reference_real32(value);
            if (!exact::same(got, want)) {
                if (mismatched.load() + bad < REPORTED_MISMATCHES)
                    report(bits, got, want);
                ++bad;
            }
            if (want.special.empty())
                bad += fixed_mismatches(bits, value, want, bad);
        }
        mismatched += bad;
        checked += last - first;
    }
}

}  // namespace

int main(int argument_count, char** arguments)
{
    std::uint64_t count = ALL_PATTERNS;
    if (argument_count > 1) {
        count = std::strtoull(arguments[1], nullptr, 10);
        if (count > ALL_PATTERNS)
            count = ALL_PATTERNS;
    }
    unsigned thread_count = std::thread::hardware_concurrency();
    if (thread_count == 0)
        thread_count = 1;
    std::printf("checking %llu patterns on %u threads\n", static_cast<unsigned long long>(count),
                thread_count);
    std::fflush(stdout);

    std::vector<std::thread> threads;
    for (unsigned t = 0; t < thread_count; ++t)
        threads.emplace_back(check_blocks, count);
    std::uint64_t last_shown = 0;
    while (checked.load() < count) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        std::uint64_t done = checked.load();
        if (done - last_shown >= count / 20 || done == count) {
            std::printf("  %llu checked, %llu mismatched\n", static_cast<unsigned long long>(done),
                        static_cast<unsigned long long>(mismatched.load()));
            std::fflush(stdout);
            last_shown = done;
        }
    }
    for (std::thread& thread : threads)
        thread.join();

    std::printf("checked %llu, mismatched %llu\n", static_cast<unsigned long long>(checked.load()),
                static_cast<unsigned long long>(mismatched.load()));
    return mismatched.load() == 0 ? 0 : 1;
}
