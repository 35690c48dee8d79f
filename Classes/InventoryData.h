// InventoryData — the shop's data file "inventory.json": coin prices of the power-up packs, balls and
// boards, and the five tuning members of each board.
//
// The file is read once per scene and every member the game uses is checked when it is read. A
// missing, malformed or wrong-typed member logs one line naming the file and the member and leaves
// that entry unavailable: an item without a valid price is not for sale (never free), and a board
// whose tuning is incomplete is not for sale either. A missing or unreadable file logs one line and
// leaves everything unavailable.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "GameTables.h"

class InventoryData {
public:
    static constexpr const char* kFile = "inventory.json";

    /// Tuning of one board (the gameplay scene's factors).
    struct BoardTuning {
        float rotationFactor = 0;
        int initialDistanceFactor = 0;
        int maximumDistanceFactor = 0;
        float distanceIncreaseFactor = 0;
        int exhaustDistance = 0;
    };

    /// Reads `file` from the asset search path.
    static InventoryData load(const std::string& file = kFile);
    /// Reads the file's text; `file` names it in log lines.
    static InventoryData parse(const std::string& text, const std::string& file = kFile);

    /// Price of a pack by its key ("magnets5" ... "tezz15"); empty when not for sale.
    std::optional<int> packPrice(const std::string& packKey) const;
    /// Price of ball n (1 to Game::ballCount()) / board n (1 to Game::boardCount()); empty when not for
    /// sale (a board also needs its tuning).
    std::optional<int> ballPrice(int n) const;
    std::optional<int> boardPrice(int n) const;
    /// Board n's tuning; empty when a member is missing or wrong.
    std::optional<BoardTuning> boardTuning(int n) const;

private:
    static constexpr int kPacks = 6;
    std::array<std::optional<int>, kPacks> packs_{};
    // Indexed by item number; entry 0 is unused.
    std::vector<std::optional<int>> balls_ = std::vector<std::optional<int>>(Game::ballCount() + 1);
    std::vector<std::optional<int>> boards_ = std::vector<std::optional<int>>(Game::boardCount() + 1);
    std::vector<std::optional<BoardTuning>> tuning_ = std::vector<std::optional<BoardTuning>>(Game::boardCount() + 1);
};
