// EquipmentUpgrade: the equipment page, scrolling through the items, buying and sharing one.
#include "EquipmentUpgrade.h"

#include <functional>

#include "GameScenes.h"
#include "MenuHelpers.h"
#include "PluginServices.h"
#include "ShopSupport.h"
#include "StoredKeys.h"
#include "engine/action/Action.h"
#include "engine/base/Log.h"
#include "engine/particle/ParticleSystem.h"
#include "engine/platform/Director.h"
#include "engine/platform/MessageBox.h"
#include "engine/render/SpriteFrame.h"
#include "engine/scene/RenderTarget.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/SettingsStore.h"

using namespace zen;

// Shows one ball or board at a time and lets the player page through them, buy one and share a
// picture of it. init reads the stored state, builds the nodes and then calls showCurrentItem,
// which paging calls again for each new item. Showing an owned item also selects it, while a
// purchase updates coins, ownership and selection in one store transaction. Sharing runs from
// onCaptureScreen through afterCaptureScreen to onDialogPhoto; liveScene and generation let the
// capture callback find out whether its page still exists.
EquipmentUpgrade* EquipmentUpgrade::liveScene = nullptr;

namespace {
constexpr const char* kFont = "american-typewriter-bold.ttf";
constexpr const char* kTag = "EquipmentUpgrade";

/// The registered frames among name(1) .. name(count).
std::vector<SpriteFrame*> framesOf(int count, const std::function<std::string(int)>& name) {
    // Unregistered names are skipped and the order is kept: with 1, 2 and 4 present out of 4,
    // three frames come back. The result can be empty, so callers test it before building an
    // animation.
    std::vector<SpriteFrame*> frames;
    for (int i = 1; i <= count; ++i)
        if (SpriteFrame* f = SpriteFrameCache::instance().getSpriteFrameByName(name(i))) frames.push_back(f);
    return frames;
}
}  // namespace

Scene* EquipmentUpgrade::createScene() {
    Scene* scene = Scene::create();
    // If the layer fails to initialise, the caller still gets a scene, only an empty one.
    if (EquipmentUpgrade* layer = create()) scene->addChild(layer);
    return scene;
}

EquipmentUpgrade* EquipmentUpgrade::create() {
    return Layer::createLayer<EquipmentUpgrade>();
}

EquipmentUpgrade::EquipmentUpgrade() : ShareListener(kTag) {}

EquipmentUpgrade::~EquipmentUpgrade() {
    // Another page may have been initialised before this one is destroyed. Comparing with this
    // first, here and for the listener, keeps the old page from wiping out the newer one's
    // registration.
    if (liveScene == this) liveScene = nullptr;
    if (PluginServices::facebook().getListener() == this) PluginServices::facebook().removeListener();
}

bool EquipmentUpgrade::init() {
    if (!Layer::init()) return false;
    liveScene = this;
    // Counts pages over the whole run, so a new page that happens to get a dead page's address can
    // still be told apart from it.
    static unsigned generations = 0;
    generation = ++generations;

    PluginServices::facebook().setListener(this);
    visibleSize = Director::getInstance()->getVisibleSize();
    fit = ShopSupport::fitScale(visibleSize);
    // Runs before addPictures loads this page's sheets; afterwards it could throw out frames that
    // no sprite uses yet.
    SpriteFrameCache::instance().removeUnusedSpriteFrames();

    // The stored values come before the add methods, which need resolution for the sheet names and
    // coins for the display.
    inventory = InventoryData::load();
    coins = Keys::TotalEarnedCoins.get();
    resolution = Keys::Resolution.get();
    equipmentType = Keys::EquipmentType.get();

    addPictures();
    addLabels();
    addButtons();
    // Has to follow the three add methods: it uses the item sprite, the marker and the unlock
    // button without null checks.
    showCurrentItem();
    ShopSupport::startMenuMusic();
    ShopSupport::onBackKey(this, [this] { onBackPressed(); });
    return true;
}

void EquipmentUpgrade::addPictures() {
    const float w = visibleSize.width, h = visibleSize.height;
    auto& frames = SpriteFrameCache::instance();
    frames.addSpriteFramesWithFile(formatString("Upgrade_%s.plist", resolution.c_str()));
    frames.addSpriteFramesWithFile(formatString("Common_%s.plist", resolution.c_str()));
    Sprite* background = MenuHelpers::frameSprite("BoardInventoryBackground.PNG");
    background->setName("background");
    background->setPosition(w / 2, h / 2);
    ShopSupport::coverVisibleArea(background, visibleSize);
    addChild(background, 0);

    baseSprite = MenuHelpers::frameSprite("Base.PNG");
    baseSprite->setName("base");
    baseSprite->setScale(fit);
    baseSprite->setPosition(0.52f * w, 0.2f * h);
    addChild(baseSprite, 1);

    // The page opens on the item in play.
    frames.addSpriteFramesWithFile(
        formatString(showsBalls() ? "BallInventory_%s.plist" : "BoardInventory_%s.plist", resolution.c_str()));
    current = selectedKey().get();
    // A stored selection outside 1 to lastItem() falls back to item 1, so the page never opens on
    // an item that does not exist.
    if (current < 1 || current > lastItem()) current = 1;
    itemSprite = Sprite::create();
    itemSprite->setName("item");
    itemSprite->setScale(fit);
    itemSprite->setPosition(0.5f * w, 0.6f * h);
    addChild(itemSprite, 2);
}

void EquipmentUpgrade::addLabels() {
    const float w = visibleSize.width, h = visibleSize.height;
    coinLabel = ShopSupport::addCoinDisplay(this, visibleSize, fit, coins);

    priceLabel = Label::createWithTTF("0", kFont, 100, Size(), TextHAlignment::Center, TextVAlignment::Center);
    if (priceLabel) {
        priceLabel->setName("price");
        priceLabel->setTextColor(Color4(255, 187, 0, 255));
        priceLabel->setScale(fit);
        // The shift to the right makes up for the coin picture, which hangs 80 label units left of
        // the text.
        priceLabel->setPosition(0.5f * w + 40 * fit, 0.4f * h);
        priceLabel->setVisible(false);
        addChild(priceLabel, 2);
        Sprite* prefix = MenuHelpers::frameSprite("CoinsPrefix.PNG");
        prefix->setPosition(-80, priceLabel->getContentSize().height / 2);
        priceLabel->addChild(prefix);
    }

    markerSprite = MenuHelpers::frameSprite("Select.PNG");
    markerSprite->setName("marker");
    markerSprite->setScale(fit);
    addChild(markerSprite, 1);
}

void EquipmentUpgrade::addButtons() {
    const float w = visibleSize.width, h = visibleSize.height;
    auto* left = MenuItemImage::create("Left.PNG", "Left_Pressed.PNG", [this](Ref*) { scrollLeft(); });
    left->setName("left");
    left->setPosition(0.05f * w, 0.5f * h);
    auto* right = MenuItemImage::create("Right.PNG", "Right_Pressed.PNG", [this](Ref*) { scrollRight(); });
    right->setName("right");
    right->setPosition(0.95f * w, 0.5f * h);
    unlockButton = MenuItemImage::create("Unlock.PNG", "Unlock_Pressed.PNG", [this](Ref* s) { onPurchase(s); });
    unlockButton->setName("unlock");
    unlockButton->setPosition(0.5f * w, 0.18f * h);
    unlockButton->setVisible(false);
    auto* back = ShopSupport::backButton(visibleSize, fit, [this](Ref*) { onBackPressed(); });
    auto* share = MenuItemImage::create("Share.PNG", "Share_Pressed.PNG", [this](Ref* s) { onCaptureScreen(s); });
    share->setName("share");
    share->setPosition(0.5f * w, 0.05f * h);
    // The back button is left out because backButton was already given fit.
    for (MenuItem* item : {static_cast<MenuItem*>(left), static_cast<MenuItem*>(right),
                           static_cast<MenuItem*>(unlockButton), static_cast<MenuItem*>(share)})
        item->setScale(fit);
    Menu* menu = Menu::create({left, right, unlockButton, back, share});
    menu->setName("Menu");
    menu->setPosition(0, 0);
    addChild(menu, 1);

    ParticleSystem* leavesLeft = ParticleSystem::create("ball board leaves left.plist");
    leavesLeft->setPosition(0.12f * w, 0.18f * h);
    addChild(leavesLeft, 1);
    ParticleSystem* leavesRight = ParticleSystem::create("ball board leaves right.plist");
    leavesRight->setPosition(0.88f * w, 0.18f * h);
    addChild(leavesRight, 1);
}

bool EquipmentUpgrade::owned(int n) const {
    return ownedKey().get(n) != 0;
}

// An empty result means the item has no price; callers must handle it apart from a price of 0.
std::optional<int> EquipmentUpgrade::price(int n) const {
    return showsBalls() ? inventory.ballPrice(n) : inventory.boardPrice(n);
}

void EquipmentUpgrade::showCurrentItem() {
    const float w = visibleSize.width, h = visibleSize.height;
    // The motions repeat forever and would pile up on the new item if not stopped. Children go as
    // well, because board wings are attached to this same sprite, and position and rotation are
    // reset because the old motion left them anywhere.
    itemSprite->stopAllActions();
    itemSprite->removeAllChildren(true);
    itemSprite->setPosition(0.5f * w, 0.6f * h);
    itemSprite->setRotation(0);

    const std::optional<int> cost = price(current);
    // An item the data file does not price cannot be bought.
    if (priceLabel) priceLabel->setString(cost ? formatString("%d", *cost) : "--");

    auto& frames = SpriteFrameCache::instance();
    if (showsBalls()) {
        const Game::BallStyle& ball = Game::ballStyle(current);
        if (ball.animated) {
            itemSprite->setSpriteFrame(formatString("Ball_%d_1.PNG", current));
            std::vector<SpriteFrame*> spin =
                framesOf(ball.showcaseFrames, [this](int i) { return formatString("Ball_%d_%d.PNG", current, i); });
            if (!spin.empty())
                itemSprite->runAction(RepeatForever::create(Animate::create(Animation::create(spin, 0.08f))));
        } else {
            itemSprite->setSpriteFrame(formatString("Ball_%d.PNG", current));
        }
        startBallMotion();
    } else {
        if (Game::boardStyle(current).animated) {
            frames.addSpriteFramesWithFile(formatString("Hawk_%s.plist", resolution.c_str()));
            // The frame names are fixed to board 8, so any other board style marked as animated
            // would show these pictures too. 30 frames at 0.035 s make a loop of 1.05 s.
            itemSprite->setSpriteFrame("Board_8_1.png");
            std::vector<SpriteFrame*> flight = framesOf(30, [](int i) { return formatString("Board_8_%d.png", i); });
            if (!flight.empty())
                itemSprite->runAction(RepeatForever::create(Animate::create(Animation::create(flight, 0.035f))));
        } else {
            itemSprite->setSpriteFrame(formatString("Board_%d.PNG", current));
            if (Game::boardStyle(current).wings) addBoardSevenWings();
        }
        startBoardMotion();
    }

    const bool mine = owned(current);
    // Paging to an owned item is enough to put it in play; no confirmation follows.
    if (mine) selectedKey().set(current);
    markerSprite->setSpriteFrame(mine ? "Select.PNG" : "Locked.PNG");
    // Comes after the frame change because it uses the new picture's height. With h 1536, fit 1
    // and a height of 200 the centre is at 1436, so the top edge touches the top of the screen.
    markerSprite->setPosition(0.5f * w, h - fit * markerSprite->getContentSize().height / 2);
    unlockButton->setVisible(!mine);
    if (priceLabel) priceLabel->setVisible(unlockButton->isVisible());
}

void EquipmentUpgrade::startBallMotion() {
    // The resting point is given in the base picture's own coordinates and taken through world
    // space into this layer's, so it follows the base's scale and position.
    const Vec2 rest = baseSprite->convertToWorldSpace(Vec2(0, 0.854f * baseSprite->getContentSize().height));
    const float y = convertToNodeSpace(rest).y;
    // The target is absolute: the first jump brings the ball down from its starting place to the
    // base, and later ones start and land there.
    itemSprite->runAction(
        RepeatForever::create(JumpTo::create(1.0f, Vec2(0.5f * visibleSize.width, y), visibleSize.height / 3, 1)));
    if (current != 1) itemSprite->runAction(RepeatForever::create(RotateBy::create(3.4f, 360)));
}

void EquipmentUpgrade::startBoardMotion() {
    // The two moves cancel out, so the board hovers around its place without drifting.
    itemSprite->runAction(RepeatForever::create(
        Sequence::create({MoveBy::create(1.0f, Vec2(0, -50 * fit)), MoveBy::create(1.0f, Vec2(0, 50 * fit))})));
}

void EquipmentUpgrade::addBoardSevenWings() {
    const Size size = itemSprite->getContentSize();
    // The wings are children and draw over the item sprite. This second board picture, one level
    // higher, covers their inner ends.
    Sprite* copy = MenuHelpers::frameSprite("Board_7.PNG");
    copy->setPosition(size.width / 2, size.height / 2);
    itemSprite->addChild(copy, 1);
    Sprite* wingLeft = MenuHelpers::frameSprite("Board_7WingLeft.PNG");
    wingLeft->setName("wingLeft");
    // Anchored at the lower inner corner, the wing swings about its joint with the board and not
    // about its middle.
    wingLeft->setAnchorPoint(Vec2(1, 0));
    wingLeft->setPosition(40, size.height / 2);
    itemSprite->addChild(wingLeft, 0);
    Sprite* wingRight = MenuHelpers::frameSprite("Board_7WingRight.PNG");
    wingRight->setName("wingRight");
    wingRight->setAnchorPoint(Vec2(0, 0));
    wingRight->setPosition(size.width - 40, size.height / 2);
    itemSprite->addChild(wingRight, 0);
    const float t = 0.08f;
    // The angles run -60, 0, 60, 0, so a beat of 4 x 0.08 = 0.32 s ends where it began and can
    // repeat without drift; the right wing mirrors it.
    wingLeft->runAction(RepeatForever::create(Sequence::create(
        {RotateBy::create(t, -60), RotateBy::create(t, 60), RotateBy::create(t, 60), RotateBy::create(t, -60)})));
    wingRight->runAction(RepeatForever::create(Sequence::create(
        {RotateBy::create(t, 60), RotateBy::create(t, -60), RotateBy::create(t, -60), RotateBy::create(t, 60)})));
}

void EquipmentUpgrade::scrollBy(int step) {
    ShopSupport::clickSound();
    const int next = current + step;
    if (next < 1 || next > lastItem()) return;  // at an end: nothing changes
    current = next;
    showCurrentItem();
}

void EquipmentUpgrade::scrollRight() {
    scrollBy(+1);
}

void EquipmentUpgrade::scrollLeft() {
    scrollBy(-1);
}

void EquipmentUpgrade::onPurchase(Ref*) {
    ShopSupport::clickSound();
    if (owned(current)) return;  // bought already: nothing to charge
    const std::optional<int> cost = price(current);
    if (!cost) {
        ZLOG_WARN(kTag, "%s %d has no valid price; not sold", showsBalls() ? "ball" : "board", current);
        showMessageBox("This item is not for sale right now.", "Failure");
        return;
    }
    // The item, its price and the selection are one transaction on what the store holds now.
    const auto outcome = SettingsStore::instance().transact([&] {
        // Reads the balance again because the one loaded in init may be out of date. A balance
        // equal to the price is enough: 500 coins buy an item for 500 and leave 0. Returning false
        // declines before anything is set.
        coins = Keys::TotalEarnedCoins.get();
        if (coins < *cost) return false;
        coins -= *cost;
        ownedKey().set(current, 1);
        Keys::TotalEarnedCoins.set(coins);
        selectedKey().set(current);
        return true;
    });
    // Also runs after a refusal, since the transaction has refreshed coins by then.
    ShopSupport::showCoins(coinLabel, coins);
    if (outcome == SettingsStore::Outcome::Declined) {
        ShopSupport::refusePurchase();
        return;
    }
    // Any outcome other than Declined counts as bought on screen; the flag only tells
    // confirmPurchase whether the save succeeded.
    ShopSupport::confirmPurchase(outcome == SettingsStore::Outcome::Saved);
    if (priceLabel) priceLabel->setVisible(false);
    unlockButton->setVisible(false);
    // The marker is changed directly instead of through showCurrentItem, which would restart the
    // item's motion.
    markerSprite->setSpriteFrame("Select.PNG");
    ParticleSystem* effect = ParticleSystem::create("power up buy.plist");
    effect->setAutoRemoveOnFinish(true);
    effect->setPosition(itemSprite->getPosition());
    addChild(effect, 2);
}

void EquipmentUpgrade::onCaptureScreen(Ref*) {
    ShopSupport::clickSound();
    EquipmentUpgrade* self = this;
    const unsigned gen = generation;
    captureScreen(
        [self, gen](bool succeeded, const std::string& path) {
            // The order matters: liveScene is compared as a bare pointer first, and only a match
            // makes it valid to read self->generation. The second test catches a new page living
            // at the old address.
            if (liveScene != self || self->generation != gen) return;
            self->afterCaptureScreen(succeeded, path);
        },
        "screen.png");
}

void EquipmentUpgrade::afterCaptureScreen(bool succeeded, const std::string& path) {
    // Both the success flag and the file itself are required, so capturePath is only set to a
    // picture that exists.
    if (!succeeded || !FileUtils::instance().isFileExist(path)) {
        ZLOG_WARN(kTag, "screen capture failed; nothing to share");
        return;
    }
    capturePath = path;
    onDialogPhoto(nullptr);
}

void EquipmentUpgrade::onDialogPhoto(Ref*) {
    if (capturePath.empty()) return;
    if (showsBalls())
        PluginServices::facebook().sharePhoto(capturePath, "Cool Ball", "Checkout this cool ball in Zorvane");
    else
        PluginServices::facebook().sharePhoto(capturePath, "Cool Board", "Checkout this cool board in Zorvane");
}

void EquipmentUpgrade::onBackPressed() {
    ShopSupport::clickSound();
    // Done before the main menu is built, so a listener which that scene registers would not be
    // removed here.
    PluginServices::facebook().removeListener();
    Director::getInstance()->replaceScene(GameScenes::mainMenu());
}
