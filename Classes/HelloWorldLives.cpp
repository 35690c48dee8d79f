// HelloWorld: three lives, the revival offer over a blurred snapshot, and the game-over screen with
// the best score and the leaderboard submission.
#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "AnimatedLetterLabel.h"
#include "GameConstants.h"
#include "GameSharing.h"
#include "HelloWorldScene.h"
#include "OutlinedLabel.h"
#include "StoredKeys.h"
#include "engine/action/Action.h"
#include "engine/action/Ease.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/particle/ParticleSystem.h"
#include "engine/platform/Director.h"
#include "engine/platform/GLView.h"
#include "engine/platform/MessageBox.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/RenderTarget.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/SettingsStore.h"

using namespace zen;
using Game::kPtm;

namespace {
constexpr const char* kFont = "american-typewriter-bold.ttf";
}  // namespace

void HelloWorld::decreaseLife() {
    const float h = screenSize.height;
    if (!tutorialActive) --lives;
    if (lives <= 0) {
        lives = 0;
        blinkAwayLifeIcon(lifeIcon1);
        ballSprite->setVisible(false);
        magnetTimer = 0;
        if (messageLabel) messageLabel->setString("Game Over");
        gameStopped = true;
        setHudEnabled(false);  // covered by the revival and game-over screens from now on
        runAction(Sequence::create({DelayTime::create(0.2f), CallFunc::create([this] { addBlurBackground(); })}));
        return;
    }
    if (lives == 2) blinkAwayLifeIcon(lifeIcon3);
    if (lives == 1) blinkAwayLifeIcon(lifeIcon2);
    scrollLayer->stopAllActions();
    if (!tutorialActive) {
        createJoint(true);
        if (messageLabel) messageLabel->setString("Touch to Continue");
    } else {
        ballBody->SetLinearVelocity(b2Vec2(0, 0));
        ballBody->SetTransform(b2Vec2(boardBody->GetPosition().x, 0.6f * h / kPtm), 0);
    }
}

void HelloWorld::blinkAwayLifeIcon(Sprite* icon) {
    icon->setVisible(false);
    if (!icon->getParent() || !icon->getSpriteFrame()) return;
    // The life counts as gone at once; a copy of its icon swells and blinks away in its place.
    Sprite* ghost = Sprite::createWithSpriteFrame(icon->getSpriteFrame());
    ghost->setName("lostLife");
    ghost->setPosition(icon->getPosition());
    ghost->setScale(icon->getScale());
    icon->getParent()->addChild(ghost, icon->getLocalZOrder());
    ghost->runAction(
        Sequence::create({Spawn::create({Blink::create(0.8f, 4), ScaleBy::create(0.8f, 1.6f)}), RemoveSelf::create()}));
}

std::string HelloWorld::scoreText() const {
    return formatString("%lld", static_cast<long long>(shownScore()));
}

void HelloWorld::pauseThemeMusic() {
    auto& audio = AudioEngine::instance();
    themeMusicPaused = themeMusicPaused || audio.isBackgroundMusicPlaying();
    audio.pauseBackgroundMusic();
}

// The theme's track goes on where a pause or the revival offer held it; it starts afresh only when
// nothing was held (sound switched on meanwhile, or a video ad stopped it).
void HelloWorld::restartRestSounds() {
    auto& audio = AudioEngine::instance();
    const bool held = themeMusicPaused;
    themeMusicPaused = false;
    if (!soundOn()) {
        if (held) audio.stopBackgroundMusic();
        return;
    }
    playExhaust(exhaustStyle().rest);
    if (held)
        audio.resumeBackgroundMusic();
    else
        audio.playBackgroundMusic(Game::themeStyle(theme).music, true);
}

// Takes down the pause or revival overlay. Other methods test overlayLayer to learn whether one is
// up, so the pointer must be cleared together with the node.
void HelloWorld::removeOverlay() {
    if (!overlayLayer) return;
    // Both screens give their menu this name, so one removal serves either of them.
    overlayLayer->removeChildByName("pauseMenu");
    overlayLayer->removeFromParent(true);
    overlayLayer = nullptr;
}

void HelloWorld::showRevivalScreen(const std::string& path) {
    const float w = screenSize.width, h = screenSize.height;
    auto& audio = AudioEngine::instance();
    pauseThemeMusic();
    audio.stopEffect(currentTrackID);
    audio.stopAllEffects();
    MenuHelpers::playEffectOnce("RevivalOffer.mp3");
    SpriteFrameCache::instance().addSpriteFramesWithFile(bucketName("Revival_Screen_%s.plist"));

    Sprite* backdrop = MenuHelpers::imageSprite(path);
    backdrop->setPosition(w / 2, h / 2);
    backdrop->setName("revivalScreen");
    // The offer is laid out for a 4:3 screen; a lower screen shows it scaled about the centre so
    // the pulsing button, the ad button and the hint keep clear of each other.
    const float k = std::min(1.0f, h / 1536.0f);
    auto at = [w, h, k](float fy) { return Vec2(w / 2, h / 2 + k * (fy - 0.5f) * 1536.0f); };
    addChild(backdrop, Game::Z::Overlay);
    overlayLayer = backdrop;

    auto* reviveButton = MenuItemImage::create("Revival.PNG", "Revival.PNG", [this](Ref*) { revive(); });
    reviveButton->setName("revive");
    reviveButton->setPosition(at(0.5f));
    std::vector<MenuItem*> items{reviveButton};
    if (Label* count = Label::createWithTTF("999+", kFont, 60, Size(), TextHAlignment::Center)) {
        auto* badge = MenuItemImage::create("RevivalCountHUD.PNG", "RevivalCountHUD.PNG", [this](Ref*) { revive(); });
        const Rect box = reviveButton->getBoundingBox();
        badge->setPosition(box.size.width / 1.1f, box.size.height / 1.3f);
        auto* countItem = MenuItemLabel::create(count, [this](Ref*) { revive(); });
        countItem->setName("RevivalLabel");
        countItem->setPosition(badge->getContentSize().width / 2, badge->getContentSize().height / 2);
        // The badge and its count ride on the revive button; a small menu of their own takes their taps.
        Menu* badgeMenu = Menu::create({badge});
        badgeMenu->setPosition(0, 0);
        reviveButton->addChild(badgeMenu, 1);
        Menu* countMenu = Menu::create({countItem});
        countMenu->setPosition(0, 0);
        badge->addChild(countMenu, 1);
    }
    if (PluginServices::vungle().isCacheAvailable()) {
        auto* ad = MenuItemImage::create("AdHud.PNG", "AdHud_Pressed.PNG", [this](Ref* s) { onShowAds(s); });
        ad->setName("watchAd");
        ad->setPosition(at(0.25f));
        ad->setScale(k);
        if (Label* text = Label::createWithTTF("Watch Ad", kFont, 70, Size(), TextHAlignment::Center)) {
            auto* adLabel = MenuItemLabel::create(text, [this](Ref* s) { onShowAds(s); });
            adLabel->setPosition(ad->getContentSize().width / 2, ad->getContentSize().height / 2);
            Menu* adMenu = Menu::create({adLabel});
            adMenu->setPosition(0, 0);
            ad->addChild(adMenu, 1);
        }
        items.push_back(ad);
    }
    Menu* menu = Menu::createWithArray(items);
    menu->setName("pauseMenu");
    menu->setPosition(0, 0);
    // The backdrop is centred on the screen; place the menu so its items use screen positions.
    menu->setPosition(backdrop->convertToNodeSpace(Vec2(0, 0)));
    overlayLayer->addChild(menu, 1);
    addRevivalTexts(backdrop, k, at);
    reviveButton->setScale(k);  // after its badge was placed from its unscaled box
    // A pulse that comes back to its size every second.
    reviveButton->runAction(
        RepeatForever::create(Sequence::create({ScaleTo::create(0.5f, 1.2f * k), ScaleTo::create(0.5f, k)})));
    startRevivalCountdown();
}

void HelloWorld::addRevivalTexts(Sprite* backdrop, float k, const std::function<Vec2(float)>& at) {
    if (Label* hint = OutlinedLabel::create("Revive to continue your adventure", kFont, 70, 4)) {
        hint->setName("revivalHint");
        hint->setScale(k);
        hint->setPosition(backdrop->convertToNodeSpace(at(0.74f)));
        overlayLayer->addChild(hint, 1);
    }
    if (Label* count = OutlinedLabel::create("5", kFont, 110, 6)) {
        count->setName("revivalCountdown");
        count->setScale(k);
        count->setPosition(backdrop->convertToNodeSpace(at(0.82f)));
        overlayLayer->addChild(count, 1);
    }
    // Declining at once: a plain text button under the offer (the back key does the same).
    if (Label* text = OutlinedLabel::create("No thanks", kFont, 70, 4)) {
        auto* decline = MenuItemLabel::create(text, [this](Ref*) { declineRevival(); });
        decline->setName("declineRevival");
        decline->setScale(k);
        decline->setPosition(at(0.1f));
        if (auto* menu = dynamic_cast<Menu*>(overlayLayer->getChildByName("pauseMenu"))) menu->addChild(decline);
    }
}

// The offer's 5 s, shown as whole seconds left; it ends on the game-over screen.
void HelloWorld::startRevivalCountdown() {
    std::vector<FiniteTimeAction*> steps;
    for (int left = 4; left >= 1; --left) {
        steps.push_back(DelayTime::create(1.0f));
        steps.push_back(CallFunc::create([this, left] {
            if (!overlayLayer) return;
            if (auto* count = dynamic_cast<Label*>(overlayLayer->getChildByName("revivalCountdown")))
                count->setString(formatString("%d", left));
        }));
    }
    steps.push_back(DelayTime::create(1.0f));
    steps.push_back(CallFunc::create([this] { hideRevivalScreen(); }));
    runAction(Sequence::create(steps));
}

void HelloWorld::declineRevival() {
    if (adRequested || !overlayLayer || !overlayLayer->getChildByName("revivalCountdown")) return;
    MenuHelpers::playEffectOnce("preview.mp3");
    hideRevivalScreen();
}

// Puts the round back to three lives and leaves the score as it was. The button comes here through
// revive(); the advert's reward calls it directly, because adRequested is still set at that moment
// and revive() would return.
void HelloWorld::reviveNow() {
    stopAllActions();
    removeOverlay();
    // The order matters: first the overlay, then the sheet's frames, then the textures. A texture
    // that a sprite or a frame still holds counts as used and would stay in memory.
    SpriteFrameCache::instance().removeSpriteFramesFromFile(bucketName("Revival_Screen_%s.plist"));
    TextureCache::instance().removeUnusedTextures();
    lives = 3;
    lifeIcon1->setVisible(true);
    lifeIcon2->setVisible(true);
    lifeIcon3->setVisible(true);
    ballSprite->setVisible(true);
    leftDeactiveNode->setName("leftDeactive");
    rightDeactiveNode->setName("rightDeactive");
    createJoint(true);
    if (messageLabel) {
        messageLabel->stopAllActions();
        messageLabel->setString("Touch to Continue");
    }
    inputLocked = false;
    gameStopped = false;
    setHudEnabled(true);
    restartRestSounds();
}

// Once an advert has been asked for, the button does nothing until the reward arrives or a video
// that ended early clears adRequested.
void HelloWorld::revive() {
    if (adRequested) return;
    reviveNow();
}

void HelloWorld::onShowAds(Ref*) {
    if (adRequested) return;
    stopAllActions();
    AudioEngine::instance().stopBackgroundMusic();
    themeMusicPaused = false;
    AudioEngine::instance().stopEffect(currentTrackID);
    PluginServices::vungle().playAd("reward");
    adRequested = true;
}

void HelloWorld::onVungleAdReward(const std::string& name, int amount) {
    // The service may call from its own thread; the revival runs on the main thread, and only if
    // this scene is still the one playing.
    HelloWorld* self = this;
    // The number is copied along with the pointer because a later scene may be created at the same
    // address, and the pointer alone would then pass the check.
    const unsigned gen = generation;
    runOnMainThread([self, gen] {
        // liveScene is compared first, so the pointer is followed only while its scene is the live
        // one.
        if (liveScene != self || self->generation != gen) return;
        ZLOG_INFO("HelloWorld", "Receive reward");
        self->reviveNow();
        // reviveNow() has already cleared gameStopped, and with this flag down as well, a later
        // onVungleAdViewed() does not start the game-over clock again.
        self->adRequested = false;
    });
    (void)name;
    (void)amount;
}

// Runs when the video closes. A completed video only gets its sound and input back here; the lives
// come from onVungleAdReward(). One that was not completed and brought no reward reopens the offer
// for another five seconds.
void HelloWorld::onVungleAdViewed(bool completed) {
    HelloWorld* self = this;
    const unsigned gen = generation;
    runOnMainThread([self, gen, completed] {
        if (liveScene != self || self->generation != gen) return;
        ZLOG_INFO("HelloWorld", "Video viewed");
        ZLOG_INFO("HelloWorld", completed ? "Complete" : "Not Complete");
        self->restartRestSounds();
        self->inputLocked = false;
        // A video that ended without its reward would leave the player stuck: no button works
        // and the game-over timer is gone. Let them choose again.
        if (!completed && self->adRequested && self->gameStopped) {
            self->adRequested = false;
            self->runAction(
                Sequence::create({DelayTime::create(5.0f), CallFunc::create([self] { self->hideRevivalScreen(); })}));
        }
    });
}

// Ends the offer without a revival: stops the clock, frees the overlay and its sheet, then opens
// the game-over page.
void HelloWorld::hideRevivalScreen() {
    stopAllActions();
    removeOverlay();
    SpriteFrameCache::instance().removeSpriteFramesFromFile(bucketName("Revival_Screen_%s.plist"));
    TextureCache::instance().removeUnusedTextures();
    displayGameOverScreen();
}

void HelloWorld::displayGameOverScreen() {
    startGameOverSoundsAndSheets();
    Sprite* coins = MenuHelpers::frameSprite("CoinHUD.PNG");
    const GameOverPage page = layOutGameOverPage(coins->getContentSize());
    OnlineScores::clearStanding();  // the answer that comes now is this game's
    showFinalScore(page);
    showOnlineStanding(page);
    const auto effects = addGameOverButtons(page);
    AnimatedLetterLabel* coinLabel = showCoinBalance(coins);
    for (const auto& [file, at] : effects) {
        ParticleSystem* effect = ParticleSystem::create(file);
        effect->setPosition(at);
        page.node->addChild(effect, 2);
    }
    const Size coinSize = coins->getContentSize();
    if (earnedCoins > 0 && coinLabel) coinLabel->animateJump(1.0f, coinSize.height / 2.5f, true);
    runAction(Sequence::create({DelayTime::create(0.5f), CallFunc::create([this] { scoreParticle(); })}));
}

void HelloWorld::startGameOverSoundsAndSheets() {
    auto& audio = AudioEngine::instance();
    if (soundOn()) audio.playBackgroundMusic("BackgroundLoop.mp3", true);
    audio.setBackgroundMusicVolume(0.25f);
    MenuHelpers::playEffectOnce("Gameover.mp3");

    SpriteFrameCache::instance().removeUnusedSpriteFrames();
    TextureCache::instance().removeAllTextures();
    SpriteFrameCache::instance().addSpriteFramesWithFile(bucketName("Score_%s.plist"));
    SpriteFrameCache::instance().addSpriteFramesWithFile(bucketName("Common_%s.plist"));

    backgroundSprite->setLocalZOrder(5);
    if (messageLabel) messageLabel->setVisible(false);  // the page has its own title
}

HelloWorld::GameOverPage HelloWorld::layOutGameOverPage(Size coinSize) {
    const float w = screenSize.width, h = screenSize.height;
    // The page is a 4:3 picture: a dim over all of it and a framed panel inside. It is scaled so
    // the panel's frame stays below the coin balance in the top-left corner, and stands on the
    // screen's bottom edge; everything on it is placed in the page's own points and scales along.
    const float coinsDepth = 0.6f * coinSize.height + coinSize.height / 2 + 16;  // below the screen top
    Sprite* page = MenuHelpers::frameSprite("Background.PNG");
    page->setName("gameOverPage");
    const Size pageSize = page->getContentSize();
    const float pw = pageSize.width > 0 ? pageSize.width : w, ph = pageSize.height > 0 ? pageSize.height : h;
    constexpr float kPanelTop = 90;  // the panel's frame, below the page's top edge
    const float k = std::min({1.0f, w / pw, (h - coinsDepth) / (ph - kPanelTop)});
    // The page's edges land on whole pixels, so the dim strips beside it meet it without a seam.
    float pixels = 1;  // per point
    if (GLView* view = Director::getInstance()->getOpenGLView()) pixels = view->getViewportRect().size.width / w;
    if (pixels <= 0) pixels = 1;
    const float side = std::round((w - k * pw) / 2 * pixels) / pixels, top = std::round(k * ph * pixels) / pixels;
    page->setScaleX((w - 2 * side) / pw);
    page->setScaleY(top / ph);
    page->setPosition(backgroundSprite->convertToNodeSpace(Vec2(w / 2, top / 2)));
    backgroundSprite->addChild(page);
    // The page's dim, carried on over the rest of the screen.
    const Color4 dim(14, 20, 48, 170);
    for (const Rect& strip : {Rect(0, 0, side, top), Rect(w - side, 0, side, top), Rect(0, top, w, h - top)}) {
        if (strip.size.width < 0.5f || strip.size.height < 0.5f) continue;
        ColorLayer* layer = ColorLayer::create(dim, strip.size.width, strip.size.height);
        layer->setName("gameOverDim");
        layer->setPosition(backgroundSprite->convertToNodeSpace(strip.origin));
        backgroundSprite->addChild(layer);
    }

    return GameOverPage{page, pw, ph, k};
}

void HelloWorld::showFinalScore(const GameOverPage& page) {
    const float pw = page.width, ph = page.height, k = page.scale;
    const Vec2 scoreAt(pw / 2, ph / 1.68f);
    Sprite* plate = MenuHelpers::frameSprite("ScorePlate.PNG");
    plate->setName("scorePlate");
    plate->setPosition(scoreAt);
    page.node->addChild(plate, 1);

    if (scoreLabel) {
        scoreLabel->setString(scoreText());
        scoreLabel->setPosition(convertToNodeSpace(page.node->convertToWorldSpace(scoreAt)));
        scoreLabel->setFontSize(120 * k);
        scoreLabel->setLocalZOrder(6);
        scoreLabel->animateInSwell(1.0f);
    }
    // The number shown is the one submitted and kept as the best.
    const int64_t points = shownScore();
    GameSharing::SubmitScore(points, 0);

    const float best = Keys::PreviousBest.get();
    const bool newBest = best < static_cast<float>(points) && points > 0;
    if (best < static_cast<float>(points)) {
        if (best != 0) showMessageBox("You just achieved your personal best.", "Congratulations");
        Keys::PreviousBest.set(static_cast<float>(points));
    } else if (best == 0) {
        Keys::PreviousBest.set(static_cast<float>(points));
    }
    showBestScore(page, plate, newBest);
}

// The best score under the score plate; a score that just beat it says so instead.
void HelloWorld::showBestScore(const GameOverPage& page, Sprite* plate, bool newBest) {
    const std::string text = newBest ? "New best!" : formatString("Best %.0f", Keys::PreviousBest.get());
    OutlinedLabel* label = OutlinedLabel::create(text, kFont, 64, 5);
    if (!label) return;
    label->setName("bestScore");
    if (newBest) label->setTextColor(Color4(255, 214, 64, 255));
    const Vec2 at = plate->getPosition() - Vec2(0, plate->getContentSize().height / 2 + 50);
    label->setPosition(at);
    page.node->addChild(label, 2);
    if (newBest)
        label->runAction(RepeatForever::create(Sequence::create({EaseSineInOut::create(ScaleTo::create(0.5f, 1.12f)),
                                                                 EaseSineInOut::create(ScaleTo::create(0.5f, 1.0f))})));
}

std::vector<std::pair<const char*, Vec2>> HelloWorld::addGameOverButtons(const GameOverPage& gameOver) {
    Sprite* page = gameOver.node;
    const float pw = gameOver.width, ph = gameOver.height;
    auto home = MenuItemImage::create("Home.PNG", "Home_Pressed.PNG", [this](Ref*) { goToMainMenu(); });
    home->setName("home");
    home->setPosition(0.25f * pw, 0.2f * ph);
    auto retry = MenuItemImage::create("Retry.PNG", "Retry_Pressed.PNG", [this](Ref*) { restart(); });
    retry->setName("retry");
    retry->setPosition(0.5f * pw, 0.3f * ph);
    auto shop = MenuItemImage::create("Powerups.PNG", "Powerups_Pressed.PNG", [this](Ref*) { goToPowerUp(); });
    shop->setName("powerups");
    shop->setPosition(0.75f * pw, 0.2f * ph);
    auto share = MenuItemImage::create("Share.PNG", "Share_Pressed.PNG", [this](Ref* s) { onCaptureScreen(s); });
    share->setName("share");
    share->setPosition(retry->getPositionX() + 20, 0.09f * ph);
    Menu* menu = Menu::create({home, retry, shop, share});
    menu->setName("gameOverMenu");
    menu->setPosition(0, 0);
    Sprite* trophyLeft = MenuHelpers::frameSprite("TrophyLeft.PNG");
    trophyLeft->setPosition(0.21f * pw, 0.6f * ph);
    Sprite* trophyRight = MenuHelpers::frameSprite("TrophyRight.PNG");
    trophyRight->setPosition(0.79f * pw, 0.6f * ph);
    page->addChild(menu, 1);
    page->addChild(trophyLeft, 1);
    page->addChild(trophyRight, 1);

    std::vector<std::pair<const char*, Vec2>> effects{{"score page.plist", Vec2(pw / 2, ph / 1.68f)}};
    for (MenuItem* item : {static_cast<MenuItem*>(retry), static_cast<MenuItem*>(shop), static_cast<MenuItem*>(share),
                           static_cast<MenuItem*>(home)})
        effects.emplace_back("score page elements.plist", item->getPosition());
    effects.emplace_back("score page trophy left.plist", trophyLeft->getPosition() + Vec2(0, 100));
    effects.emplace_back("score page trophy right.plist", trophyRight->getPosition() + Vec2(-30, 100));
    return effects;
}

AnimatedLetterLabel* HelloWorld::showCoinBalance(Sprite* coins) {
    const float h = screenSize.height;
    const Size coinSize = coins->getContentSize();
    coins->setFlippedX(true);
    // The factor 0.6 is also part of coinsDepth in layOutGameOverPage(), which keeps the page
    // clear of this picture. A picture 100 points high is centred 60 below the screen's top.
    coins->setPosition(backgroundSprite->convertToNodeSpace(Vec2(coinSize.width / 2, h - 0.6f * coinSize.height)));
    // Limits the width of the text: 99999999 is printed in full, 100000000 as "99999999+".
    const std::string balance = coinTotal > 99999999 ? "99999999+" : formatString("%d", coinTotal);
    AnimatedLetterLabel* coinLabel =
        AnimatedLetterLabel::createWithTTF(balance, kFont, 70, coinSize, TextHAlignment::Right, TextVAlignment::Center);
    if (coinLabel) {
        coinLabel->setPosition(0.4f * coinSize.width, coinSize.height / 2);
        coins->addChild(coinLabel);
    }
    backgroundSprite->addChild(coins, 1);

    return coinLabel;
}

// Runs from a delayed action, so it looks the plate up by name instead of keeping a pointer.
// Without a plate, the burst goes to the matching height of the screen.
void HelloWorld::scoreParticle() {
    ParticleSystem* effect = ParticleSystem::create("score page.plist");
    Node* page = backgroundSprite->getChildByName("gameOverPage");
    Node* plate = page ? page->getChildByName("scorePlate") : nullptr;
    if (plate) {
        effect->setPosition(plate->getPosition());
        page->addChild(effect, 2);
        return;
    }
    effect->setPosition(backgroundSprite->convertToNodeSpace(Vec2(screenSize.width / 2, screenSize.height / 1.68f)));
    backgroundSprite->addChild(effect, 2);
}

void HelloWorld::onCaptureScreen(Ref*) {
    MenuHelpers::playEffectOnce("preview.mp3");
    HelloWorld* self = this;
    const unsigned gen = generation;
    captureScreen(
        [self, gen](bool succeeded, const std::string& path) {
            if (liveScene != self || self->generation != gen) return;
            if (!succeeded || !FileUtils::instance().isFileExist(path)) return;
            self->capturePath = path;
            self->reopenPhotoDialog();
        },
        "screen.png");
}

void HelloWorld::reopenPhotoDialog() {
    if (!capturePath.empty())
        PluginServices::facebook().sharePhoto(capturePath, "My Zorvane Score", "Checkout my score in Zorvane");
}
