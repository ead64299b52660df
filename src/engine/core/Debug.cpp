#include "engine/core/Debug.h"

#include <cstdio>

namespace engine {

namespace {
bool g_echo = true;
bool g_echoLog = true;
}

const char* LogTypeName(LogType type) {
    auto name = EnumMemberName(type);
    return name ? name->data() : "Log";
}

Event<const std::string&, const std::string&, LogType>& Debug::messageReceived() {
    static Event<const std::string&, const std::string&, LogType> event;
    return event;
}

void Debug::Write(LogType type, std::string_view message, std::string_view stackTrace) {
    std::string msg(message), trace(stackTrace);
    if (g_echo) {
        if (type == LogType::Log) {
            if (g_echoLog) std::fprintf(stderr, "%s\n", msg.c_str());
        } else
            std::fprintf(stderr, "[%s] %s\n", LogTypeName(type), msg.c_str());
    }
    messageReceived().Invoke(msg, trace, type);
}

void Debug::Log(std::string_view message) {
    Write(LogType::Log, message);
}
void Debug::LogWarning(std::string_view message) {
    Write(LogType::Warning, message);
}
void Debug::LogError(std::string_view message) {
    Write(LogType::Error, message);
}
void Debug::LogAssertion(std::string_view message) {
    Write(LogType::Assert, message);
}
void Debug::LogException(std::string_view message, std::string_view stackTrace) {
    Write(LogType::Exception, message, stackTrace);
}

void Debug::SetEcho(bool on) {
    g_echo = on;
}
bool Debug::Echo() {
    return g_echo;
}
void Debug::SetEchoLog(bool on) {
    g_echoLog = on;
}
bool Debug::EchoLog() {
    return g_echoLog;
}

}  // namespace engine
