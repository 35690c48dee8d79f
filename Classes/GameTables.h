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
    bool booster;                        ///< carries a welded booster whose centre exhaust fires
    bool wings;                          ///< flaps wings instead of firing side flames
    bool animated;                       ///< an animated picture from its own sheet, no flames
    Flames flames;                       ///< of the side exhausts
    ExhaustSound rest;                   ///< while at most one side is held
    ExhaustSound climbLeft, climbRight;  ///< when the other side joins (the side named is the new one)
};

/// Board 1 to boardCount(); anything else reads board 1.
const BoardStyle& boardStyle(int board);
/// How many boards there are (the rows of the board table).
int boardCount();

/// Every board while the speed boost runs: its flames and sounds.
extern const BoardStyle kSpeedBoostStyle;
/// The centre exhaust (the booster's, and the board's during the speed boost).
constexpr Flames kCentreFlames{"board 10& 11 fire normal.plist", "board 10& 11 fire boost.plist"};

/// How one ball looks and moves.
struct BallStyle {
    bool animated;       ///< four pictures "Ball_%d_%d_%s.PNG" in turn instead of one
    bool spins;          ///< set spinning when it is launched
    bool upright;        ///< kept at angle 0 while it flies free
    int showcaseFrames;  ///< an animated ball's pictures on the equipment page ("Ball_%d_%d.PNG")
};
/// Ball 1 to ballCount(); anything else reads ball 1.
const BallStyle& ballStyle(int ball);
/// How many balls there are (the rows of the ball table).
int ballCount();

/// How one theme looks, sounds and plays.
struct ThemeStyle {
    const char* music;        ///< the music of play in this theme
    bool singlePicture;       ///< one background picture ("Background%d.png") instead of numbered ones
    unsigned char bars[3];    ///< colour of the bars beside the course on odd window shapes (its ground, darkened)
    const char* joinPicture;  ///< the last picture of a pass, leading into the next theme
    bool joinBushes;          ///< a pass starts with the bushes that join this theme to its neighbour
    bool mirroredBush;        ///< one bush picture ("Bush_%d.png"), mirrored on the left
    bool rings;               ///< rings to fly through, and the ring's front picture (from the second sheet)
    bool boardStaysPut;       ///< after a lost ball the board stays where it is, even over a hurdle
    unsigned char levelUpSheet[2];    ///< number of its "LevelUpBackground" sheet: High bucket, other buckets
    unsigned char hurdleSheetsAhead;  ///< of its High hurdle sheets, how many the preload before it loads
};
/// Theme 1 to themeCount(); anything else reads theme 1.
const ThemeStyle& themeStyle(int theme);
/// How many themes there are (the rows of the theme table).
int themeCount();
/// The theme after `theme` (the last wraps to the first) and the one before it.
int nextTheme(int theme);
int previousTheme(int theme);

}  // namespace Game
