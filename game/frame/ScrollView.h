#pragma once
// A scroll area over a grid of rows that recycles them: when the content has scrolled by
// k whole rows (k >= 1, and not the same k as last time), the first k rows move to the
// end, the content goes back to its start and grows by one row.
#include "engine/core/Math.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ScrollRect.h"

class ScrollView : public engine::ScrollRect {
public:
    const char* TypeName() const override { return "ScrollView"; }

    engine::Vector2 startPos;
    engine::GridLayoutGroup* gridLayoutGroup = nullptr;
    float cellWidth = 0;
    float cellHeight = 0;
    int startIndex = 0;
    int endIndex = 0;

    void Awake() override;
    void OnHandleVlaueChange(engine::Vector2 value);

    static void RegisterComponent();

private:
    int listenerId_ = 0;
};
