#pragma once
// The notice screen: a short text that rises 200 units in one second and closes the screen
// ("OnHandleTip"), or an error box that slides up, stays three seconds, fades in half a
// second and closes the screen ("OnHandleErrorTip"). A new message stops the running
// animation of its kind and starts over with the new text.
#include <string>

#include "engine/tween/Tween.h"
#include "frame/BasePanel.h"
#include "frame/Delegate.h"

namespace engine {
class Text;
class RectTransform;
class CanvasGroup;
}  // namespace engine

class TipPanel : public BasePanel {
public:
    static constexpr float kRiseHeight = 200, kRiseSeconds = 1;
    static constexpr float kErrorStartY = 160, kErrorTopY = 350, kErrorRestY = 340;
    static constexpr float kErrorHold = 3, kErrorFade = 0.5f;

    ~TipPanel() override;
    void OnAwaken() override;
    void RefreshLanguage() override;
    void OnOpenPanel() override;
    void ClosePanel() override;
    void Dispose() override;

    void OnHandleTip(std::string text);
    void OnHandleErrorTip(std::string text);

    engine::Transform* imageTrans = nullptr;
    engine::Text* tipText = nullptr;
    engine::RectTransform* errorTrans = nullptr;
    engine::CanvasGroup* canvasGroup = nullptr;
    engine::Text* errorText = nullptr;
    engine::Text* tipErrorText = nullptr;
    engine::Tween tipTweener;
    engine::Sequence errorSequence;

private:
    void StopAll();
    Delegate<std::string> tipListener_, errorListener_;
};
