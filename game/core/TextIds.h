#pragma once
// Named ids of the texts of "CSV/language_list" that the code shows: one name per id, used
// by name (`Lang(TextId::Play)` on the screens, AudioGameLinks::GetText for the services).
// The numbers are the table's ids and never change; a screen that needs a text not listed
// here adds it in number order.
enum class TextId : int {
    Play = 1,               // song row and cards: play the song
    Next = 2,               // results: the suggested next song
    Equipped = 3,           // equip button: already equipped
    Equip = 4,              // equip button: equip this owned item
    EquipByVideo = 5,       // equip button: its video part
    Ball = 15,              // reward word and prize caption: a ball skin
    LastSignInDay = 16,     // reward word of the last sign-in day; a theme in the reward dialog
    SongGranted = 18,       // reward dialog title: a song
    ThemeGranted = 19,      // reward dialog title: a scenery theme
    Receive = 20,           // claim or receive a reward
    LackTitle = 28,         // unlock-by-video dialog: title
    LackVideoTip = 29,      // unlock-by-video dialog: watch a video to unlock
    WatchAndClaim = 30,     // unlock-by-video dialog: its button
    FragmentTip = 31,       // fragment bar: fragments fill a chest
    DailyPlaysLeft = 32,    // gift page: daily plays left ("{0} {1}/2")
    DailyInfo = 33,         // gift page: the daily songs' info line
    LoadingTitle = 34,      // loading screen: tip box title
    GuideTap = 35,          // loading screen: how to play, lines 1-3
    GuideMake = 36,
    GuideGet = 37,
    LoadingStatus = 38,     // loading screen: status line
    LoadingTimeOut = 39,    // loading screen: the download timed out
    NetTip = 40,            // loading screen: network tip lines
    NetTipOr = 41,
    NetTip1 = 42,
    NetTip2 = 43,
    Language = 44,          // settings and language screen
    Volume = 45,
    Sensitivity = 46,
    Vibration = 47,
    Privacy = 48,
    Terms = 49,
    RateApp = 50,
    DiedTitle = 54,         // death screen: main line
    DiedSecond = 55,        // death screen: second line
    Revive = 56,            // death screen: revive button
    NoThanks = 57,          // death screen: decline the revive
    DragToStart = 58,       // HUD ready layout
    TabAll = 59,            // song tabs
    Hot = 60,               // song tab and row badge
    Piano = 61,
    TabMine = 62,
    Easy = 63,              // difficulty words
    Normal = 64,
    Hard = 65,
    Home = 66,              // results: go home
    Replay = 67,            // results: play again
    BallGranted = 68,       // reward dialog title: a ball skin
    DailyComplete = 69,     // gift page: today's daily plays are used up
    ObtainElsewhere = 70,   // event-song button; equip button of sign-in and pass items
    NoVideo = 71,           // notice: no rewarded video now
    ErrorHeading = 72,      // error box heading
    SongLoadError = 73,     // error: a song's music could not be loaded
    NotEnoughDiamonds = 74, // notice: cannot afford the song, ball or scene
    SignInItem = 75,        // notice: this item is a sign-in reward
    EndlessReplay = 78,     // results: play again in endless mode
    Endless = 79,           // endless-lap sign prefix; settings endless switch
    GoldGranted = 92,       // reward dialog title: an amount of gold
    MusicPass = 111,        // music-pass card title; notice: this item comes from the pass
    Pause = 132,            // pause screen
    Quit = 133,
    Resume = 134,
};
