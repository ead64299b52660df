#pragma once
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Debug.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"

// The game's log: three levels, an optional file in the data folder, a line cache, a forwarding
// callback and a capture of the engine's own errors. Every switch starts off.
class Log {
public:
    // (line, stack trace, log type)
    using LogCallbackHandler = std::function<void(const std::string&, const std::string&, engine::LogType)>;

    static bool EnabledInfo() { return _enabled_info; }
    static void EnabledInfo(bool on) { _enabled_info = on; }
    static bool EnabledWaring() { return _enabled_waring; }
    static void EnabledWaring(bool on) { _enabled_waring = on; }
    static bool EnabledError() { return _enabled_error; }
    static void EnabledError(bool on) { _enabled_error = on; }
    static bool LogCallback() { return _log_callback; }
    static void LogCallback(bool on) { _log_callback = on; }
    static bool UseUlog() { return _use_ulog; }
    static void UseUlog(bool on) { _use_ulog = on; }
    static int CacheSize() { return _cache_size; }
    static void CacheSize(int size) { _cache_size = size; }
    static const std::string& LogFileName() { return _logFileName; }
    static void LogFileName(const std::string& name) { _logFileName = name; }

    static bool WriteLog() { return _writeLog; }
    // Opens (expanding the name pattern) or closes the log file. File errors are thrown to the caller.
    static void WriteLog(bool on);

    // target is accepted for the callers' convenience and not used.
    static void Info(std::string_view obj, const engine::Object* target = nullptr);
    static void Waring(std::string_view obj, const engine::Object* target = nullptr);
    static void Error(std::string_view obj, const engine::Object* target = nullptr);
    static void Debug(std::string_view obj, const engine::Object* target = nullptr);

    static void Initialize();
    static void Destroy();
    static void RegisterLogCallback(LogCallbackHandler callback);

    // ---- For tests only ----
    // Back to the initial state: file closed, capture removed, callbacks dropped, every switch off.
    static void ResetForTests();
    // The cache's text, or nothing when no cache exists.
    static std::optional<std::string> CacheForTests() { return _cache; }

private:
    static void Print(std::string_view obj, const char* tag, engine::LogType type);
    static void _LogMessageReceive(const std::string& condition, const std::string& stackTrace,
                                   engine::LogType type);
    static std::string Line(std::string_view tag, std::string_view message);
    static void AddToCache(const std::string& text);
    static void WriteCache(const std::string& fallback);

    static inline std::string _logFileName = "name_game_log_T.txt";
    static inline bool _writeLog = false;
    static inline std::unique_ptr<std::fstream> _writeStream;
    static inline std::string _logPath;  // where _writeStream points, for error messages
    static inline std::optional<std::string> _cache;
    static inline int _cache_size = 0;
    static inline bool _enabled_info = false;
    static inline bool _enabled_waring = false;
    static inline bool _enabled_error = false;
    static inline bool _log_callback = false;
    static inline engine::Event<const std::string&, const std::string&, engine::LogType> _logCallback;
    static inline bool _use_ulog = false;
    static inline bool _initialize = false;
    static inline engine::Event<const std::string&, const std::string&, engine::LogType>::Token _capture;
};
