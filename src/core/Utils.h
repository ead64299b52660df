#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "core/Value.h"
#include "engine/app/Resources.h"
#include "engine/core/Types.h"

namespace engine {
class GameObject;
class RectTransform;
struct Material;
}  // namespace engine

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
    // A float in its shortest decimal text that reads back the same (0.05, 1, 12.5).
    static std::string FloatText(float v);

    // The floating tip (a TipsPanel copy on layer 10); dropped while another tip is on its way.
    static void ShowTips(const std::string& str);
    // Greys out (true) or restores (false) the text, or else the image, of one element.
    static void ToGray(engine::RectTransform& trans, bool vaule);
    // ToGray on the element and every descendant, depth first in child order.
    static void AllGameObjectToGray(engine::RectTransform& trans, bool vaule);
    // First-time guide number id: shown once per install, counted as seen when it opens.
    static void CheckGuide(int id, engine::GameObject* target, Action ac);
    // A copy of the guide hint "Prefab/guide" under parent.
    static engine::GameObject* CreatGuide(engine::GameObject* parent);
    // The dollar (type 1) or coin win effect under parent.
    static engine::GameObject* CreatWinEffect(engine::GameObject* parent, int type);
    // Scales to (1, 1, 1) over time seconds with an out-back ease, then calls callBack if given.
    static void DoPanelAnimi(engine::RectTransform& trans, float time, Action callBack = nullptr);
    // A resource of kind T (null when absent).
    template <class T>
    static std::shared_ptr<T> LoadRes(const std::string& path) {
        return engine::Resources::Load<T>(path);
    }
    // A copy of the object template at path under parent; null, with a console error, when absent.
    static engine::GameObject* LoadResIns(const std::string& path, engine::GameObject* parent);
    // The number as sprite tags of the rich-text number font: 12.5 ->
    // <sprite=1><sprite=2><sprite=13><sprite=5>.
    static std::string TMP(double num);
    static void CreatTmpDic();
    // T's full class name (a storage key).
    template <class T>
    static std::string ConvertClassNam() {
        return std::string(engine::TypeFullName<T>());
    }

    // ---- redeem request mail (redeem) ----
    // Whether text looks like a mailbox a payout can go to: one at sign after a user name, a domain of
    // two or more dot-separated words, no empty word, no spaces.
    static bool CheckEmail(const std::string& email);
    // Mails a redeem request (the body followed by the player information block) to the operator's
    // mailbox and waits; true when the server accepted it.
    static bool SendEmail(const std::string& body, const std::string& subject);
    // The player information block of a redeem request.
    static std::string CreatUserInfo();
    // At start-up: settles a redeem request the last run was still sending when it ended.
    static void SettleRedeem();

    // The grey material, loaded on first use.
    static std::shared_ptr<engine::Material> gray;
    // Character -> sprite tag, filled by CreatTmpDic.
    static std::unordered_map<char, std::string> TmpDic;
};
