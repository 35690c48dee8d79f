// ShopSupport — pieces the power-up shop and the equipment scene share: the click sound, the menu
// music, the purchase answers, the coin display and the fit of a page to a short screen.
#pragma once

#include <functional>
#include <string>

#include "engine/base/Math.h"

namespace zen {
class Label;
class MenuItemImage;
class Node;
class Ref;
}  // namespace zen

namespace ShopSupport {

/// Visible height the pages are drawn for.
constexpr float kPageHeight = 1536;

/// "preview.mp3" when sound is on.
void clickSound();
/// "BackgroundLoop.mp3" looping unless music already plays (and sound is on); volume 0.25.
void startMenuMusic();
/// The refusal of a purchase the balance does not cover: sound and "Failure" message.
void refusePurchase();
/// The answer to a purchase that went through: "Success" when it is saved, else a box that says
/// it is not saved yet; and the sound.
void confirmPurchase(bool saved);
/// Coin balance as shown after a purchase: "%d", or "99999999+" above 99999999.
std::string coinText(int coins);
/// The balance in a coin display's label: its text, shrunk to fit the plate when long.
void showCoins(zen::Label* label, int coins);
void fitCoinLabel(zen::Label* label);
/// a + b without wrapping past the largest int.
int addSaturating(int a, int b);
/// Scale of a page's pictures so a screen lower than the page's design height shows them whole
/// and apart (1 at 4:3; positions stay fractions of the visible size).
float fitScale(const zen::Size& visible);
/// Scales a full-screen background so it covers the visible area (never smaller than drawn).
void coverVisibleArea(zen::Node* background, const zen::Size& visible);
/// Height of the coin display at a page scale (what a picture near the top must stay below).
float coinDisplayHeight(float scale);
/// "CoinHUD.PNG" in the top-right corner of `layer` (z-order 1) with the balance label inside;
/// returns the label (null when the font is missing).
zen::Label* addCoinDisplay(zen::Node* layer, const zen::Size& visible, float scale, int coins);
/// "Back.PNG" / "Back_Pressed.PNG" at the page's top-left corner.
zen::MenuItemImage* backButton(const zen::Size& visible, float scale, std::function<void(zen::Ref*)> action);
/// Calls `action` when the device back key (Escape / Backspace on the desktop) is released over
/// the running scene of `layer`.
void onBackKey(zen::Node* layer, std::function<void()> action);

}  // namespace ShopSupport
