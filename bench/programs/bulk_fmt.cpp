// The {fmt} peer of bulk_output.cpp: the same records made by
// fmt::format_to with a format compiled while the program compiles, and
// one write per record. Built by run.sh alone, header-only and static as
// the library's side is.
#include <fmt/compile.h>
#include <unistd.h>

#ifndef RECORDS
#define RECORDS 200000
#endif

int main()
{
    char record[64];
    for (int i = 0; i < RECORDS; ++i) {
        float c = static_cast<float>(i) * 0.37f;
        float d = static_cast<float>(i) * -1.25f;
        char* end = fmt::format_to(record, FMT_COMPILE("\r\nc={:10.2f}  d={:10.2f}{:7}"), c, d, i);
        (void)!write(1, record, static_cast<size_t>(end - record));
    }
    return 0;
}
