#pragma once
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/PythonPeer.h"

// The test mail server (tests/redeem/smtp_peer.py, on aiosmtpd) in a child process: started once,
// it tells its ports and certificate files, records what it accepts in its folder, and ends when
// its input closes.
class SmtpPeer : public PythonPeer {
public:
    static constexpr const char* kAccount = "bingo-redeem@example.org";
    static constexpr const char* kPassword = "s3cret-Pa55";

    // Empty error when it is up.
    std::string Start(const std::filesystem::path& dir) {
        return StartScript("tests/redeem/smtp_peer.py", dir, "good",
                           "the mail server did not start (needs python3-aiosmtpd and openssl)");
    }

    int Port(const std::string& name) const { return std::stoi(values_.at(name)); }
    // Messages accepted so far.
    int Received() const {
        int n = 0;
        while (std::filesystem::exists(dir() / ("msg-" + std::to_string(n) + ".eml"))) ++n;
        return n;
    }
    std::string Message(int n, const std::string& ext = "eml") const {
        std::ifstream f(dir() / ("msg-" + std::to_string(n) + "." + ext), std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
};
