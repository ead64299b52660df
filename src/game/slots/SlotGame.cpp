#include "game/slots/SlotGame.h"

#include "core/EvtCenter.h"

BINGO_REGISTER_COMPONENT(SlotGame1);

void SlotGame1::SpinBtnClick() {
    EvtCenter::Emit(Evt::finish_turntable, Args{});
}
