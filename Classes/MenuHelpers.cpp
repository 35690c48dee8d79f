// MenuHelpers — shared pieces of the menu scenes.
#include "MenuHelpers.h"

#include <algorithm>

#include "StoredKeys.h"
#include "engine/audio/AudioEngine.h"
#include "engine/platform/Director.h"
#include "engine/render/SpriteFrame.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Sprite.h"
#include "engine/storage/SettingsStore.h"

using namespace zen;

namespace MenuHelpers {

// Supplies sounds gated by one stored switch, sprites that fall back to an empty one, and layout
// arithmetic over the director's visible area. Settings and screen size are read afresh on each
// call, so nothing is cached here. The alert builder sits on top of the rest and takes its
// picture, centre and scale from the helpers before it.
bool soundOn() {
    return Keys::Music.isOn();
}

void playEffectOnce(const std::string& file) {
    if (soundOn()) AudioEngine::instance().playEffect(file, false, 1.0f, 0.0f, 1.0f);
}

void playClickSound() {
    playEffectOnce("preview.mp3");
}

std::string bucketName(const std::string& pattern) {
    std::string out = pattern;
    // Only the first "%s" is replaced; a pattern without one comes back unchanged.
    const auto at = out.find("%s");
    if (at != std::string::npos) out.replace(at, 2, Keys::Resolution.get());
    return out;
}

Sprite* picture(const std::string& name) {
    // The frame cache is asked first, so a sheet must be loaded before this call for its frames to
    // win over a file of the same name.
    if (SpriteFrameCache::instance().getSpriteFrameByName(name))
        if (Sprite* s = Sprite::createWithSpriteFrameName(name)) return s;
    Sprite* s = Sprite::create(name);
    return s ? s : Sprite::create();
}

Sprite* frameSprite(const std::string& frame) {
    Sprite* sprite = Sprite::createWithSpriteFrameName(frame);
    return sprite ? sprite : Sprite::create();
}

Sprite* imageSprite(const std::string& file) {
    Sprite* sprite = Sprite::create(file);
    return sprite ? sprite : Sprite::create();
}

std::string badgeText(int count) {
    return count < 1000 ? formatString("%d", count) : "999+";
}

void setImages(MenuItemImage* button, const std::string& normal, const std::string& pressed) {
    if (!button) return;
    button->setNormalImage(picture(normal));
    button->setSelectedImage(picture(pressed));
}

Size visibleSize() {
    return Director::getInstance()->getVisibleSize();
}
Vec2 visibleOrigin() {
    return Director::getInstance()->getVisibleOrigin();
}

float contentScale() {
    // A height of 1536 is full size: 1152 gives 0.75, and 2048 is capped at 1.
    return std::min(1.0f, visibleSize().height / 1536.0f);
}

Vec2 visiblePoint(float fx, float fy, Vec2 offset) {
    const Size s = visibleSize();
    const Vec2 o = visibleOrigin();
    return Vec2(o.x + fx * s.width + offset.x, o.y + fy * s.height + offset.y);
}

void placeBackground(Sprite* background, Align align) {
    const Size s = visibleSize();
    const Vec2 o = visibleOrigin();
    const Size picture = background->getContentSize();
    float scale = 1;
    // An empty picture keeps scale 1, which avoids a division by zero. Otherwise the larger ratio
    // wins so that both axes are covered: 1024x768 in a 2048x1152 area gives max(1, 2, 1.5) = 2.
    if (picture.width > 0 && picture.height > 0)
        scale = std::max({1.0f, s.width / picture.width, s.height / picture.height});
    background->setScale(scale);
    // Half the scaled height turns an edge into a centre position: a 1536-high picture at scale 1
    // in a 1152-high area sits at o.y + 384 for Top and o.y + 768 for Bottom.
    const float half = 0.5f * picture.height * scale;
    const float y = align == Align::Top      ? o.y + s.height - half
                    : align == Align::Bottom ? o.y + half
                                             : o.y + 0.5f * s.height;
    background->setPosition(o.x + 0.5f * s.width, y);
}

Sprite* createAlert(Node* parent, const std::string& message, std::function<void()> onYes, std::function<void()> onNo) {
    Sprite* alert = picture("Alert.PNG");
    alert->setName("alert");
    const Vec2 centre = visiblePoint(0.5f, 0.5f);
    // The position is read in the parent's space, so the alert must be added to this same parent
    // to land on the centre.
    alert->setPosition(parent ? parent->convertToNodeSpace(centre) : centre);
    alert->setScale(contentScale());
    const Size a = alert->getContentSize();
    if (Label* text = Label::createWithTTF(message, "american-typewriter-bold.ttf", 60, Size(), TextHAlignment::Center,
                                           TextVAlignment::Center)) {
        // Lengths here are fractions of the unscaled picture; the alert's own scale shrinks its
        // children with it.
        text->setMaxLineWidth(0.9f * a.width);
        text->setPosition(0.5f * a.width, 0.7f * a.height);
        alert->addChild(text);
    }
    auto* yes = MenuItemImage::create("Yes.PNG", "Yes_Pressed.PNG", [onYes](Ref*) {
        if (onYes) onYes();
    });
    yes->setName("yes");
    yes->setPosition(0.3f * a.width, 0.15f * a.height);
    auto* no = MenuItemImage::create("No.PNG", "No_Pressed.PNG", [onNo](Ref*) {
        if (onNo) onNo();
    });
    no->setName("no");
    no->setPosition(0.7f * a.width, 0.15f * a.height);
    Menu* menu = Menu::create({yes, no});
    menu->setModal(true);  // the keyboard focus stays on "Yes" and "No" while it is open
    menu->setPosition(0, 0);
    alert->addChild(menu);
    return alert;
}

}  // namespace MenuHelpers
