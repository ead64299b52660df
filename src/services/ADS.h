#pragma once
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/Singleton.h"
#include "core/Value.h"
#include "engine/core/EnumTraits.h"

enum class AdPosition { Show_Vedio = 0, Show_inters = 1 };
BINGO_ENUM_NAMES(AdPosition, {"Show_Vedio", AdPosition::Show_Vedio},
                 {"Show_inters", AdPosition::Show_inters});

// One ad configuration: a position's name, its ad unit and kind.
class AdData {
public:
    enum class Ad_Type { Interstitial = 0, RewadedVideo = 1 };

    std::string Name;
    std::string AdUnitID;
    Ad_Type AdType = Ad_Type::Interstitial;

    AdData(std::string name, std::string unitId, Ad_Type type)
        : Name(std::move(name)), AdUnitID(std::move(unitId)), AdType(type) {}
};

// Where every screen asks for an advertisement. No ad network is wired in, so no ad is ever ready: a
// rewarded video shows "Advertising loading" and its reward is never given. The notification handlers
// are what an ad network would call.
class ADS : public SceneSingleton<ADS> {
public:
    using Ad_Type = AdData::Ad_Type;

    // Compiled-in ad units; the settings "ad_video_unit" and "ad_interstitial_unit" override them.
    static constexpr const char* kDefaultVideoUnit = "3f9c2a7e5b1d4c8e9a6f0b2d7c4e1a58";
    static constexpr const char* kDefaultInterstitialUnit = "b72e4d91c0a35f68e1d7c9b24a603f1e";

    ADS();

    bool IsLoaded(AdPosition pos) const;
    // The video position shows the loading tip; the interstitial does nothing. The completion is
    // neither kept nor run: there is no ad to complete. id is the caller's tag.
    void ShowAD(AdPosition pos, int id, Action callBack);
    // A stand-in ad network (tests): while set, it receives every request with its completion
    // instead of the loading tip, and may run the completion as a watched video would.
    using Network = std::function<void(AdPosition pos, int id, Action callBack)>;
    static void SetNetwork(Network network);
    // Where the loading tip goes: the interface layer points it at the floating tip.
    using Tips = std::function<void(const std::string& text)>;
    static void SetTips(Tips tips);
    void ReLoadAdConfig(const std::string& unitId0, const std::string& unitId1);
    void FirstGameShowAd(int id);

    // ---- internal ----
    // Stores a configuration under the position's name unless one is there.
    void CreatAdConfig(AdPosition pos, const std::string& _adunitid, Ad_Type _adtype);
    // The configuration under the position's name, or null.
    const AdData* GetAdConfigByName(AdPosition pos) const;
    // Keeps the completion under the name, replacing an earlier one.
    void AddADSCallBackByPos(Action callBack, const std::string& name);
    // Runs (when set) and removes the completion under the name.
    void InvokePosCallBack(const std::string& callBackName);
    void SetImpression(float val);

    // ---- notifications of an ad network ----
    void OnSdkInitializedEvent(const std::string& unitId);
    void OnRewardedVideoLoadedEvent(const std::string& unitId);
    void OnRewardedVideoFailedEvent(const std::string& unitId, const std::string& msg);
    void OnRewardedVideoShownEvent(const std::string& unitId);
    void OnRewardedVideoReceivedRewardEvent(const std::string& adUnitId, const std::string& label,
                                            float amount);
    void OnRewardedVideoClosedEvent(const std::string& unitId);
    void OnInterstitialLoadedEvent(const std::string& unitId);
    void OnInterstitialFailedEvent(const std::string& unitId, const std::string& msg);
    void OnInterstitialShownEvent(const std::string& unitId);

    std::unordered_map<std::string, AdData> _adConfig;
    std::unordered_map<std::string, Action> _adCallBack;
    std::unordered_map<Ad_Type, std::string> _failedRequest;
    int32_t _adPositonID = 0;
    bool canShowInters = true;
    int32_t failedTimes = 0;
    bool isSendFailTime = false;
    std::vector<std::string> videoUnitIDs;
    std::vector<std::string> interstitialUnitIDS;
    float curTime = 0;
    float intersAdInterval = 0;

private:
    static Tips& TipsOut();
};
