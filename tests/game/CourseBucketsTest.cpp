// The course on each resolution bucket, through the real upkeep but without physics: the layer is
// moved down one background at a time and the upkeep swaps backgrounds, bushes and items. A full
// cycle of ten themes must find every picture, drop each theme in time (at most two themes' sheets
// registered), leave no body behind, and show and drop theme 8's second ring picture.
#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "GameApp.h"
#include "HelloWorldScene.h"
#include "driver/AppDriver.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/platform/Director.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/TextureCache.h"
#include "engine/storage/SettingsStore.h"

namespace {

struct Bucket {
    const char* word;
    int frameWidth, frameHeight;  // pixels
};

int sheetTheme(const std::string& sheet) {
    for (const std::string p : {"Background", "Hurdle"}) {
        if (sheet.compare(0, p.size(), p) != 0) continue;
        int n = 0;
        for (size_t i = p.size(); i < sheet.size() && std::isdigit(static_cast<unsigned char>(sheet[i])); ++i)
            n = n * 10 + (sheet[i] - '0');
        return n;
    }
    return 0;
}

std::set<int> registeredThemes() {
    std::set<int> themes;
    for (const std::string& sheet : zen::SpriteFrameCache::instance().getLoadedSheets())
        if (int t = sheetTheme(sheet)) themes.insert(t);
    return themes;
}

int itemBodies(const HelloWorld* g) {
    int n = 0;
    for (zen::Node* child : g->scrollLayer->getChildren())
        if (child->getUserData()) ++n;
    return n;
}

}  // namespace

class CourseBuckets : public ::testing::TestWithParam<Bucket> {
protected:
    void TearDown() override {
        driver_.reset();
        app_.reset();
        GameApp::selectStartScene("default");
    }

    /// The gameplay scene on a frame of the bucket's size, past its intro.
    HelloWorld* boot() {
        GameApp::selectStartScene("game");
        app_ = std::make_unique<GameApp>();
        zen::test::DriverOptions d;
        d.frameWidth = GetParam().frameWidth;
        d.frameHeight = GetParam().frameHeight;
        d.beforeLaunch = [] { zen::SettingsStore::instance().setIntegerForKey("FirstGame", 1); };
        driver_ = std::make_unique<zen::test::AppDriver>(*app_, d);
        if (!driver_->booted()) return nullptr;
        for (int i = 0; i < 600; ++i) {
            zen::Scene* scene = zen::Director::getInstance()->getRunningScene();
            for (zen::Node* child : scene ? scene->getChildren() : std::vector<zen::RefPtr<zen::Node>>{})
                if (auto* g = dynamic_cast<HelloWorld*>(child); g && g->world && !g->inputLocked) return g;
            driver_->advance(1.0f / 60);
        }
        return nullptr;
    }

    std::unique_ptr<GameApp> app_;
    std::unique_ptr<zen::test::AppDriver> driver_;
};

TEST_P(CourseBuckets, ACycleOfTenThemesThroughTheUpkeep) {
    HelloWorld* g = boot();
    if (!driver_ || !driver_->booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->resolutionBucket, GetParam().word);
    g->ballBody->SetType(b2_staticBody);  // nothing steps here, but keep the ball out of the course
    driver_->clearRecords();

    std::string order = "1";
    int lastTheme = 1;
    size_t most = 0;
    bool ringForwardInEight = false, ringForwardAfterEight = false;
    // 112 backgrounds: the rest of theme 1, themes 2 to 10 and the start of theme 1 again.
    for (int n = 0; n < 112; ++n) {
        // The lowest background down to exactly half its height below the screen.
        zen::Node* lowest = nullptr;
        for (zen::Node* child : g->scrollLayer->getChildren())
            if (!lowest && child->getName() == "background") lowest = child;
        ASSERT_NE(lowest, nullptr);
        const float y = g->scrollLayer->convertToWorldSpace(lowest->getPosition()).y;
        g->scrollLayer->setPositionY(g->scrollLayer->getPositionY() - y - lowest->getBoundingBox().size.height / 2);
        for (int pass = 0; pass < 4; ++pass) g->updateHurdle(0);  // each bush that goes ends a pass
        // The loader thread gets its time; the completions run as in a later frame.
        zen::TextureCache::instance().waitForAsyncLoads();
        zen::MainThreadQueue::instance().drain();

        if (g->theme != lastTheme) order += " " + std::to_string(lastTheme = g->theme);
        most = std::max(most, registeredThemes().size());
        ASSERT_EQ(g->world->GetBodyCount(), itemBodies(g) + 2 + (g->gearBody ? 1 : 0) + 1) << "background " << n;
        int backgrounds = 0;
        for (zen::Node* child : g->scrollLayer->getChildren()) backgrounds += child->getName() == "background";
        ASSERT_EQ(backgrounds, 2) << "background " << n;
        if (g->theme == 8 && g->backgroundIndex >= 1) ringForwardInEight = ringForwardInEight || g->ringForwardSprite;
        if (g->theme == 9 && g->backgroundIndex >= 4)
            ringForwardAfterEight = ringForwardAfterEight || g->ringForwardSprite;
    }
    EXPECT_EQ(order, "1 2 3 4 5 6 7 8 9 10 1");
    EXPECT_LE(most, 2u);
    EXPECT_TRUE(ringForwardInEight);
    EXPECT_FALSE(ringForwardAfterEight);
    EXPECT_EQ(g->lateThemeSheets, 0) << "every preload had finished by its level-up";
    std::string missing;
    for (const auto& line : driver_->logs())
        if (line.level >= zen::LogLevel::Warning) missing += line.text() + "\n";
    EXPECT_TRUE(missing.empty()) << missing;
}

INSTANTIATE_TEST_SUITE_P(Course, CourseBuckets,
                         ::testing::Values(Bucket{"High", 1600, 2134}, Bucket{"Medium", 1024, 768},
                                           Bucket{"Small", 800, 600}),
                         [](const auto& tested) { return std::string(tested.param.word); });

// A window taller than 4:3 shows the 4:3 area, so the next background's hurdle spot
// (H + h/2 − offset) is above the screen for every offset at which hurdles are still placed; the
// rule that leaves out a spot still on the screen never has to drop one.
class CourseTallScreen : public CourseBuckets {};

TEST_P(CourseTallScreen, OnATallWindowTheNextHurdleSpotIsAboveTheScreen) {
    HelloWorld* g = boot();
    if (!driver_ || !driver_->booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    const float h = g->screenSize.height, H = g->backgroundSprite->getBoundingBox().size.height;
    EXPECT_FLOAT_EQ(h, 1536) << "a window taller than 4:3 shows the 4:3 area";
    for (const int offset : {0, 100, static_cast<int>(0.3f * H)}) {
        g->clearCourseItems();
        g->scrollLayer->setPositionY(-static_cast<float>(offset));
        ASSERT_EQ(g->oldestBackgroundOffset(), offset);
        g->backgroundIndex = 3;
        g->addHurdle(false);
        int hurdles = 0;
        for (zen::Node* child : g->scrollLayer->getChildren()) hurdles += child->getName() == "hurdle";
        EXPECT_EQ(hurdles, 1) << "offset " << offset << ", spot " << H + h / 2 - offset << ", h " << h;
        EXPECT_GE(H + h / 2 - offset, h);
    }
}

INSTANTIATE_TEST_SUITE_P(Course, CourseTallScreen, ::testing::Values(Bucket{"High", 1600, 2134}),
                         [](const auto& tested) { return std::string(tested.param.word); });
