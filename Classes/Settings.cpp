// Settings — "Reset" and "About" push buttons, the best-score plate and the back button.
#include "Settings.h"

#include <algorithm>
#include <functional>

#include "GameScenes.h"
#include "MenuHelpers.h"
#include "OutlinedLabel.h"
#include "PlayerName.h"
#include "PlayerSettings.h"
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
// Builds the settings page as a single layer and keeps its labels in step with the stored values.
// init loads the sprite frames, lays out the pieces under one common scale and hooks up the back
// key; from then on touches drive the page. A handler that changes a value stores it first and
// then rebuilds the label's text from what is stored, so the label never runs on a copy of its
// own. The reset alert and the name keyboard switch the push buttons off while they are open, and
// whatever closes them has to switch the buttons on again.
constexpr const char* kFont = "american-typewriter-bold.ttf";

// Rounds the stored float to a whole number, so 1234.6 reads "1235". Both the first drawing and
// the redraw after a reset use it.
std::string bestScoreText() {
    return formatString("%.0f", Keys::PreviousBest.get());
}
}  // namespace

Scene* Settings::createScene() {
    Scene* scene = Scene::create();
    // When create answers null the scene is still returned, just without a layer.
    if (Settings* layer = Settings::create()) scene->addChild(layer);
    return scene;
}

Settings* Settings::create() {
    return Layer::createLayer<Settings>();
}

bool Settings::init() {
    if (!Layer::init()) return false;
    visibleSize = MenuHelpers::visibleSize();

    auto& frames = SpriteFrameCache::instance();
    // Frames no longer in use go before this page's two sheets come in, and the sheets are loaded
    // before the pieces that draw from them are built.
    frames.removeUnusedSpriteFrames();
    frames.addSpriteFramesWithFile(bucketName("Settings_%s.plist"));
    frames.addSpriteFramesWithFile(bucketName("Common_%s.plist"));

    Sprite* background = MenuHelpers::picture("Menu.PNG");
    background->setName("background");
    MenuHelpers::placeBackground(background, MenuHelpers::Align::Bottom);  // as in the main menu
    // Added before the other pieces, so at equal z-order it is drawn beneath them.
    addChild(background);

    // Shorter screens than 4:3 shrink every piece with the height.
    const float k = MenuHelpers::contentScale();
    addPushButtons(k);
    addBestScore(k);
    showPlayerName(k);
    addPlayerControls(k);
    addControlsHelp(k);

    auto* keys = EventListenerKeyboard::create();
    keys->onKeyReleased = [this](KeyCode code) {
        if (code != KeyCode::Back) return;
        // After a name is entered, the callback given to openKeyboard enables the buttons. Closing
        // by the back key has to do that here, or Reset, Name and About would stay dead. The
        // return keeps the same key from also leaving the page.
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

// The left column: reset, the player's name, the credits; and the back button.
void Settings::addPushButtons(float k) {
    // A title serves as the node's name, as the text on the button and as the key buttonTouched
    // compares, so a change here needs the same change there.
    const std::pair<const char*, Vec2> buttons[] = {
        {"Reset", visiblePoint(0.3f, 0.72f)}, {"Name", visiblePoint(0.3f, 0.45f)}, {"About", visiblePoint(0.3f, 0.2f)}};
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
        // Plain pointers for setButtonsEnabled; as children of the layer the buttons stay alive
        // with it.
        settingsButtons.push_back(button);
    }
    auto* back = MenuItemImage::create("Back.PNG", "Back_Pressed.PNG", [this](Ref*) { onBackPressed(); });
    // The distance from the top edge shrinks with the page: 100 at k 1, 50 at k 0.5.
    back->setPosition(visiblePoint(0.05f, 1, Vec2(0, -100 * k)));
    back->setScale(k);
    Menu* menu = Menu::create({back});
    menu->setName("Menu");
    menu->setPosition(0, 0);
    addChild(menu);
}

void Settings::addBestScore(float k) {
    // On the shortest screens the plate comes down just enough to stay whole.
    Sprite* plate = MenuHelpers::picture("SettingsHighscoreHUD.PNG");
    plate->setName("highscorePlate");
    plate->setScale(k);
    const Size p = plate->getContentSize();
    Vec2 at = visiblePoint(0.86f, 0.94f);
    // Caps the centre so the plate's top edge stays 12 below the visible top. With origin 0,
    // height 800, k 0.5 and a plate 160 high, the cap is 800 - 40 - 12 = 748, which wins over 0.94
    // * 800 = 752.
    at.y = std::min(at.y, MenuHelpers::visibleOrigin().y + visibleSize.height - 0.5f * p.height * k - 12);
    plate->setPosition(at);
    addChild(plate);
    bestScoreLabel =
        Label::createWithTTF(bestScoreText(), kFont, 70, Size(), TextHAlignment::Center, TextVAlignment::Center);
    if (bestScoreLabel) {
        bestScoreLabel->setName("bestScore");
        // As a child of the plate the label is placed in the plate's unscaled coordinates and
        // inherits its scale, so k appears in neither.
        bestScoreLabel->setPosition(0.5f * p.width, 0.5f * p.height);
        plate->addChild(bestScoreLabel);
    }
    // The caption belongs to the layer, not the plate, so it needs its own scale and every plate
    // size below is multiplied by k.
    if (Label* caption = Label::createWithTTF("Highscore", kFont, 70)) {
        caption->setName("highscoreCaption");
        caption->setTextColor(Color4(0, 0, 255, 255));
        caption->setScale(k);
        // Wholly under the plate, clear of its edge.
        caption->setPosition(at.x, at.y - p.height * k / 2 - caption->getContentSize().height * k / 2 - 6 * k);
        addChild(caption);
    }
}

// The right column: music and sound levels in steps of 10%, and the window's fullscreen.
void Settings::addPlayerControls(float k) {
    std::vector<MenuItem*> items;
    auto text = [this, k](const std::string& t, Vec2 at, float size = 70) {
        OutlinedLabel* label = OutlinedLabel::create(t, kFont, size, 4);
        if (label) {
            label->setScale(k);
            label->setPosition(at);
            addChild(label);
        }
        return label;
    };
    // Builds a text button and collects it in items; the menu made at the end takes them all at
    // once, so a button has to be created before that. Answers null when the label cannot be made.
    auto button = [&](const std::string& t, const std::string& name, Vec2 at, std::function<void()> press) {
        OutlinedLabel* label = OutlinedLabel::create(t, kFont, 90, 5);
        if (!label) return static_cast<MenuItemLabel*>(nullptr);
        auto* item = MenuItemLabel::create(label, [press](Ref*) {
            playClickSound();
            press();
        });
        item->setName(name);
        item->setScale(k);
        item->setPosition(at);
        items.push_back(item);
        return item;
    };
    // Plain function pointers let music and sound share one loop body; another level needs only
    // another row.
    struct Level {
        const char* caption;
        const char* name;
        float y;
        int (*get)();
        void (*set)(int);
    };
    for (const Level& level :
         {Level{"Music", "music", 0.74f, PlayerSettings::musicPercent, PlayerSettings::setMusicPercent},
          Level{"Sound", "sound", 0.6f, PlayerSettings::soundPercent, PlayerSettings::setSoundPercent}}) {
        text(level.caption, visiblePoint(0.56f, level.y));
        Label* value = text(formatString("%d%%", level.get()), visiblePoint(0.76f, level.y));
        if (value) value->setName(std::string(level.name) + "Level");
        // Captures by value because the callbacks run long after this function has returned, when
        // the loop's level is gone.
        auto change = [value, level](int by) {
            // No limit is applied here: at 100 a press of "+" hands 110 to the setter. The label
            // then shows what the getter answers, not the number that was asked for.
            level.set(level.get() + by);
            if (value) value->setString(formatString("%d%%", level.get()));
        };
        button("-", std::string(level.name) + "Down", visiblePoint(0.66f, level.y), [change] { change(-10); });
        button("+", std::string(level.name) + "Up", visiblePoint(0.86f, level.y), [change] { change(10); });
    }
    // Created with an empty action because the real one needs the finished item to rewrite its
    // text. setCallback then replaces the whole wrapper, click sound included, which is why the
    // sound is played again inside.
    MenuItemLabel* full = button(fullscreenText(), "fullscreen", visiblePoint(0.71f, 0.47f), [] {});
    if (full) {
        full->setCallback([full](Ref*) {
            playClickSound();
            PlayerSettings::setFullscreen(!PlayerSettings::fullscreenStored());
            if (auto* label = dynamic_cast<Label*>(full->getLabel())) label->setString(fullscreenText());
        });
    }
    Menu* menu = Menu::createWithArray(items);
    menu->setName("playerControls");
    menu->setPosition(0, 0);
    addChild(menu);
}

std::string Settings::fullscreenText() {
    return std::string("Fullscreen: ") + (PlayerSettings::fullscreenStored() ? "On" : "Off");
}

// The controls of a desktop, shown as they are.
void Settings::addControlsHelp(float k) {
    // Fixed text, not read from the key bindings, so it has to be edited by hand when the controls
    // change.
    const char* help =
        "Keys: Left / A and Right / D fire a side, both climb\n"
        "Esc pauses, F11 fullscreen, Tab and Enter pick buttons\n"
        "Pad: shoulders or stick fire a side, Start pauses";
    OutlinedLabel* label = OutlinedLabel::create(help, kFont, 44, 3);
    if (!label) return;
    label->setName("controlsHelp");
    label->setScale(k);
    label->setPosition(visiblePoint(0.71f, 0.27f));
    addChild(label);
}

void Settings::buttonTouched(Ref* sender, Button::TouchEventType type) {
    // A touch reports several phases; acting on the last one alone gives one action per tap.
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
        // Switched off before the keyboard opens, so the push buttons do not react while a name is
        // typed. The name check above keeps a second keyboard from opening.
        setButtonsEnabled(false);
        PlayerName::openKeyboard(this, PlayerName::stored(), [this](const std::string& name) {
            PlayerName::store(name);
            // Reads the name back from the store, so it has to follow the store call.
            if (playerNameLabel) playerNameLabel->setString(nameText());
            setButtonsEnabled(true);
        });
    }
}

// An empty stored name counts as no name and shows as "Player: (none)".
std::string Settings::nameText() {
    const std::string name = PlayerName::stored();
    return "Player: " + (name.empty() ? std::string("(none)") : name);
}

// The leaderboard name above its button.
void Settings::showPlayerName(float k) {
    // May stay null, which is why the name callback checks it before writing.
    playerNameLabel = OutlinedLabel::create(nameText(), kFont, 70, 4);
    if (!playerNameLabel) return;
    playerNameLabel->setName("playerName");
    playerNameLabel->setScale(k);
    playerNameLabel->setPosition(visiblePoint(0.3f, 0.57f));
    addChild(playerNameLabel);
}

void Settings::setButtonsEnabled(bool enabled) {
    for (Button* button : settingsButtons) button->setTouchEnabled(enabled);
}

// The alert lies at z-order 2, above the page. hideAlertView finds it by the name "alert", so the
// box has to carry that name.
void Settings::showResetAlert() {
    setButtonsEnabled(false);
    Sprite* alert = MenuHelpers::createAlert(
        this, "Are you sure you want to reset the game?", [this] { confirmReset(); }, [this] { hideAlertView(); });
    addChild(alert, 2);
}

void Settings::confirmReset() {
    Keys::FirstGame.set(0);
    Keys::PreviousBest.set(0.0f);
    // The text comes from the store, so this line has to follow the write of 0; it then reads "0".
    if (bestScoreLabel) bestScoreLabel->setString(bestScoreText());
    hideAlertView();
}

void Settings::hideAlertView() {
    setButtonsEnabled(true);
    removeChildByName("alert");
}

// Shared by the back button and the back key, so both click and leave the same way.
void Settings::onBackPressed() {
    playClickSound();
    Director::getInstance()->replaceScene(GameScenes::mainMenu());
}
