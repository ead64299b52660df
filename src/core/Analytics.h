#pragma once
#include <functional>
#include <map>
#include <optional>
#include <string>

// Analytics events: parsed here and handed to one sink, which the program sets (the default drops
// them). Every layer may report an event; none knows where it goes.
namespace Utils {

using AnalyticsMap = std::map<std::string, std::string>;
// Parses "k,v|k2,v2" into a parameter map and hands the event to the sink.
void AppFlyerEvent(const std::string& eventKey, const std::string& eventValues);
void AppFlyerEventDic(const std::string& eventKey, const std::optional<AnalyticsMap>& values);
// Where parsed events go; the default drops them.
using AnalyticsSink = std::function<void(const std::string& key, const AnalyticsMap& values)>;
void SetAnalyticsSink(AnalyticsSink sink);

}  // namespace Utils
