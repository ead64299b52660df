#include "core/Analytics.h"

#include <utility>
#include <vector>

namespace {

Utils::AnalyticsSink& Sink() {
    static Utils::AnalyticsSink sink;
    return sink;
}

std::vector<std::string> Split(const std::string& s, char sep) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t at = s.find(sep, start);
        parts.push_back(s.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) break;
        start = at + 1;
    }
    return parts;
}

}  // namespace

void Utils::SetAnalyticsSink(AnalyticsSink sink) {
    Sink() = std::move(sink);
}

void Utils::AppFlyerEvent(const std::string& eventKey, const std::string& eventValues) {
    if (eventKey.empty()) return;
    AnalyticsMap map;
    if (!eventValues.empty()) {
        for (auto& part : Split(eventValues, '|')) {
            if (part.empty()) continue;
            auto pieces = Split(part, ',');
            // A repeated key keeps its first value.
            if (pieces.size() >= 2) map.emplace(pieces[0], pieces[1]);
        }
    }
    if (Sink()) Sink()(eventKey, map);
}

void Utils::AppFlyerEventDic(const std::string& eventKey, const std::optional<AnalyticsMap>& values) {
    if (eventKey.empty()) return;
    AnalyticsMap map = values.value_or(AnalyticsMap{});
    if (Sink()) Sink()(eventKey, map);
}
