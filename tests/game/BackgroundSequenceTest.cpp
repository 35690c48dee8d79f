// The random background plan of a theme pass: picture order, type pairs and pickup slots.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>

#include "GameplayFixture.h"
#include "HelloWorldScene.h"

namespace {

// The state a fresh process starts in: glibc's 48-bit generator begins at zero (its first
// lrand48() is 0), which is what seed48 with zeros restores.
void freshGenerator() {
    // With state 0 and the default multiplier and addend, which seed48 also restores, the next
    // state is 11; lrand48 returns its top 31 bits, 11 >> 17, hence the first draw of 0.
    unsigned short zero[3] = {0, 0, 0};
    seed48(zero);
}

// Holds copies of the scene's lists, so a plan stays usable after the scene that built it is gone.
struct Plan {
    std::vector<std::string> names;
    std::vector<int> types, bags, suitcases, magnets, powerUps;
};

// Builds a plan on a bare scene, with no game started. The draws come from the process-wide
// generator, so the result depends on everything drawn before; callers that need a known plan call
// freshGenerator() first.
Plan planFor(int theme) {
    HelloWorld scene;
    scene.theme = theme;
    scene.generateRandomBackgroundSequence();
    return {scene.backgroundNames, scene.backgroundTypes, scene.bagSlots,
            scene.suitcaseSlots,   scene.magnetSlots,     scene.powerUpSlots};
}

// Duplicates shrink the set, so {9, 6, 7} with size 3 passes and {7, 7} with size 2 fails. The
// size checks come first because begin() of an empty set must not be dereferenced; size must
// therefore be at least 1.
bool distinctInRange(const std::vector<int>& v, size_t size) {
    std::set<int> s(v.begin(), v.end());
    return v.size() == size && s.size() == size && *s.begin() >= 1 && *s.rbegin() <= 10;
}

}  // namespace

TEST(BackgroundSequence, TypesAreOneThenFourPairsThenTen) {
    freshGenerator();
    // The generator is reset once, before the loop, so each theme is checked on a later stretch of
    // the series.
    for (int theme = 1; theme <= 10; ++theme) {
        const Plan p = planFor(theme);
        ASSERT_EQ(p.names.size(), 11u);
        ASSERT_EQ(p.types.size(), 10u);
        EXPECT_EQ(p.types.front(), 1);
        EXPECT_EQ(p.types.back(), 10);
        std::set<int> pairStarts;
        for (int k = 0; k < 4; ++k) {
            // Pairs sit at indexes 1-2, 3-4, 5-6 and 7-8, between the fixed ends.
            const int r = p.types[1 + 2 * k];
            EXPECT_EQ(p.types[2 + 2 * k], r + 1);
            pairStarts.insert(r);
        }
        // Four inserts giving these four values means no pair start is repeated or left out; their
        // order is free.
        EXPECT_EQ(pairStarts, (std::set<int>{2, 4, 6, 8}));
        EXPECT_TRUE(distinctInRange(p.bags, 3));
        EXPECT_TRUE(distinctInRange(p.suitcases, 2));
        EXPECT_TRUE(distinctInRange(p.magnets, 2));
        EXPECT_TRUE(distinctInRange(p.powerUps, 1));
    }
}

TEST(BackgroundSequence, PictureNamesFollowTheTheme) {
    freshGenerator();
    const Plan nine = planFor(9);
    EXPECT_EQ(nine.names[0], "Background9_1.png");
    EXPECT_EQ(nine.names[1], "Background9_2.png");
    EXPECT_EQ(nine.names[2], "Background9_3.png");
    EXPECT_EQ(nine.names[9], "Background9_1.png");
    EXPECT_EQ(nine.names[10], "Background910.png");
    EXPECT_EQ(planFor(1).names[10], "Background12.png");

    // Themes 5 and 10 use one picture for every slot but the transition.
    for (int theme : {5, 10}) {
        const Plan p = planFor(theme);
        for (int i = 0; i < 10; ++i) EXPECT_EQ(p.names[i], "Background" + std::to_string(theme) + ".png");
    }
    EXPECT_EQ(planFor(5).names[10], "Background56.png");
    EXPECT_EQ(planFor(10).names[10], "Background_ComingSoon.png");
}

TEST(BackgroundSequence, AFreshProcessReplaysTheSameFirstPlan) {
    freshGenerator();
    const Plan first = planFor(1);
    const Plan second = planFor(1);  // the series goes on within a process
    freshGenerator();
    const Plan again = planFor(1);
    EXPECT_EQ(first.types, again.types);
    EXPECT_EQ(first.bags, again.bags);
    EXPECT_EQ(first.powerUps, again.powerUps);
    // One list can repeat by chance (the four pairs have just 24 orders), so a difference in any
    // of the three is enough.
    EXPECT_TRUE(first.types != second.types || first.bags != second.bags || first.magnets != second.magnets);
}

// What a new install plays first: the generator has drawn nothing before the first game builds its
// plan, tutorial or not.
TEST(BackgroundSequence, TheFirstPlanOfAFreshProcess) {
    freshGenerator();
    EXPECT_EQ(lrand48(), 0) << "not glibc's fresh state";
    // The check above used up a draw, so the state is reset before the plan is built.
    freshGenerator();
    const Plan p = planFor(1);
    EXPECT_EQ(p.types, (std::vector<int>{1, 2, 3, 8, 9, 6, 7, 4, 5, 10}));
    EXPECT_EQ(p.bags, (std::vector<int>{9, 6, 7}));
    EXPECT_EQ(p.suitcases, (std::vector<int>{7, 10}));
    EXPECT_EQ(p.magnets, (std::vector<int>{2, 3}));
    EXPECT_EQ(p.powerUps, (std::vector<int>{7}));
    EXPECT_EQ(p.names[3], "Background1_2.png");
}

class FreshProcessGame : public gameplay::GameplayFixture {};

TEST_F(FreshProcessGame, TheFirstGameBuildsTheFreshProcessPlan) {
    for (bool tutorial : {true, false}) {
        SCOPED_TRACE(tutorial ? "tutorial game" : "normal game");
        freshGenerator();
        gameplay::GameOptions o;
        o.tutorial = tutorial;
        HelloWorld* g = startGame(o);
        if (!booted()) GTEST_SKIP() << "no offscreen GL context";
        ASSERT_NE(g, nullptr);
        freshGenerator();
        const Plan p = planFor(1);
        EXPECT_EQ(g->backgroundTypes, p.types);
        EXPECT_EQ(g->bagSlots, p.bags);
        EXPECT_EQ(g->suitcaseSlots, p.suitcases);
        EXPECT_EQ(g->magnetSlots, p.magnets);
        EXPECT_EQ(g->powerUpSlots, p.powerUps);
        // Ends this game by hand so that the second pass starts its own. gtest calls TearDown()
        // again after the body, so it has to tolerate repeated calls.
        TearDown();
    }
}
