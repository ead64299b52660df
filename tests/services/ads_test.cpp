/*
 * Drives the ad service through direct calls and through its SDK event handlers, using a component
 * created for each test on top of the panel fixture. Results are judged by their effects: tips on
 * layer 10, console entries, saved game data and the service's own books of pending completions
 * and failed units. A completion is stored under a name first and a later event takes it out, so a
 * test has to register before it raises the event.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "services/ADS.h"
#include "support/PanelFixture.h"
#include "ui/SmallPanels.h"

using namespace engine;

namespace {

class AdsTest : public PanelFixture {
protected:
    void SetUp() override {
        PanelFixture::SetUp();
        ads = GameObject::Create("ADS")->AddComponent<ADS>();
    }
    // Objects on the layer without a TipsPanel are skipped, so an empty result means no tip is
    // showing, even if other panels are.
    std::vector<std::string> TipTexts() const {
        std::vector<std::string> out;
        for (auto* g : OnLayer(10))
            if (auto* t = g->GetComponent<TipsPanel>()) out.push_back(t->txt->text());
        return out;
    }
    ADS* ads = nullptr;
};

TEST_F(AdsTest, NoAdIsEverReadySoAVideoOnlyTellsThePlayerAndNeverPays) {
    EXPECT_FALSE(ads->IsLoaded(AdPosition::Show_Vedio));
    EXPECT_FALSE(ads->IsLoaded(AdPosition::Show_inters));
    int paid = 0;
    ads->ShowAD(AdPosition::Show_inters, 9, nullptr);
    EXPECT_TRUE(TipTexts().empty());
    // The video request answers with a tip and does not keep the completion, so no later event
    // could pay for it.
    ads->ShowAD(AdPosition::Show_Vedio, 8, [&] { ++paid; });
    EXPECT_EQ(TipTexts(), std::vector<std::string>{"Advertising loading"});
    EXPECT_TRUE(ads->_adCallBack.empty());
    // Running on gives a delayed payment time to arrive; checking right after the call would miss
    // it.
    driver.RunFor(30);
    EXPECT_EQ(paid, 0);
}

TEST_F(AdsTest, ACompletionRunsOnceAndOnlyTheLatestUnderAName) {
    std::vector<int> ran;
    ads->AddADSCallBackByPos([&] { ran.push_back(1); }, "RewadedVideo");
    // Registering under a name already in use replaces the earlier completion, so the record ends
    // as {2} and not {1, 2}.
    ads->AddADSCallBackByPos([&] { ran.push_back(2); }, "RewadedVideo");
    ads->AddADSCallBackByPos(nullptr, "Interstitial");
    // Starts away from zero so that the reset made by the reward event can be seen.
    ads->intersAdInterval = 12;
    ads->OnRewardedVideoReceivedRewardEvent("unit", "coins", 1);
    // The first event already removed the completion, so this repeat finds nothing to run.
    ads->OnRewardedVideoReceivedRewardEvent("unit", "coins", 1);
    EXPECT_EQ(ran, std::vector<int>{2});
    EXPECT_EQ(ads->intersAdInterval, 0);
    ads->OnInterstitialShownEvent("unit");  // an empty completion is dropped without running
    EXPECT_TRUE(ads->_adCallBack.empty());
}

TEST_F(AdsTest, NotificationsLogAndKeepTheFailureBooks) {
    struct Case {
        std::function<void()> call;
        const char* log;
    };
    const Case cases[] = {
        {[&] { ads->OnSdkInitializedEvent("u"); },
         ">>>>>The SDK is initialized here. Ready to make ad requests."},
        {[&] { ads->OnRewardedVideoLoadedEvent("u1"); }, ">>>>>OnRewardedVideoLoadedEvent.u1"},
        {[&] { ads->OnRewardedVideoShownEvent("u2"); }, "观看视频奖励视频：u2"},
        {[&] { ads->OnRewardedVideoReceivedRewardEvent("u", "gold", 5); },
         "OnRewardedVideoReceivedRewardEvent:gold"},
        {[&] { ads->OnRewardedVideoClosedEvent("u3"); }, "奖励视频关闭：u3"},
        {[&] { ads->OnInterstitialLoadedEvent("u4"); }, ">>>>>OnInterstitialLoadedEvent.u4"},
        {[&] { ads->OnInterstitialShownEvent("u5"); }, "OnInterstitialShownEvent：u5"},
    };
    for (auto& c : cases) {
        // Clearing before each call makes the count of one belong to that call alone.
        console.clear();
        c.call();
        ASSERT_EQ(console.size(), 1u) << c.log;
        EXPECT_EQ(console[0].text, c.log);
        EXPECT_EQ(console[0].type, LogType::Log);
    }

    using T = AdData::Ad_Type;
    ads->OnRewardedVideoFailedEvent("v1", "no fill");
    // The counter adds up failures of both kinds, reaching 3, while the map holds one unit per
    // kind: "v2" overwrites "v1".
    ads->OnRewardedVideoFailedEvent("v2", "no fill");
    ads->OnInterstitialFailedEvent("i1", "timeout");
    EXPECT_EQ(ads->failedTimes, 3);
    EXPECT_EQ(ads->_failedRequest.at(T::RewadedVideo), "v2");
    // A successful load removes the failure entry of its own kind only; the interstitial entry
    // stays until its own load event.
    ads->OnRewardedVideoLoadedEvent("v2");
    EXPECT_FALSE(ads->_failedRequest.contains(T::RewadedVideo));
    ads->OnInterstitialLoadedEvent("i1");
    EXPECT_TRUE(ads->_failedRequest.empty());
}

TEST_F(AdsTest, ConfigurationsImpressionsAndUnitsFromSettings) {
    using T = AdData::Ad_Type;
    EXPECT_EQ(ads->GetAdConfigByName(AdPosition::Show_Vedio), nullptr);
    ads->CreatAdConfig(AdPosition::Show_Vedio, "first", T::RewadedVideo);
    // The first configuration for a position wins: this second call changes neither the unit nor
    // the type.
    ads->CreatAdConfig(AdPosition::Show_Vedio, "second", T::Interstitial);
    const AdData* d = ads->GetAdConfigByName(AdPosition::Show_Vedio);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->Name, "Show_Vedio");
    EXPECT_EQ(d->AdUnitID, "first");
    EXPECT_EQ(d->AdType, T::RewadedVideo);
    EXPECT_EQ(ads->GetAdConfigByName(AdPosition::Show_inters), nullptr);

    ads->SetImpression(0.25f);
    // The cost is overwritten, not summed (0.5, not 0.75), while the impression count goes up with
    // each call.
    ads->SetImpression(0.5f);
    EXPECT_EQ(GameData::GetData<float>("UserCost", 0), 0.5f);
    EXPECT_EQ(GameData::GetData<int>("UserAdCount", 0), 2);

    EXPECT_EQ(ads->videoUnitIDs, std::vector<std::string>{ADS::kDefaultVideoUnit});
    EXPECT_EQ(ads->interstitialUnitIDS, std::vector<std::string>{ADS::kDefaultInterstitialUnit});
    for (const std::string id : {ADS::kDefaultVideoUnit, ADS::kDefaultInterstitialUnit}) {
        // Only the shape of the default units is checked: 32 characters, all lowercase hexadecimal
        // digits.
        EXPECT_EQ(id.size(), 32u);
        EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
    }
    ::setenv("BINGO_AD_VIDEO_UNIT", "0123456789abcdef0123456789abcdef", 1);
    // The variable must be set before the component is created. It is removed again before the
    // check, which shows that the value was taken during creation.
    auto* other = GameObject::Create("ADS2")->AddComponent<ADS>();
    ::unsetenv("BINGO_AD_VIDEO_UNIT");
    EXPECT_EQ(other->videoUnitIDs[0], "0123456789abcdef0123456789abcdef");
}

}  // namespace
