#pragma once
// The song whose preview the results screen started last: the home screen shows that
// song's pause control when it opens while the preview still plays.
namespace screens {
inline int lastAuditionID = -1;
}  // namespace screens
