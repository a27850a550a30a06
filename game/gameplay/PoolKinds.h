#pragma once
// Kinds of pooled run objects and particle effects, by their stored values. The object
// pools key their template table by these.
#include <cstdint>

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
