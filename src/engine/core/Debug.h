#pragma once
#include <string>
#include <string_view>

#include "engine/core/EnumTraits.h"
#include "engine/core/Event.h"

namespace engine {

// The engine's message kinds, with the engine's values.
enum class LogType { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 };

// The member's name ("Warning"); "Log" for a value without a member.
const char* LogTypeName(LogType type);

// The console. Every message goes to the message event (a host may capture it) and, when echo is on,
// to standard error: warnings and errors always, ordinary messages only while EchoLog is on too.
class Debug {
public:
    static void Log(std::string_view message);
    static void LogWarning(std::string_view message);
    static void LogError(std::string_view message);
    static void LogAssertion(std::string_view message);
    static void LogException(std::string_view message, std::string_view stackTrace = {});
    static void Write(LogType type, std::string_view message, std::string_view stackTrace = {});

    // (message, stack trace, type)
    static Event<const std::string&, const std::string&, LogType>& messageReceived();

    static void SetEcho(bool on);
    static bool Echo();
    // Whether ordinary messages (LogType::Log) are echoed as well; on until a host says otherwise.
    static void SetEchoLog(bool on);
    static bool EchoLog();
};

}  // namespace engine

BINGO_ENUM_NAMES(engine::LogType, {"Error", engine::LogType::Error}, {"Assert", engine::LogType::Assert},
                 {"Warning", engine::LogType::Warning}, {"Log", engine::LogType::Log},
                 {"Exception", engine::LogType::Exception});
