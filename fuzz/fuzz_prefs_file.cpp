// Opens the preference store over a database file made of arbitrary bytes. The store must either load
// it or move it aside and start fresh; a crash, a sanitizer report or an inconsistent store (abort)
// is a bug.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Debug.h"
#include "engine/storage/PlayerPrefs.h"

using engine::PlayerPrefs;
namespace fs = std::filesystem;

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

// One folder for the whole run, removed at exit. In memory when the system has a RAM file system:
// the store syncs every change to disk, which on a real disk holds each input for tens of
// milliseconds.
struct Folder {
    fs::path path;
    Folder() {
        std::error_code ec;
        fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
        std::string tmpl = (base / "bingo_fuzz_prefs_XXXXXX").string();
        Check(mkdtemp(tmpl.data()) != nullptr);
        path = tmpl;
        engine::Debug::SetEcho(false);
    }
    ~Folder() {
        PlayerPrefs::Close();
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Folder folder;
    const fs::path& dir = folder.path;
    for (auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
    std::ofstream(dir / PlayerPrefs::kFileName, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    Check(PlayerPrefs::Open(dir.string()));
    auto entries = PlayerPrefs::Entries();
    for (size_t i = 0; i < entries.size(); ++i) {
        const auto& e = entries[i];
        Check(i == 0 || entries[i - 1].key < e.key);
        Check(PlayerPrefs::HasKey(e.key));
        auto found = PlayerPrefs::Find(e.key);
        Check(found && found->type() == e.type());
        switch (e.type()) {
            case engine::PrefType::Int:
                Check(PlayerPrefs::GetString(e.key, "x").empty());
                break;
            case engine::PrefType::Float:
                Check(PlayerPrefs::GetInt(e.key, 1) == 0);
                break;
            case engine::PrefType::String:
                Check(PlayerPrefs::GetFloat(e.key, 1.0f) == 0.0f);
                break;
        }
    }
    // Whatever was loaded, the store must take a change and keep it.
    if (PlayerPrefs::SetInt("fuzz", 1) && PlayerPrefs::DeleteKey(entries.empty() ? "none" : entries[0].key)) {
        PlayerPrefs::Close();
        Check(PlayerPrefs::Open(dir.string()));
        Check(PlayerPrefs::GetInt("fuzz") == 1);
    }
    PlayerPrefs::Close();
    return 0;
}
