// Button — a push button with normal and pressed images and a title in a TTF font. Reports
// began, moved, ended (released inside) and cancelled (released outside, or taken away) to a callback,
// with itself as sender. It claims (and swallows) a touch that begins inside it while it is enabled
// for touch and shown (it and all its ancestors visible). Highlighted (the pressed image) while the
// touch is on it. Anchor (0.5, 0.5); content size = the normal image's.
#pragma once

#include <functional>
#include <string>

#include "engine/scene/Label.h"
#include "engine/scene/NodeTouchListener.h"
#include "engine/scene/Sprite.h"

namespace zen {

class Touch;

class Button : public Node {
public:
    enum class TouchEventType { Began, Moved, Ended, Cancelled };
    using Callback = std::function<void(Ref* sender, TouchEventType type)>;

    /// Images are image files (falling back to frame names). Null (and a log line) when the normal
    /// image is missing; a missing pressed image logs and the button keeps its normal look.
    static Button* create(const std::string& normalImage, const std::string& pressedImage);
    /// Title text (identifies the button to handlers); shown once a title font is set.
    void setTitleText(const std::string& text);
    const std::string& getTitleText() const { return titleText_; }
    /// Font file and size (points) of the title; a font that cannot load logs and shows no title.
    void setTitleFont(const std::string& fontFile, float size);
    void setTitleColor(const Color3& color);
    Sprite* getNormalImage() const { return normal_; }
    Sprite* getPressedImage() const { return pressed_; }
    Label* getTitleLabel() const { return title_; }
    void addTouchEventListener(Callback cb) { callback_ = std::move(cb); }
    /// When false the button ignores touches (a touch it holds is dropped without further reports).
    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return touchEnabled_; }
    bool isHighlighted() const { return highlighted_; }
    void onEnter() override;
    void onExit() override;

protected:
    Button();
    bool init(const std::string& normalImage, const std::string& pressedImage);
    void setHighlighted(bool on);
    void rebuildTitle();
    bool hitTest(const Vec2& worldPoint) const;
    bool isShownOnScreen() const;
    bool onTouchBegan(Touch* touch);
    void onTouchMoved(Touch* touch);
    void onTouchEnded(Touch* touch, bool cancelled);
    void report(TouchEventType type);
    Sprite* normal_ = nullptr;   // observer: a child
    Sprite* pressed_ = nullptr;  // observer: a child
    Label* title_ = nullptr;     // observer: a child
    std::string titleText_, fontFile_;
    float fontSize_ = 24;
    Color3 titleColor_;
    Callback callback_;
    NodeTouchListener touch_;
    bool touchEnabled_ = true, highlighted_ = false;
    int touchId_ = -1;
};

}  // namespace zen
