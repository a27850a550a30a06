#pragma once
// One song tab's list: the song ids it shows, in order, and a small pool of SongItem rows
// that covers the viewport. The content is as tall as every row would make it; as it
// scrolls, rows that leave the view are rebound to the songs that come into it, so a
// catalogue of hundreds of songs costs a screenful of row objects. Owned by the home
// screen's view, one per tab; the rows live as long as the list (Clear disposes them).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Object.h"
#include "screens/common/SongItem.h"

namespace engine {
class RectTransform;
class ScrollRect;
}  // namespace engine

class SongListView {
public:
    SongListView(engine::RectTransform* viewport, engine::RectTransform* content, std::string prefabPath,
                 SongItem::CallBack callBack, std::shared_ptr<PreviewState> preview);
    ~SongListView();
    SongListView(const SongListView&) = delete;
    SongListView& operator=(const SongListView&) = delete;

    // Replaces the list's songs (ids the catalogue does not know are skipped) and shows them.
    void SetSongs(const std::vector<int>& ids);
    const std::vector<int>& Songs() const { return ids_; }
    // Positions and binds the rows for the content's current scroll position; cheap when
    // nothing moved by a whole row.
    void Layout();
    // Scrolls back to the first row.
    void ScrollToTop();
    // Every row object currently showing a song.
    void ForEachRow(const std::function<void(SongItem&)>& fn);
    // The row showing `songId`, or nullptr when it is scrolled out of view.
    SongItem* RowOf(int songId);
    // Disposes every row (each hidden now and destroyed 0.2 s later) and empties the list.
    void Clear();
    // Highlights the row of `songId` now and whenever it is bound again.
    void SetSelected(int songId);
    int Selected() const { return selected_; }

    // How much taller than now the viewport may get (the music page raised): the pool
    // covers that height too.
    void SetExtraHeight(float h) { extraHeight_ = h; }

    int PoolSize() const { return static_cast<int>(rows_.size()); }
    float RowPitch() const { return pitch_; }
    engine::RectTransform* content() const { return content_.Get(); }
    engine::RectTransform* viewport() const { return viewport_.Get(); }

private:
    void EnsurePool();
    void BindRow(size_t slot, int index);

    engine::Ptr<engine::RectTransform> viewport_, content_;
    std::string prefabPath_;
    SongItem::CallBack callBack_;
    std::shared_ptr<PreviewState> preview_;
    std::vector<int> ids_;
    std::vector<std::unique_ptr<SongItem>> rows_;
    std::vector<int> rowIndex_;  // the list index each pooled row shows, -1 for none
    float rowHeight_ = 132, pitch_ = 144, padTop_ = 12, padBottom_ = 24;
    float extraHeight_ = 0;
    int first_ = -1;
    int selected_ = -1;
};
