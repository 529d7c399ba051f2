// One long record written to a file: through a file unit under (A), its
// text copied by put_item (unit) or left where it is by put_text_in_place
// (in_place, as the typed interface passes its arguments), or by fwrite of
// the same bytes and the line end. Prints "<how> <ms>" for the write and
// the close, the text made beforehand.
// Usage: long_record unit|in_place|fwrite MIB PATH
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "iolib.h"

int main(int argc, char** argv)
{
    if (argc != 4)
        return 2;
    std::string how = argv[1];
    std::size_t size = std::strtoull(argv[2], nullptr, 10) << 20;
    const char* path = argv[3];
    std::vector<char> text(size);
    for (std::size_t i = 0; i < size; ++i)
        text[i] = static_cast<char>('a' + i % 26);
    std::remove(path);
    auto start = std::chrono::steady_clock::now();
    if (how == "unit" || how == "in_place") {
        constexpr Int32 UNIT = 9;
        OpenSpecifiers specifiers{};
        specifiers.file = TextArgument{path, -1};
        specifiers.status = TextArgument{"NEW", -1};
        if (open_file(UNIT, specifiers, RETURN_ON_FILE_ERROR) != 0)
            return 1;
        begin_write(UNIT, "(A)", 3, nullptr, 0, 0);
        if (how == "unit")
            put_item(text.data(), static_cast<Int32>(size));
        else
            put_text_in_place(text.data(), static_cast<Int32>(size));
        end_write();
        close_file(UNIT, TextArgument{}, 0);
    } else {
        std::FILE* file = std::fopen(path, "w");
        if (file == nullptr)
            return 1;
        std::fwrite(text.data(), 1, size, file);
        std::fputc('\n', file);
        std::fclose(file);
    }
    auto stop = std::chrono::steady_clock::now();
    std::printf("%s %.3f\n", how.c_str(), std::chrono::duration<double, std::milli>(stop - start).count());
    std::remove(path);
    return 0;
}
