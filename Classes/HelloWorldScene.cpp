// HelloWorld: construction, the game build, the heads-up display, restart and the draw pass.
#include "HelloWorldScene.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <set>

#include "AnimatedLetterLabel.h"
#include "GameBuildHook.h"
#include "GameConstants.h"
#include "GameContactListener.h"
#include "GameScenes.h"
#include "GameSharing.h"
#include "MagicWallCheck.h"
#include "OutlinedLabel.h"
#include "StoredKeys.h"
#include "engine/action/Action.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/platform/Director.h"
#include "engine/platform/MessageBox.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/TextureCache.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/SettingsStore.h"
#include "rapidjson/error/en.h"

using namespace zen;
using Game::kPtm;

// Builds the play scene, draws it and replaces it on restart or exit, and offers small helpers for
// sound, badges and JSON. init shows just a loading picture; half a second later initializeScene
// runs the build steps, each relying on fields that earlier ones filled. currentTrackID and
// liveScene are static and outlast a single scene: one names the looping exhaust sound so that it
// can be stopped, the other tells late callbacks whether their scene still stands. On restart the
// new scene is created while the old one is alive, so cleanup here first checks who owns what.
unsigned HelloWorld::currentTrackID = 0;
HelloWorld* HelloWorld::liveScene = nullptr;

namespace {
constexpr const char* kFont = "american-typewriter-bold.ttf";
// A plate under the message of play so it reads on every theme: two copies of one even pill picture laid
// side by side, spread to the width of the text, shown while there is a message and as faded as it.
// It lays itself out again as it is drawn, so a message set late in a frame never shows bare.
class MessagePlate : public Node {
public:
    static MessagePlate* create(HelloWorld* scene) { return autoreleased(new MessagePlate(scene)); }
    void follow() {
        // Looked up again on each call, so the plate holds no pointer to a label that might be
        // replaced. No label, a hidden one or an empty text gives zero letters and hides the
        // plate.
        auto* label = dynamic_cast<Label*>(scene_->getChildByName("messageLabel"));
        const int letters = label && label->isVisible() ? label->getStringLength() : 0;
        bool any = false;
        float x0 = 0, x1 = 0;
        for (int i = 0; i < letters; ++i) {
            const Rect box = label->getLetter(i)->getBoundingBox();
            // Letters without width are passed over so that their boxes cannot pull the span out
            // of place.
            if (box.size.width <= 0) continue;
            x0 = any ? std::min(x0, box.getMinX()) : box.getMinX();
            x1 = any ? std::max(x1, box.getMaxX()) : box.getMaxX();
            any = true;
        }
        setVisible(any);
        if (!any) return;
        // Each piece keeps its rounded end in sight: at least one piece and one end wide.
        const Size piece = left_->getContentSize();
        // With pieces of 600 by 120 and a margin of 200, a text 700 wide gives 900, while one 100
        // wide is raised to 720. The upper limit is two full pieces, 1200 here; beyond that a gap
        // would open in the middle.
        const float width = std::clamp(x1 - x0 + margin_, piece.width + piece.height, 2 * piece.width);
        // Letter boxes are measured from the label's left edge, while the plate stands at the
        // label's centre, so half the label's width is taken off.
        const float centre = (x0 + x1) / 2 - label->getContentSize().width / 2;
        // Each piece is aligned to its outer end and they overlap in the middle: a width of 900
        // with pieces of 600 puts their centres at -150 and +150.
        left_->setPosition(centre - width / 2 + piece.width / 2, 0);
        right_->setPosition(centre + width / 2 - piece.width / 2, 0);
        left_->setOpacity(label->getDisplayedOpacity());
        right_->setOpacity(label->getDisplayedOpacity());
    }
    void visit(Renderer& renderer, const VisitContext& context) override {
        follow();
        Node::visit(renderer, context);
    }

private:
    explicit MessagePlate(HelloWorld* scene)
        : scene_(scene),
          left_(MenuHelpers::frameSprite("MessagePlate.PNG")),
          right_(MenuHelpers::frameSprite("MessagePlate.PNG")),
          margin_(0.1f * scene->screenSize.width) {
        setName("messagePlate");
        // Both pieces use one picture; the mirrored one supplies the right-hand end.
        right_->setFlippedX(true);
        addChild(left_);
        addChild(right_);
        setVisible(false);
        schedule([this](float) { follow(); }, "followMessage");
    }
    HelloWorld* scene_;
    Sprite* left_;
    Sprite* right_;
    float margin_;
};

void addMessagePlate(HelloWorld* scene, Vec2 position) {
    MessagePlate* plate = MessagePlate::create(scene);
    plate->setPosition(position);
    scene->addChild(plate, Game::Z::Controls);  // before the label: drawn under it
}
}  // namespace

Scene* HelloWorld::createScene() {
    Scene* scene = Scene::create();
    // If the layer cannot be made, the caller still gets a scene, though an empty one.
    if (HelloWorld* layer = HelloWorld::create()) {
        scene->addChild(layer);
        layer->applyBarColor();  // the loading picture already has the first theme's bars
    }
    return scene;
}

HelloWorld* HelloWorld::create() {
    return Layer::createLayer<HelloWorld>();
}

HelloWorld::HelloWorld() : ShareListener("HelloWorld") {}

HelloWorld::~HelloWorld() {
    // On a restart the next scene's init has already stored itself here, and that entry must
    // survive this destructor.
    if (liveScene == this) liveScene = nullptr;
    // Whatever way the scene was left, no service may call a destroyed listener.
    if (PluginServices::facebook().getListener() == this) PluginServices::facebook().removeListener();
    // Checked first because a newer scene may have registered itself in the meantime and must keep
    // receiving its events.
    if (PluginServices::vungle().getListener() == this) PluginServices::vungle().removeListener();
    // The world (its bodies, joints and fixtures with it) goes before the listener it calls.
    world.reset();
}

bool HelloWorld::init() {
    if (!Layer::init()) return false;
    liveScene = this;
    static unsigned generations = 0;
    // Unlike an address, this number is not reused by a later scene, which is how
    // addBlurBackground's callback recognises its own scene.
    generation = ++generations;

    // Free the previous scene's pictures.
    SpriteFrameCache::instance().removeUnusedSpriteFrames();
    // Done before this scene loads its first picture, so nothing it needs is thrown away.
    TextureCache::instance().removeAllTextures();

    // Has to be set before the first bucketName call below, which puts it into file names.
    resolutionBucket = Keys::Resolution.get();
    screenSize = Director::getInstance()->getVisibleSize();
    const float w = screenSize.width, h = screenSize.height;

    backgroundSprite = MenuHelpers::imageSprite(bucketName("LoadingBackground_%s.png"));
    backgroundSprite->setPosition(w / 2, backgroundSprite->getBoundingBox().size.height / 2);
    Sprite* loading = MenuHelpers::imageSprite(bucketName("Loading_%s.png"));
    loading->setName("loading");
    loading->setPosition(w / 2, h / 2);
    backgroundSprite->addChild(loading);
    addChild(backgroundSprite, Game::Z::Background);

    // The delay lets the loading picture reach the screen before the long build blocks the frame.
    // Until it has passed there is no world, ball or board, and stopAllActions on this scene would
    // cancel the build.
    runAction(Sequence::create({DelayTime::create(0.5f), CallFunc::create([this] { initializeScene(); })}));
    return true;
}

// The order follows what each step reads. readEquipment picks the board and ball that the sprites
// and physics use; the sprites must stand before buildPhysics sizes bodies from them; the
// booster's sprite is created in buildPhysics, so decorations come later. showGoIntro locks input
// and therefore has to follow resetFlagsAndMessage, which unlocks it.
void HelloWorld::initializeScene() {
    Game::runBuildHook();
    loadGameSheets();
    readEquipment();
    showFirstBackground();
    buildBoardSprite();
    buildBallSprite();
    buildThrustMarkers();
    buildHudButtons();
    buildHudDisplays();
    readStock();
    resetFlagsAndMessage();
    readBoardTuning();
    resetPlayState();
    connectDataAndServices();
    buildPhysics();
    addStartingDecorations();
    startTutorialOrPlay();
    planCourseAndStartFrameStep();
    showGoIntro();
    startGameSounds();
}

void HelloWorld::loadGameSheets() {
    auto& frames = SpriteFrameCache::instance();
    frames.addSpriteFramesWithFile("Game.plist");
    loadThemeTextures(1);
    frames.addSpriteFramesWithFile(bucketName("OnScreenOptions_%s.plist"));
    frames.addSpriteFramesWithFile(bucketName("PowerupsIcons_%s.plist"));
    // The next theme's sheets load in the background late in this one; the loader's start (its
    // own GL context) costs milliseconds, too much for that frame of play.
    TextureCache::instance().startAsyncLoader();
}

namespace {
// The stored choice when it is an item the player owns; else (an edited or damaged store) the first
// owned one, and item 1, which every player is given, when the store owns nothing at all.
int ownedChoice(const char* what, const Keys::IntKey& selected, const Keys::NumberedKey& owned, int count) {
    const int chosen = selected.get();
    // The range is tested before ownership, so the store is not asked about a number outside the
    // list.
    if (chosen >= 1 && chosen <= count && owned.get(chosen) == 1) return chosen;
    int first = 1;
    // The lowest owned number wins: with items 3 and 5 owned and a stored choice of 14, the game
    // plays 3.
    for (int n = 1; n <= count; ++n) {
        if (owned.get(n) == 1) {
            first = n;
            break;
        }
    }
    // The fallback is used for this game and logged, but the stored choice is left as it was.
    if (chosen < 1 || chosen > count)
        ZLOG_ERROR("HelloWorld", "stored %s %d is not a %s (1 to %d); playing %s %d", selected.name, chosen, what,
                   count, what, first);
    else
        ZLOG_WARN("HelloWorld", "stored %s %d is not owned; playing %s %d", selected.name, chosen, what, first);
    return first;
}
}  // namespace

void HelloWorld::readEquipment() {
    selectedBall = ownedChoice("ball", Keys::SelectedBall, Keys::Ball, Game::ballCount());
    selectedBoard = ownedChoice("board", Keys::SelectedBoard, Keys::Board, Game::boardCount());
}

void HelloWorld::showFirstBackground() {
    const float w = screenSize.width;
    // Takes the loading text, a child of this picture, away with it.
    backgroundSprite->removeAllChildren();
    // The loading picture stays underneath but is hidden: the first background covers it, and
    // drawing a covered full-screen picture every frame costs a whole screen of fill.
    backgroundSprite->setVisible(false);
    backgroundSprite = MenuHelpers::frameSprite("Background1_1.png");
    backgroundSprite->setPosition(w / 2, backgroundSprite->getBoundingBox().size.height / 2);
    addChild(backgroundSprite, Game::Z::Background);
}

void HelloWorld::buildBoardSprite() {
    const float w = screenSize.width, h = screenSize.height;
    auto& frames = SpriteFrameCache::instance();
    // Booster boards use a base picture, with the booster itself added in addBoardBody; animated
    // ones play frames from a sheet; the others are a single picture, to which winged boards add
    // parts.
    if (boardStyle().booster) {
        boardSprite =
            MenuHelpers::imageSprite(formatString("Board_%d_Base_%s.PNG", selectedBoard, resolutionBucket.c_str()));
    } else if (boardStyle().animated) {
        frames.addSpriteFramesWithFile(bucketName("Hawk_%s.plist"));
        boardSprite = MenuHelpers::frameSprite(formatString("Board_%d_1.png", selectedBoard));
        Animation* animation = createBoardAnimation();
        animation->setDelayPerUnit(0.035f);
        boardSprite->runAction(RepeatForever::create(Animate::create(animation)));
    } else {
        boardSprite =
            MenuHelpers::imageSprite(formatString("Board_%d_%s.PNG", selectedBoard, resolutionBucket.c_str()));
        if (boardStyle().wings) addBoardSevenParts(0.08f);
    }
    // The boost restores the board from this frame.
    if (boardSprite->getSpriteFrame()) frames.addSpriteFrame(boardSprite->getSpriteFrame(), "boardSpriteFrame");
    boardSprite->setPosition(w / 2, 0.4f * h);
    boardSprite->setName("board");
    addChild(boardSprite, Game::Z::Bodies);
    // Measured on the normal board, before a boost can change the sprite's picture.
    boardSize = boardSprite->getBoundingBox().size;
}

void HelloWorld::buildBallSprite() {
    const float w = screenSize.width, h = screenSize.height;
    if (Game::ballStyle(selectedBall).animated) {
        ballSprite = MenuHelpers::imageSprite(formatString("Ball_%d_1_%s.PNG", selectedBall, resolutionBucket.c_str()));
        std::vector<SpriteFrame*> ballFrames;
        // Four pictures at 0.08 s make a loop of 0.32 s. One that fails to load is left out, and
        // with none at all the ball simply stays still.
        for (int i = 1; i <= 4; ++i) {
            Texture2D* tex = TextureCache::instance().addImage(
                formatString("Ball_%d_%d_%s.PNG", selectedBall, i, resolutionBucket.c_str()));
            if (tex) ballFrames.push_back(SpriteFrame::createWithTexture(tex));
        }
        if (!ballFrames.empty())
            ballSprite->runAction(RepeatForever::create(Animate::create(Animation::create(ballFrames, 0.08f))));
    } else {
        ballSprite = MenuHelpers::imageSprite(formatString("Ball_%d_%s.PNG", selectedBall, resolutionBucket.c_str()));
    }
    ballSprite->setPosition(w / 2, 0.72f * h);
    ballSprite->setName("ball");
    addChild(ballSprite, Game::Z::Bodies);
}

void HelloWorld::buildThrustMarkers() {
    // Neither marker has a picture, so changing its visibility alters nothing on screen.
    leftDeactiveNode = Node::create();
    leftDeactiveNode->setName("leftDeactive");
    leftDeactiveNode->setVisible(false);
    addChild(leftDeactiveNode, Game::Z::Controls);
    rightDeactiveNode = Node::create();
    rightDeactiveNode->setName("rightDeactive");
    rightDeactiveNode->setVisible(false);
    addChild(rightDeactiveNode, Game::Z::Controls);
}

void HelloWorld::buildHudButtons() {
    const float w = screenSize.width, h = screenSize.height;
    auto* retry = MenuItemImage::create("GameRetry.PNG", "GameRetry_Pressed.PNG", [this](Ref*) { restart(); });
    retry->setName("retry");
    retry->setPosition(0.85f * w, h - 100);
    auto* pause = MenuItemImage::create("GamePause.PNG", "GamePause_Pressed.PNG", [this](Ref*) { pauseGame(); });
    pause->setName("pause");
    pause->setPosition(0.95f * w, h - 100);
    // A menu item without a callback. It stands before the two icons in the menu's list, so they
    // are drawn on top of it.
    auto* panel = MenuItemImage::create("GamePowerupsHUD.PNG", "GamePowerupsHUD.PNG", nullptr);
    panel->setName("powerupsPanel");
    const Size panelSize = panel->getContentSize();
    panel->setPosition(panelSize.width / 2, panelSize.height / 2);
    tezzButton = MenuItemImage::create("TezzIcon.PNG", "TezzIcon.PNG", [this](Ref*) { onTezzIconClicked(); });
    tezzButton->setName("tezzButton");
    const Size tezzSize = tezzButton->getContentSize();
    tezzButton->setPosition(0.6f * tezzSize.width, 0.45f * panelSize.height);
    magnetButton = MenuItemImage::create("MagnetIcon.PNG", "MagnetIcon.PNG", [this](Ref*) { onMagnetIconClicked(); });
    magnetButton->setName("magnetButton");
    // Leaves 20 points between icons of equal width: at 150 wide, the first centre is at 90 and
    // the second at 260.
    magnetButton->setPosition(tezzButton->getPositionX() + tezzSize.width + 20, 0.45f * panelSize.height);
    Menu* menu = Menu::create({retry, pause, panel, tezzButton, magnetButton});
    // setHudEnabled finds the menu by this name; renaming it would leave the buttons active under
    // the pause overlay.
    menu->setName("Menu");
    menu->setPosition(0, 0);
    addChild(menu, Game::Z::Hud);  // over the board and ball: a ball never hides the buttons

    // Count badges, their labels centred inside.
    auto makeBadge = [this](MenuItemImage* button) -> Label* {
        Sprite* badge = MenuHelpers::frameSprite("IconCountHUD.PNG");
        // The menu stands at (0, 0), so the button's box can be used in scene coordinates as it
        // is. The badge hangs on the scene rather than the button and so does not swell with the
        // button's pulse.
        const Rect box = button->getBoundingBox();
        badge->setPosition(box.getMaxX() - 15, box.getMaxY() - 15);
        addChild(badge, Game::Z::Hud);
        Label* label = Label::createWithTTF("0", kFont, 36, Size(), TextHAlignment::Center, TextVAlignment::Center);
        // A badge without its label is tolerated: showBadge and pulseBadge both return on null.
        if (!label) return nullptr;
        label->setPosition(badge->getContentSize().width / 2, badge->getContentSize().height / 2);
        badge->addChild(label);
        return label;
    };
    tezzCountLabel = makeBadge(tezzButton);
    magnetCountLabel = makeBadge(magnetButton);
}

void HelloWorld::buildHudDisplays() {
    const float w = screenSize.width, h = screenSize.height;
    coinsPrefixSprite = MenuHelpers::frameSprite("CoinsPrefix.PNG");
    coinsPrefixSprite->setVisible(false);
    coinsPrefixSprite->setPosition(w / 2, h / 2);
    addChild(coinsPrefixSprite, Game::Z::Hud);
    // The amount reads on any background (a dark rim) and sits right beside its coin.
    earnedCoinsLabel = OutlinedLabel::create("0", kFont, 100, 6, Color4(60, 36, 0, 255), Size(), TextHAlignment::Left);
    if (earnedCoinsLabel) {
        const Size prefix = coinsPrefixSprite->getContentSize();
        earnedCoinsLabel->setName("earnedCoins");
        earnedCoinsLabel->setTextColor(Color4(255, 226, 90, 255));
        // Anchored at its left edge, so a longer amount grows away from the coin instead of over
        // it.
        earnedCoinsLabel->setAnchorPoint(Vec2(0, 0.5f));
        earnedCoinsLabel->setPosition(prefix.width + 12, prefix.height / 2);
        // As a child of the coin picture the amount is hidden, shown and moved together with it.
        coinsPrefixSprite->addChild(earnedCoinsLabel);
    }
    // Pointers to the three members let one loop fill them, from the top down at h - 250, h - 400
    // and h - 550.
    Sprite** icons[3] = {&lifeIcon1, &lifeIcon2, &lifeIcon3};
    for (int i = 0; i < 3; ++i) {
        *icons[i] = MenuHelpers::frameSprite("GameBall.PNG");
        (*icons[i])->setPosition(0.95f * w, h - 250 - 150 * i);
        addChild(*icons[i], Game::Z::Hud);
    }
    Sprite* plate = MenuHelpers::frameSprite("GameScore.PNG");
    const Size plateSize = plate->getContentSize();
    plate->setPosition(plateSize.width / 2, h - plateSize.height / 2);
    addChild(plate, Game::Z::Hud);
    scoreLabel =
        AnimatedLetterLabel::createWithTTF("0", kFont, 70, plateSize, TextHAlignment::Center, TextVAlignment::Center);
    if (scoreLabel) {
        scoreLabel->setPosition(plate->getPosition());
        addChild(scoreLabel, Game::Z::Hud);
    }
    ColorLayer* flash = ColorLayer::create(Color4(255, 255, 255, 255), screenSize.width, screenSize.height);
    // The white sheet covers the screen but stays invisible until its opacity is raised.
    flash->setOpacity(0);
    flash->setPosition(0, 0);
    addChild(flash, Game::Z::Hud);
    flashLayer = flash;
}

void HelloWorld::readStock() {
    // These are working copies. The power-up buttons take their stock from the store itself and
    // then refresh the copy, so a stale number here cannot be spent. Runs after buildHudButtons,
    // which makes the badges.
    coinTotal = Keys::TotalEarnedCoins.get();
    revivalCount = Keys::TotalEarnedRevivals.get();
    tezzCount = Keys::TotalEarnedTezz.get();
    magnetCount = Keys::TotalEarnedMagnets.get();
    showBadge(tezzCountLabel, tezzCount);
    showBadge(magnetCountLabel, magnetCount);
}

void HelloWorld::resetFlagsAndMessage() {
    gameStopped = magnetActive = inputLocked = powerUpRequested = false;
    addLabelScore();
}

void HelloWorld::readBoardTuning() {
    // A board without an entry gets the default tuning instead of stopping the build.
    boardTuning = InventoryData::load().boardTuning(selectedBoard).value_or(InventoryData::BoardTuning{});
    boardRotationFactor = boardTuning.rotationFactor;
    distanceIncreaseFactor = boardTuning.distanceIncreaseFactor;
    initialDistanceFactor = boardTuning.initialDistanceFactor;
    maximumDistanceFactor = boardTuning.maximumDistanceFactor;
    distanceFactorRange = maximumDistanceFactor - initialDistanceFactor;
}

void HelloWorld::resetPlayState() {
    score = 0;
    // Matches the three life icons built in buildHudDisplays.
    lives = 3;
    scrollSpeedLevel = 1;
    leftThrustRamp = rightThrustRamp = bothHoldTime = 0;
    magnetTimer = tezzTimer = 0;
    magnetRadius = 50;
    // Clearing the pointer is enough, because this runs before buildPhysics and no joint exists
    // yet.
    ballBoardJoint = nullptr;
    boardDescending = true;
    theme = 1;
    applyBarColor();
    backgroundIndex = 0;
    savedBackgroundIndex = 0;
    earnedCoins = 0;
    wallHitActive = false;
    wallHitTimer = 0;
    wallHitCount = 0;
    lastMagicWall = nullptr;
    adRequested = false;
}

void HelloWorld::connectDataAndServices() {
    magicWallDoc = loadJsonDocument("MagicWall.json");
    // loadJsonDocument returns an empty object when the file is absent or broken, so later lookups
    // read zeros and empty strings.
    if (magicWallDoc && magicWallDoc->IsObject()) MagicWallCheck::check(*magicWallDoc, "MagicWall.json");

    // Services listen to this scene.
    PluginServices::facebook().setListener(this);
    PluginServices::vungle().setListener(this);
    GameSharing::start();
}

void HelloWorld::buildPhysics() {
    const float w = screenSize.width, h = screenSize.height;
    world = std::make_unique<b2World>(b2Vec2(0, -9.8f));
    // Keeps a fast ball from passing through the thin edges between two steps.
    world->SetContinuousPhysics(true);
    {
        b2BodyDef wallsDef;
        b2Body* walls = world->CreateBody(&wallsDef);
        b2EdgeShape edge;
        b2FixtureDef fd;
        fd.shape = &edge;
        fd.friction = 1.0f;
        // Side walls only, with no floor or ceiling. They reach 500 points above the screen, so a
        // ball thrown over the top still comes back between them: at h 1536 that is 2036 / 32 =
        // 63.6 metres.
        edge.SetTwoSided(b2Vec2(0, 0), b2Vec2(0, (h + 500) / kPtm));
        walls->CreateFixture(&fd);
        // The edge and its definition can be reused because CreateFixture clones the shape.
        edge.SetTwoSided(b2Vec2(w / kPtm, (h + 500) / kPtm), b2Vec2(w / kPtm, 0));
        walls->CreateFixture(&fd);
    }
    addBallBody(ballSprite);
    addBoardBody(boardSprite);
    computeBoardBodyRect();
    contactListener = std::make_unique<GameContactListener>();
    contactListener->setParent(this);
    // Box2D keeps a bare pointer, so the listener must outlive the world; the destructor resets
    // the world first for that reason.
    world->SetContactListener(contactListener.get());
}

void HelloWorld::addStartingDecorations() {
    addBoardDecorations();
}

void HelloWorld::startTutorialOrPlay() {
    // Zero means the first game has not been played, and the tutorial then takes charge of when
    // play is enabled.
    if (Keys::FirstGame.get() == 0) {
        startTutorial();
    } else {
        tutorialActive = false;
        playEnabled = true;
        ballBody->SetAwake(true);
    }
}

void HelloWorld::planCourseAndStartFrameStep() {
    generateRandomBackgroundSequence();
    addLayerMoveDown();
    schedule([this](float dt) { update(dt); }, kFrameStepKey, 0, Node::kRepeatForever, 0);
    scheduleUpdate();
}

void HelloWorld::showGoIntro() {
    const float w = screenSize.width, h = screenSize.height;
    Sprite* go = MenuHelpers::imageSprite(bucketName("Go_%s.PNG"));
    go->setName("go");
    go->setPosition(w / 2, h / 2);
    addChild(go, Game::Z::Intro);
    // Holds input through the intro: pauseGame and restart both return while this is set.
    inputLocked = true;
    runAction(Sequence::create({DelayTime::create(0.7f), CallFunc::create([this, go] { playGoAnimation(go); })}));
}

void HelloWorld::startGameSounds() {
    auto& audio = AudioEngine::instance();
    // Music that is already playing carries on without a jump. A restart stops it beforehand, so
    // there it begins anew.
    if (!audio.isBackgroundMusicPlaying() && soundOn()) audio.playBackgroundMusic(Game::themeStyle(1).music, true);
    if (soundOn()) playExhaust(boardStyle().rest);
    // Under the effects, but not so far that it is lost once the output stage has balanced the two.
    audio.setBackgroundMusicVolume(0.5f);
}

void HelloWorld::addBoardSevenParts(float flapSeconds) {
    const std::string file = formatString("Board_%d_%s.PNG", selectedBoard, resolutionBucket.c_str());
    Sprite* copy = MenuHelpers::imageSprite(file);
    const Size size = boardSprite->getContentSize();
    copy->setPosition(size.width / 2, size.height / 2);
    // The three parts share one tag, which tells them from the board's other children.
    copy->setTag(Game::NodeTag::BoardSevenPart);
    boardSprite->addChild(copy);
    wingLeftSprite = MenuHelpers::imageSprite(bucketName("Board_7WingLeft_%s.PNG"));
    // Each wing turns about its lower inner corner, the point where it joins the board 40 points
    // in from the edge.
    wingLeftSprite->setAnchorPoint(Vec2(1, 0));
    wingLeftSprite->setPosition(40, size.height / 2);
    wingLeftSprite->setTag(Game::NodeTag::BoardSevenPart);
    boardSprite->addChild(wingLeftSprite, 0);
    wingRightSprite = MenuHelpers::imageSprite(bucketName("Board_7WingRight_%s.PNG"));
    wingRightSprite->setAnchorPoint(Vec2(0, 0));
    wingRightSprite->setPosition(size.width - 40, size.height / 2);
    wingRightSprite->setTag(Game::NodeTag::BoardSevenPart);
    boardSprite->addChild(wingRightSprite, 0);
    flapWings(flapSeconds);
}

void HelloWorld::flapWings(float t) {
    if (!wingLeftSprite || !wingRightSprite) return;
    wingLeftSprite->stopAllActions();
    wingRightSprite->stopAllActions();
    // RotateBy is relative, so a flap cut off at 35 degrees would leave the new one tilted for
    // good; both wings therefore start level.
    wingLeftSprite->setRotation(0);
    wingRightSprite->setRotation(0);
    // The turns add up to zero (-60, 0, 60, 0), so repeating them does not drift. One cycle takes
    // four times t: 0.32 s at 0.08. The right wing mirrors every turn.
    wingLeftSprite->runAction(RepeatForever::create(Sequence::create(
        {RotateBy::create(t, -60), RotateBy::create(t, 60), RotateBy::create(t, 60), RotateBy::create(t, -60)})));
    wingRightSprite->runAction(RepeatForever::create(Sequence::create(
        {RotateBy::create(t, 60), RotateBy::create(t, -60), RotateBy::create(t, -60), RotateBy::create(t, 60)})));
}

void HelloWorld::addBoardDecorations() {
    // Booster boards carry their fire on the booster, the others on both sides. Winged and
    // animated boards match neither branch and get nothing here.
    if (boardStyle().booster) {
        if (gearSprite) {
            addNormalBoardFireParticleCenter(gearSprite);
            Sprite* copy = Sprite::createWithSpriteFrame(gearSprite->getSpriteFrame());
            if (copy) {
                copy->setPosition(gearSprite->getContentSize().width / 2, gearSprite->getContentSize().height / 2);
                gearSprite->addChild(copy, 2);
            }
        }
    } else if (!boardStyle().wings && !boardStyle().animated) {
        addNormalBoardFireParticleLeft(boardSprite);
        addNormalBoardFireParticleRight(boardSprite);
        // A second copy of the board's picture at z 2 is drawn over the children with a lower z.
        Sprite* overlay =
            MenuHelpers::imageSprite(formatString("Board_%d_%s.PNG", selectedBoard, resolutionBucket.c_str()));
        overlay->setPosition(boardSprite->getContentSize().width / 2, boardSprite->getContentSize().height / 2);
        boardSprite->addChild(overlay, 2);
    }
}

void HelloWorld::addLabelScore() {
    // From here on the layer's own size replaces the visible size that init read.
    screenSize = getContentSize();
    messageLabel = Label::createWithTTF("", kFont, 100, Size(screenSize.width, 100), TextHAlignment::Center,
                                        TextVAlignment::Center);
    // A second font is tried before giving up. With neither, messageLabel stays null, which is why
    // its users test it first.
    if (!messageLabel) messageLabel = Label::createWithTTF("", "arial.ttf", 100, Size(screenSize.width, 100));
    if (!messageLabel) {
        ZLOG_ERROR("HelloWorld", "no font for the message label; messages will not show");
        return;
    }
    messageLabel->setName("messageLabel");
    messageLabel->setPosition(screenSize.width / 2, 0.75f * screenSize.height);
    addMessagePlate(this, messageLabel->getPosition());
    addChild(messageLabel, Game::Z::Controls);
}

void HelloWorld::restart() {
    // Refused during the intro and the pause, which lock input, and while the tutorial holds play
    // back.
    if (inputLocked || !playEnabled) return;
    auto& audio = AudioEngine::instance();
    audio.stopBackgroundMusic();
    audio.stopEffect(currentTrackID);
    stopAllActions();
    MenuHelpers::playEffectOnce("preview.mp3");

    // The frame step is driven in two ways and both must stop: this named schedule, and
    // scheduleUpdate's further down.
    unschedule(kFrameStepKey);
    // Makes pauseGame return, so no snapshot is started of a scene that is about to go.
    gameStopped = true;
    if (messageLabel) messageLabel->stopAllActions();
    if (boardSprite) {
        boardSprite->removeChildByName("boardParticleLeft");
        boardSprite->removeChildByName("boardParticleRight");
    }
    if (scrollLayer) scrollLayer->stopAllActions();

    // Destroyed explicitly and then forgotten, so that nothing uses the joint while the old scene
    // waits to be freed.
    if (ballBoardJoint && world) world->DestroyJoint(ballBoardJoint);
    ballBoardJoint = nullptr;
    detachedWorld = true;  // the world goes with this scene; nothing steps or draws it now
    unscheduleUpdate();

    // The new scene's init runs inside this call, while this scene still exists, and takes over
    // liveScene before the destructor here looks at it.
    Director::getInstance()->replaceScene(HelloWorld::createScene());
    PluginServices::rating().significantEvent(true);
    MenuHelpers::playEffectOnce("RESTART effect.mp3");
}

void HelloWorld::setHudEnabled(bool enabled) {
    // Does nothing until buildHudButtons has made the menu. Score, badges and icons are not part
    // of it and stay as they are.
    if (auto* hud = dynamic_cast<Menu*>(getChildByName("Menu"))) hud->setEnabled(enabled);
}

void HelloWorld::goToMainMenu() {
    if (overlayLayer) overlayLayer->removeChildByName("alert");
    // Cancels delayed calls still waiting on this scene, which would otherwise fire on its way
    // out.
    stopAllActions();
    MenuHelpers::playEffectOnce("preview.mp3");
    AudioEngine::instance().stopEffect(currentTrackID);  // no exhaust loop outside play
    // Events that arrive from here on reach nobody; the destructor then finds no listener of its
    // own to remove.
    PluginServices::facebook().setListener(nullptr);
    PluginServices::vungle().setListener(nullptr);
    Director::getInstance()->replaceScene(GameScenes::mainMenu());
    PluginServices::rating().significantEvent(true);
}

void HelloWorld::goToPowerUp() {
    // The service listeners are left in place on this route; the destructor removes them.
    stopAllActions();
    MenuHelpers::playEffectOnce("preview.mp3");
    AudioEngine::instance().stopEffect(currentTrackID);
    Director::getInstance()->replaceScene(GameScenes::powerUpShop());
}

void HelloWorld::draw(Renderer& renderer, const AffineTransform& nodeToWorld) {
    Layer::draw(renderer, nodeToWorld);
    // The command runs later, when the renderer works through its list. The matrix is therefore
    // built now and captured by value, as nodeToWorld is a reference that may no longer be valid
    // by then.
    const Mat4 layerTransform = Mat4::fromAffine(nodeToWorld);
    renderer.addCustomCommand(9999, [this, &renderer, layerTransform] {
        renderer.pushMatrix();
        renderer.loadMatrix(layerTransform);
        // Tested when the command runs, not when it is queued, so a restart in between is
        // respected.
        if (world && !detachedWorld) world->DebugDraw();  // draws nothing unless a debug renderer is attached
        ZEN_CHECK_GL();
        renderer.popMatrix();
    });
}

// --- shared helpers -----------------------------------------------------------------------

bool HelloWorld::soundOn() {
    return Keys::Music.isOn();
}

bool HelloWorld::ballSoundOn() {
    return Keys::BallSound.isOn();
}

void HelloWorld::restartExhaustSound(const std::string& file, float gain) {
    auto& audio = AudioEngine::instance();
    // The old loop must stop before its id is overwritten, since nothing could stop it afterwards.
    // With sound off it still stops and no new one begins.
    audio.stopEffect(currentTrackID);
    if (soundOn()) currentTrackID = audio.playEffect(file, true, 1.0f, 0.0f, gain);
}

std::string HelloWorld::bucketName(const char* pattern) const {
    std::string out = pattern;
    const auto at = out.find("%s");
    // Replaces the first "%s" alone: with a bucket of "hd", "Go_%s.PNG" becomes "Go_hd.PNG". A
    // name without the mark is returned unchanged.
    if (at != std::string::npos) out.replace(at, 2, resolutionBucket);
    return out;
}

// A stock count in its badge: the text shrinks to stay inside the badge ("999+" is wider than "3").
void HelloWorld::showBadge(Label* label, int count) {
    if (!label) return;
    label->setString(MenuHelpers::badgeText(count));
    Node* badge = label->getParent();
    // Eighty per cent of the badge's width is left for text. In a badge 80 wide that is 64: a text
    // 96 wide is scaled to 0.67, one 40 wide stays at 1.
    const float room = badge ? 0.8f * badge->getContentSize().width : 0;
    // The content size ignores the label's scale, so repeated calls do not shrink the text further
    // and further.
    const float width = label->getContentSize().width;
    label->setScale(room > 0 && width > room ? room / width : 1.0f);
}

// A count that went up: the whole badge swells a little and settles, digits inside it.
void HelloWorld::pulseBadge(Label* label) {
    Node* badge = label ? label->getParent() : nullptr;
    if (!badge) return;
    // A pulse already under way is ended and its size undone, so quick successive gains start from
    // the same size.
    badge->stopAllActions();
    badge->setScale(1.0f);
    badge->runAction(Sequence::create({ScaleTo::create(0.15f, 1.3f), ScaleTo::create(0.35f, 1.0f)}));
}

int HelloWorld::jsonInt(const rapidjson::Document* doc, const std::string& key) {
    if (!doc || !doc->IsObject()) return 0;
    auto it = doc->FindMember(key.c_str());
    // An absent key, a wrong type and a true zero all read as 0. A value written 3.0 is not an int
    // to RapidJSON and gives 0 too.
    return (it != doc->MemberEnd() && it->value.IsInt()) ? it->value.GetInt() : 0;
}

float HelloWorld::jsonFloat(const rapidjson::Document* doc, const std::string& key) {
    if (!doc || !doc->IsObject()) return 0;
    auto it = doc->FindMember(key.c_str());
    // Whole numbers are accepted as well, so 3 and 3.0 read alike here, unlike in jsonInt.
    if (it == doc->MemberEnd() || !it->value.IsNumber()) return 0.0f;
    // Past a float's range it would become infinity (and a NaN in the physics): read as absent.
    const double v = it->value.GetDouble();
    // For example, 1e39 is above FLT_MAX (about 3.4e38) and gives 0.
    return std::fabs(v) <= FLT_MAX ? static_cast<float>(v) : 0.0f;
}

std::string HelloWorld::jsonString(const rapidjson::Document* doc, const std::string& key) {
    if (!doc || !doc->IsObject()) return "";
    auto it = doc->FindMember(key.c_str());
    return (it != doc->MemberEnd() && it->value.IsString()) ? it->value.GetString() : "";
}

int HelloWorld::layoutCount(const rapidjson::Document* doc, const std::string& countKey,
                            const std::function<std::string(int)>& entryKey) {
    // Far more than any layout places on one screen of course.
    constexpr int kMaxLayoutItems = 200;
    const int count = jsonInt(doc, countKey);
    if (count <= 0 || !doc || !doc->IsObject()) return 0;
    // Entries are numbered from 1 and counting stops at the first gap: a count of 5 with entries
    // 1, 2 and 4 gives 2. A count of 300 with every entry present is cut to 200.
    int listed = 0;
    while (listed < count && listed < kMaxLayoutItems && doc->HasMember(entryKey(listed + 1).c_str())) ++listed;
    if (listed < count) {
        static std::set<std::string> reported;  // a layout's fault is logged once per run
        // insert reports true only for a key not seen before, so a layout asked for again and
        // again does not flood the log.
        if (reported.insert(countKey).second)
            ZLOG_ERROR("HelloWorld", "MagicWall.json: %s is %d but the layout lists %d item%s; using %d",
                       countKey.c_str(), count, listed, listed == 1 ? "" : "s", listed);
    }
    return listed;
}

std::unique_ptr<rapidjson::Document> HelloWorld::loadJsonDocument(const std::string& file) {
    auto doc = std::make_unique<rapidjson::Document>();
    FileUtils& files = FileUtils::instance();
    // Stays null when the document is good; each failure sets it and falls through to the single
    // exit below.
    const char* problem = nullptr;
    std::string detail;
    if (!files.isFileExist(file)) {
        problem = "is missing";
    } else {
        const std::string text = files.getStringFromFile(file);
        // Iterative parsing: however deep the nesting, it cannot run the stack out.
        if (text.empty()) {
            problem = "is empty";
        } else if (doc->Parse<rapidjson::kParseIterativeFlag>(text.c_str(), text.size()).HasParseError()) {
            problem = "is not valid JSON";
            detail = formatString(" (%s at offset %zu)", rapidjson::GetParseError_En(doc->GetParseError()),
                                  doc->GetErrorOffset());
        } else if (!doc->IsObject()) {
            problem = "does not hold an object at its top level";
        }
    }
    if (problem) {
        ZLOG_ERROR("HelloWorld", "%s %s%s; using an empty document", file.c_str(), problem, detail.c_str());
        // After a failed parse the document is not an object, and member lookups need one. Callers
        // thus get something usable whatever went wrong.
        doc->SetObject();
    }
    return doc;
}

Action* HelloWorld::makeThrustMove(float seconds) const {
    // Moves the course down by a fifteenth of the screen per round, until stopped. At h 1500 that
    // is 100 points: about 667 a second at 0.15 and 2000 at 0.05, so a shorter time means a faster
    // scroll.
    Action* move = RepeatForever::create(MoveBy::create(seconds, Vec2(0, -screenSize.height / 15)));
    move->setTag(Game::ActionTag::Thrust);
    return move;
}

Action* HelloWorld::makeCoastingSequence(int moves) const {
    std::vector<FiniteTimeAction*> steps;
    // Each step takes the same time but covers less: at h 1500 they are 100, 50 and 33.3 points,
    // so three moves slow down over 0.45 s and 183 points.
    for (int i = 1; i <= moves; ++i) steps.push_back(MoveBy::create(0.15f, Vec2(0, -screenSize.height / (15.0f * i))));
    Action* seq = Sequence::create(steps);
    // The tag sets coasting apart from the endless thrust move, so either can be found on the
    // layer it runs on.
    seq->setTag(Game::ActionTag::Coasting);
    return seq;
}

// Video-ad events the game only logs.
void HelloWorld::onVungleAdStarted() {
    ZLOG_INFO("HelloWorld", "video ad started");
}
void HelloWorld::onVungleAdFinished() {
    ZLOG_INFO("HelloWorld", "video ad finished");
}
void HelloWorld::onVungleCacheAvailable(bool available) {
    ZLOG_INFO("HelloWorld", "video ad cached: %s", available ? "yes" : "no");
}
