// The command line is outside input: any words (the input split at NUL bytes) must parse or be
// refused with a message, and what parses must hold only sound values: finite, bounded times, a
// card count of 1, 2 or 4, a game count in range, a --now that reads as a date; and no option may
// be given twice.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "engine/core/DateTime.h"

namespace {
void Check(bool ok) {
    if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> args(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            args.emplace_back();
        else
            args.back() += static_cast<char>(data[i]);
    }
    CommandLine cl;
    std::string error;
    if (!cl.Parse(args, error)) {
        Check(!error.empty());
        return 0;
    }
    if (cl.seconds) Check(std::isfinite(*cl.seconds) && *cl.seconds >= 0 && *cl.seconds <= 7 * 86400.0);
    if (cl.frames) Check(*cl.frames >= 0 && *cl.frames <= 7L * 86400 * 60);
    if (cl.autoplay) Check(*cl.autoplay >= 1 && *cl.autoplay <= 1'000'000);
    if (cl.cards) Check(cl.autoplay && (*cl.cards == 1 || *cl.cards == 2 || *cl.cards == 4));
    if (cl.now) Check(engine::DateTime::Parse(*cl.now).has_value());
    if (cl.dataDir) Check(!cl.dataDir->empty());
    if (cl.script) Check(!cl.script->empty() && !cl.screenshot && !cl.frames && !cl.seconds);
    // The same words after one more --seed, --now or --headless (options no other one rules out)
    // parse exactly when the words did not already give it.
    struct Extra {
        std::vector<std::string> words;
        bool given;
    };
    for (auto& [words, given] :
         {Extra{{"--seed", "0"}, cl.seed.has_value()},
          Extra{{"--now", "2026-03-04 10:00:00"}, cl.now.has_value()}, Extra{{"--headless"}, cl.headless}}) {
        std::vector<std::string> more = words;
        more.insert(more.end(), args.begin(), args.end());
        CommandLine again;
        std::string why;
        Check(again.Parse(more, why) != given);
    }
    return 0;
}
