// Test scripts are people's own text: any bytes must read as commands or be refused with the line at
// fault, never run off the end of a line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/Script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<script::Command> commands;
    std::string error;
    long lines = 1;
    for (char c : text) lines += c == '\n';
    if (!script::Parse(text, commands, error)) {
        if (error.rfind("line ", 0) != 0) std::abort();  // a refusal names its line
        return 0;
    }
    int last = 0;
    for (auto& c : commands) {
        if (c.line <= last || c.line > lines) std::abort();  // in file order, on lines that exist
        if (c.seconds < 0 || c.frames < 0) std::abort();
        bool needsPath =
            c.verb == "click" || c.verb == "drag" || c.verb == "expect-text" || c.verb == "expect-active";
        if (needsPath && c.path.empty()) std::abort();
        // A drag's points lie on its object and its time is bounded.
        if (c.verb == "drag") {
            for (float v : {c.from[0], c.from[1], c.to[0], c.to[1]})
                if (!(v >= 0 && v <= 1)) std::abort();
            if (!(c.seconds <= 60)) std::abort();
        }
        last = c.line;
    }
    return 0;
}
