/*
 * Maps a class's full name to a file inside the store's folder and creates that folder on demand.
 */
#include "data/SerializeData.h"

#include <filesystem>

#include "data/DataError.h"

SerializeData& SerializeData::InstanceSD() {
    static SerializeData instance;
    return instance;
}

bool SerializeData::IsExistFile(const std::string& file) const {
    std::error_code ec;
    return std::filesystem::is_regular_file(file, ec);
}

std::string SerializeData::FileFor(std::string_view typeName) const {
    std::string name;
    for (size_t i = 0; i < typeName.size(); ++i) {
        // Both colons are consumed, the second by the extra increment, so game::Config becomes
        // game.Config.
        if (typeName.compare(i, 2, "::") == 0) {
            name += '.';
            ++i;
        } else {
            name += typeName[i];
        }
    }
    return (std::filesystem::path(_folder) / name).string();
}

void SerializeData::MakeFolder() const {
    // A folder that already exists is no error, so this can run before each write.
    std::error_code ec;
    std::filesystem::create_directories(_folder, ec);
    if (ec) throw DataError("cannot create " + _folder + ": " + ec.message());
}
