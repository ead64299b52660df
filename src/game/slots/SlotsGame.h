#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/ui/Animation.h"
#include "engine/ui/Graphic.h"
#include "state/GameData.h"
#include "ui/BaseUI.h"

class AnimatedSymbol;

// One reel: two strips of three cells stacked one above the other, and how far it has rolled.
class SlotsColumn {
public:
    // Cells "Item_0".."Item_2" are strip 1's, "Item_3".."Item_5" strip 2's; the two animated views
    // sit in strip 2's "Item_4", the cell of the win row.
    SlotsColumn(engine::GameObject* comumn1, engine::GameObject* comumn2, float curTime, int column);

    engine::Ref<engine::GameObject> _comumn1, _comumn2;
    float _curTime = 0;  // distance travelled, in reel heights
    bool _isRoll = false;
    bool _isSetWinIcon = false;
    std::vector<engine::Ref<engine::Image>> _icons;    // 6
    std::vector<engine::Ref<AnimatedSymbol>> _spines;  // 2: "Spin_Com", "Spin_Nor"
    int iconId = 0;  // the symbol in the win row: an index of the icons, or the won collect id
    int column = 0;
};

// The three-reel display: rolls the reels, lands them on the drawn outcome, then pays it.
class SlotsGame : public BaseUI {
public:
    // Starts a spin; the flag is kept for callers and changes nothing.
    void DoRoll(bool _isAuto);
    // The win of the coming spin; dropped again when the player may not collect that award.
    void InitWinConfig(int _collectid, float _award);
    void ClearWinConfig();
    // A uniform draw from [from, to) other than withOut (from itself when no other value exists).
    static int RandIndexWithOut(int to, int withOut, int from);
    // The pictures of one reel; winId >= 0 is the final draw, which shows the outcome.
    void SetSlotsIcons(int index, int winId);

    const std::optional<CommonAward>& winConfig() const { return _winConfig; }
    const std::vector<SlotsColumn>& columns() const { return _slotsColumn; }
    bool rolling() const { return isRoll; }
    int iconCount() const { return static_cast<int>(_icons.size()); }
    float columnHeight() const { return _columnHeight; }
    // The reel motion of one frame of dt seconds (Update runs it with the frame time).
    void Roll(float dt);

    // Speed profile by travelled distance: a built-in one unless the template gives keys.
    static engine::AnimationClip::Curve DefaultCurve();

    std::vector<std::shared_ptr<engine::Sprite>> _icons;
    float _columnHeight = 1020;
    float _speed = 100;
    float _time = 9.5f;
    float _startInterval = 0.5f;
    float _awardInterval = 0.5f;
    engine::AnimationClip::Curve _curve = DefaultCurve();
    std::vector<engine::Ref<engine::GameObject>> _column1, _column2, _column3;
    bool isRoll = false;
    int changeIconIndex = 9;
    bool play1Stop = true, play2Stop = true, play3Stop = true;

protected:
    void Awake() override;
    void Update() override;
    void BindFields(FieldBinder& b) override;
    void ReadValues(const engine::Props& p) override;

private:
    engine::Routine IEnDoRoll();
    engine::Routine OpenAwardPanel();
    engine::Routine DestroyAfter(engine::Ref<engine::GameObject> go, float seconds);
    void StartColumn(size_t index);
    // One reel's share of a frame: moves, wraps and re-draws its strips, and stops it at the end.
    void MoveColumn(SlotsColumn& col, float dt);

    std::vector<SlotsColumn> _slotsColumn;
    std::optional<CommonAward> _winConfig;
    int started_ = 0;  // reels started in this spin: the end is only looked for once all three run
};
