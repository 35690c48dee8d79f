// HelloWorld: pause over a blurred snapshot, the in-game sound switches and the quit confirmation.
#include <algorithm>

#include "AnimatedLetterLabel.h"
#include "GameConstants.h"
#include "HelloWorldScene.h"
#include "OutlinedLabel.h"
#include "StoredKeys.h"
#include "TextureBlur.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/particle/ParticleSystem.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/RenderTarget.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/SettingsStore.h"

using namespace zen;

namespace {
// Stops play behind an overlay and either brings it back or leaves for the main menu. pauseGame
// locks input, renders a few sprites offscreen and hands them to a blur, whose callback builds the
// overlay in completionCallback; with gameStopped set, the same callback opens the revival screen
// instead. overlayLayer holds the pause menu, and the names of its children ("pauseMenu", "alert")
// are the state that the Back key, resumeGame and the alert methods test. inputLocked spans the
// whole pause, from pauseGame until resumeGame clears it.
constexpr const char* kFont = "american-typewriter-bold.ttf";
constexpr const char* kSnapshot = "back_blur.png";

// What a pause button does, under it; a switch says its state, and is dimmed while off.
void setCaption(MenuItemImage* button, const std::string& text, bool dim = false) {
    // Looked up by name on the button itself, so a later call rewrites the existing label instead
    // of stacking a second one.
    auto* caption = dynamic_cast<Label*>(button->getChildByName("caption"));
    if (!caption) {
        caption = OutlinedLabel::create(text, kFont, 56, 5);
        if (!caption) return;
        caption->setName("caption");
        caption->setPosition(button->getContentSize().width / 2, -40);
        button->addChild(caption, 1);
    }
    caption->setString(text);
    // Dimming goes on the normal image, not the button, which leaves the caption at full strength.
    // toggle swaps that image, so it has to call this afterwards for the new one to be dimmed.
    if (Node* normal = button->getNormalImage()) normal->setOpacity(dim ? 150 : 255);
}

std::string switchCaption(const char* what, bool on) {
    return std::string(what) + (on ? ": On" : ": Off");
}
}  // namespace

void HelloWorld::pauseGame() {
    if (gameStopped || inputLocked) return;  // a second swipe while the snapshot is being made waits
    if (soundOn()) {
        pauseThemeMusic();
        // Effects stop before the click is played; the other way round the click would be cut off
        // with them.
        AudioEngine::instance().stopAllEffects();
        MenuHelpers::playEffectOnce("preview.mp3");
    }
    scrollLayer->stopAllActions();
    // Set before the snapshot is asked for: the blur may answer frames later, and until then this
    // flag is what turns a second pauseGame away.
    inputLocked = true;
    setHudEnabled(false);  // the menu covers it; a tap there must not spend a power-up
    if (messageLabel) messageLabel->setString("Touch to Continue");
    addBlurBackground();
}

void HelloWorld::addBlurBackground() {
    // The blur is given the bare file name and the callback this full path, so both must keep
    // pointing at one file in the writable folder.
    const std::string path = FileUtils::instance().getWritablePath() + kSnapshot;
    RenderTarget* target =
        RenderTarget::create(static_cast<int>(screenSize.width), static_cast<int>(screenSize.height));
    if (!target) {
        // No offscreen target: go on without the backdrop rather than freeze.
        completionCallback("");
        return;
    }
    // The snapshot lives until the blur is done with it (or is dropped with the blur's job).
    RefPtr<RenderTarget> snapshot(target);
    // Just these nodes are visited, back to front, so the HUD buttons and labels, which hang on
    // the scene, stay out of the picture.
    target->begin();
    target->visit(backgroundSprite);
    target->visit(ballSprite);
    target->visit(boardSprite);
    target->end();
    HelloWorld* self = this;
    const unsigned gen = generation;
    TextureBlur::create(
        target->getTexture(), 64, kSnapshot,
        [self, gen, path, snapshot] {
            // The pointer is compared before it is used, since the scene may be gone by now. A new
            // scene can also land on the old address: if generation 4 was freed and 5 sits there,
            // the pointers match but 5 != 4 drops the call.
            if (liveScene != self || self->generation != gen) return;
            self->completionCallback(path);
        },
        1);
}

void HelloWorld::completionCallback(const std::string& path) {
    const float w = screenSize.width, h = screenSize.height;
    // One callback serves both uses of the snapshot. An empty path is passed on as well, so the
    // revival screen has to cope with having no picture.
    if (gameStopped) {
        showRevivalScreen(path);
        return;
    }
    SpriteFrameCache::instance().addSpriteFramesWithFile(bucketName("InGameOptions_%s.plist"));
    Sprite* backdrop = path.empty() ? Sprite::create() : MenuHelpers::imageSprite(path);
    // A sprite without a picture has no size; given the screen's, it stands in the same place as a
    // real backdrop.
    if (path.empty()) backdrop->setContentSize(screenSize);
    backdrop->setPosition(w / 2, h / 2);
    backdrop->setName("pauseScreen");
    addChild(backdrop, Game::Z::Overlay);
    overlayLayer = backdrop;

    auto* home = MenuItemImage::create("Pause_Home.PNG", "Pause_Home_Pressed.PNG", [this](Ref*) { showAlertView(); });
    home->setName("home");
    home->setPosition(0.49f * w, 0.58f * h);
    const bool music = Keys::Music.isOn();
    // The pressed picture is the one for the opposite state, so holding the button previews what
    // the tap will do. toggle keeps the pair swapped the same way.
    auto* musicButton = MenuItemImage::create(music ? "Pause_Music.PNG" : "Pause_Music_Pressed.PNG",
                                              music ? "Pause_Music_Pressed.PNG" : "Pause_Music.PNG",
                                              [this](Ref* s) { toggleMusicOption(s); });
    // The name carries the switch's state: toggle compares it with the key's onWord to learn what
    // it is turning from.
    musicButton->setName(Keys::Music.wordFor(music));
    musicButton->setPosition(0.25f * w, 0.25f * h);
    auto* resume = MenuItemImage::create("InGamePlay.PNG", "InGamePlay_Pressed.PNG", [this](Ref*) { resumeGame(); });
    resume->setName("resume");
    resume->setPosition(0.5f * w, 0.25f * h);
    const bool ball = Keys::BallSound.isOn();
    auto* ballButton = MenuItemImage::create(ball ? "Pause_Ball_Sound.PNG" : "Pause_Ball_Sound_Pressed.PNG",
                                             ball ? "Pause_Ball_Sound_Pressed.PNG" : "Pause_Ball_Sound.PNG",
                                             [this](Ref* s) { toggleBallSoundOption(s); });
    ballButton->setName(Keys::BallSound.wordFor(ball));
    ballButton->setPosition(0.75f * w, 0.25f * h);
    // Shorter screens than 4:3 (21:9) get the buttons smaller, so they keep apart with their captions.
    const float k = std::min(1.0f, h / 1536.0f);
    for (MenuItemImage* b : {home, musicButton, resume, ballButton}) b->setScale(k);
    setCaption(home, "Home");
    setCaption(resume, "Resume");
    setCaption(musicButton, switchCaption("Music", music), !music);
    setCaption(ballButton, switchCaption("Ball sounds", ball), !ball);
    Menu* menu = Menu::create({home, musicButton, resume, ballButton});
    menu->setName("pauseMenu");
    // The buttons were placed in fractions of the screen, but the menu hangs on the backdrop.
    // Moving its origin to the screen's corner makes those fractions come out right whatever size
    // the backdrop has.
    menu->setPosition(backdrop->convertToNodeSpace(Vec2(0, 0)));
    overlayLayer->addChild(menu, 1);
    for (float x : {0.25f * w, 0.75f * w}) {
        ParticleSystem* effect = ParticleSystem::create("pause bottom.plist");
        effect->setPosition(backdrop->convertToNodeSpace(Vec2(x, 0)));
        overlayLayer->addChild(effect);
    }
}

void HelloWorld::resumeGame() {
    // While the quit question is open, the Resume button behind it does nothing; the question must
    // be answered first.
    if (overlayLayer && overlayLayer->getChildByName("alert")) return;
    restartRestSounds();
    removeOverlay();
    // Comes after removeOverlay, as pictures the overlay still holds would not count as unused.
    TextureCache::instance().removeUnusedTextures();
    inputLocked = false;
    setHudEnabled(true);
    // magnet() is a toggle, so calling it while active lets go: the weld is destroyed and the ball
    // leaves upwards at 12 metres per second.
    if (magnetActive) magnet();
    if (scoreLabel) scoreLabel->setString(scoreText());
    if (messageLabel) messageLabel->setString("");
}

namespace {
void toggle(Ref* sender, const Keys::SwitchKey& key, const char* onImage, const char* offImage) {
    // Reads the setting before it changes below, so turning the music off still clicks and turning
    // it on is silent.
    if (Keys::Music.isOn()) AudioEngine::instance().playEffect("preview.mp3", false, 1.0f, 0.0f, 1.0f);
    auto* button = dynamic_cast<MenuItemImage*>(sender);
    if (!button) return;
    // For a button named with onWord, wasOn is true: it gets offImage, the off name and a stored
    // false, and its caption becomes dimmed and ends in ": Off".
    const bool wasOn = button->getName() == key.onWord;
    auto image = [](const char* name) {
        Sprite* s = Sprite::createWithSpriteFrameName(name);
        return s ? s : Sprite::create(name);
    };
    button->setNormalImage(image(wasOn ? offImage : onImage));
    button->setSelectedImage(image(wasOn ? onImage : offImage));
    button->setName(key.wordFor(!wasOn));
    key.set(!wasOn);
    // The key is told apart by address, so callers must pass the Keys object itself, not a copy.
    // Anything but Music is captioned as ball sounds; a third switch would need its own wording.
    setCaption(button, switchCaption(&key == &Keys::Music ? "Music" : "Ball sounds", !wasOn), wasOn);
}
}  // namespace

void HelloWorld::toggleMusicOption(Ref* sender) {
    toggle(sender, Keys::Music, "Pause_Music.PNG", "Pause_Music_Pressed.PNG");
}

void HelloWorld::toggleBallSoundOption(Ref* sender) {
    toggle(sender, Keys::BallSound, "Pause_Ball_Sound.PNG", "Pause_Ball_Sound_Pressed.PNG");
}

void HelloWorld::showAlertView() {
    const float w = screenSize.width, h = screenSize.height;
    if (!overlayLayer || overlayLayer->getChildByName("alert")) return;
    MenuHelpers::playEffectOnce("preview.mp3");
    SpriteFrameCache::instance().addSpriteFramesWithFile(bucketName("Common_%s.plist"));
    Sprite* alert = MenuHelpers::frameSprite("Alert.PNG");
    alert->setName("alert");
    // The alert is a child of the overlay, so the screen's centre is converted into the overlay's
    // space.
    alert->setPosition(overlayLayer->convertToNodeSpace(Vec2(w / 2, h / 2)));
    const Size a = alert->getBoundingBox().size;
    if (Label* text = Label::createWithTTF("Are you sure you want to quit the game?", kFont, 60, Size(),
                                           TextHAlignment::Center)) {
        text->setMaxLineWidth(0.9f * a.width);
        text->setPosition(a.width / 2, 0.7f * a.height);
        alert->addChild(text);
    }
    auto* yes = MenuItemImage::create("Yes.PNG", "Yes_Pressed.PNG", [this](Ref*) { goToMainMenu(); });
    yes->setName("yes");
    yes->setPosition(0.3f * a.width, 0.15f * a.height);
    auto* no = MenuItemImage::create("No.PNG", "No_Pressed.PNG", [this](Ref*) { hideAlertView(); });
    no->setName("no");
    no->setPosition(0.7f * a.width, 0.15f * a.height);
    Menu* menu = Menu::create({yes, no});
    menu->setPosition(0, 0);
    alert->addChild(menu);
    // Above the pause menu, which has z 1, so the question covers its buttons.
    overlayLayer->addChild(alert, 2);
}

void HelloWorld::hideAlertView() {
    MenuHelpers::playEffectOnce("preview.mp3");
    if (overlayLayer) overlayLayer->removeChildByName("alert");
}

namespace {
// The game-over page holds its buttons a level or two down.
bool holdsNamed(const Node* node, const std::string& name) {
    // Searches depth first through the descendants; the node itself is not tested, and one without
    // children gives false.
    for (const Node* child : node->getChildren())
        if (child->getName() == name || holdsNamed(child, name)) return true;
    return false;
}
}  // namespace

void HelloWorld::onKeyReleased(KeyCode key) {
    if (key != KeyCode::Back) return;
    // The cases are tried in order and the first match ends the method: the game-over page wins
    // over a stopped game, and that over the pause menu.
    if (backgroundSprite && holdsNamed(backgroundSprite, "gameOverMenu")) {
        goToMainMenu();
        return;
    }
    if (gameStopped) {
        declineRevival();  // on the revival offer; nothing while the game freezes before it
        return;
    }
    if (overlayLayer && overlayLayer->getChildByName("pauseMenu")) {
        // Back closes one layer per press: first the question, then the pause.
        if (overlayLayer->getChildByName("alert"))
            hideAlertView();
        else
            resumeGame();
        return;
    }
    pauseGame();  // as the pause button: ignored while a snapshot is being made
}
