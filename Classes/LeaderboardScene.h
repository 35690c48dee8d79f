// LeaderboardScene — the global board: the top ten and the page around the player, for all boards
// or the player's board, today, this week or of all time. Drawn like the other menus (the menu
// picture, the game's font, a back button). Without a reachable server it shows the local board
// and one line saying why.
#pragma once

#include <string>

#include "OnlineScores.h"
#include "engine/scene/Scene.h"

namespace zen {
class Label;
}

class LeaderboardScene : public zen::Layer {
public:
    static zen::Scene* createScene();
    static LeaderboardScene* create();
    ~LeaderboardScene() override;
    bool init() override;

    /// Shows a board's rows (called with the backend's answer).
    virtual void showBoard(const OnlineScores::Board& board);
    /// Asks for the chosen board kind and period.
    virtual void requestBoard();

private:
    void buildChoices();
    void buildColumns();
    void goBack();
    zen::Label* makeLabel(const std::string& text, float size, const std::string& name);

    OnlineScores::BoardRequest request_;
    zen::Label* status_ = nullptr;
    zen::Label* topColumn_ = nullptr;
    zen::Label* aroundColumn_ = nullptr;
    zen::Label* choice_ = nullptr;
};
