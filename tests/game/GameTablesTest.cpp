// The theme order the level-up follows: every theme once per cycle, the last leading back to the
// first, and the step back undoing the step forward (the sheets of the theme before are dropped).
#include <gtest/gtest.h>

#include <set>

#include "GameTables.h"

TEST(GameTables, ThemesCycleThroughEveryRowAndStepBackTheSameWay) {
    ASSERT_GT(Game::themeCount(), 1);
    std::set<int> seen;
    int theme = 1;
    for (int step = 0; step < Game::themeCount(); ++step) {
        seen.insert(theme);
        const int next = Game::nextTheme(theme);
        EXPECT_EQ(Game::previousTheme(next), theme) << theme;
        theme = next;
    }
    EXPECT_EQ(theme, 1) << "a cycle ends where it began";
    EXPECT_EQ(static_cast<int>(seen.size()), Game::themeCount());
    EXPECT_EQ(*seen.rbegin(), Game::themeCount());
}
