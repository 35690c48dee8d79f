// Property lists as the game reads them: the value tree, then the same bytes as a sprite sheet, as a
// body-shape file (every body it names put on a Box2D body) and as a particle effect run a while.
#include <box2d/box2d.h>

#include "FuzzSupport.h"
#include "GB2ShapeCache-x.h"
#include "engine/base/Ref.h"
#include "engine/particle/ParticleSystem.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/TextureCache.h"
#include "engine/storage/PropertyList.h"

extern "C" const char* __lsan_default_suppressions() {
    return fuzz::kLeakSuppressions;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUp(true);
    // The picture a fuzzed sheet names most often: a real, small PNG.
    zen::Image image;
    image.width = image.height = 8;
    image.rgba.assign(8 * 8 * 4, 200);
    image.savePNG(fuzz::scratch() + "/f.png");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const zen::PlistValue root = zen::parsePropertyList(text, "f.plist");
    fuzz::writeScratch("f.plist", data, size);

    auto& frames = zen::SpriteFrameCache::instance();
    frames.addSpriteFramesWithFile("f.plist");
    frames.removeSpriteFramesFromFile("f.plist");

    auto* shapes = GB2ShapeCache::sharedGB2ShapeCache();
    shapes->addShapesWithFile("f.plist");
    {
        b2World world(b2Vec2(0, -9.8f));
        for (const auto& [name, value] : root["bodies"].asDict()) {
            (void)value;
            b2BodyDef def;
            def.type = b2_dynamicBody;
            b2Body* body = world.CreateBody(&def);
            shapes->addFixturesToBody(body, name);
            shapes->anchorPointForShape(name);
        }
        world.Step(1.0f / 60, 4, 2);
    }
    shapes->reset();

    if (zen::ParticleSystem* effect = zen::ParticleSystem::create("f.plist")) {
        effect->retain();
        for (int i = 0; i < 20; ++i) effect->update(0.05f);
        effect->release();
    }
    zen::AutoreleasePool::instance().drain();
    zen::TextureCache::instance().removeAllTextures();
    return 0;
}
