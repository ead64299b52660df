#include "app/CommandLine.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "engine/core/Charconv.h"
#include "engine/core/DateTime.h"

namespace {

// Enough for any soak; a typo of extra digits is refused rather than run for days.
constexpr int kMaxAutoplayGames = 1'000'000;
// More workers than any machine here has cores, fewer than would exhaust its processes.
constexpr int kMaxJobs = 1024;
// A week of game time at most: a stop condition must come.
constexpr double kMaxSeconds = 7 * 86400.0;
// The same week counted in frames at 60 a second: 7 * 86400 * 60 = 36,288,000. The L keeps the
// product in long.
constexpr long kMaxFrames = 7L * 86400 * 60;

template <class T>
bool ParseNumber(const std::string& text, T& out) {
    auto* first = text.data();
    auto* last = text.data() + text.size();
    auto [p, ec] = engine::FromChars(first, last, out);
    return ec == std::errc() && p == last && first != last;
}

// Plain decimals only ("90", "2.5", ".5"): no sign, exponent, hex, infinity or NaN, and at most
// kMaxSeconds, so a stop condition always comes.
bool ParseSeconds(const std::string& text, double& out) {
    size_t digits = 0, dots = 0;
    for (char c : text) {
        if (c >= '0' && c <= '9')
            ++digits;
        else if (c == '.' && ++dots == 1)
            continue;
        else
            return false;
    }
    if (digits == 0 || digits > 32) return false;
    auto [p, ec] = engine::FromChars(text.data(), text.data() + text.size(), out, std::chars_format::fixed);
    return ec == std::errc() && p == text.data() + text.size() && std::isfinite(out) && out >= 0 &&
           out <= kMaxSeconds;
}

}  // namespace

const char* CommandLine::Usage() {
    return "usage: bingo [options]\n"
           "  --headless            run without a window\n"
           "  --script FILE         run a test script without a window (see README: script mode);\n"
           "                        exit 0 when every check passes, 1 when one fails, 2 on a bad script\n"
           "  --screenshot FILE     write the frame after start-up as a PNG (after --frames or\n"
           "                        --seconds, else after three seconds of game time, past the\n"
           "                        loading screen), then quit\n"
           "  --autoplay N          let the bot play N games without a window, on simulated time, and\n"
           "                        print a JSON summary; exit 1 when an invariant broke (see README)\n"
           "  --cards 1|2|4         the bot's cards a game (default 1)\n"
           "  --auto-daub           the bot plays with the settings screen's auto-daub switch on\n"
           "  --jobs N              split the bot's games over N worker processes, each a new player\n"
           "                        on seed S+k; prints one merged summary\n"
           "  --seed N              seed the random generator, so a run repeats exactly\n"
           "  --now \"yyyy-MM-dd HH:mm:ss\"  start the clock at this local time\n"
           "  --data-dir DIR        keep the player's data in DIR\n"
           "  --language en|cn      the game's language for this run, over the player's choice and\n"
           "                        the system's (the choice stays as it was)\n"
           "  --seconds S           stop after S seconds of game time\n"
           "  --frames N            stop after N frames\n"
           "  --log-analytics       print every analytics event on the console\n"
           "  --verbose             print the game's log lines on the console too, not only its\n"
           "                        warnings and errors (the data folder's game_log.txt has them all)\n"
           "  --frame-stats         time every frame (headless: painted as a window would) and print\n"
           "                        the percentiles and a histogram on stderr at the end\n"
           "  --version             print the version\n"
           "  --help                print this text\n"
           "  --                    the words after it are not options\n"
           "commands:\n"
           "  prefs list|get|set|clear  read and edit the player's preference store (bingo prefs for more)\n";
}

bool CommandLine::Parse(const std::vector<std::string>& args, std::string& error) {
    // An option given twice is a mistake either way: which one was meant cannot be known.
    std::vector<std::string> given;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a != "--" && (a.rfind("--", 0) == 0 || a == "-h")) {
            const std::string name = a == "-h" ? "--help" : a;
            if (std::find(given.begin(), given.end(), name) != given.end()) {
                error = name + " is given more than once";
                return false;
            }
            given.push_back(name);
        }
        auto value = [&](const char* what) -> const std::string* {
            if (i + 1 >= args.size()) {
                error = a + " needs " + what;
                return nullptr;
            }
            return &args[++i];
        };
        if (a == "--headless") {
            headless = true;
        } else if (a == "--help" || a == "-h") {
            help = true;
        } else if (a == "--version") {
            version = true;
        } else if (a == "--log-analytics") {
            logAnalytics = true;
        } else if (a == "--verbose") {
            verbose = true;
        } else if (a == "--frame-stats") {
            frameStats = true;
        } else if (a == "--seed") {
            auto* v = value("a whole number");
            int n = 0;
            if (!v) return false;
            if (!ParseNumber(*v, n)) return error = "--seed needs a whole number, not '" + *v + "'", false;
            seed = n;
        } else if (a == "--now") {
            auto* v = value("a time \"yyyy-MM-dd HH:mm:ss\"");
            if (!v) return false;
            if (!engine::DateTime::Parse(*v))
                return error = "--now needs a time \"yyyy-MM-dd HH:mm:ss\", not '" + *v + "'", false;
            now = *v;
        } else if (a == "--data-dir") {
            auto* v = value("a folder");
            if (!v) return false;
            if (v->empty()) return error = "--data-dir needs a folder", false;
            dataDir = *v;
        } else if (a == "--language") {
            auto* v = value("en or cn");
            if (!v) return false;
            if (*v != "en" && *v != "cn") return error = "--language needs en or cn, not '" + *v + "'", false;
            language = *v;
        } else if (a == "--seconds") {
            auto* v = value("a number of seconds");
            double s = 0;
            if (!v) return false;
            if (!ParseSeconds(*v, s))
                return error = "--seconds needs a number of seconds from 0 to " +
                               std::to_string(long(kMaxSeconds)) + ", not '" + *v + "'",
                       false;
            seconds = s;
        } else if (a == "--frames") {
            auto* v = value("a number of frames");
            long n = 0;
            if (!v) return false;
            if (!ParseNumber(*v, n) || n < 0 || n > kMaxFrames)
                return error = "--frames needs a number of frames from 0 to " + std::to_string(kMaxFrames) +
                               ", not '" + *v + "'",
                       false;
            frames = n;
        } else if (a == "--script" || a == "--screenshot") {
            auto* v = value("a file");
            if (!v) return false;
            if (v->empty()) return error = a + " needs a file", false;
            (a == "--script" ? script : screenshot) = *v;
        } else if (a == "--autoplay") {
            auto* v = value("a number of games");
            int n = 0;
            if (!v) return false;
            if (!ParseNumber(*v, n) || n < 1 || n > kMaxAutoplayGames)
                return error = "--autoplay needs a number of games from 1 to " +
                               std::to_string(kMaxAutoplayGames) + ", not '" + *v + "'",
                       false;
            autoplay = n;
        } else if (a == "--cards") {
            auto* v = value("1, 2 or 4");
            int n = 0;
            if (!v) return false;
            if (!ParseNumber(*v, n) || (n != 1 && n != 2 && n != 4))
                return error = "--cards needs 1, 2 or 4, not '" + *v + "'", false;
            cards = n;
        } else if (a == "--jobs") {
            auto* v = value("a number of workers");
            int n = 0;
            if (!v) return false;
            if (!ParseNumber(*v, n) || n < 1 || n > kMaxJobs)
                return error = "--jobs needs a number of workers from 1 to " + std::to_string(kMaxJobs) +
                               ", not '" + *v + "'",
                       false;
            jobs = n;
        } else if (a == "--auto-daub") {
            autoDaub = true;
        } else if (a == "--") {
            rest.insert(rest.end(), args.begin() + static_cast<long>(i) + 1, args.end());
            break;
        } else if (a.rfind("--", 0) == 0) {
            error = "unknown option " + a;
            return false;
        } else {
            rest.push_back(a);
        }
    }
    if (cards && !autoplay) {
        error = "--cards is the bot's card count: it goes with --autoplay";
        return false;
    }
    if (frameStats && autoplay) {
        error = "--frame-stats times painted frames, and the bot paints none: not with --autoplay";
        return false;
    }
    if (autoDaub && !autoplay) {
        error = "--auto-daub is the bot's way to play: it goes with --autoplay";
        return false;
    }
    if (jobs && !autoplay) {
        error = "--jobs splits the bot's games: it goes with --autoplay";
        return false;
    }
    if (jobs && *jobs > 1 && dataDir) {
        error = "--jobs plays new players, each in a folder of its own: no --data-dir with it";
        return false;
    }
    if (autoplay && (script || screenshot || frames || seconds)) {
        error = "--autoplay keeps its own time: no --script, --screenshot, --frames or --seconds with it";
        return false;
    }
    if (script && (screenshot || frames || seconds)) {
        error = "--script keeps its own time and pictures: no --screenshot, --frames or --seconds with it";
        return false;
    }
    return true;
}
