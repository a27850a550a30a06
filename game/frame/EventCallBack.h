#pragma once
// The click dispatcher: each screen controller listens on one channel, the first click kind
// of its screen's block of STEP (100) kinds; a click is delivered, with its own kind, to the
// channel of its block.
#include <functional>

#include "frame/InsertionDic.h"
#include "frame/PanelType.h"
#include "frame/Singleton.h"

using OnHandleClick = std::function<void(PanelBtnType)>;

class EventCallBack : public Singleton<EventCallBack> {
public:
    static constexpr int STEP = 100;

    InsertionDic<PanelBtnType, OnHandleClick> btnCallBackDic;

    // None: error "the panelBtnType is none"; a kind already registered: error "the panel
    // type is already exist" + name, and the first registration stays.
    void RegisterEventCallBack(PanelBtnType btnType, OnHandleClick callBack);
    void RemoveEventCallBack(PanelBtnType btnType);
    // Walks the channels in registry order and hands the click to the first of the same
    // block; error "the panelBtnType is none" + name when there is none.
    void OnHandleBtnClick(PanelBtnType btnType);
    static bool IsSameType(PanelBtnType a, PanelBtnType b);
    void Dispose() override {}

private:
    friend class Singleton<EventCallBack>;
    EventCallBack() = default;
};
