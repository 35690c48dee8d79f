// HelloWorld: what each new background carries (a hurdle, pickups, a ring, magic walls or a boost
// layout) and the upkeep of the course as it scrolls: height score, removals, successors.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "AnimatedLetterLabel.h"
#include "ChildIteration.h"
#include "GB2ShapeCache-x.h"
#include "GameConstants.h"
#include "HelloWorldScene.h"
#include "engine/action/Action.h"
#include "engine/base/Log.h"
#include "engine/particle/ParticleSystem.h"

using namespace zen;
using Game::kPtm;

namespace {
// A child's position counts from its parent's own corner, so half the content size is the middle.
// As a child, the effect moves with the item and goes when the item goes.
void addCentredEffect(Sprite* item, const char* file) {
    ParticleSystem* effect = ParticleSystem::create(file);
    const Size size = item->getContentSize();
    effect->setPosition(size.width / 2, size.height / 2);
    item->addChild(effect);
}

/// Reads a body-shape file into the process-wide cache unless the shape wanted is there already:
/// parsing a theme's hurdle file takes about a millisecond, too much for every new background.
void loadShapesFor(const std::string& shape, const std::string& file) {
    auto* shapes = GB2ShapeCache::sharedGB2ShapeCache();
    if (!shapes->isBodyShapeAvailable(shape)) shapes->addShapesWithFile(file);
}

/// a mod n for a range that may not be positive on odd screens or pictures: the spot then
/// collapses to the range's start instead of dividing by zero.
long safeMod(long a, long n) {
    return n > 0 ? a % n : 0;
}
}  // namespace

// Tells how far the first background child has slid below the screen's bottom, folded into one
// 1536 tile: a corner at -1700 gives 164. The placing methods subtract it so that items stay
// aligned with their background. Without a background it is 0.
int HelloWorld::oldestBackgroundOffset() const {
    for (Node* child : scrollLayer->getChildren()) {
        if (child->getName() != "background") continue;
        const Vec2 corner = scrollLayer->convertToWorldSpace(child->getBoundingBox().origin);
        return static_cast<int>(std::fabs(corner.y)) % 1536;
    }
    return 0;
}

// Furnishes the background numbered backgroundIndex. During the boost a boost layout replaces
// everything else; otherwise a hurdle or magic walls come first, then the pickups and a ring.
void HelloWorld::addHurdle(bool first) {
    if (tutorialActive) return;
    if (!scrollLayer || scrollLayer->getChildrenCount() == 0) return;
    const float w = screenSize.width, h = screenSize.height;
    const float referenceH = backgroundSprite->getBoundingBox().size.height;
    const int offset = oldestBackgroundOffset();
    // Once the background has slid more than 30% of its height, it is too late to furnish the next
    // one: at a height of 1536 an offset of 400 still places items, 500 does not. The very first
    // call is exempt.
    if (offset > 0.3f * referenceH && !first) return;
    // The first items go on the background already in view, later ones a full background higher.
    const float y0 = first ? 0 : referenceH;

    if (boardSprite->getName() != "board") {
        placeBoostLayout(offset);
        return;
    }
    auto* shapes = GB2ShapeCache::sharedGB2ShapeCache();

    if (backgroundIndex == 10) {
        placeMagicWalls(offset);
    } else if (backgroundIndex >= 0 && backgroundIndex < static_cast<int>(backgroundTypes.size())) {
        const int type = backgroundTypes[backgroundIndex];
        const std::string shape = formatString("Hurdle%d_%d", theme, type);
        loadShapesFor(shape, formatString("Hurdle_%d.plist", theme));
        // If the theme's file lacks this shape, only the hurdle is left out; pickups and ring
        // still follow.
        if (shapes->isBodyShapeAvailable(shape)) {
            const float x = w * 0.5f, y = y0 + h * 0.5f - static_cast<float>(offset);
            // A later hurdle must start above the screen and clear of its neighbours, or it would
            // pop into view or crowd another. With both heights 1536 and an offset of 36, y is
            // 1536 + 768 - 36 = 2268, which passes the first test.
            if (first || (y >= h && !checkIfHurdleAlreadyExistAtNextBackground(y))) {
                Sprite* hurdle = MenuHelpers::frameSprite(formatString("Hurdle%d_%d.png", theme, type));
                hurdle->setName("hurdle");
                b2BodyDef def;
                def.type = b2_staticBody;
                def.position.Set(x / kPtm, y / kPtm);
                b2Body* body = world->CreateBody(&def);
                linkSpriteAndBody(hurdle, body);
                shapes->addFixturesToBody(body, shape);
                addToScrollLayer(hurdle, Game::ScrollZ::Item, Vec2(x, y));
            }
        }
    }

    // The slot lists count backgrounds from 1, so index 0 looks for slot 1.
    const int slot = backgroundIndex + 1;
    auto in = [slot](const std::vector<int>& list) { return std::find(list.begin(), list.end(), slot) != list.end(); };
    if (in(bagSlots)) placePickup("bag.png", "bag", y0, offset);
    if (in(suitcaseSlots)) placePickup("suitcase.png", "suitcase", y0, offset);
    if (in(magnetSlots)) placePickup("magnet.png", "magnet", y0, offset);
    if (in(powerUpSlots)) {
        placePickup("powericon.png", "powerUp", y0, offset);
        // The slot is used up, so furnishing the same background again, as endSpeedBoost may ask,
        // brings no second power-up.
        powerUpSlots.erase(std::remove(powerUpSlots.begin(), powerUpSlots.end(), slot), powerUpSlots.end());
    }
    if (Game::themeStyle(theme).rings && backgroundIndex != 10) placeRing(y0, offset);
}

void HelloWorld::placePickup(const char* frame, const char* name, float y0, int offset) {
    const float screenW = screenSize.width;
    const float referenceH = backgroundSprite->getBoundingBox().size.height;
    Sprite* item = MenuHelpers::frameSprite(frame);
    item->setName(name);
    const Size size = item->getBoundingBox().size;
    // Leaves 220 free on both sides. On a screen 1000 wide, an item of 100 has a range of 460 and
    // its centre falls between 270 and 729.
    const long xRange = static_cast<long>(screenW - size.width - 440);
    const long yRange = static_cast<long>(referenceH - size.height);
    auto draw = [&](float& x, float& y) {
        const long a = lrand48(), b = lrand48();
        x = static_cast<float>(safeMod(a, xRange) + static_cast<long>(size.width * 0.5f + 220));
        y = std::trunc(static_cast<float>(safeMod(b, yRange)) + std::trunc(size.width * 0.5f) + y0 -
                       static_cast<float>(offset));
    };
    float x = 0, y = 0;
    draw(x, y);
    item->setPosition(x, y);
    addBox2dRectangleBody(item, Vec2(x, y), true);
    auto* body = static_cast<b2Body*>(item->getUserData());
    // Allows up to ten new draws. If the eleventh check still finds an overlap, the last spot is
    // kept, so the loop always ends but the item may touch another.
    for (int check = 1; check <= 11 && IsOverlap(world.get(), body); ++check) {
        if (check == 11) break;
        draw(x, y);
        item->setPosition(x, y);
        // The overlap test looks at the body, so it has to move along with the sprite for each new
        // spot.
        body->SetTransform(b2Vec2(x / kPtm, y / kPtm), 0);
    }
    addToScrollLayer(item, Game::ScrollZ::Item, Vec2(x, y));
    addCentredEffect(item, "on and behind icon.plist");
    // Scaling x by -1 turns the picture over in 0.8 seconds; after a pause the next round turns it
    // back.
    if (std::string(name) == "magnet")
        item->runAction(
            RepeatForever::create(Sequence::create({ScaleBy::create(0.8f, -1.0f, 1.0f), DelayTime::create(0.8f)})));
}

void HelloWorld::placeMagicWalls(int offset) {
    auto* shapes = GB2ShapeCache::sharedGB2ShapeCache();
    loadShapesFor("MagicWall", "MagicWall.plist");
    // Picks one of nine wall layouts, numbered from 1 in the document's keys.
    const int k = static_cast<int>(lrand48() % 9) + 1;
    const int count = layoutCount(magicWallDoc.get(), formatString("Wall%d_Count", k),
                                  [k](int i) { return formatString("Wall%d_%d_X", k, i); });
    for (int i = 1; i <= count; ++i) {
        Sprite* wall = MenuHelpers::frameSprite("MagicWall_1.PNG");
        wall->setName("MagicWall");
        const float x = static_cast<float>(jsonInt(magicWallDoc.get(), formatString("Wall%d_%d_X", k, i)));
        // Layout heights are relative to the coming background: a Y of 300 at an offset of 36
        // becomes 300 + 1536 - 36 = 1800.
        const float y =
            static_cast<float>(jsonInt(magicWallDoc.get(), formatString("Wall%d_%d_Y", k, i)) + 1536 - offset);
        const float angle = jsonFloat(magicWallDoc.get(), formatString("Wall%d_%d_Angle", k, i));
        wall->setRotation(angle);
        addToScrollLayer(wall, Game::ScrollZ::Item, Vec2(x, y));
        b2BodyDef def;
        def.type = b2_staticBody;
        // Only a starting place: from the next sync on, syncBodiesAndSprites sets the body from
        // the sprite, which it recognises by its name.
        def.position.Set(wall->getPositionX() / kPtm, wall->getPositionY() / kPtm);
        def.angle = -degreesToRadians(angle);
        b2Body* body = world->CreateBody(&def);
        shapes->addFixturesToBody(body, "MagicWall");
        linkSpriteAndBody(wall, body);
    }
}

void HelloWorld::placeRing(float y0, int offset) {
    const float h = screenSize.height;
    const int t = backgroundTypes[backgroundIndex];
    Sprite* ring = MenuHelpers::frameSprite("Ring.png");
    ring->setName("ring");
    const float angle = jsonFloat(magicWallDoc.get(), formatString("Ring%d_Angle", t));
    ring->setRotation(angle);
    const float x = static_cast<float>(jsonInt(magicWallDoc.get(), formatString("Ring%d_X", t)));
    // The last term lowers the ring on screens shorter than 1536: nothing at 1536, about 209 at a
    // height of 1136.
    const double y = static_cast<double>(y0) + jsonInt(magicWallDoc.get(), formatString("Ring%d_Y", t)) - offset -
                     (1536.0 - static_cast<double>(h)) * 0.5235;
    addToScrollLayer(ring, Game::ScrollZ::Item, Vec2(x, static_cast<float>(y)));
    auto* shapes = GB2ShapeCache::sharedGB2ShapeCache();
    loadShapesFor("Ring", "Ring.plist");
    b2BodyDef def;
    def.type = b2_staticBody;
    def.position.Set(ring->getPositionX() / kPtm, ring->getPositionY() / kPtm);
    def.angle = -degreesToRadians(angle);
    b2Body* body = world->CreateBody(&def);
    shapes->addFixturesToBody(body, "Ring");
    linkSpriteAndBody(ring, body);
    // updateHurdle clears this pointer when it removes a ring, because the body goes with the
    // sprite.
    newestRing = body;
}

void HelloWorld::placeBoostLayout(int offset) {
    const int k = static_cast<int>(lrand48() % 5) + 1;
    const int count = layoutCount(magicWallDoc.get(), formatString("Tezz%d_Count", k),
                                  [k](int i) { return formatString("Tezz%d_%d_Type", k, i); });
    for (int i = 1; i <= count; ++i) {
        const std::string type = jsonString(magicWallDoc.get(), formatString("Tezz%d_%d_Type", k, i));
        // Only these two kinds are placed; an entry of another type is passed over and the rest of
        // the layout still follows.
        if (type != "bag" && type != "suitcase") continue;
        Sprite* item = MenuHelpers::frameSprite(type + ".png");
        // The type serves as picture name and sprite name alike, and the latter is what makes the
        // body follow the scrolling.
        item->setName(type);
        const float x = static_cast<float>(jsonInt(magicWallDoc.get(), formatString("Tezz%d_%d_X", k, i)));
        const float y =
            static_cast<float>(jsonInt(magicWallDoc.get(), formatString("Tezz%d_%d_Y", k, i)) + 1536 - offset);
        addToScrollLayer(item, Game::ScrollZ::Item, Vec2(x, y));
        addBox2dRectangleBody(item, item->getPosition(), true);
        addCentredEffect(item, type == "bag" ? "on coin bag.plist" : "on suitcase.plist");
    }
}

void HelloWorld::updateHurdle(float dt) {
    (void)dt;
    const float h = screenSize.height;
    // 1–3. Height score: the board's lower edge in the layer, less a margin; never falls.
    const Rect box = boardSprite->getBoundingBox();
    const Vec2 world0 = boardSprite->getParent()->convertToWorldSpace(box.origin);
    // Converting the board's lower edge into the layer's coordinates turns scrolling into height.
    // With h = 1000, a layer 2000 down and an edge at 380 on the screen, the score is 2380 - 400 =
    // 1980.
    const double s = static_cast<double>(scrollLayer->convertToNodeSpace(world0).y) - 0.4 * h;
    if (score < s) score = static_cast<float>(s);
    if (scoreLabel) {
        const std::string text = scoreText();
        // The label is touched only when its text differs, which spares it needless work on the
        // many calls per frame.
        if (scoreLabel->getString() != text) scoreLabel->setString(text);
    }
    if (messageLabel && !messageLabel->getString().empty()) messageLabel->setString("");

    // 4. Everything at least half its height below the screen goes.
    // Held for the pass: the upkeep called inside may remove (and free) later children.
    Game::forEachChildHeld(scrollLayer, [this](Node* child) {
        const float y = scrollLayer->convertToWorldSpace(child->getPosition()).y;
        const float hh = child->getBoundingBox().size.height;
        const std::string name = child->getName();
        // Stacked pieces overlap their successor by 5 points; one goes as soon as its top is down
        // to that overlap, else the piece above falls short of a 4:3 screen's top for a frame.
        const bool stacked = name == "background" || name == "bushLeft" || name == "bushRight";
        // An item 200 high goes once its position is at -100 or lower; a background of 1536
        // already goes at -763.
        if (y > -hh / 2 + (stacked ? 5.0f : 0.0f)) return Game::Walk::Continue;
        removeNodeWithBody(child);
        if (name == "background") {
            addBackground(true);
        } else if (name == "bushLeft" || name == "bushRight") {
            name == "bushLeft" ? addLeftBush() : addRightBush();
            // Ends the walk after one bush has been replaced; children not yet reached are looked
            // at on the next call.
            return Game::Walk::Stop;
        } else if (name == "ring") {
            // The ring's body was removed with its sprite above, so the pointer must not outlive
            // it.
            newestRing = nullptr;
            if (ringForwardSprite) ringForwardSprite->setVisible(false);
        }
        return Game::Walk::Continue;
    });
}

// Compares heights on the screen, whatever the x. For a planned y of 2268, a hurdle at 1200 is
// 1068 away and blocks it, while one at 1000 does not.
bool HelloWorld::checkIfHurdleAlreadyExistAtNextBackground(float y) {
    for (Node* child : scrollLayer->getChildren()) {
        if (child->getName() != "hurdle") continue;
        if (std::fabs(y - scrollLayer->convertToWorldSpace(child->getPosition()).y) < 1200) return true;
    }
    return false;
}
