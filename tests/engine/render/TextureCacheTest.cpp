// Texture and sheet loading: content scale, the async loader handing back on the main thread,
// cache lifetimes, and missing or broken files.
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

class TextureCacheTest : public GLFixture {};

TEST_F(TextureCacheTest, ContentSizeInPointsFollowsTheScaleAtLoadOrTheSheetsPointScale) {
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
    Director::getInstance()->setContentScaleFactor(1.0f);
    SpriteFrame* half = SpriteFrameCache::instance().getSpriteFrameByName("half_quad.png");
    SpriteFrame* trimmed = SpriteFrameCache::instance().getSpriteFrameByName("trimmed.png");
    ASSERT_NE(half, nullptr);
    ASSERT_NE(trimmed, nullptr);
    EXPECT_EQ(half->getOriginalSize(), Size(4, 4));
    EXPECT_EQ(trimmed->getOriginalSize(), Size(8, 8));
    EXPECT_EQ(trimmed->getOffset(), Vec2(1.5f, 2.0f));  // (8 + 3 - 8, 8 - (2 + 2)) pixels / 2
}

TEST_F(TextureCacheTest, AsyncLoadCompletesOnTheMainThreadDuringALaterDrain) {
    const auto mainThread = std::this_thread::get_id();
    int calls = 0;
    Texture2D* loaded = nullptr;
    std::thread::id calledOn;
    TextureCache::instance().addImageAsync("quad.png", [&](Texture2D* t) {
        ++calls;
        loaded = t;
        calledOn = std::this_thread::get_id();
    });
    EXPECT_EQ(calls, 0);
    TextureCache::instance().waitForAsyncLoads();
    EXPECT_EQ(calls, 0) << "completions wait for the main thread's drain";
    MainThreadQueue::instance().drain();
    ASSERT_EQ(calls, 1);
    EXPECT_EQ(calledOn, mainThread);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded, TextureCache::instance().getTextureForKey("quad.png"));
    EXPECT_EQ(loaded->getPixelsWide(), 8);

    // Already cached: still asynchronous, same texture. Missing: null, logged once.
    Texture2D* again = nullptr;
    Texture2D* missing = reinterpret_cast<Texture2D*>(1);
    TextureCache::instance().addImageAsync("quad.png", [&](Texture2D* t) { again = t; });
    TextureCache::instance().addImageAsync("nowhere.png", [&](Texture2D* t) { missing = t; });
    EXPECT_EQ(again, nullptr);
    TextureCache::instance().waitForAsyncLoads();
    MainThreadQueue::instance().drain();
    EXPECT_EQ(again, loaded);
    EXPECT_EQ(missing, nullptr);
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_NE(logs[0].find("nowhere.png"), std::string::npos);
}

TEST_F(TextureCacheTest, TwoAsyncRequestsForOneFileDecodeOnceAndBothComplete) {
    std::vector<Texture2D*> got;
    TextureCache::instance().addImageAsync("sheet.png", [&](Texture2D* t) { got.push_back(t); });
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
        TextureCache::instance().removeAllTextures();
        int calls = 0;
        Texture2D* completed = nullptr;
        TextureCache::instance().addImageAsync("quad.png", [&](Texture2D* t) { ++calls, completed = t; });
        if (waitFirst) TextureCache::instance().waitForAsyncLoads();
        Texture2D* now = TextureCache::instance().addImage("quad.png");
        ASSERT_NE(now, nullptr);
        EXPECT_EQ(calls, 0) << "completions still wait for a drain";
        TextureCache::instance().waitForAsyncLoads();
        MainThreadQueue::instance().drain();
        MainThreadQueue::instance().drain();
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(completed, now);
        EXPECT_EQ(TextureCache::instance().getTextureCount(), 1u);
        // Made on the loader's side or here, it draws the same.
        RefPtr<Node> root(Node::create());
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
    AutoreleasePool::instance().drain();  // a frame has passed

    TextureCache::instance().removeUnusedTextures();
    EXPECT_EQ(TextureCache::instance().getTextureCount(), 1u);  // sheet.png had no other holder
    EXPECT_NE(TextureCache::instance().getTextureForKey("quad.png"), nullptr);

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
    RefPtr<Sprite> keep(Sprite::createWithSpriteFrameName("quad.png"));
    AutoreleasePool::instance().drain();
    frames.removeUnusedSpriteFrames();
    EXPECT_EQ(frames.getFrameCount(), 1u);
    // A sheet that lost frames is loaded again in full when a scene asks for it.
    EXPECT_FALSE(frames.isSheetLoaded("sheet.plist"));
    frames.addSpriteFramesWithFile("sheet.plist");
    EXPECT_EQ(frames.getFrameCount(), 3u);
    EXPECT_TRUE(frames.isSheetLoaded("sheet.plist"));
    frames.removeSpriteFramesFromFile("sheet.plist");
    EXPECT_EQ(frames.getFrameCount(), 0u);
    EXPECT_FALSE(frames.isSheetLoaded("sheet.plist"));
    EXPECT_EQ(keep->getFrameName(), "quad.png");  // the sprite keeps its frame
    frames.addSpriteFramesWithFile("sheet.plist");
    EXPECT_EQ(frames.getFrameCount(), 3u);

    SpriteFrame* mine = SpriteFrame::createWithTexture(keep->getTexture());
    frames.addSpriteFrame(mine, "quad.png");  // replaces the sheet's frame of that name
    EXPECT_EQ(frames.getSpriteFrameByName("quad.png"), mine);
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

}  // namespace
}  // namespace zen::rendertest
