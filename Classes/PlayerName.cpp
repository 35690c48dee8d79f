// PlayerName — see PlayerName.h.
#include "PlayerName.h"

#include <memory>

#include "MenuHelpers.h"
#include "OutlinedLabel.h"
#include "StoredKeys.h"
#include "engine/action/Action.h"
#include "engine/input/InputRouter.h"
#include "engine/input/TextInput.h"
#include "engine/platform/Director.h"
#include "engine/platform/GLView.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Sprite.h"

using namespace zen;

namespace PlayerName {
namespace {
// Cleans and stores a player's name and runs the panel where it is typed. The on-screen keys and
// the physical keyboard change one shared Typing, which applies the same character and space rules
// as sanitize but may hold a trailing space until the end. The Done key and submit both run
// finish, which hides the panel, schedules its removal and hands the cleaned name to the callback.
// Storing that name is up to the caller, since openKeyboard does not call store.
constexpr const char* kFont = "american-typewriter-bold.ttf";
// ASCII only, whatever the locale: the bytes of other UTF-8 characters are never allowed.
bool allowed(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' || c == '-' ||
           c == '_';
}
using KeyMaker = std::function<void(const std::string&, const std::string&, Vec2, std::function<void()>)>;
}  // namespace

std::string sanitize(const std::string& raw) {
    std::string out;
    for (char c : raw) {
        // Counts kept characters, so refused ones do not use up the limit. The result can still
        // end up shorter than the limit when the last kept character is a space and gets trimmed.
        if (out.size() >= kMaxLength) break;
        // A space is dropped at the start or after another space: "  Al  B!" becomes "Al B".
        if (!allowed(c) || (c == ' ' && (out.empty() || out.back() == ' '))) continue;
        out.push_back(c);
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

std::string stored() {
    return sanitize(Keys::PlayerName.get());
}

void store(const std::string& name) {
    Keys::PlayerName.set(sanitize(name));
}

namespace {
// The name being typed and its label; the on-screen keys and the physical keyboard both edit it.
struct Typing {
    std::string name;
    // Not owned: the panel holds the label as a child. It stays null when the label could not be
    // created, and the name can then still be edited without being displayed.
    OutlinedLabel* shown = nullptr;

    void refresh() const {
        // The added underscore marks the typing position and is not part of name.
        if (shown) shown->setString(name + "_");
    }
    void add(char c) {
        if (name.size() >= kMaxLength || !allowed(c)) return;
        // One trailing space is let through here, because a letter may follow it.
        if (c == ' ' && (name.empty() || name.back() == ' ')) return;
        name.push_back(c);
        refresh();
    }
    void erase() {
        if (!name.empty()) name.pop_back();
        refresh();
    }
};

// Takes the physical keyboard's typing while the panel is on screen.
class KeyboardTyping : public Node, public TextInputTarget {
public:
    static KeyboardTyping* create(std::shared_ptr<Typing> typing, std::function<void()> finish) {
        auto* node = new KeyboardTyping();
        node->typing_ = std::move(typing);
        node->finish_ = std::move(finish);
        node->setName("nameTyping");
        return autoreleased(node);
    }
    // Covers a node destroyed without onExit having run, so that the router is not left with a
    // target that is gone.
    ~KeyboardTyping() override { detach(); }
    void onEnter() override {
        Node::onEnter();
        if (InputRouter* r = router()) r->attachTextInput(this);
    }
    void onExit() override {
        detach();
        Node::onExit();
    }
    // Characters outside the name's set (accents, other scripts) are left out, as sanitize does.
    void insertText(const std::string& utf8) override {
        // Goes byte by byte: every byte of a multi-byte UTF-8 character is 0x80 or above, so
        // allowed refuses it and no partial character gets in.
        for (char c : utf8) typing_->add(c);
    }
    void deleteBackward() override { typing_->erase(); }
    void submit() override {
        // The copy keeps the callable alive while it runs, as finish_ is destroyed with the node.
        const std::function<void()> finish = finish_;  // finishing removes this node
        finish();
    }

private:
    static InputRouter* router() {
        GLView* view = Director::getInstance()->getOpenGLView();
        return view ? view->getInputRouter() : nullptr;
    }
    void detach() {
        if (InputRouter* r = router()) r->detachTextInput(this);
    }
    std::shared_ptr<Typing> typing_;
    std::function<void()> finish_;
};

void addLetterKeys(const std::shared_ptr<Typing>& typing, const KeyMaker& addKey) {
    const Size visible = MenuHelpers::visibleSize();
    const float k = MenuHelpers::contentScale();
    const std::string rows[] = {"1234567890", "QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
    for (int r = 0; r < 4; ++r) {
        const std::string& row = rows[r];
        for (size_t i = 0; i < row.size(); ++i) {
            const char c = row[i];
            // Centres each row whatever its length: ten keys run from -675 * k to 675 * k around
            // the middle, seven keys from -450 * k to 450 * k.
            const float x = visible.width / 2 + (static_cast<float>(i) - (row.size() - 1) / 2.0f) * 150 * k;
            // The rows sit at 0.62, 0.50, 0.38 and 0.26 of the height, which leaves 0.14 for
            // Space, Delete and Done.
            const float y = (0.62f - 0.12f * r) * visible.height;
            addKey(std::string(1, c), std::string("key_") + c, Vec2(x, y), [typing, c] { typing->add(c); });
        }
    }
}
}  // namespace

Node* openKeyboard(Node* parent, const std::string& start, std::function<void(const std::string&)> done) {
    const Size visible = MenuHelpers::visibleSize();
    const Vec2 origin = MenuHelpers::visibleOrigin();
    const float k = MenuHelpers::contentScale();
    ColorLayer* panel = ColorLayer::create(Color4(14, 20, 48, 225), visible.width, visible.height);
    panel->setName("nameKeyboard");
    panel->setPosition(origin);
    auto typing = std::make_shared<Typing>();
    typing->name = sanitize(start);
    typing->shown = OutlinedLabel::create(typing->name + "_", kFont, 90, 5);
    if (typing->shown) {
        typing->shown->setName("nameTyped");
        typing->shown->setPosition(visible.width / 2, 0.8f * visible.height);
        typing->shown->setScale(k);
        panel->addChild(typing->shown);
    }
    // The panel is captured as a plain pointer because its own children hold this callback; a
    // counted reference would form a cycle that keeps it alive.
    auto finish = [panel, typing, done] {
        // A hidden panel has already finished, so a second Done or Enter before the removal does
        // not call done again.
        if (!panel->isVisible()) return;
        // The panel goes after this press is over: its own button is still running.
        panel->setVisible(false);
        panel->runAction(RemoveSelf::create());
        // Keys are keys again at once.
        if (Node* keyboardTyping = panel->getChildByName("nameTyping")) keyboardTyping->removeFromParent(true);
        done(sanitize(typing->name));
    };
    std::vector<MenuItem*> keys;
    // Captures the local keys by reference, so it must not be kept beyond this function;
    // addLetterKeys calls it at once.
    const KeyMaker addKey = [&keys, k](const std::string& text, const std::string& keyName, Vec2 at,
                                       std::function<void()> press) {
        OutlinedLabel* label = OutlinedLabel::create(text, kFont, 80, 5);
        if (!label) return;
        auto* item = MenuItemLabel::create(label, [press](Ref*) {
            MenuHelpers::playClickSound();
            press();
        });
        item->setName(keyName);
        item->setScale(k);
        item->setPosition(at);
        keys.push_back(item);
    };
    addLetterKeys(typing, addKey);
    const float bottom = 0.14f * visible.height;
    addKey("Space", "key_space", Vec2(0.3f * visible.width, bottom), [typing] { typing->add(' '); });
    addKey("Delete", "key_delete", Vec2(0.5f * visible.width, bottom), [typing] { typing->erase(); });
    addKey("Done", "key_done", Vec2(0.7f * visible.width, bottom), finish);
    Menu* menu = Menu::createWithArray(keys);
    menu->setName("Menu");
    menu->setPosition(0, 0);
    panel->addChild(menu);
    panel->addChild(KeyboardTyping::create(typing, finish));
    parent->addChild(panel, 5);
    return panel;
}

}  // namespace PlayerName
