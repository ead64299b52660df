// configc: the config tables' compiler.
//
//   configc build SRC_DIR OUT_DIR   every SRC_DIR/<Record>.json -> OUT_DIR/<Record>.bytes, after the checks
//   configc check SRC_DIR           the same reading and checks, writing nothing
//   configc dump <Record> FILE      reads a binary table as the game does and prints each record's dump
//
// Problems go to standard error as "file: record id N: field: what is wrong"; the exit code is 0 when
// all is well, 1 on bad data and 2 on a bad command line.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "configc/ConfigJson.h"
#include "data/ConfigChecks.h"
#include "data/ConfigChecksum.h"
#include "data/ConfigRecords.h"
#include "data/DataError.h"
#include "engine/core/Debug.h"

namespace fs = std::filesystem;

namespace {

int Usage() {
    std::cerr << "usage: configc build SRC_DIR OUT_DIR\n"
                 "       configc check SRC_DIR\n"
                 "       configc dump RECORD FILE\n";
    return 2;
}

bool ReadFile(const fs::path& file, std::string& out) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Reads and checks every table source of src. Problems are printed; false when there were any.
bool LoadSources(const fs::path& src, ConfigSet& tables) {
    std::vector<std::string> errors;
    std::error_code ec;
    if (!fs::is_directory(src, ec)) {
        std::cerr << src.string() << ": not a folder\n";
        return false;
    }
    for (const auto& entry : fs::directory_iterator(src, ec)) {
        if (entry.path().extension() != ".json") continue;
        if (!FindConfigClass(entry.path().stem().string()))
            errors.push_back(entry.path().string() + ": no record class is named " +
                             entry.path().stem().string());
    }
    if (ec) errors.push_back(src.string() + ": " + ec.message());

    for (const auto& cls : ConfigClasses()) {
        fs::path file = src / (std::string(cls.name) + ".json");
        std::string text;
        if (!fs::is_regular_file(file, ec) || !ReadFile(file, text)) {
            errors.push_back(file.string() + ": missing: every table needs its source");
            continue;
        }
        tables[std::string(cls.name)] = ReadJsonTable(cls, text, file.string(), errors);
    }
    // Checks on tables with records left out would only add noise.
    if (errors.empty())
        for (const auto& p : CheckConfigs(tables))
            errors.push_back(FormatConfigProblem(p, (src / (p.table + ".json")).string()));

    for (const auto& e : errors) std::cerr << e << '\n';
    if (!errors.empty()) std::cerr << errors.size() << (errors.size() == 1 ? " problem\n" : " problems\n");
    return errors.empty();
}

// Writes next to the target and renames, so a reader never sees half a table.
void WriteFile(const fs::path& file, const std::vector<uint8_t>& bytes) {
    fs::path tmp = file;
    tmp += ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) throw DataError("cannot write " + tmp.string());
    }
    fs::rename(tmp, file);
}

int Build(const fs::path& src, const fs::path& out) {
    ConfigSet tables;
    if (!LoadSources(src, tables)) return 1;
    fs::create_directories(out);
    std::string list;
    for (const auto& cls : ConfigClasses()) {
        std::string name(cls.name);
        auto bytes = EncodeTable(tables[name]);
        WriteFile(out / (name + ".bytes"), bytes);
        list += config_checksum::Line(name + ".bytes", bytes);
    }
    // Last, so that tables and list never disagree for long; the game checks each table against it.
    WriteFile(out / (std::string(config_checksum::kListName) + ".txt"),
              std::vector<uint8_t>(list.begin(), list.end()));
    return 0;
}

int Check(const fs::path& src) {
    ConfigSet tables;
    return LoadSources(src, tables) ? 0 : 1;
}

int Dump(const std::string& recordName, const fs::path& file) {
    const ConfigClass* cls = FindConfigClass(recordName);
    if (!cls) {
        std::cerr << recordName << ": no record class of that name; known:";
        for (const auto& c : ConfigClasses()) std::cerr << ' ' << c.name;
        std::cerr << '\n';
        return 2;
    }
    std::string raw;
    if (!ReadFile(file, raw)) {
        std::cerr << file.string() << ": cannot read\n";
        return 1;
    }
    std::vector<uint8_t> bytes(raw.begin(), raw.end());
    std::vector<std::shared_ptr<const BaseConfig>> records;
    std::string failure;
    int end = 0;
    try {
        end = cls->parse(bytes, records);  // the game's reader: duplicates are reported on the console
    } catch (const DataError& e) {
        failure = e.what();
    }
    std::string text;
    for (size_t i = 0; i < records.size(); ++i) {
        if (i) text += "\n\n";
        text += records[i]->ToString();
    }
    if (!text.empty()) std::cout << text << '\n';
    std::cout.flush();
    if (!failure.empty()) {
        std::cerr << file.string() << ": damaged table after " << records.size() << " records: " << failure
                  << '\n';
        return 1;
    }
    if (static_cast<size_t>(end) != bytes.size()) {
        std::cerr << file.string() << ": damaged table: " << bytes.size() - static_cast<size_t>(end)
                  << " bytes after the last record\n";
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    try {
        if (args.size() == 3 && args[0] == "build") return Build(args[1], args[2]);
        if (args.size() == 2 && args[0] == "check") return Check(args[1]);
        if (args.size() == 3 && args[0] == "dump") return Dump(args[1], args[2]);
    } catch (const std::exception& e) {
        std::cerr << "configc: " << e.what() << '\n';
        return 1;
    }
    return Usage();
}
