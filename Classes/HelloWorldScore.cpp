// HelloWorld: coins and stock — the earned-coins pop-up, and the reward paid when a chain of quick
// magic-wall hits ends. Every gain is stored the moment it happens.
#include <box2d/box2d.h>

#include <algorithm>
#include <cstdlib>

#include "Counters.h"
#include "GameConstants.h"
#include "HelloWorldScene.h"
#include "StoredKeys.h"
#include "engine/action/Action.h"
#include "engine/base/Log.h"
#include "engine/particle/ParticleSystem.h"
#include "engine/storage/SettingsStore.h"

using namespace zen;
using Game::kPtm;

namespace {
// Turns a chain length into the class number used in the HitCondition keys. Integer division makes
// bands of five: 7 hits give 6 / 5 + 2 = 3, and 45 give 44 / 5 + 2 = 10. From 46 up the result is
// held at 11, since the formula would reach 12 at 51 hits.
int chainClass(int hits) {
    if (hits <= 2) return 1;
    if (hits <= 5) return 2;
    if (hits >= 46) return 11;
    return (hits - 1) / 5 + 2;  // 6–10 → 3, 11–15 → 4, ... 41–45 → 10
}
}  // namespace

// Display only: the caller does the storing. One pop runs at a time; a gain that arrives during it
// is added to the number on show, and its position is ignored.
void HelloWorld::animateEarnedCoinWithAmout(int amount, Vec2 position) {
    if (!coinsPrefixSprite || !earnedCoinsLabel) return;
    if (!coinsPrefixSprite->getActionByTag(Game::ActionTag::CoinPop)) {
        coinsPrefixSprite->setVisible(true);
        earnedCoinsLabel->setString(formatString("%d", amount));
        // Coin and amount stay on the screen as they swell (to twice their size).
        const float coin = coinsPrefixSprite->getContentSize().width;
        // Measured after setString, so the width belongs to the new amount.
        const float span = coin + 12 + earnedCoinsLabel->getContentSize().width;
        // With a 640-point screen, a coin of 40 and a label of 48, span is 100 and x is held
        // within 40 to 460. The inner max keeps the upper bound from falling below the lower one,
        // which std::clamp does not allow.
        const float x = std::clamp(position.x, coin, std::max(coin, screenSize.width - 2 * span + coin / 2));
        coinsPrefixSprite->setPosition(x, std::clamp(position.y, coin, screenSize.height - coin));
        Action* pop = Sequence::create({ScaleTo::create(0.35f, 2.0f), ScaleTo::create(0.1f, 0.1f)});
        // The tag is how the check at the top finds a pop still in progress; without it each gain
        // would start another.
        pop->setTag(Game::ActionTag::CoinPop);
        coinsPrefixSprite->runAction(pop);
        // 0.45 is the length of the pop, 0.35 + 0.1; change them together, or the coin is hidden
        // early or lingers.
        runAction(Sequence::create({DelayTime::create(0.45f), CallFunc::create([this] { hideEarnedCoin(); })}));
    } else {
        // The label's own text holds the running sum: 5 on show and a gain of 10 become 15.
        const int shown = std::atoi(earnedCoinsLabel->getString().c_str());
        earnedCoinsLabel->setString(formatString("%d", addSaturated(shown, amount)));
    }
}

void HelloWorld::hideEarnedCoin() {
    if (!coinsPrefixSprite) return;
    coinsPrefixSprite->setVisible(false);
    // The pop ends at a scale of 0.1, so full size is restored for the next one to swell from.
    coinsPrefixSprite->setScale(1.0f);
}

// Ends a chain in order: clear the hit state, blow up the wall, pay by wallHitCount, and only then
// zero that count.
void HelloWorld::unhitWallCounter() {
    const float w = screenSize.width, h = screenSize.height;
    wallHitActive = false;
    wallHitTimer = 0;
    MenuHelpers::playEffectOnce("Magicwall.mp3");

    // The wall may have scrolled away and been removed already: then only the reward is paid.
    b2Body* wallBody = lastMagicWall;
    auto* wall = wallBody ? reinterpret_cast<Sprite*>(wallBody->GetUserData().pointer) : nullptr;
    if (wall) {
        const float x = wall->getPositionX();
        // Both blasts go from the wall towards the middle of the screen, at 6 and 12 physics
        // units. A wall exactly in the centre gets one on each side, at -6 and 6.
        const bool leftHalf = x < w / 2, centre = x == w / 2;
        const b2Vec2 first = leftHalf ? b2Vec2(6, 0) : b2Vec2(-6, 0);
        const b2Vec2 second = leftHalf ? b2Vec2(12, 0) : (centre ? b2Vec2(6, 0) : b2Vec2(-12, 0));
        for (auto [file, local] :
             {std::pair{"magic wall 1-1.plist", first}, std::pair{"magic wall 2-1.plist", second}}) {
            // The offset is in the body's own frame, so it turns with the wall; kPtm then scales
            // physics units to points.
            const b2Vec2 p = wallBody->GetWorldPoint(local);
            ParticleSystem* blast = ParticleSystem::create(file);
            blast->setAutoRemoveOnFinish(true);
            blast->setPosition(p.x * kPtm, p.y * kPtm);
            addChild(blast, Game::Z::Overlay);
        }
        // Comes after the loop because placing the blasts still reads wallBody.
        removeNodeWithBody(wall);
    }
    lastMagicWall = nullptr;

    // A single hit earns no reward.
    if (wallHitCount >= 2) {
        MenuHelpers::playEffectOnce("Magicwall.mp3");
        const int c = chainClass(wallHitCount);
        const int variants = layoutCount(magicWallDoc.get(), formatString("HitCondition%d_Count", c),
                                         [c](int v) { return formatString("HitCondition%d_%d_Count", c, v); });
        if (variants < 1) {
            ZLOG_WARN("HelloWorld", "MagicWall.json has no reward for a chain of class %d; nothing paid", c);
        } else {
            // Variants are numbered from 1 in the keys, so a remainder of 0 to 2 out of three
            // becomes 1 to 3. The check above also keeps the modulo from dividing by zero.
            const int v = static_cast<int>(lrand48() % variants) + 1;
            const int items = layoutCount(magicWallDoc.get(), formatString("HitCondition%d_%d_Count", c, v),
                                          [c, v](int i) { return formatString("HitCondition%d_%d_%d_Type", c, v, i); });
            // Every item of the chosen variant is paid, not just one of them; a bad item is
            // skipped and the rest still count.
            for (int i = 1; i <= items; ++i) {
                const std::string type =
                    jsonString(magicWallDoc.get(), formatString("HitCondition%d_%d_%d_Type", c, v, i));
                const int value = jsonInt(magicWallDoc.get(), formatString("HitCondition%d_%d_%d_Value", c, v, i));
                if (value <= 0) {
                    // Absent, not an integer, or negative: a reward never takes anything away.
                    ZLOG_WARN("HelloWorld",
                              "MagicWall.json: HitCondition%d_%d_%d_Value is not a positive integer; "
                              "item not paid",
                              c, v, i);
                    continue;
                }
                if (type == "Coin") {
                    earnedCoins = addSaturated(earnedCoins, value);
                    // Two coin items in one reward share a pop: 10 and then 5 show as 15.
                    animateEarnedCoinWithAmout(value, Vec2(w / 2, h / 2));
                    coinTotal = Keys::TotalEarnedCoins.add(value);
                } else if (type == "Magnet") {
                    // The value returned by the stored counter replaces the member, so the badge
                    // is drawn from the same number.
                    magnetCount = Keys::TotalEarnedMagnets.add(value);
                    showBadge(magnetCountLabel, magnetCount);
                    pulseBadge(magnetCountLabel);
                } else if (type == "Ironman") {
                    tezzCount = Keys::TotalEarnedTezz.add(value);
                    showBadge(tezzCountLabel, tezzCount);
                    pulseBadge(tezzCountLabel);
                } else if (type == "Revival") {
                    revivalCount = Keys::TotalEarnedRevivals.add(value);
                }
            }
        }
    }
    // Reset on every path, paid or not, so that the next chain counts from zero.
    wallHitCount = 0;
}
