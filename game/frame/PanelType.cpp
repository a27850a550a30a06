/*
 * Translates screen kinds, UI layers and click kinds to the text of their enumerators, and screen
 * kinds back from text. Two constant tables pair enumerators with names, and the lookups scan them
 * from the top, so the first matching row wins. The tables hold no other state, so calls can come
 * in any order. A value with no row gives an empty name for a screen kind or a layer, but its
 * number as text for a click kind.
 */
#include "frame/PanelType.h"

namespace {
// One row of the screen table, read in both directions: by type for the name and by name for the
// type.
struct Named {
    PanelType type;
    std::string_view name;
};
// A new PanelType needs a row here as well: without one PanelTypeName returns an empty view for it
// and PanelTypeFromName turns its name into None. Gaps in the numbering, such as 9 or 14, have no
// row.
constexpr Named kNames[] = {
    {PanelType::None, "None"},
    {PanelType::GamePanel, "GamePanel"},
    {PanelType::CelebratePanel, "CelebratePanel"},
    {PanelType::SongPanel, "SongPanel"},
    {PanelType::SettingPanel, "SettingPanel"},
    {PanelType::DiedPanel, "DiedPanel"},
    {PanelType::GradePanel, "GradePanel"},
    {PanelType::LoadingPanel, "LoadingPanel"},
    {PanelType::TipPanel, "TipPanel"},
    {PanelType::RewardPanel, "RewardPanel"},
    {PanelType::SignPanel, "SignPanel"},
    {PanelType::LackPanel, "LackPanel"},
    {PanelType::LanguagePanel, "LanguagePanel"},
    {PanelType::QuorPanel, "QuorPanel"},
    {PanelType::PassPanel, "PassPanel"},
    {PanelType::PausePanel, "PausePanel"},
};
// One row of the click table, which is searched by type alone.
struct NamedBtn {
    PanelBtnType type;
    std::string_view name;
};
// Each text repeats its enumerator letter for letter, so the click kinds of DiedPanel read
// "DiePanel_RestartBtn" and "DiePanel_NoBtn". An enumerator left out here is reported as its
// number instead of its name.
constexpr NamedBtn kBtnNames[] = {
    {PanelBtnType::None, "None"},
    {PanelBtnType::GamePanel, "GamePanel"},
    {PanelBtnType::GamePanel_SongBtn, "GamePanel_SongBtn"},
    {PanelBtnType::GamePanel_SettingBtn, "GamePanel_SettingBtn"},
    {PanelBtnType::GamePanel_StartBtn, "GamePanel_StartBtn"},
    {PanelBtnType::GamePanel_RestartBtn, "GamePanel_RestartBtn"},
    {PanelBtnType::SongPanel, "SongPanel"},
    {PanelBtnType::SongPanel_CloseBtn, "SongPanel_CloseBtn"},
    {PanelBtnType::SongPanel_MusicBtn, "SongPanel_MusicBtn"},
    {PanelBtnType::SongPanel_ShopBtn, "SongPanel_ShopBtn"},
    {PanelBtnType::SongPanel_AllBtn, "SongPanel_AllBtn"},
    {PanelBtnType::SongPanel_HotBtn, "SongPanel_HotBtn"},
    {PanelBtnType::SongPanel_EdmBtn, "SongPanel_EdmBtn"},
    {PanelBtnType::SongPanel_PianoBtn, "SongPanel_PianoBtn"},
    {PanelBtnType::SongPanel_SettingBtn, "SongPanel_SettingBtn"},
    {PanelBtnType::SongPanel_PlayBtn, "SongPanel_PlayBtn"},
    {PanelBtnType::SongPanel_TabQuorBtn, "SongPanel_TabQuorBtn"},
    {PanelBtnType::SongPanel_ShopBallBtn, "SongPanel_ShopBallBtn"},
    {PanelBtnType::SongPanel_ShopPassIntroBtn, "SongPanel_ShopPassIntroBtn"},
    {PanelBtnType::CelebratePanel, "CelebratePanel"},
    {PanelBtnType::CelebratePanel_ReturnBtn, "CelebratePanel_ReturnBtn"},
    {PanelBtnType::CelebratePanel_RestartBtn, "CelebratePanel_RestartBtn"},
    {PanelBtnType::CelebratePanel_NextBtn, "CelebratePanel_NextBtn"},
    {PanelBtnType::CelebratePanel_HomeBtn, "CelebratePanel_HomeBtn"},
    {PanelBtnType::SettingPanel, "SettingPanel"},
    {PanelBtnType::SettingPanel_CloseBtn, "SettingPanel_CloseBtn"},
    {PanelBtnType::SettingPanel_VibrationBtn, "SettingPanel_VibrationBtn"},
    {PanelBtnType::DiedPanel, "DiedPanel"},
    {PanelBtnType::DiePanel_RestartBtn, "DiePanel_RestartBtn"},
    {PanelBtnType::DiePanel_NoBtn, "DiePanel_NoBtn"},
    {PanelBtnType::GradePanel, "GradePanel"},
    {PanelBtnType::GradePanel_CloseBtn, "GradePanel_CloseBtn"},
    {PanelBtnType::GradePanel_ConfirmBtn, "GradePanel_ConfirmBtn"},
    {PanelBtnType::LoadingPanel, "LoadingPanel"},
    {PanelBtnType::TipPanel, "TipPanel"},
    {PanelBtnType::RewardPanel, "RewardPanel"},
    {PanelBtnType::RewardPanel_CloseBtn, "RewardPanel_CloseBtn"},
    {PanelBtnType::RewardPanel_ConfirmBtn, "RewardPanel_ConfirmBtn"},
    {PanelBtnType::SignPanel, "SignPanel"},
    {PanelBtnType::SignPanel_Close, "SignPanel_Close"},
    {PanelBtnType::LackPanel, "LackPanel"},
    {PanelBtnType::LackPanel_Close, "LackPanel_Close"},
    {PanelBtnType::LackPanel_Claim, "LackPanel_Claim"},
    {PanelBtnType::LanguagePanel, "LanguagePanel"},
    {PanelBtnType::LanguagePanel_Close, "LanguagePanel_Close"},
    {PanelBtnType::QuorPanel, "QuorPanel"},
    {PanelBtnType::PassPanel, "PassPanel"},
    {PanelBtnType::PausePanel, "PausePanel"},
};
}  // namespace

// The returned view points at a string literal, so it stays valid for the whole run and the caller
// need not copy it.
std::string_view PanelTypeName(PanelType type) {
    for (const auto& n : kNames)
        if (n.type == type) return n.name;
    // PanelType value 9, for example, matches no row and ends here with an empty view, which
    // callers can test with empty().
    return {};
}

// The comparison is exact and case-sensitive: "GamePanel" gives GamePanel, "gamepanel" gives None.
PanelType PanelTypeFromName(std::string_view name) {
    for (const auto& n : kNames)
        if (n.name == name) return n.type;
    // None is also the result for the text "None", so a caller that must tell an unknown name from
    // a written None has to compare the text itself.
    return PanelType::None;
}

std::string_view PanelLayerName(PanelLayer layer) {
    switch (layer) {
        case PanelLayer::FirstLayer:
            return "FirstLayer";
        case PanelLayer::SeondLayer:
            return "SeondLayer";
        case PanelLayer::ThirdLayer:
            return "ThirdLayer";
    }
    // Reached only by a value outside the three layers, for example 3 cast to PanelLayer.
    return {};
}

// Returns an owned string rather than a view, because the number fallback is built on the spot and
// has no lasting storage: value 105 has no row and becomes "105", while 104 becomes
// "GamePanel_RestartBtn".
std::string PanelBtnTypeName(PanelBtnType type) {
    for (const auto& n : kBtnNames)
        if (n.type == type) return std::string(n.name);
    return std::to_string(static_cast<int>(type));
}
