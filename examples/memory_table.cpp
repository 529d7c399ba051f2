// A table built in memory and then printed: the rows are formatted into
// fixed-length records of one area (the heading, then one record a
// station by reversion), a total line into a string of its own.
#include <zentra/io.h>

#include <string>
#include <string_view>

int main()
{
    struct Station {
        const char* name;
        float latitude;
        float longitude;
        int height;
    };
    const Station stations[] = {
        {"Zlatibor", 43.73f, 19.72f, 1028},
        {"Kopaonik", 43.28f, 20.80f, 1710},
        {"Palic", 46.10f, 19.77f, 102},
    };
    constexpr std::size_t WIDTH = 40;

    // Room for five records of 40 characters; each is padded to its length.
    char table[5 * WIDTH];
    zentra::written_records written = zentra::format_to(
        table, WIDTH, "(A10,3A10/40('-')/(A10,2F10.2,I10))", "station", "latitude", "longitude", "height",
        stations[0].name, stations[0].latitude, stations[0].longitude, stations[0].height, stations[1].name,
        stations[1].latitude, stations[1].longitude, stations[1].height, stations[2].name, stations[2].latitude,
        stations[2].longitude, stations[2].height);

    int highest = 0;
    for (const Station& station : stations)
        highest = station.height > highest ? station.height : highest;
    std::string summary = zentra::format("(I1,' stations, the highest at',I5,' m')", 3, highest);

    for (std::size_t record = 0; record < written.records; ++record)
        zentra::write("(1X,A)", std::string_view(table + record * WIDTH, WIDTH));
    zentra::write("(1X,A)", summary);
    return 0;
}
