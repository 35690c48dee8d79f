// HelloWorld — the gameplay scene: one game from the loading picture to game over.
//
// The class is split by concern into several source files beside this header:
//   HelloWorldScene.cpp      fields, construction, initializeScene, HUD, restart, draw pass
//   HelloWorldFrameStep.cpp  the frame step (runs twice per displayed frame)
//   HelloWorldPhysics.cpp    world, bodies, joints, overlap queries
//   HelloWorldTouch.cpp      touch steering, exhaust effects, Go intro
//   HelloWorldContacts.cpp   contact rules
//   HelloWorldThemes.cpp     themes, background sequence, theme sheets
//   HelloWorldScrolling.cpp  scroll layer, backgrounds, bushes
//   HelloWorldHurdles.cpp    hurdle and pickup placement, course upkeep
//   HelloWorldScore.cpp      coins, earned-coins pop-up, magic-wall rewards
//   HelloWorldPowerUps.cpp   magnet and speed-boost buttons, powerUp
//   HelloWorldLives.cpp      lives, revival, game over
//   HelloWorldPause.cpp      pause menu and in-game options, blur backdrop
//   HelloWorldTutorial.cpp   tutorial instructions
//   HelloWorldOnline.cpp     the score server's answer on the game-over page
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "GameTables.h"
#include "InventoryData.h"
#include "MenuHelpers.h"
#include "OnlineScores.h"
#include "PluginServices.h"
#include "ShareListener.h"
#include "engine/action/Action.h"
#include "engine/input/KeyCode.h"
#include "engine/input/Touch.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "rapidjson/fwd.h"

class AnimatedLetterLabel;
class GameContactListener;
// Box2D's types are only pointed to here; a source file that uses them includes <box2d/box2d.h>.
class b2Body;
class b2Contact;
class b2Fixture;
class b2Joint;
class b2World;
struct b2AABB;
struct b2Vec2;

class HelloWorld : public zen::Layer, public ShareListener, public VungleListener {
public:
    /// Makes an engine scene holding one built HelloWorld layer.
    static zen::Scene* createScene();
    static HelloWorld* create();

    HelloWorld();
    ~HelloWorld() override;

    /// Audio id of the looping exhaust sound now playing (0 = none); any scene may stop it.
    static unsigned currentTrackID;

    // --- engine overrides -----------------------------------------------------------------
    bool init() override;
    /// The frame step (registered as the per-frame update and as an interval-0 timer).
    void update(float dt) override;
    void draw(zen::Renderer& renderer, const zen::AffineTransform& nodeToWorld) override;
    virtual void onTouchesBegan(const std::vector<zen::Touch*>& touches);
    virtual void onTouchesMoved(const std::vector<zen::Touch*>& touches);
    virtual void onTouchesEnded(const std::vector<zen::Touch*>& touches);
    virtual void onTouchesCancelled(const std::vector<zen::Touch*>& touches);
    /// Back key (Escape / Backspace on the desktop): pauses play, resumes from the pause menu
    /// (or closes its quit confirmation), and goes home from the game-over screen.
    virtual void onKeyReleased(zen::KeyCode key);

    // --- own operations -------------------------------------------------------------------
    virtual void BeginContact(b2Contact* contact);
    virtual void EndContact(b2Contact* contact);
    virtual void addLayerMoveDown();
    virtual void addLabelScore();
    virtual void addHurdle(bool first);
    virtual void updateHurdle(float dt);
    virtual void restart();
    virtual void magnet();
    virtual void initializeScene();
    virtual void addBox2dRectangleBody(zen::Sprite* sprite, zen::Vec2 point, bool isSensor);
    virtual void addBallBody(zen::Sprite* sprite);
    virtual void addBoardBody(zen::Sprite* sprite);
    virtual void unhitWallCounter();
    // video-ad events
    void onVungleAdStarted() override;
    void onVungleAdFinished() override;
    void onVungleAdViewed(bool completed) override;
    void onVungleAdReward(const std::string& name, int amount) override;
    void onVungleCacheAvailable(bool available) override;
    virtual void createJoint(bool reposition);
    virtual void addLeftBush();
    virtual void addRightBush();
    virtual void addBackground(bool playSound);
    virtual void generateRandomBackgroundSequence();
    virtual void powerUp();
    virtual void goToMainMenu();
    virtual void addNormalBoardFireParticleLeft(zen::Sprite* sprite);
    virtual void addNormalBoardFireParticleRight(zen::Sprite* sprite);
    virtual void addNormalBoardFireParticleCenter(zen::Sprite* sprite);
    virtual void pauseGame();
    virtual void displayGameOverScreen();
    virtual void goToPowerUp();
    /// The blurred snapshot is ready at `path`: the pause menu, or the revival screen after game over.
    virtual void completionCallback(const std::string& path);
    virtual void resumeGame();
    virtual void toggleMusicOption(zen::Ref* sender);
    virtual void toggleBallSoundOption(zen::Ref* sender);
    virtual void onMagnetIconClicked();
    virtual void onTezzIconClicked();
    virtual void showAlertView();
    virtual void hideAlertView();
    virtual void showRevivalScreen(const std::string& path);
    virtual void hideRevivalScreen();
    virtual void revive();
    virtual void adjustBoardToHeight();
    virtual void decreaseLife();
    virtual zen::Animation* createBoardAnimation();
    virtual void playGoAnimation(zen::Sprite* sprite);
    /// Sides already held (keys, pad, fingers down) start thrusting, as if just pressed.
    void takeHeldTouches(const std::vector<zen::Touch*>& except = {});
    virtual void addBlurBackground();
    virtual void changeSplashLayerOpacity();
    virtual void animateEarnedCoinWithAmout(int amount, zen::Vec2 position);
    virtual void hideEarnedCoin();
    virtual void scoreParticle();
    virtual void executeNextIntruction();
    virtual void computeBoardBodyRect();
    virtual void loadThemeTextures(int theme);
    virtual void removePreviousThemeTextures(int theme);
    virtual void preloadThemeTextures(int theme);
    /// Colours the bars around the visible area (odd window shapes) to suit the current theme.
    void applyBarColor();
    virtual bool checkIfHurdleAlreadyExistAtNextBackground(float y);
    /// Action of the revival screen's "Watch Ad" button.
    virtual void onShowAds(zen::Ref* sender);

    /// Query callback: does any other fixture overlap the body under test? Bodies joined to it
    /// (the board's booster, welded below and touching it) are its own parts and never count.
    class CheckOverlapCallback;
    /// Bounding box of a body in world metres.
    static b2AABB GetBodyAABB(b2Body* body);
    /// True when any fixture of another body (not one of its own joined parts) overlaps `body`.
    static bool IsOverlap(b2World* world, b2Body* body);

    // --- state (shared by the source files of the class) ----------------------------------
    // Geometry, resources and physics
    std::string resolutionBucket;
    zen::Size screenSize;
    zen::Sprite* backgroundSprite = nullptr;
    std::unique_ptr<GameContactListener> contactListener;  ///< declared first: it outlives the world
    std::unique_ptr<b2World> world;
    zen::Sprite* boardSprite = nullptr;
    zen::Sprite* ballSprite = nullptr;
    b2Body* boardBody = nullptr;
    b2Body* ballBody = nullptr;
    b2Joint* ballBoardJoint = nullptr;
    std::vector<b2Fixture*> boardFixtures;
    b2Body* gearBody = nullptr;
    b2Joint* gearJoint = nullptr;
    zen::Sprite* gearSprite = nullptr;
    zen::Size boardSize;
    zen::Rect boardBodyRect;
    InventoryData::BoardTuning boardTuning;  ///< the selected board's factors (zero when the file lacks them)
    std::unique_ptr<rapidjson::Document> magicWallDoc;

    // Equipment, stock and tuning
    int selectedBall = 1, selectedBoard = 1;
    int coinTotal = 0, revivalCount = 0, magnetCount = 0, tezzCount = 0;
    float boardRotationFactor = 0;
    int initialDistanceFactor = 0, maximumDistanceFactor = 0, distanceFactorRange = 0;
    float distanceIncreaseFactor = 0;

    // Play state and timers
    float score = 0;
    int lives = 3;
    int scrollSpeedLevel = 1;
    float leftThrustRamp = 0, rightThrustRamp = 0;
    float bothHoldTime = 0;
    bool boardDescending = true;
    std::vector<b2Body*> bodiesToRemove;
    float magnetTimer = 0, tezzTimer = 0;
    float magnetRadius = 50;
    int instructionStep = 1;
    float pauseSwipeStartY = 0;

    // Flags
    bool gameStopped = false;
    bool inputLocked = false;
    bool playEnabled = false;
    bool tutorialActive = false;
    bool magnetActive = false;
    bool powerUpRequested = false;
    bool lifeLossRequested = false;
    bool requestCreateJoint = false;
    bool boardSinking = false;
    bool adRequested = false;
    bool detachedWorld = false;  ///< restart let go of the world: nothing steps or draws it any more

    // Display nodes
    zen::Label* messageLabel = nullptr;
    AnimatedLetterLabel* scoreLabel = nullptr;
    zen::Sprite* lifeIcon1 = nullptr;
    zen::Sprite* lifeIcon2 = nullptr;
    zen::Sprite* lifeIcon3 = nullptr;
    zen::MenuItemImage* magnetButton = nullptr;
    zen::MenuItemImage* tezzButton = nullptr;
    zen::Label* magnetCountLabel = nullptr;
    zen::Label* tezzCountLabel = nullptr;
    zen::Sprite* coinsPrefixSprite = nullptr;
    zen::Label* earnedCoinsLabel = nullptr;
    zen::Node* flashLayer = nullptr;
    zen::Node* overlayLayer = nullptr;
    zen::Node* leftDeactiveNode = nullptr;
    zen::Node* rightDeactiveNode = nullptr;
    zen::Sprite* instructionTezzSprite = nullptr;
    zen::Sprite* instructionBalloonSprite = nullptr;
    zen::Sprite* instructionHandSprite = nullptr;
    zen::Sprite* instructionArrowSprite = nullptr;
    AnimatedLetterLabel* instructionLabel = nullptr;
    zen::Sprite* wingLeftSprite = nullptr;
    zen::Sprite* wingRightSprite = nullptr;
    zen::ParallaxNode* scrollLayer = nullptr;

    // Themes and course
    int theme = 1;
    int backgroundIndex = 0;
    int savedBackgroundIndex = 0;
    std::vector<std::string> backgroundNames;
    std::vector<int> backgroundTypes;
    std::vector<int> bagSlots, suitcaseSlots, magnetSlots, powerUpSlots;
    zen::Sprite* ringForwardSprite = nullptr;
    b2Body* newestRing = nullptr;
    int pendingPreloads = 0;  ///< theme pictures still decoding for this scene
    int lateThemeSheets = 0;  ///< sheets a level-up had to load itself (the preload was late)

    // Coins and magic walls
    int earnedCoins = 0;
    bool wallHitActive = false;
    float wallHitTimer = 0;
    int wallHitCount = 0;
    b2Body* lastMagicWall = nullptr;

    // --- helpers shared by the source files ---------------------------------------------
    // Steps of the game build (initializeScene), in their order.
    /// The game's sheets, the first theme's and the HUD's.
    void loadGameSheets();
    /// The stored ball and board (out-of-range choices play number 1).
    void readEquipment();
    /// The first background over the loading picture.
    void showFirstBackground();
    /// The board's picture by board, its parts, and the frame the boost restores.
    void buildBoardSprite();
    /// The ball's picture (animated for some balls).
    void buildBallSprite();
    /// The two nodes whose names carry each side's thrust state.
    void buildThrustMarkers();
    /// Retry, pause and the power-up buttons with their count badges.
    void buildHudButtons();
    /// Earned-coins pop-up, lives, score plate and the flash layer.
    void buildHudDisplays();
    /// Coins, revivals and power-ups from the store, shown on the badges.
    void readStock();
    /// Flags of a new game and the message label.
    void resetFlagsAndMessage();
    /// The selected board's factors from the inventory file.
    void readBoardTuning();
    /// Score, lives, timers and course counters of a new game.
    void resetPlayState();
    /// The course layouts, and the services that report to this scene.
    void connectDataAndServices();
    /// The world, its side walls, the ball and board bodies and the contact listener.
    void buildPhysics();
    /// The board's exhaust effects and overlays.
    void addStartingDecorations();
    /// The tutorial on a first game, else play at once.
    void startTutorialOrPlay();
    /// The background sequence, the scroll layer, and the frame step.
    void planCourseAndStartFrameStep();
    /// The "Go" picture; input waits for its animation.
    void showGoIntro();
    /// The theme's music and the exhaust loop at rest.
    void startGameSounds();
    /// Tutorial start of the build step.
    void startTutorial();
    /// Hides the current instruction's balloon, character and hand.
    void hideTutorialPictures();
    /// Removes the tutorial pictures for good (the tutorial ended).
    void removeTutorialPictures();
    /// Sheets of a theme on this bucket, in loading order (a preload of theme 8 on High skips one).
    std::vector<std::string> themeSheets(int theme, bool preload) const;
    /// Level-up bookkeeping after a background was placed.
    void levelUpBookkeeping(bool playSound);
    bool levelUpJingleEarly = false;  ///< the jingle was heard with the level-up glow
    /// Loads, on the spot, any sheet of theme `t` its preload has not registered yet.
    void ensureThemeSheets(int t);
    /// The hidden second ring picture, from the frame "RingForward.png" (none when it is missing).
    void createRingForwardSprite();
    /// Adds a course child to the scroll layer at a screen position (parallax ratio (0, 1)).
    void addToScrollLayer(zen::Node* child, int z, zen::Vec2 screenPosition);
    /// Exhaust loop at rest and the theme's music (after a pause, a revival or a video).
    void restartRestSounds();
    /// The score in whole points, as the player sees it, submits it and keeps it as the best.
    int64_t shownScore() const { return score > 0 ? static_cast<int64_t>(score) : 0; }
    std::string scoreText() const;
    /// Holds the theme's track where it is (a pause, the revival offer); restartRestSounds goes on with it.
    void pauseThemeMusic();
    bool themeMusicPaused = false;
    // Pieces of the revival offer.
    void addRevivalTexts(zen::Sprite* backdrop, float scale, const std::function<zen::Vec2(float)>& at);
    void startRevivalCountdown();
    /// "No thanks" or the back key: the game-over screen at once.
    void declineRevival();
    /// Removes the pause or revival overlay.
    void removeOverlay();
    /// Lets the heads-up display buttons take taps, or not (covered by an overlay or the game over).
    void setHudEnabled(bool enabled);
    /// Capture the screen and share it (game-over share button).
    void onCaptureScreen(zen::Ref* sender);
    /// Opens the photo-share dialog with the last capture (again after a granted permission).
    void reopenPhotoDialog() override;
    /// Path of the last screen capture ("" before the first).
    std::string capturePath;
    /// Revival steps shared by the button and the video reward.
    void reviveNow();
    /// Places the next bush of one side on top of the existing one.
    void addBush(bool left);
    /// Places a pickup at a random free spot; returns false when it cannot be placed.
    void placePickup(const char* frame, const char* name, float y0, int offset);
    void placeMagicWalls(int offset);
    void placeRing(float y0, int offset);
    void placeBoostLayout(int offset);
    /// The oldest background's offset below the screen, modulo 1536.
    int oldestBackgroundOffset() const;
    // Pieces of the tutorial's instructions (executeNextIntruction).
    void ensureInstructionHand();
    void showInstructionBalloon();
    /// Steps 1-3 (steering); returns the step's text.
    std::string showTouchInstruction();
    /// Steps 4-6 (the power-up buttons, then the start); returns the step's text.
    std::string showPowerUpInstruction();
    // Pieces of the game-over screen (displayGameOverScreen), in their order.
    /// The page: its node, its size in its own points and its scale on the screen.
    struct GameOverPage {
        zen::Sprite* node;
        float width, height, scale;
    };
    /// The game-over music and effect; the score sheets replace the game's.
    void startGameOverSoundsAndSheets();
    void showBestScore(const GameOverPage& page, zen::Sprite* plate, bool newBest);
    /// The 4:3 page on the screen's bottom edge below the coin balance, and its dim around it.
    GameOverPage layOutGameOverPage(zen::Size coinSize);
    /// The score on its plate, submitted, and kept as the best when it is one.
    void showFinalScore(const GameOverPage& page);
    /// Home, retry, shop and share buttons and the trophies; returns their effects, added later.
    std::vector<std::pair<const char*, zen::Vec2>> addGameOverButtons(const GameOverPage& page);
    /// The coin balance in the top-left corner.
    AnimatedLetterLabel* showCoinBalance(zen::Sprite* coins);
    /// With a score server: a line for the server's answer (rank and best, or why not) and a
    /// button to the global board, under the score plate.
    void showOnlineStanding(const GameOverPage& page);
    void showStanding(const OnlineScores::Standing& standing);
    // The contact rules (BeginContact), one per kind of meeting.
    bool isBoardFixture(const b2Fixture* f) const;
    /// Bounce (a strong one from high on the board), or the magnet's joint request.
    void ballMeetsBoard(b2Contact* contact);
    /// Pickups: coins, the magnet, the speed boost; the ring's and bushes' sensors take nothing.
    void ballMeetsSensor(b2Fixture* a, b2Fixture* b);
    /// The ball breaks: a life-loss request.
    void ballMeetsDeadlyFixture(b2Contact* contact);
    void burstBallBroken(zen::Vec2 at);
    /// The broken ball's sound and burst for a ball that fell off the screen.
    void markFallenBall();
    /// The life icon that goes blinks out.
    void blinkAwayLifeIcon(zen::Sprite* icon);
    /// Any other bounce; a magic wall counts a hit of its chain and flashes.
    void ballMeetsOther(b2Contact* contact);
    // Phases of the frame step (update), in their order.
    /// Holds: a stopped, locked or waiting game steps nothing (the booster still rights itself).
    bool passHolds(float dt, bool boardNamedBoard);
    /// A ball or board fallen off the screen, then the contact rules' requests; false when a life was
    /// lost (the game waits for a touch or is over) and the run ends.
    bool handleLostBallAndRequests();
    void limitBallSpeed();
    /// The magnet's pull, its joint and its end after 6 s of step time.
    void runMagnet(float dt, bool boardNamedBoard);
    /// A ball caught beside the board's top corner is pushed off it.
    void pushBallOffBoardCorner();
    /// The speed boost's 10 s; false when it ended this step.
    bool runSpeedBoostTimer(float dt);
    /// A chain of magic-wall hits ends 2 s after its last hit or past 45 hits.
    void timeMagicWallChain(float dt);
    void keepBoardOnScreen();
    /// Each 2 s of both sides held speeds the scroll up one level.
    void speedUpScrollWhileClimbing();
    /// Board motion from the two sides' thrust states; true when the step ends here.
    bool thrustStep(float dt);
    /// Course items follow their sprites, other bodies lead theirs; at most one queued removal a step.
    void syncBodiesAndSprites();
    /// The board never tilts past the steering limit: a hurdle's push, the welded ball's weight or a
    /// stall-long step would otherwise carry it on (the solver spins the dynamic board).
    void limitBoardTilt();
    // Pieces of the frame step.
    void idleStep(float dt);
    void levelOutBooster();
    void rampStep(float dt, bool leftSide);
    bool singleThrustStep(float dt, bool leftSide);
    void advanceSteeringTutorial(float dt, bool leftSide);
    /// True when the course is empty (the step ends).
    bool steerPastCourse(float dt);
    void bothThrustStep(float dt);
    void endSpeedBoost();
    // Pieces of the touch handlers.
    void startThrust(bool leftSide, bool& stopEvent);
    void releaseSide(bool leftSide, int coastingMoves, bool fromEnded, bool& stopEvent);
    void addFireParticle(zen::Sprite* sprite, const char* position, bool boost);
    /// One side's exhaust effect, firing or at rest, as the board (or the speed boost) shows it.
    void showSideExhaust(bool leftSide, bool firing);
    /// The selected board's row of the board table.
    const Game::BoardStyle& boardStyle() const;
    /// The flames and sounds in use now: the speed boost's while it runs, else the board's.
    const Game::BoardStyle& exhaustStyle() const;
    /// Restarts the exhaust loop with `sound` (nothing for a silent one).
    void playExhaust(const Game::ExhaustSound& sound);
    /// Ends the thrust of fingers lifted while the game waits for a touch (marker and idle exhaust only).
    void endLiftedThrust(const std::vector<zen::Touch*>& touches, bool useStartLocation);
    /// "Music" holds "Music_On".
    static bool soundOn();
    /// A ball contact's sound, heard again soon only for a real hit (see the contact rules).
    void playBallSound(const char* file, b2Contact* contact);
    static constexpr float kBallSoundGap = 0.2f;  ///< step time: 0.1 s on the clock (two steps a frame)
    static constexpr float kChimeGap = 0.5f;      ///< step time: at most four chimes a second
    /// The pickup chime; `wall` is the magic wall hit, null for a pickup.
    void playChime(const b2Body* wall);
    float lastChimeAt = 0;
    bool chimeHeard = false;
    static constexpr float kRealHitSpeed = 1.5f;   ///< closing speed, m/s
    float contactSoundClock = 0;                   ///< step time since the build
    std::map<std::string, float> lastBallSoundAt;  ///< sound file -> contactSoundClock of its last play
    std::map<const b2Body*, float> ballPartedAt;   ///< body the ball just left -> contactSoundClock then
    void noteBallParted(b2Contact* contact);
    /// "Ball_Sound" holds "Ball_Sound_On" (and sound is on).
    static bool ballSoundOn();
    /// Stops the exhaust loop and, with sound on, plays `file` looping at `gain`.
    static void restartExhaustSound(const std::string& file, float gain);
    /// Bucket-named asset: replaces "%s" with the bucket word.
    std::string bucketName(const char* pattern) const;
    static void showBadge(zen::Label* label, int count);
    static void pulseBadge(zen::Label* label);
    /// Integer / number / string member of a JSON document; absent or mistyped reads 0 / "".
    static int jsonInt(const rapidjson::Document* doc, const std::string& key);
    static float jsonFloat(const rapidjson::Document* doc, const std::string& key);
    static std::string jsonString(const rapidjson::Document* doc, const std::string& key);
    /// A layout's item count, bounded by the items the file lists (entryKey(i) present for 1..n) and
    /// by what a layout can hold; a count past them is logged once and cut to them.
    static int layoutCount(const rapidjson::Document* doc, const std::string& countKey,
                           const std::function<std::string(int)>& entryKey);
    /// Parses a data file into a new document; a missing or broken file gives an empty object.
    static std::unique_ptr<rapidjson::Document> loadJsonDocument(const std::string& file);
    /// Thrust move (tag 1) with D seconds per h/15.
    zen::Action* makeThrustMove(float seconds) const;
    /// Coasting sequence (tag 777) of n shrinking moves.
    zen::Action* makeCoastingSequence(int moves) const;
    bool boosting() const { return boardSprite && boardSprite->getName() != "board"; }
    bool leftActive() const { return leftDeactiveNode && leftDeactiveNode->getName() == "leftActive"; }
    bool rightActive() const { return rightDeactiveNode && rightDeactiveNode->getName() == "rightActive"; }
    /// Board 7's wings flap with T seconds per quarter.
    void flapWings(float seconds);
    /// Exhaust effects and overlays of the board as at the build step.
    void addBoardDecorations();
    /// Puts the board-7 copy and wings on the board sprite.
    void addBoardSevenParts(float flapSeconds);
    /// Pairs a body with its sprite: each one's user data is the other.
    static void linkSpriteAndBody(zen::Sprite* sprite, b2Body* body);
    /// Welds the ball onto the board at `boardAnchor` (board-local metres), the ball's bottom on it.
    b2Joint* weldBallToBoard(b2Vec2 boardAnchor);
    /// Sets a body's position keeping its angle.
    static void moveBody(b2Body* body, float x, float y);
    /// Destroys a body and forgets every reference to it. Its sprite must still be alive.
    void destroyBody(b2Body* body);
    /// Removes a node from its parent with its body (if it has one). The node is held until both
    /// are gone, so the contacts that end as the body goes still read a live sprite.
    void removeNodeWithBody(zen::Node* node);
    /// Clears the particles the board's exhausts (and its booster's) have already emitted.
    void resetBoardEffects();
    /// Removes every course item (not backgrounds or bushes) with its body.
    void clearCourseItems();
    /// The frame step's per-frame timer key.
    static constexpr const char* kFrameStepKey = "HelloWorld::frameStep";
    /// Guards against asynchronous completions reaching a destroyed scene.
    static HelloWorld* liveScene;
    unsigned generation = 0;
};
