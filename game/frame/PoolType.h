#pragma once
// Kinds of pooled scene objects and of pooled particle effects.
#include <cstdint>
#include <string_view>

enum class PoolType : std::int32_t {
    None = 0,
    Block = 1,
    LongBlock = 2,
    Arrow = 3,
    Diamond = 4,
    UIDiamond = 5,
    UIFragment = 6,
    UIQuorFragment = 7,
    UIStar = 8,
    Block_New = 9,
    LongBlock_New = 10,
};

enum class EffectPoolType : std::int32_t {
    None = 0,
    BlockEffect = 1,
    BlockSmallEffect = 2,
    BlockBigEffect = 3,
    BlockBrokenEffect = 4,
    LongBlockEffect = 5,
    RoadLightEffect = 6,
    TransferEffect = 7,
    CelebrateEffect = 8,
    BlockNewEffect = 9,
    LongBlockNewEffect = 10,
    DieBlockEffect = 11,
    BoomEffect = 12,
};

// Enumerator names ("Block_New"); empty for a value without one.
std::string_view PoolTypeName(PoolType type);
std::string_view EffectPoolTypeName(EffectPoolType type);
// By name; None when unknown.
PoolType PoolTypeFromName(std::string_view name);
EffectPoolType EffectPoolTypeFromName(std::string_view name);
