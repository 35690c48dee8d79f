// GameTables: the rows.
#include "GameTables.h"

#include "engine/base/Log.h"

namespace Game {
namespace {
// Keeps the looks, sounds and music that vary by board, ball and theme in constant rows, and hands
// out references to them through three lookups. Items count from 1 and rows from 0; a number
// outside the table reads the first row, so a caller gets a valid row for any int.
constexpr ExhaustSound kJetRest{"ExhaustNormal.mp3", 0.15f};
constexpr ExhaustSound kJetClimb{"ExhaustNormal.mp3", 0.25f};
constexpr ExhaustSound kSilent{nullptr, 0};

constexpr Flames kSmallJets{"board 2&3 fire normal.plist", "board 2&3 fire boost.plist"};
constexpr Flames kMediumJets{"board 4 5 6 fire normal.plist", "board 4 5 6 fire boost.plist"};
constexpr Flames kOwnJets{"board %d fire normal (1).plist", "board %d fire boost (1).plist"};  // by board number
constexpr ExhaustSound kHawkRest{"HawkNormal.mp3", 1.0f};
constexpr ExhaustSound kHawkClimb{"HawkBoost.mp3", 1.0f};

// Position alone ties a row to its board. Row 8 is the one whose climb sounds differ by side: the
// right side joining keeps the rest sound.
constexpr BoardStyle kBoards[11] = {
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

// HelloWorld::BeginContact() repeats the spin rule by testing for balls 1 and 2 itself, so a
// change to that column must be matched there.
constexpr BallStyle kBalls[9] = {
    // animated, spins, upright
    /* 1 */ {false, false, true},
    /* 2 */ {false, false, true},
    /* 3 */ {false, true, true},
    /* 4 */ {false, true, false},
    /* 5 */ {false, true, false},
    /* 6 */ {false, true, false},
    /* 7 */ {false, true, false},
    /* 8 */ {true, true, false},
    /* 9 */ {true, true, false},
};

// The length is tied to the bound in themeStyle() and to the wrap at 10 in nextTheme().
constexpr ThemeStyle kThemes[10] = {
    // music, single picture, bar colour
    /*  1 */ {"Game 1-3.mp3", false, {54, 80, 43}},
    /*  2 */ {"Game 1-3.mp3", false, {94, 74, 48}},
    /*  3 */ {"Game 1-3.mp3", false, {86, 96, 100}},
    /*  4 */ {"Game 4-7.mp3", false, {31, 21, 23}},
    /*  5 */ {"Game 4-7.mp3", true, {12, 36, 61}},
    /*  6 */ {"Game 4-7.mp3", false, {28, 60, 24}},
    /*  7 */ {"Game 4-7.mp3", false, {15, 17, 33}},
    /*  8 */ {"Game 8-10.mp3", false, {60, 86, 102}},
    /*  9 */ {"Game 8-10.mp3", false, {25, 18, 38}},
    /* 10 */ {"Game 8-10.mp3", true, {6, 8, 23}},
};
}  // namespace

// Neither name holds "%d", so the flames are the same whichever board is boosted.
const BoardStyle kSpeedBoostStyle{false,    false,     false,    {"tezz fire normal.plist", "tezz fire boost.plist"},
                                  kJetRest, kJetClimb, kJetClimb};

// Names without "%d" are returned unchanged. With kOwnJets, board 9 firing gives "board 9 fire
// boost (1).plist".
std::string Flames::file(bool firing, int board) const {
    const std::string pattern = firing ? boost : normal;
    return pattern.find("%d") == std::string::npos ? pattern : zen::formatString(pattern.c_str(), board);
}

// Board 11 reads index 10; 0 and 12 both read index 0.
const BoardStyle& boardStyle(int board) {
    return kBoards[(board >= 1 && board <= 11 ? board : 1) - 1];
}

const BallStyle& ballStyle(int ball) {
    return kBalls[(ball >= 1 && ball <= 9 ? ball : 1) - 1];
}

const ThemeStyle& themeStyle(int theme) {
    return kThemes[(theme >= 1 && theme <= 10 ? theme : 1) - 1];
}

}  // namespace Game
