/*
 * Fills the function slots of the lower layers with small lambdas that forward to the singletons
 * above them. Most fetch their singleton when called, not when installed, so installing the links
 * creates none of them. Installing again just assigns the same functions anew.
 */
#include "app/GameLinks.h"

#include "engine/core/Log.h"

#include "core/AudioGameLinks.h"
#include "core/GameCommons.h"
#include "core/LanguageHook.h"
#include "data/LanguageListManager.h"
#include "data/SongCommonData.h"
#include "data/UserData.h"
#include "data/UserDataCtrl.h"
#include "frame/GameMessages.h"
#include "frame/MessageManager.h"
#include "frame/PanelType.h"
#include "frame/UIPanelManager.h"
#include "gameplay/GameCtrl.h"
#include "gameplay/PlayerManager.h"
#include "services/MetricsManager.h"
#include "services/TrackingManager.h"

namespace {

// Sends one download event to both services in their own shapes. For a failure with message "a"
// and error "b" the second gets "down_message=a&error_message=b", while the first gets only the
// error.
void ReportSongDown(const std::string& event, int songId, const std::string& downMessage, const std::string& error) {
    // First service: typed parameters; second: a "key=value&..." text.
    std::string second = "down_message=" + downMessage;
    if (event == "song_down") {
        MetricsManager::Instance()->LoginEvent(event, "down_message", downMessage);
    } else if (event == "song_down_success") {
        // On success the first service gets the song id in place of the message.
        MetricsManager::Instance()->LoginEvent(event, std::to_string(songId), 0);
    } else {
        MetricsManager::Instance()->LoginEvent(event, "error_message", error);
        second += "&error_message=" + error;
    }
    TrackingManager::Instance().Track(event, second);
}

}  // namespace

void InstallGameLinks() {
    AudioGameLinks::GameState = [] { return static_cast<int>(GameCtrl::Instance().GetGameState()); };
    AudioGameLinks::ResetGameState = [] { GameCtrl::Instance().ResetGameState(); };
    AudioGameLinks::InStreaming = [](int id) { return SongCommonData::InStreaming(id); };
    AudioGameLinks::SoundVolume = [] { return UserDataCtrl::Instance().SoundVolume(); };
    AudioGameLinks::LastSongID = [] { return UserDataCtrl::Instance().LastSongID(); };
    AudioGameLinks::CurrentSongID = [] { return PlayerManager::Instance().ToPalyMp3ID; };
    AudioGameLinks::Text = [](int id) { return LanguageListManager::Instance().GetLanguageById(id); };
    AudioGameLinks::SongDown = ReportSongDown;

    // Asking for the current language must not create the user data as a side effect, so nullopt
    // is returned until it exists. Index below has no such guard.
    LanguageHook::Current = []() -> std::optional<int> {
        if (!UserDataCtrl::HasInstance()) return std::nullopt;
        return UserDataCtrl::Instance().LanguageIndex();
    };
    LanguageHook::Index = [] { return UserDataCtrl::Instance().LanguageIndex(); };

    UserData::GoldTotalChanged = [](int total) {
        TrackingManager::Instance().SetUserData("coin_total", std::to_string(total));
    };

    // The loading panel is opened before the message about it is broadcast. The save is checked
    // before the pending prize is paid, and the log line appears only when there was one.
    GameCommons::StartAction = [] {
        UIPanelManager::Instance().OpenPanel(PanelType::LoadingPanel);
        Messages::OpenLoadingPanle.Broadcast();
        UserDataCtrl::Instance().DataCheck();
        // A chest prize saved but not paid (the app closed before it was collected).
        const ChestPrize paid = UserDataCtrl::Instance().PayChestPrize();
        if (!paid.empty()) engine::Log::Info("paid the pending chest prize " + std::to_string(paid.giftId));
    };
}
