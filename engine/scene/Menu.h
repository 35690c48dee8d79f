// Menu and menu items — image buttons and label buttons. A menu claims a touch that begins on an
// enabled, visible item; that item shows its pressed look while the touch stays on it (moving off
// unselects, moving back selects) and fires its callback (with itself as sender) on release
// inside. One touch at a time per menu. Menu anchor (0, 0), position (0, 0), content size the
// visible size; items anchor (0.5, 0.5).
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/scene/Label.h"
#include "engine/scene/Node.h"
#include "engine/scene/NodeTouchListener.h"

namespace zen {

class Touch;

class MenuItem : public Node {
public:
    using Callback = std::function<void(Ref* sender)>;
    void setCallback(Callback cb) { callback_ = std::move(cb); }
    /// False for an item that only shows a picture (a press does nothing).
    bool hasCallback() const { return static_cast<bool>(callback_); }
    bool isEnabled() const { return enabled_; }
    virtual void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isSelected() const { return selected_; }
    /// Pressed look on / off.
    virtual void selected() { selected_ = true; }
    virtual void unselected() { selected_ = false; }
    /// Fires the callback (when enabled and set).
    virtual void activate();
    /// The item's box in its parent's space (the bounding box).
    Rect rect() const { return getBoundingBox(); }
    /// True when a world point falls inside the item's box (any rotation or scale).
    bool containsWorldPoint(const Vec2& worldPoint) const;
    /// Brings the content size up to date with what the item shows (menus call it before hit tests).
    virtual void refreshContentSize() {}

protected:
    MenuItem();
    Callback callback_;
    bool enabled_ = true, selected_ = false;
};

/// Normal and pressed pictures (any nodes, normally sprites), both replaceable.
class MenuItemImage : public MenuItem {
public:
    static MenuItemImage* create(Node* normal, Node* pressed, Callback cb);
    /// Sprites from frame names (falling back to image files of that name). The item is named
    /// after the normal picture (setName changes it). A missing normal picture logs and gives an
    /// item of size zero that no touch can hit; a missing pressed one logs and keeps the normal look.
    static MenuItemImage* create(const std::string& normal, const std::string& pressed, Callback cb);
    /// Replaces the picture (a child of the item; null removes it). The item's content size
    /// follows the normal picture; the others are centred on it.
    void setNormalImage(Node* image);
    void setSelectedImage(Node* image);
    Node* getNormalImage() const { return normal_; }
    Node* getSelectedImage() const { return pressed_; }
    Node* getDisabledImage() const { return disabled_; }
    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

protected:
    MenuItemImage() = default;
    void updateImagesVisibility();
    void placeImage(Node* image);
    void replaceImage(Node*& slot, Node* image, int z);
    Node* normal_ = nullptr;    // observer: a child
    Node* pressed_ = nullptr;   // observer: a child
    Node* disabled_ = nullptr;  // observer: a child
};

/// A label as a button (the label is its child, centred); scales to 1.2 × while pressed.
class MenuItemLabel : public MenuItem {
public:
    static MenuItemLabel* create(Label* label, Callback cb);
    Label* getLabel() const { return label_; }
    void selected() override;
    void unselected() override;
    void refreshContentSize() override;
    void visit(Renderer& renderer, const VisitContext& context) override;

protected:
    MenuItemLabel() = default;
    Label* label_ = nullptr;  // observer: a child
    float originalScale_ = 1;
};

class Menu : public Node {
public:
    static Menu* create();
    /// Null entries are skipped.
    static Menu* createWithArray(const std::vector<MenuItem*>& items);
    static Menu* create(std::initializer_list<MenuItem*> items) { return createWithArray(items); }
    void addChild(Node* child, int localZ, int tag) override;
    void addChild(Node* child, int localZ, const std::string& name) override;
    using Node::addChild;
    bool isEnabled() const { return enabled_; }
    /// A disabled menu ignores touches (a held item is let go without firing).
    void setEnabled(bool enabled);
    /// Registers the touch listener (swallowing, at the menu's scene-graph priority).
    void onEnter() override;
    void onExit() override;
    /// The topmost enabled, visible item under a world point, or null.
    MenuItem* itemForTouch(const Vec2& worldPoint) const;
    /// The held item while the touch is on it (showing its pressed look), else null.
    MenuItem* getSelectedItem() const { return selectedItem_; }
    /// A dialog's menu: while it is shown, the keyboard focus stays on its items (touches are
    /// not affected).
    void setModal(bool modal) { modal_ = modal; }
    bool isModal() const { return modal_; }

protected:
    Menu();
    bool onTouchBegan(Touch* touch);
    void onTouchMoved(Touch* touch);
    void onTouchEnded(Touch* touch);
    void onTouchCancelled(Touch* touch);
    /// Lets go of the held item without firing.
    void releaseHeldItem();
    /// This menu and all its ancestors are visible.
    bool isShownOnScreen() const;
    NodeTouchListener touch_;
    RefPtr<MenuItem> heldItem_;         // item the touch began on, selected or not
    MenuItem* selectedItem_ = nullptr;  // observer: heldItem_ while the touch is on it
    bool enabled_ = true;
    bool modal_ = false;
    int touchId_ = -1;
};

}  // namespace zen
