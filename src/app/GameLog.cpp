#include "app/GameLog.h"

#include <sys/stat.h>

#include <cstdio>
#include <exception>

#include "core/Log.h"
#include "engine/app/Application.h"
#include "engine/core/Debug.h"

namespace gamelog {

namespace {

engine::Event<const std::string&, const std::string&, engine::LogType>::Token g_copy;

// A log that cannot be written (a full disk) stops; the game goes on.
void Stop(const std::exception& e) {
    try {
        Log::WriteLog(false);
    } catch (const std::exception&) {
    }
    std::fprintf(stderr, "bingo: the game log stopped: %s\n", e.what());
}

void Copy(const std::string& message, const std::string&, engine::LogType type) {
    if (!Log::WriteLog()) return;
    try {
        if (type == engine::LogType::Log)
            Log::Info(message);
        else if (type == engine::LogType::Warning)
            Log::Waring(message);
        else
            Log::Error(message);
    } catch (const std::exception& e) {
        Stop(e);
    }
}

}  // namespace

bool Open(std::string& why) {
    Log::LogFileName(kFileName);
    Log::EnabledInfo(true);
    Log::EnabledWaring(true);
    Log::EnabledError(true);
    try {
        Log::WriteLog(true);
    } catch (const std::exception& e) {
        why = e.what();
        return false;
    }
    // The data folder's files are its owner's alone, whatever the umask made of this one.
    ::chmod((engine::Application::persistentDataPath() + "/" + kFileName).c_str(), 0600);
    g_copy = engine::Debug::messageReceived() += &Copy;
    return true;
}

void Close() {
    if (g_copy) {
        engine::Debug::messageReceived() -= g_copy;
        g_copy = {};
    }
    try {
        Log::WriteLog(false);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bingo: the game log stopped: %s\n", e.what());
    }
}

}  // namespace gamelog
