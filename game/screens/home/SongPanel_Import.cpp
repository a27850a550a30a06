// The home screen's side of the player's own songs: the "my" tab lists them first, the
// import bar shows the running import with its cancel button, and a row's remove button
// takes a song out again.
#include <filesystem>

#include "data/ImportedSongs.h"
#include "data/SongImportQueue.h"
#include "data/SongListManager.h"
#include "data/UserDataCtrl.h"
#include "engine/core/Log.h"
#include "engine/resources/Resources.h"
#include "engine/scene/RectTransform.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "frame/GameMessages.h"
#include "frame/UIPanelManager.h"
#include "screens/common/ScreenWidgets.h"
#include "screens/home/SongPanel.h"

using namespace engine;
using namespace screens;

namespace {
constexpr const char* kName = "SongPanel";
constexpr const char* kImportBar = "Panel/Home/ImportBar";
constexpr const char* kImportHint = "Panel/Home/ImportHint";
}  // namespace

// Works on ids alone. MyTabIds joins the imported ones with the favourites the caller has already
// filtered.
std::vector<int> SongPanel::MyTabSongs(const std::vector<int>& listedFavourites) const {
    std::vector<int> imported;
    for (const SongList* s : SongListManager::Instance().Imported()) imported.push_back(s->id);
    return MyTabIds(imported, listedFavourites);
}

// The ids are replaced whichever tab is open, but rows are laid out and stars redrawn just when
// this tab is the selected one.
void SongPanel::RefreshMyTab() {
    SongListView* my = List(SongTab::My);
    if (!my) return;
    my->Clear();
    my->SetSongs(MyTabSongs(
        ListedFavourites(SongListManager::Instance().GetSongList(), UserDataCtrl::Instance().CollectionList())));
    if (btnType == SongTab::My) {
        my->Layout();
        RefreshSongStar();
    }
}

// UpdateImportBar calls this on each of its own calls, so the hint follows tab changes and list
// changes without a message. It is built on first need, and a failed build is tried again on the
// next call.
void SongPanel::UpdateMyHint() {
    SongListView* my = List(SongTab::My);
    const bool show = btnType == SongTab::My && my && my->Songs().empty();
    if (show && !myHint_) {
        RectTransform* viewport = tabs_[static_cast<size_t>(SongTab::My)].viewport;
        myHint_ = viewport ? Resources::Instantiate(kImportHint, viewport) : nullptr;
        if (!myHint_) return;
    }
    SetActive(myHint_, show);
    if (show) SetText(myHint_->GetComponent<Text>(), Lang(TextId::ImportHint));
}

void SongPanel::UpdateImportBar() {
    UpdateMyHint();
    // Without a queue a default status stands for idle, so looking at the bar does not ask for the
    // queue.
    const SongImportQueue::Status st =
        SongImportQueue::HasInstance() ? SongImportQueue::Instance().Current() : SongImportQueue::Status{};
    if (!st.busy) {
        SetActive(importBar_.root, false);
        return;
    }
    // Built once, at the first running import, and then only hidden and shown. The cancel handler
    // is bound in this block for the same reason: binding on each call would pile up handlers.
    if (!importBar_.root) {
        Transform* anchor = panelTrans ? panelTrans->Find("Anchor") : nullptr;
        importBar_.root = anchor ? Resources::Instantiate(kImportBar, anchor) : nullptr;
        if (!importBar_.root) {
            Log::Error(std::string("SongPanel: cannot build ") + kImportBar);
            return;
        }
        Transform* r = importBar_.root->transform();
        importBar_.title = Widget<Text>(r, "Title", kName);
        importBar_.file = Widget<Text>(r, "File", kName);
        importBar_.cancelText = Widget<Text>(r, "CancelBtn/Text", kName);
        importBar_.fill = Widget<Image>(r, "Slider/Progress", kName);
        BindWhileAlive(
            Node(r, "CancelBtn", kName), [] { SongImportQueue::Instance().Cancel(); }, alive_);
    }
    SetActive(importBar_.root, true);
    SetText(importBar_.title, Lang(TextId::ImportTitle));
    SetText(importBar_.cancelText, Lang(TextId::ImportCancel));
    // The cast cuts the fraction off: a progress of 0.427 reads 42%. With two files waiting the
    // line becomes the file name, then "42%", then "+2".
    const int percent = static_cast<int>(st.progress * 100);
    std::string line = st.file + "  " + std::to_string(percent) + "%";
    if (st.waiting > 0) line += "  +" + std::to_string(st.waiting);
    SetText(importBar_.file, line);
    if (importBar_.fill) importBar_.fill->fillAmount = static_cast<float>(st.progress);
}

void SongPanel::RemoveImportedSong(int songId) {
    const ImportedSong* song = ImportedSongs::Instance().Find(songId);
    if (!song) return;
    // Copied before the removal, since the entry behind the pointer may go with it, and the tip
    // below still needs the title.
    const std::string title = song->title;
    // A refused removal changes nothing on screen and shows no tip.
    if (!ImportedSongs::Instance().Remove(songId)) return;
    // The list, the card and the disc are refreshed after the removal, so they read data that no
    // longer holds the song.
    RefreshMyTab();
    RefreshRecommendSong();
    RefreshCDIcon();
    UIPanelManager::Instance().OpenPanel(PanelType::TipPanel);
    Messages::Tip.Broadcast(title + ": " + Lang(TextId::ImportRemoved));
    Messages::SongRemoved.BroadcastIfHeard(songId);
}
