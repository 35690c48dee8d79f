// Scene and Layer — full-screen roots sized to the visible area when made.
#include "engine/scene/Scene.h"

#include "engine/platform/Director.h"

namespace zen {

Scene* Scene::create() {
    return autoreleased(new Scene());
}

Scene::Scene() {
    setContentSize(Director::getInstance()->getVisibleSize());
}

Layer* Layer::create() {
    return createLayer<Layer>();
}

Layer::Layer() = default;

bool Layer::init() {
    setContentSize(Director::getInstance()->getVisibleSize());
    return true;
}

}  // namespace zen
