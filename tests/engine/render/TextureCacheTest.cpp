// Texture and sheet loading: content scale, the async loader handing back on the main thread,
// the main thread's own strip uploads, cache lifetimes, and missing or broken files.
#include <GLES2/gl2.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "GLFixture.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/base/Ref.h"
#include "engine/platform/Director.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"

namespace zen::rendertest {
namespace {

// These tests drive the texture and sprite frame caches through a real GL context and check what
// ends up in the textures. A test writes or names a picture, requests it, and then runs frames or
// drains the main-thread queue, since completions are delivered only there. The fixture keeps a
// copy of each picture it wrote, for reading textures back against, and logs how many bytes each
// frame uploaded. Subclasses change a setting before the base SetUp runs, to pick the window
// backend or to keep the loader off its own context. The frame cache tests also cover sheets that
// lose frames, load again or fail.
class TextureCacheTest : public GLFixture {
protected:
    static constexpr size_t kBudget = TextureCache::kAsyncUploadBytesPerFrame;

    // An opaque picture whose pixels all differ (so a strip at the wrong rows shows), written to
    // the test's folder; returns its path.
    std::string writePicture(const std::string& name, int width, int height) {
        // Red and green hold the low 8 bits of x and y, blue the high bits of both: x 700, y 600
        // gives (188, 88, 34). Columns and rows stay distinct only up to 4096, where the 4 bits
        // each has in blue run out.
        Image image = pictureOf(width, height, [](int x, int y) {
            return Color4{uint8_t(x), uint8_t(y), uint8_t((x >> 8) << 4 | (y >> 8)), 255};
        });
        const std::string path = tempDir + name;
        EXPECT_TRUE(image.savePNG(path));
        // Kept after saving, as the expected pixels for holdsPicture(), which looks them up by the
        // same path and throws on a path that was not written here.
        pictures[path] = std::move(image);
        return path;
    }

    // Waits (without draining) until the loader has posted `count` completions.
    static bool waitForPosted(size_t count) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // Only looks at the queue's length, so the completions stay in it and the caller decides
        // which frame or drain runs them.
        while (MainThreadQueue::instance().pending() < count) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // One director frame (it drains the main-thread queue); the bytes uploaded in it are logged.
    size_t frame() {
        // The cache's counter runs on and is not reset per frame, so a frame's share is the
        // difference across drawFrame(). Uploads made between calls of frame() therefore do not
        // show up in frameBytes.
        const size_t before = TextureCache::instance().getAsyncUploadedBytes();
        Director::getInstance()->drawFrame(1.0f / 60);
        const size_t bytes = TextureCache::instance().getAsyncUploadedBytes() - before;
        frameBytes.push_back(bytes);
        return bytes;
    }

    // Frames until `done()`; false after 30 s of them (a picture that never completes).
    bool framesUntil(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // The condition is tested before the first frame, so nothing is drawn when it already
        // holds.
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            // With nothing queued the loader thread is probably still busy, so give it a
            // millisecond instead of spinning through empty frames.
            if (MainThreadQueue::instance().pending() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            frame();
        }
        return true;
    }

    // The texture's pixels read back through a framebuffer, compared with its picture's.
    ::testing::AssertionResult holdsPicture(Texture2D* texture, const std::string& path) {
        // A load that failed hands back null, so callers can pass a completion's result straight
        // in and get a failure instead of a crash.
        if (!texture) return ::testing::AssertionFailure() << "no texture";
        const Image& image = pictures.at(path);
        if (texture->getPixelsWide() != image.width || texture->getPixelsHigh() != image.height)
            return ::testing::AssertionFailure()
                   << "size " << texture->getPixelsWide() << "x" << texture->getPixelsHigh();
        // The binding is put back below, because the fixture or the view may be drawing into a
        // framebuffer other than 0.
        GLint previous = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
        GLuint fbo = 0;
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture->getName(), 0);
        const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        std::vector<uint8_t> read(image.rgba.size());
        // Rows are packed without padding, so the bytes read line up one for one with image.rgba.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        if (complete) glReadPixels(0, 0, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE, read.data());
        glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
        glDeleteFramebuffers(1, &fbo);
        // Tested only after the old framebuffer is bound again and the temporary one deleted, so
        // this early return leaves neither behind.
        if (!complete) return ::testing::AssertionFailure() << "texture cannot back a framebuffer";
        // Framebuffer row 0 is the texture's first row, the picture's top one.
        for (size_t i = 0; i < read.size(); ++i) {
            if (read[i] != image.rgba[i]) {
                // Four bytes make a pixel: in a picture 700 wide, byte 2803 is pixel 700, which is
                // row 1, column 0.
                const size_t px = i / 4;
                return ::testing::AssertionFailure()
                       << "first wrong pixel at row " << px / image.width << ", column " << px % image.width;
            }
        }
        return ::testing::AssertionSuccess();
    }

    ::testing::AssertionResult everyFrameWithinTheBudget() const {
        // Covers just what frame() logged since frameBytes was last cleared; a test with several
        // cases clears it for each one.
        for (size_t i = 0; i < frameBytes.size(); ++i) {
            if (frameBytes[i] > kBudget)
                return ::testing::AssertionFailure() << "frame " << i << " uploaded " << frameBytes[i] << " bytes";
        }
        return ::testing::AssertionSuccess();
    }

    std::map<std::string, Image> pictures;  // by path
    std::vector<size_t> frameBytes;         // uploaded per frame()
};

TEST_F(TextureCacheTest, ContentSizeInPointsFollowsTheScaleAtLoadOrTheSheetsPointScale) {
    // At 2 pixels per point the 8 pixel picture measures 4 points, for the texture and for a
    // sprite made from it.
    Director::getInstance()->setContentScaleFactor(2.0f);
    Texture2D* texture = TextureCache::instance().addImage("quad.png");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getPixelsWide(), 8);
    EXPECT_EQ(texture->getContentSize(), Size(4, 4));
    Sprite* sprite = Sprite::create("quad.png");
    EXPECT_EQ(sprite->getContentSize(), Size(4, 4));

    // The director says 2, but this sheet carries its own scale of 2 px per point too; the plain
    // sheet (no pointScale) follows the director.
    SpriteFrameCache::instance().addSpriteFramesWithFile("sheet_half.plist");
    SpriteFrameCache::instance().addSpriteFramesWithFile("sheet.plist");
    // The scale goes back to 1 before the frames are measured. Sizes that still come out halved
    // show that the scale was taken when the sheet was loaded, not when it is asked for.
    Director::getInstance()->setContentScaleFactor(1.0f);
    SpriteFrame* half = SpriteFrameCache::instance().getSpriteFrameByName("half_quad.png");
    SpriteFrame* trimmed = SpriteFrameCache::instance().getSpriteFrameByName("trimmed.png");
    ASSERT_NE(half, nullptr);
    ASSERT_NE(trimmed, nullptr);
    EXPECT_EQ(half->getOriginalSize(), Size(4, 4));
    // 8 points at 2 pixels each is a 16 pixel original, so its middle is at 8. The offset below is
    // 3 and 4 pixels from there, halved to 1.5 and 2 points.
    EXPECT_EQ(trimmed->getOriginalSize(), Size(8, 8));
    EXPECT_EQ(trimmed->getOffset(), Vec2(1.5f, 2.0f));  // (8 + 3 - 8, 8 - (2 + 2)) pixels / 2
}

TEST_F(TextureCacheTest, AsyncLoadCompletesOnTheMainThreadDuringALaterDrain) {
    const auto mainThread = std::this_thread::get_id();
    int calls = 0;
    Texture2D* loaded = nullptr;
    std::thread::id calledOn;
    // The callback writes to locals by reference, so it has to run before the test returns; the
    // drain below sees to that.
    TextureCache::instance().addImageAsync("quad.png", [&](Texture2D* t) {
        ++calls;
        loaded = t;
        calledOn = std::this_thread::get_id();
    });
    EXPECT_EQ(calls, 0);
    // Returns once the loader has finished its work, but does not run the callbacks, which are
    // left in the queue.
    TextureCache::instance().waitForAsyncLoads();
    EXPECT_EQ(calls, 0) << "completions wait for the main thread's drain";
    MainThreadQueue::instance().drain();
    ASSERT_EQ(calls, 1);
    EXPECT_EQ(calledOn, mainThread);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded, TextureCache::instance().getTextureForKey("quad.png"));
    EXPECT_EQ(loaded->getPixelsWide(), 8);

    // Already cached: still asynchronous, same texture. Missing or undecodable: null, logged once.
    Texture2D* again = nullptr;
    // A non-null marker that is never dereferenced. A callback that was never run would leave it
    // at 1, so finding null below proves that the failure was reported.
    Texture2D* missing = reinterpret_cast<Texture2D*>(1);
    Texture2D* broken = reinterpret_cast<Texture2D*>(1);
    TextureCache::instance().addImageAsync("quad.png", [&](Texture2D* t) { again = t; });
    TextureCache::instance().addImageAsync("nowhere.png", [&](Texture2D* t) { missing = t; });
    TextureCache::instance().addImageAsync("corrupt.png", [&](Texture2D* t) { broken = t; });
    EXPECT_EQ(again, nullptr);
    TextureCache::instance().waitForAsyncLoads();
    MainThreadQueue::instance().drain();
    EXPECT_EQ(again, loaded);
    EXPECT_EQ(missing, nullptr);
    EXPECT_EQ(broken, nullptr);
    // One line for each failed file, in the order of the requests; the picture that was already
    // cached adds none.
    ASSERT_EQ(logs.size(), 2u);
    EXPECT_NE(logs[0].find("nowhere.png"), std::string::npos);
    EXPECT_NE(logs[1].find("corrupt.png"), std::string::npos);
    // Failed loads leave no entry behind, so quad.png is the only one.
    EXPECT_EQ(TextureCache::instance().getTextureCount(), 1u);
}

TEST_F(TextureCacheTest, TwoAsyncRequestsForOneFileDecodeOnceAndBothComplete) {
    std::vector<Texture2D*> got;
    TextureCache::instance().addImageAsync("sheet.png", [&](Texture2D* t) { got.push_back(t); });
    // Made before any drain, so the first request cannot have completed yet. Both callbacks must
    // run, and with the same texture.
    TextureCache::instance().addImageAsync("sheet.png", [&](Texture2D* t) { got.push_back(t); });
    TextureCache::instance().unbindImageAsync("quad.png");  // unrelated: changes nothing
    TextureCache::instance().waitForAsyncLoads();
    MainThreadQueue::instance().drain();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_NE(got[0], nullptr);
    EXPECT_EQ(got[0], got[1]);
    EXPECT_EQ(TextureCache::instance().getTextureCount(), 1u);
}

TEST_F(TextureCacheTest, ASynchronousLoadOfAPictureOnItsWayTakesTheBackgroundLoadsResult) {
    for (const bool waitFirst : {false, true}) {
        SCOPED_TRACE(waitFirst ? "after its decode" : "while it decodes");
        // Empties the cache so that the second round starts a new load instead of finding the
        // first round's texture.
        TextureCache::instance().removeAllTextures();
        int calls = 0;
        Texture2D* completed = nullptr;
        TextureCache::instance().addImageAsync("quad.png", [&](Texture2D* t) { ++calls, completed = t; });
        if (waitFirst) TextureCache::instance().waitForAsyncLoads();
        // In the first round the loader may be anywhere in its work at this point, in the second
        // it has finished but its completion is undelivered. Either way the load must return a
        // texture at once, and the completion must later hand out that same one.
        Texture2D* now = TextureCache::instance().addImage("quad.png");
        ASSERT_NE(now, nullptr);
        EXPECT_EQ(calls, 0) << "completions still wait for a drain";
        TextureCache::instance().waitForAsyncLoads();
        MainThreadQueue::instance().drain();
        // A second drain would expose a completion that was queued twice, once by the loader and
        // once by the synchronous load.
        MainThreadQueue::instance().drain();
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(completed, now);
        EXPECT_EQ(TextureCache::instance().getTextureCount(), 1u);
        // Made on the loader's side or here, it draws the same.
        RefPtr<Node> root(Node::create());
        // At one pixel per point the 8 pixel sprite centred on 32 covers 28 to 36, so the pixel at
        // (29, 34) lies well inside one quarter of it, away from its edges and middle lines.
        Sprite* sprite = Sprite::createWithTexture(now);
        sprite->setPosition(32, 32);
        root->addChild(sprite);
        renderScene(root);
        EXPECT_TRUE(near(pixel(29, 34), Pixel{255, 0, 0, 255}));
    }
}

TEST_F(TextureCacheTest, UnboundAsyncRequestStillFillsTheCacheButCallsNobody) {
    bool called = false;
    TextureCache::instance().addImageAsync("quad.png", [&](Texture2D*) { called = true; });
    // Drops the callbacks but does not cancel the load, whose texture is still expected in the
    // cache after the drain.
    TextureCache::instance().unbindAllImageAsync();
    TextureCache::instance().waitForAsyncLoads();
    MainThreadQueue::instance().drain();
    EXPECT_FALSE(called);
    EXPECT_NE(TextureCache::instance().getTextureForKey("quad.png"), nullptr);
}

TEST_F(TextureCacheTest, RemovingTexturesKeepsThoseStillInUseAlive) {
    RefPtr<Node> root(Node::create());
    Sprite* sprite = Sprite::create("quad.png");
    sprite->setPosition(32, 32);
    root->addChild(sprite);
    ASSERT_NE(TextureCache::instance().addImage("sheet.png"), nullptr);
    // The pool lets go of the references it still holds, so what survives below depends on the
    // cache and the scene alone. The root lives on through its RefPtr, and the sprite through the
    // root.
    AutoreleasePool::instance().drain();  // a frame has passed

    TextureCache::instance().removeUnusedTextures();
    EXPECT_EQ(TextureCache::instance().getTextureCount(), 1u);  // sheet.png had no other holder
    EXPECT_NE(TextureCache::instance().getTextureForKey("quad.png"), nullptr);

    // Unlike the call above, this also drops the entries of textures in use. The sprite's own
    // reference keeps its texture alive, and as that one still exists, a new texture cannot turn
    // up at the same address in the last check.
    TextureCache::instance().removeAllTextures();
    EXPECT_EQ(TextureCache::instance().getTextureCount(), 0u);
    renderScene(root);  // the sprite's texture is still a live GL texture
    EXPECT_TRUE(near(pixel(29, 34), Pixel{255, 0, 0, 255}));
    // Loading it again makes a new entry rather than finding the orphan.
    EXPECT_NE(TextureCache::instance().addImage("quad.png"), sprite->getTexture());
}

TEST_F(TextureCacheTest, UnusedFramesGoAndTheirSheetCanLoadAgain) {
    auto& frames = SpriteFrameCache::instance();
    frames.addSpriteFramesWithFile("sheet.plist");
    ASSERT_EQ(frames.getFrameCount(), 3u);
    // The RefPtr carries the sprite over the drain. The sprite in turn holds its frame, which
    // makes that the one frame of three still in use.
    RefPtr<Sprite> keep(Sprite::createWithSpriteFrameName("quad.png"));
    AutoreleasePool::instance().drain();
    frames.removeUnusedSpriteFrames();
    EXPECT_EQ(frames.getFrameCount(), 1u);
    // A sheet that lost frames is loaded again in full when a scene asks for it.
    EXPECT_FALSE(frames.isSheetLoaded("sheet.plist"));
    // Loading brings back the two lost frames and does not count quad.png twice: 1 left, 3
    // afterwards.
    frames.addSpriteFramesWithFile("sheet.plist");
    EXPECT_EQ(frames.getFrameCount(), 3u);
    EXPECT_TRUE(frames.isSheetLoaded("sheet.plist"));
    // Takes out every frame of the sheet, including the one the sprite is using, where
    // removeUnusedSpriteFrames() left that one in.
    frames.removeSpriteFramesFromFile("sheet.plist");
    EXPECT_EQ(frames.getFrameCount(), 0u);
    EXPECT_FALSE(frames.isSheetLoaded("sheet.plist"));
    EXPECT_EQ(keep->getFrameName(), "quad.png");  // the sprite keeps its frame
    frames.addSpriteFramesWithFile("sheet.plist");
    EXPECT_EQ(frames.getFrameCount(), 3u);

    SpriteFrame* mine = SpriteFrame::createWithTexture(keep->getTexture());
    frames.addSpriteFrame(mine, "quad.png");  // replaces the sheet's frame of that name
    EXPECT_EQ(frames.getSpriteFrameByName("quad.png"), mine);
    // The new frame was created without a name, yet the sprite must report the name it was looked
    // up by.
    EXPECT_EQ(Sprite::createWithSpriteFrameName("quad.png")->getFrameName(), "quad.png");
}

TEST_F(TextureCacheTest, MissingOrBrokenFilesLogOneLineAndGiveNothing) {
    struct Case {
        const char* name;
        std::function<bool()> act;  // true when nothing was made
        const char* mentions;
    };
    auto& frames = SpriteFrameCache::instance();
    const std::vector<Case> cases = {
        {"missing picture", [] { return Sprite::create("absent.png") == nullptr; }, "absent.png"},
        {"undecodable picture", [] { return TextureCache::instance().addImage("corrupt.png") == nullptr; },
         "corrupt.png"},
        {"unknown frame", [] { return Sprite::createWithSpriteFrameName("ghost.png") == nullptr; }, "ghost.png"},
        {"missing sheet",
         [&] {
             frames.addSpriteFramesWithFile("absent.plist");
             return frames.getFrameCount() == 0 && !frames.isSheetLoaded("absent.plist");
         },
         "absent.plist"},
        {"sheet with a frame lacking its size",
         [&] {
             frames.addSpriteFramesWithFile("malformed.plist");
             return frames.getSpriteFrameByName("good.png") == nullptr && !frames.isSheetLoaded("malformed.plist");
         },
         "bad.png"},
        {"sheet with a frame so wide its right edge overflows",
         [&] {
             frames.addSpriteFramesWithFile("overflow_size.plist");
             return frames.getSpriteFrameByName("wide.png") == nullptr;
         },
         "wide.png"},
        {"sheet with a trim so large its sum overflows",
         [&] {
             frames.addSpriteFramesWithFile("overflow_trim.plist");
             return frames.getSpriteFrameByName("far.png") == nullptr;
         },
         "far.png"},
        {"sheet whose picture is missing",
         [&] {
             frames.addSpriteFramesWithFile("nopicture.plist");
             return frames.getSpriteFrameByName("orphan.png") == nullptr;
         },
         "absent.png"},
        {"picture given as the sheet",
         [&] {
             frames.addSpriteFramesWithFile("corrupt.png");
             return frames.getFrameCount() == 0;
         },
         "corrupt.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        logs.clear();
        EXPECT_TRUE(c.act());
        ASSERT_EQ(logs.size(), 1u) << (logs.empty() ? "" : logs[0] + " / " + logs.back());
        EXPECT_NE(logs[0].find(c.mentions), std::string::npos) << logs[0];
    }
}

TEST_F(TextureCacheTest, ByDefaultTheLoaderUploadsABigPictureOnItsOwnContext) {
    // The setting is static and shared by all tests in the process, so this fails early if another
    // test left it switched off.
    ASSERT_TRUE(TextureCache::isLoaderContextAllowed());
    const std::string path = writePicture("big.png", 1000, 2200);
    const size_t before = TextureCache::instance().getAsyncUploadedBytes();
    Texture2D* loaded = nullptr;
    TextureCache::instance().addImageAsync(path, [&](Texture2D* t) { loaded = t; });
    ASSERT_TRUE(waitForPosted(1));
    // A single frame has to be enough: the loader has uploaded the picture before it posts, which
    // leaves only the completion for the main thread.
    frame();
    EXPECT_TRUE(holdsPicture(loaded, path)) << "whole in the drain after its decode";
    EXPECT_EQ(TextureCache::instance().getAsyncUploadedBytes(), before) << "nothing went up from the main thread";
}

// The game starts the loader at scene load, before any request: it must come up the same (its own
// context, so no strips from the main thread), once however often it is started, and stop cleanly.
TEST_F(TextureCacheTest, ALoaderStartedAheadServesLaterLoadsOnItsOwnContext) {
    TextureCache& cache = TextureCache::instance();
    cache.startAsyncLoader();
    cache.startAsyncLoader();
    const std::string path = writePicture("ahead.png", 1000, 2200);
    const size_t before = cache.getAsyncUploadedBytes();
    Texture2D* loaded = nullptr;
    int calls = 0;
    cache.addImageAsync(path, [&](Texture2D* t) { ++calls, loaded = t; });
    ASSERT_TRUE(waitForPosted(1));
    frame();
    EXPECT_TRUE(holdsPicture(loaded, path));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(cache.getAsyncUploadedBytes(), before) << "nothing went up from the main thread";
    cache.shutdown();
    cache.startAsyncLoader();  // a loader started and never used stops with the cache too
    cache.shutdown();
}

// With the loader on a context of its own, dropped textures are handed to it to free (off the main
// thread, in batches); every one of them must still be gone after a few frames, drawn or not.
TEST_F(TextureCacheTest, TexturesDroppedWhileTheLoaderRunsAreDeletedWithinAFewFrames) {
    const std::string path = writePicture("start.png", 64, 64);
    Texture2D* loaded = nullptr;
    TextureCache::instance().addImageAsync(path, [&](Texture2D* t) { loaded = t; });
    ASSERT_TRUE(framesUntil([&] { return loaded != nullptr; }));
    std::vector<unsigned> names;
    std::vector<RefPtr<Texture2D>> held;
    for (int i = 0; i < 40; ++i) {  // more than one batch of the loader's
        Texture2D* t = Texture2D::createWithImage(pictureOf(32, 32, [](int, int) { return Color4{9, 9, 9, 255}; }), 1);
        ASSERT_NE(t, nullptr);
        held.emplace_back(t);
        names.push_back(t->getName());
    }
    names.push_back(loaded->getName());
    // The main context samples some of them first, as the game does with a theme's sheets.
    for (size_t i = 0; i < held.size(); i += 3) {
        glBindTexture(GL_TEXTURE_2D, held[i]->getName());
        glDrawArrays(GL_TRIANGLES, 0, 0);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    held.clear();
    TextureCache::instance().removeAllTextures();
    const auto anyLeft = [&] {
        for (unsigned name : names)
            if (glIsTexture(name)) return true;
        return false;
    };
    EXPECT_TRUE(framesUntil([&] { return !anyLeft(); })) << "a dropped texture was never deleted";
}

// The main thread's own uploads, as where the loader has no context of its own: a picture bigger
// than a frame's budget goes up in strips of rows over several frames.
// In a window on an X server (the Window.X11 check runs this under Xvfb) the context comes from
// EGL, so the loader shares it and sends pictures up itself; under GLX the main thread would.
class X11LoaderTest : public TextureCacheTest {
protected:
    // The skip returns before the base SetUp and the test body is passed over. An unset
    // SDL_VIDEODRIVER is accepted as long as DISPLAY is set.
    void SetUp() override {
        const char* driver = std::getenv("SDL_VIDEODRIVER");
        if (!std::getenv("DISPLAY") || (driver && std::string(driver) != "x11"))
            GTEST_SKIP() << "needs an X server and SDL_VIDEODRIVER=x11";
        // Assigned first so that it is in place when the base SetUp runs.
        backend = "sdl";
        TextureCacheTest::SetUp();
    }
};

TEST_F(X11LoaderTest, PicturesGoUpOnTheLoadersOwnContext) {
    const std::string path = writePicture("x11.png", 700, 600);
    int calls = 0;
    Texture2D* loaded = nullptr;
    TextureCache::instance().addImageAsync(path, [&](Texture2D* t) { ++calls, loaded = t; });
    ASSERT_TRUE(waitForPosted(1));
    ASSERT_TRUE(framesUntil([&] { return calls > 0; }));
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(holdsPicture(loaded, path));
    // Compared with 0 and not with an earlier reading, so this test must not upload anything from
    // the main thread before this point.
    EXPECT_EQ(TextureCache::instance().getAsyncUploadedBytes(), 0u) << "the main thread uploaded it";
    // The message is evaluated only when the check fails, and then there is a log to take the
    // front of.
    EXPECT_TRUE(logs.empty()) << logs.front();
}

// Runs the same fixture with the loader denied a context of its own, so that pictures go up from
// the main thread, in strips, as frames are drawn.
class StripUploadTest : public TextureCacheTest {
protected:
    void SetUp() override {
        // Set before the base SetUp so that the fixture comes up without a loader context. As the
        // flag is static, TearDown turns it on again after the base has finished; left off, it
        // would fail the test of the default.
        TextureCache::setLoaderContextAllowed(false);
        TextureCacheTest::SetUp();
    }
    void TearDown() override {
        TextureCacheTest::TearDown();
        TextureCache::setLoaderContextAllowed(true);
    }
};

TEST_F(StripUploadTest, ABigPictureGoesUpOverSeveralFramesWithinTheBudgetAndCompletesOnce) {
    struct Case {
        int width, height;
    };
    // An odd row size, a power of two, a row of 16 KiB, and one below the budget (one frame).
    for (const Case c : {Case{1000, 2200}, Case{1024, 2047}, Case{4096, 300}, Case{700, 600}}) {
        const std::string label = std::to_string(c.width) + "x" + std::to_string(c.height);
        SCOPED_TRACE(label);
        // The size is part of the file name, so each case has its own cache key and cannot be
        // served by an earlier case's texture.
        const std::string path = writePicture(label + ".png", c.width, c.height);
        const size_t bytes = size_t(c.width) * c.height * 4;
        frameBytes.clear();
        int calls = 0;
        Texture2D* loaded = nullptr;
        TextureCache::instance().addImageAsync(path, [&](Texture2D* t) { ++calls, loaded = t; });
        // Here a posted completion means only that the picture is decoded; its rows go up in the
        // frames that follow.
        ASSERT_TRUE(waitForPosted(1));
        ASSERT_TRUE(framesUntil([&] { return calls > 0; }));
        // Extra frames, to catch a second completion or rows sent up again, which would push the
        // total past the picture's size.
        for (int i = 0; i < 3; ++i) frame();
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(loaded, TextureCache::instance().getTextureForKey(path));
        EXPECT_TRUE(holdsPicture(loaded, path));
        EXPECT_TRUE(everyFrameWithinTheBudget());
        size_t total = 0, uploading = 0;
        // Adds up the bytes, and counts the frames that sent any, since b > 0 adds 1 or 0.
        for (size_t b : frameBytes) total += b, uploading += b > 0;
        EXPECT_EQ(total, bytes) << "every row once, by the main thread";
        // Division rounded up: 700x600 is 1680000 bytes, below the budget, so 1 frame. This holds
        // only if the frames are filled as far as they go. Strips are whole rows, so a new size
        // whose leftovers add up could need a frame more.
        EXPECT_EQ(uploading, (bytes + kBudget - 1) / kBudget) << "frames that uploaded";
    }
    EXPECT_TRUE(logs.empty()) << logs.front();
}

TEST_F(StripUploadTest, APictureHalfUpIsFinishedAtOnceWhenWantedNow) {
    struct Case {
        const char* name;
        // Wants the picture now; returns the texture it got at once (null: none right away).
        std::function<Texture2D*(const std::string&)> want;
    };
    const std::vector<Case> cases = {
        {"a synchronous load", [](const std::string& p) { return TextureCache::instance().addImage(p); }},
        {"waiting for the loader",
         [](const std::string&) {
             // Gives no texture to return, so the checks meant for an immediate result are skipped
             // for this case.
             TextureCache::instance().waitForAsyncLoads();
             return nullptr;
         }},
    };
    // The size matters. After the first strip two more frames would be needed at the normal pace,
    // so completing in the very next one shows that the rest was pushed through at once.
    const std::string path = writePicture("big.png", 1024, 2600);  // three frames' worth
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextureCache::instance().removeAllTextures();
        frameBytes.clear();
        int calls = 0, secondCalls = 0;
        Texture2D* completed = nullptr;
        TextureCache::instance().addImageAsync(path, [&](Texture2D* t) { ++calls, completed = t; });
        ASSERT_TRUE(waitForPosted(1));
        // Stops after the first frame that uploaded something, which leaves the picture partly up.
        // Frames before the upload starts log 0 and are passed over.
        ASSERT_TRUE(framesUntil([&] { return !frameBytes.empty() && frameBytes.back() > 0; }));
        ASSERT_EQ(calls, 0) << "the first strip is up, not the picture";
        // Arrives when the decode is long over and rows are already going up, and must still be
        // called exactly once.
        TextureCache::instance().addImageAsync(path, [&](Texture2D*) { ++secondCalls; });  // joins the first
        Texture2D* now = c.want(path);
        if (now) {
            EXPECT_EQ(now, TextureCache::instance().getTextureForKey(path));
            EXPECT_TRUE(holdsPicture(now, path));
            EXPECT_EQ(calls, 0) << "completions follow in a drain, not inside the load";
        }
        // This frame is not checked against the budget, as finishing the picture takes precedence
        // here.
        frame();
        EXPECT_EQ(calls, 1) << "the next frame completes it whole";
        // More frames than the remaining strips would have needed, so a leftover upload that
        // completed a second time would show.
        for (int i = 0; i < 4; ++i) frame();
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(secondCalls, 1);
        EXPECT_EQ(completed, TextureCache::instance().getTextureForKey(path));
        if (now) {
            EXPECT_EQ(completed, now);
        }
        EXPECT_TRUE(holdsPicture(completed, path));
        EXPECT_EQ(TextureCache::instance().getTextureCount(), 1u);
    }
}

TEST_F(StripUploadTest, AfterWaitingForTheLoaderTheNextDrainCompletesEveryPictureWhole) {
    // A broken picture decoded first is no picture to go up whole: the big one still is.
    const std::string path = writePicture("big.png", 1000, 2200);
    Texture2D* big = nullptr;
    // Not null to begin with, so the null check below also proves that the callback ran.
    Texture2D* broken = reinterpret_cast<Texture2D*>(1);
    TextureCache::instance().addImageAsync("corrupt.png", [&](Texture2D* t) { broken = t; });
    TextureCache::instance().addImageAsync(path, [&](Texture2D* t) { big = t; });
    TextureCache::instance().waitForAsyncLoads();
    // One bare drain, without drawing a frame, has to deliver both results, though this picture
    // otherwise needs several frames.
    MainThreadQueue::instance().drain();
    EXPECT_EQ(broken, nullptr);
    EXPECT_TRUE(holdsPicture(big, path));
}

TEST_F(StripUploadTest, DroppingTexturesOrTheCacheWhileStripsAreUpIsSafe) {
    struct Case {
        const char* name;
        std::function<void(const std::string&)> drop;
        bool calledBack;  // else neither called nor cached
        bool cached;
    };
    auto& cache = TextureCache::instance();
    // Each case gives what may still happen afterwards. Removing textures does not stop a load
    // under way: it still completes and is cached. Unbinding silences the callback but keeps the
    // texture. Shutting the cache down ends both.
    const std::vector<Case> cases = {
        {"every texture", [&](const std::string&) { cache.removeAllTextures(); }, true, true},
        {"unused textures", [&](const std::string&) { cache.removeUnusedTextures(); }, true, true},
        {"that texture", [&](const std::string& p) { cache.removeTextureForKey(p); }, true, true},
        {"its completion", [&](const std::string& p) { cache.unbindImageAsync(p); }, false, true},
        {"the cache", [&](const std::string&) { cache.shutdown(); }, false, false},
        {"the cache once a synchronous load finished it",
         [&](const std::string& p) {
             // The load finishes the picture, but its completion is still waiting for a drain when
             // the cache shuts down, and it must not run after that.
             EXPECT_NE(cache.addImage(p), nullptr);
             cache.shutdown();
         },
         false, false},
        {"the cache and the queue (director reset)",
         [&](const std::string&) {
             // Clearing the queue first throws away the work already posted, so the shutdown has
             // to cope with a load whose queued step will never come.
             MainThreadQueue::instance().clear();
             cache.shutdown();
         },
         false, false},
    };
    const std::string path = writePicture("big.png", 1000, 2200);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cache.removeAllTextures();
        // Gives the removal of unused textures something to take away while the other picture is
        // partly up.
        ASSERT_NE(cache.addImage("quad.png"), nullptr);  // another texture, held by the cache alone
        int calls = 0;
        cache.addImageAsync(path, [&](Texture2D*) { ++calls; });
        ASSERT_TRUE(waitForPosted(1));
        frameBytes.clear();
        ASSERT_TRUE(framesUntil([&] { return !frameBytes.empty() && frameBytes.back() > 0; }));
        c.drop(path);
        // Enough frames for the remaining strips to go up and for any late callback to run before
        // the counts are checked.
        for (int i = 0; i < 6; ++i) frame();
        EXPECT_EQ(calls, c.calledBack ? 1 : 0);
        Texture2D* texture = cache.getTextureForKey(path);
        EXPECT_EQ(texture != nullptr, c.cached);
        if (texture) {
            EXPECT_TRUE(holdsPicture(texture, path));
        }

        // Whatever was dropped, the next load goes up and completes.
        cache.removeAllTextures();
        Texture2D* again = nullptr;
        // After a shutdown this request must also get the loader working again, as the cache is
        // used without any other call to restart it.
        cache.addImageAsync(path, [&](Texture2D* t) { again = t; });
        ASSERT_TRUE(waitForPosted(1));
        EXPECT_TRUE(framesUntil([&] { return again != nullptr; }));
        EXPECT_TRUE(holdsPicture(again, path));
        EXPECT_EQ(calls, c.calledBack ? 1 : 0) << "an earlier completion never runs late";
    }
}

TEST_F(StripUploadTest, PicturesQueuedTogetherGoUpOldestFirstSharingEachFramesBudget) {
    // The first leaves less than a row of the second in the frame it finishes.
    const std::string wide = writePicture("wide.png", 2000, 600), tall = writePicture("tall.png", 1024, 2047);
    for (const auto& pair : {std::pair{tall, wide}, std::pair{wide, tall}}) {
        const std::string first = pair.first, second = pair.second;
        SCOPED_TRACE(first + " then " + second);
        TextureCache::instance().removeAllTextures();
        frameBytes.clear();
        std::vector<std::string> order;
        size_t uploadedAtFirst = 0;
        const size_t start = TextureCache::instance().getAsyncUploadedBytes();
        TextureCache::instance().addImageAsync(first, [&](Texture2D*) {
            order.push_back(first);
            // Reads the counter inside the first completion. It must equal the first picture's
            // size exactly, so that completion has to run as soon as its last row is up, before
            // any row of the second is sent in the same frame.
            uploadedAtFirst = TextureCache::instance().getAsyncUploadedBytes() - start;
        });
        TextureCache::instance().addImageAsync(second, [&](Texture2D*) { order.push_back(second); });
        // Both are decoded before the first frame is drawn, so the order seen is that of the
        // upload queue and not a matter of which decode was quicker.
        ASSERT_TRUE(waitForPosted(2));
        ASSERT_TRUE(framesUntil([&] { return order.size() == 2; }));
        EXPECT_EQ(order, (std::vector<std::string>{first, second}));
        EXPECT_EQ(uploadedAtFirst, pictures.at(first).rgba.size()) << "nothing of the second before the first is up";
        EXPECT_TRUE(everyFrameWithinTheBudget());
        EXPECT_TRUE(holdsPicture(TextureCache::instance().getTextureForKey(first), first));
        EXPECT_TRUE(holdsPicture(TextureCache::instance().getTextureForKey(second), second));
    }
}

}  // namespace
}  // namespace zen::rendertest
