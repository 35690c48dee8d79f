// GameTables: the rows.
#include "GameTables.h"

#include <iterator>

#include "engine/base/Log.h"

namespace Game {
namespace {
// Fixed rows say how each board, ball and theme looks and sounds, and small lookups hand them out
// by item number. Numbers start at 1, and one shared helper turns them into array positions,
// sending a number outside the table to the first row. The counts come from the array sizes, and
// stepping from theme to theme wraps on the same count, so adding a row extends all of these
// together. Nothing here changes at run time, so the returned references stay valid for the whole
// process.
constexpr ExhaustSound kJetRest{"ExhaustNormal.mp3", 0.15f};
constexpr ExhaustSound kJetClimb{"ExhaustNormal.mp3", 0.25f};
// The file is null here, so whoever plays a sound must test it before using it as a name.
constexpr ExhaustSound kSilent{nullptr, 0};

constexpr Flames kSmallJets{"board 2&3 fire normal.plist", "board 2&3 fire boost.plist"};
constexpr Flames kMediumJets{"board 4 5 6 fire normal.plist", "board 4 5 6 fire boost.plist"};
// The number is filled in by Flames::file(); board 9 firing gives "board 9 fire boost (1).plist".
constexpr Flames kOwnJets{"board %d fire normal (1).plist", "board %d fire boost (1).plist"};  // by board number
constexpr ExhaustSound kHawkRest{"HawkNormal.mp3", 1.0f};
constexpr ExhaustSound kHawkClimb{"HawkBoost.mp3", 1.0f};

// A row's position is its board number; the numbers in the margin are not read, so inserting or
// reordering rows renumbers the boards after them.
constexpr BoardStyle kBoards[] = {
    // booster, wings, animated, flames, rest, climb (left side new), climb (right side new)
    /*  1 */ {false, false, false, kSmallJets, kJetRest, kJetClimb, kJetClimb},
    /*  2 */ {false, false, false, kSmallJets, kJetRest, kJetClimb, kJetClimb},
    /*  3 */ {false, false, false, kSmallJets, kJetRest, kJetClimb, kJetClimb},
    /*  4 */ {false, false, false, kMediumJets, kJetRest, kJetClimb, kJetClimb},
    /*  5 */ {false, false, false, kMediumJets, kJetRest, kJetClimb, kJetClimb},
    /*  6 */ {false, false, false, kMediumJets, kJetRest, kJetClimb, kJetClimb},
    /*  7 */ {false, true, false, kOwnJets, kSilent, kSilent, kSilent},
    /*  8 */ {false, false, true, kOwnJets, kHawkRest, kHawkClimb, kHawkRest},
    /*  9 */ {false, false, false, kOwnJets, kJetRest, kJetClimb, kJetClimb},
    /* 10 */ {true, false, false, kOwnJets, kJetRest, kJetClimb, kJetClimb},
    /* 11 */ {true, false, false, kOwnJets, kJetRest, kJetClimb, kJetClimb},
};

constexpr BallStyle kBalls[] = {
    // animated, spins, upright, showcase frames
    /* 1 */ {false, false, true, 0},
    /* 2 */ {false, false, true, 0},
    /* 3 */ {false, true, true, 0},
    /* 4 */ {false, true, false, 0},
    /* 5 */ {false, true, false, 0},
    /* 6 */ {false, true, false, 0},
    /* 7 */ {false, true, false, 0},
    /* 8 */ {true, true, false, 4},
    /* 9 */ {true, true, false, 6},
};

// The join picture leads into the following row's theme, so moving a row means revisiting its
// neighbours' pictures too.
constexpr ThemeStyle kThemes[] = {
    // music, single picture, bar colour, join picture, join bushes, mirrored bush, rings, board stays put,
    // level-up sheet (High, others), hurdle sheets ahead
    /*  1 */ {"Game 1-3.mp3", false, {54, 80, 43}, "Background12.png", false, true, false, false, {1, 1}, 5},
    /*  2 */ {"Game 1-3.mp3", false, {94, 74, 48}, "Background23.png", true, false, false, false, {1, 1}, 5},
    /*  3 */ {"Game 1-3.mp3", false, {86, 96, 100}, "Background34.png", true, true, false, false, {2, 1}, 5},
    /*  4 */ {"Game 4-7.mp3", false, {31, 21, 23}, "Background45.png", true, false, false, false, {2, 1}, 5},
    /*  5 */ {"Game 4-7.mp3", true, {12, 36, 61}, "Background56.png", true, false, false, false, {3, 1}, 5},
    /*  6 */ {"Game 4-7.mp3", false, {28, 60, 24}, "Background67.png", true, false, false, false, {3, 2}, 5},
    /*  7 */ {"Game 4-7.mp3", false, {15, 17, 33}, "Background78.png", true, false, false, true, {4, 2}, 5},
    /*  8 */ {"Game 8-10.mp3", false, {60, 86, 102}, "Background89.png", true, false, true, false, {4, 2}, 4},
    /*  9 */ {"Game 8-10.mp3", false, {25, 18, 38}, "Background910.png", true, false, false, false, {5, 2}, 5},
    /* 10 */ {"Game 8-10.mp3", true, {6, 8, 23}, "Background_ComingSoon.png", false, false, false, false, {5, 2}, 5},
};

template <typename Row, size_t N>
const Row& rowOf(const Row (&rows)[N], int n) {
    // With 11 boards, 11 reads index 10, while 0, -1 and 12 all become 1 and read index 0.
    return rows[(n >= 1 && n <= static_cast<int>(N) ? n : 1) - 1];
}
}  // namespace

// Kept outside the board table, so no board number can select it and boardCount() leaves it out.
const BoardStyle kSpeedBoostStyle{false,    false,     false,    {"tezz fire normal.plist", "tezz fire boost.plist"},
                                  kJetRest, kJetClimb, kJetClimb};

std::string Flames::file(bool firing, int board) const {
    const std::string pattern = firing ? boost : normal;
    // Only a name with "%d" goes through the formatter, so such a name may hold no other
    // conversion.
    return pattern.find("%d") == std::string::npos ? pattern : zen::formatString(pattern.c_str(), board);
}

const BoardStyle& boardStyle(int board) {
    return rowOf(kBoards, board);
}
int boardCount() {
    return static_cast<int>(std::size(kBoards));
}

const BallStyle& ballStyle(int ball) {
    return rowOf(kBalls, ball);
}
int ballCount() {
    return static_cast<int>(std::size(kBalls));
}

const ThemeStyle& themeStyle(int theme) {
    return rowOf(kThemes, theme);
}
int themeCount() {
    return static_cast<int>(std::size(kThemes));
}
// With ten themes, 9 gives 10 and 10 gives 1.
int nextTheme(int theme) {
    return theme >= themeCount() ? 1 : theme + 1;
}
// With ten themes, 1 or less gives 10; a number above the count is merely lowered by one.
int previousTheme(int theme) {
    return theme <= 1 ? themeCount() : theme - 1;
}

}  // namespace Game
