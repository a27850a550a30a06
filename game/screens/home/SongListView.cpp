/*
 * Shows a long list through a few reused rows. SetSongs filters the ids, sizes the content and
 * marks the rows stale; Layout turns the scroll offset into a first index, tops up the pool and
 * has BindRow fill each slot. rowIndex_ and first_ cache what was laid out last, so a change of
 * ids or pool size must reset both, or rows keep their old songs. In rowIndex_, -2 means the slot
 * must be bound again and -1 that it is hidden.
 */
#include "screens/home/SongListView.h"

#include <algorithm>
#include <cmath>

#include "data/SongListManager.h"
#include "engine/core/Log.h"
#include "engine/resources/Resources.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/RectTransform.h"
#include "engine/ui/Layout.h"

using namespace engine;

SongListView::SongListView(RectTransform* viewport, RectTransform* content, std::string prefabPath,
                           SongItem::CallBack callBack, std::shared_ptr<PreviewState> preview)
    : viewport_(viewport),
      content_(content),
      prefabPath_(std::move(prefabPath)),
      callBack_(std::move(callBack)),
      preview_(std::move(preview)) {}

SongListView::~SongListView() = default;

void SongListView::SetSongs(const std::vector<int>& ids) {
    const auto& songs = SongListManager::Instance();
    ids_.clear();
    ids_.reserve(ids.size());
    for (int id : ids)
        if (songs.Find(id)) ids_.push_back(id);
    if (content_) {
        // With the default sizes, 10 songs give 12 + 10 * 144 + 24 = 1476.
        const float h = padTop_ + static_cast<float>(ids_.size()) * pitch_ + padBottom_;
        content_->SetSizeDelta({content_->sizeDelta().x, h});
    }
    std::fill(rowIndex_.begin(), rowIndex_.end(), -2);  // rebind every row
    first_ = -1;
    Layout();
}

void SongListView::EnsurePool() {
    if (!content_ || !viewport_) return;
    // Enough rows to cover the viewport with one row partly above and one below.
    const float viewH = std::max(viewport_->rect().height + extraHeight_, pitch_);
    // A height of 1000 at pitch 144 needs ceil(6.94) = 7 rows, plus 2 makes 9; a list of 5 songs
    // stops at 5.
    const size_t want = std::min(ids_.size(), static_cast<size_t>(std::ceil(viewH / pitch_)) + 2);
    while (rows_.size() < want) {
        GameObject* obj = Resources::Instantiate(prefabPath_, content_.Get());
        if (!obj) {
            Log::Error("SongPanel: the row template \"" + prefabPath_ + "\" is missing");
            return;
        }
        if (rows_.empty())
            if (auto* rt = obj->rectTransform()) {
                // The first row made supplies the real height: a template 100 high gives a pitch
                // of 112, while one without a height keeps the current value.
                rowHeight_ = rt->sizeDelta().y > 0 ? rt->sizeDelta().y : rowHeight_;
                pitch_ = rowHeight_ + 12;
            }
        // The result is dereferenced unchecked because SetSongs has kept only ids that Find knows.
        const SongList* song = SongListManager::Instance().Find(ids_[rows_.size()]);
        rows_.push_back(std::make_unique<SongItem>(obj, *song, callBack_, false, preview_));
        rowIndex_.push_back(-2);
    }
}

void SongListView::BindRow(size_t slot, int index) {
    SongItem& row = *rows_[slot];
    if (rowIndex_[slot] == index) return;
    rowIndex_[slot] = index;
    GameObject* obj = row.itemObj.Get();
    if (!obj) return;
    if (index < 0 || index >= static_cast<int>(ids_.size())) {
        obj->SetActive(false);
        return;
    }
    const SongList* song = SongListManager::Instance().Find(ids_[static_cast<size_t>(index)]);
    if (!song) return;
    row.Bind(*song);
    // A reused row still carries the highlight of its previous song, so the state is set again on
    // each bind.
    row.SetSelectState(selected_);
    obj->SetName(std::to_string(song->id));
    if (!obj->activeSelf()) obj->SetActive(true);
    if (auto* rt = obj->rectTransform())
        rt->SetAnchoredPosition({rt->anchoredPosition().x, -(padTop_ + static_cast<float>(index) * pitch_)});
}

void SongListView::Layout() {
    // A tab's rows are made the first time it is shown.
    if (rows_.size() < ids_.size() && viewport_ && viewport_->gameObject()->activeInHierarchy()) {
        const size_t before = rows_.size();
        EnsurePool();
        if (rows_.size() != before) {
            // Slots are chosen by index modulo pool size, so a grown pool moves songs to other
            // slots and the old bindings no longer hold.
            std::fill(rowIndex_.begin(), rowIndex_.end(), -2);
            first_ = -1;
        }
    }
    if (!content_ || rows_.empty()) {
        for (size_t s = 0; s < rows_.size(); ++s) BindRow(s, -1);
        return;
    }
    const float scrolled = std::max(0.0f, content_->anchoredPosition().y - padTop_);
    const int n = static_cast<int>(ids_.size());
    const int pool = static_cast<int>(rows_.size());
    int first = static_cast<int>(std::floor(scrolled / pitch_));
    // Stops the window at the end of the list: with 20 songs and 9 rows, first goes no higher than
    // 11, so the last row shows index 19.
    first = std::clamp(first, 0, std::max(0, n - pool));
    if (first == first_) return;
    first_ = first;
    // Row slot k always shows an index congruent to k modulo the pool, so a scroll by one
    // row rebinds one row.
    for (int i = first; i < first + pool; ++i) BindRow(static_cast<size_t>(i % pool), i < n ? i : -1);
}

void SongListView::ScrollToTop() {
    if (content_) content_->SetAnchoredPosition({content_->anchoredPosition().x, 0});
    Layout();
}

void SongListView::ForEachRow(const std::function<void(SongItem&)>& fn) {
    for (size_t s = 0; s < rows_.size(); ++s)
        if (rowIndex_[s] >= 0) fn(*rows_[s]);
}

// Hidden rows keep the SongID they last had, so the index test must come first or a row that is
// not on show could be returned.
SongItem* SongListView::RowOf(int songId) {
    for (size_t s = 0; s < rows_.size(); ++s)
        if (rowIndex_[s] >= 0 && rows_[s]->SongID == songId) return rows_[s].get();
    return nullptr;
}

void SongListView::Clear() {
    for (auto it = rows_.rbegin(); it != rows_.rend(); ++it) (*it)->Dispose();
    rows_.clear();
    rowIndex_.clear();
    ids_.clear();
    first_ = -1;
    if (content_) content_->SetSizeDelta({content_->sizeDelta().x, padTop_ + padBottom_});
}

void SongListView::SetSelected(int songId) {
    selected_ = songId;
    ForEachRow([songId](SongItem& r) { r.SetSelectState(songId); });
}
