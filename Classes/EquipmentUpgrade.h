// EquipmentUpgrade — browse the balls or boards one at a time, buy locked ones with
// coins and choose the one used in play. "equipmentType" ("ball" / "board") says which.
//
// The page opens on the item in use ("SelectedBall" / "SelectedBoard"); the selection changes only
// by scrolling onto an owned item or by buying one, so a player who only looks keeps their choice.
#pragma once

#include <string>

#include "InventoryData.h"
#include "ShareListener.h"
#include "StoredKeys.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

class EquipmentUpgrade : public zen::Layer, public ShareListener {
public:
    static zen::Scene* createScene();
    static EquipmentUpgrade* create();
    EquipmentUpgrade();
    ~EquipmentUpgrade() override;

    bool init() override;
    /// Background, base and the item picture (opening on the item in play).
    void addPictures();
    /// Coin balance, price and the selection marker.
    void addLabels();
    /// Browse, unlock, back and share buttons, and the leaves.
    void addButtons();

    virtual void onBackPressed();
    virtual void scrollLeft();
    virtual void scrollRight();
    virtual void onPurchase(zen::Ref* sender);

    void onCaptureScreen(zen::Ref* sender);
    void afterCaptureScreen(bool succeeded, const std::string& path);
    void onDialogPhoto(zen::Ref* sender);

    // What the page shows (for the host's dump and tests).
    int currentItem() const { return current; }
    bool showsBalls() const { return equipmentType != "board"; }
    int coinBalance() const { return coins; }
    zen::Sprite* getItemSprite() const { return itemSprite; }
    const std::string& lastCapturePath() const { return capturePath; }

private:
    int lastItem() const { return showsBalls() ? Game::ballCount() : Game::boardCount(); }
    /// The stored choice and the owned flags of the shown list.
    const Keys::IntKey& selectedKey() const { return showsBalls() ? Keys::SelectedBall : Keys::SelectedBoard; }
    const Keys::NumberedKey& ownedKey() const { return showsBalls() ? Keys::Ball : Keys::Board; }
    void reopenPhotoDialog() override { onDialogPhoto(nullptr); }
    bool owned(int n) const;
    std::optional<int> price(int n) const;
    /// Puts item `current` on the page: picture, motion, marker, unlock button and price.
    void showCurrentItem();
    void startBallMotion();
    void startBoardMotion();
    void addBoardSevenWings();
    /// One step towards higher (+1) or lower (-1) numbers.
    void scrollBy(int step);

    zen::Size visibleSize;
    float fit = 1;
    std::string equipmentType;
    int current = 1;
    int coins = 0;
    InventoryData inventory;
    std::string resolution;
    zen::Sprite* itemSprite = nullptr;
    zen::Sprite* baseSprite = nullptr;
    zen::Sprite* markerSprite = nullptr;
    zen::MenuItemImage* unlockButton = nullptr;
    zen::Label* coinLabel = nullptr;
    zen::Label* priceLabel = nullptr;
    std::string capturePath;

    /// Guards captures that finish after the scene has gone.
    static EquipmentUpgrade* liveScene;
    unsigned generation = 0;
};
