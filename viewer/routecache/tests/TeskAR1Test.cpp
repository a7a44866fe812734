/*
 * Tests reading, writing and reversing of ramp records. The fixture fills one record with values
 * that are easy to recognise, Save turns it into a byte image, and the tests cut, patch or damage
 * that image before Load reads it into a fresh record. Expected offsets are worked out from the
 * structure sizes and the measured lengths of the two road blocks, so a change of the stored
 * layout has to be followed in NoseHeiAt and ChunksAt. A substitute ramp master is installed for
 * the life of each fixture, which shows whether a master block came from the file or from the
 * loader.
 */
#include "viewer/routecache/TeskAR1.h"

#include "core/values/TeskSyuOps.h"
#include "engine/roaddata/JsfData.h"
#include "engine/section/OfkRecords.h"
#include "platform/win/FileSystem.h"
#include "viewer/routecache/tests/RoadFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

using namespace kel;
using kel::test::Comp;
using kel::test::RoadFixture;

namespace {

using Bytes = std::vector<std::uint8_t>;

// A ramp master of three blocks named M0, M1, M2.
class MasterScope {
public:
    // The digit in the comment tells which block was picked: comment[1] is '2' for block 2. The
    // previous loader is kept so that the destructor can put it back and later tests are not
    // affected.
    MasterScope() {
        old_ = SetRampMasterLoader([](TRmpMstData& m) {
            m.SetCount(3);
            for (int i = 0; i < 3; ++i) {
                std::memset(m.GetBlock(i), 0, sizeof(TTeskRMP_MST_BLOCK));
                m.GetBlock(i)->comment[0] = 'M';
                m.GetBlock(i)->comment[1] = static_cast<char>('0' + i);
                m.GetBlock(i)->data[0][0] = 10.0 * i;
            }
        });
    }
    ~MasterScope() { SetRampMasterLoader(old_); }

private:
    TRampMasterLoader old_;
};

// Takes the record by non-const reference because saving changes it: a ListFlg of 7 is 0
// afterwards.
Bytes Save(TTeskAR1& r) {
    TMemoryStream ms;
    r.SaveToStream(ms);
    return ms.Bytes();
}

// Loads bytes into a fresh record; true when the whole image was read.
bool Load(const Bytes& b, TTeskAR1& r) {
    // When reading stops with an EKelError, r keeps what was read up to there, and several tests
    // look at it. Another kind of exception is not caught and fails the test.
    TMemoryStream ms(b);
    try {
        r.LoadFromStream(ms);
        return true;
    } catch (const EKelError&) {
        return false;
    }
}

// Overwrites four bytes in place; the image must reach at least to at + 4.
void PutI32(Bytes& b, size_t at, std::int32_t v) {
    std::memcpy(b.data() + at, &v, 4);
}

// The master scope is declared first, so it is destroyed last and its loader stays installed for
// as long as the record exists.
class AR1Test : public ::testing::Test {
protected:
    MasterScope master;
    RoadFixture road{500, 10, 1.0, 3};
    TTeskAR1 rec;
    size_t jsfLen = 0, ofkLen = 0;

    void SetUp() override {
        road.AddArea(0, {{16, 3.0, 2.0, 0.0}, {32, 1.0, 2.0, 0.0}},
                     {{16, 3.0, 2.0, 0.0}, {32, 1.0, 2.0, 0.0}});
        // The blocks go through a stream so that the record gets arrays of its own instead of
        // pointers into the road. The same streams give the stored lengths that the offsets below
        // need.
        TMemoryStream js, os;
        TeskJSF_BLOCK_SaveToStream(js, *road.Jsf());
        SaveToStream(*road.Ofk(), os);
        jsfLen = js.Bytes().size();
        ofkLen = os.Bytes().size();
        // Writing left both streams at their ends; reading has to begin at the start.
        js.SetPosition(0);
        os.SetPosition(0);
        rec.JsfBLOCK.reset(new TTeskJSF_BLOCK{});
        TeskJSF_BLOCK_LoadFromStream(js, *rec.JsfBLOCK);
        rec.OfkBLOCK.reset(new TTeskOFK_BLOCK{});
        LoadFromStream(*rec.OfkBLOCK, os);
        // Sets the defaults first; the values below are then laid over them, and the two blocks
        // loaded above remain.
        rec.InitData();
        rec.ListFlg = 7;
        rec.Curve = 3;
        rec.StaFlg = 1;
        rec.FIXDAT[0].s1 = 0.5;
        rec.FIXDAT[0].al1 = 1;
        rec.FIXDAT[0].al2 = 2;
        rec.Nose[0].Mode1 = 2;
        rec.Nose[0].ModeSS = 0;
        rec.Nose[1].Mode1 = 3;
        std::strcpy(rec.Nose[0].SyuFile, "main.ARA");
        rec.AR1HDATA.RampIdx = 2;
        rec.AR1HDATA.NOSEH[0].rFkIdx = 1;
        rec.AR1HDATA.NOSEH[0].Okk = 1.5;
        rec.AR1HDATA.NOSEH[1].nn = 3;
        rec.NoseHei[0].IndexR = 1;
        rec.NoseHei[0].Mode = 7;
        rec.RMPBLOCK.comment[0] = 'X';
        rec.NoseShp[0].DistC = 4.5;
        rec.NoseShp[0].wkACBlockLen[0] = 9;
        // Index 17 is the last byte of the second 18-byte cache chunk, so a chunk read one byte
        // short would show.
        rec.CacheData[1][17] = 0xAB;
        rec.Zebra[1].dLen = 3.25;
        rec.NoseNorimen[0] = 7;
        rec.NoseNorimen[1] = 8;
    }
    // Offsets of the tail of a 505 image.
    size_t NoseHeiAt() const { return kAR1HDataOffset + sizeof(TTeskAR1_HDATA) + jsfLen + ofkLen; }
    // Two nose heights and the master block stand between the road blocks and the chunks. From
    // here on each part is a four-byte length followed by that many bytes.
    size_t ChunksAt() const { return NoseHeiAt() + 2 * sizeof(TNoseHeiData) + sizeof(TTeskRMP_MST_BLOCK); }
};

// Checks single fields at their fixed offsets, then the total size, then that a loaded record
// saves to the same bytes. The byte comparison alone would miss a field that is written and read
// at the same wrong place.
TEST_F(AR1Test, LayoutAndRoundTrip) {
    const Bytes b = Save(rec);
    std::int32_t ver = 0;
    // The version stands at byte 12 of the image; the other tests patch it there.
    std::memcpy(&ver, b.data() + 12, 4);
    EXPECT_EQ(ver, 505);
    // Set to 7 in SetUp and cleared by the save.
    EXPECT_EQ(+(rec.ListFlg), 0);
    double s1 = 0;
    std::memcpy(&s1, b.data() + kAR1FixOffset + offsetof(TTeskFIX_DATA, s1), 8);
    EXPECT_EQ(s1, 0.5);
    EXPECT_EQ(std::memcmp(b.data() + kAR1NoseOffset + offsetof(TTeskNOSE, SyuFile), "main.ARA", 8), 0);
    std::int32_t rampIdx = 0;
    std::memcpy(&rampIdx, b.data() + kAR1HDataOffset, 4);
    EXPECT_EQ(rampIdx, 2);
    // Chunks: 2 x (4 + 108 + 4 + 18), 2 x (4 + 84), 2 x (4 + 4).
    EXPECT_EQ(b.size(), ChunksAt() + 2 * (4 + 108 + 4 + 18) + 2 * (4 + 84) + 2 * 8);
    std::int32_t first = 0;
    std::memcpy(&first, b.data() + ChunksAt(), 4);
    EXPECT_EQ(first, 108);

    TTeskAR1 back;
    ASSERT_TRUE(Load(b, back));
    // Covers the stored bytes in one comparison; the checks below look at members of the loaded
    // record.
    EXPECT_EQ(Save(back), b);
    EXPECT_EQ(+(back.NoseShp[0].DistC), 4.5);
    EXPECT_EQ(+(back.NoseShp[0].wkACBlockLen[0]), 0.0); // working values are not kept
    EXPECT_EQ(+(back.CacheData[1][17]), 0xAB);
    EXPECT_EQ(+(back.NoseNorimen[1]), 8);
    EXPECT_EQ(+(back.RMPBLOCK.comment[0]), 'X');
    ASSERT_TRUE(back.JsfBLOCK && back.OfkBLOCK);
    EXPECT_EQ(+(back.JsfBLOCK->nn), 3);
    EXPECT_EQ(+(back.OfkBLOCK->nn), 1);
}

// The older images are made by cutting the 505 image and patching its version, which works because
// each older layout tested here is a beginning of the newer one.
TEST_F(AR1Test, OlderVersionsReadWhatTheyHold) {
    const Bytes full = Save(rec);
    { // 199: head, fixed elements and noses; master block 0
        Bytes b(full.begin(), full.begin() + kAR1HDataOffset);
        PutI32(b, 12, 199);
        TTeskAR1 r;
        ASSERT_TRUE(Load(b, r));
        EXPECT_EQ(+(r.Nose[1].Mode1), 3);
        EXPECT_EQ(+(r.AR1HDATA.RampIdx), 0);
        // With no height settings in the file RampIdx is 0, so block 0 of the master is taken and
        // its comment reads "M0".
        EXPECT_EQ(+(r.RMPBLOCK.comment[1]), '0');
        ASSERT_TRUE(r.JsfBLOCK);
        EXPECT_EQ(+(r.JsfBLOCK->nn), 0);
        // What the version does not hold takes the defaults of a new record.
        EXPECT_EQ(+(r.NoseShp[0].LenC), 10.0);
        EXPECT_EQ(+(r.Zebra[0].wd0), 0.45);
        EXPECT_EQ(+(r.NoseNorimen[1]), 0);
    }
    { // 350: the master block at RampIdx, defaults for shapes and zebras
        Bytes b(full.begin(),
                full.begin() + static_cast<std::ptrdiff_t>(NoseHeiAt() + 2 * sizeof(TNoseHeiData)));
        PutI32(b, 12, 350);
        TTeskAR1 r;
        ASSERT_TRUE(Load(b, r));
        // RampIdx 2 was read from the height settings, but the image ends before the stored master
        // block, so block "M2" comes from the loader.
        EXPECT_EQ(+(r.RMPBLOCK.comment[1]), '2');
        EXPECT_EQ(+(r.NoseHei[0].Mode), 7);
        EXPECT_EQ(+(r.NoseShp[0].LenC), 10.0);
        EXPECT_EQ(+(r.Zebra[1].wd0), 0.45);
        EXPECT_EQ(+(r.JsfBLOCK->nn), 3);
    }
    { // 504: no slope flags
        // The last 16 bytes are the two slope flags, each a four-byte length and a four-byte
        // value.
        Bytes b(full.begin(), full.end() - 16);
        PutI32(b, 12, 504);
        TTeskAR1 r;
        ASSERT_TRUE(Load(b, r));
        EXPECT_EQ(+(r.NoseNorimen[0]), 0);
        EXPECT_EQ(+(r.Zebra[1].dLen), 3.25);
        // The 'X' of SetUp shows that this version takes the master block from the file, not from
        // the loader.
        EXPECT_EQ(+(r.RMPBLOCK.comment[0]), 'X');
    }
}

TEST_F(AR1Test, LongerChunksAreSkippedAndBadLengthsStop) {
    const Bytes full = Save(rec);
    {
        Bytes b = full;
        // The first shape chunk now claims 120 bytes instead of 108, and the 12 extra bytes are
        // inserted right behind its old contents. The reader must take the 108 it knows and skip
        // 12.
        PutI32(b, ChunksAt(), 120);
        b.insert(b.begin() + static_cast<std::ptrdiff_t>(ChunksAt() + 4 + 108), 12, 0xEE);
        TTeskAR1 r;
        ASSERT_TRUE(Load(b, r));
        EXPECT_EQ(+(r.NoseShp[0].DistC), 4.5);
        // This chunk and the flags lie behind the lengthened one, so right values here prove that
        // the reader found its place again.
        EXPECT_EQ(+(r.CacheData[1][17]), 0xAB);
        EXPECT_EQ(+(r.NoseNorimen[1]), 8);
    }
    { // a negative length ends the reading; the rest keeps its defaults
        Bytes b = full;
        PutI32(b, ChunksAt(), -4);
        TTeskAR1 r;
        EXPECT_FALSE(Load(b, r));
        EXPECT_EQ(+(r.NoseShp[0].LenC), 10.0);
        // The profile block comes before the chunks and was already complete when reading stopped.
        EXPECT_EQ(+(r.JsfBLOCK->nn), 3);
    }
    { // a zebra with a zero width takes the defaults, its length kept
        rec.Zebra[1].wd2 = 0;
        // A width that is not zero itself: it must go back to 0.45 too, which shows that the
        // widths are replaced as a set.
        rec.Zebra[1].wd0 = 9;
        TTeskAR1 r;
        ASSERT_TRUE(Load(Save(rec), r));
        EXPECT_EQ(+(r.Zebra[1].wd0), 0.45);
        EXPECT_EQ(+(r.Zebra[1].wd2), 0.15);
        EXPECT_EQ(+(r.Zebra[1].dLen), 3.25);
    }
}

// Counts from a file later serve as loop limits, so reading has to bring them into the range of
// their arrays: 1000 becomes 20, -3 becomes 0 and 99 becomes 10.
TEST_F(AR1Test, CountsAreClampedOnRead) {
    rec.AR1HDATA.NOSEH[0].nn = 1000;
    rec.AR1HDATA.NOSEH[1].nn = -3;
    rec.Nose[1].ParaData.nn = 99;
    TTeskAR1 r;
    ASSERT_TRUE(Load(Save(rec), r));
    EXPECT_EQ(+(r.AR1HDATA.NOSEH[0].nn), 20);
    EXPECT_EQ(+(r.AR1HDATA.NOSEH[1].nn), 0);
    EXPECT_EQ(+(r.Nose[1].ParaData.nn), 10);
    // A main-line name filling its whole field is read within the field.
    std::memset(r.Nose[0].SyuFile, 'a', sizeof r.Nose[0].SyuFile);
    // The field has 256 bytes and no terminating zero here, so the length must come from the field
    // size.
    EXPECT_EQ(NoseSyuFile(r.Nose[0]), std::string(256, 'a'));
    EXPECT_EQ(NoseSyuFile(rec.Nose[0]), "main.ARA");
    // Shifting uses only the entries in use.
    r.AR1HDATA.NOSEH[0].Mode3 = 3;
    // Entry 19 is the last one in use after the clamp to 20. Shifting by 5 takes it from 1 to 6.
    r.AR1HDATA.NOSEH[0].Sta[19] = 1;
    r.ShiftSta(0, 5);
    EXPECT_EQ(+(r.AR1HDATA.NOSEH[0].Sta[19]), 6);
}

// Two parts: each proper beginning of the image must be reported as incomplete, down to one
// missing byte, and images with random damage must be read without a crash.
TEST_F(AR1Test, TruncationAtEveryOffsetAndMutations) {
    const Bytes full = Save(rec);
    for (size_t n = 0; n < full.size(); ++n) {
        Bytes b(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n));
        TTeskAR1 r;
        EXPECT_FALSE(Load(b, r)) << n;
        // Blocks are complete or empty.
        if (r.JsfBLOCK)
            EXPECT_TRUE(r.JsfBLOCK->nn == 0 || r.JsfBLOCK->nn == 3) << n;
        if (r.OfkBLOCK)
            EXPECT_TRUE(r.OfkBLOCK->nn == 0 || r.OfkBLOCK->nn == 1) << n;
    }
    // A fixed seed, so that a failing image comes up again on the next run.
    std::mt19937 rng(11);
    for (int i = 0; i < 400; ++i) {
        Bytes b = full;
        const int flips = 1 + static_cast<int>(rng() % 8);
        for (int k = 0; k < flips; ++k)
            b[rng() % b.size()] = static_cast<std::uint8_t>(rng());
        // counts and lengths in particular
        if (i % 2)
            PutI32(b, kAR1HDataOffset + sizeof(TTeskAR1_HDATA) + 108, static_cast<std::int32_t>(rng()));
        TTeskAR1 r;
        // The result is not checked, since a damaged image may still be readable. What matters is
        // that reading ends and that the reversal, which works on the counts and blocks just read,
        // stays within them.
        Load(b, r);
        r.ReverseSta(0, 100);
    }
}

// Whatever is read of a file, saving that record and reading it again gives
// the record the first reading gave: the second save repeats the first.
TEST_F(AR1Test, EveryOpeningOfAShortFileAgrees) {
    const Bytes full = Save(rec);
    struct Case {
        const char* what;
        size_t size;
        std::int32_t version; // 0: as written
    };
    // The sizes put a cut in each main part of the image; two cases also lower the version so that
    // the short image counts as whole.
    const Case cases[] = {
        {"the first field only", 4, 0},
        {"cut inside the fixed elements", 100, 0},
        {"head and noses, version 199", kAR1HDataOffset, 199},
        {"cut inside the height settings", kAR1HDataOffset + 10, 0},
        {"head to blocks, version 250", NoseHeiAt(), 250},
        {"cut inside the nose heights", NoseHeiAt() + 20, 0},
        {"cut inside the first shape chunk", ChunksAt() + 30, 0},
        {"cut inside the first zebra chunk", ChunksAt() + 2 * (4 + 108 + 4 + 18) + 10, 0},
        {"cut before the slope flags", full.size() - 16, 0},
        {"whole", full.size(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes b(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(c.size));
        if (c.version)
            PutI32(b, 12, c.version);
        TTeskAR1 first;
        // Several of these fail by design; the record then holds the part that was read, with
        // defaults for the rest.
        Load(b, first);
        const Bytes once = Save(first);
        TTeskAR1 second;
        // Must succeed even after a failed first reading, because saving writes a complete image
        // whatever the record was read from.
        ASSERT_TRUE(Load(once, second));
        EXPECT_EQ(Save(second), once);
        for (int i = 0; i < 2; ++i) {
            // A zebra that was not read, or not whole, has its default widths.
            EXPECT_NE(+(first.Zebra[i].wd0), 0.0);
            EXPECT_EQ(+(first.Zebra[i].wd2), +(second.Zebra[i].wd2));
            EXPECT_EQ(+(first.NoseShp[i].LenC), +(second.NoseShp[i].LenC));
            EXPECT_EQ(+(first.NoseShp[i].wkACBlockLen[0]), 0.0);
        }
        EXPECT_EQ(+(first.RMPBLOCK.comment[0]), +(second.RMPBLOCK.comment[0]));
    }
}

TEST_F(AR1Test, FileReadWriteAndFixedElements) {
    const std::string dir = std::string(KEL_TEST_OUTPUT_DIR) + "/routecache_ar1";
    std::filesystem::create_directories(dir);
    const std::string base = dir + "/ramp.ARA";
    // Files left by an earlier run would make the first read succeed.
    std::filesystem::remove(dir + "/ramp.AR1");
    std::filesystem::remove(dir + "/ramp.FIX");
    std::unique_ptr<TTeskAR1> ar;
    EXPECT_FALSE(ReadAR1File(base, ar));
    EXPECT_FALSE(ar);
    ASSERT_TRUE(WriteAR1File(base, rec));
    {
        TTeskFIX fix{};
        TTeskFIX_DATA row{};
        row.rr = 250;
        fix.nn = 1;
        // The row lives on the stack, so the record has to be written before this scope ends.
        fix.data = &row;
        TMemoryStream ms;
        TTeskFIX_SaveToStream(fix, ms);
        ms.SaveToFile(dir + "/ramp.FIX");
    }
    ASSERT_TRUE(ReadAR1File(base, ar));
    ASSERT_TRUE(ar);
    EXPECT_EQ(+(ar->NoseNorimen[0]), 7);
    ASSERT_TRUE(ar->TeskFIX);
    EXPECT_EQ(+(ar->TeskFIX->nn), 1);
    EXPECT_EQ(+(ar->TeskFIX->data[0].rr), 250);
    // A damaged file still answers true with what was read.
    {
        const Bytes full = Save(rec);
        // The temporary stream closes at the end of the statement, so the file is complete before
        // it is read.
        std::ofstream(dir + "/ramp.AR1", std::ios::binary)
            .write(reinterpret_cast<const char*>(full.data()),
                   static_cast<std::streamsize>(kAR1HDataOffset + 10));
    }
    ASSERT_TRUE(ReadAR1File(base, ar));
    // The noses lie wholly before the cut, which is ten bytes into the height settings.
    EXPECT_EQ(+(ar->Nose[1].Mode1), 3);
    // A file of four bytes opens as a ramp with the defaults of a new one,
    // the same at its first opening and after it was saved.
    std::ofstream(dir + "/ramp.AR1", std::ios::binary).write("\1\0\0\0", 4);
    ASSERT_TRUE(ReadAR1File(base, ar));
    // The first four bytes are ListFlg, here 1 with the low byte first.
    EXPECT_EQ(+(ar->ListFlg), 1);
    EXPECT_EQ(+(ar->Zebra[0].wd0), 0.45);
    EXPECT_EQ(+(ar->Zebra[1].ld3), 3.0);
    EXPECT_EQ(+(ar->NoseShp[1].Height), 0.12);
    EXPECT_EQ(+(ar->RMPBLOCK.comment[1]), '0');
    ASSERT_TRUE(WriteAR1File(base, *ar));
    std::unique_ptr<TTeskAR1> again;
    ASSERT_TRUE(ReadAR1File(base, again));
    // Compares whole images, so a default that differed between the two openings would be found in
    // whichever stored field it stood.
    EXPECT_EQ(Save(*again), Save(*ar));
    EXPECT_EQ(+(again->Zebra[0].wd0), 0.45);
    FreeAR1(again);
    // Freeing also empties the caller's pointer.
    EXPECT_TRUE(FreeAR1(ar));
    EXPECT_FALSE(ar);
}

TEST_F(AR1Test, EmptyBlocksAreWrittenAndReadBack) {
    // A missing block is written as an empty one and comes back as a block with count 0, not as a
    // null pointer.
    rec.JsfBLOCK.reset();
    rec.OfkBLOCK.reset();
    TTeskAR1 r;
    ASSERT_TRUE(Load(Save(rec), r));
    ASSERT_TRUE(r.JsfBLOCK && r.OfkBLOCK);
    EXPECT_EQ(+(r.JsfBLOCK->nn), 0);
    EXPECT_EQ(+(r.OfkBLOCK->nn), 0);
}

TEST_F(AR1Test, ReverseStaExchangesTheNoses) {
    // Reversal swaps the ends and adjusts the values. ModeSS 0 moves to the second nose and turns
    // into 1, the direction 0.5 grows by half a turn, and al1 and al2 change places.
    rec.ReverseSta(0, 500);
    EXPECT_EQ(+(rec.Nose[0].Mode1), 3);
    EXPECT_EQ(+(rec.Nose[0].Mode2), 0);
    EXPECT_EQ(+(rec.Nose[1].Mode2), 1);
    EXPECT_EQ(+(rec.Nose[1].ModeSS), 1);
    EXPECT_NEAR(+(rec.FIXDAT[1].s1), 0.5 + M_PI, 1e-12);
    EXPECT_EQ(+(rec.FIXDAT[1].al1), 2);
    // Ramp components are renumbered from the other side (2 + 2 components).
    EXPECT_EQ(+(rec.AR1HDATA.NOSEH[1].rFkIdx), 4);
    // An offset changes its sign, as left and right are exchanged.
    EXPECT_EQ(+(rec.AR1HDATA.NOSEH[1].Okk), -1.5);
    EXPECT_EQ(+(rec.NoseHei[1].IndexR), 4);
}

TEST(AR1Records, DefaultsAndRules) {
    TNoseShp_Rec s;
    s.InitData();
    EXPECT_EQ(+(s.bRR), 0.6);
    EXPECT_FALSE(s.ChkCalc());
    s.BlkLenC = 5;
    s.ChkBlockLen();
    // The block length of 5 is raised to 10.6, which equals the default LenC of 10 plus bRR of
    // 0.6. The displayed length in the next check is the 0.6 beyond LenC.
    EXPECT_DOUBLE_EQ(+(s.BlkLenC), 10.6);
    EXPECT_NEAR(s.GetdispBlockLen(0), 0.6, 1e-12);
    s.SetHeightMode(5);
    // A mode out of range falls back to 0.
    EXPECT_EQ(s.GetHeightMode(), 0);
    s.wkACBlockLen[1] = 4;
    s.wkACRoundLen[1] = 9;
    double rl = 0, bl = 0;
    EXPECT_TRUE(s.GetBlockLen(1, rl, bl));
    // The rounding of 9 is longer than the block, so it is cut to the block length of 4.
    EXPECT_EQ(rl, 4);
    TTeskAR1 r;
    r.Nose[0].Mode1 = 0;
    r.Nose[0].NoseData.TypeK = 0x1000;
    r.Nose[1].Mode1 = 3;
    EXPECT_TRUE(r.IsNoseOnly());
    EXPECT_TRUE(r.IsSpeedDown(0));
    r.NoseHei[1].Mode = 1;
    // The second end answers true through its height mode, while the first did so through TypeK.
    EXPECT_TRUE(r.IsSpeedDown(1));
}

} // namespace
