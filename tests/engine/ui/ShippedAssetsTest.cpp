// Every particle file and font the asset generator ships loads: no empty effect, no null label.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <fstream>
#include <sstream>

#include "UiGLFixture.h"
#include "engine/particle/ParticleSystem.h"
#include "engine/scene/Label.h"
#include "engine/storage/FileUtils.h"

namespace zen::test {
namespace {

// Loads each particle file and font listed in the generated manifest.json, so new assets are
// covered without changing the tests. SetUp parses the manifest and puts the asset folder on the
// search path, and names() then reads one list by its key. The base fixture supplies the GL
// context and the log that the particle test inspects.
class UiShippedAssetsTest : public UiGLTest {
protected:
    void SetUp() override {
        UiGLTest::SetUp();
        std::ifstream in(std::string(ZORVANE_ASSET_DIR) + "/manifest.json");
        ASSERT_TRUE(in) << "assets not generated in " << ZORVANE_ASSET_DIR;
        std::stringstream text;
        text << in.rdbuf();
        manifest_.Parse(text.str().c_str());
        ASSERT_FALSE(manifest_.HasParseError());
        FileUtils::instance().addSearchPath(ZORVANE_ASSET_DIR);
    }
    std::vector<std::string> names(const char* kind) {
        std::vector<std::string> out;
        for (const auto& v : manifest_[kind].GetArray()) out.emplace_back(v.GetString());
        return out;
    }
    rapidjson::Document manifest_;
};

TEST_F(UiShippedAssetsTest, EveryParticleFileLoadsWithItsTexture) {
    const std::vector<std::string> files = names("particles");
    // An empty list would let the loop pass without checking anything.
    ASSERT_FALSE(files.empty());
    for (const std::string& file : files) {
        ParticleSystem* ps = ParticleSystem::create(file);
        EXPECT_FALSE(ps->isEmptyEffect()) << file;
    }
    // A missing texture leaves the effect usable and only logs a line, so the loop above cannot
    // notice it.
    EXPECT_TRUE(logLines().empty()) << (logLines().empty() ? "" : logLines().front());  // textures found too
}

TEST_F(UiShippedAssetsTest, EveryFontMakesALabel) {
    for (const std::string& font : names("fonts")) {
        Label* label = Label::createWithTTF("Score 0123", font, 70);
        ASSERT_NE(label, nullptr) << font;
        // Five letters, a space and four digits: the space counts too.
        EXPECT_EQ(label->getStringLength(), 10) << font;
        EXPECT_GT(label->getContentSize().width, 100) << font;
    }
}

}  // namespace
}  // namespace zen::test
