#include "core/Log.h"

#include <filesystem>
#include <stdexcept>
#include <utility>

#include "engine/app/Application.h"
#include "engine/core/DateTime.h"

namespace {

// The search resumes behind the inserted text, so a replacement that itself contains `from` is not
// expanded again and the loop ends. `from` must not be empty, because an empty string matches at
// every position.
std::string ReplaceAll(std::string text, std::string_view from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The log file always lands in the data folder itself, whatever the pattern or product name hold.
void CheckFileName(const std::string& name) {
    // A product name such as "A/B" would otherwise turn the expanded pattern into a path through
    // another folder.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
        name.find('\0') != std::string::npos)
        throw std::runtime_error("Log: '" + name + "' is not a plain file name");
}

}  // namespace

// Line("Info", "ready") at 14:05:09 gives "[14:05:09] [Info] ready". There is no newline; the
// callers add it for the cache and the file.
std::string Log::Line(std::string_view tag, std::string_view message) {
    // Appended piece by piece: g++ 12 at -O3 warns falsely (-Wrestrict) on "[" + std::string.
    const std::string time = engine::Clock::Now().ToString("HH:mm:ss");
    std::string line;
    line.reserve(time.size() + tag.size() + message.size() + 5);
    line += '[';
    line += time;
    line += "] [";
    line += tag;
    line += "] ";
    line += message;
    return line;
}

void Log::Info(std::string_view obj, const engine::Object*) {
    if (_enabled_info) Print(obj, "Info", engine::LogType::Log);
}

void Log::Waring(std::string_view obj, const engine::Object*) {
    if (_enabled_waring) Print(obj, "Warring", engine::LogType::Warning);
}

void Log::Error(std::string_view obj, const engine::Object*) {
    if (_enabled_error) Print(obj, "Error", engine::LogType::Error);
}

void Log::Debug(std::string_view, const engine::Object*) {}

void Log::Print(std::string_view obj, const char* tag, engine::LogType type) {
    // An ordinary console message: the capture ignores that type, so the echo never comes back here.
    if (_use_ulog) engine::Debug::Log(obj);
    std::string line = Line(tag, obj);
    if (_log_callback && !_logCallback.Empty()) _logCallback.Invoke(line, std::string(), type);
    // Cached first, because WriteCache writes the whole cache when there is one and needs its
    // argument only when there is none.
    AddToCache(line + "\n");
    WriteCache(line + "\n");
}

void Log::_LogMessageReceive(const std::string& condition, const std::string& stackTrace,
                             engine::LogType type) {
    // Errors, asserts and exceptions pass whatever _enabled_error says; that switch governs only
    // Log::Error.
    if (type != engine::LogType::Error && type != engine::LogType::Assert &&
        type != engine::LogType::Exception)
        return;
    std::string line = Line(engine::LogTypeName(type), condition);
    // Callbacks see an exception as type Error, but the tag inside the line still comes from the
    // original type.
    if (_log_callback && !_logCallback.Empty())
        _logCallback.Invoke(line, stackTrace,
                            type == engine::LogType::Exception ? engine::LogType::Error : type);
    std::string text = line + "\n" + stackTrace + "\n";
    AddToCache(text);
    WriteCache(text);
}

void Log::AddToCache(const std::string& text) {
    if (!_cache) return;
    // The limit is tested before appending, so the cache can exceed it by one entry. With a limit
    // of 100, a cache of 90 characters takes 40 more and holds 130; the next call clears it first.
    // At 0 or below, only the newest entry stays.
    if (_cache->size() > static_cast<size_t>(_cache_size < 0 ? 0 : _cache_size)) _cache->clear();
    *_cache += text;
}

// Without a cache (no Initialize) the new text goes to the file directly rather than being lost.
void Log::WriteCache(const std::string& fallback) {
    if (!_writeStream) return;
    // With a cache, lines gathered before the file was opened are written along with the next
    // message.
    const std::string& text = _cache ? *_cache : fallback;
    _writeStream->write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!*_writeStream) throw std::runtime_error("Log: cannot write " + _logPath);
    // Cleared only after the write succeeded, so a write that throws leaves the text in the cache.
    if (_cache) _cache->clear();
    _writeStream->flush();
    if (!*_writeStream) throw std::runtime_error("Log: cannot write " + _logPath);
}

void Log::WriteLog(bool on) {
    if (on == _writeLog) return;
    if (on) {
        if (_writeStream) {
            _writeStream->close();
            _writeStream.reset();
        }
        std::string name = ReplaceAll(_logFileName, "name", engine::Application::productName());
        name = ReplaceAll(name, "T", engine::Clock::Now().ToString("yy_M_d_hh_mm"));
        // The expanded name replaces the pattern, so LogFileName() reports the actual file name
        // from here on.
        _logFileName = name;
        CheckFileName(name);
        std::string path = engine::Application::persistentDataPath() + "/" + name;
        // A file that does not exist is no error here; remove just returns false.
        std::filesystem::remove(path);  // throws, naming the path, when it cannot
        auto stream = std::make_unique<std::fstream>(
            path, std::ios::in | std::ios::out | std::ios::trunc | std::ios::binary);
        if (!stream->is_open()) throw std::runtime_error("Log: cannot create " + path);
        // The members change only once the file is open, so a failed opening leaves _writeLog
        // false and the call can be repeated.
        _writeStream = std::move(stream);
        _logPath = std::move(path);
        _writeLog = true;
    } else {
        _writeLog = false;
        if (!_writeStream) return;
        // Moved into a local so that _writeStream is already empty if the check below throws;
        // logging is then off either way.
        auto stream = std::move(_writeStream);
        stream->flush();
        bool ok = static_cast<bool>(*stream);
        stream->close();
        if (!ok || stream->fail()) throw std::runtime_error("Log: cannot write " + _logPath);
    }
}

// Repeated calls do nothing, which keeps the capture from being registered twice and engine errors
// from being logged twice.
void Log::Initialize() {
    if (_initialize) return;
    _cache.emplace();
    _capture = engine::Debug::messageReceived() += &Log::_LogMessageReceive;
    _initialize = true;
}

void Log::Destroy() {
    if (!_initialize) return;
    // The capture goes before the file is closed, so it is removed even when WriteLog(false)
    // throws.
    if (_capture) {
        engine::Debug::messageReceived() -= _capture;
        _capture = {};
    }
    WriteLog(false);
}

// Handlers add up, and they are invoked only while the LogCallback switch is on.
void Log::RegisterLogCallback(LogCallbackHandler callback) {
    _logCallback += std::move(callback);
}

void Log::ResetForTests() {
    if (_capture) engine::Debug::messageReceived() -= _capture;
    _capture = {};
    // Closed directly rather than through WriteLog(false), which would throw on a failed write.
    if (_writeStream) _writeStream->close();
    _writeStream.reset();
    _logPath.clear();
    _logCallback.Clear();
    _cache.reset();
    _logFileName = "name_game_log_T.txt";
    _writeLog = false;
    _cache_size = 0;
    _enabled_info = _enabled_waring = _enabled_error = false;
    _log_callback = false;
    _use_ulog = false;
    _initialize = false;
}
