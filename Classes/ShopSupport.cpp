// ShopSupport: shared pieces of the shop and equipment scenes.
#include "ShopSupport.h"

#include <algorithm>
#include <climits>

#include "MenuHelpers.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/input/EventDispatcher.h"
#include "engine/platform/Director.h"
#include "engine/platform/MessageBox.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Sprite.h"

using namespace zen;

namespace ShopSupport {

// Holds the sounds, message boxes, coin display and page fitting that the shop scenes have in
// common, as free functions without state of their own. A scene works out its scale with fitScale,
// passes it to addCoinDisplay and backButton, and keeps the returned label to give to showCoins
// when the balance changes.
void clickSound() {
    MenuHelpers::playEffectOnce("preview.mp3");
}

void startMenuMusic() {
    auto& audio = AudioEngine::instance();
    // Music that is already playing is left alone, so moving between pages does not restart the
    // loop.
    if (!audio.isBackgroundMusicPlaying() && MenuHelpers::soundOn())
        audio.playBackgroundMusic("BackgroundLoop.mp3", true);
    // Outside the condition, so music started elsewhere is brought to this volume too.
    audio.setBackgroundMusicVolume(0.25f);
}

void refusePurchase() {
    MenuHelpers::playEffectOnce("InSufficientCoins.mp3");
    showMessageBox("You do not have sufficient amount of coins to make this purchase. Try buying coins first.",
                   "Failure");
}

void confirmPurchase(bool saved) {
    if (saved)
        showMessageBox("Your purchase was successful.", "Success");
    else  // the session has it, the file not yet: never a plain "Success"
        showMessageBox("Your purchase is made but not saved yet: the game saves it as soon as it can.", "Not Saved");
    // Played for both answers, since the purchase stands either way.
    MenuHelpers::playEffectOnce("OnEquipmentEarned.mp3");
}

std::string coinText(int coins) {
    // 99999999 is still shown in full; 100000000 becomes "99999999+".
    return coins > 99999999 ? "99999999+" : formatString("%d", coins);
}

int addSaturating(int a, int b) {
    // Compares against the remaining room instead of adding first, because signed overflow is
    // undefined. With a = INT_MAX - 5 and b = 10, a exceeds INT_MAX - 10 and the answer is
    // INT_MAX.
    if (b > 0 && a > INT_MAX - b) return INT_MAX;
    if (b < 0 && a < INT_MIN - b) return INT_MIN;
    return a + b;
}

float fitScale(const Size& visible) {
    // A height of 1152 gives 1152 / 1536 = 0.75; anything above 1536 stays at 1.
    return std::min(1.0f, visible.height / kPageHeight);
}

void coverVisibleArea(Node* background, const Size& visible) {
    const Size size = background->getContentSize();
    // An empty size would make the divisions below divide by zero.
    if (size.width <= 0 || size.height <= 0) return;
    // The larger ratio wins so that both sides are covered: 2048 x 1536 on a 2400 x 1200 area
    // scales by about 1.17.
    background->setScale(std::max({1.0f, visible.width / size.width, visible.height / size.height}));
}

float coinDisplayHeight(float scale) {
    // This sprite is made only to be measured and is not added to any node.
    Sprite* display = MenuHelpers::frameSprite("CoinHUD.PNG");
    return scale * display->getContentSize().height;
}

Label* addCoinDisplay(Node* layer, const Size& visible, float scale, int coins) {
    Sprite* display = MenuHelpers::frameSprite("CoinHUD.PNG");
    display->setScale(scale);
    const Size size = display->getContentSize();
    display->setPosition(visible.width - scale * size.width / 2, visible.height - scale * size.height / 2);
    layer->addChild(display, 1);
    // Right-aligned, ending before the coin picture at the display's right end.
    // The plain number at first, however long: it shrinks to fit.
    Label* label = Label::createWithTTF(formatString("%d", coins), "american-typewriter-bold.ttf", 70, Size(),
                                        TextHAlignment::Right, TextVAlignment::Center);
    if (!label) return nullptr;
    label->setName("coinLabel");
    // Anchored at its right end, so a longer number grows to the left, away from the coin.
    label->setAnchorPoint(Vec2(1, 0.5f));
    label->setPosition(0.71f * size.width, 0.5f * size.height);
    display->addChild(label);
    // Has to come after addChild: the fit reads the parent's width, and without a parent the scale
    // is simply 1.
    fitCoinLabel(label);
    return label;
}

void showCoins(Label* label, int coins) {
    if (!label) return;
    label->setString(coinText(coins));
    fitCoinLabel(label);
}

void fitCoinLabel(Label* label) {
    // A long balance shrinks to stay inside the plate, clear of its rounded left end.
    const Node* display = label->getParent();
    const float room = display ? 0.62f * display->getContentSize().width : 0;
    const float width = label->getContentSize().width;
    // The content size ignores the current scale, so repeated fits do not add up. On a plate 500
    // wide the room is 310, and a text 400 wide gets 0.775.
    label->setScale(room > 0 && width > room ? room / width : 1.0f);
}

MenuItemImage* backButton(const Size& visible, float scale, std::function<void(Ref*)> action) {
    auto* back = MenuItemImage::create("Back.PNG", "Back_Pressed.PNG", std::move(action));
    back->setName("back");
    back->setScale(scale);
    back->setPosition(0.05f * visible.width, visible.height - 100 * scale);
    return back;
}

void onBackKey(Node* layer, std::function<void()> action) {
    auto* keys = EventListenerKeyboard::create();
    // The action moves into the listener, so it outlasts this call.
    keys->onKeyReleased = [action = std::move(action)](KeyCode key) {
        if (key == KeyCode::Back) action();
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, layer);
}

}  // namespace ShopSupport
