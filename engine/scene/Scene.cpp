// Scene and Layer — full-screen roots sized to the visible area when made.
#include "engine/scene/Scene.h"

#include "engine/scene/EngineServices.h"

namespace zen {

namespace {
// Design size used while no services exist (nodes built with no engine running).
constexpr Size kDefaultDesignSize{2048, 1536};
}  // namespace

Size visibleSizeFor(const Node& node) {
    const EngineServices* services = node.getServices();
    return services ? services->getVisibleSize() : kDefaultDesignSize;
}

Scene* Scene::create() {
    return autoreleased(new Scene());
}

Scene::Scene() {
    setContentSize(visibleSizeFor(*this));
}

Layer* Layer::create() {
    return createLayer<Layer>();
}

Layer::Layer() = default;

bool Layer::init() {
    setContentSize(visibleSizeFor(*this));
    return true;
}

}  // namespace zen
