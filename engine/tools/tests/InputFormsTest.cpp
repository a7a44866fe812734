#include <gtest/gtest.h>

#include "engine/tools/InputForms.h"
#include "platform/win/SettingsStore.h"

using namespace kel;

TEST(InputForms, BlankTextsAreRefusedAndOthersKeptAsTyped) {
    const std::pair<const char*, bool> cases[] = {
        {"", true},     {"   ", true},   {"\t \xE3\x80\x80", true},
        {" a ", false}, {"文字", false}, {"\xE3\x80\x80x", false},
    };
    for (const auto& [text, blank] : cases)
        EXPECT_EQ(IsBlankText(text), blank) << text;
}

TEST(InputForms, LayerChoiceFallsBackToTheFirstEntry) {
    const TNamedNumbers layers = {{"a", 3}, {"b", 7}, {"c", 7}};
    EXPECT_EQ(LayerEntryOf(layers, 7), 1) << "the first entry with the number";
    EXPECT_EQ(LayerEntryOf(layers, 99), 0);
    EXPECT_EQ(LayerEntryOf({}, 3), -1);
    EXPECT_EQ(LayerNoOfEntry(layers, 2), 7);
    EXPECT_EQ(LayerNoOfEntry(layers, -1), -1) << "none chosen";
    EXPECT_EQ(LayerNoOfEntry(layers, 3), -1);
}

TEST(InputForms, TwoLineStringsSplitAtTheFirstBreakAndJoinWithCrLf) {
    const std::pair<std::string, std::string> a = SplitTwoLines("上\n下");
    EXPECT_EQ(a.first, "上");
    EXPECT_EQ(a.second, "下");
    EXPECT_EQ(JoinTwoLines(a.first, a.second), "上\r\n下");
    const auto b = SplitTwoLines("x\r\ny\rz");
    EXPECT_EQ(b.first, "x");
    EXPECT_EQ(b.second, "y\r\nz") << "later breaks stay in the second edit, made CR LF";
    const auto c = SplitTwoLines("one");
    EXPECT_EQ(JoinTwoLines(c.first, c.second), "one\r\n") << "the separator is written after an empty edit";
}

TEST(InputForms, PreviewStepsOnlyWhenTheFactorChanges) {
    struct TCase {
        bool preview;
        double percent, current;
        std::optional<double> next;
    };
    const TCase cases[] = {
        {true, 200, 1, 2.0},          {true, 200, 2, std::nullopt}, {false, 200, 2, 1.0},
        {false, 50, 1, std::nullopt}, {true, 50, 1, 0.5},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(PreviewFactorStep(c.preview, c.percent, c.current), c.next)
            << c.percent << " " << c.current;
}

TEST(InputForms, TextSettingsKeepTheirDefaultsUntilWritten) {
    const std::size_t writes = win::SettingsStore::Default().FileWrites();
    WriteInputTextSettings({5, 2.25, 45});
    EXPECT_EQ(win::SettingsStore::Default().FileWrites(), writes + 1) << "the three settings in one write";
    const TInputTextSettings s = ReadInputTextSettings();
    EXPECT_EQ(s.ColorNo, 5);
    EXPECT_EQ(s.Height, 2.25);
    EXPECT_EQ(s.AngleDeg, 45);
    WriteFontPreview(false);
    EXPECT_FALSE(ReadFontPreview());
    WriteFontPreview(true);
    EXPECT_TRUE(ReadFontPreview());
}
