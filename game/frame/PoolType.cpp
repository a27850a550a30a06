/*
 * Converts pooled object kinds and pooled effect kinds to their enumerator names and back. Each
 * enum has one constant table that serves both directions by a linear scan, so the two directions
 * cannot disagree.
 */
#include "frame/PoolType.h"

#include <utility>

namespace {
// A new kind needs a row here too: the pool table reader refuses a kind without a name, even when
// it is written as a number.
constexpr std::pair<PoolType, std::string_view> kPool[] = {
    {PoolType::None, "None"},
    {PoolType::Block, "Block"},
    {PoolType::LongBlock, "LongBlock"},
    {PoolType::Arrow, "Arrow"},
    {PoolType::Diamond, "Diamond"},
    {PoolType::UIDiamond, "UIDiamond"},
    {PoolType::UIFragment, "UIFragment"},
    {PoolType::UIQuorFragment, "UIQuorFragment"},
    {PoolType::UIStar, "UIStar"},
    {PoolType::Block_New, "Block_New"},
    {PoolType::LongBlock_New, "LongBlock_New"},
};
// Kept apart from kPool because the two enums reuse the same numbers: 1 is Block there and
// BlockEffect here.
constexpr std::pair<EffectPoolType, std::string_view> kEffect[] = {
    {EffectPoolType::None, "None"},
    {EffectPoolType::BlockEffect, "BlockEffect"},
    {EffectPoolType::BlockSmallEffect, "BlockSmallEffect"},
    {EffectPoolType::BlockBigEffect, "BlockBigEffect"},
    {EffectPoolType::BlockBrokenEffect, "BlockBrokenEffect"},
    {EffectPoolType::LongBlockEffect, "LongBlockEffect"},
    {EffectPoolType::RoadLightEffect, "RoadLightEffect"},
    {EffectPoolType::TransferEffect, "TransferEffect"},
    {EffectPoolType::CelebrateEffect, "CelebrateEffect"},
    {EffectPoolType::BlockNewEffect, "BlockNewEffect"},
    {EffectPoolType::LongBlockNewEffect, "LongBlockNewEffect"},
    {EffectPoolType::DieBlockEffect, "DieBlockEffect"},
    {EffectPoolType::BoomEffect, "BoomEffect"},
};
}  // namespace

// The view points at a literal and stays valid for the whole run; a value such as 11 has no row
// and gives an empty view.
std::string_view PoolTypeName(PoolType type) {
    for (const auto& [t, n] : kPool)
        if (t == type) return n;
    return {};
}
std::string_view EffectPoolTypeName(EffectPoolType type) {
    for (const auto& [t, n] : kEffect)
        if (t == type) return n;
    return {};
}
// Matches exactly, including case and underscore: "Block_New" is found, "BlockNew" gives None.
PoolType PoolTypeFromName(std::string_view name) {
    for (const auto& [t, n] : kPool)
        if (n == name) return t;
    return PoolType::None;
}
EffectPoolType EffectPoolTypeFromName(std::string_view name) {
    for (const auto& [t, n] : kEffect)
        if (n == name) return t;
    return EffectPoolType::None;
}
