// The app driver itself: boot with preset keys, frames, button presses by name, node lookup, and
// a temporary data folder that is gone afterwards.
#include <gtest/gtest.h>

#include <filesystem>

#include "driver/AppDriver.h"
#include "engine/platform/Director.h"
#include "engine/platform/GLView.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Sprite.h"

namespace zen::test {
namespace {

// A minimal app with one button and the tests that boot it through AppDriver. Launching builds a
// scene, and the app's counters record what reached it: the stored coins, button presses and
// scheduled frames. The scene's callbacks point back at the app, so each test declares the app
// before the driver and the driver is destroyed first.
class MenuApp : public Application {
public:
    bool onLaunched() override {
        // Read before anything else, to show that keys preset by the driver are in the store by
        // launch. The initial -1 tells a launch that never happened from an empty store.
        launchedWithCoins = SettingsStore::instance().getIntegerForKey("TotalEarnedCoins");
        Director* director = Director::getInstance();
        GLView* view = GLView::create("test");
        if (!view) return false;
        director->setOpenGLView(view);
        view->setDesignResolutionSize(2048, 1536);
        Scene* scene = Scene::create();
        Node* layer = Node::create();
        layer->setName("layer");
        scene->addChild(layer);
        auto* play =
            MenuItemImage::create(ColorLayer::create(Color4(200, 0, 0, 255), 300, 120),
                                  ColorLayer::create(Color4(90, 0, 0, 255), 300, 120), [this](Ref*) { ++playPressed; });
        play->setName("Play");
        play->setPosition(1500, 400);
        Menu* menu = Menu::create({play});
        menu->setName("Menu");
        layer->addChild(menu);
        scene->schedule([this](float) { ++frames; }, "count");
        director->runWithScene(scene);
        return true;
    }
    int launchedWithCoins = -1;
    int playPressed = 0;
    int frames = 0;
};

TEST(AppDriver, BootsPressesButtonsByNameAndCleansUp) {
    MenuApp app;
    // Copied out of the driver so that the folder can be looked for after the driver is gone.
    std::string dataDir;
    {
        DriverOptions o;
        o.beforeLaunch = [] { SettingsStore::instance().setIntegerForKey("TotalEarnedCoins", 5000); };
        AppDriver driver(app, o);
        ASSERT_TRUE(driver.booted());
        dataDir = driver.dataDir();
        EXPECT_TRUE(std::filesystem::exists(dataDir + "settings.db"));
        EXPECT_EQ(app.launchedWithCoins, 5000);

        driver.advanceFrames(3);
        // Three frames are asked for but two are enough, so the test does not depend on whether
        // the first one already ticks the schedule.
        EXPECT_GE(app.frames, 2);
        ASSERT_NE(driver.findNode("Play"), nullptr);
        EXPECT_EQ(driver.find<Menu>("Menu"), driver.findNode("Menu"));
        EXPECT_EQ(driver.findNode("Nothing"), nullptr);
        const Vec2 centre = AppDriver::worldCentre(*driver.findNode("Play"));
        EXPECT_FLOAT_EQ(centre.x, 1500);
        EXPECT_FLOAT_EQ(centre.y, 400);

        EXPECT_TRUE(driver.pressButton("Play"));
        EXPECT_EQ(app.playPressed, 1);
        EXPECT_FALSE(driver.pressButton("layer"));  // not a button
        EXPECT_FALSE(driver.pressButton("Nothing"));
        // A tap beside the button does nothing.
        driver.tap(Vec2(200, 200));
        // The button is 300 by 120 around (1500, 400), so it spans 1350 to 1650 across and 340 to
        // 460 up, far from (200, 200).
        EXPECT_EQ(app.playPressed, 1);
    }
    EXPECT_FALSE(std::filesystem::exists(dataDir));
    EXPECT_EQ(Director::getInstance()->getRunningScene(), nullptr);
}

TEST(AppDriver, AKeptDataFolderCarriesTheStoreIntoTheNextBoot) {
    // A writable array, because mkdtemp() replaces the X's in place; from then on it holds the
    // real folder's path.
    char pattern[] = "/tmp/zorvane-keep-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    {
        MenuApp app;
        DriverOptions o;
        o.dataDir = pattern;
        AppDriver driver(app, o);
        ASSERT_TRUE(driver.booted());
        // Leaving this block destroys the driver, and the value must be in the folder by then for
        // the second boot to find it.
        driver.store().setIntegerForKey("TotalEarnedCoins", 777);
    }
    {
        MenuApp app;
        DriverOptions o;
        o.dataDir = pattern;
        AppDriver driver(app, o);
        ASSERT_TRUE(driver.booted());
        EXPECT_EQ(app.launchedWithCoins, 777);
    }
    // The driver leaves a folder it was given in place, so the test removes it.
    std::filesystem::remove_all(pattern);
}

}  // namespace
}  // namespace zen::test
