// Menus and push buttons: claiming touches, pressed looks, callbacks, ignored touches.
#include <gtest/gtest.h>

#include <functional>

#include "UiGLFixture.h"
#include "engine/input/EventDispatcher.h"
#include "engine/platform/Director.h"
#include "engine/scene/Button.h"
#include "engine/scene/Menu.h"

namespace zen::test {
namespace {

// Exercises menus and buttons by injecting touches at fixed points and comparing what their
// callbacks saw. One fixture puts a single menu item in a running scene, where the item's callback
// counts into fired_ and stores the sender; the other does the same with a button whose listener
// appends each event to events_. Both keep plain pointers, so a test that takes a widget out of
// its parent has to hold a reference itself. The last test runs both kinds through the same steps
// of entering, leaving and re-entering the scene, and watches the dispatcher's listener count.
class UiMenuTest : public UiGLTest {
protected:
    void SetUp() override {
        UiGLTest::SetUp();
        addColourFrame("Play.PNG", 100, 50, Color4(200, 0, 0, 255));
        addColourFrame("Play_Pressed.PNG", 100, 50, Color4(0, 200, 0, 255));
        scene_ = runScene();
        item_ = MenuItemImage::create("Play.PNG", "Play_Pressed.PNG", [this](Ref* sender) {
            ++fired_;
            sender_ = sender;
        });
        item_->setPosition(300, 300);  // box (250, 275) to (350, 325)
        // The menu gets no position of its own, so the item's coordinates double as touch points
        // in the tests below.
        menu_ = Menu::create({item_});
        scene_->addChild(menu_);
    }
    // Checks both pictures, so true means exactly the pressed one shows. False is weaker: it also
    // covers both being visible or both hidden.
    bool showsPressed() const {
        return item_->getSelectedImage()->isVisible() && !item_->getNormalImage()->isVisible();
    }

    Scene* scene_ = nullptr;
    Menu* menu_ = nullptr;
    MenuItemImage* item_ = nullptr;
    int fired_ = 0;
    Ref* sender_ = nullptr;
};

TEST_F(UiMenuTest, ReleaseInsideFiresWithTheItemAsSender) {
    // The test sets no name; the item is found under its normal picture's frame name.
    EXPECT_EQ(menu_->getChildByName("Play.PNG"), item_);
    EXPECT_EQ(item_->getContentSize(), Size(100, 50));
    EXPECT_FALSE(showsPressed());

    // Near the top right corner of the box: 10 short of the right edge at 350 and 5 below the top
    // edge at 325.
    touchBegan(1, Vec2(340, 320));
    EXPECT_TRUE(showsPressed());
    EXPECT_EQ(menu_->getSelectedItem(), item_);
    EXPECT_EQ(fired_, 0);
    touchEnded(1, Vec2(340, 320));
    EXPECT_EQ(fired_, 1);
    EXPECT_EQ(sender_, item_);
    EXPECT_FALSE(showsPressed());
    EXPECT_EQ(menu_->getSelectedItem(), nullptr);
}

TEST_F(UiMenuTest, MovingOffUnselectsAndReleaseOutsideDoesNotFire) {
    touchBegan(1, Vec2(300, 300));
    touchMoved(1, Vec2(500, 300));
    EXPECT_FALSE(showsPressed());
    touchMoved(1, Vec2(310, 310));
    EXPECT_TRUE(showsPressed());  // back on it
    touchMoved(1, Vec2(300, 400));
    touchEnded(1, Vec2(300, 400));
    // The count covers the whole path: coming back onto the item selects it again but does not
    // fire, and the release at y 400 is above the top edge at 325.
    EXPECT_EQ(fired_, 0);
    EXPECT_FALSE(showsPressed());

    touchBegan(2, Vec2(300, 300));
    // Cancelled at a point where a normal end would fire, so only the kind of phase can explain
    // the missing callback.
    touchCancelled(2, Vec2(300, 300));
    EXPECT_EQ(fired_, 0);
    EXPECT_FALSE(showsPressed());
}

TEST_F(UiMenuTest, IgnoresTouchesWhenDisabledHiddenOrMissed) {
    // Each case shares the one fixture, so undo has to reverse set completely; a leftover would
    // let later cases pass for the wrong reason.
    struct Case {
        const char* what;
        std::function<void()> set, undo;
        Vec2 at;
    };
    // Never added to the scene: a menu below it has a parent but is not in the running scene.
    Node* holder = Node::create();
    const Case cases[] = {
        {"outside the item", [] {}, [] {}, Vec2(360, 300)},
        {"item disabled", [&] { item_->setEnabled(false); }, [&] { item_->setEnabled(true); }, Vec2(300, 300)},
        {"item hidden", [&] { item_->setVisible(false); }, [&] { item_->setVisible(true); }, Vec2(300, 300)},
        {"menu disabled", [&] { menu_->setEnabled(false); }, [&] { menu_->setEnabled(true); }, Vec2(300, 300)},
        {"ancestor hidden", [&] { scene_->setVisible(false); }, [&] { scene_->setVisible(true); }, Vec2(300, 300)},
        {"menu off stage",
         [&] {
             // This extra reference keeps the menu alive between losing one parent and gaining the
             // next. It is held until undo releases it.
             menu_->retain();
             menu_->removeFromParent(false);
             holder->addChild(menu_);
         },
         [&] {
             menu_->removeFromParent(false);
             scene_->addChild(menu_);
             // Released last, once the scene owns the menu again.
             menu_->release();
         },
         Vec2(300, 300)},
    };
    for (const Case& c : cases) {
        c.set();
        tap(c.at);
        EXPECT_EQ(fired_, 0) << c.what;
        // A selection left behind would mean the menu still holds a touch, even though nothing
        // fired.
        EXPECT_EQ(menu_->getSelectedItem(), nullptr) << c.what;
        c.undo();
    }
    // Shows the zeros above came from the cases and not from a menu that had stopped working.
    tap(Vec2(300, 300));
    EXPECT_EQ(fired_, 1);  // and everything works again
}

TEST_F(UiMenuTest, OneTouchAtATime) {
    touchBegan(1, Vec2(300, 300));
    touchBegan(2, Vec2(305, 305));  // not claimed: the menu is busy
    // Touch 2 lifts inside the item's box, yet must neither fire nor clear the pressed look that
    // belongs to touch 1.
    touchEnded(2, Vec2(305, 305));
    EXPECT_EQ(fired_, 0);
    EXPECT_TRUE(showsPressed());
    touchEnded(1, Vec2(300, 300));
    EXPECT_EQ(fired_, 1);
}

TEST_F(UiMenuTest, HitTestUsesWorldSpaceAndTheTopmostItem) {
    // The menu inside a moved, scaled parent: the item's box is (1000 + 2 × (250..350), 2 × (275..325)).
    Node* panel = Node::create();
    // With scale 2 the item's box becomes (1500, 550) to (1700, 650).
    panel->setPosition(1000, 0);
    panel->setScale(2);
    // The same hand-over as in the off-stage case: retain, change parent, then release.
    menu_->retain();
    menu_->removeFromParent(false);
    panel->addChild(menu_);
    menu_->release();
    scene_->addChild(panel);

    // The item's old screen point, now far left of the box. It would only hit if the parent's
    // transform were ignored.
    tap(Vec2(300, 300));
    EXPECT_EQ(fired_, 0);
    // This is (1690, 640), which maps back to (345, 320) in the menu, just inside the corner.
    tap(Vec2(1000 + 2 * 345, 2 * 320));
    EXPECT_EQ(fired_, 1);

    // A second item over the first, added with a higher z and a name: it gets the touch.
    int secondFired = 0;
    auto* second = MenuItemImage::create("Play.PNG", "Play_Pressed.PNG", [&](Ref*) { ++secondFired; });
    second->setPosition(300, 300);
    menu_->addChild(second, 5, "second");
    // Both items have the same box, so (1600, 600) lies on each and only the order decides.
    tap(Vec2(1000 + 2 * 300, 2 * 300));
    EXPECT_EQ(secondFired, 1);
    // Still 1 from the earlier tap: the lower item does not fire as well.
    EXPECT_EQ(fired_, 1);
    EXPECT_EQ(menu_->getChildByName("second"), second);
}

TEST_F(UiMenuTest, CallbackMayRemoveTheMenu) {
    // Replaces the callback from SetUp. The menu is removed while its own touch is still being
    // handled, so that handling must survive losing its parent.
    item_->setCallback([this](Ref*) {
        ++fired_;
        menu_->removeFromParent(true);
    });
    tap(Vec2(300, 300));
    EXPECT_EQ(fired_, 1);
    // A frame also empties the autorelease pool, so menu_ and item_ may be gone afterwards; only
    // fired_ is read from here on.
    frame(0.016f);
    tap(Vec2(300, 300));
    EXPECT_EQ(fired_, 1);
}

TEST_F(UiMenuTest, ImagesAreReplaceableAndTheSizeFollowsTheNormalOne) {
    addColourFrame("Wide.PNG", 200, 80, Color4(0, 0, 200, 255));
    Sprite* wide = Sprite::createWithSpriteFrameName("Wide.PNG");
    item_->setNormalImage(wide);
    EXPECT_EQ(item_->getContentSize(), Size(200, 80));
    EXPECT_EQ(item_->getNormalImage(), wide);
    // The new box is (200, 260) to (400, 340). The point (395, 335) is inside it but outside the
    // old one, which ended at 350 and 325.
    tap(Vec2(300 + 95, 300 + 35));  // inside the new, larger box
    EXPECT_EQ(fired_, 1);
}

TEST_F(UiMenuTest, MissingPicturesLogAndGiveAnItemNothingCanHit) {
    auto* broken = MenuItemImage::create("Nope.PNG", "Nope_Pressed.PNG", [this](Ref*) { ++fired_; });
    ASSERT_NE(broken, nullptr);
    // The pressed picture's name does not contain this text, so only lines about the normal
    // picture count.
    EXPECT_GE(countLogLinesWith("Nope.PNG"), 1);
    broken->setPosition(800, 800);
    menu_->addChild(broken);
    // Exactly on the broken item's position and far from item_, whose callback raises the same
    // counter.
    tap(Vec2(800, 800));
    EXPECT_EQ(fired_, 0);
}

TEST_F(UiMenuTest, LabelItemGrowsWhilePressed) {
    Label* label = Label::createWithTTF("Options", kTestFont, 40);
    ASSERT_NE(label, nullptr);
    int fired = 0;
    auto* item = MenuItemLabel::create(label, [&](Ref*) { ++fired; });
    item->setPosition(1000, 1000);
    menu_->addChild(item);
    EXPECT_EQ(item->getContentSize(), label->getContentSize());

    touchBegan(1, Vec2(1000, 1000));
    // The press shows as a scale here, so the release must put back 1.0 as well as fire.
    EXPECT_FLOAT_EQ(item->getScale(), 1.2f);
    touchEnded(1, Vec2(1000, 1000));
    EXPECT_FLOAT_EQ(item->getScale(), 1.0f);
    EXPECT_EQ(fired, 1);
}

// --- Button --------------------------------------------------------------------------------

class UiButtonTest : public UiGLTest {
protected:
    void SetUp() override {
        UiGLTest::SetUp();
        addColourFrame("Reset.PNG", 200, 100, Color4(200, 0, 0, 255));
        addColourFrame("Reset_Pressed.PNG", 200, 100, Color4(0, 200, 0, 255));
        scene_ = runScene();
        button_ = Button::create("Reset.PNG", "Reset_Pressed.PNG");
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test uses a null
        // button.
        ASSERT_NE(button_, nullptr);
        button_->setPosition(500, 500);  // box (400, 450) to (600, 550)
        button_->addTouchEventListener([this](Ref* sender, Button::TouchEventType type) {
            EXPECT_EQ(sender, button_);
            events_.push_back(type);
        });
        scene_->addChild(button_);
    }
    Scene* scene_ = nullptr;
    Button* button_ = nullptr;
    std::vector<Button::TouchEventType> events_;
};

using T = Button::TouchEventType;

TEST_F(UiButtonTest, ReportsTheTouchSequence) {
    touchBegan(1, Vec2(450, 460));
    EXPECT_TRUE(button_->isHighlighted());
    EXPECT_TRUE(button_->getPressedImage()->isVisible());
    EXPECT_FALSE(button_->getNormalImage()->isVisible());
    touchMoved(1, Vec2(460, 470));
    touchEnded(1, Vec2(460, 470));
    EXPECT_EQ(events_, (std::vector<T>{T::Began, T::Moved, T::Ended}));
    EXPECT_FALSE(button_->isHighlighted());
    EXPECT_TRUE(button_->getNormalImage()->isVisible());

    events_.clear();
    touchBegan(2, Vec2(500, 500));
    // Moved is still reported beyond the right edge at 600; only the highlight goes.
    touchMoved(2, Vec2(900, 500));
    EXPECT_FALSE(button_->isHighlighted());  // off the button
    touchEnded(2, Vec2(900, 500));
    // Releasing off the button reports Cancelled instead of Ended, so a listener can take Ended
    // alone as a click.
    EXPECT_EQ(events_, (std::vector<T>{T::Began, T::Moved, T::Cancelled}));

    events_.clear();
    touchBegan(3, Vec2(500, 500));
    touchCancelled(3, Vec2(500, 500));
    EXPECT_EQ(events_, (std::vector<T>{T::Began, T::Cancelled}));

    events_.clear();
    tap(Vec2(700, 500));  // misses
    EXPECT_TRUE(events_.empty());
}

TEST_F(UiButtonTest, TouchDisabledIgnoresTouches) {
    button_->setTouchEnabled(false);
    tap(Vec2(500, 500));
    EXPECT_TRUE(events_.empty());
    EXPECT_FALSE(button_->isHighlighted());
    button_->setTouchEnabled(true);
    tap(Vec2(500, 500));
    // No Moved here, because tap sends only a begin and an end.
    EXPECT_EQ(events_, (std::vector<T>{T::Began, T::Ended}));
}

TEST_F(UiButtonTest, TitleInTheFontIdentifiesTheButton) {
    button_->setTitleText("Reset");
    button_->setTitleFont(kTestFont, 40);
    button_->setTitleColor(Color3(0, 0, 255));
    // Text, font and colour are all set before the label is first looked at, so this order of
    // setters must yield a label.
    ASSERT_NE(button_->getTitleLabel(), nullptr);
    EXPECT_EQ(button_->getTitleText(), "Reset");
    EXPECT_EQ(button_->getTitleLabel()->getString(), "Reset");
    // Read from a letter, since the colour has to reach the glyphs and not just the label node.
    EXPECT_EQ(button_->getTitleLabel()->getLetter(0)->getColor(), Color3(0, 0, 255));
    // Half of the 200 by 100 button, in the button's own coordinates.
    EXPECT_EQ(button_->getTitleLabel()->getPosition(), Vec2(100, 50));  // centred
    button_->setTitleText("About");
    EXPECT_EQ(button_->getTitleLabel()->getString(), "About");
}

TEST_F(UiButtonTest, MissingNormalImageGivesNullAndALogLine) {
    // The pressed picture exists, so the missing normal one alone decides. A menu item in the same
    // position is still created.
    EXPECT_EQ(Button::create("Missing.PNG", "Reset_Pressed.PNG"), nullptr);
    EXPECT_EQ(countLogLinesWith("Missing.PNG"), 1);
}

// Buttons and menus keep their touch listener themselves: heard while in the running scene, gone
// from the dispatcher once they leave or are destroyed, and back when they enter again.
TEST_F(UiGLTest, TouchListenerFollowsItsNodeInAndOut) {
    // The factory takes the counter by reference, so a button's Ended and a menu item's callback
    // are counted alike.
    struct Case {
        const char* kind;
        std::function<Node*(int& presses)> make;
    };
    addColourFrame("Tap.PNG", 100, 100, Color4(200, 0, 0, 255));
    const Case cases[] = {
        {"button",
         [](int& presses) -> Node* {
             Button* b = Button::create("Tap.PNG", "");
             b->setPosition(300, 300);
             b->addTouchEventListener([&presses](Ref*, Button::TouchEventType t) {
                 if (t == Button::TouchEventType::Ended) ++presses;
             });
             return b;
         }},
        {"menu",
         [](int& presses) -> Node* {
             MenuItemImage* item = MenuItemImage::create("Tap.PNG", "", [&presses](Ref*) { ++presses; });
             item->setPosition(300, 300);
             return Menu::create({item});
         }},
    };
    EventDispatcher& dispatcher = *Director::getInstance()->getEventDispatcher();
    Scene* scene = runScene();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // Counts are compared with this starting value, so listeners registered elsewhere do not
        // matter.
        const size_t before = dispatcher.getListenerCount();
        int presses = 0;
        // This reference keeps the node alive while it is out of the scene.
        RefPtr<Node> node = c.make(presses);
        scene->addChild(node);
        EXPECT_EQ(dispatcher.getListenerCount(), before + 1);
        tap(Vec2(300, 300));
        EXPECT_EQ(presses, 1);

        node->removeFromParent(false);  // leaves, kept alive here
        EXPECT_EQ(dispatcher.getListenerCount(), before);
        tap(Vec2(300, 300));
        EXPECT_EQ(presses, 1);

        scene->addChild(node);  // back: one listener again, not two
        EXPECT_EQ(dispatcher.getListenerCount(), before + 1);
        tap(Vec2(300, 300));
        EXPECT_EQ(presses, 2);

        node->removeFromParent(true);
        node.reset();  // destroyed
        // Back at the starting count, so the next kind begins without a leftover listener.
        EXPECT_EQ(dispatcher.getListenerCount(), before);
        tap(Vec2(300, 300));
        EXPECT_EQ(presses, 2);
    }
}

}  // namespace
}  // namespace zen::test
