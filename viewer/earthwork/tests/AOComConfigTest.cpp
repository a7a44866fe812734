/*
 * Checks the binary layout and the rules of an earthwork configuration through in-memory streams,
 * without real project files. Changed supplies a record whose values differ from the defaults,
 * RecImage turns it into bytes and At reads single fields out of them, so a layout change shows as
 * a wrong value at a fixed offset. Loading a whole TAOComConfig also looks its file name up in the
 * project library, so those tests use a fixture that installs a fake library and puts the former
 * one back. The remaining tests cover station ranges, calculation mode bits, slope master lookup,
 * and reversing and shifting of stations.
 */
#include "viewer/earthwork/AOComConfig.h"

#include "core/base/ProjectLib.h"
#include "core/base/Stream.h"
#include "core/records/TeskSyu.h"
#include "engine/drawing/PolylineList.h"
#include "engine/roaddata/Tesksk20.h"
#include "platform/sys/KelError.h"

#include <gtest/gtest.h>

#include <cstring>

namespace kel {
namespace {

// Must be a mutable string that outlives each lookup, because gCtl keeps a bare pointer to its
// characters.
std::u16string gListed = u"/project/地形.dov";
TDataFileCtl gCtl{};
// Knows one name, ground.dov, and answers with a different path, so a test can tell a looked-up
// name from the stored one. A null name is treated as empty and is not found. The result points to
// the shared gCtl and is not owned by the caller.
TDataFileCtl* FakeLookup(const char16_t* Name) {
    if (std::u16string(Name ? Name : u"") != u"ground.dov")
        return nullptr;
    gCtl.lpName = gListed.data();
    return &gCtl;
}
class FakeProjel : public TProjectModule {
public:
    void* Entry(const char* Name) override {
        // Hands the function out as an untyped pointer, so FakeLookup must keep exactly the
        // signature its caller casts back to. Other entry names give null.
        return std::string(Name) == "tirpGetFileToDataCtl" ? reinterpret_cast<void*>(&FakeLookup) : nullptr;
    }
};
TProjectModule* Listing() {
    static FakeProjel m;
    return &m;
}
// Stands for a library that cannot be loaded: the provider throws instead of returning null.
TProjectModule* NoLibrary() {
    throw EProjectLibError("Projel.DLLが見つかりません");
}

class AOComConfigTest : public ::testing::Test {
protected:
    void SetUp() override { FOld = SetProjectLibProvider(&Listing); }
    // Runs after a failed assertion too, so a provider installed inside a test cannot leak into
    // later tests.
    void TearDown() override { SetProjectLibProvider(FOld); }
    TProjectLibProvider FOld = nullptr;
};

// Gives the bare record, without the byte and the 32-bit size that precede it in the stream of a
// whole TAOComConfig.
std::vector<std::uint8_t> RecImage(const TAOComConfig_Rec& r) {
    TMemoryStream m;
    r.SaveToStream(m);
    return m.Bytes();
}

// Copies bytes because the fields are packed without alignment; the first double sits at offset 1.
// There is no bounds check, so off plus the size of T must lie within the image.
template <class T> T At(const std::vector<std::uint8_t>& b, std::size_t off) {
    T v{};
    std::memcpy(&v, b.data() + off, sizeof v);
    return v;
}

// InitData comes first, since it would overwrite the values set after it. A new streamed field
// should get a value other than its default here, otherwise the round trip cannot show that it was
// loaded.
TAOComConfig_Rec Changed() {
    TAOComConfig_Rec r{};
    r.InitData();
    r.IsAll = false;
    r.Sta1 = 100;
    r.Sta2 = 300;
    r.LPit = 25;
    r.RLen[4] = 2000;
    r.RPit[0] = 0.5;
    r.LYoyu[1] = 2;
    r.RYoyu[0] = 3;
    r.IsTin = true;
    r.IsKInterGen = false;
    r.IsHogoInterGen = true;
    r.FCalcMode = 8;
    r.dd1 = -30;
    return r;
}

TEST(AOComConfigRec, StreamOffsets) {
    const TAOComConfig_Rec r = Changed();
    const auto b = RecImage(r);
    ASSERT_EQ(b.size(), 196u);
    EXPECT_EQ(b[0], 0);
    EXPECT_EQ(At<double>(b, 1), 100);
    EXPECT_EQ(At<double>(b, 9), 300);
    for (std::size_t o : {17u, 25u, 33u})
        EXPECT_EQ(At<double>(b, o), 20.0);
    EXPECT_EQ(b[45], 0); // IsKm
    EXPECT_EQ(b[46], 1); // IsPtn
    EXPECT_EQ(At<std::int32_t>(b, 47), 8);
    EXPECT_EQ(At<double>(b, 51), -30);
    EXPECT_EQ(At<double>(b, 59), 50);
    EXPECT_EQ(b[67], 1);
    EXPECT_EQ(b[68], 1);
    // The marker: 1 means that the pitches follow it, before the margins.
    EXPECT_EQ(At<std::int32_t>(b, 69), 1);
    EXPECT_EQ(At<double>(b, 73), 25);
    EXPECT_EQ(At<double>(b, 81), 20);  // RLen1
    EXPECT_EQ(At<double>(b, 89), 0.5); // RPit1
    // Length and pitch alternate as pairs of 16 bytes from offset 81, so RLen[4] is at 81 + 4 * 16
    // = 145.
    EXPECT_EQ(At<double>(b, 145), 2000);
    EXPECT_EQ(At<double>(b, 169), 2); // LYoyu[1]
    EXPECT_EQ(At<double>(b, 177), 3); // RYoyu[0]
    EXPECT_EQ(b[193], 1);
    EXPECT_EQ(b[194], 0);
    EXPECT_EQ(b[195], 1);
    TMemoryStream m(b);
    TAOComConfig_Rec back{};
    back.InitData();
    back.LoadFromStream(m);
    // A bytewise comparison also covers padding and unlisted fields, which is why both records
    // start zeroed and go through InitData.
    EXPECT_EQ(std::memcmp(&back, &r, sizeof r), 0);
}

TEST(AOComConfigRec, ShortAndMarkerlessBlocks) {
    auto b = RecImage(Changed());
    // Ends right after IsHogoInclude: defaults for the rest.
    {
        // Byte 69 is where the marker would begin, so the stream stops just before it.
        TMemoryStream m(std::vector<std::uint8_t>(b.begin(), b.begin() + 69));
        TAOComConfig_Rec r{};
        r.InitData();
        r.LoadFromStream(m);
        EXPECT_EQ(+r.Sta2, 300);
        EXPECT_EQ(+r.LPit, 20);
        EXPECT_EQ(+r.RPit[0], 1);
        EXPECT_EQ(+r.LYoyu[1], 1.0);
        EXPECT_FALSE(r.IsTin);
        EXPECT_TRUE(r.IsKInterGen);
        EXPECT_FALSE(r.IsHogoInterGen);
    }
    // Marker 0: the margins follow the marker at once.
    {
        std::vector<std::uint8_t> s(b.begin(), b.begin() + 69);
        for (int i = 0; i < 4; ++i)
            s.push_back(0);
        // The order is both left margins, then both right ones. The stream ends after 69 + 4 + 32
        // = 105 bytes, before IsTin.
        const double y[4] = {7, 8, 9, 10};
        const auto* p = reinterpret_cast<const std::uint8_t*>(y);
        s.insert(s.end(), p, p + 32);
        TMemoryStream m(s);
        TAOComConfig_Rec r{};
        r.InitData();
        r.LoadFromStream(m);
        EXPECT_EQ(+r.LPit, 20);
        EXPECT_EQ(+r.LYoyu[0], 7);
        EXPECT_EQ(+r.RYoyu[1], 10);
        EXPECT_FALSE(r.IsTin);
    }
    // Shorter than the unconditional part: a read error.
    TMemoryStream m(std::vector<std::uint8_t>(b.begin(), b.begin() + 60));
    TAOComConfig_Rec r{};
    EXPECT_THROW(r.LoadFromStream(m), EReadError);
}

TEST(AOComConfigRec, StationRange) {
    TTeskSYU syu{};
    syu.ssta = 0;
    syu.esta = 200;
    TAOComConfig_Rec r{};
    r.InitData();
    double a = 0, b = 0;
    r.GetSta(&syu, a, b, false);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 200);
    r.IsAll = false;
    struct Case {
        double s1, s2;
        bool limit, syu;
        double w1, w2;
    };
    // With a limit and a road of 0 to 200, the stations are sorted and clipped: 300 and 100 give
    // 100 to 200. A range wholly outside, 500 to 600, gives the whole road. Without the limit or
    // the road record the stored values come back unsorted.
    for (Case c : {Case{300, 100, true, true, 100, 200}, Case{500, 600, true, true, 0, 200},
                   Case{300, 100, false, true, 300, 100}, Case{300, 100, true, false, 300, 100},
                   Case{-50, 50, true, true, 0, 50}}) {
        r.Sta1 = c.s1;
        r.Sta2 = c.s2;
        r.GetSta(c.syu ? &syu : nullptr, a, b, c.limit);
        EXPECT_EQ(a, c.w1) << c.s1 << " " << c.s2;
        EXPECT_EQ(b, c.w2) << c.s1 << " " << c.s2;
    }
    TAOComConfig cfg;
    EXPECT_TRUE(cfg.IsStaRange(-1e9));
    cfg.Data()->IsAll = false;
    cfg.Data()->Sta1 = 300;
    cfg.Data()->Sta2 = 100;
    // Puts the clipped range 100 to 200 in force until EndStaRange; outside that pair of calls
    // every station tested is accepted. The lower bound tolerates 0.5e-8 but not 2e-8.
    cfg.BeginStaRange(&syu);
    EXPECT_TRUE(cfg.IsStaRange(100 - 0.5e-8));
    EXPECT_FALSE(cfg.IsStaRange(100 - 2e-8));
    EXPECT_TRUE(cfg.IsStaRange(200));
    EXPECT_FALSE(cfg.IsStaRange(201));
    cfg.EndStaRange();
    EXPECT_TRUE(cfg.IsStaRange(201));
}

TEST(AOComConfigRec, CalcModesPitchesAndMargins) {
    TAOComConfig_Rec r{};
    r.InitData();
    EXPECT_EQ(r.GetCalcMode().Bits, 7); // skip zero, vector figures, TIN
    // The progress flag is not kept in the record, so the mode reads back as 0.
    r.SetCalcMode(TJO_CalcModes{}.Include(JocmHideProgress));
    EXPECT_EQ(r.GetCalcMode().Bits, 0);
    EXPECT_FALSE(r.IsZeroSkip);
    // Bit 1 goes to IsZeroSkip and only the other two, 7 - 1 = 6, stay in FCalcMode.
    r.SetCalcMode(TJO_CalcModes(7));
    EXPECT_EQ(+r.FCalcMode, 6);
    EXPECT_TRUE(r.IsZeroSkip);
    EXPECT_EQ(r.DispGetCalcMode(), 0);
    r.FCalcMode = 8 | 4;
    // The display choice maps 0 to bits 6, 1 to bit 2 and 2 to bit 4. It replaces just these bits,
    // so the 8 survives, and a choice such as 5 changes nothing.
    r.DispSetCalcMode(1);
    EXPECT_EQ(+r.FCalcMode, 8 | 2);
    EXPECT_EQ(r.DispGetCalcMode(), 1);
    r.DispSetCalcMode(2);
    EXPECT_EQ(+r.FCalcMode, 8 | 4);
    EXPECT_EQ(r.DispGetCalcMode(), 2);
    r.DispSetCalcMode(5);
    EXPECT_EQ(+r.FCalcMode, 8 | 4);
    r.DispSetCalcMode(0);
    EXPECT_EQ(+r.FCalcMode, 8 | 6);
    r.SetYoyu(1, 1, 4);
    r.SetYoyu(0, 0, 6);
    EXPECT_EQ(+r.RYoyu[1], 4);
    EXPECT_EQ(r.GetYoyu(-1, 1), 4); // any side but 0 is the right
    EXPECT_EQ(r.GetYoyu(0, 0), 6);
    r.RPit[2] = 0; // ignored by the pitch record
    TSk20SyuPit_Rec p;
    r.SetSk20Pit(p);
    EXPECT_EQ(p.LPit, 20);
    // Five pairs less the one with pitch 0.
    ASSERT_EQ(p.Count, 4);
    EXPECT_EQ(p.RLen[2], 200);
    EXPECT_EQ(p.RPit[3], 10);
}

TEST_F(AOComConfigTest, StreamRoundTripAndFileName) {
    TAOComConfig c;
    c.InitData();
    *c.Data() = Changed();
    c.StdNori().GetItems(1).Add(10, 20);
    c.MstList().GetItems(0).SetName("一");
    c.SetFileNameID("ground.dov", 12);
    c.SetIsNone(true);
    // The name reads as empty while IsNone is set, but it is still stored and saved, as the
    // reloaded object shows below.
    EXPECT_EQ(c.FileName(), "");
    EXPECT_TRUE(c.IsNone()); // SetFileNameID leaves it
    TMemoryStream m;
    c.SaveToStream(m);
    const auto img = m.Bytes();
    EXPECT_EQ(img[0], 0);
    EXPECT_EQ(At<std::uint32_t>(img, 1), 196u);
    m.SetPosition(0);
    TAOComConfig back;
    back.LoadFromStream(m);
    EXPECT_EQ(std::memcmp(back.Data(), c.Data(), sizeof(TAOComConfig_Rec)), 0);
    EXPECT_EQ(back.MstList().Count(), 7);
    EXPECT_EQ(back.MstList().GetItems(0).DataName(), "一");
    EXPECT_EQ(back.StdNori().GetItems(1).Count(), 1);
    EXPECT_EQ(back.FileID(), 12);
    EXPECT_TRUE(back.IsNone());
    back.SetIsNone(false);
    // Loading replaced the saved ground.dov by the path the library lists.
    EXPECT_EQ(back.FileName(), "/project/地形.dov");
    back.SetFileName("x");
    // A name set directly drops the ID that belonged to the former file.
    EXPECT_EQ(back.FileID(), -1);
    // Without the last two items they keep their cleared values.
    TMemoryStream s(std::vector<std::uint8_t>(img.begin(), img.end() - 5));
    back.LoadFromStream(s);
    EXPECT_EQ(back.FileID(), -1);
    EXPECT_FALSE(back.IsNone());
    // Without the project library the load fails with its binding error.
    SetProjectLibProvider(&NoLibrary);
    TMemoryStream again(img);
    EXPECT_THROW(back.LoadFromStream(again), EKelError);
    // The loads below need the lookup again, and they catch only read errors.
    SetProjectLibProvider(&Listing);
    // Every prefix and single-byte changes: loaded or a read error.
    for (std::size_t n = 0; n < img.size(); n += 3) {
        TMemoryStream p(std::vector<std::uint8_t>(img.begin(), img.begin() + static_cast<std::ptrdiff_t>(n)));
        TAOComConfig t;
        try {
            t.LoadFromStream(p);
        } catch (const EReadError&) {
        }
    }
    for (std::size_t i = 0; i < img.size(); i += 2) {
        auto b = img;
        b[i] ^= 0xA5;
        TMemoryStream p(b);
        TAOComConfig t;
        try {
            t.LoadFromStream(p);
        } catch (const EReadError&) {
        }
    }
}

TEST_F(AOComConfigTest, SetComConfigKeepsTheRangeRowsAndIsNone) {
    TAOComConfig src;
    src.InitData();
    *src.Data() = Changed();
    src.Data()->IsAll = true;
    src.Data()->Sta1 = 1;
    src.Data()->Sta2 = 2;
    src.SetFileNameID("a.dov", 3);
    src.SetIsNone(true);
    // Leaves 6 of the 7 masters, so the count shows that the list was copied.
    src.MstList().Delete(0);
    TAOComConfig dst;
    dst.Data()->IsAll = false;
    dst.Data()->Sta1 = 10;
    dst.Data()->Sta2 = 20;
    dst.StdNori().GetItems(0).Add(0, 5);
    // Copies the settings, masters and file, while the destination keeps its own range, slope rows
    // and IsNone.
    dst.SetComConfig(src);
    EXPECT_FALSE(dst.Data()->IsAll);
    EXPECT_EQ(+dst.Data()->Sta1, 10);
    EXPECT_EQ(+dst.Data()->LPit, 25);
    EXPECT_TRUE(dst.Data()->IsTin);
    EXPECT_EQ(dst.MstList().Count(), 6);
    EXPECT_EQ(dst.FileName(), ""); // the source has no file
    EXPECT_EQ(dst.FileID(), 3);
    EXPECT_FALSE(dst.IsNone());
    EXPECT_EQ(dst.StdNori().GetItems(0).Count(), 1);
}

TEST(AOComConfig, FindNoriMst) {
    TAOComConfig c;
    std::int32_t fe = 0, fd = 0;
    // The master list is empty until InitData fills it.
    EXPECT_THROW(c.FindNoriMst(0, 0, fe, fd), EListError);
    c.InitData();
    auto& l = c.StdNori().GetItems(1);
    l.SetDataIndex(9);
    l.SetFastEarth(2);
    // No row covers the station, so the side's own index applies; 9 is beyond the 7 masters and
    // the last one is taken.
    EXPECT_EQ(&c.FindNoriMst(1, 50, fe, fd), &c.MstList().GetItems(6));
    EXPECT_EQ(fe, 2);
    EXPECT_EQ(fd, -1);
    l.AddNrNone(0, 100); // skipped
    l.Add(40, 60);
    l.GetItems(1)->SetDataIndex(2);
    l.GetItems(1)->SetDispFastEarth(4);
    EXPECT_EQ(&c.FindNoriMst(1, 50, fe, fd), &c.MstList().GetItems(2));
    // A row's display value is split in two: 4 gives fe 1 and fd 1, while 3 gives fd 0.
    EXPECT_EQ(fe, 1);
    EXPECT_EQ(fd, 1);
    l.GetItems(1)->SetDispFastEarth(3);
    c.FindNoriMst(1, 50, fe, fd);
    EXPECT_EQ(fd, 0);
    EXPECT_EQ(&c.FindNoriMst(0, 50, fe, fd), &c.MstList().GetItems(0));
}

TEST(AOComConfig, ReverseShiftAndGround) {
    TAOComConfig c;
    c.Data()->Sta1 = 100;
    c.Data()->Sta2 = 300;
    c.Setdd1(-50);
    c.Setdd2(40);
    c.Data()->LYoyu[0] = 9;
    c.StdNori().GetItems(0).Add(0, 10);
    // Each station s becomes 1000 - s, and the two ends swap so that the range stays ascending:
    // 100 to 300 becomes 700 to 900. Left and right swap as well, so dd1 and dd2 trade places with
    // their signs changed and the rows move to the other side, but the margins stay.
    c.ReverseSta(0, 1000);
    EXPECT_EQ(+c.Data()->Sta1, 700);
    EXPECT_EQ(+c.Data()->Sta2, 900);
    EXPECT_EQ(c.dd1(), -40);
    EXPECT_EQ(c.dd2(), 50);
    EXPECT_EQ(+c.Data()->LYoyu[0], 9);
    EXPECT_EQ(c.StdNori().GetItems(1).Count(), 1);
    EXPECT_EQ(c.StdNori().GetItems(1).GetItems(0)->Sta1(), 990);
    c.ShiftSta(0, 5);
    EXPECT_EQ(+c.Data()->Sta1, 705);
    EXPECT_EQ(c.StdNori().GetItems(1).GetItems(0)->Sta2(), 1005);
    // Without a drawing no ground line.
    TMakePolyline p;
    p.AddPoint(1, 2, 3);
    EXPECT_FALSE(c.CalcPoly(nullptr, nullptr, 10, p));
    // The point added before is gone: the output is cleared even when the call fails.
    EXPECT_EQ(p.Count(), 0);
    TPolylineList pl;
    EXPECT_FALSE(c.CalcPoly(nullptr, nullptr, {}, pl, TJO_CalcModes{}, false));
    EXPECT_EQ(pl.Count(), 0);
    EXPECT_FALSE(c.CalcPoly(nullptr, nullptr, {10, 20}, pl, TJO_CalcModes{}, false));
    // The list still gets one entry per station, so its indexes match the stations despite the
    // failure.
    EXPECT_EQ(pl.Count(), 2);
}

} // namespace
} // namespace kel
