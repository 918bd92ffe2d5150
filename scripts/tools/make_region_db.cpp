// Builds the app's region file (Address.db) from the administrative divisions kept in
// resources/regions/: provinces, cities, counties ("areas") and streets, one CSV each.
//
//   make_region_db provinces.csv cities.csv areas.csv streets.csv Address.db
//
// Table "CountryAddress" (code, name, pcode): provinces have the parent "0", every other
// region names the code of the region above it. Rows are stored province by province:
// the province, then its cities, its counties and its streets, each in the data's order,
// so a picker level read by parent code comes back in the data's order. An index on
// "pcode" lets every level be read without a scan.
//
// The file is written beside the target under a temporary name and renamed into place
// only when complete, so an interrupted build never leaves a half-written region file.

#include <sqlite3.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Region {
    std::string code;
    std::string name;
    std::string parent; // "0" for a province
};

using Record = std::vector<std::string>;

// RFC 4180 records: quoted fields may hold commas, doubled quotes and line breaks.
std::vector<Record> readCsv(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::string text = buffer.str();
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);

    std::vector<Record> records;
    Record record;
    std::string field;
    bool quoted = false, fieldStarted = false;
    auto endField = [&] {
        record.push_back(field);
        field.clear();
        fieldStarted = false;
    };
    auto endRecord = [&] {
        endField();
        if (!(record.size() == 1 && record[0].empty())) records.push_back(record);
        record.clear();
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"' && !fieldStarted) {
            quoted = fieldStarted = true;
        } else if (c == ',') {
            endField();
        } else if (c == '\n') {
            endRecord();
        } else if (c == '\r') {
            // part of a CRLF line end
        } else {
            field += c;
            fieldStarted = true;
        }
    }
    if (quoted) throw std::runtime_error(path + ": unterminated quoted field");
    if (!field.empty() || !record.empty()) endRecord();
    return records;
}

// The regions of one level, the parent read from column `parentColumn` (none for provinces).
std::vector<Region> readLevel(const std::string& path, const std::string& parentColumn) {
    const std::vector<Record> records = readCsv(path);
    if (records.empty()) throw std::runtime_error(path + ": no header");
    const Record& header = records.front();
    auto column = [&](const std::string& name) {
        for (size_t i = 0; i < header.size(); ++i)
            if (header[i] == name) return i;
        throw std::runtime_error(path + ": no column \"" + name + "\"");
    };
    const size_t code = column("code"), name = column("name");
    const size_t parent = parentColumn.empty() ? 0 : column(parentColumn);

    std::vector<Region> regions;
    for (size_t r = 1; r < records.size(); ++r) {
        const Record& record = records[r];
        if (record.size() != header.size())
            throw std::runtime_error(path + ": record " + std::to_string(r + 1) + " has " +
                                     std::to_string(record.size()) + " fields, the header " +
                                     std::to_string(header.size()));
        Region region{record[code], record[name], parentColumn.empty() ? "0" : record[parent]};
        if (region.code.empty() || region.name.empty() || region.code == "0")
            throw std::runtime_error(path + ": record " + std::to_string(r + 1) + " lacks a code or a name");
        regions.push_back(std::move(region));
    }
    return regions;
}

// Province by province: the province, then its cities, counties and streets.
std::vector<Region> orderByProvince(const std::vector<std::vector<Region>>& levels) {
    struct Placed {
        size_t level;
        std::string province;
    };
    std::map<std::string, Placed> placed; // region code -> its level and its province's code
    std::map<std::string, std::vector<std::vector<const Region*>>> byProvince;
    for (size_t level = 0; level < levels.size(); ++level) {
        for (const Region& region : levels[level]) {
            if (placed.count(region.code)) throw std::runtime_error("code " + region.code + " twice");
            std::string province;
            if (level == 0) {
                province = region.code;
                byProvince[province].resize(levels.size());
            } else {
                // The parent must be a region of the level just above.
                auto parent = placed.find(region.parent);
                if (parent == placed.end() || parent->second.level != level - 1)
                    throw std::runtime_error("region " + region.code + " names an unknown parent " + region.parent);
                province = parent->second.province;
            }
            placed[region.code] = Placed{level, province};
            byProvince[province][level].push_back(&region);
        }
    }
    std::vector<Region> ordered;
    for (const Region& province : levels[0])
        for (const auto& level : byProvince[province.code])
            for (const Region* region : level) ordered.push_back(*region);
    return ordered;
}

void check(sqlite3* db, int rc, const char* what) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE) throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
}

void writeDatabase(const std::string& path, const std::vector<Region>& regions) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        const std::string message = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        throw std::runtime_error("cannot create " + path + ": " + message);
    }
    try {
        // The file is a temporary one until renamed: no rollback journal needed.
        check(db, sqlite3_exec(db, "PRAGMA journal_mode=OFF", nullptr, nullptr, nullptr), "journal");
        check(db, sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), "begin");
        check(db, sqlite3_exec(db, "CREATE TABLE CountryAddress(code text,name text,pcode text)", nullptr, nullptr, nullptr),
              "create table");
        sqlite3_stmt* insert = nullptr;
        check(db, sqlite3_prepare_v2(db, "INSERT INTO CountryAddress(code,name,pcode) VALUES(?,?,?)", -1, &insert, nullptr),
              "prepare");
        for (const Region& region : regions) {
            sqlite3_bind_text(insert, 1, region.code.c_str(), int(region.code.size()), SQLITE_STATIC);
            sqlite3_bind_text(insert, 2, region.name.c_str(), int(region.name.size()), SQLITE_STATIC);
            sqlite3_bind_text(insert, 3, region.parent.c_str(), int(region.parent.size()), SQLITE_STATIC);
            const int rc = sqlite3_step(insert);
            sqlite3_reset(insert);
            if (rc != SQLITE_DONE) {
                sqlite3_finalize(insert);
                check(db, rc, "insert");
            }
        }
        sqlite3_finalize(insert);
        check(db, sqlite3_exec(db, "CREATE INDEX CountryAddress_pcode ON CountryAddress(pcode)", nullptr, nullptr, nullptr),
              "create index");
        check(db, sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), "commit");
    } catch (...) {
        sqlite3_close(db);
        throw;
    }
    if (sqlite3_close(db) != SQLITE_OK) throw std::runtime_error("cannot close " + path);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::cerr << "usage: " << argv[0] << " provinces.csv cities.csv areas.csv streets.csv Address.db\n";
        return 2;
    }
    const std::string output = argv[5];
    const std::string temporary = output + ".tmp";
    try {
        const std::vector<std::vector<Region>> levels = {
            readLevel(argv[1], ""),
            readLevel(argv[2], "provinceCode"),
            readLevel(argv[3], "cityCode"),
            readLevel(argv[4], "areaCode"),
        };
        const std::vector<Region> regions = orderByProvince(levels);
        std::remove(temporary.c_str()); // left over from an interrupted build
        writeDatabase(temporary, regions);
        if (std::rename(temporary.c_str(), output.c_str()) != 0)
            throw std::runtime_error("cannot move " + temporary + " to " + output);
        std::cout << "make_region_db: " << regions.size() << " regions (" << levels[0].size() << " provinces, "
                  << levels[1].size() << " cities, " << levels[2].size() << " counties, " << levels[3].size()
                  << " streets) -> " << output << "\n";
    } catch (const std::exception& e) {
        std::remove(temporary.c_str());
        std::cerr << "make_region_db: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
