#pragma once
#include <csignal>
#include <optional>
#include <string>

namespace engine::headless {
class HeadlessDriver;
}

// The autoplay bot: plays whole games on simulated time as a diligent player would, through the
// same buttons a finger taps (hit testing, by path), and sums up what the economy paid.
namespace autoplay {

struct Options {
    int games = 1;
    int cards = 1;  // 1, 2 or 4 cards a game (a fresh install's tutorial game has one)
    // A run that changes nothing on screen or in the player's state for this long is stuck.
    double watchdogSeconds = 600;
    // One game (from its first frame to its end panel) may take this long at most.
    double gameSeconds = 3600;
    // Plain console lines go to stderr too (warnings and errors always do while echo is on).
    bool consoleLog = false;
    // Play with the settings screen's auto-daub switch on (the bot turns it on there, then leaves
    // the daubs to it); off, the bot turns the switch off and taps every glowing number itself.
    bool autoDaub = false;
    // Set (by a signal handler) to stop at the next frame; the summary then holds what was played.
    const volatile std::sig_atomic_t* interrupted = nullptr;
};

// What the run did and what it paid. Money and key pieces are what arrived, summed from the
// events that credit them; the finals are the balances at the end.
struct Summary {
    int games = 0;
    int cards_per_game = 0;
    long balls_called = 0;
    long daubs = 0;
    long lines_paid = 0;
    long slot_spins = 0;
    long wheel_spins = 0;
    long treasure_boxes = 0;
    long cat_taps = 0;  // taps on the cat button that went in
    long coins_won = 0;
    double dollars_won = 0;
    double key_pieces_won = 0;
    int final_gold = 0;
    double final_dl = 0;
    int final_hp = 0;
    double sim_seconds = 0;
    double wall_seconds = 0;
    long frames = 0;

    // One line of JSON with every field, in the order above.
    std::string ToJson() const;
    // Reads a line ToJson wrote (a worker's); nothing when a field is missing or not a number.
    static std::optional<Summary> FromJson(const std::string& line);
    // Adds another player's run: counts, winnings and balances add up (money to the cent, game time
    // to the millisecond, as printed), the card count is kept; wall_seconds is left to the caller.
    void Add(const Summary& other);
};

struct Outcome {
    Summary summary;
    bool ok = true;
    std::string error;  // why the run stopped early: a broken invariant, a stuck flow, the game quitting
    bool interrupted = false;  // stopped through Options::interrupted
};

// Plays opts.games games on the scene the start scene built (the boot already running or about to
// run on driver), stepping driver until the last game is over and the home screen shows again.
// Checks after every game that balances, cards and key pieces are in range, that no console error
// was written and that no panel the flow should have closed is still open.
Outcome Run(const Options& opts, engine::headless::HeadlessDriver& driver);

// --jobs: the games split over worker processes, each a new player in a folder of its own playing
// a seed of its own (worker k of n plays seed + k, and games / n games, the first games % n one more).
// Processes rather than threads, since the game's managers are one per process.
struct WorkerShare {
    int index = 0;
    int games = 0;
    int seed = 0;
};
// Forks the workers. In a worker it returns its share, with stdout going to the parent: the caller
// plays it as a single run. In the parent it waits for every worker, prints one merged line of JSON
// and returns nothing, with the exit status in status (0; 1 when a worker failed or was stopped).
// A SIGINT or SIGTERM to the parent goes on to the workers; the parent then prints what they played
// and ends as the signal ends a program.
// Without a seed the workers take seeds from one drawn at random.
std::optional<WorkerShare> SplitIntoWorkers(int jobs, int games, std::optional<int> seed, int& status);

}  // namespace autoplay
