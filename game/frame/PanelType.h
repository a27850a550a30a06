#pragma once
// Screen kinds, UI layers and click kinds. Each screen owns the block of one hundred click
// kinds that starts at its PanelType value times 100.
#include <string>
#include <string_view>

enum class PanelType : int {
    None = 0,
    GamePanel = 1,
    CelebratePanel = 2,
    SongPanel = 3,
    SettingPanel = 4,
    DiedPanel = 5,
    GradePanel = 6,
    LoadingPanel = 7,
    TipPanel = 8,
    RewardPanel = 10,
    SignPanel = 11,
    LackPanel = 12,
    LanguagePanel = 13,
    QuorPanel = 15,
    PassPanel = 17,
    PausePanel = 19,
};

enum class PanelLayer : int { FirstLayer = 0, SeondLayer = 1, ThirdLayer = 2 };

enum class PanelBtnType : int {
    None = 0,
    GamePanel = 100,
    GamePanel_SongBtn = 101,
    GamePanel_SettingBtn = 102,
    GamePanel_StartBtn = 103,
    GamePanel_RestartBtn = 104,
    SongPanel = 200,
    SongPanel_CloseBtn = 201,
    SongPanel_MusicBtn = 202,
    SongPanel_ShopBtn = 203,
    SongPanel_AllBtn = 204,
    SongPanel_HotBtn = 205,
    SongPanel_EdmBtn = 206,
    SongPanel_PianoBtn = 207,
    SongPanel_SettingBtn = 208,
    SongPanel_PlayBtn = 209,
    SongPanel_TabQuorBtn = 210,
    SongPanel_ShopBallBtn = 211,
    SongPanel_ShopPassIntroBtn = 212,
    CelebratePanel = 300,
    CelebratePanel_ReturnBtn = 301,
    CelebratePanel_RestartBtn = 302,
    CelebratePanel_NextBtn = 303,
    CelebratePanel_HomeBtn = 304,
    SettingPanel = 400,
    SettingPanel_CloseBtn = 401,
    SettingPanel_VibrationBtn = 402,
    DiedPanel = 500,
    DiePanel_RestartBtn = 501,
    DiePanel_NoBtn = 502,
    GradePanel = 600,
    GradePanel_CloseBtn = 601,
    GradePanel_ConfirmBtn = 602,
    LoadingPanel = 700,
    TipPanel = 800,
    RewardPanel = 1000,
    RewardPanel_CloseBtn = 1001,
    RewardPanel_ConfirmBtn = 1002,
    SignPanel = 1100,
    SignPanel_Close = 1101,
    LackPanel = 1200,
    LackPanel_Close = 1201,
    LackPanel_Claim = 1202,
    LanguagePanel = 1300,
    LanguagePanel_Close = 1301,
    QuorPanel = 1500,
    PassPanel = 1700,
    PausePanel = 1900,
};

// The enumerator's name ("DiedPanel"); empty for a value that names no screen.
std::string_view PanelTypeName(PanelType type);
// The screen kind with that enumerator name, or None.
PanelType PanelTypeFromName(std::string_view name);
std::string_view PanelLayerName(PanelLayer layer);
// The enumerator's name of a click kind ("DiePanel_NoBtn"); the number as text for a value
// that names no enumerator.
std::string PanelBtnTypeName(PanelBtnType type);
