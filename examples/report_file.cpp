// Writes a small report to a file, closes it, then opens it again, reads
// it back and prints what it holds. The file's name is the first argument
// (report.txt when none is given). In a file the first character of a
// record is data: no carriage-control blank in front.
#include <zentra/io.h>

int main(int argument_count, char** arguments)
{
    std::string_view name = argument_count > 1 ? arguments[1] : "report.txt";
    const zentra::unit report{10};

    zentra::open(report, {.file = name, .status = "REPLACE"});
    struct Line {
        const char* item;
        double amount;
    };
    const Line lines[] = {{"paper", 12.5}, {"ink", 7.25}, {"stamps", 3.0}};
    for (const Line& line : lines)
        zentra::write(report, "(A8,F10.2)", line.item, line.amount);
    zentra::close(report);

    zentra::open(report, {.file = name, .status = "OLD", .action = "READ"});
    double total = 0.0;
    for (;;) {
        std::string item(8, ' ');
        double amount = 0.0;
        zentra::status read = zentra::try_read(report, "(A8,F10.2)", item, amount);
        if (read.end_of_file())
            break;
        if (!read)
            return 1;
        zentra::write("(1X,A,F10.2)", std::string_view(item), amount);
        total += amount;
    }
    zentra::close(report);
    zentra::write("(1X,'total   ',F10.2)", total);
    return 0;
}
