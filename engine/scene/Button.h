// Button — a push button with normal and pressed images and a title in a TTF font. Reports
// began, moved, ended (released inside) and cancelled (released outside, or taken away) to a callback.
#pragma once

#include <functional>
#include <string>

#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"

namespace zen {

class EventListenerTouchOneByOne;

class Button : public Node {
public:
    enum class TouchEventType { Began, Moved, Ended, Cancelled };
    using Callback = std::function<void(Ref* sender, TouchEventType type)>;

    /// Images are image files (falling back to frame names). Null when the normal image is missing.
    static Button* create(const std::string& normalImage, const std::string& pressedImage);
    ~Button() override;
    void setTitleText(const std::string& text);
    const std::string& getTitleText() const;
    /// Font file and size of the title.
    void setTitleFont(const std::string& fontFile, float size);
    void setTitleColor(const Color3& color);
    Label* getTitleLabel() const { return title_; }
    void addTouchEventListener(Callback cb) { callback_ = std::move(cb); }
    /// When false the button ignores touches.
    void setTouchEnabled(bool enabled) { touchEnabled_ = enabled; }
    bool isTouchEnabled() const { return touchEnabled_; }
    bool isHighlighted() const { return highlighted_; }
    void onEnter() override;
    void onExit() override;

protected:
    Button();
    void setHighlighted(bool on);
    Sprite* normal_ = nullptr;
    Sprite* pressed_ = nullptr;
    Label* title_ = nullptr;
    std::string titleText_, fontFile_;
    float fontSize_ = 24;
    Color3 titleColor_;
    Callback callback_;
    EventListenerTouchOneByOne* listener_ = nullptr;
    bool touchEnabled_ = true, highlighted_ = false;
};

}  // namespace zen
