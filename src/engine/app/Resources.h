#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

namespace engine {

// Loading of shipped assets by resource path ("Configs/AwardConfig", "UI/HomePanel"). A path names a
// file under the asset folder without its extension; each kind of asset has its extensions. A missing
// resource loads as empty. Assets put in memory (tests, generated content) win over files.
class Resources {
public:
    // The raw bytes of the first existing file path + ext (for each ext in order), or nothing.
    static std::optional<std::vector<uint8_t>> LoadBytes(const std::string& path,
                                                         const std::vector<std::string>& exts = {".bytes"});
    // The file a resource path resolves to, or empty when there is none.
    static std::string Locate(const std::string& path, const std::vector<std::string>& exts);

    // Puts bytes in memory under a path (and extension), ahead of any file.
    static void AddMemoryAsset(const std::string& path, std::vector<uint8_t> bytes,
                               const std::string& ext = ".bytes");
    static void RemoveMemoryAsset(const std::string& path, const std::string& ext = ".bytes");
    static bool InMemory(const std::string& path, const std::string& ext = ".bytes");
    static void ClearMemoryAssets();

    // Typed loading with a cache per type and path. A loader turns a path into an asset (null: none).
    template <class T>
    static std::shared_ptr<T> Load(const std::string& path) {
        return std::static_pointer_cast<T>(LoadTyped(typeid(T), path));
    }
    template <class T>
    static void RegisterLoader(std::function<std::shared_ptr<T>(const std::string& path)> loader) {
        RegisterLoaderTyped(typeid(T),
                            [loader](const std::string& p) -> std::shared_ptr<void> { return loader(p); });
    }
    static void UnloadUnusedAssets();  // empties the typed cache

    // A resource path is relative and never climbs out of the asset folder.
    static bool IsSafePath(const std::string& path);

private:
    static std::shared_ptr<void> LoadTyped(std::type_index type, const std::string& path);
    static void RegisterLoaderTyped(std::type_index type,
                                    std::function<std::shared_ptr<void>(const std::string&)> fn);
};

}  // namespace engine
