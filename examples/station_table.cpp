// A table of a program's own records: a std::vector of stations written
// to a scratch file in one statement (the format's reversion makes a
// record of each), read back into another vector, and printed. zentra_items
// tells the library a station's members; its values are those, in order.
#include <zentra/io.h>

#include <string>
#include <vector>

struct Station {
    int id = 0;
    std::string name = std::string(10, ' ');  // the field a read fills
    float latitude = 0;
    float height = 0;
};

auto zentra_items(Station& s) { return std::tie(s.id, s.name, s.latitude, s.height); }
auto zentra_items(const Station& s) { return std::tie(s.id, s.name, s.latitude, s.height); }

int main()
{
    const std::vector<Station> stations = {
        {1, "Zlatibor", 43.73f, 1028.0f},
        {2, "Kopaonik", 43.28f, 1710.0f},
        {3, "Palic", 46.10f, 102.0f},
    };
    const zentra::unit table{12};
    zentra::open(table, {.status = "SCRATCH"});
    zentra::write(table, "(I3,A10,F8.2,F8.1)", stations);
    zentra::rewind(table);

    std::vector<Station> read_back(stations.size());
    zentra::read(table, "(I3,A10,F8.2,F8.1)", read_back);
    zentra::close(table);

    zentra::write("(1X,A3,A10,2A8)", " id", "station", "lat", "height");
    zentra::write("(1X,I3,A10,F8.2,F8.1)", read_back);
    return 0;
}
