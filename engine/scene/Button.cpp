// Button — push button with pressed look and touch reports (see Button.h).
#include "engine/scene/Button.h"

#include "engine/base/Log.h"
#include "engine/input/EventDispatcher.h"
#include "engine/render/SpriteFrame.h"
#include "engine/storage/FileUtils.h"

namespace zen {

namespace {

/// An image file's sprite, else a frame's; null when neither exists (no log: the caller says why).
Sprite* buttonPicture(const std::string& name) {
    // A file wins over a sprite frame of the same name. Asking for each first means a name that
    // matches neither gives null without a try at making a sprite.
    if (name.empty()) return nullptr;
    if (FileUtils::instance().isFileExist(name)) return Sprite::create(name);
    if (SpriteFrameCache::instance().getSpriteFrameByName(name)) return Sprite::createWithSpriteFrameName(name);
    return nullptr;
}

}  // namespace

Button::Button()
    : touch_(*this, {[this](Touch* t) { return onTouchBegan(t); }, [this](Touch* t) { onTouchMoved(t); },
                     [this](Touch* t) { onTouchEnded(t, false); }, [this](Touch* t) { onTouchEnded(t, true); }}) {
    setAnchorPoint(Vec2(0.5f, 0.5f));
}

Button* Button::create(const std::string& normalImage, const std::string& pressedImage) {
    // The RefPtr holds the first reference, so the early return after a failed init destroys the
    // button.
    RefPtr<Button> button = adoptRef(new Button());
    if (!button->init(normalImage, pressedImage)) return nullptr;
    return autoreleased(button);
}

bool Button::init(const std::string& normalImage, const std::string& pressedImage) {
    normal_ = buttonPicture(normalImage);
    if (!normal_) {
        ZLOG_ERROR("Button", "normal image '%s' not found (neither a file nor a sprite frame)", normalImage.c_str());
        return false;
    }
    // The normal image fixes the size that the hit test, the title's position and the centring of
    // the pressed image all read, so it is set before any of them.
    setContentSize(normal_->getContentSize());
    normal_->setAnchorPoint(Vec2(0, 0));
    addChild(normal_, 0);
    if (!pressedImage.empty()) {
        pressed_ = buttonPicture(pressedImage);
        if (!pressed_) {
            ZLOG_WARN("Button", "pressed image '%s' not found; the button keeps its normal look", pressedImage.c_str());
        } else {
            const Size& own = pressed_->getContentSize();
            pressed_->setAnchorPoint(Vec2(0, 0));
            // Centres the pressed picture on the normal one: in a button 100 wide, a picture 80
            // wide sits at x = 10, and one 120 wide at x = -10, sticking out evenly on both sides.
            pressed_->setPosition((getContentSize().width - own.width) / 2, (getContentSize().height - own.height) / 2);
            pressed_->setVisible(false);
            addChild(pressed_, 0);
        }
    }
    return true;
}

void Button::setTitleText(const std::string& text) {
    titleText_ = text;
    // Without a label the text is only stored: rebuildTitle returns at once while no font is set,
    // and setTitleFont shows the text later.
    if (title_)
        title_->setString(text);
    else
        rebuildTitle();
}

void Button::setTitleFont(const std::string& fontFile, float size) {
    // The same font and size are skipped only while a label exists, so repeating the call after a
    // failed load tries again.
    if (title_ && fontFile == fontFile_ && size == fontSize_) return;
    fontFile_ = fontFile;
    fontSize_ = size;
    if (title_) {
        removeChild(title_, true);
        // rebuildTitle does nothing while title_ is set, so the old label has to be cleared here
        // or the new font would never show.
        title_ = nullptr;
    }
    rebuildTitle();
}

void Button::setTitleColor(const Color3& color) {
    titleColor_ = color;
    if (title_) title_->setTextColor(Color4(color, 255));
}

void Button::rebuildTitle() {
    if (title_ || fontFile_.empty()) return;
    title_ =
        Label::createWithTTF(titleText_, fontFile_, fontSize_, Size(), TextHAlignment::Center, TextVAlignment::Center);
    if (!title_) return;  // logged by the label
    title_->setTextColor(Color4(titleColor_, 255));
    title_->setPosition(getContentSize().width / 2, getContentSize().height / 2);
    // The pictures are at z 0, so z 1 draws the title over both.
    addChild(title_, 1);
}

void Button::setTouchEnabled(bool enabled) {
    touchEnabled_ = enabled;
    if (!enabled) {
        // With the id forgotten, later moves and the release of a held touch fail the id check,
        // even if the button is enabled again before the finger lifts.
        touchId_ = -1;
        setHighlighted(false);
    }
}

void Button::setHighlighted(bool on) {
    highlighted_ = on;
    // Without a pressed image the normal one stays visible, so a highlighted button never goes
    // blank; highlighted_ still turns true.
    bool showPressed = on && pressed_;
    normal_->setVisible(!showPressed);
    if (pressed_) pressed_->setVisible(showPressed);
}

void Button::onEnter() {
    Node::onEnter();
    touch_.listen();
}

void Button::onExit() {
    // A touch held on the way out ends without a report, and a button that enters again starts
    // unhighlighted and free to claim a new touch.
    touchId_ = -1;
    setHighlighted(false);
    touch_.stopListening();
    Node::onExit();
}

bool Button::isShownOnScreen() const {
    for (const Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

bool Button::hitTest(const Vec2& worldPoint) const {
    const Size& size = getContentSize();
    if (size.width <= 0 || size.height <= 0) return false;
    // The point is taken into the button's own space, so the rectangle starts at (0, 0) whatever
    // the anchor or position.
    return Rect(Vec2(), size).containsPoint(convertToNodeSpace(worldPoint));
}

void Button::report(TouchEventType type) {
    if (!callback_) return;
    RefPtr<Button> keep(this);  // the handler may remove the button
    Callback cb = callback_;    // and may replace the handler
    cb(this, type);
}

bool Button::onTouchBegan(Touch* touch) {
    // One touch at a time: while touchId_ holds an id, a second finger is refused and left for
    // others.
    if (!touchEnabled_ || touchId_ != -1 || !isRunning() || !isShownOnScreen()) return false;
    if (!hitTest(touch->getLocation())) return false;
    touchId_ = touch->getID();
    setHighlighted(true);
    // The id and highlight are set before the handler runs, so it sees a held button and may
    // disable it. No member is read after a report, as the handler may have dropped the last other
    // reference.
    report(TouchEventType::Began);
    return true;
}

void Button::onTouchMoved(Touch* touch) {
    if (touch->getID() != touchId_ || !touchEnabled_) return;
    // The highlight follows the finger off the button and back on, and Moved is reported in both
    // cases.
    setHighlighted(hitTest(touch->getLocation()));
    report(TouchEventType::Moved);
}

void Button::onTouchEnded(Touch* touch, bool cancelled) {
    if (touch->getID() != touchId_ || !touchEnabled_) return;
    // Cleared before the report, so the handler already finds the button free for another touch.
    touchId_ = -1;
    bool inside = !cancelled && hitTest(touch->getLocation());
    setHighlighted(false);
    report(inside ? TouchEventType::Ended : TouchEventType::Cancelled);
}

}  // namespace zen
