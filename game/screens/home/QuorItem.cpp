/*
 * Drives one task row: the constructor finds the widgets, looks up the task by day and index and
 * binds the three buttons, while RefreshBtnState derives the row's look from the task and the
 * saved progress. Points and claims go straight to UserDataCtrl, followed by a FragmentNum
 * broadcast on which QuorPanel redraws its bar and prizes. ItemState, set in RefreshBtnState,
 * decides whether a press on the claim button counts and where QuorPanel places the row.
 */
#include "screens/home/QuorItem.h"

#include "audio/AudioManager.h"
#include "data/SongListManager.h"
#include "data/UserDataCtrl.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "frame/GameMessages.h"
#include "frame/UIPanelManager.h"
#include "gameplay/PlayerManager.h"
#include "screens/common/RunEntry.h"
#include "screens/common/ScreenWidgets.h"
#include "services/AdsManager.h"

using namespace engine;
using namespace screens;

namespace {
constexpr const char* kName = "QuorItem";

std::string EventParam(const char* what, int index, int day) {
    return std::string(what) + "=event" + std::to_string(index) + "&quor_event_round=day" + std::to_string(day);
}
}  // namespace

QuorItem::QuorItem(GameObject* row, int day, int index) : Index(index), DayIndex(day), rowObj(row) {
    Transform* t = row->transform();
    itemImage = row->GetComponent<Image>();
    progressImage = Widget<Image>(t, "ProgressBG", kName);
    receiveBtn = Node(t, "ReceiveBtn", kName);
    adBtn = Node(t, "ADBtn", kName);
    playBtn = Node(t, "PlayBtn", kName);
    doneImage = Node(t, "DoneImage", kName);
    adText = Widget<Text>(t, "ADBtn/Text", kName);
    playText = Widget<Text>(t, "PlayBtn/Text", kName);
    receiveText = Widget<Text>(t, "ReceiveBtn/Text", kName);
    taskNumText = Widget<Text>(t, "TaskCount", kName);
    taskNameText = Widget<Text>(t, "TaskName", kName);
    taskProgressText = Widget<Text>(t, "TaskProgress", kName);
    task = quor::TaskOf(day, index);
    total = task.target;
    RefreshBtnState();
    BindWhileAlive(
        receiveBtn, [this] { OnReceiveBtn(); }, alive_);
    BindWhileAlive(
        adBtn, [this] { OnADBtn(); }, alive_);
    BindWhileAlive(
        playBtn, [this] { OnPlayBtn(); }, alive_);
    RefreshLanguage();
}

// QuorPanel drops the item right after Dispose, while the row object lives 0.2 seconds longer.
// Clearing the flag marks the item as gone for the button handlers, which hold `this`.
QuorItem::~QuorItem() { *alive_ = false; }

void QuorItem::RefreshLanguage() {
    SetText(taskNameText, Lang(task.nameText));
    SetText(playText, Lang(TextId::Play));
    SetText(receiveText, Lang(TextId::WatchAndClaim));
    SetText(adText, Lang(TextId::Play));
}

void QuorItem::RefreshBtnState() {
    // Saved progress is read for day 0 only, the day QuorPanel builds its rows with; a row of
    // another day shows 0.
    curProgress = DayIndex == 0 ? UserDataCtrl::Instance().QuorTaskProgress(Index) : 0;
    SetText(taskNumText, task.count);
    const quor::RowLook l = quor::LookOf(task, curProgress);
    SetActive(doneImage, l.done);
    SetActive(receiveBtn, l.receive);
    SetActive(playBtn, l.play);
    SetActive(adBtn, l.ad);
    ItemState = l.state;
    static const char* const sprites[] = {"img_list_nor", "img_list_pre", "img_list_get"};
    // The state is used as an index unchecked, so LookOf has to return 0, 1 or 2.
    SetSprite(itemImage, "Quor", sprites[ItemState]);
    SetText(taskProgressText, l.progressText);
    SetEnabled(progressImage, l.progressShown);
}

void QuorItem::OnPlayBtn() {
    AudioManager::Instance().StopBGMusic();
    if (task.play == quor::PlayAction::StartRun) {
        const int last = PlayerManager::Instance().ToPalyMp3ID;
        // An id of zero or less, or a song the player does not have, falls back to GetUnlockSong.
        const int song =
            last > 0 && UserDataCtrl::Instance().HasSong(last) ? last : SongListManager::Instance().GetUnlockSong();
        RunEntry::StartSong(song, 1);
    }
    UIPanelManager::Instance().OpenPanel(PanelType::SongPanel);
    if (task.play == quor::PlayAction::OpenGiftPage) Messages::GiftBtn.BroadcastIfHeard();
}

void QuorItem::OnADBtn() {
    Messages::RewardType.BroadcastIfHeard("reward_type=activity");
    // Copied because the row may be rebuilt while the video plays, so the callback must not use
    // `this`.
    const int index = Index, day = DayIndex, points = task.points;
    AdsManager::Instance().ShowRewardAd(
        [index, day, points] {
            // The video's points are saved when it is granted, whether or not the screen
            // is still open.
            UserDataCtrl::Instance().AddQuorPoints(points);
            Tracking("quor_event", EventParam("quor_event_complete", index, day));
            Messages::FragmentNum.BroadcastIfHeard();
        },
        "quor&quor");
}

void QuorItem::OnReceiveBtn() {
    if (ItemState == 1) {
        // ClaimMarksDone is asked first, so a task it turns down never reaches the save record.
        if (quor::ClaimMarksDone(DayIndex, Index) && UserDataCtrl::Instance().ClaimQuorTask(Index)) {
            RefreshBtnState();
            Messages::FragmentNum.BroadcastIfHeard();
        }
        Tracking("quor_event", EventParam("quor_event_cliam", Index, DayIndex));
    }
    Messages::ActivityState.BroadcastIfHeard();
}

void QuorItem::Dispose() {
    GameObject* g = rowObj.Get();
    if (!g) return;
    // Hidden at once because QuorPanel adds the new rows in the same call. The destructor leaves
    // the row object alone, so an owner must call Dispose before dropping the item.
    g->SetActive(false);
    engine::Destroy(g, 0.2f);
}
