// GameConstants — numbers that more than one part of the game must agree on.
#pragma once

namespace Game {

/// Physics runs in metres; layout in design points.
constexpr float kPtm = 32.0f;

/// Tags of the scroll layer's and the HUD's actions, looked up to stop or to test for them.
namespace ActionTag {
constexpr int Thrust = 1;      ///< the scroll layer's endless downward move while a side is held
constexpr int Coasting = 777;  ///< the slowing moves after a release
constexpr int CoinPop = 99;    ///< the earned-coins pop-up
}  // namespace ActionTag

/// Node tags.
namespace NodeTag {
constexpr int BoardSevenPart = 10;  ///< board 7's copy and wings on the board sprite
}  // namespace NodeTag

/// Drawing order of the gameplay scene's own children (higher draws on top).
namespace Z {
constexpr int Background = 0;   ///< the loading picture and the first background
constexpr int ScrollLayer = 1;  ///< the course
constexpr int Controls = 2;     ///< thrust markers, the message
constexpr int Bodies = 3;       ///< board, ball, booster
constexpr int Hud = 4;          ///< the HUD menu and power-up panel, score, lives, badges, the flash
constexpr int Overlay = 5;      ///< pause / revival backdrops, effects over play, the tutorial
constexpr int Intro = 6;        ///< the "Go" picture
}  // namespace Z

/// Drawing order inside the scroll layer.
namespace ScrollZ {
constexpr int Background = -2;
constexpr int Bush = -1;
constexpr int Item = 1;  ///< hurdles, pickups, rings, magic walls
}  // namespace ScrollZ

}  // namespace Game
