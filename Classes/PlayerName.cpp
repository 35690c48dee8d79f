// PlayerName — see PlayerName.h.
#include "PlayerName.h"

#include <cctype>

#include "MenuHelpers.h"
#include "OutlinedLabel.h"
#include "StoredKeys.h"
#include "engine/action/Action.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Sprite.h"

using namespace zen;

namespace PlayerName {
namespace {
constexpr const char* kFont = "american-typewriter-bold.ttf";
bool allowed(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == ' ' || c == '-' || c == '_';
}
}  // namespace

std::string sanitize(const std::string& raw) {
    std::string out;
    for (char c : raw) {
        if (out.size() >= kMaxLength) break;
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

Node* openKeyboard(Node* parent, const std::string& start, std::function<void(const std::string&)> done) {
    const Size visible = MenuHelpers::visibleSize();
    const Vec2 origin = MenuHelpers::visibleOrigin();
    const float k = MenuHelpers::contentScale();
    ColorLayer* panel = ColorLayer::create(Color4(14, 20, 48, 225), visible.width, visible.height);
    panel->setName("nameKeyboard");
    panel->setPosition(origin);
    auto name = std::make_shared<std::string>(sanitize(start));
    OutlinedLabel* shown = OutlinedLabel::create(*name + "_", kFont, 90, 5);
    if (shown) {
        shown->setName("nameTyped");
        shown->setPosition(visible.width / 2, 0.8f * visible.height);
        shown->setScale(k);
        panel->addChild(shown);
    }
    auto refresh = [shown, name] {
        if (shown) shown->setString(*name + "_");
    };
    std::vector<MenuItem*> keys;
    auto addKey = [&](const std::string& text, const std::string& keyName, Vec2 at, std::function<void()> press) {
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
    const std::string rows[] = {"1234567890", "QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
    for (int r = 0; r < 4; ++r) {
        const std::string& row = rows[r];
        for (size_t i = 0; i < row.size(); ++i) {
            const char c = row[i];
            const float x = visible.width / 2 + (static_cast<float>(i) - (row.size() - 1) / 2.0f) * 150 * k;
            const float y = (0.62f - 0.12f * r) * visible.height;
            addKey(std::string(1, c), std::string("key_") + c, Vec2(x, y), [name, c, refresh] {
                if (name->size() < kMaxLength) name->push_back(c);
                refresh();
            });
        }
    }
    const float bottom = 0.14f * visible.height;
    addKey("Space", "key_space", Vec2(0.3f * visible.width, bottom), [name, refresh] {
        if (!name->empty() && name->back() != ' ' && name->size() < kMaxLength) name->push_back(' ');
        refresh();
    });
    addKey("Delete", "key_delete", Vec2(0.5f * visible.width, bottom), [name, refresh] {
        if (!name->empty()) name->pop_back();
        refresh();
    });
    addKey("Done", "key_done", Vec2(0.7f * visible.width, bottom), [panel, name, done] {
        if (!panel->isVisible()) return;
        // The panel goes after this press is over: its own button is still running.
        panel->setVisible(false);
        panel->runAction(RemoveSelf::create());
        done(sanitize(*name));
    });
    Menu* menu = Menu::createWithArray(keys);
    menu->setName("Menu");
    menu->setPosition(0, 0);
    panel->addChild(menu);
    parent->addChild(panel, 5);
    return panel;
}

}  // namespace PlayerName
