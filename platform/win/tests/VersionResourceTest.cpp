#include "platform/win/VersionResource.h"

#include "platform/win/tests/VersionFixture.h"

#include <gtest/gtest.h>

#include <random>

using namespace kel::win;
using namespace kel::testfix;

namespace {

VersionSpec SampleSpec() {
    VersionSpec s;
    s.file = {3, 1, 0, 25};
    s.product = {3, 1, 2, 0};
    s.tables = {{u"041103A4", {{u"CompanyName", u"  ケル株式会社 "}, {u"FileVersion", u"9.9"}}},
                {u"040903a4", {{u"ProductName", u"Drafton"}}}};
    return s;
}

} // namespace

TEST(VersionResource, TheBlockOfAPeFileIsFoundAndParsed) {
    auto block = MakeVersionBlock(SampleSpec());
    auto found = FindVersionBlock(MakePe(block, 0));
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, block);
    auto r = VersionResource::Parse(*found);
    ASSERT_TRUE(r);
    ASSERT_TRUE(r->HasFixedInfo());
    EXPECT_EQ(r->Fixed().FileVersionMS, 0x00030001u);
    EXPECT_EQ(r->Fixed().FileVersionLS, 0x00000019u);
    EXPECT_EQ(r->Fixed().ProductVersionLS, 0x00020000u);
    ASSERT_TRUE(r->HasTranslationTable());
    ASSERT_EQ(r->Translations().size(), 1u);
    EXPECT_EQ(r->Translations()[0], (std::pair<uint16_t, uint16_t>{0x0411, 0x03A4}));
    EXPECT_EQ(r->String("041103a4", "CompanyName"), "  ケル株式会社 ");
    EXPECT_EQ(r->String("040903A4", "productname"), "Drafton");
    EXPECT_FALSE(r->String("041103a4", "ProductName"));
}

TEST(VersionResource, TheBlockOfAnElfSectionIsFound) {
    auto block = MakeVersionBlock(SampleSpec());
    auto found = FindVersionBlock(MakeElf(block));
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, block);
}

TEST(VersionResource, FilesWithoutAResourceGiveNone) {
    EXPECT_FALSE(FindVersionBlock(MakePe({}, 0)));
    EXPECT_FALSE(FindVersionBlock(std::vector<uint8_t>(100, 0)));
    EXPECT_FALSE(FindVersionBlock({}));
    // The test program itself carries no version section.
    EXPECT_FALSE(ReadVersionResource("/proc/self/exe"));
    EXPECT_FALSE(ReadVersionResource("/no/such/file"));
    VersionSpec noTr = SampleSpec();
    noTr.withTranslation = false;
    auto r = VersionResource::Parse(MakeVersionBlock(noTr));
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->HasTranslationTable());
}

TEST(VersionResource, TruncatedAndMutatedFilesNeverReadOutOfBounds) {
    for (auto file : {MakePe(MakeVersionBlock(SampleSpec()), 7), MakeElf(MakeVersionBlock(SampleSpec()))}) {
        for (std::size_t n = 0; n <= file.size(); ++n) {
            std::vector<uint8_t> cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(n));
            if (auto b = FindVersionBlock(cut))
                (void)VersionResource::Parse(*b);
        }
        std::mt19937 rng(7);
        for (int round = 0; round < 3000; ++round) {
            auto m = file;
            int edits = 1 + static_cast<int>(rng() % 6);
            for (int e = 0; e < edits; ++e)
                m[rng() % m.size()] = static_cast<uint8_t>(rng());
            if (auto b = FindVersionBlock(m)) {
                if (auto r = VersionResource::Parse(*b))
                    (void)r->String("041103a4", "CompanyName");
            }
        }
    }
    // Blocks alone, cut and mutated.
    auto block = MakeVersionBlock(SampleSpec());
    for (std::size_t n = 0; n <= block.size(); ++n)
        (void)VersionResource::Parse(
            std::vector<uint8_t>(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(n)));
    std::mt19937 rng(11);
    for (int round = 0; round < 3000; ++round) {
        auto m = block;
        m[rng() % m.size()] = static_cast<uint8_t>(rng());
        (void)VersionResource::Parse(m);
    }
}
