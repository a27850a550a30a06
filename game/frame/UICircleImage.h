#pragma once
// An image drawn as a disc: the sprite's inscribed circle, as a fan of `segments`
// triangles, optionally only a ring of `thickness` (0 = the whole disc) and only the first
// `fillPercent` of the turn, clockwise from the top. The home screen's spinning disc shows
// the last played song's cover through it.
#include "engine/ui/Image.h"

class UICircleImage : public engine::Image {
public:
    const char* TypeName() const override { return "UICircleImage"; }

    int segments = 48;
    float fillPercent = 1.0f;  // 0..1 of the turn
    float thickness = 0;       // ring width in local units; 0 fills the disc

    void Populate(engine::UIMeshBuilder& mesh) override;
    bool HitTest(engine::Vector2 localPoint) const override;

    static void RegisterComponent();
};
