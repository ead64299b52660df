#pragma once
#include <optional>
#include <string>
#include <vector>

// What the command line asked for.
struct CommandLine {
    bool headless = false;
    bool help = false;
    bool version = false;
    bool logAnalytics = false;  // print every analytics event on the console
    bool verbose = false;       // the terminal shows the console's ordinary lines too
    bool frameStats = false;    // time every frame and print the figures at the end
    std::optional<int> seed;
    std::optional<std::string> now;  // "yyyy-MM-dd HH:mm:ss"
    std::optional<std::string> dataDir;
    std::optional<double> seconds;          // stop after this much game time
    std::optional<long> frames;             // stop after this many frames
    std::optional<std::string> script;      // run this test script headless
    std::optional<std::string> screenshot;  // write the frame after start-up here, then quit
    std::optional<int> autoplay;            // let the bot play this many games, headless
    std::optional<int> cards;               // the bot's cards a game: 1, 2 or 4
    std::optional<int> jobs;                // the bot's games split over this many worker processes
    bool autoDaub = false;                  // the bot plays with the auto-daub switch on
    std::optional<std::string> language;    // "en" or "cn" for this run, whatever is stored or set
    std::vector<std::string> rest;          // a subcommand and its words

    // Fills the fields; false with a message in error on a bad option.
    bool Parse(const std::vector<std::string>& args, std::string& error);
    static const char* Usage();
};
