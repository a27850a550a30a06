// The home screen's song tabs: their pooled lists, the tab bar's look, favourites, stars,
// the row highlight, and the vertical sliding of the music page.
#include <algorithm>

#include "data/SongListManager.h"
#include "data/UserDataCtrl.h"
#include "engine/core/Report.h"
#include "engine/core/Time.h"
#include "engine/scene/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIEvent.h"
#include "screens/common/ScreenWidgets.h"
#include "screens/home/SongPanel.h"

using namespace engine;
using namespace screens;
using screens::SongTab;

void SongPanel::InitSongList(const std::vector<const SongList*>& songLists, SongItem::CallBack callback) {
    clickCallback = std::move(callback);
    screens::SongTabLists ids = screens::BuildSongTabs(songLists, UserDataCtrl::Instance().CollectionList());
    ids[SongTab::My] = MyTabSongs(ids[SongTab::My]);
    // The tallest a viewport gets is with the music page raised.
    for (int i = 0; i < screens::kSongTabCount; ++i) {
        Tab& t = tabs_[static_cast<size_t>(i)];
        lists_[static_cast<size_t>(i)] =
            std::make_unique<SongListView>(t.viewport, t.content, prefabPath, clickCallback, preview);
    }
    // Build the rows while every viewport has its height: an inactive one measures the same.
    const float raise = MinValue + MaxValue;  // how much taller the lists get when raised
    for (int i = 0; i < screens::kSongTabCount; ++i) {
        lists_[static_cast<size_t>(i)]->SetExtraHeight(-raise);
        lists_[static_cast<size_t>(i)]->SetSongs(ids.tabs[i]);
    }
}

void SongPanel::ForEachRow(const std::function<void(SongItem&)>& fn) {
    for (auto& l : lists_)
        if (l) l->ForEachRow(fn);
}

void SongPanel::OnTabBtn(SongTab tab) {
    if (tab == btnType) return;
    if (tab == SongTab::My) {
        btnType = tab;
        RefreshMyTab();
        RefreshBtnState();
        RefreshSongStar();
        return;
    }
    btnType = tab;
    RefreshBtnState();
}

void SongPanel::RefreshBtnState() {
    // The four styled tabs; with the event tab selected all four look unselected.
    for (int i = 0; i < 4; ++i) {
        Text* label = tabs_[static_cast<size_t>(i)].label;
        if (!label) continue;
        const bool on = static_cast<int>(btnType) == i;
        label->fontSize = on ? 40.0f : 28.0f;
        label->maxSize = label->fontSize;
        label->color = on ? Color::White() : originColor;
        label->shadow = on;
        label->SetText(label->text());
    }
    for (int i = 0; i < screens::kSongTabCount; ++i)
        SetActive(tabs_[static_cast<size_t>(i)].viewport, static_cast<int>(btnType) == i);
    const Tab& sel = tabs_[static_cast<size_t>(btnType)];
    if (scrollRect && sel.viewport) {
        scrollRect->StopMovement();
        scrollRect->SetViewport(sel.viewport);
        scrollRect->SetContent(sel.content);
    }
    if (SongListView* l = List(btnType)) {
        l->Layout();
        // The session report shows which tab was shown with how many rows.
        static constexpr const char* names[] = {"All", "Hot", "My", "Piano", "Quor"};
        Report::Append("home",
                       {{"t", Time::time()}, {"tab", names[static_cast<int>(btnType)]}, {"rows", l->Songs().size()}});
    }
}

void SongPanel::RefreshCollectionList(int songId) {
    ForEachRow([songId](SongItem& r) {
        if (r.SongID == songId) r.RefreshCollectionState();
    });
}

void SongPanel::RefreshSongStar() {
    auto& user = UserDataCtrl::Instance();
    ForEachRow([&user](SongItem& r) { r.RefreshSongData(user.GetSongStar(r.SongID), user.HasSong(r.SongID)); });
}

void SongPanel::RefreshSelectState(int songId) {
    // The event tab has no highlight; the others highlight in their own list.
    if (btnType == SongTab::Quor) return;
    if (SongListView* l = List(btnType)) l->SetSelected(songId);
}

void SongPanel::SetMusicPageTop(float top) {
    if (!songListRect) return;
    songListRect->SetOffsetMax({songListRect->offsetMax().x, top});
    songListRect->SetOffsetMin({songListRect->offsetMin().x, 180});
}

void SongPanel::OnPageBeginDrag(PointerEventData& e) {
    beginPoint = e.position;
    if (songListRect) beginPos = songListRect->offsetMax();
}

void SongPanel::OnPageDrag(PointerEventData& e) {
    if (!songListRect) return;
    const float d = (e.position.y - beginPoint.y) * 0.5f;
    RectTransform* content = scrollRect ? scrollRect->content() : nullptr;
    // The content's offset from its top: positive once the list has scrolled down.
    const float c = content ? content->anchoredPosition().y : 0.0f;
    const float t = songListRect->offsetMax().y;
    float top;
    if (c >= 0) {
        top = t <= -MaxValue ? std::clamp(std::min(beginPos.y + d, -MaxValue), MinValue, -MaxValue) : -MaxValue;
    } else {
        top = t >= MinValue ? std::max(beginPos.y + d, MinValue) : MinValue;
    }
    songListRect->SetOffsetMax({songListRect->offsetMax().x, top});
}
