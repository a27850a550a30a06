#pragma once
// Every message the game sends, with its payload: one declaration per name, used by name
// everywhere (the names are the system's own, misspellings included). Lower layers
// (gameplay, audio, net) send some of them, so the catalogue lives beside MessageManager.
#include <string>

#include "frame/Message.h"

namespace Messages {

// Start-up and loading.
inline constexpr Message<> OpenLoadingPanle{"OnHandleOpenLoadingPanle"};
inline constexpr Message<float> DownLoadProgress{"OnHandleDownLoadProgress"};  // 0..1
inline constexpr Message<> TimeOut{"OnHandleTimeOut"};                         // a download timed out
inline constexpr Message<> Cancle{"OnHandleCancle"};                           // abort the downloads

// Notices.
inline constexpr Message<std::string> Tip{"OnHandleTip"};            // the rising notice
inline constexpr Message<std::string> ErrorTip{"OnHandleErrorTip"};  // the error box

// The run.
inline constexpr Message<int> Hit{"OnHandleHit"};              // tiles landed, -1 on a line tile
inline constexpr Message<float> Progress{"OnHandleProgress"};  // share of the track, 0..1
inline constexpr Message<int> FlyStar{"OnHandleFlyStar"};
inline constexpr Message<int> Point{"OnHandlePoint"};
inline constexpr Message<> PlayDiamondAnimation{"OnHandlePlayDiamondAnimation"};
inline constexpr Message<> Replay{"OnHandleReplay"};
inline constexpr Message<> RevivalSuccess{"OnHandleRevivalSuccess"};
inline constexpr Message<> Endless{"OnHandleEndless"};

// Music previews.
inline constexpr Message<int> AuditionID{"OnHandleAuditionID"};
inline constexpr Message<int> DelayAuditionID{"OnHandleDelayAuditionID"};

// The home screen.
inline constexpr Message<> GiftBtn{"OnHandleGiftBtn"};
inline constexpr Message<> RefreshSongStar{"RefreshSongStar"};
inline constexpr Message<int> SongImported{"OnHandleSongImported"};  // an import ended: the song id, 0 for none
inline constexpr Message<int> SongRemoved{"OnHandleSongRemoved"};    // an imported song was removed

// Currency, unlocks and rewards.
inline constexpr Message<> Gold{"OnHandleGold"};  // the diamond count changed
// What the unlock dialog offers: kind (1 song, 2 ball, 3 scene), id, where it was opened from.
inline constexpr Message<int, int, int> LackType{"OnHandleLackType"};
inline constexpr Message<> LackUnlock{"OnHandleLackUnlock"};
// The second analytics service's reward text of the video about to play.
inline constexpr Message<std::string> RewardType{"OnHandleRewardType"};
inline constexpr Message<int, int> RewardID{"OnHandleRewardID"};
inline constexpr Message<int> RewardDiamond{"OnHandleRewardDiamond"};
inline constexpr Message<> ShowEffect{"OnHandleShowEffect"};
// Progression: sign-in, music pass, rating prompt.
inline constexpr Message<> SignGold{"OnHandleSignGold"};        // sign-in gold was credited
inline constexpr Message<> SignState{"OnHandleSignState"};      // a sign-in day was claimed
inline constexpr Message<> PanelClose{"OnHandlePanelClose"};    // an entry pop-up closed
inline constexpr Message<> PassMessage{"OnHandlePassMessage"};  // pass stars changed by a video
inline constexpr Message<> DontCloseBanner{"OnHandleDontCloseBanner"};
// The collaboration event screen.
inline constexpr Message<> FragmentNum{"OnHandleFragmentNum"};                    // a task row earned points
inline constexpr Message<> ActivityState{"OnHandleActivityState"};                // a task row's claim button
inline constexpr Message<int, int> ActivityComplete{"OnHandleActivityComplete"};  // event, day
inline constexpr Message<> QuorInfoBtn{"OnHandleQuorInfoBtn"};                    // show the introduction

}  // namespace Messages
