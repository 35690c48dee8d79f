// MenuHelpers — small pieces the menu scenes and the game share: one-shot sounds, bucket-named assets,
// pictures from a sheet frame or a file, badge texts, the visible area, and the yes/no confirmation alert.
#pragma once

#include <functional>
#include <string>

#include "engine/base/Math.h"

namespace zen {
class Node;
class Sprite;
class MenuItemImage;
}  // namespace zen

namespace MenuHelpers {

/// "Music" holds "Music_On".
bool soundOn();
/// Plays a one-shot effect when sound is on.
void playEffectOnce(const std::string& file);
/// "preview.mp3" once when sound is on.
void playClickSound();
/// The pattern with "%s" replaced by the stored bucket word ("resolution").
std::string bucketName(const std::string& pattern);
/// A sprite from a registered frame, else from an image file of that name, else an empty sprite.
zen::Sprite* picture(const std::string& name);
/// Sprite from a registered frame; an empty sprite (logged) when the frame is unknown.
zen::Sprite* frameSprite(const std::string& frame);
/// Sprite from an image file; an empty sprite (logged by the engine) when it is missing.
zen::Sprite* imageSprite(const std::string& file);
/// The text of a stock-count badge: the count, or "999+" from 1000 on.
std::string badgeText(int count);
/// Swaps a menu button's two pictures.
void setImages(zen::MenuItemImage* button, const std::string& normal, const std::string& pressed);

/// The visible area: its size and lower-left corner in design points.
zen::Size visibleSize();
zen::Vec2 visibleOrigin();
/// Size of the menu pictures on this screen: 1 on a 4:3 screen (or taller), less on shorter ones, so
/// that a layout by fractions of the height keeps its pieces apart.
float contentScale();
/// A point given as fractions of the visible area plus an offset in points.
zen::Vec2 visiblePoint(float fx, float fy, zen::Vec2 offset = zen::Vec2());

/// Where a full-screen picture meets a visible area shorter than itself.
enum class Align { Top, Centre, Bottom };
/// Places a full-screen picture centred across, its top edge, centre or bottom edge on that of the
/// visible area. A picture smaller than the visible area is scaled up to cover it.
void placeBackground(zen::Sprite* background, Align align);

/// The confirmation alert: "Alert.PNG" named "alert" at the centre of the visible area (in `parent`'s
/// space), the message in "american-typewriter-bold.ttf" size 60, and "Yes" / "No" buttons named
/// "yes" / "no". The caller adds it (normally at z-order 2).
zen::Sprite* createAlert(zen::Node* parent, const std::string& message, std::function<void()> onYes,
                         std::function<void()> onNo);

}  // namespace MenuHelpers
