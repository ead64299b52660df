#pragma once
#include <vector>

#include "engine/ui/Ui.h"
#include "ui/BaseUI.h"

// The rating prompt: five stars on a slider; five stars sends the player to the store page. The
// home screen asks for it after a good game, rarely, and never again once the player has rated.
class CommentPanel : public MonoSingleton<CommentPanel> {
public:
    int UILayer() const override { return 10; }
    engine::Button* EscapeButton() const override { return _closeBtn.get(); }

    // Star i (1 ... stars - 1) shows exactly when i <= the value truncated; star 0 is the template's.
    void OnSliderChange(float x);
    // Sends a five-star rating to the store page; any rating is remembered, and the prompt closes.
    void OnBtnClick();

    // What the prompt rule looks at.
    struct History {
        int gamesPlayed = 0;    // games started, ever
        int lastGameCoins = 0;  // what the game just ended won
        float lastGameDollars = 0;
        bool rated = false;         // the player gave a rating
        int timesAsked = 0;         // prompts shown, ever
        double daysSinceAsked = 0;  // since the last prompt (when there was one)
    };
    static constexpr int kMinGames = 5;
    static constexpr int kGoodGameCoins = 2000;
    static constexpr float kGoodGameDollars = 1.0f;
    static constexpr int kMaxAsks = 3;
    static constexpr double kDaysBetweenAsks = 7;
    // Whether to ask now: only after a good game, once the player knows the game, at most three
    // times a week apart, and never after a rating.
    static bool ShouldPrompt(const History& h);
    // The player's history from the store.
    static History Load();
    // Called when the home screen opens after a game: shows the prompt when the rule says so and
    // records that it was shown. True when it was.
    static bool PromptIfDue();

protected:
    void Awake() override;
    void BindFields(FieldBinder& b) override;

private:
    engine::Ref<engine::Button> _btn, _closeBtn;
    engine::Ref<engine::Slider> _slider;
    std::vector<engine::Ref<engine::GameObject>> _stars;
};
