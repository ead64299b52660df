#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

namespace engine {

// Whole-file writes that never leave a torn or empty file behind, and keeping a damaged file out of
// the way instead of deleting it. POSIX only, like the rest of the engine's file handling.
class AtomicFile {
public:
    // Replaces the content of path with bytes: they go to a new file beside it, which is flushed to
    // the disk and then renamed over path in one step; the folder is synced so the rename itself
    // survives a power cut. Until the rename the old file stays whole, and a failure (or a crash)
    // leaves it untouched. A replaced file keeps its permissions; a new one is its owner's only.
    // False with the reason in why; the new file is removed then.
    static bool Replace(const std::string& path, std::span<const uint8_t> bytes, std::string& why);

    // Renames path to "<path>.broken-<yyyyMMdd-HHmmss>" (local time of the engine clock), adding
    // "-2", "-3", ... when that name is taken; an existing file is never overwritten. Returns the
    // name the file is kept under, or nothing with the reason in why.
    static std::optional<std::string> MoveAside(const std::string& path, std::string& why);

    // ---- For tests only ----
    // Called after each chunk written to the new file with the bytes written so far; returning false
    // makes that write fail as a full or broken disk would. An empty hook removes it.
    static void WriteHookForTests(std::function<bool(size_t written)> hook);
    // The size of the chunks Replace writes in (the hook's granularity).
    static constexpr size_t kChunk = 64 * 1024;
};

}  // namespace engine
