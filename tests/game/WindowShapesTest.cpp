// Window shapes: every screen of a game covers the whole visible area on every common window shape,
// and the bars around it (on shapes outside 64:27..4:3) are where they belong. The frame is cleared
// to a sentinel colour through the scene's bar colour, so a pixel left unpainted shows as sentinel.
//
// Set ZORVANE_SHAPES_DIR to a folder to keep a PNG of every checked picture.
#include <GLES2/gl2.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "AnimatedLetterLabel.h"
#include "GameplayFixture.h"
#include "PluginServices.h"
#include "engine/platform/GLView.h"
#include "engine/render/Texture.h"

namespace {

using gameplay::GameplayFixture;

struct Shape {
    const char* name;
    int frameWidth, frameHeight;  // pixels
    float visibleHeight;          // points
    int vpX, vpY, vpW, vpH;       // where the visible area lands, pixels from the bottom left
};

const Shape kShapes[] = {
    {"4x3", 1024, 768, 1536, 0, 0, 1024, 768},
    {"5x4", 1280, 1024, 1536, 0, 32, 1280, 960},  // taller than 4:3: bars above and below
    {"16x10", 1280, 800, 1280, 0, 0, 1280, 800},
    {"16x9", 1280, 720, 1152, 0, 0, 1280, 720},
    {"64x27", 1280, 540, 864, 0, 0, 1280, 540},
    {"43x18", 1720, 540, 864, 220, 0, 1280, 540},  // 3440 × 1080 at half size: bars left and right
    {"portrait", 800, 1280, 1536, 0, 340, 800, 600},
};

void PrintTo(const Shape& s, std::ostream* os) {
    *os << s.name;
}

constexpr uint8_t kSentinel[3] = {255, 0, 255};

// An ad is always ready, so the revival offer shows its ad button too.
class ReadyAds : public PluginServices::VungleBackend {
public:
    bool isAdCached(const std::string&) override { return true; }
    void playAd(const std::string&) override {}
};

struct Frame {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // bottom-up rows, as GL reads them
    bool isSentinel(int x, int y) const {
        const uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
        return std::abs(p[0] - kSentinel[0]) <= 2 && std::abs(p[1] - kSentinel[1]) <= 2 &&
               std::abs(p[2] - kSentinel[2]) <= 2;
    }
};

// Pixel checks over the running game, for whatever shape the window has now.
class ShapeCheck : public GameplayFixture {
protected:
    static zen::Size frameSize() { return zen::Director::getInstance()->getOpenGLView()->getFrameSize(); }

    /// Draws one frame over a sentinel clear and reads the whole frame back.
    Frame drawFrame() {
        zen::Scene* scene = zen::Director::getInstance()->getRunningScene();
        const zen::Color4F bars = scene->getBarColor();
        scene->setBarColor(zen::Color4F(kSentinel[0] / 255.0f, kSentinel[1] / 255.0f, kSentinel[2] / 255.0f, 1));
        // The frame is read before it is presented: after a swap the back buffer is undefined.
        zen::Director::getInstance()->drawFrame(kFrame);
        Frame f;
        f.width = static_cast<int>(frameSize().width);
        f.height = static_cast<int>(frameSize().height);
        f.rgba.resize(size_t(f.width) * f.height * 4);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, f.width, f.height, GL_RGBA, GL_UNSIGNED_BYTE, f.rgba.data());
        if (zen::Scene* now = zen::Director::getInstance()->getRunningScene()) now->setBarColor(bars);
        return f;
    }

    /// Inside the viewport (pixels from the bottom left) nothing is sentinel; outside it everything is.
    void checkCoverage(const Frame& f, const zen::Rect& vp, const std::string& name) {
        SCOPED_TRACE(name);
        const int vx = int(vp.origin.x), vy = int(vp.origin.y), vw = int(vp.size.width), vh = int(vp.size.height);
        int unpaintedRows = 0, firstRow = -1, unpaintedColumns = 0, firstColumn = -1, paintedBars = 0;
        std::vector<int> columnHits(f.width, 0);
        for (int y = 0; y < f.height; ++y) {
            bool rowHit = false;
            for (int x = 0; x < f.width; ++x) {
                const bool inside = x >= vx && x < vx + vw && y >= vy && y < vy + vh;
                const bool sentinel = f.isSentinel(x, y);
                if (inside && sentinel) {
                    rowHit = true;
                    ++columnHits[x];
                }
                if (!inside && !sentinel) ++paintedBars;
            }
            if (rowHit && ++unpaintedRows == 1) firstRow = f.height - 1 - y;
        }
        for (int x = 0; x < f.width; ++x)
            if (columnHits[x] && ++unpaintedColumns == 1) firstColumn = x;
        EXPECT_EQ(unpaintedRows, 0) << "rows with unpainted pixels, the first " << firstRow << " from the top";
        EXPECT_EQ(unpaintedColumns, 0) << "columns with unpainted pixels, the first " << firstColumn;
        EXPECT_EQ(paintedBars, 0) << "pixels drawn outside the visible area";
        save(f, name);
    }

    static void save(const Frame& f, const std::string& name) {
        const char* dir = std::getenv("ZORVANE_SHAPES_DIR");
        if (!dir || !*dir) return;
        zen::Image image;
        image.width = f.width;
        image.height = f.height;
        image.rgba.resize(f.rgba.size());
        const size_t row = size_t(f.width) * 4;
        for (int y = 0; y < f.height; ++y) std::memcpy(&image.rgba[row * y], &f.rgba[row * (f.height - 1 - y)], row);
        for (size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
        image.savePNG(std::string(dir) + "/" + name + ".png");
    }
};

class WindowShapesTest : public ShapeCheck, public ::testing::WithParamInterface<Shape> {
protected:
    HelloWorld* start() {
        gameplay::GameOptions o;
        o.render = true;
        o.frameWidth = GetParam().frameWidth;
        o.frameHeight = GetParam().frameHeight;
        return startGame(o);
    }
    void checkCoverage(const Frame& f, const std::string& state) {
        const Shape& s = GetParam();
        ShapeCheck::checkCoverage(f, zen::Rect(float(s.vpX), float(s.vpY), float(s.vpW), float(s.vpH)),
                                  std::string(s.name) + "-" + state);
    }

    template <class Pred>
    bool stepUntil(Pred done, int frames = 240) {
        for (int i = 0; i < frames && !done(); ++i) step();
        return done();
    }
};

TEST_P(WindowShapesTest, TheViewportAndTouchesFollowTheWindowShape) {
    HelloWorld* g = start();
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    const Shape& s = GetParam();
    zen::GLView* view = zen::Director::getInstance()->getOpenGLView();
    EXPECT_FLOAT_EQ(view->getVisibleSize().width, 2048);
    EXPECT_NEAR(view->getVisibleSize().height, s.visibleHeight, 0.5f);
    EXPECT_EQ(g->screenSize, view->getVisibleSize());
    const zen::Rect vp = view->getViewportRect();
    EXPECT_EQ(vp, zen::Rect(float(s.vpX), float(s.vpY), float(s.vpW), float(s.vpH)));

    // Window pixels count from the top left; points from the bottom left of the visible area.
    const float top = float(s.frameHeight - s.vpY - s.vpH);
    struct Case {
        float px, py, x, y;
    };
    const Case cases[] = {
        {float(s.vpX), top + s.vpH, 0, 0},                                      // bottom left corner
        {float(s.vpX + s.vpW), top, 2048, s.visibleHeight},                     // top right corner
        {s.vpX + s.vpW / 2.0f, top + s.vpH / 2.0f, 1024, s.visibleHeight / 2},  // centre
        {0, 0, 0, s.visibleHeight},                            // the frame's corner: on a bar it is clamped
        {float(s.frameWidth), float(s.frameHeight), 2048, 0},  // and the opposite one
    };
    for (const Case& c : cases) {
        const zen::Vec2 p = view->pixelToPoint(c.px, c.py);
        EXPECT_NEAR(p.x, c.x, 2.0f) << "pixel " << c.px << "," << c.py;
        EXPECT_NEAR(p.y, c.y, 2.0f) << "pixel " << c.px << "," << c.py;
    }
}

/// A node's box in world points.
zen::Rect worldBox(const zen::Node* n) {
    const zen::Size size = n->getContentSize();
    const zen::Vec2 a = n->convertToWorldSpace(zen::Vec2(0, 0)),
                    b = n->convertToWorldSpace(zen::Vec2(size.width, size.height));
    return zen::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

bool inside(const zen::Rect& r, const zen::Rect& area) {
    return r.getMinX() >= area.getMinX() - 0.5f && r.getMaxX() <= area.getMaxX() + 0.5f &&
           r.getMinY() >= area.getMinY() - 0.5f && r.getMaxY() <= area.getMaxY() + 0.5f;
}

TEST_P(WindowShapesTest, HudAndGameOverPiecesStayOnScreenAndApart) {
    HelloWorld* g = start();
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    const zen::Rect screen(0, 0, g->screenSize.width, g->screenSize.height);

    // The heads-up display: every piece on the screen, none over another.
    struct Piece {
        const char* name;
        zen::Rect box;
    };
    std::vector<Piece> hud = {{"score", worldBox(g->scoreLabel)},
                              {"retry", worldBox(driver().findNode("retry"))},
                              {"pause", worldBox(driver().findNode("pause"))},
                              {"power-ups", worldBox(driver().findNode("powerupsPanel"))},
                              {"life 1", worldBox(g->lifeIcon1)},
                              {"life 2", worldBox(g->lifeIcon2)},
                              {"life 3", worldBox(g->lifeIcon3)}};
    for (size_t i = 0; i < hud.size(); ++i) {
        EXPECT_TRUE(inside(hud[i].box, screen)) << hud[i].name << " leaves the screen";
        for (size_t j = i + 1; j < hud.size(); ++j)
            EXPECT_FALSE(hud[i].box.intersectsRect(hud[j].box)) << hud[i].name << " overlaps " << hud[j].name;
    }

    // The game-over page: the coin balance clear of the page's framed panel, the buttons on the
    // page, and the page with its dim strips covering the whole screen.
    g->gameStopped = true;
    g->displayGameOverScreen();
    zen::Node* page = driver().findNode("gameOverPage");
    ASSERT_NE(page, nullptr);
    const zen::Rect pageBox = worldBox(page);
    EXPECT_TRUE(inside(pageBox, screen));
    const zen::Vec2 panelLow = page->convertToWorldSpace(zen::Vec2(180, 90));
    const zen::Vec2 panelHigh = page->convertToWorldSpace(zen::Vec2(1868, 1446));
    const zen::Rect panel(panelLow.x, panelLow.y, panelHigh.x - panelLow.x, panelHigh.y - panelLow.y);
    zen::Node* coins = nullptr;
    for (zen::Node* child : g->backgroundSprite->getChildren())
        if (child->getChildrenCount() > 0 && dynamic_cast<AnimatedLetterLabel*>(child->getChildren()[0].get()))
            coins = child;
    ASSERT_NE(coins, nullptr);
    EXPECT_TRUE(inside(worldBox(coins), screen));
    EXPECT_FALSE(worldBox(coins).intersectsRect(panel)) << "the coin balance overlaps the page's frame";
    for (const char* name : {"home", "retry", "powerups", "share"}) {
        zen::Node* button = nullptr;
        for (zen::Node* n : driver().findNodes(name))
            if (n->getParent() && n->getParent()->getName() == "gameOverMenu") button = n;
        ASSERT_NE(button, nullptr) << name;
        EXPECT_TRUE(inside(worldBox(button), pageBox)) << name << " is off the page";
    }
    float covered = pageBox.size.width * pageBox.size.height;
    for (zen::Node* strip : driver().findNodes("gameOverDim"))
        covered += worldBox(strip).size.width * worldBox(strip).size.height;
    EXPECT_NEAR(covered, screen.size.width * screen.size.height, 0.002f * screen.size.width * screen.size.height)
        << "the page and its dim strips leave part of the screen undimmed";
    EXPECT_FALSE(g->messageLabel->isVisible()) << "a second title behind the page";
}

TEST_P(WindowShapesTest, PlayPauseRevivalAndGameOverCoverTheVisibleArea) {
    HelloWorld* g = start();
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    parkBall(g);  // nothing ends the climb early

    // Climbing: backgrounds pass and are swapped; the screen's top stays covered in every frame.
    holdBoth();
    const Shape& s = GetParam();
    int firstGap = -1;
    for (int i = 0; i < 240; ++i) {
        const Frame f = drawFrame();
        bool gap = false;
        const int rows = i % 8 == 0 ? s.vpH : 24;  // the top rows every frame, everything now and then
        for (int y = s.vpY + s.vpH - rows; y < s.vpY + s.vpH && !gap; ++y)
            for (int x = s.vpX; x < s.vpX + s.vpW && !gap; ++x) gap = f.isSentinel(x, y);
        if (gap && firstGap < 0) {
            firstGap = i;
            checkCoverage(f, "climb");
        }
    }
    EXPECT_EQ(firstGap, -1) << "a climbing frame left part of the screen unpainted";
    releaseBoth();
    checkCoverage(drawFrame(), "play");

    g->pauseGame();
    ASSERT_TRUE(stepUntil([&] { return driver().findNode("pauseMenu") != nullptr; }));
    advanceSeconds(0.5f);
    checkCoverage(drawFrame(), "pause");
    g->resumeGame();
    step();

    PluginServices::vungle().setBackend(std::make_unique<ReadyAds>());
    g->lives = 1;
    g->score = 1234;
    g->decreaseLife();
    ASSERT_TRUE(stepUntil([&] { return driver().findNode("revive") != nullptr; }));
    advanceSeconds(0.5f);
    EXPECT_NE(driver().findNode("watchAd"), nullptr);
    checkCoverage(drawFrame(), "revival");
    PluginServices::vungle().setBackend(nullptr);

    g->hideRevivalScreen();
    advanceSeconds(1.5f);
    ASSERT_NE(driver().findNode("gameOverMenu"), nullptr);
    checkCoverage(drawFrame(), "gameover");
}

INSTANTIATE_TEST_SUITE_P(Shapes, WindowShapesTest, ::testing::ValuesIn(kShapes),
                         [](const ::testing::TestParamInfo<Shape>& tested) { return std::string(tested.param.name); });

}  // namespace

namespace {

// A window resized while playing: the frame keeps showing the area the game was laid out for,
// fitted to the new shape with bars, and touches follow; the next game is laid out for the new shape.
class WindowResizeTest : public ShapeCheck {};

TEST_F(WindowResizeTest, AResizedWindowShowsTheRunningGameWholeAndTheNextOneFitsTheNewShape) {
    gameplay::GameOptions o;
    o.render = true;
    HelloWorld* g = startGame(o);
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    ASSERT_NE(window, nullptr);
    zen::GLView* view = zen::Director::getInstance()->getOpenGLView();
    // Smaller than the first frame: the offscreen surface keeps its size and the frame is its corner.
    struct Case {
        const char* name;
        int width, height;
        float visibleHeight;  // what a game built now lays out for
        zen::Rect viewport;   // where the running game (laid out for 1536) lands
    } cases[] = {
        {"64x27", 1024, 432, 864, zen::Rect(224, 0, 576, 432)},
        {"taller", 800, 768, 1536, zen::Rect(0, 84, 800, 600)},
        {"4x3", 1024, 768, 1536, zen::Rect(0, 0, 1024, 768)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SDL_SetWindowSize(window, c.width, c.height);
        step();  // the resize event is pumped
        ASSERT_EQ(frameSize(), zen::Size(float(c.width), float(c.height))) << "the offscreen window cannot resize";
        EXPECT_NEAR(view->getVisibleSize().height, c.visibleHeight, 0.5f);
        EXPECT_EQ(view->getShownSize(), g->screenSize);
        EXPECT_EQ(view->getViewportRect(), c.viewport);
        const zen::Vec2 centre = view->pixelToPoint(c.viewport.origin.x + c.viewport.size.width / 2,
                                                    c.height - c.viewport.origin.y - c.viewport.size.height / 2);
        EXPECT_NEAR(centre.x, 1024, 2);
        EXPECT_NEAR(centre.y, 768, 2);
        checkCoverage(drawFrame(), c.viewport, std::string("resized-") + c.name);
    }

    // The next game, built on a 64:27 window, is laid out for it and fills it.
    SDL_SetWindowSize(window, 1024, 432);
    step();
    g->restart();
    for (int i = 0; i < 120 && (game() == g || !game() || !game()->world); ++i) step();
    HelloWorld* next = game();
    ASSERT_NE(next, g);
    ASSERT_NE(next, nullptr);
    EXPECT_FLOAT_EQ(next->screenSize.height, 864);
    EXPECT_EQ(view->getViewportRect(), zen::Rect(0, 0, 1024, 432));
    checkCoverage(drawFrame(), zen::Rect(0, 0, 1024, 432), "resized-next");
}

}  // namespace
