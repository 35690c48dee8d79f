// Settings — "Reset" and "About" push buttons, the best-score plate and the back button.
#include "Settings.h"

#include <algorithm>

#include "GameScenes.h"
#include "MenuHelpers.h"
#include "OutlinedLabel.h"
#include "PlayerName.h"
#include "StoredKeys.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/input/EventDispatcher.h"
#include "engine/platform/Director.h"
#include "engine/render/SpriteFrame.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Sprite.h"
#include "engine/storage/SettingsStore.h"

using namespace zen;
using MenuHelpers::bucketName;
using MenuHelpers::playClickSound;
using MenuHelpers::visiblePoint;

namespace {
constexpr const char* kFont = "american-typewriter-bold.ttf";

std::string bestScoreText() {
    return formatString("%.0f", Keys::PreviousBest.get());
}
}  // namespace

Scene* Settings::createScene() {
    Scene* scene = Scene::create();
    if (Settings* layer = Settings::create()) scene->addChild(layer);
    return scene;
}

Settings* Settings::create() {
    return Layer::createLayer<Settings>();
}

bool Settings::init() {
    if (!Layer::init()) return false;
    visibleSize = MenuHelpers::visibleSize();
    const float h = visibleSize.height;

    auto& frames = SpriteFrameCache::instance();
    frames.removeUnusedSpriteFrames();
    frames.addSpriteFramesWithFile(bucketName("Settings_%s.plist"));
    frames.addSpriteFramesWithFile(bucketName("Common_%s.plist"));

    Sprite* background = MenuHelpers::picture("Menu.PNG");
    background->setName("background");
    MenuHelpers::placeBackground(background, MenuHelpers::Align::Bottom);  // as in the main menu
    addChild(background);

    // Shorter screens than 4:3 shrink every piece with the height.
    const float k = MenuHelpers::contentScale();
    const std::pair<const char*, Vec2> buttons[] = {{"Reset", visiblePoint(0.5f, 0.75f)},
                                                    {"Name", visiblePoint(0.5f, 0.42f)},
                                                    {"About", visiblePoint(0.5f, 0.15f)}};
    for (const auto& [title, at] : buttons) {
        Button* button =
            Button::create(bucketName("SettingsButton_%s.PNG"), bucketName("SettingsButton_Pressed_%s.PNG"));
        if (!button) continue;
        button->setName(title);
        button->setTitleText(title);
        button->setTitleFont(kFont, 70);
        button->setPosition(at);
        button->setScale(k);
        button->addTouchEventListener(
            [this](Ref* sender, Button::TouchEventType type) { buttonTouched(sender, type); });
        addChild(button);
        settingsButtons.push_back(button);
    }

    auto* back = MenuItemImage::create("Back.PNG", "Back_Pressed.PNG", [this](Ref*) { onBackPressed(); });
    back->setPosition(visiblePoint(0.05f, 1, Vec2(0, -100 * k)));
    back->setScale(k);
    Menu* menu = Menu::create({back});
    menu->setName("Menu");
    menu->setPosition(0, 0);
    addChild(menu);

    // Best score. On the shortest screens the plate comes down just enough to stay whole.
    Sprite* plate = MenuHelpers::picture("SettingsHighscoreHUD.PNG");
    plate->setName("highscorePlate");
    plate->setScale(k);
    const Size p = plate->getContentSize();
    Vec2 at = visiblePoint(0.86f, 0.94f);
    at.y = std::min(at.y, MenuHelpers::visibleOrigin().y + h - 0.5f * p.height * k - 12);
    plate->setPosition(at);
    addChild(plate);
    bestScoreLabel =
        Label::createWithTTF(bestScoreText(), kFont, 70, Size(), TextHAlignment::Center, TextVAlignment::Center);
    if (bestScoreLabel) {
        bestScoreLabel->setName("bestScore");
        bestScoreLabel->setPosition(0.5f * p.width, 0.5f * p.height);
        plate->addChild(bestScoreLabel);
    }
    if (Label* caption = Label::createWithTTF("Highscore", kFont, 70)) {
        caption->setName("highscoreCaption");
        caption->setTextColor(Color4(0, 0, 255, 255));
        caption->setScale(k);
        // Wholly under the plate, clear of its edge.
        caption->setPosition(at.x, at.y - p.height * k / 2 - caption->getContentSize().height * k / 2 - 6 * k);
        addChild(caption);
    }
    showPlayerName(k);

    auto* keys = EventListenerKeyboard::create();
    keys->onKeyReleased = [this](KeyCode code) {
        if (code != KeyCode::Back) return;
        if (Node* keyboard = getChildByName("nameKeyboard")) {  // back closes the keyboard, name unchanged
            keyboard->removeFromParent(true);
            setButtonsEnabled(true);
            return;
        }
        onBackPressed();
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);

    AudioEngine::instance().setBackgroundMusicVolume(0.25f);
    return true;
}

void Settings::buttonTouched(Ref* sender, Button::TouchEventType type) {
    if (type != Button::TouchEventType::Ended) return;
    auto* button = dynamic_cast<Button*>(sender);
    if (!button) return;
    playClickSound();
    const std::string& title = button->getTitleText();
    if (title == "About") {
        Director::getInstance()->replaceScene(GameScenes::credits());
    } else if (title == "Reset") {
        showResetAlert();
    } else if (title == "Name" && !getChildByName("nameKeyboard")) {
        setButtonsEnabled(false);
        PlayerName::openKeyboard(this, PlayerName::stored(), [this](const std::string& name) {
            PlayerName::store(name);
            if (playerNameLabel) playerNameLabel->setString(nameText());
            setButtonsEnabled(true);
        });
    }
}

std::string Settings::nameText() {
    const std::string name = PlayerName::stored();
    return "Player: " + (name.empty() ? std::string("(none)") : name);
}

// The leaderboard name above its button.
void Settings::showPlayerName(float k) {
    playerNameLabel = OutlinedLabel::create(nameText(), kFont, 70, 4);
    if (!playerNameLabel) return;
    playerNameLabel->setName("playerName");
    playerNameLabel->setScale(k);
    playerNameLabel->setPosition(visiblePoint(0.5f, 0.55f));
    addChild(playerNameLabel);
}

void Settings::setButtonsEnabled(bool enabled) {
    for (Button* button : settingsButtons) button->setTouchEnabled(enabled);
}

void Settings::showResetAlert() {
    setButtonsEnabled(false);
    Sprite* alert = MenuHelpers::createAlert(
        this, "Are you sure you want to reset the game?", [this] { confirmReset(); }, [this] { hideAlertView(); });
    addChild(alert, 2);
}

void Settings::confirmReset() {
    Keys::FirstGame.set(0);
    Keys::PreviousBest.set(0.0f);
    if (bestScoreLabel) bestScoreLabel->setString(bestScoreText());
    hideAlertView();
}

void Settings::hideAlertView() {
    setButtonsEnabled(true);
    removeChildByName("alert");
}

void Settings::onBackPressed() {
    playClickSound();
    Director::getInstance()->replaceScene(GameScenes::mainMenu());
}
