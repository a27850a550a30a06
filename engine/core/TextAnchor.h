#pragma once
// Where a text (or a layout group's children) sits in its rectangle: a 3 x 3 choice of
// corner, edge or centre. Shared by UI text, layout groups and 3D text.
namespace engine {

enum class TextAnchor : int {
    UpperLeft = 0,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

}  // namespace engine
