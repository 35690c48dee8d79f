// HelloWorld — the score server's answer for the finished game, shown on the game-over page when
// it arrives (the page never waits for it).
#include "GameScenes.h"
#include "HelloWorldScene.h"
#include "MenuHelpers.h"
#include "engine/base/Log.h"
#include "engine/platform/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"

using namespace zen;

namespace {
constexpr const char* kFont = "american-typewriter-bold.ttf";

// The server's reason, cut at a word to fit the page's two lines (the log has it whole).
std::string shortReason(const std::string& reason) {
    constexpr size_t kMost = 64;
    if (reason.size() <= kMost) return reason;
    const size_t space = reason.rfind(' ', kMost);
    return reason.substr(0, space == std::string::npos || space < kMost / 2 ? kMost : space) + "...";
}
}  // namespace

void HelloWorld::showOnlineStanding(const GameOverPage& page) {
    if (!OnlineScores::backend()) return;
    const float pw = page.width, ph = page.height;
    Label* line = Label::createWithTTF("Sending your score...", kFont, 48, Size(), TextHAlignment::Center,
                                       TextVAlignment::Center);
    if (line) {
        line->setName("onlineStanding");
        line->setTextColor(Color4(255, 236, 160, 255));
        // Between the title and the score plate, where nothing else is written; two lines at most.
        line->setMaxLineWidth(0.8f * pw);
        line->setPosition(pw / 2, 0.765f * ph);
        page.node->addChild(line, 3);
    }
    if (Label* caption = Label::createWithTTF("Leaderboard", kFont, 60)) {
        caption->setTextColor(Color4(255, 214, 90, 255));
        auto* open = MenuItemLabel::create(caption, [this](Ref*) {
            stopAllActions();
            MenuHelpers::playEffectOnce("preview.mp3");
            Director::getInstance()->replaceScene(GameScenes::leaderboard());
        });
        open->setName("leaderboard");
        open->setPosition(pw / 2, 0.405f * ph);
        Menu* menu = Menu::create({open});
        menu->setName("onlineMenu");
        menu->setPosition(0, 0);
        page.node->addChild(menu, 3);
    }
    HelloWorld* self = this;
    const unsigned gen = generation;
    OnlineScores::setStandingListener([self, gen](const OnlineScores::Standing& standing) {
        if (liveScene == self && self->generation == gen) self->showStanding(standing);
    });
    if (const OnlineScores::Standing* answered = OnlineScores::lastStanding()) showStanding(*answered);
}

void HelloWorld::showStanding(const OnlineScores::Standing& s) {
    Node* page = backgroundSprite ? backgroundSprite->getChildByName("gameOverPage") : nullptr;
    auto* line = page ? dynamic_cast<Label*>(page->getChildByName("onlineStanding")) : nullptr;
    if (!line) return;
    if (s.accepted)
        line->setString(formatString("World rank %lld - best %lld", static_cast<long long>(s.rank),
                                     static_cast<long long>(s.best)));
    else if (s.queued)
        line->setString("Saved: it goes to the leaderboard when the server can be reached");
    else
        line->setString("Not on the leaderboard: " + shortReason(s.reason));
}
