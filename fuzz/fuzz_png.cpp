// Any bytes as a picture through the texture loader: decoded, uploaded and dropped again.
#include "FuzzSupport.h"
#include "engine/base/Ref.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"

ZORVANE_FUZZ_TARGET(true)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::writeScratch("f.png", data, size);
    zen::TextureCache& cache = zen::TextureCache::instance();
    if (zen::Texture2D* texture = cache.addImage("f.png")) {
        if (texture->getPixelsWide() <= 0 || texture->getPixelsHigh() <= 0) std::abort();
    }
    cache.removeAllTextures();
    zen::AutoreleasePool::instance().drain();
    return 0;
}
