#include "frame/PanelType.h"

namespace {
struct Named {
    PanelType type;
    std::string_view name;
};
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
}  // namespace

std::string_view PanelTypeName(PanelType type) {
    for (const auto& n : kNames)
        if (n.type == type) return n.name;
    return {};
}

PanelType PanelTypeFromName(std::string_view name) {
    for (const auto& n : kNames)
        if (n.name == name) return n.type;
    return PanelType::None;
}

std::string_view PanelLayerName(PanelLayer layer) {
    switch (layer) {
    case PanelLayer::FirstLayer: return "FirstLayer";
    case PanelLayer::SeondLayer: return "SeondLayer";
    case PanelLayer::ThirdLayer: return "ThirdLayer";
    }
    return {};
}
