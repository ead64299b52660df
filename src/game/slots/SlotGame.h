#pragma once
#include "core/BaseUI.h"

// The slot machine of the bingo round. (Skeleton: the reels and the draw come next.)
class SlotGame1 : public BaseUI {
public:
    // One spin: draws the outcome, rolls the reels, pays, then emits finish_turntable.
    void SpinBtnClick();

protected:
    void BindFields(FieldBinder& b) override { (void)b; }
};
