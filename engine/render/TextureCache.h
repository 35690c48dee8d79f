// TextureCache — textures by file name: synchronous loads, asynchronous loads (PNG decoded on a
// loader thread; upload and completion on the main thread via the main-thread queue).
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Texture.h"

namespace zen {

class TextureCache {
public:
    static TextureCache& instance();

    /// Loads (or returns the cached) texture of a file found through FileUtils; null when missing
    /// or undecodable (logged once per call).
    Texture2D* addImage(const std::string& file);
    /// Adds an already-made texture under a key.
    void addTexture(Texture2D* texture, const std::string& key);
    /// Decodes on the loader thread; `done` runs on the main thread with the texture (null on
    /// failure) during a later frame: a big picture goes up a few megabytes of rows per frame first.
    /// A file already cached completes in the next drain.
    void addImageAsync(const std::string& file, std::function<void(Texture2D*)> done);
    /// Starts the loader thread (and the GL context it shares) now, at a loading moment, so the
    /// first async load does not pay for it in a frame of play. Does nothing when it runs.
    void startAsyncLoader();
    /// Forgets an async request's completion (the texture still lands in the cache).
    void unbindImageAsync(const std::string& file);
    void unbindAllImageAsync();
    Texture2D* getTextureForKey(const std::string& file) const;
    /// Forgets every entry; textures still used by sprites or frames stay alive through them.
    void removeAllTextures();
    /// Drops textures nobody else holds.
    void removeUnusedTextures();
    void removeTextureForKey(const std::string& file);
    size_t getTextureCount() const { return textures_.size(); }
    /// Waits for the loader thread to finish pending decodes (shutdown, tests); their completions,
    /// and those of pictures still going up, then run whole in the next drain.
    void waitForAsyncLoads();
    /// Stops the loader thread and drops everything (Director::reset).
    void shutdown();
    /// Pixels per design point the pictures are loaded for (the director passes its content scale;
    /// 0 or less counts as 1). Main thread.
    static void setContentScaleFactor(float scale);
    /// The number of frames run so far (the director passes it): the upload budget is per frame.
    static void setFrameNumber(uint64_t frame);

    /// Pixels the main thread uploads per frame for asynchronous loads when it uploads them itself:
    /// a few milliseconds of copying at most, so a sheet finishing its decode never stalls the frame
    /// it lands in.
#ifdef __EMSCRIPTEN__
    static constexpr size_t kAsyncUploadBytesPerFrame = size_t(2) << 20;  // WebGL copies once more
#else
    static constexpr size_t kAsyncUploadBytesPerFrame = size_t(4) << 20;
#endif
    /// Whether the loader thread may upload on a GL context of its own that shares the main one's
    /// textures (EGL only; default true). Off, the main thread uploads every picture in strips, as
    /// it does where no such context can be made (a windowed run on a non-EGL context). Turning it
    /// off applies to pictures decoded from then on; turning it on, from the loader's next start
    /// (the first asynchronous load after shutdown()).
    static void setLoaderContextAllowed(bool allowed);
    static bool isLoaderContextAllowed();
    /// Bytes of pixels the main thread has uploaded for asynchronous loads (whole pictures and
    /// strips) since the first one; stays 0 while the loader uploads them itself.
    size_t getAsyncUploadedBytes() const;

private:
    TextureCache() = default;
    ~TextureCache();
    std::string keyFor(const std::string& file) const;
    /// Registers a texture made from a file under its key; passes null through.
    Texture2D* adopt(const std::string& key, Texture2D* texture);
    /// A picture the loader thread finished: pixels, or a texture name it uploaded on its own context.
    struct Decoded;
    /// Registers a picture the loader thread uploaded (null when it holds no name).
    Texture2D* adoptUploaded(const std::string& key, Decoded& decoded);
    std::map<std::string, RefPtr<Texture2D>> textures_;
    struct Async;
    std::unique_ptr<Async> async_;  // made by the first asynchronous load
};

}  // namespace zen
