// The equipment scene: it opens on the item in play, scrolls within its range, shows owned and
// locked items, selects only owned ones, sells a locked one once for its price, shares a capture
// of the screen, and sells nothing the data file does not price.
#include <gtest/gtest.h>

#include "GameScenes.h"
#include "HelloWorldScene.h"
#include "ShopScenesFixture.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/particle/ParticleSystem.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "host/plugins/DesktopPlugins.h"

namespace {

using shoptest::SceneSetup;

// Drives the equipment shop through its buttons and reads the result from the store, the nodes on
// screen and the driver's records of sounds, boxes and log lines. A test seeds the store through
// SceneSetup, boots the scene, scrolls or presses, and usually runs a frame before it checks.
// Tests with a table of cases boot the scene once per case and call TearDown themselves between
// cases. The helpers look nodes up in the running scene, so they are of use only after a
// successful boot.
class EquipmentUpgradeTest : public shoptest::ShopScenesFixture {
protected:
    // A missing marker gives an empty name, so a comparison fails with a readable message instead
    // of dereferencing null.
    std::string marker() {
        auto* sprite = driver().find<zen::Sprite>("marker");
        return sprite ? sprite->getFrameName() : "";
    }
    bool unlockShown() {
        zen::Node* unlock = driver().findNode("unlock");
        return unlock && unlock->isVisible();
    }
    // Looked up on each call rather than stored, because every boot in a case loop builds new
    // nodes.
    zen::Label* price() { return driver().find<zen::Label>("price"); }
    std::string itemFrame() { return equipment()->getItemSprite()->getFrameName(); }
    // Moves to the right only, with one frame after each press; zero steps leave the scene as it
    // is. A failed ASSERT ends this helper but not the test that called it.
    void scroll(int steps) {
        for (int i = 0; i < steps; ++i) {
            ASSERT_TRUE(driver().pressButton("right"));
            driver().advance(kFrame);
        }
    }
};

TEST_F(EquipmentUpgradeTest, OpensOnTheSelectedItemAndLeavingKeepsIt) {
    struct Case {
        const char* type;
        const char* selectedKey;
        const char* ownedKey;
        int selected;
        const char* frame;
    };
    // Ball 9 is animated, so its opening picture is the first frame of a series and not a plain
    // Ball_9.PNG.
    const Case cases[] = {
        {"board", "SelectedBoard", "Board_3", 3, "Board_3.PNG"},
        {"ball", "SelectedBall", "Ball_5", 5, "Ball_5.PNG"},
        {"ball", "SelectedBall", "Ball_9", 9, "Ball_9_1.PNG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        SceneSetup setup;
        // The item must be owned as well as selected, since a locked one would show the lock
        // marker, the unlock button and a price.
        setup.ints = {{c.selectedKey, c.selected}, {c.ownedKey, 1}};
        if (!bootEquipment(c.type, setup)) GTEST_SKIP() << "no offscreen GL context";
        ASSERT_NE(equipment(), nullptr);
        EXPECT_EQ(equipment()->currentItem(), c.selected);
        EXPECT_EQ(itemFrame(), c.frame);
        EXPECT_EQ(marker(), "Select.PNG");
        EXPECT_FALSE(unlockShown());
        EXPECT_FALSE(price()->isVisible());
        // Drops the records made during boot, so that the one click counted below belongs to the
        // back button.
        driver().clearRecords();
        ASSERT_TRUE(driver().pressButton("back"));
        driver().advance(kFrame);
        EXPECT_EQ(equipment(), nullptr);
        EXPECT_EQ(store().getIntegerForKey(c.selectedKey), c.selected);
        EXPECT_EQ(effectCount("preview.mp3"), 1);
        // Closes this case's scene before the next boot. Gtest calls TearDown once more after the
        // test body, so it has to stand being run twice.
        TearDown();
    }
}

TEST_F(EquipmentUpgradeTest, ScrollingStopsAtTheEndsWithOnlyAClick) {
    struct Case {
        const char* type;
        const char* selectedKey;
        int start;
        const char* button;
    };
    // Balls run from 1 to 9 and boards from 1 to 11; each case presses outward from one end.
    const Case cases[] = {
        {"ball", "SelectedBall", 1, "left"},
        {"ball", "SelectedBall", 9, "right"},
        {"board", "SelectedBoard", 1, "left"},
        {"board", "SelectedBoard", 11, "right"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.start) + " " + c.button);
        SceneSetup setup;
        // The owned key matters for the cases that start at the far end. Those that start at item
        // 1 merely own an extra item that they never reach.
        setup.ints = {{c.selectedKey, c.start}, {std::string(c.type) == "ball" ? "Ball_9" : "Board_11", 1}};
        if (!bootEquipment(c.type, setup)) GTEST_SKIP() << "no offscreen GL context";
        // Taken right after boot as the reference for the last check. A press that rebuilt the
        // item would put the sprite back here, while one that is ignored leaves it wherever its
        // motion has taken it.
        const zen::Vec2 at = equipment()->getItemSprite()->getPosition();
        advanceSeconds(0.3f);  // mid-motion
        driver().clearRecords();
        ASSERT_TRUE(driver().pressButton(c.button));
        driver().advance(kFrame);
        EXPECT_EQ(equipment()->currentItem(), c.start);
        EXPECT_EQ(store().getIntegerForKey(c.selectedKey), c.start);
        EXPECT_EQ(effectCount("preview.mp3"), 1);
        // Counts effects of any name: together with the single preview.mp3 above, this rules out a
        // second sound on top of the click.
        EXPECT_EQ(driver().audioCalls("playEffect").size(), 1u);
        // The motion was not restarted from the start position.
        EXPECT_NE(equipment()->getItemSprite()->getPosition(), at);
        TearDown();
    }
}

TEST_F(EquipmentUpgradeTest, PassingALockedItemKeepsTheLastOwnedOneSelected) {
    SceneSetup setup;
    // Gives the row owned, locked, owned, locked for balls 1 to 4, so the walk crosses each kind
    // of change.
    setup.ints = {{"Ball_3", 1}, {"SelectedBall", 1}};
    if (!bootEquipment("ball", setup)) GTEST_SKIP() << "no offscreen GL context";
    scroll(1);  // ball 2: locked
    EXPECT_EQ(equipment()->currentItem(), 2);
    EXPECT_EQ(marker(), "Locked.PNG");
    EXPECT_TRUE(unlockShown());
    EXPECT_TRUE(price()->isVisible());
    EXPECT_EQ(price()->getString(), "1500");
    // Looking at a locked item moves currentItem but not the stored selection, so leaving now
    // would still play ball 1.
    EXPECT_EQ(store().getIntegerForKey("SelectedBall"), 1);
    scroll(1);  // ball 3: owned
    EXPECT_EQ(marker(), "Select.PNG");
    EXPECT_FALSE(unlockShown());
    EXPECT_FALSE(price()->isVisible());
    EXPECT_EQ(store().getIntegerForKey("SelectedBall"), 3);
    scroll(1);  // ball 4: locked again, ball 3 stays in play
    EXPECT_EQ(marker(), "Locked.PNG");
    EXPECT_EQ(store().getIntegerForKey("SelectedBall"), 3);
    // Going back onto an owned one selects it.
    ASSERT_TRUE(driver().pressButton("left"));
    ASSERT_TRUE(driver().pressButton("left"));
    ASSERT_TRUE(driver().pressButton("left"));
    // The three presses go 4 to 3, 2 and 1. Ball 2 is locked and leaves ball 3 selected; ball 1 is
    // owned and takes over. No frame is run in between, so each press must take effect at once.
    EXPECT_EQ(equipment()->currentItem(), 1);
    EXPECT_EQ(store().getIntegerForKey("SelectedBall"), 1);
}

TEST_F(EquipmentUpgradeTest, BuyingWithExactlyThePriceOwnsAndSelectsTheItemOnce) {
    SceneSetup setup;
    // The balance equals the price of board 2, which pins the limit: having exactly enough is
    // enough, and 2000 - 2000 leaves 0.
    setup.ints = {{"TotalEarnedCoins", 2000}, {"SelectedBoard", 1}};
    if (!bootEquipment("board", setup)) GTEST_SKIP() << "no offscreen GL context";
    scroll(1);  // board 2 costs 2000 in the shipped file
    ASSERT_EQ(price()->getString(), "2000");
    driver().clearRecords();
    ASSERT_TRUE(driver().pressButton("unlock"));
    driver().advance(kFrame);
    EXPECT_EQ(store().getIntegerForKey("TotalEarnedCoins"), 0);
    EXPECT_EQ(store().getIntegerForKey("Board_2"), 1);
    EXPECT_EQ(store().getIntegerForKey("SelectedBoard"), 2);
    EXPECT_EQ(marker(), "Select.PNG");
    EXPECT_FALSE(unlockShown());
    EXPECT_FALSE(price()->isVisible());
    EXPECT_EQ(driver().find<zen::Label>("coinLabel")->getString(), "0");
    EXPECT_EQ(boxes(),
              (std::vector<std::pair<std::string, std::string>>{{"Success", "Your purchase was successful."}}));
    EXPECT_EQ(effectCount("OnEquipmentEarned.mp3"), 1);
    // The effect is found by its place as the layer's last child, so a purchase that added another
    // node after it would break this lookup. The cast gives null for any other kind of node.
    auto* effect = dynamic_cast<zen::ParticleSystem*>(equipment()->getChildren().back().get());
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->getLocalZOrder(), 2);

    // A second unlock of the same item (the button is hidden, but the call may still come) charges nothing.
    store().setIntegerForKey("TotalEarnedCoins", 0);
    equipment()->onPurchase(nullptr);
    EXPECT_EQ(store().getIntegerForKey("TotalEarnedCoins"), 0);
    EXPECT_EQ(equipment()->coinBalance(), 0);
    // Still the one box from the purchase: the repeated call must end before it reports either
    // success or failure.
    EXPECT_EQ(boxes().size(), 1u);

    // One coin short of the next board: refused, nothing changes.
    closeMessageBoxes();
    // Goes on to board 3, which costs 4000, with the balance of 0 that the purchase left.
    scroll(1);
    driver().clearRecords();
    ASSERT_TRUE(driver().pressButton("unlock"));
    EXPECT_EQ(store().getIntegerForKey("Board_3"), 0);
    // The refusal leaves the board bought just before in play.
    EXPECT_EQ(store().getIntegerForKey("SelectedBoard"), 2);
    EXPECT_EQ(marker(), "Locked.PNG");
    EXPECT_TRUE(unlockShown());
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].first, "Failure");
    EXPECT_EQ(effectCount("InSufficientCoins.mp3"), 1);
}

TEST_F(EquipmentUpgradeTest, EachItemShowsItsPictureAndMotion) {
    struct Case {
        const char* type;
        int item;
        const char* firstFrame;
        bool animated;  // the frame changes by itself
        bool spins;
        bool wings;
    };
    // The flags are checked in both directions, so a still item must not spin, change its frame or
    // grow wings. Board 10 has every flag off and yet has to move up and down like the rest.
    const Case cases[] = {
        {"ball", 1, "Ball_1.PNG", false, false, false},     {"ball", 2, "Ball_2.PNG", false, true, false},
        {"ball", 8, "Ball_8_1.PNG", true, true, false},     {"ball", 9, "Ball_9_1.PNG", true, true, false},
        {"board", 7, "Board_7.PNG", false, false, true},    {"board", 8, "Board_8_1.png", true, false, false},
        {"board", 10, "Board_10.PNG", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.item));
        SceneSetup setup;
        const bool ball = std::string(c.type) == "ball";
        setup.ints = {{ball ? "SelectedBall" : "SelectedBoard", 1}};
        if (!bootEquipment(c.type, setup)) GTEST_SKIP() << "no offscreen GL context";
        // Each case starts at item 1, so item 8 takes seven steps and item 1 none. Nothing is
        // bought on the way: the picture and motion do not depend on owning the item.
        scroll(c.item - 1);
        zen::Sprite* item = equipment()->getItemSprite();
        EXPECT_EQ(itemFrame(), c.firstFrame);
        const float y0 = item->getPositionY();
        // The checks below take a single sample after a quarter of a second. At that moment an
        // animated item must show a frame other than its first and the bounce must be away from
        // y0, so new frame times or motion periods can upset them.
        advanceSeconds(0.25f);
        EXPECT_NE(item->getPositionY(), y0);  // bounce or hover
        EXPECT_EQ(item->getRotation() != 0, c.spins);
        EXPECT_EQ(itemFrame() != c.firstFrame, c.animated);
        EXPECT_EQ(item->getChildByName("wingLeft") != nullptr, c.wings);
        EXPECT_EQ(item->getChildByName("wingRight") != nullptr, c.wings);
        if (c.wings) {
            EXPECT_NE(item->getChildByName("wingLeft")->getRotation(), 0);
        }
        // Scrolling on takes the decorations away.
        if (c.item < (ball ? 9 : 11)) {
            // The last ball and the last board have nothing to their right, so this step is left
            // out for them.
            scroll(1);
            // Uses the pointer taken before the scroll, which relies on the scene keeping one item
            // sprite and changing its look instead of replacing it.
            EXPECT_EQ(item->getChildByName("wingLeft"), nullptr);
        }
        TearDown();
    }
}

TEST_F(EquipmentUpgradeTest, ShareCapturesTheScreenAndAGrantedPermissionReopensTheDialog) {
    SceneSetup setup;
    // The capture is made from a drawn frame, so this test needs rendering switched on.
    setup.render = true;
    if (!bootEquipment("board", setup)) GTEST_SKIP() << "no offscreen GL context";
    host::installPlugins(false);
    auto* backend = static_cast<host::DesktopFacebook*>(PluginServices::facebook().getBackend());
    ASSERT_TRUE(driver().pressButton("share"));
    // The capture is not ready when the press returns. The loop gives it up to five frames and
    // stops as soon as a path is set.
    for (int i = 0; i < 5 && equipment()->lastCapturePath().empty(); ++i) driver().advance(kFrame);
    ASSERT_FALSE(equipment()->lastCapturePath().empty());
    EXPECT_TRUE(zen::FileUtils::instance().isFileExist(equipment()->lastCapturePath()));
    EXPECT_NE(equipment()->lastCapturePath().find("screen.png"), std::string::npos);
    // The backend answers through the queue, so the box that tells the player about the picture is
    // expected only after this drain.
    zen::MainThreadQueue::instance().drain();
    driver().advance(kFrame);
    const std::string kept = backend->lastKeptPhoto();
    EXPECT_FALSE(kept.empty());
    EXPECT_TRUE(driver().logged("Cool Board"));
    ASSERT_EQ(boxes().size(), 1u);
    // On a desktop the picture is kept, and the player is told where.
    EXPECT_EQ(boxes()[0].first, "Saved");
    // The message must name the copy kept by the backend, not the screen.png that the scene
    // captured.
    EXPECT_EQ(boxes()[0].second, "The picture was saved to " + kept);

    driver().clearRecords();
    // Raised by hand in place of a real permission answer. A grant has to open the share dialog
    // again by itself, while the refusal further down must not.
    PluginServices::facebook().notifyPermission(true, "publish_actions");
    zen::MainThreadQueue::instance().drain();
    driver().advance(kFrame);
    EXPECT_TRUE(driver().logged("Cool Board"));  // the dialog again
    EXPECT_EQ(boxes().size(), 1u);
    driver().clearRecords();
    PluginServices::facebook().notifyPermission(false, "publish_actions");
    zen::MainThreadQueue::instance().drain();
    EXPECT_FALSE(driver().logged("Cool Board"));

    // Leaving stops listening (the main menu listens next).
    ASSERT_TRUE(driver().pressButton("back"));
    // No frame is run after the press, so the scene must stop listening while the button is being
    // handled. The cast also gives null when another kind of listener, or none, is set.
    EXPECT_EQ(dynamic_cast<EquipmentUpgrade*>(PluginServices::facebook().getListener()), nullptr);
}

// An item the data file does not price properly stays locked: no coins taken, no free item.
TEST_F(EquipmentUpgradeTest, AnItemWithoutASoundPriceIsNotSold) {
    // Each entry pairs the text of the data file with the reason it is unsound. The last one,
    // 15e2, equals 1500 in value, but RapidJSON reads a number with an exponent as a double, and
    // only a plain integer counts as a price.
    const std::pair<std::string, const char*> files[] = {
        {"not json at all", "malformed"},
        {"{}", "missing members"},
        {"{\"Ball_2\": \"1500\"}", "price as a string"},
        {"{\"Ball_2\": -1500}", "negative price"},
        {"{\"Ball_2\": 15e2}", "price with an exponent"},
    };
    for (const auto& [text, why] : files) {
        SCOPED_TRACE(why);
        SceneSetup setup;
        // 5000 coins would cover the usual 1500, so the refusal cannot come from a lack of money.
        // If the negative price were simply subtracted, the balance would rise to 6500.
        setup.ints = {{"TotalEarnedCoins", 5000}};
        setup.inventoryText = text;
        if (!bootEquipment("ball", setup)) GTEST_SKIP() << "no offscreen GL context";
        // The problem is logged with the file's name during boot, before any item is looked at.
        EXPECT_TRUE(driver().logged("inventory.json"));
        scroll(1);
        EXPECT_EQ(marker(), "Locked.PNG");
        EXPECT_EQ(price()->getString(), "--");
        driver().clearRecords();
        // The unlock button stays in place for an item without a price, so the refusal has to come
        // from the purchase itself.
        ASSERT_TRUE(driver().pressButton("unlock"));
        EXPECT_EQ(store().getIntegerForKey("TotalEarnedCoins"), 5000);
        EXPECT_EQ(store().getIntegerForKey("Ball_2"), 0);
        EXPECT_EQ(store().getIntegerForKey("SelectedBall"), 1);
        EXPECT_EQ(marker(), "Locked.PNG");
        ASSERT_EQ(boxes().size(), 1u);
        EXPECT_EQ(boxes()[0].first, "Failure");
        TearDown();
    }
}

TEST_F(EquipmentUpgradeTest, ABoardBoughtHereDressesTheNextGame) {
    SceneSetup setup;
    // Buying board 3 for 4000 leaves 500, a balance that is neither 0 nor the starting amount, so
    // the game below can be seen to read the new value.
    setup.ints = {{"TotalEarnedCoins", 4500}, {"FirstGame", 1}};
    if (!bootEquipment("board", setup)) GTEST_SKIP() << "no offscreen GL context";
    scroll(2);  // board 3 costs 4000 in the shipped file
    ASSERT_TRUE(driver().pressButton("unlock"));
    EXPECT_EQ(store().getIntegerForKey("TotalEarnedCoins"), 500);
    EXPECT_EQ(store().getIntegerForKey("SelectedBoard"), 3);
    closeMessageBoxes();

    zen::Director::getInstance()->replaceScene(GameScenes::game());
    HelloWorld* game = nullptr;
    // The game layer and its physics world may take several frames to appear, so the loop waits
    // for both and fetches the layer anew each time. After 120 frames it gives up and the asserts
    // below report which one is absent.
    for (int i = 0; i < 120 && !(game && game->world); ++i) {
        driver().advance(kFrame);
        game = layer<HelloWorld>();
    }
    ASSERT_NE(game, nullptr);
    ASSERT_NE(game->world, nullptr);
    EXPECT_EQ(game->selectedBoard, 3);
    EXPECT_EQ(game->coinTotal, 500);
    // The expected factor is read from the same data file instead of being written here, so
    // retuning the board does not break the test.
    const auto tuning = InventoryData::load().boardTuning(3);
    ASSERT_TRUE(tuning.has_value());
    EXPECT_FLOAT_EQ(game->boardRotationFactor, tuning->rotationFactor);
    // The trailing underscore matters: the game uses a series of frames for the board, whereas the
    // shop shows the single Board_3.PNG.
    EXPECT_NE(game->boardSprite->getFrameName().find("Board_3_"), std::string::npos)
        << game->boardSprite->getFrameName();
}

TEST_F(EquipmentUpgradeTest, TheBackKeyLeavesTheScene) {
    if (!bootEquipment("ball")) GTEST_SKIP() << "no offscreen GL context";
    driver().clearRecords();
    // The key has to do the same as the back button: leave the scene and play one click.
    driver().pressKey(zen::KeyCode::Back);
    driver().advance(kFrame);
    EXPECT_EQ(equipment(), nullptr);
    EXPECT_EQ(effectCount("preview.mp3"), 1);
}

}  // namespace
