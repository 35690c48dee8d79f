// MenuHelpers — small pieces the menu scenes share: the click sound, bucket-named assets, pictures
// from a sheet frame or a file, the visible area, and the yes/no confirmation alert.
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
/// "preview.mp3" once when sound is on.
void playClickSound();
/// The pattern with "%s" replaced by the stored bucket word ("resolution").
std::string bucketName(const std::string& pattern);
/// A sprite from a registered frame, else from an image file of that name, else an empty sprite.
zen::Sprite* picture(const std::string& name);
/// Swaps a menu button's two pictures.
void setImages(zen::MenuItemImage* button, const std::string& normal, const std::string& pressed);

/// The visible area: its size and lower-left corner in design points.
zen::Size visibleSize();
zen::Vec2 visibleOrigin();
/// A point given as fractions of the visible area plus an offset in points.
zen::Vec2 visiblePoint(float fx, float fy, zen::Vec2 offset = zen::Vec2());

/// Places a full-screen picture: centred across, with its top edge on the top of the visible area (or
/// its centre on the visible centre). A picture shorter than the visible area is scaled up to cover it.
void placeBackground(zen::Sprite* background, bool topAligned);

/// The confirmation alert: "Alert.PNG" named "alert" at the centre of the visible area (in `parent`'s
/// space), the message in "american-typewriter-bold.ttf" size 60, and "Yes" / "No" buttons named
/// "yes" / "no". The caller adds it (normally at z-order 2).
zen::Sprite* createAlert(zen::Node* parent, const std::string& message, std::function<void()> onYes,
                         std::function<void()> onNo);

}  // namespace MenuHelpers
