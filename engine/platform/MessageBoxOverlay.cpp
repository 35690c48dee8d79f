// MessageBoxOverlay — queue, dialog layout, card picture and the input it takes from the game.
#include "engine/platform/MessageBoxOverlay.h"

#include <algorithm>
#include <cmath>

#include "engine/action/Action.h"
#include "engine/action/Ease.h"
#include "engine/base/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/Director.h"
#include "engine/platform/GLView.h"
#include "engine/render/Texture.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"

namespace zen {

namespace {

const char* kTag = "MessageBoxOverlay";

// Look, in design points: a flat light card on a dimmed screen. The fonts are the application's
// (its description names them).
constexpr const char* kHint = "Click or press any key to continue";
constexpr float kCardWidth = 1300;
constexpr float kScreenMargin = 80;  // least room left and right of the card
constexpr float kPadX = 88, kPadTop = 76, kPadBottom = 64;
constexpr float kTitleSize = 84, kTextSize = 58, kHintSize = 36;
constexpr float kTitleGap = 30, kAccentGap = 40, kHintGap = 56;
constexpr float kAccentWidth = 140, kAccentHeight = 8;
constexpr float kCornerRadius = 44;
constexpr float kShadowBlur = 36, kShadowDrop = 14;
constexpr uint8_t kDimOpacity = 150;
constexpr Color3 kCardColor{252, 252, 254};
constexpr Color4 kTitleColor{34, 40, 58, 255};
constexpr Color4 kTextColor{78, 86, 106, 255};
constexpr Color4 kHintColor{150, 157, 174, 255};
constexpr Color4 kAccentColor{255, 153, 28, 255};
constexpr float kFadeSeconds = 0.15f;
// Largest side of the card picture, in pixels (stays well inside every GL's texture limit).
constexpr float kMaxPicturePixels = 2048;

float smoothstep(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// Signed distance from (x, y) to a rounded rectangle centred at (cx, cy) with half sizes hw, hh.
float roundedRectDistance(float x, float y, float cx, float cy, float hw, float hh, float r) {
    const float qx = std::fabs(x - cx) - (hw - r);
    const float qy = std::fabs(y - cy) - (hh - r);
    const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    const float outside = std::sqrt(ox * ox + oy * oy);
    return outside + std::min(std::max(qx, qy), 0.0f) - r;
}

// The card with a soft shadow under it, premultiplied, `margin` pixels of room around the card.
Image cardPicture(float cardW, float cardH, float radius, float blur, float drop, float margin) {
    Image image;
    image.width = static_cast<int>(std::ceil(cardW + 2 * margin));
    image.height = static_cast<int>(std::ceil(cardH + 2 * margin));
    image.rgba.resize(static_cast<size_t>(image.width) * image.height * 4);
    image.premultiplied = true;
    const float cx = image.width / 2.0f, cy = image.height / 2.0f;
    const float hw = cardW / 2, hh = cardH / 2;
    for (int row = 0; row < image.height; ++row) {
        for (int col = 0; col < image.width; ++col) {
            const float x = col + 0.5f, y = row + 0.5f;
            uint8_t* px = &image.rgba[(static_cast<size_t>(row) * image.width + col) * 4];
            const float ax = std::fabs(x - cx), ay = std::fabs(y - cy);
            if ((ax <= hw - 1 && ay <= hh - radius) || (ax <= hw - radius && ay <= hh - 1)) {
                // Well inside the card, away from its corners: plain fill (most of the picture).
                px[0] = kCardColor.r, px[1] = kCardColor.g, px[2] = kCardColor.b, px[3] = 255;
                continue;
            }
            if (ax >= hw + blur || std::fabs(y - cy - drop) >= hh + blur) continue;  // past the shadow: clear
            const float card = std::clamp(0.5f - roundedRectDistance(x, y, cx, cy, hw, hh, radius), 0.0f, 1.0f);
            // Rows go down, so the shadow sits `drop` rows lower; under the opaque card it never shows.
            float shadow = 0;
            if (card < 1) {
                const float shadowDistance = roundedRectDistance(x, y, cx, cy + drop, hw, hh, radius);
                shadow = 0.32f * smoothstep((blur - shadowDistance) / (2 * blur));
            }
            const float alpha = card + shadow * (1 - card);
            px[0] = static_cast<uint8_t>(std::lround(kCardColor.r * card));
            px[1] = static_cast<uint8_t>(std::lround(kCardColor.g * card));
            px[2] = static_cast<uint8_t>(std::lround(kCardColor.b * card));
            px[3] = static_cast<uint8_t>(std::lround(255 * alpha));
        }
    }
    return image;
}

// The card's background: the generated picture, or a plain rectangle when no texture can be made.
Node* cardBackground(float cardW, float cardH) {
    const float margin = kShadowBlur + kShadowDrop;
    const float scale =
        std::min(Director::getInstance()->getContentScaleFactor(), kMaxPicturePixels / (cardW + 2 * margin));
    if (scale > 0 && Texture2D::hasCurrentContext()) {
        const Image image = cardPicture(cardW * scale, cardH * scale, kCornerRadius * scale, kShadowBlur * scale,
                                        kShadowDrop * scale, margin * scale);
        if (Texture2D* texture = Texture2D::createWithImage(image, scale)) {
            Sprite* sprite = Sprite::createWithTexture(texture);
            // The picture's pixel grid is rounded up; keep it exactly card-sized around the card.
            sprite->setScale((cardW + 2 * margin) / sprite->getContentSize().width,
                             (cardH + 2 * margin) / sprite->getContentSize().height);
            sprite->setPosition(cardW / 2, cardH / 2);
            return sprite;
        }
    }
    return ColorLayer::create(Color4(kCardColor, 255), cardW, cardH);
}

Label* makeLabel(const std::string& text, const char* font, float size, const Color4& color, float width) {
    Label* label = Label::createWithTTF(text, font, size, Size(), TextHAlignment::Center, TextVAlignment::Top);
    if (!label) return nullptr;
    label->setMaxLineWidth(width);
    label->setTextColor(color);
    return label;
}

}  // namespace

MessageBoxOverlay* MessageBoxOverlay::create() {
    auto* overlay = new MessageBoxOverlay();
    overlay->setName(kName);
    overlay->setVisible(false);
    overlay->scheduleUpdate();
    return autoreleased(overlay);
}

MessageBoxOverlay::~MessageBoxOverlay() {
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    if (dispatcher && dispatcher->getInputFilter() == this) dispatcher->setInputFilter(nullptr);
}

void MessageBoxOverlay::onEnter() {
    Node::onEnter();
    if (EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher()) dispatcher->setInputFilter(this);
}

void MessageBoxOverlay::onExit() {
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    if (dispatcher && dispatcher->getInputFilter() == this) dispatcher->setInputFilter(nullptr);
    Node::onExit();
}

void MessageBoxOverlay::enqueue(const MessageBoxRecord& box) {
    queue_.push_back(box);
    if (queue_.size() == 1) {
        shownFor_ = 0;
        buildDialog();
    }
}

void MessageBoxOverlay::dismiss() {
    if (queue_.empty()) return;
    closeDialog();
    queue_.pop_front();
    shownFor_ = 0;
    if (!queue_.empty()) buildDialog();
}

void MessageBoxOverlay::dismissByInput() {
    if (!isShowing() || !dialog_ || !drawn_) return;
    dismiss();
    closedThisFrame_ = true;
}

void MessageBoxOverlay::update(float dt) {
    closedThisFrame_ = false;
    if (queue_.empty()) return;
    // Only the time the box can be seen counts towards closing it.
    if (!dialog_ && !buildDialog()) return;
    shownFor_ += dt;
    drawn_ = true;  // the frame's draw follows this update
    fitToScreen();
}

void MessageBoxOverlay::fitToScreen() {
    if (!dialog_) return;
    Director* director = Director::getInstance();
    GLView* view = director->getOpenGLView();
    // Drawn with the running scene's area, which a resized window keeps until the next scene.
    const Rect area(director->getVisibleOrigin(), view ? view->getShownSize() : director->getVisibleSize());
    if (area == fittedTo_) return;
    fittedTo_ = area;
    dim_->setPosition(area.origin);
    dim_->setContentSize(area.size);
    card_->setPosition(area.origin.x + area.size.width / 2, area.origin.y + area.size.height / 2);
}

void MessageBoxOverlay::closeDialog() {
    if (!dialog_) return;
    RefPtr<Node> dialog(dialog_);
    dialog_ = dim_ = card_ = nullptr;
    // Out through the pool: input that closes it may arrive from inside one of its own callbacks.
    dialog->removeFromParent();
    keepUntilFrameEnd(dialog);
    setVisible(false);
}

bool MessageBoxOverlay::buildDialog() {
    if (queue_.empty() || dialog_) return dialog_ != nullptr;
    Director* director = Director::getInstance();
    if (!director->getOpenGLView()) return false;  // no screen yet: built on the next frame that has one
    const MessageBoxRecord& box = queue_.front();
    const Size visible = director->getOpenGLView()->getShownSize();
    const Vec2 origin = director->getVisibleOrigin();

    const float cardW = std::max(200.0f, std::min(kCardWidth, visible.width - 2 * kScreenMargin));
    const float innerW = cardW - 2 * kPadX;
    const AppDescription& app = Application::currentDescription();
    const char* titleFont = app.titleFont.c_str();
    const char* textFont = app.textFont.c_str();
    Label* title = box.title.empty() ? nullptr : makeLabel(box.title, titleFont, kTitleSize, kTitleColor, innerW);
    Label* text = box.text.empty() ? nullptr : makeLabel(box.text, textFont, kTextSize, kTextColor, innerW);
    Label* hint = makeLabel(kHint, textFont, kHintSize, kHintColor, innerW);
    if ((!title && !box.title.empty()) || (!text && !box.text.empty()))
        ZLOG_WARN(kTag, "the message box font cannot be used (%s, %s); the box shows without its words", titleFont,
                  textFont);

    // Stack from the top: title, accent bar, text, hint.
    const float titleH = title ? title->getContentSize().height : 0;
    const float textH = text ? text->getContentSize().height : 0;
    const float hintH = hint ? hint->getContentSize().height : 0;
    float cardH = kPadTop + kPadBottom;
    if (title) cardH += titleH + kTitleGap + kAccentHeight + kAccentGap;
    if (text) cardH += textH;
    if (hint) cardH += kHintGap + hintH;
    cardH = std::max(cardH, 2 * kCornerRadius + 1);

    Node* dialog = Node::create();
    dialog->setName(kDialogName);
    drawn_ = false;

    ColorLayer* dim = ColorLayer::create(Color4(0, 0, 0, kDimOpacity), visible.width, visible.height);
    dim->setPosition(origin);
    dim->setOpacity(0);
    dim->runAction(FadeTo::create(kFadeSeconds, kDimOpacity));
    dialog->addChild(dim);

    Node* card = Node::create();
    card->setContentSize(Size(cardW, cardH));
    card->setAnchorPoint(Vec2(0.5f, 0.5f));
    card->setPosition(origin.x + visible.width / 2, origin.y + visible.height / 2);
    card->addChild(cardBackground(cardW, cardH));
    float y = cardH - kPadTop;
    if (title) {
        title->setName(kTitleName);
        title->setPosition(cardW / 2, y - titleH / 2);
        card->addChild(title);
        y -= titleH + kTitleGap;
        ColorLayer* accent = ColorLayer::create(kAccentColor, kAccentWidth, kAccentHeight);
        accent->setPosition((cardW - kAccentWidth) / 2, y - kAccentHeight);
        card->addChild(accent);
        y -= kAccentHeight + kAccentGap;
    }
    if (text) {
        text->setName(kTextName);
        text->setPosition(cardW / 2, y - textH / 2);
        card->addChild(text);
        y -= textH;
    }
    if (hint) {
        hint->setPosition(cardW / 2, kPadBottom + hintH / 2);
        card->addChild(hint);
    }
    card->setScale(0.94f);
    card->setOpacity(0);
    card->runAction(
        Spawn::create({EaseSineOut::create(ScaleTo::create(kFadeSeconds, 1.0f)), FadeTo::create(kFadeSeconds, 255)}));
    dialog->addChild(card);

    addChild(dialog);
    dialog_ = dialog;
    dim_ = dim;
    card_ = card;
    fittedTo_ = Rect(origin, visible);
    setVisible(true);
    return true;
}

void MessageBoxOverlay::filterTouches(TouchPhase phase, std::vector<Touch*>& touches) {
    std::vector<Touch*> passed;
    bool pressed = false;
    for (Touch* touch : touches) {
        const int id = touch->getID();
        if (phase == TouchPhase::Began) {
            // A fresh press on an id we hold starts over: whether it is ours is decided anew.
            takenTouches_.erase(id);
            if (takesNewInput()) {
                takenTouches_.insert(id);
                pressed = true;
                continue;
            }
        } else if (takenTouches_.count(id)) {
            if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) takenTouches_.erase(id);
            continue;
        }
        passed.push_back(touch);
    }
    touches.swap(passed);
    if (pressed) dismissByInput();
}

bool MessageBoxOverlay::filterKey(KeyCode code, bool pressed) {
    if (code == KeyCode::F11) return false;  // the window's fullscreen key, never the game's
    if (!pressed) return takenKeys_.erase(code) > 0;
    if (!takesNewInput()) return false;
    takenKeys_.insert(code);
    dismissByInput();
    return true;
}

// --- the presenter -----------------------------------------------------------------------------

MessageBoxOverlay* getMessageBoxOverlay() {
    Node* node = Director::getInstance()->getOverlayNode();
    if (auto* overlay = dynamic_cast<MessageBoxOverlay*>(node)) return overlay;
    return node ? dynamic_cast<MessageBoxOverlay*>(node->getChildByName(MessageBoxOverlay::kName)) : nullptr;
}

namespace {
MessageBoxOverlay* overlayForBoxes() {
    if (MessageBoxOverlay* overlay = getMessageBoxOverlay()) return overlay;
    MessageBoxOverlay* overlay = MessageBoxOverlay::create();
    Director* director = Director::getInstance();
    // Someone else's overlay keeps its place; the boxes go on top of it.
    if (Node* other = director->getOverlayNode())
        other->addChild(overlay, 1 << 20);
    else
        director->setOverlayNode(overlay);
    return overlay;
}
}  // namespace

void installMessageBoxOverlay() {
    setMessageBoxPresenter([](const MessageBoxRecord& box) { overlayForBoxes()->enqueue(box); });
}

void uninstallMessageBoxOverlay() {
    setMessageBoxPresenter(nullptr);
    MessageBoxOverlay* overlay = getMessageBoxOverlay();
    if (!overlay) return;
    Director* director = Director::getInstance();
    if (director->getOverlayNode() == overlay)
        director->setOverlayNode(nullptr);
    else
        overlay->removeFromParent();
}

}  // namespace zen
