// Property lists: every scalar read through its text form, nesting, and malformed input.
#include <gtest/gtest.h>

#include "ServicesTestSupport.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/PropertyList.h"

namespace zen::test {
namespace {

// Wraps small pieces of XML in a plist envelope, parses them and reads the resulting PlistValue
// tree through its lookups and conversions. Good input has to parse without a log line, and broken
// input has to give a null value and exactly one line that names the source passed to the parser.
// The last test goes through readPropertyListFile instead, which finds the file by the search
// paths of the shared FileUtils, so it puts those paths back when it is done.
std::string plist(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + body + "</plist>";
}

TEST(PropertyList, EveryScalarReadsAsStringIntFloatAndBool) {
    struct Case {
        const char* element;
        const char* text;
        int asInt;
        float asFloat;
        bool asBool;
    };
    // The text is kept as written and converted when asked. Integers drop the fraction, so 1.5
    // gives 1, and 99999999999 stops at 2147483647. A bool follows the full number and not its
    // integer form: -0.25 is 0 as an integer and still true. Text must be a number as a whole, so
    // the date reads as 0 although it starts with 2014.
    const Case cases[] = {
        {"<string>1.5</string>", "1.5", 1, 1.5f, true},
        {"<real>2</real>", "2", 2, 2.0f, true},
        {"<real>-0.25</real>", "-0.25", 0, -0.25f, true},
        {"<integer>42</integer>", "42", 42, 42.0f, true},
        {"<integer>0</integer>", "0", 0, 0.0f, false},
        {"<true/>", "true", 1, 1.0f, true},
        {"<false/>", "false", 0, 0.0f, false},
        {"<string>YES</string>", "YES", 1, 1.0f, true},
        {"<string>{1, 2}</string>", "{1, 2}", 0, 0.0f, false},
        {"<string></string>", "", 0, 0.0f, false},
        {"<date>2014-03-01T10:00:00Z</date>", "2014-03-01T10:00:00Z", 0, 0.0f, false},
        {"<data>AAEC</data>", "AAEC", 0, 0.0f, false},
        {"<integer>99999999999</integer>", "99999999999", 2147483647, 99999999999.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        // A new recorder for each case, to show that reading a scalar in a form other than its own
        // is not logged.
        LogRecorder log;
        PlistValue root = parsePropertyList(plist(std::string("<dict><key>v</key>") + c.element + "</dict>"), "t");
        ASSERT_TRUE(root.isDict());
        const PlistValue& v = root["v"];
        EXPECT_EQ(v.asString(), c.text);
        EXPECT_EQ(v.asInt(), c.asInt);
        EXPECT_FLOAT_EQ(v.asFloat(), c.asFloat);
        EXPECT_EQ(v.asBool(), c.asBool);
        EXPECT_TRUE(log.lines.empty());
    }
}

TEST(PropertyList, NestedDictsAndArraysAndAbsentMembers) {
    const PlistValue root = parsePropertyList(plist(R"(
        <dict>
          <key>bodies</key>
          <dict>
            <key>board</key>
            <dict>
              <key>anchorpoint</key><string>{0.5, 0.25}</string>
              <key>fixtures</key>
              <array>
                <dict><key>density</key><real>2.5</real><key>isSensor</key><false/></dict>
                <dict><key>density</key><integer>1</integer><key>isSensor</key><true/></dict>
              </array>
            </dict>
          </dict>
          <key>metadata</key><dict><key>format</key><integer>1</integer></dict>
        </dict>)"),
                                              "bodies.plist");
    // Lookups can be chained without a check at each step, because a missing member reads as null
    // and a member of null is null again.
    const PlistValue& board = root["bodies"]["board"];
    EXPECT_EQ(board["anchorpoint"].asString(), "{0.5, 0.25}");
    ASSERT_TRUE(board["fixtures"].isArray());
    ASSERT_EQ(board["fixtures"].size(), 2u);
    // One density is written as a real and the other as an integer; the reader need not know
    // which, as both convert through their text.
    EXPECT_FLOAT_EQ(board["fixtures"][0]["density"].asFloat(), 2.5f);
    EXPECT_FALSE(board["fixtures"][0]["isSensor"].asBool());
    EXPECT_TRUE(board["fixtures"][1]["isSensor"].asBool());
    EXPECT_EQ(root["metadata"]["format"].asInt(), 1);
    // Absent members and out-of-range indexes read as null, and nulls read as zero.
    EXPECT_TRUE(root["nothing"]["deeper"].isNull());
    EXPECT_TRUE(board["fixtures"][7].isNull());
    EXPECT_EQ(root["nothing"].asInt(), 0);
    EXPECT_EQ(root["nothing"].asString(), "");
    // Tells an absent member from one that is present and reads as zero, which the conversions
    // above cannot do.
    EXPECT_FALSE(root.has("nothing"));
    EXPECT_TRUE(root.has("metadata"));
}

TEST(PropertyList, MalformedInputGivesNullAndOneLineNamingTheFile) {
    struct Case {
        const char* what;
        std::string xml;
        const char* expected;  // part of the log line
    };
    const Case cases[] = {
        {"not XML", "this is not a plist", "not well-formed"},
        {"cut off",
         [] {
             std::string x = plist("<dict><key>a</key><string>x</string></dict>");
             // The last 12 characters are the 8 of the closing plist tag and 4 of the closing dict
             // tag, so the text breaks off inside "</dict>".
             return x.substr(0, x.size() - 12);
         }(),
         "not well-formed"},
        {"key without value", plist("<dict><key>a</key></dict>"), "key \"a\" has no value"},
        {"two keys in a row", plist("<dict><key>a</key><key>b</key><string>x</string></dict>"), "has no value"},
        {"value without key", plist("<dict><string>x</string></dict>"), "where a <key> was expected"},
        {"unknown element", plist("<dict><key>a</key><colour>red</colour></dict>"), "unknown element <colour>"},
        {"integer that is not one", plist("<dict><key>a</key><integer>ten</integer></dict>"), "<integer> holds"},
        {"empty plist", plist(""), "holds no value"},
        {"nested past any real file",
         [] {
             std::string x;
             // The tags balance, so this is well-formed XML and has to be refused for its depth,
             // with a log line, before the nesting can use up the stack.
             for (int i = 0; i < 32000; ++i) x += "<array>";
             for (int i = 0; i < 32000; ++i) x += "</array>";
             return plist(x);
         }(),
         "nested more than"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogRecorder log;
        const PlistValue v = parsePropertyList(c.xml, "broken.plist");
        // The whole result is null, never the part read so far: in "two keys in a row" the second
        // key has a proper value and is still not returned.
        EXPECT_TRUE(v.isNull());
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_NE(log.lines[0].find("broken.plist"), std::string::npos) << log.lines[0];
        EXPECT_NE(log.lines[0].find(c.expected), std::string::npos) << log.lines[0];
    }
}

TEST(PropertyList, FilesAreFoundThroughTheSearchPath) {
    TempDir dir;
    dir.write("assets/shape.plist", plist("<dict><key>ratio</key><real>32</real></dict>"));
    FileUtils& files = FileUtils::instance();
    // FileUtils is shared by the process, so the old paths are kept here and set again at the end,
    // or later tests would search a folder that is gone.
    const std::vector<std::string> saved = files.getSearchPaths();
    files.setSearchPaths({dir.file("assets")});
    EXPECT_EQ(readPropertyListFile("shape.plist")["ratio"].asInt(), 32);
    // Starts after the good read, so the one line counted below belongs to the missing file.
    LogRecorder log;
    EXPECT_TRUE(readPropertyListFile("missing.plist").isNull());
    EXPECT_EQ(log.countContaining("missing.plist"), 1);
    // The checks above are EXPECTs, which carry on after a failure, so the paths are restored even
    // then.
    files.setSearchPaths(saved);
}

}  // namespace
}  // namespace zen::test
