// Splash — a fixed timeline of delayed calls: jingle at 0.3 s (sound on), title at 3.6 s, menu at 7.6 s.
#include "Splash.h"

#include <algorithm>

#include "AnimatedLetterLabel.h"
#include "GameScenes.h"
#include "MenuHelpers.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/input/EventDispatcher.h"
#include "engine/platform/Director.h"
#include "engine/platform/GLView.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/TextureCache.h"

using namespace zen;
using MenuHelpers::bucketName;

Scene* Splash::createScene() {
    Scene* scene = Scene::create();
    if (Splash* layer = Splash::create()) scene->addChild(layer);
    return scene;
}

Splash* Splash::create() {
    return Layer::createLayer<Splash>();
}

bool Splash::init() {
    if (!Layer::init()) return false;
    visibleSize = MenuHelpers::visibleSize();
    const Vec2 origin = MenuHelpers::visibleOrigin();
    const float w = visibleSize.width, h = visibleSize.height;

    // The box is the visible area and the picture sits at its lower-left corner at natural size, so
    // the background's children are placed in screen coordinates.
    background = MenuHelpers::picture(bucketName("Quillmoth3_%s.png"));
    background->setContentSize(visibleSize);
    background->setPosition(origin.x + 0.5f * w, origin.y + 0.5f * h);

    logo = MenuHelpers::picture(bucketName("Quillmoth1_%s.png"));
    logo->setPosition(0.5f * w, 0.55f * h);
    const float k = MenuHelpers::contentScale();  // shorter screens than 4:3 get a smaller logo
    logo->setScale(k);

    // A screen taller than the picture: the picture's own top colour fills the rest.
    if (background->getSpriteFrame() && background->getSpriteFrame()->getOriginalSize().height < h) {
        ColorLayer* backing = ColorLayer::create(Color4(253, 246, 232, 255), w, h);
        backing->setPosition(origin);
        addChild(backing, -1);
    }
    addChild(background);
    background->addChild(logo);
    if (auto* caption = AnimatedLetterLabel::createWithTTF("Quillmoth", "Hoefler Text Black.ttf", 100, Size(w, 400),
                                                           TextHAlignment::Center, TextVAlignment::Center)) {
        caption->setName("caption");
        caption->setTextColor(Color4(74, 59, 143, 255));  // the logo's purple: white would vanish on the cream
        caption->setPosition(0.5f * w, 0.35f * h);
        caption->setScale(k);
        background->addChild(caption);
        caption->animateSwell(1.8f);
    }

    if (MenuHelpers::soundOn())
        runAction(Sequence::create({DelayTime::create(0.3f), CallFunc::create([this] { playSoundEffect(); })}));
    runAction(Sequence::create({DelayTime::create(3.6f), CallFunc::create([this] { changeSprite(); })}));
    runAction(Sequence::create({DelayTime::create(7.6f), CallFunc::create([this] { goToMenuScene(); })}));
    AudioEngine::instance().setEffectsVolume(0.3f);

    // On a desktop there is no reason to sit through the whole splash: a tap or a key goes on.
    auto* touch = EventListenerTouchOneByOne::create();
    touch->setSwallowTouches(true);
    touch->onTouchBegan = [](Touch*) { return true; };
    touch->onTouchEnded = [this](Touch*) { goToMenuScene(); };
    auto* keys = EventListenerKeyboard::create();
    keys->onKeyReleased = [this](KeyCode) { goToMenuScene(); };
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    dispatcher->addEventListenerWithSceneGraphPriority(touch, this);
    dispatcher->addEventListenerWithSceneGraphPriority(keys, this);
    return true;
}

void Splash::playSoundEffect() {
    jingleId_ = AudioEngine::instance().playEffect("QuillmothCompletion.mp3", false, 1.0f, 0.0f, 1.0f);
}

bool Splash::isWideFrame(const Size& frame) {
    // Exactly 4:3 is not wide; compared without a division so 1024 x 768 is never off by a rounding.
    return frame.width * 1536.0f > frame.height * 2048.0f;
}

void Splash::changeSprite() {
    if (!background) return;
    background->removeAllChildren(true);
    logo = nullptr;

    GLView* view = Director::getInstance()->getOpenGLView();
    const bool wide = view && isWideFrame(view->getFrameSize());
    const float w = visibleSize.width, h = visibleSize.height;
    const std::string file = bucketName(wide ? "Zorvane_Wide_%s.png" : "Zorvane_%s.png");
    Texture2D* texture = TextureCache::instance().addImage(file);
    if (!texture) {
        ZLOG_ERROR("Splash", "no title picture %s; the maker's background stays", file.c_str());
        return;
    }
    // The wide picture is cut to the visible area, the other shown whole. A cut may not reach past the
    // picture (a frame between 4:3 and the wide picture's shape is taller than it): then the whole
    // picture is scaled up to cover the screen instead.
    const Size picture = texture->getContentSize();
    Rect rect = wide ? Rect(0, 0, w, h) : Rect(0, 0, 2048, 1536);
    rect.size.width = std::min(rect.size.width, picture.width);
    rect.size.height = std::min(rect.size.height, picture.height);
    // A screen shorter than the wide picture sees its middle, so the title and the board both show.
    if (wide) rect.origin.y = 0.5f * (picture.height - rect.size.height);
    const float s = texture->getContentScale();
    background->setSpriteFrame(
        SpriteFrame::create(texture, Rect(rect.origin * s, rect.size * s), false, Vec2(), rect.size * s));
    const float cover = std::max({1.0f, w / rect.size.width, h / rect.size.height});
    background->setScale(cover);
    const float H = rect.size.height * cover;
    // Bottom edge on the bottom of the visible area.
    const Vec2 origin = MenuHelpers::visibleOrigin();
    background->setPosition(origin.x + 0.5f * w, origin.y + 0.5f * h + (H - h) / 2);
}

void Splash::goToMenuScene() {
    if (leaving_) return;
    leaving_ = true;
    // A splash left early takes its jingle with it (the menu raises the effects volume next).
    if (jingleId_) AudioEngine::instance().stopEffect(jingleId_);
    jingleId_ = 0;
    Director::getInstance()->replaceScene(GameScenes::mainMenu());
}
