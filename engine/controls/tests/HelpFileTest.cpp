/*
 * Checks how a help command becomes a page address handed to an opener. The fixture builds a small
 * help tree on disk, makes it the help root and installs an opener that records addresses instead
 * of showing them. A command then passes through the folder lookup, the context or keyword map and
 * the topic check, and a test compares both the returned number and the recorded list. The
 * remaining tests call the topic check, the address encoder and the map parsers directly.
 */
#include "engine/controls/HelpFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

namespace fs = std::filesystem;
using namespace kel;

namespace {
struct RecordingOpener : IHelpOpener {
    std::vector<std::string> urls;
    bool OpenUrl(const std::string& Url) override {
        urls.push_back(Url);
        return true;
    }
};

void WriteFile(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

// The opener and the help root are global to the process, so TearDown must put the former opener
// back and clear the root; otherwise later tests would reach a destroyed recorder.
struct HelpFixture : ::testing::Test {
    RecordingOpener opener;
    IHelpOpener* previous = nullptr;
    fs::path root;
    std::string folder;
    void SetUp() override {
        previous = SetHelpOpener(&opener);
        // The test name is part of the path, so tests don't share a tree, and removing it first
        // clears what an earlier run left.
        root = fs::path(KEL_TEST_OUTPUT_DIR) /
               (std::string("help-root-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root / "engine");
        fs::create_directories(root / "secret");
        folder = (root / "engine").string() + "/";
        // u8path takes the name as UTF-8, whatever the platform's native narrow encoding is.
        WriteFile(root / "engine" / fs::u8path("目次.htm"), "<html>contents</html>");
        WriteFile(root / "engine" / "setup.htm", "<html>setup</html>");
        WriteFile(root / "engine" / "grid.htm", "<html>grid</html>");
        WriteFile(root / "secret" / "key.htm", "<html>not help</html>");
        // Mixes good and bad lines on purpose: a CRLF ending, blanks around the equals sign, a
        // line without one, a topic leading out of the folder and a key that isn't a number.
        WriteFile(root / "engine" / "context.map",
                  "# contexts\n100=setup\r\n200 = grid\nbad line\n300=../secret/key\nx=grid\n");
        WriteFile(root / "engine" / "keyword.map", "グリッド=grid\nescape=..\n");
        SetHelpRoot(root.string());
    }
    void TearDown() override {
        SetHelpOpener(previous);
        SetHelpRoot({});
    }
    std::string Url(const std::string& page, const std::string& anchor = {}) {
        return FileUrl(folder + page, anchor);
    }
};
} // namespace

TEST(HelpTopic, SeparatorsAndParentReferencesAreRefused) {
    for (const char* bad : {"", "a/b", "a\\b", "..", "..x", "x..", "c:x"})
        EXPECT_FALSE(IsSafeHelpTopic(bad)) << bad;
    // The explicit length keeps the zero byte inside the view; a plain literal would end at "a".
    EXPECT_FALSE(IsSafeHelpTopic(std::string_view("a\0b", 3)));
    for (const char* good : {"setup", "目次", "a.b", "grid-2"})
        EXPECT_TRUE(IsSafeHelpTopic(good)) << good;
}

TEST(HelpTopic, FileUrlsArePercentEncoded) {
    // Each UTF-8 byte outside the plain set is encoded by itself, so one kanji becomes three
    // groups, while slashes stay. In the anchor a "#" becomes %23, so that only the separator
    // remains a bare one.
    EXPECT_EQ(FileUrl("/a b/目次.htm"), "file:///a%20b/%E7%9B%AE%E6%AC%A1.htm");
    EXPECT_EQ(FileUrl("/x/s.htm", "step 2#"), "file:///x/s.htm#step%202%23");
    EXPECT_TRUE(IsChmFile("C:\\App\\ENGINE.CHM"));
    EXPECT_TRUE(IsHlpFile("x.Hlp"));
    EXPECT_FALSE(IsChmFile("x.chm.txt"));
}

TEST_F(HelpFixture, CommandsOpenTheirPages) {
    EXPECT_EQ(HelpFileCommand("/nowhere/engine.chm", HELP_CONTENTS, 0), 1); // found under the help root
    EXPECT_EQ(HelpFileCommand("engine.chm", HELP_CONTEXT, 200), 1);
    EXPECT_EQ(HelpFileCommand("engine.chm", HELP_KEY, 0, "グリッド"), 1);
    // The keyword map has no such entry, so the keyword itself serves as the topic.
    EXPECT_EQ(HelpFileCommand("engine.chm", HELP_KEY, 0, "setup"), 1); // its own topic
    EXPECT_EQ(HelpFileCommand("engine.HLP", HELP_CONTEXT, 100), 1);
    EXPECT_EQ(opener.urls, (std::vector<std::string>{Url("目次.htm"), Url("grid.htm"), Url("grid.htm"),
                                                     Url("setup.htm"), Url("setup.htm")}));
}

TEST_F(HelpFixture, MissingFilesPagesAndUnsafeTopicsGiveZero) {
    EXPECT_EQ(HelpFileCommand("other.chm", HELP_CONTENTS, 0), 0);   // no folder
    EXPECT_EQ(HelpFileCommand("engine.txt", HELP_CONTENTS, 0), 0);  // not a help file
    EXPECT_EQ(HelpFileCommand("engine.chm", HELP_CONTEXT, 999), 0); // unmapped context
    EXPECT_EQ(HelpFileCommand("engine.chm", HELP_CONTEXT, 300), 0); // map entry outside the folder skipped
    // The target page does exist in the tree, so the 0 comes from the topic check and not from a
    // missing file.
    EXPECT_EQ(HelpFileCommand("engine.chm", HELP_KEY, 0, "../secret/key"), 0);
    EXPECT_EQ(HelpFileCommand("engine.chm", HELP_KEY, 0, "escape"), 0);
    EXPECT_EQ(HelpFileCommand("engine.chm", HELP_KEY, 0, "nothing"), 0); // no such page
    EXPECT_EQ(HelpFileCommand("engine.chm", 7, 0), 0);
    // Without its extension this name is "..", which must not be used as a folder.
    EXPECT_EQ(HelpFileCommand("...chm", HELP_CONTENTS, 0), 0);
    EXPECT_TRUE(opener.urls.empty());
}

// Both folders hold a contents page here, so the recorded address shows that the one next to the
// named file is preferred to the help root.
TEST_F(HelpFixture, FolderBesideTheNamedFileWins) {
    fs::path beside =
        fs::path(KEL_TEST_OUTPUT_DIR) /
        (std::string("help-beside-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(beside);
    fs::create_directories(beside / "engine");
    WriteFile(beside / "engine" / fs::u8path("目次.htm"), "x");
    EXPECT_EQ(HelpFileCommand((beside / "engine.chm").string(), HELP_CONTENTS, 0), 1);
    ASSERT_EQ(opener.urls.size(), 1u);
    EXPECT_EQ(opener.urls[0], FileUrl((beside / "engine").string() + "/目次.htm"));
}

TEST_F(HelpFixture, ViewerTopicsContextsAndOldCommands) {
    THTMLHelpViewer v;
    v.SetHelpFile("engine.chm");
    EXPECT_EQ(v.GetHelpStrings("Grid"), (std::vector<std::string>{": Grid"}));
    // Setting the file name and asking for help strings don't initialize the viewer; it counts as
    // initialized once a topic has been displayed.
    EXPECT_FALSE(v.Initialized());
    EXPECT_TRUE(v.DisplayTopic("setup"));
    EXPECT_TRUE(v.Initialized());
    EXPECT_TRUE(v.DisplayTopic("setup", "step2"));
    EXPECT_FALSE(v.DisplayTopic("../secret/key"));
    EXPECT_TRUE(v.CallWinHelp("", HELP_QUIT, 0)); // quit closes nothing
    EXPECT_FALSE(v.CallWinHelp("", HELP_KEY, 0)); // not translated
    EXPECT_TRUE(v.CallWinHelp("", HELP_CONTEXT, 100));
    v.SetHelpFile("");
    EXPECT_FALSE(v.CallWinHelp("", HELP_CONTEXT, 100)); // no help file
    // Three addresses for the whole test: the refused topic, the quit command, the untranslated
    // command and the call without a help file opened nothing.
    EXPECT_EQ(opener.urls,
              (std::vector<std::string>{Url("setup.htm"), Url("setup.htm", "step2"), Url("setup.htm")}));
}

TEST(HelpMaps, RandomMutationsParseSafely) {
    const std::string valid = "100=setup\n200=grid\n# c\n300 = a.b\n";
    // A fixed seed keeps the random bytes the same on each run, so a failure can be repeated.
    std::mt19937 rng(19);
    // Cuts at every length, from empty text to the full map. Whatever entries survive, their
    // topics must pass the check, since they go on to form file names.
    for (std::size_t cut = 0; cut <= valid.size(); ++cut) {
        for (auto& [k, topic] : THelpFolder::ParseContextMap(valid.substr(0, cut)))
            EXPECT_TRUE(IsSafeHelpTopic(topic)) << k;
    }
    for (int i = 0; i < 2000; ++i) {
        std::string s = valid;
        for (int n = 0; n < 4; ++n)
            s[rng() % s.size()] = static_cast<char>(rng() % 256);
        for (auto& [k, topic] : THelpFolder::ParseContextMap(s))
            EXPECT_TRUE(IsSafeHelpTopic(topic));
        for (auto& [k, topic] : THelpFolder::ParseKeywordMap(s))
            EXPECT_TRUE(IsSafeHelpTopic(topic));
    }
    auto m = THelpFolder::ParseContextMap(valid);
    // The comment line yields no entry, and the blanks around the last key and topic are trimmed.
    EXPECT_EQ(m.size(), 3u);
    EXPECT_EQ(m[300], "a.b");
}
