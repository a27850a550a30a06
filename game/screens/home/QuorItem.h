#pragma once
// One task row of the collaboration event: its name, points ("X5"), progress, and its
// play, video or claim button. The progress is today's, from the save record.
#include <memory>

#include "data/QuorTasks.h"
#include "engine/scene/GameObject.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

class QuorItem {
public:
    QuorItem(engine::GameObject* row, int day, int index);
    ~QuorItem();
    void RefreshLanguage();
    void RefreshProgress() {}
    // Hides the row and destroys its object 0.2 seconds later.
    void Dispose();

    int Index = 0;
    int ItemState = 0;  // 0 in progress, 1 ready to claim, 2 claimed
    int DayIndex = 0;
    int total = 0;
    int curProgress = 0;
    engine::GameObject* row() const { return rowObj.Get(); }

private:
    void RefreshBtnState();
    void OnPlayBtn();
    void OnADBtn();
    void OnReceiveBtn();

    engine::Ptr<engine::GameObject> rowObj;
    quor::Task task;
    engine::Image *itemImage = nullptr, *progressImage = nullptr;
    engine::GameObject *receiveBtn = nullptr, *adBtn = nullptr, *playBtn = nullptr, *doneImage = nullptr;
    engine::Text *adText = nullptr, *playText = nullptr, *receiveText = nullptr, *taskNumText = nullptr,
                 *taskNameText = nullptr, *taskProgressText = nullptr;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
