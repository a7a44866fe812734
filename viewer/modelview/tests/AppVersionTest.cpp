// The version list, the version comparison and the notice record.
#include <gtest/gtest.h>

#include "viewer/modelview/AppVersion.h"

#include "platform/win/SettingsStore.h"

#include <cstdlib>
#include <filesystem>

using namespace kel;

namespace {

// Ages in these tests are counted from this fixed day, so results don't depend on the clock. The
// parsed date is dereferenced during static initialisation, so the literal has to stay a valid
// date.
const TDayNumber kToday = *ParseYmdDate("2026/12/27");

std::vector<TJsonAppFileRec> ListWith(const std::string& ver, TDayNumber released) {
    // The first record is a decoy: another number with a higher version and an old date. A lookup
    // that ignored the ID would report it even in the cases that expect no notice.
    return {{1111, "other", "9.9.9.9", "2000/01/01"}, {1427, "Vistrel", ver, FormatYmdDate(released)}};
}

TEST(AppVersion, PublicNumberOfTheViewer) {
    EXPECT_EQ(PublicNumberOf(700), 1427); // 10,000,000 / 7007
    // The divisor is the number times ten plus seven, and the division drops the remainder: 700
    // gives 7007 and 1427. For 214 the replacement comes first, so 215 gives 2157 and 4636.
    EXPECT_EQ(PublicNumberOf(214), 10000000 / 2157) << "214 is replaced by 215 first";
}

TEST(AppVersion, ReleaseMustBeTenDaysOld) {
    // The limit is inclusive: nine days is still too young, ten days is enough, and there is no
    // upper age.
    EXPECT_FALSE(IsNewVersionReleased(ListWith("1.3.0.1", kToday - 9), 700, "Ver.1.3.0.0", kToday));
    EXPECT_TRUE(IsNewVersionReleased(ListWith("1.3.0.1", kToday - 10), 700, "Ver.1.3.0.0", kToday));
    EXPECT_TRUE(IsNewVersionReleased(ListWith("1.3.0.1", kToday - 400), 700, "Ver.1.3.0.0", kToday));
}

TEST(AppVersion, VersionComparisonCases) {
    struct {
        const char* listed;
        bool notice;
    } cases[] = {{"1.3.0.1", true},  {"ver.1.3.0.1", true}, {"VER.2.0.0.0", true},
                 {"1.2.9.9", false}, {"1.3", false},        {"1.3.0.0", false},
                 {"1.3.x.1", false}, {"v.1.3.0.1", false},  {"1.3.0.1.2", false}};
    for (const auto& c : cases)
        EXPECT_EQ(IsNewVersionReleased(ListWith(c.listed, kToday - 30), 700, "Ver.1.3.0.0", kToday), c.notice)
            << c.listed;
    // Only the first entry of the number counts.
    auto list = ListWith("1.2.0.0", kToday - 30);
    list.push_back({1427, "Vistrel", "5.0.0.0", "2020/01/01"});
    EXPECT_FALSE(IsNewVersionReleased(list, 700, "Ver.1.3.0.0", kToday));
    EXPECT_FALSE(IsNewVersionReleased({}, 700, "Ver.1.3.0.0", kToday));
}

TEST(AppVersion, ParsesTheListAndRefusesOtherText) {
    const auto l = ParseVersionList(R"([{"ID":1427,"Name":"V","ver":"1.3.0.1","Date":"2026/01/02"}])");
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[0].ID, 1427);
    EXPECT_EQ(l[0].Date, "2026/01/02");
    EXPECT_TRUE(ParseVersionList("<html>404</html>").empty());
    EXPECT_TRUE(ParseVersionList(R"({"ID":1427})").empty()) << "not an array";
    EXPECT_TRUE(ParseVersionList(R"([{"ID":"x","ver":"1","Date":"d"}])").empty()) << "wrong shape";
    // An ID is a whole number within 32 bits.
    for (const char* id :
         {"1.4e45", "-1e300", "2147483648", "-2147483649", "18446744073709551615", "1427.5"}) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(ParseVersionList(std::string(R"([{"ID":)") + id + R"(,"ver":"1","Date":"d"}])").empty());
    }
    // "1427.0" counts as whole although it has a decimal point. The lowest value is written as a
    // difference because 2147483648 does not fit an int literal before the minus is applied.
    for (const auto& [id, value] :
         {std::pair{"2147483647", 2147483647}, {"-2147483648", -2147483647 - 1}, {"1427.0", 1427}}) {
        SCOPED_TRACE(id);
        const auto one = ParseVersionList(std::string(R"([{"ID":)") + id + R"(,"ver":"1","Date":"d"}])");
        ASSERT_EQ(one.size(), 1u);
        EXPECT_EQ(one[0].ID, value);
    }
    // The name alone uses up the whole byte limit, so the body exceeds it while its JSON stays
    // well formed; only the size can refuse it.
    std::string big = R"([{"ID":1427,"Name":")" + std::string(kVersionListMaxBytes, 'a') +
                      R"(","ver":"9.0.0.0","Date":"2020/01/01"}])";
    EXPECT_TRUE(ParseVersionList(big).empty()) << "oversized body";
}

TEST(AppVersion, DatesIndependentOfLocale) {
    EXPECT_EQ(FormatYmdDate(*ParseYmdDate("2024/2/29")), "2024/02/29");
    EXPECT_FALSE(ParseYmdDate("2023/02/29"));
    EXPECT_FALSE(ParseYmdDate("27.12.2026"));
    EXPECT_FALSE(ParseYmdDate("2026/12/27 10:00"));
    EXPECT_EQ(*ParseYmdDate("1970/01/01"), 0);
}

class NoticeRecord : public ::testing::Test {
protected:
    std::string file = std::string(KEL_TEST_OUTPUT_DIR) + "/appversion/settings.ini";
    void SetUp() override {
        // A settings file left by an earlier run could hold a later date or a ticked box, and the
        // first check needs both values missing.
        std::filesystem::remove_all(std::filesystem::path(file).parent_path());
        std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    }
};

TEST_F(NoticeRecord, TickedBoxStopsTheNoticeForGood) {
    win::SettingsStore store(file);
    TPrdAppRec r;
    r.ReadReg(&store);
    EXPECT_TRUE(r.IsDispAppVersion(kToday)) << "missing values: always due";
    // Closing without the tick puts the notice off five days: hidden on day four, due again on day
    // five. Reading into a fresh record shows the date went through the store.
    r.CloseNotice(false, kToday);
    r.WriteReg(&store);
    TPrdAppRec back;
    back.ReadReg(&store);
    EXPECT_EQ(back.NextDate, kToday + 5);
    EXPECT_FALSE(back.IsDispAppVersion(kToday + 4));
    EXPECT_TRUE(back.IsDispAppVersion(kToday + 5));

    back.CloseNotice(true, kToday);
    back.WriteReg(&store);
    TPrdAppRec off;
    off.ReadReg(&store);
    EXPECT_TRUE(off.SkipDisp);
    // The tick outranks the date, so even a day far beyond NextDate does not bring the notice
    // back.
    EXPECT_FALSE(off.IsDispAppVersion(kToday + 10000));
}

} // namespace

namespace {

// Every prefix and seeded byte changes of a valid body: no list or a list
// of well-formed records, never a crash (run under the sanitizers).
TEST(AppVersion, TruncatedAndMutatedBodies) {
    const std::string body = VersionListText(
        {{1111, "他製品", "2.0.0.0", "2025/12/31"}, {1427, "Vistrel", "ver.1.3.0.1", "2026/01/02"}});
    ASSERT_EQ(ParseVersionList(body).size(), 2u);
    for (size_t n = 0; n < body.size(); ++n)
        EXPECT_TRUE(ParseVersionList(body.substr(0, n)).empty()) << n;
    uint32_t seed = 12345;
    // The fixed seed repeats the same byte changes on every run, and unsigned arithmetic lets the
    // product wrap without undefined behaviour.
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    for (int round = 0; round < 2000; ++round) {
        std::string m = body;
        // The bound is drawn again at each check, so a round changes at least one and at most four
        // bytes, possibly the same one twice.
        for (int k = 0; k < 1 + int(next() % 4); ++k)
            m[next() % m.size()] = char(next() >> 16);
        for (const auto& r : ParseVersionList(m))
            (void)IsNewVersionReleased({r}, 700, "Ver.1.3.0.0", kToday);
    }
}

} // namespace
