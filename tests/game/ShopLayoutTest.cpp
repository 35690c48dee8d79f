// The shop's and the equipment scene's pages on screens from 21:9 to portrait: every button and
// display lies inside the visible area and none covers another; the background covers the screen.
#include <gtest/gtest.h>

#include <algorithm>

#include "ShopScenesFixture.h"
#include "engine/scene/Menu.h"

namespace {

struct Box {
    std::string name;
    float x0, y0, x1, y1;
};

// Takes the smallest upright rectangle around the node's four transformed corners, so scale,
// anchor and flips are included. A rotated node gets a box larger than its own rectangle, which
// makes the overlap check stricter.
Box worldBox(const zen::Node& node, const std::string& name) {
    const zen::Size s = node.getContentSize();
    const zen::Vec2 corners[4] = {
        node.convertToWorldSpace(zen::Vec2(0, 0)), node.convertToWorldSpace(zen::Vec2(s.width, 0)),
        node.convertToWorldSpace(zen::Vec2(0, s.height)), node.convertToWorldSpace(zen::Vec2(s.width, s.height))};
    Box b{name, corners[0].x, corners[0].y, corners[0].x, corners[0].y};
    for (const zen::Vec2& c : corners) {
        b.x0 = std::min(b.x0, c.x);
        b.y0 = std::min(b.y0, c.y);
        b.x1 = std::max(b.x1, c.x);
        b.y1 = std::max(b.y1, c.y);
    }
    return b;
}

bool overlap(const Box& a, const Box& b) {
    return a.x0 < b.x1 - 0.5f && b.x0 < a.x1 - 0.5f && a.y0 < b.y1 - 0.5f && b.y0 < a.y1 - 0.5f;
}

// Boots a shop or equipment scene at the frame size given as (width, height) and measures it. A
// failing ASSERT inside the helper leaves only the helper, so the test carries on with its next
// page.
class ShopLayoutTest : public shoptest::ShopScenesFixture, public ::testing::WithParamInterface<std::pair<int, int>> {
protected:
    /// The visible menu items of the page and the named displays, checked against each other.
    void expectApartAndOnScreen(zen::Node* layer, const std::vector<std::string>& displays,
                                const std::vector<std::pair<std::string, std::string>>& allowed) {
        // Only the size is used below, so the visible area is taken to begin at world position (0,
        // 0).
        const zen::Size visible = zen::Director::getInstance()->getVisibleSize();
        std::vector<Box> boxes;
        auto* menu = layer->getChildByName("Menu");
        ASSERT_NE(menu, nullptr);
        for (zen::Node* item : menu->getChildren())
            if (item->isVisible()) boxes.push_back(worldBox(*item, item->getName()));
        for (const std::string& name : displays) {
            zen::Node* node = driver().findNode(name);
            ASSERT_NE(node, nullptr) << name;
            if (name == "coinLabel") node = node->getParent();  // the display around it
            boxes.push_back(worldBox(*node, name));
        }
        for (const Box& b : boxes) {
            EXPECT_GE(b.x0, -0.5f) << b.name;
            EXPECT_GE(b.y0, -0.5f) << b.name;
            EXPECT_LE(b.x1, visible.width + 0.5f) << b.name;
            EXPECT_LE(b.y1, visible.height + 0.5f) << b.name;
        }
        // Pairs match in either order, since the loop below meets each pair once, in whichever
        // order the boxes were gathered.
        auto isAllowed = [&](const std::string& a, const std::string& b) {
            for (const auto& [p, q] : allowed)
                if ((a == p && b == q) || (a == q && b == p)) return true;
            return false;
        };
        for (size_t i = 0; i < boxes.size(); ++i)
            for (size_t j = i + 1; j < boxes.size(); ++j) {
                if (!isAllowed(boxes[i].name, boxes[j].name)) {
                    EXPECT_FALSE(overlap(boxes[i], boxes[j])) << boxes[i].name << " covers " << boxes[j].name;
                }
            }

        // The reverse of the check on the boxes: the background must reach or pass each screen
        // edge, with half a unit of tolerance.
        zen::Node* background = driver().findNode("background");
        ASSERT_NE(background, nullptr);
        const Box bg = worldBox(*background, "background");
        EXPECT_LE(bg.x0, 0.5f);
        EXPECT_LE(bg.y0, 0.5f);
        EXPECT_GE(bg.x1, visible.width - 0.5f);
        EXPECT_GE(bg.y1, visible.height - 0.5f);
    }
};

TEST_P(ShopLayoutTest, ShopPagesFitTheScreen) {
    shoptest::SceneSetup setup;
    setup.frameWidth = GetParam().first;
    setup.frameHeight = GetParam().second;
    if (!bootShop(setup)) GTEST_SKIP() << "no offscreen GL context";
    const std::vector<std::string> hud = {"countsPanel", "coinLabel"};
    {
        SCOPED_TRACE("main page");
        expectApartAndOnScreen(shop(), hud, {});
    }
    // The handlers are called directly, magnet first and then Tezz from there, with one frame run
    // before each measurement.
    for (int page = 0; page < 2; ++page) {
        SCOPED_TRACE(page == 0 ? "magnet page" : "Tezz page");
        page == 0 ? shop()->onMagnetPressed() : shop()->onTezzPressed();
        driver().advance(kFrame);
        expectApartAndOnScreen(shop(), hud, {});
    }
}

TEST_P(ShopLayoutTest, EquipmentPageFitsTheScreen) {
    shoptest::SceneSetup setup;
    setup.frameWidth = GetParam().first;
    setup.frameHeight = GetParam().second;
    setup.ints = {{"SelectedBall", 2}};  // a locked ball: the unlock button and the price show
    if (!bootEquipment("ball", setup)) GTEST_SKIP() << "no offscreen GL context";
    // The helper skips hidden items, so without this check a hidden unlock button would pass
    // unnoticed.
    ASSERT_TRUE(driver().findNode("unlock")->isVisible());
    // The unlock button stands on the base by design.
    expectApartAndOnScreen(equipment(), {"coinLabel", "marker", "base", "price"}, {{"unlock", "base"}});
}

TEST_P(ShopLayoutTest, BoardPagesFitTheScreenWithTheBoardClearOfThePrice) {
    struct Case {
        int board;
        bool owned;
    };
    for (const Case c : {Case{7, true}, Case{8, false}}) {  // the winged board; the animated one, locked
        SCOPED_TRACE(c.board);
        shoptest::SceneSetup setup;
        setup.frameWidth = GetParam().first;
        setup.frameHeight = GetParam().second;
        setup.ints = {{"SelectedBoard", c.board}};
        // Ownership is a setting such as Board_7 = 1; board 8 gets none and counts as locked, so
        // its price is measured too.
        if (c.owned) setup.ints["Board_" + std::to_string(c.board)] = 1;
        if (!bootEquipment("board", setup)) GTEST_SKIP() << "no offscreen GL context";
        ASSERT_EQ(equipment()->currentItem(), c.board);
        std::vector<std::string> displays = {"coinLabel", "marker", "base", "item"};
        if (!c.owned) displays.push_back("price");
        expectApartAndOnScreen(equipment(), displays, {{"unlock", "base"}});
        // Ends this scene before the loop boots the next one. GoogleTest calls TearDown again
        // after the test body, so it has to bear a repeated call.
        TearDown();
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, ShopLayoutTest,
                         ::testing::Values(std::make_pair(1024, 768), std::make_pair(1280, 720),
                                           std::make_pair(1720, 720), std::make_pair(768, 1024)),
                         [](const ::testing::TestParamInfo<std::pair<int, int>>& tested) {
                             // Names of parameterized tests may hold only letters, digits and
                             // underscores, so the size is joined with an x, as in 1720x720.
                             return std::to_string(tested.param.first) + "x" + std::to_string(tested.param.second);
                         });

}  // namespace
