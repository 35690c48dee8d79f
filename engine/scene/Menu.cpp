// Menu and menu items — touch claiming, pressed looks and callbacks (see Menu.h).
#include "engine/scene/Menu.h"

#include "engine/base/Log.h"
#include "engine/input/EventDispatcher.h"
#include "engine/render/SpriteFrame.h"
#include "engine/scene/EngineServices.h"

namespace zen {

// --- MenuItem ------------------------------------------------------------------------------

MenuItem::MenuItem() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
}

void MenuItem::activate() {
    // Both conditions are silent: a disabled item, or one without a callback, does nothing.
    if (enabled_ && callback_) callback_(this);
}

bool MenuItem::containsWorldPoint(const Vec2& worldPoint) const {
    const Size& size = getContentSize();
    if (size.width <= 0 || size.height <= 0) return false;  // nothing shown, nothing to hit
    return Rect(Vec2(), size).containsPoint(convertToNodeSpace(worldPoint));
}

// --- MenuItemImage -------------------------------------------------------------------------

namespace {

/// A sprite of a frame name, else of an image file; null (logged by the sprite) when neither exists.
Sprite* pictureNamed(const std::string& name) {
    if (name.empty()) return nullptr;
    // Here a frame wins over a file of the same name, the reverse of the order Button uses.
    if (SpriteFrameCache::instance().getSpriteFrameByName(name)) return Sprite::createWithSpriteFrameName(name);
    return Sprite::create(name);
}

}  // namespace

MenuItemImage* MenuItemImage::create(Node* normal, Node* pressed, Callback cb) {
    auto* item = new MenuItemImage();
    item->setNormalImage(normal);
    item->setSelectedImage(pressed);
    item->setCallback(std::move(cb));
    return autoreleased(item);
}

MenuItemImage* MenuItemImage::create(const std::string& normal, const std::string& pressed, Callback cb) {
    MenuItemImage* item = create(pictureNamed(normal), pictureNamed(pressed), std::move(cb));
    // The item is named after its normal picture, even when that picture was not found.
    item->setName(normal);
    return item;
}

void MenuItemImage::replaceImage(Node*& slot, Node* image, int z) {
    // slot is the member itself, passed by reference. Setting the same image again has to stop
    // here, because removing it first could destroy it before it is added back.
    if (slot == image) return;
    if (slot) removeChild(slot, true);
    slot = image;
    if (image) addChild(image, z);
}

void MenuItemImage::placeImage(Node* image) {
    if (!image) return;
    const Size& box = getContentSize();
    const Size& own = image->getContentSize();
    // With the anchor in the lower left corner, the position below is that corner, and half the
    // spare room on each axis centres the picture.
    image->setAnchorPoint(Vec2(0, 0));
    image->setPosition((box.width - own.width) / 2, (box.height - own.height) / 2);
}

void MenuItemImage::setNormalImage(Node* image) {
    replaceImage(normal_, image, 0);
    // The normal image sets the item's size, so every picture is centred again afterwards: a
    // pressed image 60 wide moves from x = 20 in an item 100 wide to x = 30 in one 120 wide.
    setContentSize(normal_ ? normal_->getContentSize() : Size());
    placeImage(normal_);
    placeImage(pressed_);
    placeImage(disabled_);
    updateImagesVisibility();
}

void MenuItemImage::setSelectedImage(Node* image) {
    replaceImage(pressed_, image, 0);
    placeImage(pressed_);
    updateImagesVisibility();
}

void MenuItemImage::selected() {
    MenuItem::selected();
    updateImagesVisibility();
}

void MenuItemImage::unselected() {
    MenuItem::unselected();
    updateImagesVisibility();
}

void MenuItemImage::setEnabled(bool enabled) {
    MenuItem::setEnabled(enabled);
    updateImagesVisibility();
}

void MenuItemImage::updateImagesVisibility() {
    // One flag needs enabled_ and the other needs it false, so the two are never true together and
    // at most one picture shows. A state that has no picture of its own falls back to the normal
    // one.
    bool showDisabled = !enabled_ && disabled_;
    bool showPressed = enabled_ && selected_ && pressed_;
    if (normal_) normal_->setVisible(!showDisabled && !showPressed);
    if (pressed_) pressed_->setVisible(showPressed);
    if (disabled_) disabled_->setVisible(showDisabled);
}

// --- MenuItemLabel -------------------------------------------------------------------------

MenuItemLabel* MenuItemLabel::create(Label* label, Callback cb) {
    auto* item = new MenuItemLabel();
    item->label_ = label;
    if (label) item->addChild(label);
    item->setCallback(std::move(cb));
    // Sizes the item right away, so it can be laid out by its size before the first visit.
    item->refreshContentSize();
    return autoreleased(item);
}

void MenuItemLabel::refreshContentSize() {
    if (!label_) return;
    const Size& size = label_->getContentSize();  // forces the label's layout
    // The item's box covers the label as scaled: a label of 50 by 20 at scale 2 gives 100 by 40,
    // with the label placed at (50, 20).
    Size box(size.width * label_->getScaleX(), size.height * label_->getScaleY());
    if (box != getContentSize()) setContentSize(box);
    label_->setPosition(box.width / 2, box.height / 2);
}

void MenuItemLabel::visit(Renderer& renderer, const VisitContext& context) {
    // The label's text or scale may have changed since the last frame, so the box is refreshed
    // before the item and its children are drawn.
    refreshContentSize();
    MenuItem::visit(renderer, context);
}

void MenuItemLabel::selected() {
    // Only the first of several calls stores the scale. Without the check a second call would take
    // 1.2 for the resting scale and grow the item to 1.44.
    if (!selected_) originalScale_ = getScale();
    MenuItem::selected();
    setScale(originalScale_ * 1.2f);
}

void MenuItemLabel::unselected() {
    // Checked before the base class is told, and only for a selected item: otherwise a stray call
    // would put back an old scale over one set since.
    if (selected_) setScale(originalScale_);
    MenuItem::unselected();
}

// --- Menu ----------------------------------------------------------------------------------

Menu::Menu()
    : touch_(*this, {[this](Touch* t) { return onTouchBegan(t); }, [this](Touch* t) { onTouchMoved(t); },
                     [this](Touch* t) { onTouchEnded(t); }, [this](Touch* t) { onTouchCancelled(t); }}) {
    setAnchorPoint(Vec2(0, 0));
    const EngineServices* services = getServices();
    // The size does not limit touches: itemForTouch tests the items themselves, so an item outside
    // this box can still be hit.
    if (services && services->hasScreen()) setContentSize(services->getVisibleSize());
}

Menu* Menu::create() {
    return autoreleased(new Menu());
}

Menu* Menu::createWithArray(const std::vector<MenuItem*>& items) {
    Menu* menu = create();
    for (MenuItem* item : items)
        if (item) menu->addChild(item);
    return menu;
}

void Menu::addChild(Node* child, int localZ, int tag) {
    Node::addChild(child, localZ, tag);
}

void Menu::addChild(Node* child, int localZ, const std::string& name) {
    Node::addChild(child, localZ, name);
}

void Menu::setEnabled(bool enabled) {
    enabled_ = enabled;
    // Disabling in the middle of a touch puts the item back to its resting look and forgets the
    // touch, so its release fires nothing.
    if (!enabled) releaseHeldItem();
}

void Menu::onEnter() {
    Node::onEnter();
    touch_.listen();
}

void Menu::onExit() {
    // Without this the held item would keep its pressed look, and the old touch id would block new
    // touches after the menu enters again.
    releaseHeldItem();
    touch_.stopListening();
    Node::onExit();
}

bool Menu::isShownOnScreen() const {
    // One hidden ancestor is enough to refuse touches, even while the menu's own flag says
    // visible.
    for (const Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

MenuItem* Menu::itemForTouch(const Vec2& worldPoint) const {
    const std::vector<RefPtr<Node>>& children = getChildren();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {  // topmost first
        // Children that are not menu items are allowed and passed over, as are hidden and disabled
        // items, so a touch can reach an item beneath them.
        auto* item = dynamic_cast<MenuItem*>(it->get());
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        // A label item's text may have changed since it was last drawn; refreshing its box first
        // makes the hit area match the new text.
        item->refreshContentSize();
        if (item->containsWorldPoint(worldPoint)) return item;
    }
    return nullptr;
}

bool Menu::onTouchBegan(Touch* touch) {
    // One touch at a time: while an id is held, a second finger is refused.
    if (touchId_ != -1 || !enabled_ || !isRunning() || !isShownOnScreen()) return false;
    MenuItem* item = itemForTouch(touch->getLocation());
    if (!item) return false;
    touchId_ = touch->getID();
    // heldItem_ stays the item the touch began on until the touch is over, while selectedItem_ is
    // null whenever the finger is off it. Sliding onto another item therefore never selects that
    // one.
    heldItem_ = item;
    selectedItem_ = item;
    item->selected();
    return true;
}

void Menu::onTouchMoved(Touch* touch) {
    if (touch->getID() != touchId_ || !heldItem_) return;
    // The held reference keeps a removed item alive, so its parent is checked too: an item no
    // longer in this menu counts as left.
    bool inside = heldItem_->getParent() == this && heldItem_->isVisible() && heldItem_->isEnabled() &&
                  heldItem_->containsWorldPoint(touch->getLocation());
    // The item is told only when the finger crosses its edge, not on every move.
    if (inside && !selectedItem_) {
        selectedItem_ = heldItem_;
        heldItem_->selected();
    } else if (!inside && selectedItem_) {
        selectedItem_ = nullptr;
        heldItem_->unselected();
    }
}

void Menu::onTouchEnded(Touch* touch) {
    if (touch->getID() != touchId_ || !heldItem_) return;
    onTouchMoved(touch);          // the release point decides
    RefPtr<Menu> keepMenu(this);  // the callback may remove the menu
    RefPtr<MenuItem> item = heldItem_;
    // Read before releaseHeldItem, which clears selectedItem_.
    bool fire = selectedItem_ != nullptr;
    // The menu lets go before the callback runs, so the callback finds the item at rest and the
    // menu ready for a new touch. The local reference keeps the item alive through the call.
    releaseHeldItem();
    // This tests the menu's own flag; activate tests the item's.
    if (fire && enabled_) item->activate();
}

void Menu::onTouchCancelled(Touch* touch) {
    if (touch->getID() != touchId_) return;
    releaseHeldItem();
}

void Menu::releaseHeldItem() {
    // selectedItem_ is a plain view of the held item, so it is unselected before heldItem_ gives
    // up what may be the last reference. With nothing held, the call changes nothing.
    if (selectedItem_) selectedItem_->unselected();
    selectedItem_ = nullptr;
    heldItem_.reset();
    touchId_ = -1;
}

}  // namespace zen
