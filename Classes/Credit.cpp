// Credit — the pictures hang from the top of the 2048 x 1536 background; on screens too short for
// that, the pair shrinks and is centred so that both stay whole.
#include "Credit.h"

#include <algorithm>

#include "GameScenes.h"
#include "MenuHelpers.h"
#include "engine/input/EventDispatcher.h"
#include "engine/platform/Director.h"
#include "engine/platform/GLView.h"
#include "engine/render/SpriteFrame.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Sprite.h"

using namespace zen;
using MenuHelpers::bucketName;

Scene* Credit::createScene() {
    Scene* scene = Scene::create();
    if (Credit* layer = Credit::create()) scene->addChild(layer);
    return scene;
}

Credit* Credit::create() {
    return Layer::createLayer<Credit>();
}

bool Credit::init() {
    if (!Layer::init()) return false;
    const Size visible = MenuHelpers::visibleSize();
    const float h = visible.height;

    auto& frames = SpriteFrameCache::instance();
    frames.addSpriteFramesWithFile(bucketName("Common_%s.plist"));
    frames.addSpriteFramesWithFile(bucketName("Settings_%s.plist"));
    frames.removeUnusedSpriteFrames();

    Sprite* background = MenuHelpers::picture("Menu.PNG");
    background->setName("background");
    MenuHelpers::placeBackground(background, MenuHelpers::Align::Centre);
    addChild(background);

    // Placed in the background's own coordinates (it is centred on the screen).
    Sprite* first = MenuHelpers::picture(bucketName("Credit1_%s.png"));
    Sprite* second = MenuHelpers::picture(bucketName("Credit2_%s.png"));
    first->setName("credit1");
    second->setName("credit2");
    const float h1 = first->getContentSize().height, h2 = second->getContentSize().height;
    const Size frame = Director::getInstance()->getOpenGLView()->getFrameSize();
    const bool exactly4by3 = frame.width * 1536.0f == frame.height * 2048.0f;
    const Size bg = background->getContentSize();
    float y1 = exactly4by3 ? 0.65f * h : 1536 - 0.5f * h1 - 140;
    float y2 = (y1 - 0.5f * h1) - 0.25f * h2 - 50;

    // A screen too short for the pair, or a background scaled up to cover a tall one: the pair is
    // sized for the screen and centred on it, so both pictures stay whole and unstretched.
    const float b = background->getScale();
    const float margin = 40;
    auto toScreen = [&](float y) { return 0.5f * h + (y - 0.5f * bg.height) * b; };
    const float top = toScreen(y1) + 0.5f * h1 * b, bottom = toScreen(y2) - 0.5f * h2 * b;
    float s = b;  // on-screen size of the pictures
    if (top > h - margin || bottom < margin || b != 1) {
        s = std::min(1.0f, (h - 2 * margin) / ((top - bottom) / b));
        const float middle = 0.5f * (top + bottom);
        auto place = [&](float y) {
            const float onScreen = 0.5f * h + (toScreen(y) - middle) / b * s;
            return 0.5f * bg.height + (onScreen - 0.5f * h) / b;
        };
        y1 = place(y1);
        y2 = place(y2);
    }
    first->setScale(s / b);
    second->setScale(s / b);
    first->setPosition(0.5f * bg.width, y1);
    second->setPosition(0.5f * bg.width, y2);
    background->addChild(first);
    background->addChild(second);

    auto* back = MenuItemImage::create("Back.PNG", "Back_Pressed.PNG", [this](Ref*) { goToSettingsScene(); });
    const float k = MenuHelpers::contentScale();
    back->setPosition(MenuHelpers::visiblePoint(0.05f, 1, Vec2(0, -100 * k)));
    back->setScale(k);
    Menu* menu = Menu::create({back});
    menu->setName("Menu");
    menu->setPosition(0, 0);
    addChild(menu);

    auto* keys = EventListenerKeyboard::create();
    keys->onKeyReleased = [this](KeyCode code) {
        if (code == KeyCode::Back) goToSettingsScene();
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);
    return true;
}

void Credit::goToSettingsScene() {
    MenuHelpers::playClickSound();
    Director::getInstance()->replaceScene(GameScenes::settings());
}
