#include "viewer/util/ProgramVersion.h"

#include "platform/win/VersionResource.h"

#include <gtest/gtest.h>

#include <string>

using namespace kel;

namespace {

// "a.b.c.d" of the project's version as four numbers.
std::array<std::uint16_t, 4> ProjectNumbers() {
    std::array<std::uint16_t, 4> v{};
    const std::string s = KEL_PROJECT_VERSION;
    std::size_t i = 0, pos = 0;
    while (i < 4 && pos <= s.size()) {
        const std::size_t dot = s.find('.', pos);
        v[i++] = static_cast<std::uint16_t>(std::stoi(s.substr(pos, dot - pos)));
        if (dot == std::string::npos)
            break;
        pos = dot + 1;
    }
    return v;
}

} // namespace

TEST(ProgramVersion, IsTheProjectVersionOfTheBuild) {
    const auto want = ProjectNumbers();
    EXPECT_EQ(ProgramVersionNumbers(), want);
    const TModuleVersion v = ProgramVersion();
    EXPECT_EQ(v.FullText, "Ver." + std::string(KEL_PROJECT_VERSION));
    EXPECT_EQ(v, MakeModuleVersion(want[0], want[1], want[2], want[3]));
    // A program version is never the empty one of a file without version data.
    EXPECT_FALSE(v.ShortText.empty());
}

TEST(ProgramVersion, TheProgramFileBlockReadsAsTheSameVersion) {
    const auto r = win::VersionResource::Parse(ProgramVersionBlock());
    ASSERT_TRUE(r);
    ASSERT_TRUE(r->HasFixedInfo());
    const auto want = ProjectNumbers();
    EXPECT_EQ(r->Fixed().FileVersionMS, (std::uint32_t{want[0]} << 16) | want[1]);
    EXPECT_EQ(r->Fixed().FileVersionLS, (std::uint32_t{want[2]} << 16) | want[3]);
    EXPECT_EQ(r->Fixed().ProductVersionMS, r->Fixed().FileVersionMS);
    EXPECT_EQ(r->Fixed().ProductVersionLS, r->Fixed().FileVersionLS);
}
