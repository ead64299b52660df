#pragma once
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "engine/headless/HeadlessDriver.h"
#include "support/PythonPeer.h"

// The test web server (tests/services/http_peer.py, Python's http.server) in a child process:
// started once, it tells its ports and its certificate authority, serves files from its folder,
// and ends when its input closes.
class HttpPeer : public PythonPeer {
public:
    // Empty error when it is up.
    std::string Start(const std::filesystem::path& dir) {
        return StartScript("tests/services/http_peer.py", dir, "http",
                           "the web server did not start (needs openssl)");
    }

    // "http://127.0.0.1:PORT" of a server ("http", "https", "wronghost", "closed").
    std::string Base(const std::string& server) const {
        return (server == "http" || server == "closed" ? "http://127.0.0.1:" : "https://127.0.0.1:") +
               values_.at(server);
    }
};

// Runs frames until the condition holds or `seconds` of real time have gone: transfers take real
// time, however fast the simulated frames go.
inline bool RunUntilAnswered(engine::headless::HeadlessDriver& driver, const std::function<bool()>& done,
                             double seconds = 10) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        driver.Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
