// Menu and menu items — image buttons and label buttons. A menu claims a touch that begins on an
// enabled item; the item shows its pressed look while the touch stays on it and fires its callback
// (with itself as sender) on release inside. Menu anchor (0, 0) at the visible origin; items
// anchor (0.5, 0.5).
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/scene/Label.h"
#include "engine/scene/Node.h"

namespace zen {

class EventListenerTouchOneByOne;
class Touch;

class MenuItem : public Node {
public:
    using Callback = std::function<void(Ref* sender)>;
    void setCallback(Callback cb) { callback_ = std::move(cb); }
    bool isEnabled() const { return enabled_; }
    virtual void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isSelected() const { return selected_; }
    /// Pressed look on / off.
    virtual void selected() { selected_ = true; }
    virtual void unselected() { selected_ = false; }
    /// Fires the callback.
    virtual void activate();
    /// The item's box in its parent's space (the bounding box).
    Rect rect() const { return getBoundingBox(); }

protected:
    MenuItem();
    Callback callback_;
    bool enabled_ = true, selected_ = false;
};

/// Normal and pressed pictures (any nodes, normally sprites), both replaceable.
class MenuItemImage : public MenuItem {
public:
    static MenuItemImage* create(Node* normal, Node* pressed, Callback cb);
    /// Sprites from frame names (falling back to image files of that name).
    static MenuItemImage* create(const std::string& normal, const std::string& pressed, Callback cb);
    void setNormalImage(Node* image);
    void setSelectedImage(Node* image);
    void setDisabledImage(Node* image);
    Node* getNormalImage() const { return normal_; }
    Node* getSelectedImage() const { return pressed_; }
    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

protected:
    MenuItemImage() = default;
    void updateImagesVisibility();
    Node* normal_ = nullptr;
    Node* pressed_ = nullptr;
    Node* disabled_ = nullptr;
};

/// A label as a button; scales up slightly while pressed.
class MenuItemLabel : public MenuItem {
public:
    static MenuItemLabel* create(Label* label, Callback cb);
    Label* getLabel() const { return label_; }
    void selected() override;
    void unselected() override;

protected:
    MenuItemLabel() = default;
    Label* label_ = nullptr;
    float originalScale_ = 1;
};

class Menu : public Node {
public:
    static Menu* create();
    static Menu* createWithArray(const std::vector<MenuItem*>& items);
    static Menu* create(std::initializer_list<MenuItem*> items) { return createWithArray(items); }
    ~Menu() override;
    void addChild(Node* child, int localZ, int tag) override;
    void addChild(Node* child, int localZ, const std::string& name) override;
    using Node::addChild;
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    void onEnter() override;
    void onExit() override;
    /// The item under a world point, or null.
    MenuItem* itemForTouch(const Vec2& worldPoint) const;
    /// The item currently held.
    MenuItem* getSelectedItem() const { return selectedItem_; }

protected:
    Menu();
    EventListenerTouchOneByOne* listener_ = nullptr;
    MenuItem* selectedItem_ = nullptr;
    bool enabled_ = true;
    int touchId_ = -1;
};

}  // namespace zen
