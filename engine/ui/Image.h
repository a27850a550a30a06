#pragma once
// A sprite (or a plain colour) drawn in its rectangle: simple (stretched, or fitted with
// preserveAspect), sliced (9-slice borders keep their size) or filled (horizontal, vertical
// or radial, by fillAmount from fillOrigin). A raycast target by default.
#include <memory>

#include "engine/ui/Graphic.h"
#include "engine/ui/Sprite.h"

namespace engine {

class TemplateProps;

class Image : public Graphic {
public:
    const char* TypeName() const override { return "Image"; }
    enum class Type : int { Simple = 0, Sliced = 1, Filled = 2 };
    enum class FillMethod : int { Horizontal = 0, Vertical = 1, Radial360 = 2 };
    // Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial: 0 bottom, 1 right,
    // 2 top, 3 left.
    static constexpr int OriginLeft = 0, OriginRight = 1, OriginBottom = 0, OriginTop = 1;
    static constexpr int RadialBottom = 0, RadialRight = 1, RadialTop = 2, RadialLeft = 3;

    std::shared_ptr<Sprite> sprite;
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;
    float fillAmount = 1;
    bool fillClockwise = true;
    bool fillCenter = true;
    bool preserveAspect = false;
    // Sprite pixels per canvas unit for sliced borders (2 draws borders at half size).
    float pixelsPerUnit = 1;

    // Sizes the rectangle to the sprite.
    void SetNativeSize();
    void Populate(UIMeshBuilder& mesh) override;
    float PreferredWidth() override { return sprite ? sprite->rect.width / pixelsPerUnit : -1; }
    float PreferredHeight() override { return sprite ? sprite->rect.height / pixelsPerUnit : -1; }

    static void RegisterComponent();
    // Reads the Image keys of a template node or style.
    static void ReadProps(Image* img, TemplateProps& p);

private:
    void Simple(UIMeshBuilder& mesh, const Rect& r, Color c);
    void Sliced(UIMeshBuilder& mesh, const Rect& r, Color c);
    void Filled(UIMeshBuilder& mesh, const Rect& r, Color c);
};

}  // namespace engine
