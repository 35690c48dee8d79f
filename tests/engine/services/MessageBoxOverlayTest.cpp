// The desktop message-box overlay: drawn over everything the scene draws, one box at a time, closed
// by a tap or a key that the game never hears, and still there after the scene changes.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include "driver/AppDriver.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/InputRouter.h"
#include "engine/platform/Director.h"
#include "engine/platform/GLView.h"
#include "engine/platform/MessageBoxOverlay.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"

namespace zen::test {
namespace {

constexpr Color4 kSceneColor{40, 160, 220, 255};

// A scene of one flat colour drawn at a huge global z, with listeners that count what reaches the game.
class ListeningApp : public Application {
public:
    // The box's fonts come from the application; these are the packaged ones.
    static AppDescription fonts() {
        AppDescription d;
        d.titleFont = "american-typewriter-bold.ttf";
        d.textFont = "arial.ttf";
        return d;
    }
    ListeningApp() : Application(fonts()) {}
    bool onLaunched() override {
        Director* director = Director::getInstance();
        GLView* view = GLView::create("test");
        if (!view) return false;
        director->setOpenGLView(view);
        view->setDesignResolutionSize(2048, 1536);
        director->runWithScene(makeScene());
        return true;
    }

    Scene* makeScene() {
        Scene* scene = Scene::create();
        ColorLayer* layer = ColorLayer::create(kSceneColor);
        layer->setGlobalZOrder(1e9f);
        scene->addChild(layer);
        auto* oneByOne = EventListenerTouchOneByOne::create();
        oneByOne->onTouchBegan = [this](Touch* t) {
            began.push_back(t->getID());
            return true;
        };
        oneByOne->onTouchEnded = [this](Touch* t) { ended.push_back(t->getID()); };
        director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(oneByOne, layer);
        auto* all = EventListenerTouchAllAtOnce::create();
        all->onTouchesBegan = [this](const std::vector<Touch*>& ts) { allBegan += static_cast<int>(ts.size()); };
        director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(all, layer);
        auto* keys = EventListenerKeyboard::create();
        keys->onKeyPressed = [this](KeyCode k) { pressed.push_back(k); };
        keys->onKeyReleased = [this](KeyCode k) { released.push_back(k); };
        director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, layer);
        scene->schedule([this](float) { ++ticks; }, "ticks");
        return scene;
    }

    static Director* director() { return Director::getInstance(); }

    std::vector<int> began, ended;
    int allBegan = 0;
    std::vector<KeyCode> pressed, released;
    int ticks = 0;
};

Node* findByName(Node* node, const std::string& name) {
    if (node->getName() == name) return node;
    for (Node* child : node->getChildren())
        if (Node* found = findByName(child, name)) return found;
    return nullptr;
}

struct Pixel {
    int r, g, b;
};

class UiMessageBoxOverlay : public ::testing::Test {
protected:
    void SetUp() override { installMessageBoxOverlay(); }
    void TearDown() override { uninstallMessageBoxOverlay(); }

    static DriverOptions rendering() {
        DriverOptions o;
        o.render = true;
        return o;
    }
    // Draws a frame without presenting it and reads one frame pixel (origin bottom-left).
    static Pixel pixelAt(int x, int y) {
        Director::getInstance()->drawFrame(0);
        uint8_t p[4] = {};
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return {p[0], p[1], p[2]};
    }
    static bool isSceneColour(Pixel p) {
        return std::abs(p.r - kSceneColor.r) <= 2 && std::abs(p.g - kSceneColor.g) <= 2 &&
               std::abs(p.b - kSceneColor.b) <= 2;
    }
    // Past the fade-in and the moment a box ignores input.
    static void settle(AppDriver& driver) { driver.advanceFrames(30); }
};

TEST_F(UiMessageBoxOverlay, DrawsAboveTheSceneOneBoxAtATimeWhileTheGameRuns) {
    ListeningApp app;
    AppDriver driver(app, rendering());
    ASSERT_TRUE(driver.booted());
    driver.advanceFrames(2);
    EXPECT_TRUE(isSceneColour(pixelAt(20, 20)));
    EXPECT_TRUE(isSceneColour(pixelAt(512, 384)));

    showMessageBox("You just earned 100000 coins of the day.", "Daily Coins");
    showMessageBox("You just achieved your personal best.", "Congratulations");
    ASSERT_EQ(driver.messageBoxes().size(), 2u);  // still recorded
    const int ticksBefore = app.ticks;
    settle(driver);
    EXPECT_EQ(app.ticks - ticksBefore, 30);  // never blocks

    MessageBoxOverlay* overlay = getMessageBoxOverlay();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->getParent(), nullptr);  // not part of the game's scene graph
    ASSERT_NE(overlay->getShownBox(), nullptr);
    EXPECT_EQ(overlay->getShownBox()->title, "Daily Coins");
    EXPECT_EQ(overlay->getWaitingCount(), 1u);
    auto* title = dynamic_cast<Label*>(findByName(overlay, MessageBoxOverlay::kTitleName));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getString(), "Daily Coins");

    // The corner is dimmed and the centre is the light card, over a layer at global z 1e9.
    const Pixel corner = pixelAt(20, 20);
    EXPECT_LT(corner.g, kSceneColor.g * 0.7) << corner.r << "," << corner.g << "," << corner.b;
    const Pixel centre = pixelAt(512, 384);
    EXPECT_GT(centre.r, 230);
    EXPECT_GT(centre.g, 230);

    overlay->dismiss();
    EXPECT_EQ(overlay->getShownBox()->title, "Congratulations");
    EXPECT_EQ(overlay->getWaitingCount(), 0u);
    overlay->dismiss();
    EXPECT_FALSE(overlay->isShowing());
    EXPECT_TRUE(isSceneColour(pixelAt(20, 20)));
    EXPECT_TRUE(isSceneColour(pixelAt(512, 384)));
}

TEST_F(UiMessageBoxOverlay, StaysCentredWhenTheVisibleAreaChanges) {
    ListeningApp app;
    AppDriver driver(app, rendering());
    ASSERT_TRUE(driver.booted());
    driver.advance();
    showMessageBox("text", "Title");
    settle(driver);
    // Half the design width on the same frame: the old centre (1024, 768) is now the top-right corner.
    Director::getInstance()->getOpenGLView()->setDesignResolutionSize(1024, 768);
    driver.advance();
    const Pixel centre = pixelAt(512, 384);
    EXPECT_GT(centre.r, 230);
    EXPECT_GT(centre.b, 230);
    EXPECT_LT(pixelAt(1010, 750).g, kSceneColor.g * 0.7);
}

TEST_F(UiMessageBoxOverlay, ATapClosesItAndNeverReachesTheGame) {
    ListeningApp app;
    AppDriver driver(app);
    ASSERT_TRUE(driver.booted());
    driver.advance();
    const Vec2 middle(1024, 768);
    driver.touchDown(7, Vec2(300, 300));  // held from before the box
    showMessageBox("first", "One");
    showMessageBox("second", "Two");
    driver.advance();

    driver.tap(middle, 1);  // drawn once is enough: closed on the first tap
    EXPECT_EQ(getMessageBoxOverlay()->getShownBox()->title, "Two");
    driver.tap(middle, 5);  // the next box was never on screen: taken, and it stays
    EXPECT_EQ(getMessageBoxOverlay()->getShownBox()->title, "Two");
    driver.advance();
    driver.touchDown(2, middle);
    EXPECT_FALSE(getMessageBoxOverlay()->isShowing());  // closed on the press
    driver.advance();
    driver.touchUp(2, middle);  // the rest of that touch stays with the overlay
    driver.touchUp(7, Vec2(300, 300));
    EXPECT_EQ(app.began, std::vector<int>{7});
    EXPECT_EQ(app.ended, std::vector<int>{7});  // a touch held from before still ends in the game
    EXPECT_EQ(app.allBegan, 1);

    driver.advance();
    driver.tap(middle, 4);  // no box: the game hears it
    EXPECT_EQ(app.began, (std::vector<int>{7, 4}));
    EXPECT_EQ(app.ended, (std::vector<int>{7, 4}));
}

TEST_F(UiMessageBoxOverlay, AKeyClosesOneBoxAndTheGameHearsNeitherItsPressNorItsRelease) {
    ListeningApp app;
    AppDriver driver(app);
    ASSERT_TRUE(driver.booted());
    driver.advance();
    showMessageBox("first", "One");
    showMessageBox("second", "Two");
    showMessageBox("third", "Three");
    settle(driver);

    driver.pressKey(KeyCode::Space);
    EXPECT_EQ(getMessageBoxOverlay()->getShownBox()->title, "Two");
    settle(driver);
    driver.keyDown(KeyCode::Back);
    EXPECT_EQ(getMessageBoxOverlay()->getShownBox()->title, "Three");
    driver.advance();
    driver.keyUp(KeyCode::Back);
    settle(driver);
    // Left also holds a touch on the left half: its press closes the last box, and neither the
    // touch nor the key reaches the game, before or after the release.
    driver.keyDown(KeyCode::Left);
    EXPECT_FALSE(getMessageBoxOverlay()->isShowing());
    driver.advance();
    driver.keyUp(KeyCode::Left);
    EXPECT_TRUE(app.pressed.empty());
    EXPECT_TRUE(app.released.empty());
    EXPECT_TRUE(app.began.empty());
    EXPECT_EQ(app.allBegan, 0);

    driver.pressKey(KeyCode::Enter);  // no box: the game hears it
    EXPECT_EQ(app.pressed, std::vector<KeyCode>{KeyCode::Enter});
    EXPECT_EQ(app.released, std::vector<KeyCode>{KeyCode::Enter});
}

TEST_F(UiMessageBoxOverlay, AKeyHeldFromBeforeTheBoxIsReleasedInTheGame) {
    ListeningApp app;
    AppDriver driver(app);
    ASSERT_TRUE(driver.booted());
    driver.advance();
    driver.keyDown(KeyCode::Right);
    showMessageBox("text", "Title");
    settle(driver);
    driver.keyUp(KeyCode::Right);
    EXPECT_TRUE(getMessageBoxOverlay()->isShowing());  // a release closes nothing
    EXPECT_EQ(app.released, std::vector<KeyCode>{KeyCode::Right});
    EXPECT_EQ(app.ended, std::vector<int>{InputRouter::kRightKeyTouch});
}

TEST_F(UiMessageBoxOverlay, OutlivesASceneChangeButNotAReset) {
    ListeningApp app;
    {
        AppDriver driver(app);
        ASSERT_TRUE(driver.booted());
        driver.advance();
        showMessageBox("Successfully shared on facebook", "Success");
        Director::getInstance()->replaceScene(app.makeScene());
        settle(driver);
        MessageBoxOverlay* overlay = getMessageBoxOverlay();
        ASSERT_NE(overlay, nullptr);
        EXPECT_TRUE(overlay->isShowing());
        EXPECT_NE(overlay->getChildByName(MessageBoxOverlay::kDialogName), nullptr);
        driver.tap(Vec2(1024, 768));
        EXPECT_FALSE(overlay->isShowing());
        EXPECT_TRUE(app.began.empty());
        showMessageBox("left over", "Failure");
    }
    EXPECT_EQ(getMessageBoxOverlay(), nullptr);
    EXPECT_EQ(Director::getInstance()->getEventDispatcher()->getInputFilter(), nullptr);

    // The next boot starts without a box and makes a fresh overlay for its first one.
    AppDriver driver(app);
    ASSERT_TRUE(driver.booted());
    driver.advance();
    EXPECT_EQ(getMessageBoxOverlay(), nullptr);
    showMessageBox("again", "Daily Coins");
    ASSERT_NE(getMessageBoxOverlay(), nullptr);
    EXPECT_EQ(getMessageBoxOverlay()->getShownBox()->text, "again");
}

TEST_F(UiMessageBoxOverlay, WithoutThePresenterBoxesAreOnlyRecorded) {
    uninstallMessageBoxOverlay();
    ListeningApp app;
    AppDriver driver(app);
    ASSERT_TRUE(driver.booted());
    driver.advance();
    showMessageBox("text", "Title");
    EXPECT_EQ(getMessageBoxOverlay(), nullptr);
    EXPECT_TRUE(driver.logged("MessageBox: [Title] text"));
    driver.tap(Vec2(1024, 768));
    EXPECT_EQ(app.began.size(), 1u);
}

}  // namespace
}  // namespace zen::test

namespace zen::test {
namespace {

// A box shown at launch (the first launch's daily coins) closes on the very first tap or key the
// player gives once it is on screen, however early.
TEST_F(UiMessageBoxOverlay, ABoxShownAtLaunchClosesOnTheFirstTapOrKey) {
    struct Case {
        const char* what;
        bool key;
    };
    for (const Case c : {Case{"tap", false}, Case{"key", true}}) {
        SCOPED_TRACE(c.what);
        ListeningApp app;
        DriverOptions options;
        options.beforeLaunch = [] { showMessageBox("You just earned 100000 coins of the day.", "Daily Coins"); };
        AppDriver driver(app, options);
        ASSERT_TRUE(driver.booted());
        driver.advance();
        ASSERT_TRUE(getMessageBoxOverlay()->isShowing());
        if (c.key)
            driver.pressKey(KeyCode::Enter);
        else
            driver.tap(Vec2(1024, 768), 1);
        EXPECT_FALSE(getMessageBoxOverlay()->isShowing());
        EXPECT_TRUE(app.pressed.empty());
        EXPECT_TRUE(app.began.empty());
    }
}

}  // namespace
}  // namespace zen::test
