// TextureCache — textures by full path. Async loads: the main thread resolves the path, one loader
// thread reads and decodes (libpng) and premultiplies, and the callbacks run on the main thread from
// the main-thread queue. Where the main context is EGL's (the offscreen backend) the loader has a
// context of its own sharing its textures and uploads there, so the main thread only registers the
// result; elsewhere the main thread uploads a few megabytes of rows per frame. A build without
// threads (the browser's) has no loader thread: the main thread decodes a slice of rows per frame
// instead, and uploads in strips as above.
#include "engine/render/TextureCache.h"

#include <EGL/egl.h>
#include <GLES2/gl2.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/base/FramePhases.h"
#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/base/Ref.h"
#include "engine/storage/FileUtils.h"

namespace zen {

namespace {

bool readWholeFile(const std::string& path, std::vector<uint8_t>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

std::atomic<bool> gLoaderContextAllowed{true};
float gContentScale = 1.0f;  // main thread only, as the loads that read it
uint64_t gFrameNumber = 0;

float loadScale() {
    return gContentScale > 0 ? gContentScale : 1.0f;
}

// A context for the loader thread sharing the main one's textures (EGL only), with a 1 × 1
// pbuffer to be current on. Made on the main thread, used on the loader thread.
struct LoaderContext {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    EGLSurface surface = EGL_NO_SURFACE;

    bool make() {
#ifdef __EMSCRIPTEN__
        return false;  // WebGL has one context per canvas: nothing to share
#else
        display = eglGetCurrentDisplay();
        const EGLContext main = eglGetCurrentContext();
        if (display == EGL_NO_DISPLAY || main == EGL_NO_CONTEXT) return false;
        EGLint id = 0, found = 0;
        EGLConfig config = nullptr;
        if (!eglQueryContext(display, main, EGL_CONFIG_ID, &id)) return false;
        const EGLint byId[] = {EGL_CONFIG_ID, id, EGL_NONE};
        if (!eglChooseConfig(display, byId, &config, 1, &found) || found != 1) return false;
        const EGLint es2[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
        context = eglCreateContext(display, config, main, es2);
        if (context == EGL_NO_CONTEXT) return false;
        const EGLint size[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
        surface = eglCreatePbufferSurface(display, config, size);
        if (surface == EGL_NO_SURFACE) {
            destroy();
            return false;
        }
        return true;
#endif
    }
    void destroy() {
#ifndef __EMSCRIPTEN__
        if (surface != EGL_NO_SURFACE) eglDestroySurface(display, surface);
        if (context != EGL_NO_CONTEXT) eglDestroyContext(display, context);
#endif
        surface = EGL_NO_SURFACE;
        context = EGL_NO_CONTEXT;
    }
    bool ready() const {
        return context != EGL_NO_CONTEXT;
    }
};

}  // namespace

// A picture the loader uploaded keeps only its size and alpha summary, and its texture name until
// the main thread takes it.
struct TextureCache::Decoded {
    Image image;
    unsigned name = 0;
};

struct TextureCache::Async {
    struct Job {
        std::string key;
        uint64_t generation;
    };
    // A decoded picture going up a strip of rows per frame.
    struct Upload {
        std::string key;
        std::shared_ptr<Image> image;
        RefPtr<Texture2D> texture;
        int rowsDone = 0;
    };
    LoaderContext gl;
    std::atomic<bool> loaderUploads{false};  // the loader thread's context is current: it uploads

    // Shared with the loader thread.
    std::mutex mutex;
    std::condition_variable wake, idle;
    std::deque<Job> jobs;
    std::vector<unsigned> retired;  // texture names to delete on the loader's context
    // Retired names the loader holds bound (units 1 and up) until the main context has deleted
    // them: deleting lets go of the main context's own views of a texture, so its storage is then
    // freed here when the loader unbinds it. Deleted on the loader alone, the main context would
    // free the storage (megabytes of pages given back) at its next flush, in the middle of a frame.
    std::vector<unsigned> held;
    uint64_t heldBatch = 0;  // counts batches, so a main-thread delete meets the batch it was for
    bool heldDeleted = false;
    std::string decoding;  // key of the picture the loader is decoding now
    // Finished, completion not yet run.
    using Decoded = TextureCache::Decoded;
    std::map<std::string, std::shared_ptr<Decoded>> decoded;
    int busy = 0;
    bool stop = false;
    std::thread thread;
#ifdef __EMSCRIPTEN__
    // The file being read a piece per frame, before its picture is decoded.
    struct Reading {
        std::ifstream file;
        std::vector<uint8_t> bytes;
        size_t size = 0;
        Job job;
    };
    std::unique_ptr<Reading> reading;
    // The picture the main thread is decoding a slice per frame, and its job.
    std::unique_ptr<PngSliceDecoder> slicing;
    Job slicingJob;
    // Finished pictures waiting for their completion.
    struct Ready {
        std::string key;
        uint64_t generation;
        std::shared_ptr<Decoded> result;
    };
    std::deque<Ready> ready;
    bool workPosted = false;
#endif

    // Main thread only.
    uint64_t generation = 1;
    std::map<std::string, std::vector<std::function<void(Texture2D*)>>> waiting;  // key → completions
    std::deque<Upload> uploads;
    bool pumpPosted = false;
    size_t wholeUploads = 0;       // completions queued before waitForAsyncLoads: those upload at once
    uint64_t budgetFrame = ~0ull;  // the frame the budget below is for
    size_t budgetLeft = 0;
    size_t uploadedBytes = 0;  // by the main thread, for getAsyncUploadedBytes

    // What this frame may still upload (every completion and strip of a frame shares one budget).
    size_t& budget() {
        const uint64_t frame = gFrameNumber;
        if (frame != budgetFrame) {
            budgetFrame = frame;
            budgetLeft = kAsyncUploadBytesPerFrame;
        }
        return budgetLeft;
    }

    void start() {
#ifdef __EMSCRIPTEN__
        stop = false;
        scheduleWork();
        return;
#endif
        if (thread.joinable()) return;
        stop = false;
        if (!gl.ready() && gLoaderContextAllowed && Texture2D::hasCurrentContext() && !gl.make())
            ZLOG_INFO("TextureCache", "no EGL context to share: pictures go up from the main thread, in strips");
        thread = std::thread([this] { run(); });
        if (gl.ready()) {
            // Freeing a sheet's storage gives megabytes back to the system: not on the main thread.
            Texture2D::setNameRetirer([this](unsigned name) {
                if (!loaderUploads) return false;
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    retired.push_back(name);
                }
                wake.notify_one();
                return true;
            });
        }
    }

    void finish() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stop = true;
            jobs.clear();
            decoded.clear();
        }
        wake.notify_all();
        if (thread.joinable()) thread.join();
#ifdef __EMSCRIPTEN__
        reading.reset();
        slicing.reset();
        ready.clear();
        workPosted = false;
#endif
        Texture2D::setNameRetirer(nullptr);
        gl.destroy();
        loaderUploads = false;
        uploads.clear();
        wholeUploads = 0;
        // A pump already posted is dropped with the queue or finds a new generation: the next
        // picture posts its own. The director counts frames from 0 again.
        pumpPosted = false;
        budgetFrame = ~0ull;
    }

#ifdef __EMSCRIPTEN__
    // The main thread does all of the loader's work here, once per frame in one go: completions of
    // finished pictures first (uploads of small ones, their callbacks: sheets parsed), then strips of
    // big pictures, then reading and decoding, all from one time budget spent in small pieces checked
    // against the clock. A frame goes over it by a piece or two at most. The first completion and the
    // first strip of a frame always go, so pictures keep arriving; reading and decoding take what
    // time is left (a finished picture's strips come before the next picture).
    static constexpr double kFrameMilliseconds = 4.0;
    static constexpr size_t kReadBytes = size_t(256) << 10;   // file bytes read between clock checks
    static constexpr size_t kSliceBytes = size_t(32) << 10;   // rows decoded between clock checks
    static constexpr size_t kStripBytes = size_t(256) << 10;  // pixels uploaded between clock checks

    static double nowMs() {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }

    void scheduleWork() {
        if (workPosted || (jobs.empty() && !reading && !slicing && ready.empty() && uploads.empty())) return;
        workPosted = true;
        const uint64_t gen = generation;
        runOnMainThread([gen] {
            Async* a = TextureCache::instance().async_.get();
            if (!a || a->generation != gen) return;
            a->workPosted = false;
            a->work();
        });
    }

    void work() {
        const double start = nowMs();
        const auto left = [&] { return kFrameMilliseconds - (nowMs() - start); };
        // Completions a wait for every load asked for go whole.
        for (bool first = true; !ready.empty() && (first || wholeUploads > 0 || left() > 0); first = false) {
            Ready r = std::move(ready.front());
            ready.pop_front();
            complete(r.key, r.generation, r.result);
        }
        if (!uploads.empty()) pump(budget(), std::max(0.0, left()));
        if (left() > 0) slice(left());
        scheduleWork();
    }

    // Reads and decodes pictures for `milliseconds` (to the end when negative); a finished one waits
    // in `ready` for the next frame's work.
    void slice(double milliseconds) {
        const phases::Scope timed(phases::Phase::Decode);
        const double start = nowMs();
        while (milliseconds < 0 || nowMs() - start < milliseconds) {
            if (!slicing) {
                if (!readStep()) break;
                continue;
            }
            const int rows = int(std::max<size_t>(1, kSliceBytes / std::max<size_t>(1, size_t(slicing->width()) * 4)));
            slicing->step(rows);
            if (slicing->failed() || slicing->finished()) finishSlicing();
        }
    }

    // One piece of reading: opens the next job's file (those whose picture is in the cache already
    // complete at once) or reads the next piece of it; a file read to its end becomes the picture
    // being sliced. False when there is nothing to read.
    bool readStep() {
        if (!reading && !startReading()) return false;
        Reading& r = *reading;
        const size_t at = r.bytes.size();
        const size_t n = std::min(kReadBytes, r.size - at);
        r.bytes.resize(at + n);
        if (n > 0 && !r.file.read(reinterpret_cast<char*>(r.bytes.data() + at), std::streamsize(n))) {
            ZLOG_ERROR("TextureCache", "cannot read '%s'", r.job.key.c_str());
            post(r.job, nullptr);
            reading.reset();
            return true;
        }
        if (r.bytes.size() == r.size) {
            slicing = std::make_unique<PngSliceDecoder>(std::move(r.bytes), r.job.key);
            slicingJob = std::move(r.job);
            reading.reset();
        }
        return true;
    }

    bool startReading() {
        while (!jobs.empty()) {
            Job job = std::move(jobs.front());
            jobs.pop_front();
            if (TextureCache::instance().getTextureForKey(job.key)) {
                post(job, nullptr);  // a synchronous load got there first
                continue;
            }
            auto r = std::make_unique<Reading>();
            r->file.open(job.key, std::ios::binary | std::ios::ate);
            const std::streamoff size = r->file ? std::streamoff(r->file.tellg()) : std::streamoff(-1);
            if (size < 0 || !r->file.seekg(0)) {
                ZLOG_ERROR("TextureCache", "cannot read '%s'", job.key.c_str());
                post(job, nullptr);
                continue;
            }
            r->size = size_t(size);
            r->bytes.reserve(r->size);
            r->job = std::move(job);
            reading = std::move(r);
            return true;
        }
        return false;
    }

    void finishSlicing() {
        std::shared_ptr<Decoded> result;
        if (slicing->finished()) {
            result = std::make_shared<Decoded>();
            result->image = std::move(slicing->image());
        }
        slicing.reset();
        post(slicingJob, result);
    }

    // What the loader thread does with a finished picture: kept for a synchronous load, completed
    // in a later frame's work.
    void post(const Job& job, const std::shared_ptr<Decoded>& result) {
        if (result) decoded[job.key] = result;
        ready.push_back(Ready{job.key, job.generation, result});
        scheduleWork();
    }

    // A synchronous load (or a wait for every load) needs pictures now: the one being read or
    // sliced is finished; with `all`, every queued one too.
    void finishNow(const std::string& key, bool all) {
        if (reading && (all || reading->job.key == key)) {
            while (reading) readStep();
        }
        if (slicing && (all || slicingJob.key == key)) {
            while (!slicing->failed() && !slicing->finished()) slicing->step(1 << 20);
            finishSlicing();
        }
        if (all) slice(-1);
    }
#endif

    void run() {
        if (gl.ready()) loaderUploads = eglMakeCurrent(gl.display, gl.surface, gl.surface, gl.context) == EGL_TRUE;
        runJobs();
        if (loaderUploads) eglMakeCurrent(gl.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglReleaseThread();
    }

    void runJobs() {
        for (;;) {
            Job job;
            {
                std::unique_lock<std::mutex> lock(mutex);
                wake.wait(lock, [this] {
                    return stop || !jobs.empty() || heldDeleted || (held.empty() && !retired.empty());
                });
                if (heldDeleted || (stop && !held.empty())) {
                    releaseHeld(lock);
                    continue;
                }
                if (stop && !retired.empty()) {
                    // Shutting down: the main context goes next and frees what it still holds.
                    std::vector<unsigned> names;
                    names.swap(retired);
                    lock.unlock();
                    glDeleteTextures(GLsizei(names.size()), names.data());
                    glFlush();
                    continue;
                }
                if (!retired.empty() && held.empty()) {
                    holdRetired(lock);
                    continue;
                }
                if (stop) return;
                job = std::move(jobs.front());
                jobs.pop_front();
                decoding = job.key;
                ++busy;
            }
            auto result = std::make_shared<Decoded>();
            Image* image = &result->image;
            // Read once: the switch may flip while this picture decodes.
            const bool uploadHere = loaderUploads && gLoaderContextAllowed;
            std::vector<uint8_t> bytes;
            bool ok = readWholeFile(job.key, bytes);
            if (!ok) {
                ZLOG_ERROR("TextureCache", "cannot read '%s'", job.key.c_str());
            } else if (!uploadHere || (result->name = Texture2D::uploadNameFromPNG(bytes, *image)) == 0) {
                ok = image->decodePNG(bytes, job.key);
                if (ok) {
                    image->premultiply();
                    image->classifyAlpha();
                }
            }
            if (ok && uploadHere) {
                // Complete before the main thread sees the name: its context then samples it whole.
                if (result->name == 0) result->name = Texture2D::uploadName(*image);
                glBindTexture(GL_TEXTURE_2D, 0);  // held by no binding here once the game drops it
                glFinish();
                if (result->name != 0) std::vector<uint8_t>().swap(image->rgba);
            }
            if (!ok) result.reset();
            const std::string key = job.key;
            const uint64_t jobGeneration = job.generation;
            {
                std::lock_guard<std::mutex> lock(mutex);
                if (result) decoded[key] = result;
                decoding.clear();
            }
            runOnMainThread([key, jobGeneration, result] {
                TextureCache::instance().async_->complete(key, jobGeneration, result);
            });
            {
                std::lock_guard<std::mutex> lock(mutex);
                --busy;
            }
            idle.notify_all();
        }
    }

    // Loader thread, lock held: binds a batch of retired names and asks the main thread to delete
    // them (it keeps no binding of its own past that point).
    void holdRetired(std::unique_lock<std::mutex>& lock) {
        GLint units = 0;
        glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &units);
        const size_t take = std::min(retired.size(), size_t(std::clamp(units - 1, 1, 16)));
        held.assign(retired.begin(), retired.begin() + long(take));
        retired.erase(retired.begin(), retired.begin() + long(take));
        const uint64_t batch = ++heldBatch;
        const std::vector<unsigned> names = held;
        lock.unlock();
        for (size_t i = 0; i < names.size(); ++i) {
            glActiveTexture(GLenum(GL_TEXTURE1 + i));
            glBindTexture(GL_TEXTURE_2D, names[i]);
        }
        glActiveTexture(GL_TEXTURE0);  // uploads bind on unit 0 and must not disturb the holds
        runOnMainThread([batch, names] {
            Async* a = TextureCache::instance().async_.get();
            if (!a) return;
            {
                std::lock_guard<std::mutex> guard(a->mutex);
                if (a->heldBatch != batch || a->held.empty()) return;  // the loader let go: shut down
                if (Texture2D::hasCurrentContext()) glDeleteTextures(GLsizei(names.size()), names.data());
                a->heldDeleted = true;
            }
            a->wake.notify_one();
        });
    }

    // Loader thread, lock held: unbinds the held names; those the main context deleted go with
    // their storage now. On shutdown before that delete the names are deleted here instead.
    void releaseHeld(std::unique_lock<std::mutex>& lock) {
        std::vector<unsigned> names;
        names.swap(held);
        const bool deletedByMain = heldDeleted;
        heldDeleted = false;
        lock.unlock();
        for (size_t i = 0; i < names.size(); ++i) {
            glActiveTexture(GLenum(GL_TEXTURE1 + i));
            glBindTexture(GL_TEXTURE_2D, 0);
        }
        glActiveTexture(GL_TEXTURE0);
        if (!deletedByMain) glDeleteTextures(GLsizei(names.size()), names.data());
        glFlush();
    }

    // A decoded picture the main thread wants now (a synchronous load): waits while the loader is
    // decoding it rather than decoding it a second time. Null when the loader does not have it.
    std::shared_ptr<Decoded> takeDecoded(const std::string& key) {
#ifdef __EMSCRIPTEN__
        finishNow(key, false);
#endif
        std::unique_lock<std::mutex> lock(mutex);
        idle.wait(lock, [&] { return decoding != key; });
        auto it = decoded.find(key);
        return it == decoded.end() ? nullptr : it->second;
    }

    // Main thread: upload (unless a synchronous load got there first) and call back.
    void complete(const std::string& key, uint64_t jobGeneration, const std::shared_ptr<Decoded>& result) {
        if (jobGeneration != generation) {  // the cache was shut down since
            dropName(result);
            return;
        }
        {
            std::lock_guard<std::mutex> lock(mutex);
            decoded.erase(key);
        }
        // Only pictures were counted: a failed decode must not use up another's share.
        const bool whole = result && wholeUploads > 0;
        if (whole) --wholeUploads;
        TextureCache& cache = TextureCache::instance();
        Texture2D* texture = cache.getTextureForKey(key);
        if (texture || !result || result->name != 0) {
            if (!texture && result) texture = cache.adoptUploaded(key, *result);
            dropName(result);  // a synchronous load got there first
            callBack(key, texture);
            return;
        }
        const std::shared_ptr<Image> image(result, &result->image);
        if (!texture && image && (whole || (uploads.empty() && image->rgba.size() <= budget() && fitsWhole(*image)))) {
            const phases::Scope timed(phases::Phase::Upload);
            if (!whole) budget() -= image->rgba.size();
            uploadedBytes += image->rgba.size();
            texture = cache.adopt(key, Texture2D::createWithImage(*image, loadScale()));
        } else if (!texture && image) {
            if (Texture2D* empty = Texture2D::createEmpty(image->width, image->height, loadScale())) {
                uploads.push_back(Upload{key, image, RefPtr<Texture2D>(empty), 0});
                schedulePump();
                return;  // called back when the last strip is in
            }
        }
        callBack(key, texture);
    }

    // Whether a picture within the frame's byte budget may go up whole (in the browser, only one of
    // a strip's size: bigger ones go up in strips, between clock checks).
    static bool fitsWhole(const Image& image) {
#ifdef __EMSCRIPTEN__
        return image.rgba.size() <= kStripBytes;
#else
        (void)image;
        return true;
#endif
    }

    static void dropName(const std::shared_ptr<Decoded>& result) {
        if (!result || result->name == 0) return;
        if (Texture2D::hasCurrentContext()) glDeleteTextures(1, &result->name);
        result->name = 0;
    }

    void callBack(const std::string& key, Texture2D* texture) {
        auto it = waiting.find(key);
        if (it == waiting.end()) return;
        auto callbacks = std::move(it->second);
        waiting.erase(it);
        for (auto& done : callbacks) {
            if (done) done(texture);
        }
    }

    void schedulePump() {
#ifdef __EMSCRIPTEN__
        scheduleWork();  // strips go up in the frame's loader work
        return;
#endif
        if (pumpPosted || uploads.empty()) return;
        pumpPosted = true;
        const uint64_t gen = generation;
        runOnMainThread([gen] {
            Async* a = TextureCache::instance().async_.get();
            if (!a || a->generation != gen) return;
            a->pumpPosted = false;
            a->pump(a->budget());
        });
    }

    // Strips up to `limit` bytes, oldest picture first (from the frame's budget unless it is the
    // SIZE_MAX of a flush), for at most `milliseconds` when that is not negative (the browser's);
    // finished pictures are registered and called back.
    void pump(size_t& limit, double milliseconds = -1) {
        const phases::Scope timed(phases::Phase::Upload);
        size_t& budget = limit;
#ifdef __EMSCRIPTEN__
        // With a time limit, strips between clock checks; the first one goes up whatever the time.
        const double start = nowMs();
        bool first = true;
#else
        (void)milliseconds;
#endif
        while (!uploads.empty() && budget > 0) {
#ifdef __EMSCRIPTEN__
            if (milliseconds >= 0 && !first && nowMs() - start >= milliseconds) break;
            first = false;
#endif
            Upload& u = uploads.front();
            const size_t rowBytes = size_t(u.image->width) * 4;
            size_t fit = budget / rowBytes;  // may exceed an int (a flush)
            if (fit == 0) {
                if (budget < kAsyncUploadBytesPerFrame) break;  // what this frame has left holds no row
                fit = 1;                                        // a row wider than a frame's budget
            }
#ifdef __EMSCRIPTEN__
            if (milliseconds >= 0) fit = std::max<size_t>(1, std::min(fit, kStripBytes / rowBytes));
#endif
            const int rows = int(std::min<size_t>(size_t(u.image->height - u.rowsDone), fit));
            u.texture->uploadRows(*u.image, u.rowsDone, rows);
            uploadedBytes += size_t(rows) * rowBytes;
            u.rowsDone += rows;
            budget -= std::min(budget, size_t(rows) * rowBytes);
            if (u.rowsDone < u.image->height) break;
            Upload done = std::move(u);
            uploads.pop_front();
            TextureCache& cache = TextureCache::instance();
            Texture2D* texture = cache.getTextureForKey(done.key);
            if (!texture) {
                done.texture->copyAlphaBlocks(*done.image);
                texture = cache.adopt(done.key, done.texture.get());
            }
            callBack(done.key, texture);
        }
        schedulePump();
    }

    // A synchronous load of a picture going up in strips: the rest goes up now; its completions
    // follow in the next drain (not inside the caller's load).
    Texture2D* finishUpload(const std::string& key) {
        for (auto it = uploads.begin(); it != uploads.end(); ++it) {
            if (it->key != key) continue;
            const phases::Scope timed(phases::Phase::Upload);
            Upload u = std::move(*it);
            uploads.erase(it);
            if (u.rowsDone < u.image->height) {
                u.texture->uploadRows(*u.image, u.rowsDone, u.image->height - u.rowsDone);
                uploadedBytes += size_t(u.image->height - u.rowsDone) * size_t(u.image->width) * 4;
            }
            u.texture->copyAlphaBlocks(*u.image);
            Texture2D* texture = TextureCache::instance().adopt(key, u.texture.get());
            const uint64_t gen = generation;
            RefPtr<Texture2D> hold(texture);
            runOnMainThread([key, gen, hold] {
                Async* a = TextureCache::instance().async_.get();
                if (a && a->generation == gen) a->callBack(key, hold.get());
            });
            return texture;
        }
        return nullptr;
    }
};

Texture2D* TextureCache::adoptUploaded(const std::string& key, Decoded& decoded) {
    if (decoded.name == 0) return nullptr;
    Texture2D* texture =
        Texture2D::createWithName(decoded.name, decoded.image.width, decoded.image.height, loadScale());
    if (!texture) return nullptr;
    decoded.name = 0;  // the texture owns it now
    texture->copyAlphaBlocks(decoded.image);
    return adopt(key, texture);
}

Texture2D* TextureCache::adopt(const std::string& key, Texture2D* texture) {
    if (!texture) return nullptr;
    texture->setPath(key);
    textures_[key] = texture;
    return texture;
}

TextureCache& TextureCache::instance() {
    static TextureCache* cache = new TextureCache();  // lives to the end: sprites may outlive statics
    return *cache;
}

std::string TextureCache::keyFor(const std::string& file) const {
    return FileUtils::instance().fullPathForFilename(file);
}

Texture2D* TextureCache::addImage(const std::string& file) {
    if (auto it = textures_.find(file); it != textures_.end()) return it->second.get();
    const std::string key = keyFor(file);
    if (key.empty()) {
        ZLOG_ERROR("TextureCache", "picture '%s' not found", file.c_str());
        return nullptr;
    }
    if (auto it = textures_.find(key); it != textures_.end()) return it->second.get();
    // A picture already on its way in the background is finished rather than read again.
    if (async_) {
        if (Texture2D* texture = async_->finishUpload(key)) return texture;
        if (std::shared_ptr<Decoded> decoded = async_->takeDecoded(key)) {
            if (decoded->name != 0) return adoptUploaded(key, *decoded);
            return adopt(key, Texture2D::createWithImage(decoded->image, loadScale()));
        }
    }
    const phases::Scope timed(phases::Phase::Decode);
    std::vector<uint8_t> bytes;
    if (!readWholeFile(key, bytes)) {
        ZLOG_ERROR("TextureCache", "cannot read '%s'", key.c_str());
        return nullptr;
    }
    Image image;
    if (Texture2D::hasCurrentContext()) {
        Decoded streamed;
        streamed.name = Texture2D::uploadNameFromPNG(bytes, streamed.image);
        if (streamed.name != 0) return adoptUploaded(key, streamed);
    }
    if (!image.decodePNG(bytes, key)) return nullptr;
    image.premultiply();
    image.classifyAlpha();
    return adopt(key, Texture2D::createWithImage(image, loadScale()));
}

void TextureCache::addTexture(Texture2D* texture, const std::string& key) {
    if (!texture || key.empty()) return;
    textures_[key] = texture;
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
#ifdef __EMSCRIPTEN__
    async_->scheduleWork();  // the main thread's next frame starts on it
#endif
}

void TextureCache::startAsyncLoader() {
#ifndef __EMSCRIPTEN__
    if (!async_) async_ = std::make_unique<Async>();
    async_->start();
#endif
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
    if (auto it = textures_.find(file); it != textures_.end()) return it->second.get();
    const std::string key = keyFor(file);
    if (key.empty()) return nullptr;
    auto it = textures_.find(key);
    return it == textures_.end() ? nullptr : it->second.get();
}

void TextureCache::removeAllTextures() {
    // Released once the cache is empty: a texture going may not find itself listed.
    auto textures = std::move(textures_);
    textures_.clear();
}

void TextureCache::removeUnusedTextures() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second->getReferenceCount() == 1) {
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
    textures_.erase(it);
}

void TextureCache::waitForAsyncLoads() {
    if (!async_) return;
#ifdef __EMSCRIPTEN__
    async_->finishNow(std::string(), true);
#endif
    {
        std::unique_lock<std::mutex> lock(async_->mutex);
        async_->idle.wait(lock, [this] { return async_->jobs.empty() && async_->busy == 0; });
        // Whatever the loader finished completes whole in the next drain, as does what is going up.
        async_->wholeUploads = async_->decoded.size();
    }
    if (async_->uploads.empty()) return;
    const uint64_t gen = async_->generation;
    runOnMainThread([gen] {
        Async* a = TextureCache::instance().async_.get();
        size_t all = SIZE_MAX;
        if (a && a->generation == gen) a->pump(all);
    });
}

void TextureCache::setContentScaleFactor(float scale) {
    gContentScale = scale;
}

void TextureCache::setFrameNumber(uint64_t frame) {
    gFrameNumber = frame;
}

void TextureCache::setLoaderContextAllowed(bool allowed) {
    gLoaderContextAllowed = allowed;
}

bool TextureCache::isLoaderContextAllowed() {
    return gLoaderContextAllowed;
}

size_t TextureCache::getAsyncUploadedBytes() const {
    return async_ ? async_->uploadedBytes : 0;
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
