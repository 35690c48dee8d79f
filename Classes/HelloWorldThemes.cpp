// HelloWorld: the themes — the random background plan of each pass, and the theme sheets
// loaded, preloaded in the background and dropped so at most two themes are registered at once.
#include <algorithm>
#include <cstdlib>

#include "GameConstants.h"
#include "HelloWorldScene.h"
#include "engine/action/Action.h"
#include "engine/action/Ease.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"

using namespace zen;

namespace {
constexpr uint8_t kLevelUpGlow = 90;  ///< peak opacity of the white level-up layer

bool contains(const std::vector<int>& list, int v) {
    return std::find(list.begin(), list.end(), v) != list.end();
}

void fillSlots(std::vector<int>& slots, size_t size) {
    while (slots.size() < size) {
        int v = static_cast<int>(lrand48() % 10) + 1;
        while (contains(slots, v)) v = static_cast<int>(lrand48() % 10) + 1;
        slots.push_back(v);
    }
}

bool singlePicture(int theme) {
    return Game::themeStyle(theme).singlePicture;
}

/// Background and hurdle sheets belong to one theme; level-up and shared sheets are shared.
bool isThemeSheet(const std::string& sheet) {
    return sheet.rfind("Background", 0) == 0 || sheet.rfind("Hurdle", 0) == 0;
}
}  // namespace

void HelloWorld::generateRandomBackgroundSequence() {
    backgroundNames.clear();
    backgroundTypes.clear();
    bagSlots.clear();
    suitcaseSlots.clear();
    magnetSlots.clear();
    powerUpSlots.clear();

    const bool single = singlePicture(theme);
    auto name = [this, single](int picture) {
        return single ? formatString("Background%d.png", theme) : formatString("Background%d_%d.png", theme, picture);
    };
    backgroundNames.push_back(name(1));
    backgroundTypes.push_back(1);
    std::vector<int> used{1};
    for (int pair = 1; pair <= 4; ++pair) {
        int r = static_cast<int>(lrand48() % 8) + 2;
        while (contains(used, r) || r % 2 != 0) r = static_cast<int>(lrand48() % 8) + 2;
        backgroundNames.push_back(name(2));
        backgroundTypes.push_back(r);
        used.push_back(r);
        used.push_back(r + 1);
        backgroundTypes.push_back(r + 1);
        backgroundNames.push_back(name(3));
        fillSlots(bagSlots, 3);
        fillSlots(suitcaseSlots, 2);
        fillSlots(magnetSlots, 2);
        fillSlots(powerUpSlots, 1);
    }
    backgroundNames.push_back(name(1));
    backgroundNames.push_back(Game::themeStyle(theme).joinPicture);
    backgroundTypes.push_back(10);
}

std::vector<std::string> HelloWorld::themeSheets(int t, bool preload) const {
    const bool high = resolutionBucket != "Medium" && resolutionBucket != "Small";
    const char* b = high ? "High" : resolutionBucket.c_str();
    std::vector<std::string> sheets;
    if (!high || singlePicture(t)) {
        sheets.push_back(formatString("Background%d_%s.plist", t, b));
    } else {
        sheets.push_back(formatString("Background%d_1_%s.plist", t, b));
        sheets.push_back(formatString("Background%d_2_%s.plist", t, b));
    }
    const Game::ThemeStyle& style = Game::themeStyle(t);
    const int hurdleSheets = high ? (preload ? style.hurdleSheetsAhead : 5) : 2;
    for (int i = 1; i <= hurdleSheets; ++i) sheets.push_back(formatString("Hurdle%d_%d_%s.plist", t, i, b));
    const int levelUp = style.levelUpSheet[high ? 0 : 1];
    sheets.push_back(formatString("LevelUpBackground_%d_%s.plist", levelUp, b));
    for (const char* shared : {"Levelupstrip_%s.plist", "Level1_%s.plist", "Common_%s.plist", "MagicWall_%s.plist"})
        sheets.push_back(formatString(shared, b));
    return sheets;
}

void HelloWorld::loadThemeTextures(int t) {
    auto& frames = SpriteFrameCache::instance();
    // A game left in a later theme keeps that theme's sheets (their shown frames survive the drop of
    // unused ones at scene start); nothing of this game would drop them before that theme comes back.
    const std::vector<std::string> wanted = themeSheets(t, false);
    for (int other = 1; other <= Game::themeCount(); ++other) {
        if (other == t) continue;
        for (const std::string& sheet : themeSheets(other, false))
            if (std::find(wanted.begin(), wanted.end(), sheet) == wanted.end())
                frames.removeSpriteFramesFromFile(sheet);
    }
    for (const std::string& sheet : wanted) frames.addSpriteFramesWithFile(sheet);
    if (boardSprite && boardSprite->getSpriteFrame())
        frames.addSpriteFrame(boardSprite->getSpriteFrame(), "boardSpriteFrame");
}

void HelloWorld::preloadThemeTextures(int next) {
    const bool high = resolutionBucket != "Medium" && resolutionBucket != "Small";
    const std::string ringSheet = formatString(high ? "Background%d_2_%s.plist" : "Background%d_%s.plist", next,
                                               high ? "High" : resolutionBucket.c_str());
    HelloWorld* self = this;
    const unsigned gen = generation;
    for (const std::string& sheet : themeSheets(next, true)) {
        if (SpriteFrameCache::instance().isSheetLoaded(sheet)) continue;
        const std::string picture = sheet.substr(0, sheet.size() - 6) + ".png";
        const bool makesRingForward = Game::themeStyle(next).rings && sheet == ringSheet;
        ++pendingPreloads;
        TextureCache::instance().addImageAsync(picture, [self, gen, sheet, next, makesRingForward](Texture2D* texture) {
            // Only the scene that asked, and only while it still plays: a game left or restarted
            // while its pictures decode registers nothing (its address may even hold a new game).
            if (liveScene != self || self->generation != gen || !self->isRunning()) return;
            --self->pendingPreloads;
            // A theme already left behind stays dropped (a very late picture would make three).
            const bool wanted = self->theme == next || Game::nextTheme(self->theme) == next || !isThemeSheet(sheet);
            if (texture && wanted) SpriteFrameCache::instance().addSpriteFramesWithFile(sheet, texture);
            if (makesRingForward && wanted && !self->ringForwardSprite) self->createRingForwardSprite();
        });
    }
}

void HelloWorld::createRingForwardSprite() {
    if (!SpriteFrameCache::instance().getSpriteFrameByName("RingForward.png")) return;
    ringForwardSprite = MenuHelpers::frameSprite("RingForward.png");
    ringForwardSprite->setPosition(0, 0);
    ringForwardSprite->setVisible(false);
    addChild(ringForwardSprite, Game::Z::Hud);
}

void HelloWorld::ensureThemeSheets(int t) {
    // The level-up needs the new theme's pictures now. A preload still decoding (a slow device, or
    // a climb faster than the loader) is finished here on the main thread: one slow frame instead of
    // a course of empty sprites. Its completion later finds the sheet registered and does nothing.
    auto& frames = SpriteFrameCache::instance();
    for (const std::string& sheet : themeSheets(t, true)) {
        if (frames.isSheetLoaded(sheet)) continue;
        ZLOG_INFO("HelloWorld", "theme %d: '%s' not preloaded in time; loading it now", t, sheet.c_str());
        frames.addSpriteFramesWithFile(sheet);
        ++lateThemeSheets;
    }
    if (Game::themeStyle(t).rings && !ringForwardSprite) createRingForwardSprite();
}

void HelloWorld::removePreviousThemeTextures(int t) {
    // The previous theme's own sheets and the level-up sheet this theme no longer shares with it.
    auto& frames = SpriteFrameCache::instance();
    const int p = Game::previousTheme(t);
    const std::vector<std::string> kept = themeSheets(t, false);
    for (const std::string& sheet : themeSheets(p, false))
        if (std::find(kept.begin(), kept.end(), sheet) == kept.end()) frames.removeSpriteFramesFromFile(sheet);
    if (Game::themeStyle(p).rings && ringForwardSprite) {
        ringForwardSprite->removeFromParent(true);
        ringForwardSprite = nullptr;
    }
    TextureCache::instance().removeAllTextures();
}

void HelloWorld::applyBarColor() {
    // Bars beside or above the course read as its surroundings.
    auto* scene = dynamic_cast<Scene*>(getParent());
    if (!scene) return;
    const unsigned char* c = Game::themeStyle(theme).bars;
    scene->setBarColor(Color4F(c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, 1));
}

void HelloWorld::changeSplashLayerOpacity() {
    if (flashLayer) flashLayer->setOpacity(0);
}

// Runs after slot `backgroundIndex` was placed and populated.
void HelloWorld::levelUpBookkeeping(bool playSound) {
    const int i = backgroundIndex;
    if (i == 10) {
        // The level-up glow: two soft white pulses over 2 s. Bright full-screen flashes faster than
        // three a second can trigger seizures, so it swells and fades instead of blinking.
        flashLayer->stopAllActions();
        flashLayer->setOpacity(0);
        auto pulse = [] {
            return Sequence::create({EaseSineInOut::create(FadeTo::create(0.3f, kLevelUpGlow)),
                                     EaseSineInOut::create(FadeTo::create(0.7f, 0))});
        };
        flashLayer->runAction(
            Sequence::create({pulse(), pulse(), CallFunc::create([this] { changeSplashLayerOpacity(); })}));
        // The jingle comes with the glow, not with the next background a second or more later.
        if (playSound) MenuHelpers::playEffectOnce("Levelup.mp3");
        levelUpJingleEarly = playSound;
        TextureCache::instance().removeAllTextures();
        if (boardSprite->getName() == "board" && !tutorialActive) {
            const int previous = theme;
            theme = Game::nextTheme(theme);
            applyBarColor();
            // The music changes with the group of themes (1-3, 4-7, 8-10).
            const char* music = Game::themeStyle(theme).music;
            if (soundOn() && std::string(music) != Game::themeStyle(previous).music)
                AudioEngine::instance().playBackgroundMusic(music, true);
            const std::string first = singlePicture(theme) ? formatString("Background%d.png", theme)
                                                           : formatString("Background%d_1.png", theme);
            ensureThemeSheets(theme);
            backgroundSprite->setSpriteFrame(first);
            generateRandomBackgroundSequence();
        }
        backgroundIndex = 0;
    } else if (i == 9 && boardSprite->getName() != "board") {
        backgroundIndex = 0;
    } else {
        if (i == 9) preloadThemeTextures(Game::nextTheme(theme));
        if (i == 3) removePreviousThemeTextures(theme);
        ++backgroundIndex;
    }
    if (backgroundIndex == 1 && playSound) {
        if (!levelUpJingleEarly) MenuHelpers::playEffectOnce("Levelup.mp3");
        levelUpJingleEarly = false;
    }
}
