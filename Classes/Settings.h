// Settings — the best score, a reset of progress (with a confirmation), the player's name for the
// leaderboard, the music and sound levels, fullscreen, the controls, and the way to the credits.
#pragma once

#include <vector>

#include "engine/input/KeyCode.h"
#include "engine/scene/Button.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"

class Settings : public zen::Layer {
public:
    static zen::Scene* createScene();
    static Settings* create();

    bool init() override;

    /// Back button and back key: the main menu.
    virtual void onBackPressed();

    /// A push button's touch: only an ended touch acts, by the button's title ("Reset", "Name", "About").
    void buttonTouched(zen::Ref* sender, zen::Button::TouchEventType type);
    /// "Yes" on the reset alert: the tutorial runs again and the best score is 0; nothing else changes.
    void confirmReset();
    /// Closes the reset alert and lets the push buttons take touches again.
    void hideAlertView();

    zen::Size visibleSize;
    std::vector<zen::Button*> settingsButtons;
    zen::Label* bestScoreLabel = nullptr;
    /// The leaderboard name ("PlayerName"); the "Name" button opens a keyboard on the screen for it.
    zen::Label* playerNameLabel = nullptr;

protected:
    void setButtonsEnabled(bool enabled);
    void showResetAlert();
    void showPlayerName(float scale);
    static std::string nameText();
    // Pieces of the page, in their order.
    void addPushButtons(float scale);
    void addBestScore(float scale);
    void addPlayerControls(float scale);
    void addControlsHelp(float scale);
    static std::string fullscreenText();
};
