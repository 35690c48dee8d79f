// GameTables — what differs by board, ball and theme, in one place. The gameplay scene reads these
// instead of testing item numbers.
#pragma once

#include <string>

namespace Game {

/// A looping exhaust sound; no file means silence.
struct ExhaustSound {
    const char* file;
    float gain;
};

/// A pair of exhaust particle files, at rest and firing; a "%d" takes the board number.
struct Flames {
    const char* normal;
    const char* boost;
    std::string file(bool firing, int board) const;
};

/// How one board looks and sounds.
struct BoardStyle {
    bool booster;                        ///< carries a welded booster whose centre exhaust fires (boards 10, 11)
    bool wings;                          ///< flaps wings instead of firing side flames (board 7)
    bool animated;                       ///< an animated picture from its own sheet, no flames (board 8)
    Flames flames;                       ///< of the side exhausts
    ExhaustSound rest;                   ///< while at most one side is held
    ExhaustSound climbLeft, climbRight;  ///< when the other side joins (the side named is the new one)
};

/// Board 1-11; anything else reads board 1.
const BoardStyle& boardStyle(int board);

/// Every board while the speed boost runs: its flames and sounds.
extern const BoardStyle kSpeedBoostStyle;
/// The centre exhaust (the booster's, and the board's during the speed boost).
constexpr Flames kCentreFlames{"board 10& 11 fire normal.plist", "board 10& 11 fire boost.plist"};

/// How one ball looks and moves.
struct BallStyle {
    bool animated;  ///< four pictures "Ball_%d_%d_%s.PNG" in turn instead of one
    bool spins;     ///< set spinning when it is launched
    bool upright;   ///< kept at angle 0 while it flies free
};
/// Ball 1-9; anything else reads ball 1.
const BallStyle& ballStyle(int ball);

/// Theme 1-10.
struct ThemeStyle {
    const char* music;      ///< the music of play in this theme
    bool singlePicture;     ///< one background picture ("Background%d.png") instead of numbered ones
    unsigned char bars[3];  ///< colour of the bars beside the course on odd window shapes (its ground, darkened)
};
const ThemeStyle& themeStyle(int theme);
/// The theme after `theme` (10 wraps to 1).
constexpr int nextTheme(int theme) {
    return theme == 10 ? 1 : theme + 1;
}

}  // namespace Game
