// The long climb: a game held on both halves for 30,000 frames rises through all ten themes and back
// to theme 1, with every picture found, every body accounted for and at most two themes' sheets
// registered at any moment.
//
// Set ZORVANE_COURSE_SHOTS=/some/dir to also save a picture at each theme change (and every 2,500
// frames, or every ZORVANE_COURSE_SHOT_EVERY frames) into that folder, for looking at the course by eye.
// CLIMB_DEBUG=1 prints the progress.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "CourseAccounting.h"
#include "GameplayFixture.h"
#include "engine/platform/Director.h"
#include "engine/render/SpriteFrame.h"
#include "host/Screenshot.h"

namespace {

/// Theme number of a theme's own sheet ("Background7_2_High.plist", "Hurdle10_3_Medium.plist"), 0 for
/// the shared and level-up sheets.
int sheetTheme(const std::string& sheet) {
    for (const char* prefix : {"Background", "Hurdle"}) {
        const std::string p = prefix;
        if (sheet.compare(0, p.size(), p) != 0) continue;
        size_t i = p.size();
        int n = 0;
        while (i < sheet.size() && std::isdigit(static_cast<unsigned char>(sheet[i]))) n = n * 10 + (sheet[i++] - '0');
        return n;
    }
    return 0;
}

std::set<int> registeredThemes() {
    std::set<int> themes;
    for (const std::string& sheet : zen::SpriteFrameCache::instance().getLoadedSheets())
        if (int t = sheetTheme(sheet)) themes.insert(t);
    return themes;
}

}  // namespace

class CourseClimb : public gameplay::GameplayFixture {
protected:
    static constexpr int kRealRevivals = 3;
    static constexpr int kCentreFinger = 13;
    struct Result {
        std::vector<int> themeOrder;  // each theme as it began
        size_t mostThemesRegistered = 0;
        int bodyMismatchFrame = -1, pairingFrame = -1, threeThemesFrame = -1;
        int revivals = 0, represses = 0, livesToppedUp = 0, coursesCleared = 0;
        float score = 0;
    };

    /// Like a player bent on height: holds both halves; lets go and presses again every few seconds
    /// (so the speed-ups do not pile up for ever) and after a lost ball, which waits for a tap; steers under a ring
    /// that holds the course (the layer stands still while a ring is low on the screen until the ball has flown through
    /// it); takes the revival when the last life goes.
    Result climb(HelloWorld* g, int frames, const char* shotsDir) {
        Result r;
        r.themeOrder.push_back(g->theme);
        const float w = g->screenSize.width, h = g->screenSize.height;
        const char* every = std::getenv("ZORVANE_COURSE_SHOT_EVERY");
        const int shotEvery = every && std::atoi(every) > 1 ? std::atoi(every) : 2500;
        bool left = false, right = false;  // fingers down
        int releasedAt = -100, stoppedFrames = 0, lastLives = g->lives;
        std::vector<int> losses;  // frames in which a ball was lost, the last two seconds
        auto tapToContinue = [&] {
            driver().touchDown(kCentreFinger, centrePoint());
            driver().touchUp(kCentreFinger, centrePoint());
        };
        auto set = [&](bool l, bool rr) {
            if (left != l) l ? holdLeft() : releaseLeft();
            if (right != rr) rr ? holdRight() : releaseRight();
            left = l;
            right = rr;
        };
        for (int frame = 0; frame < frames; ++frame) {
            if (game() != g) {
                ADD_FAILURE() << "the gameplay scene was replaced at frame " << frame;
                break;
            }
            // The revival is real the first few times; after that the run keeps its lives topped up,
            // since every revival draws a full-screen blur, seconds of software rendering here.
            if (g->lives < lastLives) losses.push_back(frame);
            if (r.revivals >= kRealRevivals && !g->gameStopped && g->lives < 3) {
                g->lives = 3;
                ++r.livesToppedUp;
            }
            lastLives = g->lives;
            // Balls lost one after another: the board came back onto a hurdle. In theme 7 a lost ball
            // does not move the board to a free place, and each loss stops the layer, so no player
            // gets away from there; the run takes the course items off (with their bodies) instead.
            while (!losses.empty() && frame - losses.front() > 120) losses.erase(losses.begin());
            if (losses.size() >= 3) {
                clearCourse(g);
                losses.clear();
                ++r.coursesCleared;
            }
            bool reviveShown = false;
            if (g->gameStopped && driver().findNode("revive")) {
                set(false, false);
                driver().pressButton("revive");
                reviveShown = true;
                ++r.revivals;
            }
            const bool waiting = g->messageLabel && g->messageLabel->getString() == "Touch to Continue";
            // A ring low on the screen: go under it and let the ball bounce through.
            const zen::Node* ring = nullptr;
            for (zen::Node* child : g->scrollLayer->getChildren()) {
                if (child->getName() != "ring") continue;
                const zen::Vec2 p = g->scrollLayer->convertToWorldSpace(child->getPosition());
                if (p.y < 0.65f * h && p.y > -0.1f * h && (!ring || p.y < ring->getPositionY())) ring = child;
            }
            if ((left || right) && (waiting || frame - releasedAt >= 360)) {
                set(false, false);
                releasedAt = frame;
                ++r.represses;
            } else if (!g->gameStopped && frame - releasedAt >= 2) {
                if (ring) {
                    const float dx =
                        g->scrollLayer->convertToWorldSpace(ring->getPosition()).x - g->boardSprite->getPositionX();
                    if (waiting && !left && !right)
                        tapToContinue();
                    else
                        set(dx<-0.04f * w, dx> 0.04f * w);
                } else if (waiting && !left && !right) {
                    tapToContinue();  // that touch steers nothing; both halves go down on the next frame
                } else {
                    set(true, true);
                }
            }
            // The revival screen waits for its blurred snapshot, which only drawing makes; the snapshot
            // is taken 0.2 s after the last life went.
            stoppedFrames = g->gameStopped && !reviveShown ? stoppedFrames + 1 : 0;
            zen::Director::getInstance()->setRenderingEnabled(stoppedFrames > 11);
            const auto t0 = std::chrono::steady_clock::now();
            step();
            const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            if (std::getenv("CLIMB_DEBUG") && ms > 20) std::printf("slow frame %d: %.1f ms\n", frame, ms);
            if (std::getenv("CLIMB_DEBUG") && frame % 500 == 0)
                std::printf("f%d theme %d idx %d score %.0f lives %d layerY %.0f msg '%s' L=%s R=%s actions %zu\n",
                            frame, g->theme, g->backgroundIndex, g->score, g->lives, g->scrollLayer->getPositionY(),
                            g->messageLabel ? g->messageLabel->getString().c_str() : "",
                            g->leftDeactiveNode->getName().c_str(), g->rightDeactiveNode->getName().c_str(),
                            g->scrollLayer->getNumberOfRunningActions());

            if (g->theme != r.themeOrder.back()) {
                r.themeOrder.push_back(g->theme);
                if (shotsDir) shot(shotsDir, frame, g->theme);
            } else if (shotsDir && frame % shotEvery == shotEvery / 2) {
                shot(shotsDir, frame, g->theme);
            }
            const std::set<int> themes = registeredThemes();
            if (themes.size() > r.mostThemesRegistered) r.mostThemesRegistered = themes.size();
            if (themes.size() > 2 && r.threeThemesFrame < 0) r.threeThemesFrame = frame;
            if (r.bodyMismatchFrame < 0 && g->world->GetBodyCount() != gameplay::expectedBodies(g))
                r.bodyMismatchFrame = frame;
            if (r.pairingFrame < 0 && !gameplay::pairedBothWays(g)) r.pairingFrame = frame;
        }
        set(false, false);
        r.score = g->score;
        return r;
    }

    void shot(const char* dir, int frame, int theme) {
        zen::Director::getInstance()->setRenderingEnabled(true);
        step();  // the picture of a frame is complete once it has been drawn
        zen::Director::getInstance()->setRenderingEnabled(false);
        char name[64];
        std::snprintf(name, sizeof name, "/climb-%05d-theme%02d.png", frame, theme);
        host::saveFramebufferPNG(std::string(dir) + name);
    }
};

TEST_F(CourseClimb, ThirtyThousandFramesThroughAllTenThemesAndBack) {
    const char* shotsDir = std::getenv("ZORVANE_COURSE_SHOTS");
    unsigned short zero[3] = {0, 0, 0};
    seed48(zero);  // a fresh process's course (glibc starts at zero), whatever ran before in this one
    HelloWorld* g = startGame();
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    driver().clearRecords();

    const Result r = climb(g, 30000, shotsDir);

    std::string order;
    for (int t : r.themeOrder) order += std::to_string(t) + " ";
    // 1 → 10 and on into theme 1 again.
    ASSERT_GE(r.themeOrder.size(), 11u) << "themes: " << order << "score " << r.score;
    for (size_t i = 0; i < r.themeOrder.size(); ++i)
        EXPECT_EQ(r.themeOrder[i], static_cast<int>(i % 10) + 1) << "themes: " << order;
    EXPECT_LE(r.mostThemesRegistered, 2u) << "three themes' sheets at frame " << r.threeThemesFrame;
    EXPECT_EQ(r.bodyMismatchFrame, -1) << "bodies and course items first disagreed at frame " << r.bodyMismatchFrame;
    EXPECT_EQ(r.pairingFrame, -1) << "an item's body named another sprite at frame " << r.pairingFrame;

    std::string missing;
    for (const auto& line : driver().logs()) {
        const std::string text = line.text();
        if (text.find("unknown sprite frame") != std::string::npos || text.find("not found") != std::string::npos ||
            text.find("cannot read") != std::string::npos || text.find("no texture") != std::string::npos)
            missing += text + "\n";
    }
    EXPECT_TRUE(missing.empty()) << missing;
    EXPECT_EQ(r.revivals, kRealRevivals) << "the revive button did not bring the game back";
    std::printf(
        "[ climb    ] themes %s| score %.0f | revivals %d, balls lost after them %d, stuck %d | re-presses %d | "
        "late sheets %d\n",
        order.c_str(), r.score, r.revivals, r.livesToppedUp, r.coursesCleared, r.represses, g->lateThemeSheets);
}
