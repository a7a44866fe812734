#include <gtest/gtest.h>

#include "engine/gis/LuxChunks.h"

#include <cstring>

using namespace kel;

namespace {

std::vector<uint8_t> SaveLux(TLuxFile& f) {
    TMemoryStream m;
    f.SaveToStream(m);
    return m.Bytes();
}

void LoadLux(TLuxFile& f, const std::vector<uint8_t>& b) {
    TMemoryStream m;
    m.WriteBuffer(b.data(), int64_t(b.size()));
    m.SetPosition(0);
    f.LoadFromStream(m);
}

// The payload of one chunk of a saved mesh file.
std::vector<uint8_t> Payload(const std::vector<uint8_t>& file, uint8_t type) {
    size_t p = 16;
    while (p + 5 <= file.size()) {
        uint32_t size = 0;
        std::memcpy(&size, &file[p + 1], 4);
        if (file[p] == type)
            return {file.begin() + long(p + 5), file.begin() + long(p + 5 + size)};
        p += 5 + size;
    }
    return {};
}

} // namespace

TEST(GisLuxChunks, CoordinateSystemAndGridTravelInTheMeshFile) {
    InstallGisLuxChunks();
    InstallGisLuxChunks(); // a second start changes nothing
    TLuxFile f;
    ASSERT_NE(LuxCsInfo(f), nullptr);
    // A new file: no coordinate system, the grid at its defaults.
    EXPECT_EQ(LuxCsInfo(f)->GetCSType(), csNone);
    EXPECT_EQ(LuxDMGridInfo(f)->AxisOrg, 9);
    EXPECT_EQ(LuxDMGridInfo(f)->ZoomLv, 15);
    LuxCsInfo(f)->SetEpsgCode(6677);
    LuxDMGridInfo(f)->ZoomLv = 17;
    LuxDMGridInfo(f)->DMFlg = true;
    const auto saved = SaveLux(f);
    // Chunk 17 is the block of type and zone; chunk 18 the 22-byte record.
    TMemoryStream cs;
    TLuCSInfo expect;
    expect.SetEpsgCode(6677);
    expect.SaveToStream(cs);
    EXPECT_EQ(Payload(saved, __LU_CSINFO__), cs.Bytes());
    EXPECT_EQ(Payload(saved, __LU_DMGRIDINFO__).size(), 22u);
    TLuxFile g;
    LoadLux(g, saved);
    EXPECT_EQ(LuxCsInfo(g)->GetCSType(), csJGD2011);
    EXPECT_EQ(LuxCsInfo(g)->GetZone(), 9);
    EXPECT_EQ(LuxDMGridInfo(g)->ZoomLv, 17);
    EXPECT_TRUE(LuxDMGridInfo(g)->DMFlg);
    EXPECT_EQ(SaveLux(g), saved);
    // Clearing zeroes the coordinate system and resets the grid.
    g.Clear();
    EXPECT_EQ(LuxCsInfo(g)->GetCSType(), csNone);
    EXPECT_EQ(LuxDMGridInfo(g)->ZoomLv, 15);
}

TEST(GisLuxChunks, DamagedRecordReadsAsDefaultsAndKeepsTheFile) {
    InstallGisLuxChunks();
    TLuxFile f;
    LuxCsInfo(f)->SetEpsgCode(6669);
    auto saved = SaveLux(f);
    // Cut the coordinate-system block's payload to three bytes.
    size_t p = 16;
    ASSERT_EQ(saved[p], __LU_DMGRIDINFO__);
    uint32_t size = 0;
    std::memcpy(&size, &saved[p + 1], 4);
    p += 5 + size;
    ASSERT_EQ(saved[p], __LU_CSINFO__);
    std::memcpy(&size, &saved[p + 1], 4);
    const uint32_t cut = 3;
    std::memcpy(&saved[p + 1], &cut, 4);
    saved.erase(saved.begin() + long(p + 5 + cut), saved.begin() + long(p + 5 + size));
    TLuxFile g;
    LoadLux(g, saved);
    EXPECT_EQ(LuxCsInfo(g)->GetCSType(), csNone);
}
