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
    bool verbose = false;
    // Play with the settings screen's auto-daub switch on (the bot turns it on there, then leaves
    // the daubs to it); off, the bot turns the switch off and taps every glowing number itself.
    bool autoDaub = false;
    // Set (by a signal handler) to stop at the next frame; the summary then holds what was played.
    const volatile std::sig_atomic_t* interrupted = nullptr;
};

// Every field of the summary, in the order of its line of JSON: X(type, name, printf format, merge),
// where merge says how a --jobs worker's value joins the total: Sum adds, Cents and Millis add what
// was printed (to the cent, to the millisecond), First keeps the first nonzero value, Caller leaves it
// to the caller.
#define BINGO_AUTOPLAY_SUMMARY_FIELDS(X)                                    \
    X(int, games, "%d", Sum)                                                \
    X(int, cards_per_game, "%d", First)                                     \
    X(long, balls_called, "%ld", Sum)                                       \
    X(long, daubs, "%ld", Sum)                                              \
    X(long, lines_paid, "%ld", Sum)                                         \
    X(long, slot_spins, "%ld", Sum)                                         \
    X(long, wheel_spins, "%ld", Sum)                                        \
    X(long, treasure_boxes, "%ld", Sum)                                     \
    X(long, cat_taps, "%ld", Sum) /* taps on the cat button that went in */ \
    X(long, coins_won, "%ld", Sum)                                          \
    X(double, dollars_won, "%.2f", Cents)                                   \
    X(double, key_pieces_won, "%.10g", Sum)                                 \
    X(int, final_gold, "%d", Sum)                                           \
    X(double, final_dl, "%.2f", Cents)                                      \
    X(int, final_hp, "%d", Sum)                                             \
    X(double, wait_seconds, "%.3f", Millis) /* at home, short of cards */   \
    X(double, sim_seconds, "%.3f", Millis)                                  \
    X(double, wall_seconds, "%.3f", Caller)                                 \
    X(long, frames, "%ld", Sum)

// What the run did and what it paid. Money and key pieces are what arrived, summed from the
// events that credit them; the finals are the balances at the end.
struct Summary {
#define BINGO_SUMMARY_MEMBER(type, name, format, merge) type name = 0;
    BINGO_AUTOPLAY_SUMMARY_FIELDS(BINGO_SUMMARY_MEMBER)
#undef BINGO_SUMMARY_MEMBER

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
