// Theme sheets and the level-up: the next theme's pictures preloaded in the background, completions
// that find their game gone, a level-up whose preload is late, and the passes that must not level up
// (the speed boost, the tutorial).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "GameplayFixture.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/TextureCache.h"

namespace {

/// Lets the loader thread finish and runs the completions it queued, without running a frame.
void finishPreloads() {
    zen::TextureCache::instance().waitForAsyncLoads();
    zen::MainThreadQueue::instance().drain();
}

bool loaded(const std::string& sheet) {
    return zen::SpriteFrameCache::instance().isSheetLoaded(sheet);
}

std::vector<std::string> courseItems(const HelloWorld* g) {
    std::vector<std::string> names;
    for (zen::Node* child : g->scrollLayer->getChildren()) {
        const std::string& n = child->getName();
        if (n != "background" && n != "bushLeft" && n != "bushRight") names.push_back(n);
    }
    return names;
}

bool loggedMissingFrame(const zen::test::AppDriver& d) {
    return d.logged("unknown sprite frame");
}

}  // namespace

class CourseThemes : public gameplay::GameplayFixture {};

TEST_F(CourseThemes, TheNextThemeIsRegisteredWhenItsPicturesArrive) {
    HelloWorld* g = startGame();
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->resolutionBucket, "Medium");
    const std::vector<std::string> sheets = g->themeSheets(2, true);
    ASSERT_FALSE(loaded("Background2_Medium.plist"));

    g->preloadThemeTextures(2);
    EXPECT_GT(g->pendingPreloads, 0);
    EXPECT_FALSE(loaded("Background2_Medium.plist")) << "registered before its picture was decoded";
    finishPreloads();
    EXPECT_EQ(g->pendingPreloads, 0);
    for (const std::string& sheet : sheets) EXPECT_TRUE(loaded(sheet)) << sheet;
    EXPECT_NE(zen::SpriteFrameCache::instance().getSpriteFrameByName("Background2_1.png"), nullptr);
}

// The scene that asked is gone (or going) before its pictures land: they must not register anything
// nor touch the old scene (AddressSanitizer runs of this suite catch the latter).
enum class Leave { Restart, MainMenu };

class CourseThemesLeave : public gameplay::GameplayFixture, public ::testing::WithParamInterface<Leave> {};

TEST_P(CourseThemesLeave, PicturesLandingAfterTheGameEndedAreDropped) {
    HelloWorld* g = startGame();
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    holdLeft();  // the first touch lets play begin, which a restart needs
    step();
    releaseLeft();
    step();
    ASSERT_TRUE(g->playEnabled);

    g->preloadThemeTextures(3);
    if (GetParam() == Leave::Restart)
        g->restart();
    else
        g->goToMainMenu();
    // The completions may land while the old scene is still being replaced or after it is destroyed.
    for (int i = 0; i < 3; ++i) {
        finishPreloads();
        step();
    }
    EXPECT_NE(game(), g);
    EXPECT_FALSE(loaded("Background3_Medium.plist"));
    EXPECT_FALSE(loaded("Hurdle3_1_Medium.plist"));
    EXPECT_FALSE(loaded("Hurdle3_2_Medium.plist"));
}

INSTANTIATE_TEST_SUITE_P(Course, CourseThemesLeave, ::testing::Values(Leave::Restart, Leave::MainMenu),
                         [](const auto& tested) { return tested.param == Leave::Restart ? "Restart" : "MainMenu"; });

TEST_F(CourseThemes, ALevelUpWhosePreloadIsLateLoadsTheNewThemeItself) {
    HelloWorld* g = startGame();
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    parkBall(g);
    driver().clearRecords();

    // Slot 10 of theme 1 with nothing of theme 2 loaded: the preload never ran or is still decoding.
    g->backgroundIndex = 10;
    g->addBackground(true);
    ASSERT_EQ(g->theme, 2);
    EXPECT_EQ(g->backgroundIndex, 0);
    EXPECT_GT(g->lateThemeSheets, 0);
    EXPECT_EQ(effectsPlayed("Levelup.mp3").size(), 1u) << "the jingle comes with the glow";
    for (const std::string& sheet : g->themeSheets(2, true)) EXPECT_TRUE(loaded(sheet)) << sheet;
    ASSERT_NE(g->backgroundSprite->getSpriteFrame(), nullptr);
    EXPECT_EQ(g->backgroundSprite->getSpriteFrame()->getName(), "Background2_1.png");

    // The new theme's first slot, its hurdle and its bushes all find their pictures.
    g->addBackground(true);
    g->addLeftBush();
    g->addRightBush();
    EXPECT_FALSE(loggedMissingFrame(driver()));
    EXPECT_EQ(effectsPlayed("Levelup.mp3").size(), 1u) << "and not again with the next background";
    // A completion arriving afterwards changes nothing.
    finishPreloads();
    EXPECT_FALSE(loggedMissingFrame(driver()));
}

TEST_F(CourseThemes, DuringTheSpeedBoostSlotNineWrapsWithoutPreloadOrLevelUp) {
    HelloWorld* g = startGame();
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    parkBall(g);
    clearCourse(g);
    const std::vector<std::string> names = g->backgroundNames;
    const std::vector<int> types = g->backgroundTypes;

    g->boardSprite->setName("powerup");
    g->backgroundIndex = 9;
    g->addBackground(true);
    EXPECT_EQ(g->backgroundIndex, 0);
    EXPECT_EQ(g->theme, 1);
    EXPECT_EQ(g->backgroundNames, names);
    EXPECT_EQ(g->backgroundTypes, types);
    EXPECT_EQ(g->pendingPreloads, 0);
    finishPreloads();
    EXPECT_FALSE(loaded("Background2_Medium.plist"));
    // The boosted background carries a boost layout: coin bags and suitcases only.
    for (const std::string& n : courseItems(g)) EXPECT_TRUE(n == "bag" || n == "suitcase") << n;
    g->boardSprite->setName("board");
}

TEST_F(CourseThemes, TheTutorialPlacesTheTransitionButStaysInThemeOneAndPlacesNothing) {
    HelloWorld* g = startTutorial();
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(g->tutorialActive);
    const std::vector<std::string> names = g->backgroundNames;
    EXPECT_TRUE(courseItems(g).empty()) << "items at setup";

    // Slots 2 to 10, then slot 0 of the next pass.
    while (g->backgroundIndex != 0) g->addBackground(true);
    g->addBackground(true);
    EXPECT_EQ(g->theme, 1);
    EXPECT_EQ(g->backgroundNames, names);
    EXPECT_EQ(g->backgroundIndex, 1);
    std::string transition;
    for (zen::Node* child : g->scrollLayer->getChildren())
        if (auto* s = dynamic_cast<zen::Sprite*>(child);
            s && s->getSpriteFrame() && s->getSpriteFrame()->getName() == "Background12.png")
            transition = "placed";
    EXPECT_EQ(transition, "placed");
    const std::vector<std::string> items = courseItems(g);
    EXPECT_TRUE(items.empty()) << items.size() << " items, the first " << items.front();
}

// Counts rises of the white layer through the middle of its range, second by second of the clock.
TEST_F(CourseThemes, TheLevelUpGlowIsSoftAndNeverFlashesMoreThanThreeTimesASecond) {
    HelloWorld* g = startGame();
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    parkBall(g);
    g->backgroundIndex = 10;
    g->addBackground(true);
    ASSERT_EQ(g->theme, 2);

    const int framesPerSecond = 60;
    std::vector<int> opacity;
    std::vector<bool> shown;
    for (int i = 0; i < 3 * framesPerSecond; ++i) {
        step();
        opacity.push_back(g->flashLayer->getOpacity());
        shown.push_back(g->flashLayer->isVisible());
    }
    const int peak = *std::max_element(opacity.begin(), opacity.end());
    EXPECT_GT(peak, 30) << "the level-up still shows";
    EXPECT_LE(peak, 100) << "a full-screen white layer must stay soft";
    for (bool s : shown) EXPECT_TRUE(s) << "no blinking by visibility";
    std::vector<int> flashStarts;  // frames where the layer rises through half its peak
    for (size_t i = 1; i < opacity.size(); ++i)
        if (opacity[i - 1] < peak / 2 && opacity[i] >= peak / 2) flashStarts.push_back(static_cast<int>(i));
    EXPECT_GE(flashStarts.size(), 1u);
    for (size_t i = 0; i < flashStarts.size(); ++i) {
        int inWindow = 0;
        for (int start : flashStarts) inWindow += start >= flashStarts[i] && start < flashStarts[i] + framesPerSecond;
        EXPECT_LE(inWindow, 3) << "flashes in the second from frame " << flashStarts[i];
    }
    EXPECT_EQ(opacity.back(), 0) << "gone after its two seconds";
    EXPECT_GT(opacity[static_cast<size_t>(1.5f * framesPerSecond)], 0) << "it still lasts about two seconds";
}
