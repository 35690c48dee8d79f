// Inventory — the power-up shop: coins buy packs of magnets and Tezz boosts. A main page with one
// button per power-up, one page per power-up with its three packs, and a heads-up display of the
// coin balance and the counts that stays while the pages change.
#pragma once

#include <array>
#include <string>

#include "InventoryData.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"

namespace zen {
class Ref;
}

class Inventory : public zen::Layer {
public:
    static zen::Scene* createScene();
    static Inventory* create();

    bool init() override;

    virtual void onMagnetPressed();
    virtual void onTezzPressed();
    virtual void onBackPressed();
    virtual void addMainInventoryMenu();
    virtual void onPurchase(zen::Ref* sender);

    /// Which page shows.
    enum class Page { Main, Magnet, Tezz };
    Page page() const { return page_; }
    int coinBalance() const { return coins; }

    /// Power-up button scale on frames whose shape is not 4:3.
    static constexpr float kButtonScale = 0.73f;

private:
    /// One pack page: the three pack pictures, the power-up's pack key prefix ("magnets" / "tezz")
    /// and its sheet.
    void addPackPage(const std::array<const char*, 3>& pictures, const char* packKey, const char* sheet);

    zen::Size visibleSize;
    float frameAspectRatio = 0;
    float referenceAspectRatio = 2048.0f / 1536.0f;
    float fit = 1;  ///< scale of the pictures on a low screen
    InventoryData inventory;
    int coins = 0;
    std::string resolution;
    zen::Label* coinLabel = nullptr;
    zen::Label* magnetCountLabel = nullptr;
    zen::Label* tezzCountLabel = nullptr;
    zen::Label* revivalCountLabel = nullptr;
    Page page_ = Page::Main;
};
