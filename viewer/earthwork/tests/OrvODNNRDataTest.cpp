/*
 * Checks the model that joins the slope heads of the left and right sides with the ground lines,
 * earth volumes and plan configurations. Most tests fill a small model, turn it into bytes with
 * Image, load those bytes into a second model and compare images, so the stream serves as the test
 * of equality. The fixture puts a fake project module in place and gives each test a folder of its
 * own. Other tests leave out, cut or change parts of the stream, or follow stations through head
 * edits, reversal and shifts. The last ones fill the fixed heads' offset lines by hand and read
 * them back merged per earth direction, a result that is held until ClearCache.
 */
#include "viewer/earthwork/OrvODNNRData.h"

#include "core/base/ProjectLib.h"
#include "core/base/Stream.h"
#include "core/records/TeskHei.h"
#include "core/records/TeskJsf.h"
#include "core/values/StaList.h"
#include "engine/roaddata/HeiData.h"
#include "engine/roaddata/JsfData.h"
#include "platform/sys/KelError.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace kel {
namespace {

// Not const and at namespace scope because gCtl.lpName points into its buffer; it must outlive
// each lookup result.
std::u16string gListed = u"/project/新しい.ARA";
TDataFileCtl gCtl{};
// Knows only "old.ARA". For other names it returns null, and names such as "b.ARA" then stay as
// they were stored.
TDataFileCtl* FakeLookup(const char16_t* Name) {
    if (std::u16string(Name ? Name : u"") != u"old.ARA")
        return nullptr;
    gCtl.lpName = gListed.data();
    return &gCtl;
}
class FakeProjel : public TProjectModule {
public:
    // The lookup is handed out as an untyped pointer under its entry name, so the signature of
    // FakeLookup must match what the caller casts it to.
    void* Entry(const char* Name) override {
        return std::string(Name) == "tirpGetFileToDataCtl" ? reinterpret_cast<void*>(&FakeLookup) : nullptr;
    }
};
TProjectModule* Listing() {
    // A static local, so that the pointer stays valid after the provider returns.
    static FakeProjel m;
    return &m;
}

// Bytes of the saved model. Two models count as equal in these tests when their images are equal.
std::vector<std::uint8_t> Image(TOrvODNNRData& m) {
    TMemoryStream s;
    m.SaveToStream(s);
    return s.Bytes();
}

void Load(TOrvODNNRData& m, const std::vector<std::uint8_t>& b) {
    TMemoryStream s(b);
    m.LoadFromStream(s);
}

// A head at station sta on side lr with the given earth direction and a
// stored ground polyline at height y.
void AddHead(TOrvODNNRData& m, int lr, double sta, int earth, double y) {
    TAONrHeadList& l = m.Items(lr).NrHead();
    bool f = false;
    // The index found is the insert position, which keeps the list in ascending order; Fill relies
    // on it when it adds 20 before 0.
    const int i = l.IndexOfSta(sta, f);
    l.Insert(i, sta);
    TAONrHeadData* h = l.Items(i);
    h->Setlr(lr);
    h->SetEarthDir(earth);
    h->GrdPolyRaw().AddPoint(-20, y, 0);
    h->GrdPolyRaw().AddPoint(20, y, 0);
}

class OrvODNNRDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The former provider is kept and put back in TearDown, so later tests do not get the fake
        // module.
        FOld = SetProjectLibProvider(&Listing);
        FDir = std::filesystem::temp_directory_path() /
               ("odn_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run with the same seed may have left the folder behind, and an old plan file would
        // change the results of loads and saves.
        std::filesystem::remove_all(FDir);
        std::filesystem::create_directories(FDir);
    }
    void TearDown() override {
        SetProjectLibProvider(FOld);
        std::filesystem::remove_all(FDir);
    }
    std::string Ara() const { return (FDir / "ROUTE1.ARA").string(); }
    TProjectLibProvider FOld = nullptr;
    std::filesystem::path FDir;
};

// Left heads at 20 (fill) and 0 (cut), right heads at 0 and 40.
void Fill(TOrvODNNRData& m) {
    m.Config().InitData();
    AddHead(m, 0, 20, 0, 1);
    AddHead(m, 0, 0, 1, 2);
    AddHead(m, 1, 0, 1, 3);
    AddHead(m, 1, 40, 0, 4);
    m.Items(0).NrFixHead().SetCount(1);
    // From here the two sides are made to differ: a no-slope row and a fixed head on the left, an
    // edge on the right. An exchange of sides can then be seen.
    m.Items(0).NrNone().AddDivSta(30, 35, 0);
    m.Items(1).FkEdge().Add(5, 15);
    m.Items(1).FkEdge().GetItems(0).SetFileName("ramp.ARA");
}

TEST(OrvODNNRDataNames, PlanFileNames) {
    // The extension of the route file gives way to the plan name and .AODN.
    EXPECT_EQ(TOrvODNNRData::LoadFileName("/d/ROUTE1.ARA", "P1"), "/d/ROUTE1.P1.AODN");
    EXPECT_EQ(TOrvODNNRData::SaveFileName("/d/ROUTE1.ARA", "P1"), "/d/ROUTE1.P1.AODN");
    EXPECT_EQ(TOrvODNNRData::SaveFileName("/d/ROUTE1.ARA", "P1.X"), "/d/ROUTE1.P1.AODN");
    // Saving drops the folder and the extension of the plan name, so "/other/P2.X" counts as P2
    // and the file goes beside the route file.
    EXPECT_EQ(TOrvODNNRData::SaveFileName("/d/ROUTE1.ARA", "/other/P2.X"), "/d/ROUTE1.P2.AODN");
    // A dot in a folder is not an extension.
    EXPECT_EQ(TOrvODNNRData::LoadFileName("/d.x/ROUTE", "P1"), "/d.x/ROUTE.P1.AODN");
}

TEST_F(OrvODNNRDataTest, HeadsKeepGroundAndEarthVolumeStationsInStep) {
    TOrvODNNRData m;
    Fill(m);
    // Four heads but three stations: both sides have a head at 0, and they share one ground entry
    // and one earth-volume entry.
    ASSERT_EQ(m.Grd().Count(), 3);
    EXPECT_DOUBLE_EQ(m.Grd().Items(0).Sta(), 0);
    EXPECT_DOUBLE_EQ(m.Grd().Items(1).Sta(), 20);
    EXPECT_DOUBLE_EQ(m.Grd().Items(2).Sta(), 40);
    ASSERT_EQ(m.Dryou().Count(), 3);
    // The right head at 0 goes; the left head there keeps the entries.
    m.Items(1).NrHead().Delete(0);
    EXPECT_EQ(m.Grd().Count(), 3);
    EXPECT_EQ(m.Dryou().Count(), 3);
    // The last head at 0 goes: both entries go.
    m.Items(0).NrHead().Delete(0);
    ASSERT_EQ(m.Grd().Count(), 2);
    EXPECT_DOUBLE_EQ(m.Grd().Items(0).Sta(), 20);
    ASSERT_EQ(m.Dryou().Count(), 2);
    EXPECT_DOUBLE_EQ(m.Dryou().Items(0).Sta(), 20);
}

TEST_F(OrvODNNRDataTest, StreamRoundTrip) {
    TOrvODNNRData m;
    Fill(m);
    m.PlnConfig().Add({"a.ARA", 1, 2, false});
    m.PlnConfig().Add({"b.ARA", 3, 4, true});
    const auto b = Image(m);
    TOrvODNNRData n;
    Load(n, b);
    // A second save giving the same bytes shows that the load kept everything the stream carries.
    EXPECT_EQ(Image(n), b);
    EXPECT_EQ(n.Head(), 1);
    ASSERT_EQ(n.PlnConfig().Count(), 2);
    EXPECT_FALSE(n.PlnConfig()[0].IsVisible);
    EXPECT_TRUE(n.PlnConfig()[1].IsVisible);
    EXPECT_EQ(n.PlnConfig()[1].Ofkidx, 4);
    EXPECT_EQ(n.Items(0).NrHead().Count(), 2);
    EXPECT_EQ(n.Items(1).NrHead().Count(), 2);
    EXPECT_EQ(n.Items(1).FkEdge().Count(), 1);
    EXPECT_TRUE(n.IsData());
    EXPECT_TRUE(n.IsDryou());
}

// Items 1 to 3 of a model's stream only.
std::vector<std::uint8_t> HeadsOnly(TOrvODNNRData& m) {
    // The loader reads by position, so the order must stay configuration, left side, right side,
    // each in a block of its own.
    TMemoryStream s;
    WriteBlock(s, [&](TStream& B) { m.Config().SaveToStream(B); });
    WriteBlock(s, [&](TStream& B) { m.Items(0).SaveToStream(B); });
    WriteBlock(s, [&](TStream& B) { m.Items(1).SaveToStream(B); });
    return s.Bytes();
}

TEST_F(OrvODNNRDataTest, OlderFileEndingAfterTheHeadsRebuildsGroundFromTheHeads) {
    TOrvODNNRData m;
    Fill(m);
    // An older model had no ground data: the heads write their own lines.
    m.Grd().List().Clear();
    TOrvODNNRData n;
    Load(n, HeadsOnly(m));
    // A stream without ground blocks sets 0, while a full one gives 1.
    EXPECT_EQ(n.Head(), 0);
    EXPECT_TRUE(n.IsData());
    EXPECT_FALSE(n.IsDryou());
    EXPECT_EQ(n.PlnConfig().Count(), 0);
    // Left heads first (0 and 20), then the right head at 40.
    ASSERT_EQ(n.Grd().Count(), 3);
    const double sta[] = {0, 20, 40};
    // At station 0 the left head's height 2 is used; the right head there, with height 3, does not
    // replace it.
    const double y[] = {2, 1, 4};
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(n.Grd().Items(i).Sta(), sta[i]);
        const TMakePolyline& g = n.Grd().Items(i).GetPoly(0);
        ASSERT_EQ(g.Count(), 2) << i;
        EXPECT_DOUBLE_EQ(g.GetPoint(0).dY, y[i]) << i;
    }
    // The volume entries are made for the stations as well, although IsDryou is false.
    ASSERT_EQ(n.Dryou().Count(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_DOUBLE_EQ(n.Dryou().Items(i).Sta(), sta[i]);
}

TEST_F(OrvODNNRDataTest, OptionalTailItems) {
    TOrvODNNRData m;
    Fill(m);
    // Plan areas without their visibility bytes: all visible; the stored
    // name is replaced by the project's.
    {
        TMemoryStream s(HeadsOnly(m));
        // The stream starts at position 0, so without the seek the count would overwrite the first
        // block.
        s.Seek(0, soEnd);
        // The count comes first, then a name and two indices for each plan area.
        WriteValue(s, std::int32_t{1});
        WriteUString(s, "old.ARA");
        WriteValue(s, std::int32_t{7});
        WriteValue(s, std::int32_t{8});
        TOrvODNNRData n;
        Load(n, s.Bytes());
        ASSERT_EQ(n.PlnConfig().Count(), 1);
        EXPECT_TRUE(n.PlnConfig()[0].IsVisible);
        // FakeLookup answered for "old.ARA", so the listed path is taken in UTF-8.
        EXPECT_EQ(n.PlnConfig()[0].FileName, "/project/新しい.ARA");
        EXPECT_EQ(n.PlnConfig()[0].JsfIdx, 7);
        EXPECT_EQ(n.Head(), 0);
    }
    // Ground blocks without the trailing Int32 keep FHead 1; a trailing
    // value is taken as it stands.
    {
        auto full = Image(m);
        // The last four bytes are the trailing Int32.
        std::vector<std::uint8_t> cut(full.begin(), full.end() - 4);
        TOrvODNNRData n;
        Load(n, cut);
        EXPECT_EQ(n.Head(), 1);
        // The lowest byte comes first, so this turns the stored 1 into 7.
        full[full.size() - 4] = 7;
        Load(n, full);
        EXPECT_EQ(n.Head(), 7);
    }
}

TEST_F(OrvODNNRDataTest, CountsBeyondTheDataAreRefused) {
    TOrvODNNRData m;
    Fill(m);
    TMemoryStream s(HeadsOnly(m));
    s.Seek(0, soEnd);
    // A count of a million with nothing after it: no record can back it, and the load must throw.
    WriteValue(s, std::int32_t{1000000});
    TOrvODNNRData n;
    EXPECT_THROW(Load(n, s.Bytes()), EReadError);
}

TEST_F(OrvODNNRDataTest, TruncationAtEveryByteLoadsOrRaisesTheEnginesError) {
    TOrvODNNRData m;
    Fill(m);
    m.PlnConfig().Add({"a.ARA", 1, 2, true});
    const auto b = Image(m);
    for (std::size_t n = 0; n < b.size(); ++n) {
        TOrvODNNRData x;
        // Both outcomes pass, a load or an EKelError; any other exception ends the test as failed.
        try {
            Load(x, std::vector<std::uint8_t>(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(n)));
        } catch (const EKelError&) {
            continue;
        }
        // What loads saves and loads again to the same bytes.
        const auto img = Image(x);
        TOrvODNNRData y;
        Load(y, img);
        EXPECT_EQ(Image(y), img) << n;
    }
}

TEST_F(OrvODNNRDataTest, SeededMutationsLoadOrRaiseTheEnginesError) {
    TOrvODNNRData m;
    Fill(m);
    const auto b = Image(m);
    // A fixed seed gives the same 300 damaged images in each run, so a failing round number can be
    // repeated.
    std::uint32_t seed = 12345;
    // Unsigned arithmetic wraps at 32 bits, which serves as the modulus of this linear
    // congruential generator.
    auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    for (int round = 0; round < 300; ++round) {
        auto c = b;
        // Changes up to four bytes, as positions may coincide. The new value comes from the top
        // eight bits because the low bits of such a generator repeat after short periods.
        for (int k = 0; k < 4; ++k)
            c[next() % c.size()] = static_cast<std::uint8_t>(next() >> 24);
        TOrvODNNRData x;
        try {
            Load(x, c);
        } catch (const EKelError&) {
            continue;
        }
        const auto img = Image(x);
        TOrvODNNRData y;
        Load(y, img);
        EXPECT_EQ(Image(y), img) << round;
    }
}

TEST_F(OrvODNNRDataTest, SaveToFileStoresTheModelsOwnPlanConfigurations) {
    TOrvODNNRData m;
    Fill(m);
    m.PlnConfig().Add({"a.ARA", 1, 2, true});
    m.PlnConfig().Add({"b.ARA", 3, 4, false});
    // The list passed is the model's own, and the save leaves it empty. The entries must therefore
    // be written before the list is cleared, which the load below confirms.
    ASSERT_TRUE(m.SaveToFile(Ara(), "P1", &m.PlnConfig()));
    EXPECT_EQ(m.PlnConfig().Count(), 0);
    EXPECT_TRUE(std::filesystem::exists(FDir / "ROUTE1.P1.AODN"));
    TOrvODNNRData n;
    ASSERT_TRUE(n.LoadFromFile(Ara(), "P1"));
    ASSERT_EQ(n.PlnConfig().Count(), 2);
    EXPECT_EQ(n.PlnConfig()[1].FileName, "b.ARA");
    EXPECT_FALSE(n.PlnConfig()[1].IsVisible);
    // Without a list none are saved.
    ASSERT_TRUE(n.SaveToFile(Ara(), "P1.X", nullptr));
    TOrvODNNRData k;
    ASSERT_TRUE(k.LoadFromFile(Ara(), "P1"));
    EXPECT_EQ(k.PlnConfig().Count(), 0);
    EXPECT_EQ(k.Items(0).NrHead().Count(), 2);
}

TEST_F(OrvODNNRDataTest, FailedLoadsClearTheModelAndKeepTheFile) {
    TOrvODNNRData m;
    Fill(m);
    EXPECT_FALSE(m.LoadFromFile(Ara(), ""));
    // A cleared model has 1 here, the same value a full stream gives.
    EXPECT_EQ(m.Head(), 1);
    EXPECT_EQ(m.Items(0).NrHead().Count(), 0);
    EXPECT_EQ(m.Grd().Count(), 0);

    Fill(m);
    EXPECT_FALSE(m.LoadFromFile(Ara(), "NONE"));
    EXPECT_EQ(m.Items(1).NrHead().Count(), 0);

    // An unreadable file: the model is cleared, and a save onto that file is
    // refused so that it stays as it was.
    const auto bad = FDir / "ROUTE1.P1.AODN";
    {
        std::ofstream o(bad, std::ios::binary);
        // Read as a little-endian Int32 the first four bytes are 2147483647, far more than the
        // bytes that follow.
        o << "\xff\xff\xff\x7f garbage";
    }
    const auto before = std::filesystem::file_size(bad);
    Fill(m);
    EXPECT_FALSE(m.LoadFromFile(Ara(), "P1"));
    EXPECT_EQ(m.Items(0).NrHead().Count(), 0);
    EXPECT_EQ(m.Grd().Count(), 0);
    // Filling the model again does not lift the refusal, which belongs to the file whose load
    // failed.
    Fill(m);
    EXPECT_FALSE(m.SaveToFile(Ara(), "P1", nullptr));
    EXPECT_EQ(std::filesystem::file_size(bad), before);
    // Another plan's file is written.
    EXPECT_TRUE(m.SaveToFile(Ara(), "P2", nullptr));
    // Once the file is removed, the save goes through.
    std::filesystem::remove(bad);
    EXPECT_TRUE(m.SaveToFile(Ara(), "P1", nullptr));
}

TEST_F(OrvODNNRDataTest, ReverseTwiceIsTheIdentityAndExchangesTheSides) {
    TOrvODNNRData m;
    Fill(m);
    const auto b = Image(m);
    // A station s becomes 100 - s and the side objects change places: the right heads at 0 and 40
    // arrive on the left at 100 and 60, sorted again.
    m.ReverseSta(0, 100);
    // The side numbers follow the position, not the contents, so both the side and its head list
    // must be numbered anew after the exchange.
    EXPECT_EQ(m.Items(0).Lr(), 0);
    EXPECT_EQ(m.Items(0).NrHead().Lr(), 0);
    // The former right side (heads 0 and 40) is on the left at 60 and 100.
    ASSERT_EQ(m.Items(0).NrHead().Count(), 2);
    EXPECT_DOUBLE_EQ(m.Items(0).NrHead().Items(0)->Sta(), 60);
    EXPECT_DOUBLE_EQ(m.Items(0).NrHead().Items(1)->Sta(), 100);
    EXPECT_EQ(m.Items(1).FkEdge().Count(), 0);
    EXPECT_EQ(m.Items(0).FkEdge().Count(), 1);
    // The ground stations 0, 20 and 40 are now 100, 80 and 60, again in ascending order.
    EXPECT_DOUBLE_EQ(m.Grd().Items(0).Sta(), 60);
    m.ReverseSta(0, 100);
    EXPECT_EQ(Image(m), b);
    m.ShiftSta(0, 10);
    // Heads, ground and volumes must all move by the same 10, or entries would no longer be found
    // by their head's station: 40 becomes 50 in each.
    EXPECT_DOUBLE_EQ(m.Items(1).NrHead().Items(1)->Sta(), 50);
    EXPECT_DOUBLE_EQ(m.Grd().Items(2).Sta(), 50);
    EXPECT_DOUBLE_EQ(m.Dryou().Items(2).Sta(), 50);
}

TEST_F(OrvODNNRDataTest, LabelsAndLookups) {
    TOrvODNNRData e;
    // The label is left side, then right side; a side without heads gives 無.
    EXPECT_EQ(e.MakeNrHeadName(10), "無／無");
    EXPECT_THROW(e.Items(2), EListError);
    EXPECT_THROW(e.Items(-1), EListError);
    EXPECT_FALSE(e.IsData());

    TOrvODNNRData m;
    Fill(m);
    // Left: between 0 (cut) and 20 (fill) the next head beyond counts;
    // right: the next head is the fill head at 40.
    EXPECT_EQ(m.MakeNrHeadName(10), "盛／盛");
    // A station exactly on a head takes that head, and both heads at 0 are cut.
    EXPECT_EQ(m.MakeNrHeadName(0), "切／切");
    // Inside the left side's no-slope row.
    EXPECT_EQ(m.MakeNrHeadName(32), "無／盛");
    EXPECT_TRUE(m.ChkNrNone(0, 32));
    EXPECT_FALSE(m.ChkNrNone(1, 32));

    // The ground entry's line wins over a head's stored polyline.
    m.Grd().Items(0).GetPoly(0).AddPoint(-3, 9, 0);
    TMakePolyline* g = m.FindOdanLine(0);
    ASSERT_NE(g, nullptr);
    // The heads at 0 store lines of two points, so a single point can only come from the ground
    // entry.
    ASSERT_EQ(g->Count(), 1);
    EXPECT_DOUBLE_EQ(g->GetPoint(0).dY, 9);
    // Only a station that has a line counts; there is no fallback to the nearest one.
    EXPECT_EQ(m.FindOdanLine(5), nullptr);

    TStaList l;
    m.MakeStaList(l);
    // Station 0 is listed once although both sides have a head there.
    ASSERT_EQ(l.Count(), 3);
    EXPECT_DOUBLE_EQ(l.Items(2), 40);
    m.SetAllNrManualFlg(true);
    EXPECT_TRUE(m.Items(1).NrHead().Items(1)->Data()->IsManualSetting);
}

TEST_F(OrvODNNRDataTest, AssignCopiesThroughTheStream) {
    TOrvODNNRData m;
    Fill(m);
    TOrvODNNRData n;
    n.Assign(m);
    EXPECT_EQ(Image(n), Image(m));
    // Removes heads and ground lines but keeps the fixed heads, as the last check shows.
    m.ClearOdn();
    EXPECT_EQ(m.Grd().Count(), 0);
    EXPECT_EQ(m.Items(0).NrHead().Count(), 0);
    EXPECT_EQ(m.Items(0).NrFixHead().Count(), 1);
}

} // namespace
} // namespace kel

namespace kel {
namespace {

// One item of an offset-line block: comment, stations and offset.
void AddItem(THeiData& H, int blk, const char* comment, double s1, double s2, double d) {
    if (H.BlockCount() <= blk)
        H.SetBlockCount(blk + 1);
    // The reference is taken after the block count has grown, since growing may move the blocks.
    TTeskHEI_BLOCK& b = *H.GetBlocks(blk);
    // Raises NN by one, so the new item is at NN - 1 below; its address is taken only after this
    // call.
    HeiBlockSetDataCount(b, b.NN + 1);
    TTeskHEI_DATA& it = b.DATA[b.NN - 1];
    // Zeroes the record first, so that fields not set here have a known value.
    std::memset(&it, 0, sizeof it);
    HeiNameFromStr(it.comment, comment);
    it.lsta1 = s1;
    it.lsta2 = s2;
    it.d1 = it.d2 = d;
}

// Gives the d1 values of one block in order, or an empty vector when the block does not exist, so
// an absent block and an empty one look the same.
std::vector<double> Offsets(THeiData& H, int blk) {
    std::vector<double> v;
    if (blk < H.BlockCount())
        for (int k = 0; k < H.GetBlocks(blk)->NN; ++k) {
            // A local copy, so that push_back binds its reference to the variable and not to the
            // field.
            const double d = H.GetBlocks(blk)->DATA[k].d1;
            v.push_back(d);
        }
    return v;
}

TEST(AONrHeadSide, MergedSlopeLinesPerEarthDirection) {
    TOrvODNNRData m;
    TAONrHead& L = m.Items(0);
    for (double s : {0.0, 10.0, 20.0})
        L.NrHead().Add(s);
    L.NrHead().Items(2)->SetEarthDir(1);
    // Neighbouring heads of one direction form one fixed head: 0 and 10 are fill, 20 is cut, hence
    // two. The directions must be set before this call.
    L.NrFixHead().NrHeadToNrFixHead(L.NrHead(), &L.NrNone());
    ASSERT_EQ(L.NrFixHead().Count(), 2);
    TAONrFixHeads& fill = L.NrFixHead().GetItems(0);
    TAONrFixHeads& cut = L.NrFixHead().GetItems(1);
    ASSERT_EQ(fill.EarthDir(), 0);
    ASSERT_EQ(cut.EarthDir(), 1);
    ASSERT_FALSE(fill.IsFlat());
    AddItem(fill.HeiData(), 0, "", 0, 10, 1);
    AddItem(fill.HeiData(), 1, "", 0, 10, 2);
    AddItem(cut.HeiData(), 0, "", 20, 30, 3);
    // The first request builds the merged lines and keeps them. Each block number stays separate:
    // offset 1 remains in block 0 and offset 2 in block 1.
    EXPECT_EQ(Offsets(L.GetNrKdnHei(0), 0), std::vector<double>{1});
    EXPECT_EQ(Offsets(L.GetNrKdnHei(0), 1), std::vector<double>{2});
    EXPECT_EQ(Offsets(L.GetNrKdnHei(1), 0), std::vector<double>{3});
    // Direction 2 is flat, and no head here has it.
    EXPECT_EQ(L.GetNrKdnHei(2).BlockCount(), 0);
    EXPECT_TRUE(L.IsMakeNrKdn());
    // Made once: later changes show only after ClearCache.
    AddItem(cut.HeiData(), 0, "", 30, 40, 4);
    EXPECT_EQ(Offsets(L.GetNrKdnHei(1), 0).size(), 1u);
    // ClearCache drops the fixed heads' lines as well; made anew from the
    // lines calculated again.
    L.ClearCache();
    EXPECT_EQ(L.GetNrKdnHei(1).BlockCount(), 0);
    // The check above already built and kept an empty result, so the cache must be cleared again
    // before the new lines can show.
    L.ClearCache();
    AddItem(cut.HeiData(), 0, "", 20, 30, 3);
    AddItem(cut.HeiData(), 0, "", 30, 40, 4);
    EXPECT_EQ(Offsets(L.GetNrKdnHei(1), 0), (std::vector<double>{3, 4}));
    // The valid directions are 0 to 2; both getters throw outside that range.
    EXPECT_THROW(L.GetNrKdnHei(3), EListError);
    EXPECT_THROW(L.GetNrKdnJsf(-1), EListError);
}

TEST(AONrHeadSide, FlatHeadSplitByTheDirectionOfItsItems) {
    TOrvODNNRData m;
    TAONrHead& R = m.Items(1);
    for (double s : {0.0, 40.0})
        R.NrHead().Add(s);
    R.NrHead().Items(0)->SetEarthDir(2);
    R.NrHead().Items(1)->SetEarthDir(2);
    R.NrFixHead().NrHeadToNrFixHead(R.NrHead(), &R.NrNone());
    // Both heads are flat, so they form a single group whose items may still point in different
    // directions.
    ASSERT_EQ(R.NrFixHead().Count(), 1);
    TAONrFixHeads& g = R.NrFixHead().GetItems(0);
    ASSERT_TRUE(g.IsFlat());
    // "盛", "盛", "平", "切" over 0..10, 10..20, 20..30, 30..40.
    AddItem(g.HeiData(), 0, "盛", 0, 10, 1);
    AddItem(g.HeiData(), 0, "盛", 10, 20, 2);
    AddItem(g.HeiData(), 0, "平", 20, 30, 3);
    AddItem(g.HeiData(), 0, "切", 30, 40, 4);
    // In a flat head the comment of each item decides: 盛 goes to direction 0, 切 to 1 and 平 to 2.
    EXPECT_EQ(Offsets(R.GetNrKdnHei(0), 0), (std::vector<double>{1, 2}));
    EXPECT_EQ(Offsets(R.GetNrKdnHei(2), 0), std::vector<double>{3});
    EXPECT_EQ(Offsets(R.GetNrKdnHei(1), 0), std::vector<double>{4});
    // Blocks come in groups of seven per tier.
    EXPECT_EQ(R.GetNrKdnHei(0).BlockCount(), 7);
    // The profile is cut to each direction's span, with the ends put in.
    R.ClearCache();
    // ClearCache dropped the fixed head's own lines too, so the items have to be added again.
    AddItem(g.HeiData(), 0, "盛", 0, 10, 1);
    AddItem(g.HeiData(), 0, "盛", 10, 20, 2);
    AddItem(g.HeiData(), 0, "平", 20, 30, 3);
    AddItem(g.HeiData(), 0, "切", 30, 40, 4);
    TJsfData& J = g.JsfData();
    J.SetBlockCount(1);
    // Two points, 100 at station 0 and 140 at station 40, so the height is 100 + s at each station
    // s. A cut at 20 must therefore give 120.
    J.SetDataCount(0, 2);
    J.Block()[0].Data[0].sta = 0;
    J.Block()[0].Data[0].hyoko = 100;
    J.Block()[0].Data[1].sta = 40;
    J.Block()[0].Data[1].hyoko = 140;
    // Listed in station order, which is fill, flat, cut, and so 0, 2, 1. Each end height appears
    // again as the start of the next span.
    struct Case {
        int d;
        double s0, h0, s1, h1;
    } cases[] = {{0, 0, 100, 20, 120}, {2, 20, 120, 30, 130}, {1, 30, 130, 40, 140}};
    for (const Case& c : cases) {
        TJsfData& P = R.GetNrKdnJsf(c.d);
        // Stops the test before Block()[0] is read from an empty profile.
        ASSERT_GE(P.BlockCount(), 1) << c.d;
        const TTeskJSF_BLOCK& b = P.Block()[0];
        // The source has no point at 20 or 30, so both ends of the flat span are interpolated.
        ASSERT_EQ(b.nn, 2) << c.d;
        EXPECT_DOUBLE_EQ(b.Data[0].sta, c.s0) << c.d;
        EXPECT_DOUBLE_EQ(b.Data[0].hyoko, c.h0) << c.d;
        EXPECT_DOUBLE_EQ(b.Data[1].sta, c.s1) << c.d;
        EXPECT_DOUBLE_EQ(b.Data[1].hyoko, c.h1) << c.d;
    }
}

} // namespace
} // namespace kel
