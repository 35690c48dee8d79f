// The power-up shop: its pages (always one "Menu"), the purchase rule (an equal balance is enough,
// a refusal changes nothing), the badge and coin displays, click sounds, the back key, and packs the
// data file does not price.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <thread>

#include "ShopScenesFixture.h"
#include "engine/particle/ParticleSystem.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Sprite.h"

namespace {

using shoptest::SceneSetup;

class PowerUpShopTest : public shoptest::ShopScenesFixture {
protected:
    /// The buy button of a pack (the pack picture carries the same name).
    zen::MenuItemImage* buyButton(const std::string& key) {
        // Several nodes can carry the key, so the match is by type and then by the "Buy.PNG"
        // picture. A page change replaces the buttons, so look the button up again instead of
        // keeping the pointer.
        for (zen::Node* node : driver().findNodes(key))
            if (auto* item = dynamic_cast<zen::MenuItemImage*>(node))
                if (auto* normal = dynamic_cast<zen::Sprite*>(item->getNormalImage()))
                    if (normal->getFrameName() == "Buy.PNG") return item;
        return nullptr;
    }
    // Relies on the label being the plate's first child. A missing plate, a plate without children
    // and a first child of another type all give "", which no expected count equals.
    std::string badge(const char* name) {
        zen::Node* plate = driver().findNode(name);
        if (!plate || plate->getChildren().empty()) return "";
        auto* label = dynamic_cast<zen::Label*>(plate->getChildren().front().get());
        return label ? label->getString() : "";
    }
    // Gives the text as shown, which can differ from the balance: a stored 100000000 can read
    // "99999999+".
    std::string coinLabel() {
        auto* label = driver().find<zen::Label>("coinLabel");
        return label ? label->getString() : "";
    }
    // Counts direct children of the shop only. A result of 2 would mean that a page change added
    // its menu without removing the old one.
    int menusNamedMenu() {
        int n = 0;
        for (zen::Node* child : shop()->getChildren()) n += child->getName() == "Menu";
        return n;
    }
};

// The boundary of the purchase rule: 1000 coins against a price of 1000 leaves 0, and 3 magnets
// plus the pack's 5 make 8. The stored values, the shop's own balance and the labels are checked
// separately, since each could lag behind the others.
TEST_F(PowerUpShopTest, BuyingWithExactlyThePriceLeavesNoCoinsAndAddsThePack) {
    if (!bootShop({{{"TotalEarnedCoins", 1000}, {"TotalEarnedMagnets", 3}}})) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(shop(), nullptr);
    EXPECT_EQ(coinLabel(), "1000");
    EXPECT_EQ(badge("magnetBadge"), "3");
    EXPECT_EQ(badge("revivalBadge"), "999+");
    ASSERT_TRUE(driver().pressButton("Magnet"));
    EXPECT_EQ(shop()->page(), Inventory::Page::Magnet);
    // Drops the click made by opening the page, so the counts below belong to the buy alone.
    driver().clearRecords();
    tapNode(buyButton("magnets5"));  // "magnets5" costs 1000 in the shipped file
    EXPECT_EQ(store().getIntegerForKey("TotalEarnedCoins"), 0);
    EXPECT_EQ(store().getIntegerForKey("TotalEarnedMagnets"), 8);
    EXPECT_EQ(shop()->coinBalance(), 0);
    EXPECT_EQ(coinLabel(), "0");
    EXPECT_EQ(badge("magnetBadge"), "8");
    EXPECT_EQ(boxes(),
              (std::vector<std::pair<std::string, std::string>>{{"Success", "Your purchase was successful."}}));
    EXPECT_EQ(effectCount("preview.mp3"), 1);
    EXPECT_EQ(effectCount("OnEquipmentEarned.mp3"), 1);
    // The buy's sparkle over the pack.
    auto* effect = dynamic_cast<zen::ParticleSystem*>(shop()->getChildren().back().get());
    // The sparkle must be the shop's newest child. Any other type there makes the cast null, and
    // the assert stops the test before it is used.
    ASSERT_NE(effect, nullptr);
    EXPECT_FLOAT_EQ(effect->getPositionX(), buyButton("magnets5")->getPositionX());
    EXPECT_FLOAT_EQ(effect->getPositionY(), 0.65f * zen::Director::getInstance()->getVisibleSize().height);
    EXPECT_EQ(effect->getLocalZOrder(), 2);

    // Nothing left to pay with: the next buy is refused and changes nothing.
    closeMessageBoxes();
    driver().clearRecords();
    tapNode(buyButton("magnets5"));
    EXPECT_EQ(store().getIntegerForKey("TotalEarnedCoins"), 0);
    EXPECT_EQ(store().getIntegerForKey("TotalEarnedMagnets"), 8);
    EXPECT_EQ(badge("magnetBadge"), "8");
    EXPECT_EQ(coinLabel(), "0");
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].first, "Failure");
    EXPECT_EQ(boxes()[0].second,
              "You do not have sufficient amount of coins to make this purchase. Try buying coins first.");
    // Exactly one of the two outcome sounds may play: here the refusal's and not the success
    // sound.
    EXPECT_EQ(effectCount("InSufficientCoins.mp3"), 1);
    EXPECT_EQ(effectCount("OnEquipmentEarned.mp3"), 0);
}

// Another process holds the file's write lock: the purchase is made for the session but never
// confirmed as saved, the player is told once that progress is not saved, and pack and price reach
// the file together once the lock goes.
TEST_F(PowerUpShopTest, APurchaseTheFileCannotTakeYetIsNotConfirmedAsSavedAndLandsWholeLater) {
    if (!bootShop({{{"TotalEarnedCoins", 5000}, {"TotalEarnedMagnets", 3}}})) GTEST_SKIP() << "no offscreen GL context";
    sqlite3* other = nullptr;
    // A second connection to the same file plays the other process.
    ASSERT_EQ(sqlite3_open(store().getPath().c_str(), &other), SQLITE_OK);
    // IMMEDIATE takes the write lock at once, where a plain BEGIN would wait for the first write.
    // The store can then not write, while this connection can still read.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    // Reads what the file holds, past the store's session values. A key without a row gives -1,
    // which cannot be mistaken for a real count.
    auto inFile = [&](const char* key) {
        sqlite3_stmt* q = nullptr;
        sqlite3_prepare_v2(other, "SELECT value FROM settings WHERE key = ?1", -1, &q, nullptr);
        sqlite3_bind_text(q, 1, key, -1, SQLITE_STATIC);
        const int value = sqlite3_step(q) == SQLITE_ROW ? sqlite3_column_int(q, 0) : -1;
        sqlite3_finalize(q);
        return value;
    };
    ASSERT_TRUE(driver().pressButton("Magnet"));
    driver().clearRecords();
    tapNode(buyButton("magnets5"));
    // The session moves on to 4000 coins and 8 magnets, while the file must still hold 5000 and 3.
    EXPECT_EQ(store().getIntegerForKey("TotalEarnedCoins"), 4000);
    EXPECT_EQ(badge("magnetBadge"), "8");
    // The general notice comes first, then the purchase's own box, which is told apart by the word
    // "purchase" in its text.
    ASSERT_EQ(boxes().size(), 2u);
    EXPECT_EQ(boxes()[0].first, "Not Saved");
    EXPECT_EQ(boxes()[1].first, "Not Saved");
    EXPECT_NE(boxes()[1].second.find("purchase"), std::string::npos) << boxes()[1].second;
    EXPECT_EQ(inFile("TotalEarnedCoins"), 5000);
    EXPECT_EQ(inFile("TotalEarnedMagnets"), 3);

    // A second purchase while it lasts: its box only, the notice is not repeated.
    closeMessageBoxes();
    driver().clearRecords();
    tapNode(buyButton("magnets5"));
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].first, "Not Saved");

    // Frees the lock. The other connection changed nothing, so the file still has its old values
    // at this point.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    // The wait is in real time, not in driven frames; the single frame after it must be enough for
    // the store to have written.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    driver().advance(kFrame);
    EXPECT_TRUE(store().isSaving());
    // Both purchases have landed: 5000 - 2 * 1000 = 3000 coins and 3 + 2 * 5 = 13 magnets. One
    // value without the other would mean that a purchase was split.
    EXPECT_EQ(inFile("TotalEarnedCoins"), 3000);
    EXPECT_EQ(inFile("TotalEarnedMagnets"), 13);
    // Closed last, because inFile reads through this connection.
    sqlite3_close(other);
}

TEST_F(PowerUpShopTest, ACountPastNineHundredNinetyNineIsStoredWholeAndShownAsNineNineNinePlus) {
    // One count starts below the display limit and crosses it by a buy, 998 + 5 = 1003; the other
    // starts above it. Only the badge is cut short, the stored number is not.
    if (!bootShop({{{"TotalEarnedCoins", 5000}, {"TotalEarnedMagnets", 998}, {"TotalEarnedTezz", 1000}}}))
        GTEST_SKIP() << "no offscreen GL context";
    EXPECT_EQ(badge("magnetBadge"), "998");
    EXPECT_EQ(badge("tezzBadge"), "999+");
    shop()->onMagnetPressed();
    tapNode(buyButton("magnets5"));
    EXPECT_EQ(store().getIntegerForKey("TotalEarnedMagnets"), 1003);
    EXPECT_EQ(badge("magnetBadge"), "999+");
    EXPECT_EQ(store().getIntegerForKey("TotalEarnedCoins"), 4000);
}

TEST_F(PowerUpShopTest, ABalanceAboveEightNinesShowsNineNinesPlusAfterABuyButThePlainNumberAtFirst) {
    // After the 1500 for the pack the balance is 100000000, the first value above eight nines. The
    // count is 2 below the largest 32-bit int, so adding 5 would overflow unless it is held at the
    // limit.
    if (!bootShop({{{"TotalEarnedCoins", 100001500}, {"TotalEarnedTezz", 2147483645}}}))
        GTEST_SKIP() << "no offscreen GL context";
    // The same label shows a nine-digit number in full until the first buy rewrites it.
    EXPECT_EQ(coinLabel(), "100001500");
    shop()->onTezzPressed();
    tapNode(buyButton("tezz5"));  // 1500
    EXPECT_EQ(store().getIntegerForKey("TotalEarnedCoins"), 100000000);
    EXPECT_EQ(coinLabel(), "99999999+");
    // A count at the top of the range stays there instead of wrapping negative.
    EXPECT_EQ(store().getIntegerForKey("TotalEarnedTezz"), 2147483647);
}

TEST_F(PowerUpShopTest, EveryPageChangeRebuildsTheOneMenuWithAClickAndTheBackKeyStepsBack) {
    if (!bootShop()) GTEST_SKIP() << "no offscreen GL context";
    EXPECT_EQ(effectCount("preview.mp3"), 1);  // the construction's page
    // The loop must go out as music: played as an effect, it would not count as the background
    // track.
    EXPECT_EQ(effectCount("BackgroundLoop.mp3"), 0);
    ASSERT_FALSE(driver().audioCalls("playMusic").empty());
    EXPECT_EQ(driver().audioCalls("playMusic").back().file, "BackgroundLoop.mp3");
    EXPECT_EQ(menusNamedMenu(), 1);
    EXPECT_NE(driver().findNode("Magnet"), nullptr);

    // One page change: what to do, the page it must lead to, and node names that must and must not
    // be found afterwards.
    struct Step {
        std::function<void()> act;
        Inventory::Page page;
        std::vector<const char*> present, absent;
    };
    // The order matters, as each step starts on the page the one before it left: Main, Magnet,
    // Main, Tezz, Main. The way back is tried once with the button and once with the key.
    const std::vector<Step> steps = {
        {[&] { driver().pressButton("Magnet"); },
         Inventory::Page::Magnet,
         {"magnets5", "magnets10", "magnets15", "back"},
         {"Magnet", "Tezz", "tezz5", "TezzMiddleIcon"}},
        {[&] { driver().pressButton("back"); }, Inventory::Page::Main, {"Magnet", "Tezz"}, {"magnets5"}},
        {[&] { driver().pressButton("Tezz"); },
         Inventory::Page::Tezz,
         {"tezz5", "tezz10", "tezz15", "TezzMiddleIcon"},
         {"Magnet", "magnets5"}},
        {[&] { driver().pressKey(zen::KeyCode::Back); }, Inventory::Page::Main, {"Magnet", "Tezz"}, {"tezz5"}},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        // Without this the clicks would add up over the steps, and the check for exactly one would
        // fail from the second step on.
        driver().clearRecords();
        steps[i].act();
        driver().advance(kFrame);
        // The back key can also leave the shop, so the pointer is checked before the page is read.
        ASSERT_NE(shop(), nullptr);
        EXPECT_EQ(shop()->page(), steps[i].page);
        EXPECT_EQ(menusNamedMenu(), 1);
        EXPECT_EQ(effectCount("preview.mp3"), 1);
        for (const char* name : steps[i].present) EXPECT_NE(driver().findNode(name), nullptr) << name;
        for (const char* name : steps[i].absent) EXPECT_EQ(driver().findNode(name), nullptr) << name;
        // The heads-up display stays through every page.
        EXPECT_NE(driver().findNode("countsPanel"), nullptr);
        EXPECT_NE(driver().findNode("coinLabel"), nullptr);
    }

    // The back key on the main page leaves the shop.
    driver().clearRecords();
    driver().pressKey(zen::KeyCode::Back);
    driver().advance(kFrame);
    // On the main page the same key closes the shop, still with a single click.
    EXPECT_EQ(shop(), nullptr);
    EXPECT_EQ(effectCount("preview.mp3"), 1);
}

TEST_F(PowerUpShopTest, SoundOffKeepsEveryButtonSilent) {
    // With 0 coins the buy is refused, so the refusal sound is covered as well as the clicks.
    if (!bootShop({{{"TotalEarnedCoins", 0}}, {{"Music", "Music_Off"}}})) GTEST_SKIP() << "no offscreen GL context";
    shop()->onMagnetPressed();
    tapNode(buyButton("magnets10"));
    // The records were not cleared after the start, so this also covers the click of the first
    // page.
    EXPECT_TRUE(driver().audioCalls("playEffect").empty());
    EXPECT_TRUE(driver().audioCalls("playMusic").empty());
    EXPECT_EQ(boxes().size(), 1u);  // the refusal still shows
}

// A pack the data file does not price properly is not sold: no coins taken, nothing added.
TEST_F(PowerUpShopTest, APackWithoutASoundPriceIsNotSold) {
    // Each text spoils the price of "magnets5" in its own way: an unclosed brace, a file that
    // prices only another pack, a number in quotes, a value below zero and one that is not whole.
    const std::pair<std::string, const char*> files[] = {
        {"{\"magnets5\": 1000", "malformed"},
        {"{\"magnets10\": 1800}", "missing member"},
        {"{\"magnets5\": \"1000\"}", "price as a string"},
        {"{\"magnets5\": -1000}", "negative price"},
        {"{\"magnets5\": 0.5}", "fractional price"},
    };
    for (const auto& [text, why] : files) {
        SCOPED_TRACE(why);
        SceneSetup setup;
        // 5000 coins would cover the usual 1000, so a refusal here cannot come from the balance.
        setup.ints = {{"TotalEarnedCoins", 5000}, {"TotalEarnedMagnets", 3}};
        setup.inventoryText = text;
        if (!bootShop(setup)) GTEST_SKIP() << "no offscreen GL context";
        EXPECT_TRUE(driver().logged("inventory.json"));
        shop()->onMagnetPressed();
        // The price plate is named after the pack with "Price" added, and its label is the child
        // "price". It shows "--" in place of a number.
        auto* plate = driver().findNode("magnets5Price");
        ASSERT_NE(plate, nullptr);
        EXPECT_EQ(dynamic_cast<zen::Label*>(plate->getChildByName("price"))->getString(), "--");
        driver().clearRecords();
        tapNode(buyButton("magnets5"));
        EXPECT_EQ(store().getIntegerForKey("TotalEarnedCoins"), 5000);
        EXPECT_EQ(store().getIntegerForKey("TotalEarnedMagnets"), 3);
        EXPECT_EQ(coinLabel(), "5000");
        ASSERT_EQ(boxes().size(), 1u);
        EXPECT_EQ(boxes()[0].first, "Failure");
        EXPECT_EQ(effectCount("OnEquipmentEarned.mp3"), 0);
        // Ends this round's shop so that the next file is read by a fresh one. The test framework
        // calls TearDown once more after the last round, so it must stand being called twice.
        TearDown();
    }
}

}  // namespace
