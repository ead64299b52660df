#include "app/PrefsCommand.h"

#include <charconv>
#include <cmath>
#include <string>

#include "engine/app/Application.h"
#include "engine/core/Charconv.h"
#include "engine/storage/FolderLock.h"
#include "engine/storage/PlayerPrefs.h"

using engine::PlayerPrefs;
using engine::PrefEntry;
using engine::PrefType;

namespace {

template <class T>
bool ParseWhole(const std::string& text, T& out) {
    const char* last = text.data() + text.size();
    auto [p, ec] = engine::FromChars(text.data(), last, out);
    return ec == std::errc() && p == last && !text.empty();
}

// Floats in the shortest form that reads back as the same float: 1.5, 0.05.
std::string FormatValue(const PrefEntry& e) {
    if (auto* i = std::get_if<int>(&e.value)) return std::to_string(*i);
    if (auto* f = std::get_if<float>(&e.value)) {
        char buf[64];
        auto [p, ec] = engine::ToChars(buf, buf + sizeof buf, *f);
        return std::string(buf, ec == std::errc() ? p : buf);
    }
    return std::get<std::string>(e.value);
}

// One entry per line whatever the text holds: backslash, tab and line breaks are escaped.
std::string Escaped(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            // The backslash must be escaped as well, or a text holding a backslash and an n would
            // print just like one holding a line break.
            case '\\':
                out += "\\\\";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Writes by length rather than as a format or a C string, so percent signs and zero bytes in a
// stored text come out as they are.
void Print(std::FILE* out, const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), out);
}

// Returns the exit status for bad words, so callers can end with it in one statement.
int Usage(std::FILE* err) {
    std::fputs(PrefsUsage(), err);
    return 2;
}

// Has to succeed before any entry is read or changed; on false the message is already written and
// the caller only picks the exit status.
bool OpenStore(std::FILE* err) {
    const std::string dir = engine::Application::persistentDataPath();
    if (PlayerPrefs::Open(dir)) return true;
    std::fprintf(err, "bingo prefs: cannot open the preference store in %s\n", dir.c_str());
    return false;
}

// Changes wait for the game to close: it would not see them and would overwrite them. Reads work
// beside it.
bool LockForWriting(std::FILE* err) {
    const std::string dir = engine::Application::persistentDataPath();
    // A holder still 0 after a busy result means the process is not known, and the message says
    // so.
    pid_t holder = 0;
    std::string why;
    switch (engine::FolderLock::Acquire(dir, holder, why)) {
        case engine::FolderLock::Result::Taken:
            return true;
        case engine::FolderLock::Result::Busy:
            std::fprintf(
                err,
                "bingo prefs: the data folder %s is in use by a running game (process %s); close it first\n",
                dir.c_str(), holder ? std::to_string(holder).c_str() : "unknown");
            return false;
        case engine::FolderLock::Result::Failed:
            break;
    }
    std::fprintf(err, "bingo prefs: cannot use the data folder %s: %s\n", dir.c_str(), why.c_str());
    return false;
}

}  // namespace

const char* PrefsUsage() {
    return "usage: bingo prefs [--data-dir DIR] list|get KEY|set KEY int|float|string VALUE|clear\n"
           "  list                  print every entry as key<TAB>type<TAB>value, sorted by key\n"
           "  get KEY               print the value of KEY (exit 1 when there is none)\n"
           "  set KEY TYPE VALUE    store VALUE under KEY as an int, a float or a string\n"
           "  clear                 delete every entry\n";
}

// Reads the store as it stands, so it must be open already. With key and text both escaped, the
// only bare tabs in a line are the two separators.
void PrintPrefsList(std::FILE* out) {
    for (auto& e : PlayerPrefs::Entries())
        Print(out,
              Escaped(e.key) + "\t" + engine::PrefTypeName(e.type()) + "\t" + Escaped(FormatValue(e)) + "\n");
}

int RunPrefsCommand(const std::vector<std::string>& words, std::FILE* out, std::FILE* err) {
    if (words.empty()) return Usage(err);
    const std::string& verb = words[0];
    // The words after the verb; the empty case has returned above, so the subtraction cannot wrap
    // around.
    const size_t args = words.size() - 1;

    if (verb == "list" && args == 0) {
        if (!OpenStore(err)) return 1;
        PrintPrefsList(out);
        return 0;
    }
    if (verb == "get" && args == 1) {
        if (!OpenStore(err)) return 1;
        auto e = PlayerPrefs::Find(words[1]);
        // A missing key prints nothing and shows only in the exit status, so a shell script can
        // tell it from an empty string, which prints a bare line break.
        if (!e) return 1;
        // The value goes out unescaped, unlike in the list, so a text with line breaks spans
        // several lines.
        Print(out, FormatValue(*e) + "\n");
        return 0;
    }
    if (verb == "set" && args == 3) {
        const std::string &key = words[1], &type = words[2], &text = words[3];
        // The value is parsed before the lock is taken, so a bad one ends with 2 and leaves the
        // store as it was.
        int i = 0;
        float f = 0;
        if (type == "int") {
            if (!ParseWhole(text, i)) {
                std::fprintf(err, "bingo prefs: '%s' is not a whole number in the int range\n", text.c_str());
                return 2;
            }
        } else if (type == "float") {
            // No NaN or infinity: no balance or counter can hold one.
            if (!ParseWhole(text, f) || !std::isfinite(f)) {
                std::fprintf(err, "bingo prefs: '%s' is not a finite number in the float range\n",
                             text.c_str());
                return 2;
            }
        } else if (type != "string") {
            std::fprintf(err, "bingo prefs: the type is int, float or string, not '%s'\n", type.c_str());
            return Usage(err);
        }
        // The order matters: the store is opened for a change only once the lock is held. If the
        // lock is refused, || skips the opening.
        if (!LockForWriting(err) || !OpenStore(err)) return 1;
        bool ok = type == "int"     ? PlayerPrefs::SetInt(key, i)
                  : type == "float" ? PlayerPrefs::SetFloat(key, f)
                                    : PlayerPrefs::SetString(key, text);
        return ok ? 0 : 1;
    }
    if (verb == "clear" && args == 0) {
        if (!LockForWriting(err) || !OpenStore(err)) return 1;
        return PlayerPrefs::DeleteAll() ? 0 : 1;
    }
    // Reached by an unknown verb and by a known one with the wrong number of words, such as "get"
    // without a key.
    return Usage(err);
}
