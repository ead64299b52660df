#pragma once
#include <string>

// The game's log file: every console line of a run, the game's own debug lines with them, is kept
// in game_log.txt in the data folder (begun afresh at each start, readable by its owner only), so
// that the terminal can keep to warnings and errors.
namespace gamelog {

inline constexpr const char* kFileName = "game_log.txt";

// Opens the file and starts copying the console into it; false with the reason when it cannot, and
// the game then runs without it.
bool Open(std::string& why);
// Stops copying and closes the file.
void Close();

}  // namespace gamelog
