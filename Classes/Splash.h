// Splash — the maker's logo with its swelling caption and jingle, then the game's title picture,
// then the main menu. A tap or a key skips ahead to the menu.
#pragma once

#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

class Splash : public zen::Layer {
public:
    /// A new scene holding one new Splash.
    static zen::Scene* createScene();
    static Splash* create();

    bool init() override;

    /// Replaces the running scene with the main menu (once: later calls do nothing).
    virtual void goToMenuScene();
    /// The logo and caption give way to the title picture.
    virtual void changeSprite();
    /// The maker's jingle.
    virtual void playSoundEffect();

    /// The frame (in pixels) is wider than 4:3: the title picture's wide variant fits it.
    static bool isWideFrame(const zen::Size& framePixels);

    zen::Size visibleSize;
    zen::Sprite* background = nullptr;
    zen::Sprite* logo = nullptr;

protected:
    bool leaving_ = false;
    unsigned jingleId_ = 0;  ///< the maker's jingle while it may still play
};
