// The plate under the message of play: shown while there is a message, wide enough for the text and
// centred on it, gone when the message clears.
//
// Set ZORVANE_MESSAGE_SHOTS=/some/dir to also save the screen with each message, for looking at it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "GameplayFixture.h"
#include "engine/platform/Director.h"
#include "host/Screenshot.h"

namespace {

using gameplay::GameplayFixture;

class MessagePlateTest : public GameplayFixture {
protected:
    /// Left and right edge of the plate's two pieces, in the label's parent space.
    static std::pair<float, float> plateSpan(zen::Node* plate) {
        float x0 = 1e9f, x1 = -1e9f;
        for (zen::Node* piece : plate->getChildren()) {
            const zen::Rect box = piece->getBoundingBox();
            x0 = std::min(x0, plate->getPositionX() + box.getMinX());
            x1 = std::max(x1, plate->getPositionX() + box.getMaxX());
        }
        return {x0, x1};
    }

    /// Left and right edge of the label's visible letters, in its parent space.
    static std::pair<float, float> textSpan(zen::Label* label) {
        float x0 = 1e9f, x1 = -1e9f;
        const float left = label->getPositionX() - label->getContentSize().width / 2;
        for (int i = 0; i < label->getStringLength(); ++i) {
            const zen::Rect box = label->getLetter(i)->getBoundingBox();
            if (box.size.width <= 0) continue;
            x0 = std::min(x0, left + box.getMinX());
            x1 = std::max(x1, left + box.getMaxX());
        }
        return {x0, x1};
    }

    void shot(const std::string& name) {
        const char* dir = std::getenv("ZORVANE_MESSAGE_SHOTS");
        if (!dir) return;
        step();
        host::saveFramebufferPNG(std::string(dir) + "/" + name + ".png");
    }
};

TEST_F(MessagePlateTest, SpansEachMessageAndGoesWithIt) {
    gameplay::GameOptions options;
    options.render = std::getenv("ZORVANE_MESSAGE_SHOTS") != nullptr;
    HelloWorld* g = startGame(options);
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    zen::Node* plate = g->getChildByName("messagePlate");
    ASSERT_NE(plate, nullptr);
    step();
    EXPECT_FALSE(plate->isVisible()) << "no message at the start";

    for (const char* text : {"Touch to Continue", "Game Over"}) {
        g->messageLabel->setString(text);
        step();
        EXPECT_TRUE(plate->isVisible()) << text;
        const auto [p0, p1] = plateSpan(plate);
        const auto [t0, t1] = textSpan(g->messageLabel);
        EXPECT_LT(p0, t0 - 20) << text << ": the plate reaches past the text on the left";
        EXPECT_GT(p1, t1 + 20) << text << ": and on the right";
        EXPECT_NEAR((p0 + p1) / 2, (t0 + t1) / 2, 2.0f) << text;
        shot(std::string("message-") + (text[0] == 'T' ? "touch" : "gameover"));
    }
    g->messageLabel->setString("");
    step();
    EXPECT_FALSE(plate->isVisible());
}

}  // namespace
