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

Credit* Credit::create() { return Layer::createLayer<Credit>(); }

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
    MenuHelpers::placeBackground(background, false);
    addChild(background);

    // In the background's own coordinates.
    Sprite* first = MenuHelpers::picture(bucketName("Credit1_%s.png"));
    Sprite* second = MenuHelpers::picture(bucketName("Credit2_%s.png"));
    first->setName("credit1");
    second->setName("credit2");
    const float h1 = first->getContentSize().height, h2 = second->getContentSize().height;
    const Size frame = Director::getInstance()->getOpenGLView()->getFrameSize();
    const bool exactly4by3 = frame.width * 1536.0f == frame.height * 2048.0f;
    const float x = 0.5f * background->getContentSize().width;
    float y1 = exactly4by3 ? 0.65f * h : 1536 - 0.5f * h1 - 140;
    float y2 = (y1 - 0.5f * h1) - 0.25f * h2 - 50;

    // The visible area in the background's coordinates (it is centred on the screen).
    const Size bg = background->getContentSize();
    const float scale = background->getScale();
    const float visibleTop = 0.5f * bg.height + 0.5f * h / scale, visibleBottom = 0.5f * bg.height - 0.5f * h / scale;
    const float margin = 40;
    const float top = y1 + 0.5f * h1, bottom = y2 - 0.5f * h2;
    if (top > visibleTop - margin || bottom < visibleBottom + margin) {
        const float room = visibleTop - visibleBottom - 2 * margin;
        const float s = std::min(1.0f, room / (top - bottom));
        const float centre = 0.5f * (visibleTop + visibleBottom), middle = 0.5f * (top + bottom);
        y1 = centre + (y1 - middle) * s;
        y2 = centre + (y2 - middle) * s;
        first->setScale(s);
        second->setScale(s);
    }
    first->setPosition(x, y1);
    second->setPosition(x, y2);
    background->addChild(first);
    background->addChild(second);

    auto* back = MenuItemImage::create("Back.PNG", "Back_Pressed.PNG", [this](Ref*) { goToSettingsScene(); });
    back->setPosition(MenuHelpers::visiblePoint(0.05f, 1, Vec2(0, -100)));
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
