// Help topics and help files of the road viewer.
#include "viewer/util/RoadHelp.h"

#include "core/base/AppPaths.h"
#include "platform/sys/KelError.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace kel {
namespace {

namespace fs = std::filesystem;

fs::path FreshDir(const std::string& name) {
    fs::path d = fs::path(KEL_TEST_OUTPUT_DIR) / ("roadhelp-" + name);
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}
void Touch(const fs::path& p) {
    std::ofstream(p) << "x";
}

TEST(RoadHelp, RailwayTopicsOfRoadTopics) {
    EXPECT_EQ(ConvRoadToRW(1000), 100001);
    EXPECT_EQ(ConvRoadToRW(6610), 100650);
    EXPECT_EQ(ConvRoadToRW(9200), 100901);
    EXPECT_EQ(ConvRoadToRW(4012), 0);
    EXPECT_EQ(ConvRoadToRW(90000), 0);
    EXPECT_THROW(ConvRoadToRW(1001), EKelError);
    try {
        ConvRoadToRW(5000 + 1);
    } catch (const EKelError& e) {
        EXPECT_STREQ(e.what(), "ConvRoadToRW: Unknown HelpContext");
    }
    ASSERT_TRUE(IsRoadHelp());
    EXPECT_EQ(GetHelpContextId(1000), 1000);
    EXPECT_EQ(GetHelpContextId(1001), 1001) << "the road set passes any topic";
    SetRoadHelp(false);
    EXPECT_EQ(GetHelpContextId(1000), 100001);
    EXPECT_EQ(GetHelpContextId(4012), 0);
    const std::string rail = GetRoadHelpName();
    SetRoadHelp(true);
    EXPECT_NE(rail, GetRoadHelpName());
}

TEST(RoadHelp, FindHelpFileLooksForChmThenHlpThenTheChmFolder) {
    const fs::path d = FreshDir("help");
    const std::string base = (d / "Road.exe").string();
    EXPECT_EQ(FindHelpFile(base), "");
    fs::create_directories(d / "CHM");
    Touch(d / "CHM" / "Road.CHM");
    EXPECT_EQ(FindHelpFile(base), (d / "CHM" / "Road.CHM").string());
    Touch(d / "Road.HLP");
    EXPECT_EQ(FindHelpFile(base), (d / "Road.HLP").string());
    Touch(d / "Road.chm");
    EXPECT_EQ(FindHelpFile(base), (d / "Road.chm").string());
    EXPECT_EQ(FindHelpFile(""), "");
}

TEST(RoadHelp, HelpFileOfTheSetBesideTheProgram) {
    const fs::path exe(dwaGetAppFileName(true, ""));
    ASSERT_FALSE(exe.empty());
    ASSERT_TRUE(IsRoadHelp());
    const fs::path chm = exe.parent_path() / GetRoadHelpName();
    fs::remove(chm);
    EXPECT_EQ(GetRoadHelpFile(), "");
    Touch(chm);
    EXPECT_EQ(GetRoadHelpFile(), chm.string());
    SetRoadHelp(false);
    EXPECT_EQ(GetRoadHelpFile(), "") << "the railway set has its own file";
    SetRoadHelp(true);
    fs::remove(chm);
}

} // namespace
} // namespace kel
