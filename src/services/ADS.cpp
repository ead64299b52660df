#include "services/ADS.h"

#include "core/I18NMgr.h"
#include "engine/app/Settings.h"
#include "engine/core/Debug.h"
#include "state/GameData.h"

BINGO_REGISTER_COMPONENT(ADS);

ADS::ADS()
    : videoUnitIDs{engine::Settings::Get("ad_video_unit", kDefaultVideoUnit)},
      interstitialUnitIDS{engine::Settings::Get("ad_interstitial_unit", kDefaultInterstitialUnit)} {}

bool ADS::IsLoaded(AdPosition) const {
    // Stays false even while SetNetwork has a function in place; ShowAD does not consult it.
    return false;
}

namespace {
ADS::Network& StandIn() {
    // Created on first use and shared by the whole class, so SetNetwork works before an ADS object
    // exists. It starts empty, which tests as false.
    static ADS::Network network;
    return network;
}
}  // namespace

void ADS::SetNetwork(Network network) {
    // Passing an empty function brings the loading tip back.
    StandIn() = std::move(network);
}

ADS::Tips& ADS::TipsOut() {
    static Tips tips;
    return tips;
}

void ADS::SetTips(Tips tips) {
    TipsOut() = std::move(tips);
}

void ADS::ShowAD(AdPosition pos, int id, Action callBack) {
    if (StandIn()) return StandIn()(pos, id, std::move(callBack));
    if (pos == AdPosition::Show_Vedio && TipsOut()) TipsOut()(I18NMgr::GetStr("ad_loading"));
}

void ADS::ReLoadAdConfig(const std::string&, const std::string&) {}

void ADS::FirstGameShowAd(int id) {
    (void)GameData::Get(keys::FirstGameAd(id));
    (void)GameData::Get(keys::UnlockGame(id));
}

void ADS::CreatAdConfig(AdPosition pos, const std::string& _adunitid, Ad_Type _adtype) {
    std::string name = engine::EnumToString(pos);
    // The first configuration for a position wins. AdData has no default constructor, so
    // operator[] cannot be used on this map.
    if (!_adConfig.contains(name)) _adConfig.emplace(name, AdData(name, _adunitid, _adtype));
}

const AdData* ADS::GetAdConfigByName(AdPosition pos) const {
    auto it = _adConfig.find(engine::EnumToString(pos));
    // The pointer stays good when more configurations are added, since unordered_map does not move
    // its elements; erasing the entry would end it.
    return it == _adConfig.end() ? nullptr : &it->second;
}

void ADS::AddADSCallBackByPos(Action callBack, const std::string& name) {
    _adCallBack[name] = std::move(callBack);
}

void ADS::InvokePosCallBack(const std::string& callBackName) {
    auto it = _adCallBack.find(callBackName);
    if (it == _adCallBack.end()) return;
    // Taken out first: the completion may ask for the next ad.
    Action run = std::move(it->second);
    // Erasing before the call also protects a completion that registers a new one under the same
    // name: erased afterwards, the new one would be lost.
    _adCallBack.erase(it);
    if (run) run();
}

void ADS::SetImpression(float val) {
    GameData::Set(keys::UserCost, val);
    GameData::Set(keys::UserAdCount, GameData::Get(keys::UserAdCount) + 1);
}

void ADS::OnSdkInitializedEvent(const std::string&) {
    engine::Debug::Log(">>>>>The SDK is initialized here. Ready to make ad requests.");
}

void ADS::OnRewardedVideoLoadedEvent(const std::string& unitId) {
    engine::Debug::Log(">>>>>OnRewardedVideoLoadedEvent." + unitId);
    _failedRequest.erase(Ad_Type::RewadedVideo);
}

void ADS::OnRewardedVideoFailedEvent(const std::string& unitId, const std::string&) {
    // One entry per kind of ad, holding the latest failed unit until a load of that kind clears
    // it. failedTimes counts both kinds together, and a load does not reset it.
    _failedRequest[Ad_Type::RewadedVideo] = unitId;
    ++failedTimes;
}

void ADS::OnRewardedVideoShownEvent(const std::string& unitId) {
    engine::Debug::Log("观看视频奖励视频：" + unitId);
}

void ADS::OnRewardedVideoReceivedRewardEvent(const std::string&, const std::string& label, float) {
    engine::Debug::Log("OnRewardedVideoReceivedRewardEvent:" + label);
    // The completion runs on the reward notice, not on closing, so a video closed without a reward
    // runs nothing.
    InvokePosCallBack("RewadedVideo");
    intersAdInterval = 0;
}

void ADS::OnRewardedVideoClosedEvent(const std::string& unitId) {
    engine::Debug::Log("奖励视频关闭：" + unitId);
}

void ADS::OnInterstitialLoadedEvent(const std::string& unitId) {
    engine::Debug::Log(">>>>>OnInterstitialLoadedEvent." + unitId);
    _failedRequest.erase(Ad_Type::Interstitial);
}

void ADS::OnInterstitialFailedEvent(const std::string& unitId, const std::string&) {
    _failedRequest[Ad_Type::Interstitial] = unitId;
    ++failedTimes;
}

void ADS::OnInterstitialShownEvent(const std::string& unitId) {
    engine::Debug::Log("OnInterstitialShownEvent：" + unitId);
    // An interstitial carries no reward to wait for, so its completion runs as soon as it is
    // shown.
    InvokePosCallBack("Interstitial");
}
