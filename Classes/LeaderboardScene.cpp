// LeaderboardScene — two columns of names and scores over the menu picture.
#include "LeaderboardScene.h"

#include "GameScenes.h"
#include "MenuHelpers.h"
#include "StoredKeys.h"
#include "engine/base/Log.h"
#include "engine/input/EventDispatcher.h"
#include "engine/platform/Director.h"
#include "engine/render/SpriteFrame.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Sprite.h"

using namespace zen;

namespace {
// Builds the page once and afterwards changes only its texts. request_ holds the chosen period and
// board; the menu callbacks change it and call requestBoard, which updates the heading and then
// either shows a local answer or asks the score backend. Both kinds of answer end in showBoard.
// Because a backend answer can arrive late, liveBoard records which scene may still receive it.
constexpr const char* kFont = "american-typewriter-bold.ttf";
const Color4 kGold(255, 214, 90, 255);
const Color4 kPale(236, 240, 255, 255);
// The live scene, so an answer that comes after the player left is dropped.
LeaderboardScene* liveBoard = nullptr;

const char* periodTitle(const std::string& period) {
    // Any other value, "all" included, gives "All time", so the heading never lacks a period.
    return period == "today" ? "Today" : period == "week" ? "This week" : "All time";
}

// Puts each entry on its own line and marks the player's: rank 3, Ann, 1200 gives "3. Ann  1200",
// or "> 3. Ann  1200 <" when me is "Ann". The match is by name alone, so entries that share the
// name are all marked.
std::string rows(const std::vector<OnlineScores::Entry>& entries, const std::string& me) {
    std::string text;
    for (const OnlineScores::Entry& e : entries) {
        const std::string line = formatString("%lld. %s  %lld", static_cast<long long>(e.rank), e.name.c_str(),
                                              static_cast<long long>(e.score));
        text += (e.name == me ? "> " + line + " <" : line) + "\n";
    }
    return text;
}
}  // namespace

Scene* LeaderboardScene::createScene() {
    Scene* scene = Scene::create();
    if (LeaderboardScene* layer = create()) scene->addChild(layer);
    return scene;
}

LeaderboardScene* LeaderboardScene::create() {
    return Layer::createLayer<LeaderboardScene>();
}

LeaderboardScene::~LeaderboardScene() {
    // Cleared only if it still points here: a newer leaderboard may have registered itself before
    // this one is destroyed, and its answers must still get through.
    if (liveBoard == this) liveBoard = nullptr;
}

Label* LeaderboardScene::makeLabel(const std::string& text, float size, const std::string& name) {
    Label* label = Label::createWithTTF(text, kFont, size * MenuHelpers::contentScale(), Size(), TextHAlignment::Center,
                                        TextVAlignment::Top);
    // Callers check for null, so a label that cannot be made leaves a gap in the page but does not
    // stop it.
    if (!label) return nullptr;
    label->setName(name);
    label->setTextColor(kPale);
    // Text goes above the dim panel at 1 and the background, and below the menu at 3.
    addChild(label, 2);
    return label;
}

bool LeaderboardScene::init() {
    if (!Layer::init()) return false;
    // Set before requestBoard runs at the end of init, since even an answer delivered during that
    // call is checked against it.
    liveBoard = this;
    auto& frames = SpriteFrameCache::instance();
    frames.addSpriteFramesWithFile(MenuHelpers::bucketName("Common_%s.plist"));
    frames.addSpriteFramesWithFile(MenuHelpers::bucketName("Settings_%s.plist"));
    frames.removeUnusedSpriteFrames();
    Sprite* background = MenuHelpers::picture("Menu.PNG");
    background->setName("background");
    MenuHelpers::placeBackground(background, MenuHelpers::Align::Centre);
    addChild(background);
    // The rows sit on a dim panel, as on the game-over page, so they read over the sky.
    const Size visible = MenuHelpers::visibleSize();
    ColorLayer* panel = ColorLayer::create(Color4(14, 20, 48, 170), 0.84f * visible.width, 0.8f * visible.height);
    panel->setName("panel");
    // Starting at 0.08 with a width of 0.84 leaves 0.08 on the right too. The top edge is at 0.04
    // + 0.8 = 0.84, below the title at 0.9.
    panel->setPosition(MenuHelpers::visiblePoint(0.08f, 0.04f));
    addChild(panel, 1);
    if (Label* title = makeLabel("Leaderboard", 120, "title")) {
        title->setTextColor(kGold);
        title->setPosition(MenuHelpers::visiblePoint(0.5f, 0.9f));
    }
    buildChoices();
    // The labels must exist before the first requestBoard below; a label that is still null is
    // skipped there and would stay blank.
    buildColumns();
    auto* keys = EventListenerKeyboard::create();
    keys->onKeyReleased = [this](KeyCode code) {
        if (code == KeyCode::Back) goBack();
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);
    // Selects the period of the first request, which would otherwise go out with whatever request_
    // starts with.
    request_.period = "today";
    requestBoard();
    return true;
}

void LeaderboardScene::buildChoices() {
    const float k = MenuHelpers::contentScale();
    std::vector<MenuItem*> items;
    auto* back = MenuItemImage::create("Back.PNG", "Back_Pressed.PNG", [this](Ref*) { goBack(); });
    back->setName("back");
    back->setScale(k);
    back->setPosition(MenuHelpers::visiblePoint(0.05f, 1, Vec2(0, -100 * k)));
    items.push_back(back);
    const struct {
        const char* text;
        const char* period;
        float x;
    } periods[] = {{"Today", "today", 0.3f}, {"This week", "week", 0.5f}, {"All time", "all", 0.7f}};
    for (const auto& p : periods) {
        Label* label = Label::createWithTTF(p.text, kFont, 70 * k);
        // A period whose label fails is left out, and the other choices still work.
        if (!label) continue;
        label->setTextColor(kGold);
        // The callback runs long after the loop has ended, so it captures its own copy of the
        // period. The same text names the item.
        const std::string period = p.period;
        auto* item = MenuItemLabel::create(label, [this, period](Ref*) {
            MenuHelpers::playClickSound();
            request_.period = period;
            requestBoard();
        });
        item->setName(period);
        item->setPosition(MenuHelpers::visiblePoint(p.x, 0.78f));
        items.push_back(item);
    }
    if (Label* label = Label::createWithTTF("All boards / my board", kFont, 60 * k)) {
        label->setTextColor(kGold);
        auto* item = MenuItemLabel::create(label, [this](Ref*) {
            MenuHelpers::playClickSound();
            // Board 0 stands for all boards. With board 4 selected, taps go from 0 to 4 and back
            // to 0; the selection is read at the tap, not when the page is built.
            request_.board = request_.board == 0 ? Keys::SelectedBoard.get() : 0;
            requestBoard();
        });
        item->setName("boardKind");
        item->setPosition(MenuHelpers::visiblePoint(0.5f, 0.7f));
        items.push_back(item);
    }
    Menu* menu = Menu::createWithArray(items);
    menu->setName("Menu");
    menu->setPosition(0, 0);
    addChild(menu, 3);
}

void LeaderboardScene::buildColumns() {
    if ((choice_ = makeLabel("", 60, "choice"))) choice_->setPosition(MenuHelpers::visiblePoint(0.5f, 0.64f));
    if (Label* head = makeLabel("Top", 70, "topHead")) head->setPosition(MenuHelpers::visiblePoint(0.3f, 0.58f));
    if (Label* head = makeLabel("Around you", 70, "aroundHead"))
        head->setPosition(MenuHelpers::visiblePoint(0.7f, 0.58f));
    if ((topColumn_ = makeLabel("", 52, "topRows"))) {
        // Anchored at the top centre, so the text grows downwards from 0.54 as rows are added and
        // its first row stays in place.
        topColumn_->setAnchorPoint(Vec2(0.5f, 1));
        topColumn_->setPosition(MenuHelpers::visiblePoint(0.3f, 0.54f));
    }
    if ((aroundColumn_ = makeLabel("", 52, "aroundRows"))) {
        aroundColumn_->setAnchorPoint(Vec2(0.5f, 1));
        aroundColumn_->setPosition(MenuHelpers::visiblePoint(0.7f, 0.54f));
    }
    if ((status_ = makeLabel("", 50, "status"))) status_->setPosition(MenuHelpers::visiblePoint(0.5f, 0.08f));
}

void LeaderboardScene::requestBoard() {
    // The heading changes at once, before an answer arrives, for example to "Board 3 - This week".
    if (choice_)
        choice_->setString(std::string(request_.board == 0 ? "All boards" : formatString("Board %d", request_.board)) +
                           " - " + periodTitle(request_.period));
    OnlineScores::Backend* backend = OnlineScores::backend();
    if (!backend) {
        // Without a backend the reason and the local best are packed into an ordinary board, so
        // showBoard handles this case like an answer.
        OnlineScores::Board local;
        local.why = formatString("No score server is set. Your best: %.0f", Keys::PreviousBest.get());
        showBoard(local);
        return;
    }
    // Stays until showBoard overwrites or clears it.
    if (status_) status_->setString("Asking the score server...");
    LeaderboardScene* self = this;
    // The callback may run after this scene is gone. It first compares only the address with
    // liveBoard and uses the object only on a match; otherwise the answer is dropped.
    backend->fetchBoard(request_, [self](const OnlineScores::Board& board) {
        if (liveBoard == self) self->showBoard(board);
    });
}

void LeaderboardScene::showBoard(const OnlineScores::Board& board) {
    // Without a backend the name is empty, so no named entry is marked as the player's.
    const std::string me = OnlineScores::backend() ? OnlineScores::backend()->playerName() : "";
    if (topColumn_) topColumn_->setString(board.top.empty() ? "No scores yet" : rows(board.top, me));
    // An empty page around the player has two meanings: online, the player has no place yet and is
    // invited to play; offline, the column stays blank and the status line gives the reason.
    if (aroundColumn_)
        aroundColumn_->setString(board.around.empty() ? (board.online ? "Play a game to get a place" : "")
                                                      : rows(board.around, me));
    if (status_) status_->setString(board.online ? "" : board.why);
}

// Shared by the back button and the released back key, so both play the click and leave in the
// same way.
void LeaderboardScene::goBack() {
    MenuHelpers::playClickSound();
    Director::getInstance()->replaceScene(GameScenes::mainMenu());
}
