// TextureCache — textures by full path. Async loads: the main thread resolves the path, one loader
// thread reads and decodes (libpng) and premultiplies, and the upload plus the callbacks run on the
// main thread from the main-thread queue.
#include "engine/render/TextureCache.h"

#include <condition_variable>
#include <deque>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/platform/Director.h"
#include "engine/storage/FileUtils.h"

namespace zen {

namespace {

bool readWholeFile(const std::string& path, std::vector<uint8_t>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

float loadScale() {
    const float s = Director::getInstance()->getContentScaleFactor();
    return s > 0 ? s : 1.0f;
}

}  // namespace

struct TextureCache::Async {
    struct Job {
        std::string key;
        uint64_t generation;
    };

    // Shared with the loader thread.
    std::mutex mutex;
    std::condition_variable wake, idle;
    std::deque<Job> jobs;
    int busy = 0;
    bool stop = false;
    std::thread thread;

    // Main thread only.
    uint64_t generation = 1;
    std::map<std::string, std::vector<std::function<void(Texture2D*)>>> waiting;  // key → completions

    void start() {
        if (thread.joinable()) return;
        stop = false;
        thread = std::thread([this] { run(); });
    }

    void finish() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stop = true;
            jobs.clear();
        }
        wake.notify_all();
        if (thread.joinable()) thread.join();
    }

    void run() {
        for (;;) {
            Job job;
            {
                std::unique_lock<std::mutex> lock(mutex);
                wake.wait(lock, [this] { return stop || !jobs.empty(); });
                if (stop) return;
                job = std::move(jobs.front());
                jobs.pop_front();
                ++busy;
            }
            auto image = std::make_shared<Image>();
            std::vector<uint8_t> bytes;
            bool ok = readWholeFile(job.key, bytes);
            if (!ok) {
                ZLOG_ERROR("TextureCache", "cannot read '%s'", job.key.c_str());
            } else {
                ok = image->decodePNG(bytes, job.key);
                if (ok) image->premultiply();
            }
            const std::string key = job.key;
            const uint64_t jobGeneration = job.generation;
            runOnMainThread([key, jobGeneration, image, ok] {
                TextureCache::instance().async_->complete(key, jobGeneration, ok ? image.get() : nullptr);
            });
            {
                std::lock_guard<std::mutex> lock(mutex);
                --busy;
            }
            idle.notify_all();
        }
    }

    // Main thread: upload (unless a synchronous load got there first) and call back.
    void complete(const std::string& key, uint64_t jobGeneration, const Image* image) {
        if (jobGeneration != generation) return;  // the cache was shut down since
        TextureCache& cache = TextureCache::instance();
        Texture2D* texture = cache.getTextureForKey(key);
        if (!texture && image) {
            texture = Texture2D::createWithImage(*image, loadScale());
            if (texture) {
                texture->setPath(key);
                texture->retain();
                cache.textures_[key] = texture;
            }
        }
        auto it = waiting.find(key);
        if (it == waiting.end()) return;
        auto callbacks = std::move(it->second);
        waiting.erase(it);
        for (auto& done : callbacks) {
            if (done) done(texture);
        }
    }
};

TextureCache::~TextureCache() = default;

TextureCache& TextureCache::instance() {
    static TextureCache* cache = new TextureCache();  // lives to the end: sprites may outlive statics
    return *cache;
}

std::string TextureCache::keyFor(const std::string& file) const {
    return FileUtils::instance().fullPathForFilename(file);
}

Texture2D* TextureCache::addImage(const std::string& file) {
    if (auto it = textures_.find(file); it != textures_.end()) return it->second;
    const std::string key = keyFor(file);
    if (key.empty()) {
        ZLOG_ERROR("TextureCache", "picture '%s' not found", file.c_str());
        return nullptr;
    }
    if (auto it = textures_.find(key); it != textures_.end()) return it->second;
    std::vector<uint8_t> bytes;
    if (!readWholeFile(key, bytes)) {
        ZLOG_ERROR("TextureCache", "cannot read '%s'", key.c_str());
        return nullptr;
    }
    Image image;
    if (!image.decodePNG(bytes, key)) return nullptr;
    image.premultiply();
    Texture2D* texture = Texture2D::createWithImage(image, loadScale());
    if (!texture) return nullptr;
    texture->setPath(key);
    texture->retain();
    textures_[key] = texture;
    return texture;
}

void TextureCache::addTexture(Texture2D* texture, const std::string& key) {
    if (!texture || key.empty()) return;
    texture->retain();
    auto [it, inserted] = textures_.try_emplace(key, texture);
    if (!inserted) {
        it->second->release();
        it->second = texture;
    }
}

void TextureCache::addImageAsync(const std::string& file, std::function<void(Texture2D*)> done) {
    if (!async_) async_ = std::make_unique<Async>();
    const std::string key = keyFor(file);
    if (key.empty()) {
        ZLOG_ERROR("TextureCache", "picture '%s' not found", file.c_str());
        if (done) runOnMainThread([done] { done(nullptr); });
        return;
    }
    if (Texture2D* cached = getTextureForKey(key)) {
        RefPtr<Texture2D> hold(cached);
        if (done) runOnMainThread([done, hold] { done(hold.get()); });
        return;
    }
    auto& callbacks = async_->waiting[key];
    const bool alreadyLoading = !callbacks.empty();
    callbacks.push_back(std::move(done));
    if (alreadyLoading) return;
    async_->start();
    {
        std::lock_guard<std::mutex> lock(async_->mutex);
        async_->jobs.push_back(Async::Job{key, async_->generation});
    }
    async_->wake.notify_one();
}

void TextureCache::unbindImageAsync(const std::string& file) {
    if (!async_) return;
    const std::string key = keyFor(file);
    // Keep the entry (emptied) so a second request while this one decodes does not decode again.
    if (auto it = async_->waiting.find(key.empty() ? file : key); it != async_->waiting.end()) {
        for (auto& cb : it->second) cb = nullptr;
    }
}

void TextureCache::unbindAllImageAsync() {
    if (!async_) return;
    for (auto& [key, callbacks] : async_->waiting) {
        for (auto& cb : callbacks) cb = nullptr;
    }
}

Texture2D* TextureCache::getTextureForKey(const std::string& file) const {
    if (auto it = textures_.find(file); it != textures_.end()) return it->second;
    const std::string key = keyFor(file);
    if (key.empty()) return nullptr;
    auto it = textures_.find(key);
    return it == textures_.end() ? nullptr : it->second;
}

void TextureCache::removeAllTextures() {
    auto textures = std::move(textures_);
    textures_.clear();
    for (auto& [key, texture] : textures) texture->release();
}

void TextureCache::removeUnusedTextures() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second->getReferenceCount() == 1) {
            it->second->release();
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureCache::removeTextureForKey(const std::string& file) {
    auto it = textures_.find(file);
    if (it == textures_.end()) it = textures_.find(keyFor(file));
    if (it == textures_.end()) return;
    it->second->release();
    textures_.erase(it);
}

void TextureCache::waitForAsyncLoads() {
    if (!async_) return;
    std::unique_lock<std::mutex> lock(async_->mutex);
    async_->idle.wait(lock, [this] { return async_->jobs.empty() && async_->busy == 0; });
}

void TextureCache::shutdown() {
    if (async_) {
        async_->finish();
        async_->waiting.clear();
        ++async_->generation;  // completions already queued become no-ops
    }
    removeAllTextures();
}

}  // namespace zen
