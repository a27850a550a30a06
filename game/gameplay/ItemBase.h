#pragma once
// One diamond on the track: between two tiles (parented to the first, parked with it and
// brought in by its move-in) or in the bonus field after the song's end. BlockManager lays
// them, PlayerManager picks them up. Diamonds are hidden, never parked, so the pool does
// not hand them out again; the track builder destroys the Diamond pool when it clears.
#include "engine/core/Math.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

class ItemBase {
public:
    static constexpr float ParkOffset = 250;

    // A bonus diamond (its place in the bonus field).
    explicit ItemBase(engine::Vector3 pos);
    // A diamond parented to its tile, 250 units further along +z like the parked tile.
    ItemBase(engine::Vector3 pos, engine::Transform* parent);
    // The bonus-field form by row length and column index: x = (index - 1) * 2, y = 2.
    ItemBase(float zLength, int index);

    void HitItem();
    void HitDiamond();
    void UpdateItem(float disZ, engine::Transform* parent);
    void Dispose();

    engine::Vector3 ItemPos() const;
    engine::Transform* ItemTrans() const { return itemTrans; }
    bool IsChecked = false;

private:
    void Acquire();
    engine::GameObject* itemObj = nullptr;
    engine::Transform* itemTrans = nullptr;
    engine::Vector3 restPos;  // where it stands when no object could be had
};
