/*
 * Routes a click to a screen's callback by comparing blocks of kinds, while registration and
 * removal match the exact kind.
 */
#include "frame/EventCallBack.h"

#include <string>

#include "engine/core/Log.h"

namespace {
// Integer division drops the last two digits: 300 and 399 both give 3, 400 gives 4.
int Block(PanelBtnType t) { return static_cast<int>(t) / EventCallBack::STEP; }
}  // namespace

void EventCallBack::RegisterEventCallBack(PanelBtnType btnType, OnHandleClick callBack) {
    if (btnType == PanelBtnType::None) {
        engine::Log::Error("the panelBtnType is none");
        return;
    }
    // Refuses only the identical kind: 300 and 301 could both register, and clicks in that block
    // would reach just the first key found.
    if (btnCallBackDic.Contains(btnType)) {
        engine::Log::Error("the panel type is already exist" + PanelBtnTypeName(btnType));
        return;
    }
    btnCallBackDic.Set(btnType, std::move(callBack));
}

void EventCallBack::RemoveEventCallBack(PanelBtnType btnType) {
    if (OnHandleClick* cb = btnCallBackDic.Find(btnType)) {
        *cb = nullptr;
        btnCallBackDic.Remove(btnType);
    }
}

void EventCallBack::OnHandleBtnClick(PanelBtnType btnType) {
    for (PanelBtnType key : btnCallBackDic.Keys()) {
        if (Block(key) != Block(btnType)) continue;
        OnHandleClick* cb = btnCallBackDic.Find(key);
        if (cb && *cb) {
            const OnHandleClick call = *cb;  // the handler may remove its own channel
            call(btnType);
        }
        // An empty callback also ends the walk here, without an error.
        return;
    }
    engine::Log::Error("the panelBtnType is none" + PanelBtnTypeName(btnType));
}

bool EventCallBack::IsSameType(PanelBtnType a, PanelBtnType b) { return Block(a) == Block(b); }
