#pragma once
#include <atomic>
#include <mutex>
#include <string>

#include "engine/net/SmtpClient.h"

namespace engine {

// What a send's worker and the frame loop share: the transports fill it in, MailJob reads it.
struct MailJob::State {
    std::atomic<bool> done{false};
    std::atomic<bool> cancel{false};
    mutable std::mutex mutex;
    MailOutcome outcome = MailOutcome::Refused;
    std::string error;
};

}  // namespace engine
