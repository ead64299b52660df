#include "engine/app/Resources.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <unordered_map>

#include "engine/app/Application.h"

namespace engine {

namespace {

std::map<std::string, std::vector<uint8_t>>& Memory() {
    static std::map<std::string, std::vector<uint8_t>> m;
    return m;
}
std::unordered_map<std::type_index, std::function<std::shared_ptr<void>(const std::string&)>>& Loaders() {
    static std::unordered_map<std::type_index, std::function<std::shared_ptr<void>(const std::string&)>> m;
    return m;
}
std::map<std::pair<std::type_index, std::string>, std::shared_ptr<void>>& Cache() {
    static std::map<std::pair<std::type_index, std::string>, std::shared_ptr<void>> m;
    return m;
}

}  // namespace

bool Resources::IsSafePath(const std::string& path) {
    if (path.empty() || path.front() == '/' || path.find('\0') != std::string::npos) return false;
    std::filesystem::path p(path);
    for (auto& part : p)
        if (part == "..") return false;
    return true;
}

std::string Resources::Locate(const std::string& path, const std::vector<std::string>& exts) {
    if (!IsSafePath(path)) return {};
    std::filesystem::path base = std::filesystem::path(Application::assetPath()) / path;
    std::error_code ec;
    for (auto& ext : exts) {
        auto file = base;
        file += ext;
        if (std::filesystem::is_regular_file(file, ec)) return file.string();
    }
    return {};
}

std::optional<std::vector<uint8_t>> Resources::LoadBytes(const std::string& path,
                                                         const std::vector<std::string>& exts) {
    for (auto& ext : exts) {
        auto it = Memory().find(path + ext);
        if (it != Memory().end()) return it->second;
    }
    std::string file = Locate(path, exts);
    if (file.empty()) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool Resources::InMemory(const std::string& path, const std::string& ext) {
    return Memory().count(path + ext) != 0;
}

void Resources::AddMemoryAsset(const std::string& path, std::vector<uint8_t> bytes, const std::string& ext) {
    Memory()[path + ext] = std::move(bytes);
    Cache().clear();
}
void Resources::RemoveMemoryAsset(const std::string& path, const std::string& ext) {
    Memory().erase(path + ext);
    Cache().clear();
}
void Resources::ClearMemoryAssets() {
    Memory().clear();
    Cache().clear();
}

void Resources::RegisterLoaderTyped(std::type_index type,
                                    std::function<std::shared_ptr<void>(const std::string&)> fn) {
    Loaders()[type] = std::move(fn);
}

std::shared_ptr<void> Resources::LoadTyped(std::type_index type, const std::string& path) {
    auto key = std::make_pair(type, path);
    if (auto it = Cache().find(key); it != Cache().end()) return it->second;
    auto l = Loaders().find(type);
    if (l == Loaders().end() || !IsSafePath(path)) return nullptr;
    auto asset = l->second(path);
    if (asset) Cache()[key] = asset;
    return asset;
}

void Resources::UnloadUnusedAssets() {
    Cache().clear();
}

}  // namespace engine
