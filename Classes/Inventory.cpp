// Inventory: the power-up shop's pages, its heads-up display and the purchase of a pack.
#include "Inventory.h"

#include <algorithm>

#include "GameScenes.h"
#include "MenuHelpers.h"
#include "ShopSupport.h"
#include "StoredKeys.h"
#include "engine/base/Log.h"
#include "engine/particle/ParticleSystem.h"
#include "engine/platform/Director.h"
#include "engine/platform/GLView.h"
#include "engine/platform/MessageBox.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Sprite.h"
#include "engine/storage/SettingsStore.h"

using namespace zen;

namespace {
// Runs the shop as one layer whose child named "Menu" is swapped from page to page while the
// background, counts panel and coin display stay. init reads the prices and the balance, then
// builds those lasting parts. Each page builder removes the old menu and adds a new one under the
// same name, and page_ records which page shows. A buy button carries its pack key as its node
// name, and onPurchase uses that name to find the pack and its price. The sale itself runs inside
// a settings store transaction, after which the labels are refreshed from the result.
constexpr const char* kFont = "american-typewriter-bold.ttf";

struct Pack {
    const char* key;
    int adds;
    const Keys::IntKey* countKey;
};
// The keys must equal both the names addPackPage builds from prefix and size ("tezz" and 10 give
// "tezz10") and the member names in the price data. A pack absent from this table cannot be sold,
// because findPack returns null for it.
constexpr Pack kPacks[] = {
    {"magnets5", 5, &Keys::TotalEarnedMagnets},   {"magnets10", 10, &Keys::TotalEarnedMagnets},
    {"magnets15", 15, &Keys::TotalEarnedMagnets}, {"tezz5", 5, &Keys::TotalEarnedTezz},
    {"tezz10", 10, &Keys::TotalEarnedTezz},       {"tezz15", 15, &Keys::TotalEarnedTezz},
};

// Compares the text of the keys, not their addresses. The result points into the static table, so
// it stays valid for the life of the program; null means the key is unknown.
const Pack* findPack(const std::string& key) {
    for (const Pack& p : kPacks)
        if (key == p.key) return &p;
    return nullptr;
}

}  // namespace

Scene* Inventory::createScene() {
    Scene* scene = Scene::create();
    // When create returns null the scene is still returned, just without a shop layer.
    if (Inventory* layer = create()) scene->addChild(layer);
    return scene;
}

Inventory* Inventory::create() {
    return Layer::createLayer<Inventory>();
}

bool Inventory::init() {
    if (!Layer::init()) return false;
    auto* director = Director::getInstance();
    visibleSize = director->getVisibleSize();
    if (GLView* view = director->getOpenGLView()) {
        const Size frame = view->getFrameSize();
        // Without a view, or with a zero frame height, the ratio stays 0. That differs from 4:3,
        // so the main page then takes the smaller button scale.
        if (frame.height > 0) frameAspectRatio = frame.width / frame.height;
    }
    fit = ShopSupport::fitScale(visibleSize);
    const float w = visibleSize.width, h = visibleSize.height;
    // Both caches are cut down before this layer creates its first picture; the sheets it needs
    // are added again afterwards.
    SpriteFrameCache::instance().removeUnusedSpriteFrames();
    TextureCache::instance().removeAllTextures();

    // Prices are read once per layer and used by the pack pages and onPurchase. The balance is
    // only a copy for display: onPurchase reads it again from the store before selling.
    inventory = InventoryData::load();
    coins = Keys::TotalEarnedCoins.get();
    // The value becomes part of the sheet and background file names, so it has to be set before
    // the first of them is formatted.
    resolution = Keys::Resolution.get();

    Sprite* background = MenuHelpers::imageSprite(formatString("InventoryBackground_%s.PNG", resolution.c_str()));
    background->setName("background");
    background->setPosition(w / 2, h / 2);
    ShopSupport::coverVisibleArea(background, visibleSize);
    addChild(background, 0);

    auto& frames = SpriteFrameCache::instance();
    frames.addSpriteFramesWithFile(formatString("Common_%s.plist", resolution.c_str()));
    frames.addSpriteFramesWithFile(formatString("PowerupsIcons_%s.plist", resolution.c_str()));

    addMainInventoryMenu();

    // Counts panel in the bottom-left corner.
    Sprite* panel = MenuHelpers::frameSprite("IconBackground.PNG");
    panel->setName("countsPanel");
    panel->setScale(fit);
    const Size panelSize = panel->getContentSize();
    // Half the scaled size puts the panel's lower left corner at the origin: a 400 by 200 panel at
    // fit 0.5 is centred at (100, 50).
    panel->setPosition(fit * panelSize.width / 2, fit * panelSize.height / 2);
    addChild(panel, 1);
    Sprite* tezzIcon = MenuHelpers::frameSprite("TezzIcon.PNG");
    Sprite* revivalIcon = MenuHelpers::frameSprite("RevivalIcon.PNG");
    Sprite* magnetIcon = MenuHelpers::frameSprite("MagnetIcon.PNG");
    const float iconY = 0.45f * panelSize.height;
    tezzIcon->setPosition(0.6f * tezzIcon->getContentSize().width, iconY);
    revivalIcon->setPosition(panelSize.width - revivalIcon->getContentSize().width, iconY);
    // The icons are children of the panel, so these are unscaled panel units. The magnet takes the
    // midpoint of its neighbours: with them at 60 and 340 it sits at 200.
    magnetIcon->setPosition((tezzIcon->getPositionX() + revivalIcon->getPositionX()) / 2, iconY);
    panel->addChild(tezzIcon);
    panel->addChild(revivalIcon);
    panel->addChild(magnetIcon);

    coinLabel = ShopSupport::addCoinDisplay(this, visibleSize, fit, coins);

    // Count badges at the icons' top-right corners.
    auto badge = [this](Sprite* icon, const std::string& text, float size, const char* name) -> Label* {
        Sprite* plate = MenuHelpers::frameSprite("IconCountHUD.PNG");
        plate->setName(name);
        plate->setScale(fit);
        const Rect box = icon->getBoundingBox();
        // The plate belongs to this layer, not to the panel, so the icon's corner is converted out
        // of panel space. The panel must already be placed and scaled and the icon attached to it,
        // or the badge lands elsewhere. The inset of 15 is in panel units.
        plate->setPosition(icon->getParent()->convertToWorldSpace(Vec2(box.getMaxX() - 15, box.getMaxY() - 15)));
        addChild(plate, 1);
        Label* label = Label::createWithTTF(text, kFont, size, Size(), TextHAlignment::Center, TextVAlignment::Center);
        // A failed label leaves its plate empty and the stored pointer null, which onPurchase
        // checks before changing the text.
        if (!label) return nullptr;
        label->setPosition(plate->getContentSize().width / 2, plate->getContentSize().height / 2);
        plate->addChild(label);
        return label;
    };
    magnetCountLabel = badge(magnetIcon, MenuHelpers::badgeText(Keys::TotalEarnedMagnets.get()), 36, "magnetBadge");
    tezzCountLabel = badge(tezzIcon, MenuHelpers::badgeText(Keys::TotalEarnedTezz.get()), 36, "tezzBadge");
    revivalCountLabel = badge(revivalIcon, "999+", 26, "revivalBadge");

    ShopSupport::startMenuMusic();
    // The key goes up one level: from a pack page to the main page, and from the main page out of
    // the shop.
    ShopSupport::onBackKey(this, [this] {
        if (page_ == Page::Main)
            onBackPressed();
        else
            addMainInventoryMenu();
    });
    return true;
}

void Inventory::addMainInventoryMenu() {
    // The old menu goes first so that its pictures no longer hold their frames when unused ones
    // are dropped below. On the call from init there is no menu yet.
    removeChildByName("Menu", true);
    ShopSupport::clickSound();
    auto& frames = SpriteFrameCache::instance();
    frames.removeUnusedSpriteFrames();
    // The page's back button and the coin display measure come from the common sheet, which the
    // drop above may have taken out.
    frames.addSpriteFramesWithFile(formatString("Common_%s.plist", resolution.c_str()));
    frames.addSpriteFramesWithFile(formatString("MagnetInventory_%s.plist", resolution.c_str()));
    frames.addSpriteFramesWithFile(formatString("TezzInventory_%s.plist", resolution.c_str()));
    frames.addSpriteFramesWithFile(formatString("PowerupsInventory_%s.plist", resolution.c_str()));

    const float w = visibleSize.width, h = visibleSize.height;
    auto* magnet = MenuItemImage::create("Magnet.PNG", "Magnet.PNG", [this](Ref*) { onMagnetPressed(); });
    magnet->setName("Magnet");
    magnet->setPosition(0.17f * w, 0.72f * h);
    auto* tezz = MenuItemImage::create("Tezz.PNG", "Tezz.PNG", [this](Ref*) { onTezzPressed(); });
    tezz->setName("Tezz");
    tezz->setPosition(0.83f * w, 0.72f * h);
    // Drawn for a 4:3 frame; any other shape gets the smaller buttons.
    auto* back = ShopSupport::backButton(visibleSize, fit, [this](Ref*) { onBackPressed(); });
    // The exact comparison works for true 4:3 frames because equal ratios round to the same float:
    // 1024 by 768 keeps scale 1, while 1920 by 1080 gets 0.73.
    float scale = frameAspectRatio != referenceAspectRatio ? kButtonScale : 1.0f;
    // Shrunk further where their tops would reach the back button or the coin display.
    const float ceiling = std::min(h - ShopSupport::coinDisplayHeight(fit), back->getBoundingBox().getMinY()) - 10;
    const float room = ceiling - 0.72f * h;
    const float half = magnet->getContentSize().height / 2;
    // Buttons are centred at 0.72 of the height, so half their scaled height must fit in the room
    // above that point. With room 160 and half 250, scale 0.73 needs 182.5, so it becomes 0.64.
    // The floor of 0.1 keeps the scale positive when there is no room, and the test on half avoids
    // dividing by zero.
    if (half > 0 && scale * half > room) scale = std::max(0.1f, room / half);
    magnet->setScale(scale);
    tezz->setScale(scale);
    Menu* menu = Menu::create({magnet, tezz, back});
    menu->setName("Menu");
    menu->setPosition(0, 0);
    addChild(menu, 0);
    page_ = Page::Main;
}

void Inventory::onMagnetPressed() {
    // The pictures must be in the order 5, 10, 15, since addPackPage pairs them with its sizes by
    // index.
    addPackPage({"Magnet5.PNG", "Magnet10.PNG", "Magnet15.PNG"}, "magnets", "MagnetInventory_%s.plist");
    page_ = Page::Magnet;
}

void Inventory::onTezzPressed() {
    addPackPage({"Tezz5.PNG", "Tezz10.PNG", "Tezz15.PNG"}, "tezz", "TezzInventory_%s.plist");
    page_ = Page::Tezz;
}

// Builds three columns, each with a picture, a price plate and a buy button. The sheet argument is
// a format with one %s for the resolution. page_ is left to the callers, which set it afterwards.
void Inventory::addPackPage(const std::array<const char*, 3>& pictures, const char* packKey, const char* sheet) {
    removeChildByName("Menu", true);
    ShopSupport::clickSound();
    auto& frames = SpriteFrameCache::instance();
    frames.removeUnusedSpriteFrames();
    // The main page's sheet is removed by name, and addMainInventoryMenu loads it again on the way
    // back. The common sheet is added again because the drop above may have taken the back
    // button's frames.
    frames.removeSpriteFramesFromFile(formatString("PowerupsInventory_%s.plist", resolution.c_str()));
    frames.addSpriteFramesWithFile(formatString("Common_%s.plist", resolution.c_str()));
    frames.addSpriteFramesWithFile(formatString(sheet, resolution.c_str()));

    const float w = visibleSize.width, h = visibleSize.height;
    const float xs[3] = {0.17f * w, 0.5f * w, 0.83f * w};
    const int sizes[3] = {5, 10, 15};
    std::vector<MenuItem*> items;
    for (int i = 0; i < 3; ++i) {
        // With no callback the picture does nothing when tapped; only the buy button below it,
        // which has the same name, starts a purchase.
        auto* pack = MenuItemImage::create(pictures[i], pictures[i], nullptr);
        pack->setName(formatString("%s%d", packKey, sizes[i]));
        pack->setScale(fit);
        pack->setPosition(xs[i], 0.65f * h);
        items.push_back(pack);
    }
    items.push_back(ShopSupport::backButton(visibleSize, fit, [this](Ref*) { addMainInventoryMenu(); }));
    // These keep the sizes from the last column, which serve for the middle one too because the
    // columns share the same pictures.
    Size buySize, plateSize;
    for (int i = 0; i < 3; ++i) {
        const std::string key = formatString("%s%d", packKey, sizes[i]);
        auto* buy = MenuItemImage::create("Buy.PNG", "Buy_Pressed.PNG", [this](Ref* sender) { onPurchase(sender); });
        buy->setName(key);
        buy->setScale(fit);
        buy->setPosition(xs[i], 0.2f * h);
        items.push_back(buy);
        buySize = buy->getContentSize();

        auto* plate = MenuItemImage::create("PriceHUD.PNG", "PriceHUD.PNG", nullptr);
        plate->setName(key + "Price");
        plate->setScale(fit);
        plate->setPosition(xs[i], 0.32f * h);
        const std::optional<int> price = inventory.packPrice(key);
        // A pack the data file does not price is shown as not for sale.
        const std::string text = price ? formatString("%d", *price) : "--";
        if (Label* label =
                Label::createWithTTF(text, kFont, 70, Size(), TextHAlignment::Center, TextVAlignment::Center)) {
            label->setName("price");
            label->setPosition(0.6f * plate->getContentSize().width, 0.5f * plate->getContentSize().height);
            plate->addChild(label);
        }
        items.push_back(plate);
        plateSize = plate->getContentSize();
    }
    if (std::string(packKey) == "tezz") {
        auto* middle = MenuItemImage::create("TezzMiddleIcon.PNG", "TezzMiddleIcon.PNG", nullptr);
        middle->setName("TezzMiddleIcon");
        // In the gap between the middle buy button and its price plate, shrunk to fit it.
        const float buyTop = 0.2f * h + fit * buySize.height / 2;
        const float plateBottom = 0.32f * h - fit * plateSize.height / 2;
        const float gap = plateBottom - buyTop;
        const float side = middle->getContentSize().height;
        // With a height of 1000, fit 1, and a button and plate each 60 high, the gap runs from 230
        // to 290. A 100 high icon then gets 0.9 * 60 / 100 = 0.54, leaving a tenth of the gap
        // free.
        middle->setScale(side > 0 ? std::min(fit, 0.9f * gap / side) : fit);
        middle->setPosition(0.5f * w, (buyTop + plateBottom) / 2);
        items.push_back(middle);
    }
    Menu* menu = Menu::createWithArray(items);
    menu->setName("Menu");
    menu->setPosition(0, 0);
    addChild(menu, 0);
}

void Inventory::onPurchase(Ref* sender) {
    ShopSupport::clickSound();
    auto* button = dynamic_cast<Node*>(sender);
    const Pack* pack = button ? findPack(button->getName()) : nullptr;
    // Each lookup passes a failure on, so a sender that is no node, an unknown name and an
    // unpriced pack all end as an empty price. Past the check below, button and pack are therefore
    // not null.
    const std::optional<int> price = pack ? inventory.packPrice(pack->key) : std::nullopt;
    if (!price) {
        ZLOG_WARN("Inventory", "pack \"%s\" has no valid price; not sold", button ? button->getName().c_str() : "?");
        showMessageBox("This pack is not for sale right now.", "Failure");
        return;
    }
    // The pack and its price are one transaction on what the store holds now: all of it or none.
    int count = 0;
    // The balance is read inside the transaction because the displayed one may be out of date.
    // Returning false comes before either value is set, so a refusal changes nothing. With 300
    // coins, a price of 200 and 7 magnets, "magnets5" leaves 100 coins and 12 magnets.
    const auto outcome = SettingsStore::instance().transact([&] {
        coins = Keys::TotalEarnedCoins.get();
        if (coins < *price) return false;
        count = ShopSupport::addSaturating(pack->countKey->get(), pack->adds);
        coins -= *price;
        pack->countKey->set(count);
        Keys::TotalEarnedCoins.set(coins);
        return true;
    });
    // Runs for a refusal too, so the display then shows the balance the decision was based on.
    ShopSupport::showCoins(coinLabel, coins);
    if (outcome == SettingsStore::Outcome::Declined) {
        ShopSupport::refusePurchase();
        return;
    }
    // The key's address tells the kinds apart, and whatever is not magnets updates the Tezz badge.
    // A third kind of pack would need its own branch.
    Label* badge = pack->countKey == &Keys::TotalEarnedMagnets ? magnetCountLabel : tezzCountLabel;
    if (badge) badge->setString(MenuHelpers::badgeText(count));
    // Outcomes other than Declined count as a purchase; the flag tells the player-facing step
    // whether it was also saved.
    ShopSupport::confirmPurchase(outcome == SettingsStore::Outcome::Saved);

    ParticleSystem* effect = ParticleSystem::create("power up buy.plist");
    effect->setAutoRemoveOnFinish(true);
    // The menu sits at (0, 0), so the button's x is valid in this layer as well. The height is
    // that of the pack picture above the button.
    effect->setPosition(button->getPositionX(), 0.65f * visibleSize.height);
    addChild(effect, 2);
}

void Inventory::onBackPressed() {
    ShopSupport::clickSound();
    Director::getInstance()->replaceScene(GameScenes::mainMenu());
}
