#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

// Shared helpers of the game's screens and services. Declared here once; each function is defined by
// the module that owns it (identity and analytics in services, interface helpers in ui).
class Utils {
public:
    // ---- identity (services) ----
    // The first 8 bytes of a new random GUID read as a little-endian signed 64-bit integer.
    static int64_t GenerateId();
    // Saves the player id, first-launch time and version on the first launch; later calls keep them.
    static void CreatUid();
    // A new GUID as 36 lowercase characters in groups 8-4-4-4-12.
    static std::string CreatUserId();
    static std::string Base64Code(const std::string& str);

    // ---- analytics (services) ----
    using AnalyticsMap = std::map<std::string, std::string>;
    // Parses "k,v|k2,v2" into a parameter map and hands the event to the sink.
    static void AppFlyerEvent(const std::string& eventKey, const std::string& eventValues);
    static void AppFlyerEventDic(const std::string& eventKey, const std::optional<AnalyticsMap>& values);
    // Where parsed events go; the default drops them.
    using AnalyticsSink = std::function<void(const std::string& key, const AnalyticsMap& values)>;
    static void SetAnalyticsSink(AnalyticsSink sink);

    // ---- interface helpers (ui) ----
    // The number text of every amount on screen: with isUnit a K/M/B/T suffix and two decimals, with
    // isComma thousands grouped and two decimals; a ".00" fraction is dropped.
    static std::string NumberFormat(double num, bool isUnit, bool isComma);
};
