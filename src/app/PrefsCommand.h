#pragma once
#include <cstdio>
#include <string>
#include <vector>

// `bingo prefs list|get|set|clear`: reads and edits the player's preference store in the data folder.
// words are those after "prefs". Returns the exit code: 0 done, 1 absent key or a store that cannot
// be used, 2 bad usage.
int RunPrefsCommand(const std::vector<std::string>& words, std::FILE* out, std::FILE* err);
const char* PrefsUsage();
// Every entry of the open store as key<TAB>type<TAB>value lines, sorted by key (what `list` prints).
void PrintPrefsList(std::FILE* out);
