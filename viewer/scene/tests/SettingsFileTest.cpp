// The scene settings file: its bytes, the defaults of older versions, the
// chunks, the compare before saving and damaged input.
#include "viewer/scene/SettingsFile.h"
#include "viewer/scene/TeskAPE.h"

#include "viewer/scene3d/RDIMGList.h"
#include "viewer/scene3d/RDMST.h"

#include "core/base/AppPaths.h"
#include "core/base/ProjectLib.h"
#include "core/base/Registry.h"
#include "core/base/ScopedSetter.h"
#include "core/base/Stream.h"
#include "platform/sys/KelError.h"
#include "platform/win/FileSystem.h"

#include "viewer/railmodel/tests/PlatTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sys/stat.h>

namespace kel {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A member of a packed record by value (the test macros bind references).
template <class T> T V(T v) {
    return v;
}

Bytes Save(TTeskAPE& doc) {
    TMemoryStream m;
    doc.SaveToStream(m);
    return m.Bytes();
}

void Load(TTeskAPE& doc, const Bytes& b) {
    TMemoryStream m(b);
    doc.LoadFromStream(m);
}

// A document with something in every part the file carries.
void Fill(TTeskAPE& doc) {
    auto& o = doc.Option();
    o.BackColor = 0x123456;
    o.VisibilityLength = 1234;
    o.AngleOfView = 0.5;
    o.PlotBox = false;
    o.DriveIndex = 0;
    doc.SetACOperation(TACOperation::acoPlan);
    *doc.CurVP() = TViewPoint{100.5, -200.25, 30, 1.0, -0.1, 0.0};
    doc.VPList().emplace_back("視点1", TViewPoint{1, 2, 3, 4, 5, 6});
    doc.VPList().emplace_back("B", TViewPoint{-1, -2, -3, 0, 0, 0});
    doc.SetPlnFileName("/data/plan/計画.pln");
}

// Little-endian writers for hand-made files.
struct TWriter {
    Bytes b;
    template <class T> void put(T v) {
        const auto* p = reinterpret_cast<const std::uint8_t*>(&v);
        b.insert(b.end(), p, p + sizeof v);
    }
    void raw(const void* p, std::size_t n) {
        const auto* q = static_cast<const std::uint8_t*>(p);
        b.insert(b.end(), q, q + n);
    }
    void chunk(std::int32_t tag, const Bytes& payload) {
        put(tag);
        put(static_cast<std::int32_t>(payload.size()));
        b.insert(b.end(), payload.begin(), payload.end());
    }
};

// Header, options (the first OptBytes of O), viewpoint, no routes, no viewpoints.
Bytes HandMade(std::uint16_t version, const TAPEOPTION& O, int OptBytes, const TViewPoint& vp = {}) {
    TWriter w;
    w.put(kAPEMagic);
    w.put(std::uint16_t{0});
    w.put(version);
    w.raw(&O, static_cast<std::size_t>(OptBytes));
    w.raw(&vp, sizeof vp);
    w.put(std::int32_t{0});
    w.put(kRouteListDriveIcMarker);
    w.put(std::int32_t{0});
    return w.b;
}

TEST(SettingsFile, HeaderOptionsAndViewpointBytes) {
    TTeskAPE doc;
    Fill(doc);
    doc.Option().Reserved[0] = 0xEE; // zeroed by the writer
    const Bytes b = Save(doc);
    const std::uint8_t head[8] = {0x14, 0x50, 0x45, 0x1A, 0, 0, 25, 0};
    ASSERT_GT(b.size(), 8u + 155 + 48);
    EXPECT_EQ(0, std::memcmp(b.data(), head, 8));
    TAPEOPTION o;
    std::memcpy(&o, b.data() + 8, 155);
    EXPECT_EQ(V(o.BackColor), 0x123456);
    EXPECT_EQ(V(o.VisibilityLength), 1234);
    EXPECT_EQ(V(o.Reserved[0]), 0);
    TViewPoint vp;
    std::memcpy(&vp, b.data() + 163, 48);
    EXPECT_EQ(V(vp.eyeX), 100.5);
    EXPECT_EQ(V(vp.eyeY), -200.25);
    // Route count 0, then the marker "DRIC", then two viewpoints.
    std::int32_t n;
    std::memcpy(&n, b.data() + 211, 4);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(0, std::memcmp(b.data() + 215, "DRIC", 4));
    std::memcpy(&n, b.data() + 219, 4);
    EXPECT_EQ(n, 2);
}

// Moves m, on a saved document, past the header, the option record, the
// current viewpoint, the route count, the marker and the viewpoint list: to
// the first chunk.
void SkipToChunks(TMemoryStream& m) {
    m.SetPosition(8 + 155 + 48 + 4 + 4);
    std::int32_t vpCount;
    ReadValue(m, vpCount);
    for (int i = 0; i < vpCount; ++i) {
        ReadString(m);
        m.Seek(48, soCurrent);
    }
}

TEST(SettingsFile, ChunksInOrderAndRoundTrip) {
    TTeskAPE doc;
    Fill(doc);
    const Bytes b = Save(doc);
    // Walk the chunks after the viewpoint list: the second save of the
    // loaded document must give the same bytes, and the tags stand in order.
    TTeskAPE back;
    Load(back, b);
    EXPECT_EQ(Save(back), b);
    EXPECT_EQ(V(back.Option().BackColor), 0x123456);
    EXPECT_EQ(back.ACOperation(), TACOperation::acoPlan);
    EXPECT_EQ(V(back.CurVP()->eyeY), -200.25);
    ASSERT_EQ(back.VPList().size(), 2u);
    EXPECT_EQ(back.VPList()[0].first, "視点1");
    EXPECT_EQ(V(back.VPList()[1].second.eyeZ), -3);
    EXPECT_EQ(back.PlnFileName(), "/data/plan/計画.pln");

    // Find the chunk tags by scanning from the end of the viewpoint list.
    TMemoryStream m(b);
    SkipToChunks(m);
    std::vector<std::int32_t> tags;
    while (BytesLeft(m) >= 8) {
        std::int32_t tag, size;
        ReadValue(m, tag);
        ReadValue(m, size);
        tags.push_back(tag);
        m.Seek(size, soCurrent);
    }
    EXPECT_EQ(BytesLeft(m), 0);
    EXPECT_EQ(tags, (std::vector<std::int32_t>{0x47454E32, 1, 2, 3, 4, 5, 6, 7}));
}

// Each default of an older file, by the versions it applies to.
TEST(SettingsFile, DefaultsOfOlderVersions) {
    TAPEOPTION o{};
    o.BackColor = 0x010101;
    o.OfkPitchColor = 0x020202;
    o.DriveIndex = 3;
    o.VisibilityLength = 777;
    o.AngleOfView = 0.25;
    o.PlotSign = o.PlotRamp = false;
    o.DriveIc = true;
    o.MakerColor = 0x030303;
    o.DovColor = 0x040404;
    o.bACOperation = 3;
    o.PlotRailData = false;
    o.PlotSurface = false;
    o.PointSize = true;
    o.PlotPoint = true;
    o.PlotShape = o.PlotContour = true;
    o.PlotCLM = true;
    o.PlotGuard = o.PlotBarrier = o.PlotSecchi = false;
    for (std::uint16_t v = 10; v <= 27; ++v) {
        SCOPED_TRACE(v);
        TTeskAPE doc;
        Load(doc, HandMade(v, o, v == 10 ? 152 : 155));
        const TAPEOPTION& r = doc.Option();
        EXPECT_EQ(V(r.BackColor), v <= 12 ? 0xFFB220 : 0x010101);
        EXPECT_EQ(V(r.OfkPitchColor), v <= 12 ? 0x00FF00 : 0x020202);
        EXPECT_EQ(V(r.DriveIndex), v <= 12 ? 0 : 3);
        EXPECT_EQ(V(r.VisibilityLength), v <= 13 ? 500 : 777);
        EXPECT_DOUBLE_EQ(V(r.AngleOfView), v <= 14 ? M_PI / 4 : 0.25);
        EXPECT_EQ(V(r.PlotSign), v <= 15);
        EXPECT_EQ(V(r.DriveIc), v > 16);
        EXPECT_EQ(V(r.MakerColor), v <= 18 ? 0x0000FF : 0x030303);
        EXPECT_EQ(V(r.DovColor), v <= 19 ? 0x64C800 : 0x040404);
        EXPECT_EQ(doc.ACOperation(), v <= 20 ? TACOperation::acoNormal : TACOperation::acoPlan3D);
        EXPECT_EQ(V(r.PlotRailData), v <= 21);
        EXPECT_EQ(V(r.PlotSurface), v <= 22);
        EXPECT_EQ(V(r.PointSize), v > 22);
        // Version 23 and older: the point clouds follow the surfaces.
        EXPECT_EQ(V(r.PlotPoint), v <= 22 ? true : (v == 23 ? false : true));
        EXPECT_EQ(V(r.PlotShape), v > 24);
        EXPECT_FALSE(V(r.PlotCLM)) << "clearance envelopes are hidden after every load";
        EXPECT_EQ(V(r.PlotGuard), v == 10);
    }
}

TEST(SettingsFile, Version10KeepsTheReservedTail) {
    TTeskAPE doc;
    doc.Option().Reserved[66] = 7;
    doc.Option().Reserved[67] = 8;
    doc.Option().Reserved[68] = 9;
    TAPEOPTION o{};
    std::memset(&o, 0, sizeof o);
    o.VisibilityLength = 2000;
    Load(doc, HandMade(10, o, 152));
    EXPECT_EQ(V(doc.Option().Reserved[66]), 7);
    EXPECT_EQ(V(doc.Option().Reserved[68]), 9);
    EXPECT_TRUE(V(doc.Option().PlotGuard) && V(doc.Option().PlotBarrier) && V(doc.Option().PlotSecchi));
    EXPECT_EQ(V(doc.Option().VisibilityLength), 500);
}

TEST(SettingsFile, RefusedHeadersLeaveTheDocument) {
    TAPEOPTION o{};
    const Bytes good = HandMade(25, o, 155);
    struct Case {
        const char* what;
        std::size_t at;
        std::uint8_t value;
        const char* message;
    } cases[] = {
        {"magic", 0, 0x15, kAPENotAPEFile},
        {"reserved word", 4, 1, kAPEBadVersion},
        {"version 9", 6, 9, kAPEBadVersion},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes b = good;
        b[c.at] = c.value;
        TTeskAPE doc;
        Fill(doc);
        const Bytes before = Save(doc);
        try {
            Load(doc, b);
            ADD_FAILURE() << "loaded";
        } catch (const EKelError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        EXPECT_EQ(Save(doc), before);
    }
    TTeskAPE doc;
    EXPECT_THROW(Load(doc, Bytes{0x14, 0x50, 0x45}), EKelError);
}

TEST(SettingsFile, UnknownChunkAndMissingChunks) {
    TTeskAPE src;
    Fill(src);
    const Bytes full = Save(src);
    // The file up to the viewpoint list, an unknown chunk, then a master
    // time chunk: the time after the unknown chunk is still read.
    TAPEOPTION o = src.Option();
    TWriter w;
    w.b = HandMade(25, o, 155);
    w.chunk(99, Bytes(5, 0xAB));
    TSystemTime t;
    t.wYear = 2031;
    t.wMonth = 4;
    TWriter tb;
    tb.raw(&t, sizeof t);
    w.chunk(kAPEChunkMasterTime, tb.b);

    TTeskAPE doc;
    doc.SetPlnFileName("kept.pln");
    TRDMST& mst = *doc.RDMST();
    TMemoryStream mstBefore;
    mst.SaveToStream(mstBefore);
    Load(doc, w.b);
    EXPECT_EQ(V(doc.MSTtime().wYear), 2031);
    EXPECT_EQ(V(doc.MSTtime().wMonth), 4);
    // No master, texture or plan chunk: the document keeps what it held.
    EXPECT_EQ(doc.PlnFileName(), "kept.pln");
    TMemoryStream mstAfter;
    doc.RDMST()->SaveToStream(mstAfter);
    EXPECT_EQ(mstAfter.Bytes(), mstBefore.Bytes());
}

TEST(SettingsFile, KeptChunksTravelUnchanged) {
    TAPEOPTION o{};
    TWriter w;
    w.b = HandMade(25, o, 155);
    const Bytes gen{1, 0, 0, 0, 0x55}, plat{2, 0, 0, 0, 9, 9};
    w.chunk(kAPEChunkGenInfo, gen);
    w.chunk(kAPEChunkPlatforms, plat);
    TWriter plan;
    plan.put(std::uint32_t{2});
    plan.put(char16_t{u'a'});
    plan.put(char16_t{u'b'});
    plan.put(std::uint32_t{0xDEADBEEF});
    w.chunk(kAPEChunkPlan, plan.b);
    TTeskAPE doc;
    doc.ProjectFileName = [](const std::string& n) { return n == "ab" ? std::string("/proj/ab.pln") : ""; };
    Load(doc, w.b);
    EXPECT_EQ(doc.KeptChunks().GenInfo, gen);
    EXPECT_EQ(doc.KeptChunks().Platforms, plat);
    EXPECT_EQ(doc.PlnFileName(), "/proj/ab.pln");
    EXPECT_EQ(doc.KeptChunks().PlanData, (Bytes{0xEF, 0xBE, 0xAD, 0xDE}));
    TTeskAPE again;
    Load(again, Save(doc));
    EXPECT_EQ(again.KeptChunks().Platforms, plat);
    EXPECT_EQ(again.KeptChunks().PlanData, doc.KeptChunks().PlanData);
}

TEST(SettingsFile, PlatformsTravelByTheirFileNames) {
    plattest::LineFolder folder("settings-platforms");
    const std::string a = folder.AddStraight("A", 0, 0, 0, 100);
    TJpmData d;
    d.SetResolver(folder.Resolver());
    d.init();
    ASSERT_TRUE(d.ALine().LoadFromDataFileCtl(folder.Ctl(a)));
    d.ALine().SetSSta(10);
    d.ALine().SetESta(60);
    const std::string jfm = (folder.dir / "P.JFM").string();
    ASSERT_TRUE(d.SaveToFile(jfm));
    folder.ctls[jfm] = std::make_unique<plattest::TCtl>(jfm, "ホームP");
    TTeskAPE doc;
    doc.PFormList().Resolver = folder.Resolver();
    ASSERT_EQ(doc.PFormList().AddDataFileCtl(folder.Ctl(jfm)), 0);
    const Bytes saved = Save(doc);
    TTeskAPE back;
    back.PFormList().Resolver = folder.Resolver();
    Load(back, saved);
    ASSERT_EQ(back.PFormList().Count(), 1);
    EXPECT_EQ(back.PFormList().Names(0), "ホームP");
    EXPECT_EQ(back.PFormList().IndexOf(folder.Ctl(jfm)), 0);
    EXPECT_TRUE(back.PFormList().GetItems(0).PForm().ChkData());
    EXPECT_EQ(Save(back), saved);
    // A project that no longer knows the file: one platform without a file,
    // written back with an empty name.
    TTeskAPE unknown;
    unknown.PFormList().Resolver = [](const std::string&) { return nullptr; };
    Load(unknown, saved);
    ASSERT_EQ(unknown.PFormList().Count(), 1);
    EXPECT_EQ(unknown.PFormList().GetItems(0).DataFileCtl(), nullptr);
}

// The placed drawings travel by their file names: a drawing placed in the
// scene is named in the file and placed again when the file is read.
TEST(SettingsFile, PlacedDrawingsAreNamedAndPlacedAgain) {
    const std::filesystem::path dir = std::filesystem::path(KEL_TEST_OUTPUT_DIR) / "settings-drawings";
    std::filesystem::create_directories(dir);
    const std::string ground = (dir / "地形.dov").string(), other = (dir / "other.dov").string();
    for (const std::string& f : {ground, other})
        std::ofstream(f) << "x";
    AllowProjectStub();
    EnterProjectStub();
    const TScopeRestore leave([] {
        LeaveProjectStub();
        DisallowProjectStub();
        ClearProjectStub();
    });
    TTeskAPE doc;
    ASSERT_EQ(doc.RDDovList().AddDataFileCtl(GetProjectFileDataCtl(ground)), 0);
    ASSERT_EQ(doc.RDDovList().AddDataFileCtl(GetProjectFileDataCtl(other)), 1);
    TTeskAPE again;
    Load(again, Save(doc));
    ASSERT_EQ(again.RDDovList().Count(), 2);
    EXPECT_EQ(again.RDDovList().GetItems(0).FileName(), ground);
    EXPECT_EQ(again.RDDovList().GetItems(1).FileName(), other);
    EXPECT_TRUE(again.HasDov());
    // A file without a drawings chunk leaves the list as it was.
    TAPEOPTION o{};
    TWriter w;
    w.b = HandMade(25, o, 155);
    Load(again, w.b);
    EXPECT_EQ(again.RDDovList().Count(), 2);
}

TEST(SettingsFile, RouteGenInfoLongerThanTheRoutes) {
    TTeskAPE doc;
    TRDRouteList& L = *doc.RouteList();
    L.Insert(0);
    L.Insert(1);
    TWriter w;
    w.put(std::int32_t{5});
    for (std::uint8_t v : {1, 0, 1, 1, 1})
        w.put(v);
    TMemoryStream m(w.b);
    LoadRouteGenInfo(L, m);
    EXPECT_TRUE(L.Items(0)->FIsTrimGen);
    EXPECT_FALSE(L.Items(1)->FIsTrimGen);
    EXPECT_EQ(BytesLeft(m), 0) << "the bytes of missing routes are read and dropped";
    TMemoryStream out;
    SaveRouteGenInfo(L, out);
    EXPECT_EQ(out.Bytes(), (Bytes{2, 0, 0, 0, 1, 0}));
    // A count beyond the bytes is refused before anything is read.
    TWriter bad;
    bad.put(std::int32_t{1000});
    bad.put(std::uint8_t{1});
    TMemoryStream mb(bad.b);
    EXPECT_THROW(LoadRouteGenInfo(L, mb), EReadError);
}

class SettingsFileOnDisk : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("kel_ape_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::filesystem::path dir;
};

TEST_F(SettingsFileOnDisk, SecondSaveWithoutChangesLeavesTheFile) {
    const std::string f = (dir / "scene.APE").string();
    TTeskAPE doc;
    Fill(doc);
    EXPECT_TRUE(doc.NeedSave(""));
    EXPECT_TRUE(doc.NeedSave(f));
    EXPECT_TRUE(doc.SaveToFile(f));
    struct stat a {};
    ASSERT_EQ(::stat(f.c_str(), &a), 0);
    EXPECT_FALSE(doc.NeedSave(f));
    EXPECT_FALSE(doc.SaveToFile(f));
    struct stat b {};
    ASSERT_EQ(::stat(f.c_str(), &b), 0);
    EXPECT_EQ(a.st_ino, b.st_ino) << "the file was not replaced";
    doc.Option().VisibilityLength = 999;
    EXPECT_TRUE(doc.NeedSave(f));
    EXPECT_TRUE(doc.SaveToFile(f));

    TTeskAPE back;
    back.LoadFromFile(f);
    EXPECT_EQ(V(back.Option().VisibilityLength), 999);
    // A missing file gives the cleared document.
    back.LoadFromFile((dir / "none.APE").string());
    EXPECT_EQ(V(back.Option().VisibilityLength), 2000);
    EXPECT_TRUE(back.VPList().empty());
}

// The payload of the first chunk with the tag in a saved document.
Bytes ChunkPayload(const Bytes& b, std::int32_t want) {
    TMemoryStream m(b);
    SkipToChunks(m);
    while (BytesLeft(m) >= 8) {
        std::int32_t tag, size;
        ReadValue(m, tag);
        ReadValue(m, size);
        if (tag == want) {
            Bytes payload(static_cast<std::size_t>(size));
            if (size > 0)
                m.ReadBuffer(payload.data(), size);
            return payload;
        }
        m.Seek(size, soCurrent);
    }
    ADD_FAILURE() << "no chunk " << want;
    return {};
}

// The user's master folder pointed at an empty folder of the test's own.
class MasterFolderOfTheTest : public SettingsFileOnDisk {
protected:
    void SetUp() override {
        SettingsFileOnDisk::SetUp();
        std::filesystem::create_directories(dir / "master");
        TRegistryIniFile s(Key());
        had = s.ValueExists("SYSCONFIG", "MstPath11");
        old = s.ReadString("SYSCONFIG", "MstPath11", "");
        s.WriteString("SYSCONFIG", "MstPath11", (dir / "master").string() + "/");
        s.UpdateFile();
        ASSERT_EQ(TRDMST::DefaultFileName(), (dir / "master" / "TeskROAD.MST").string());
    }
    void TearDown() override {
        TRegistryIniFile s(Key());
        if (had)
            s.WriteString("SYSCONFIG", "MstPath11", old);
        else
            s.DeleteKey("SYSCONFIG", "MstPath11");
        s.UpdateFile();
        SettingsFileOnDisk::TearDown();
    }
    static std::string Key() {
        return std::string(kSettingsRoot) +
               win::ExtractFileName(dwaGetAppFileName(true, kRailwayProgramName));
    }
    bool had = false;
    std::string old;
};

// Chunk 5 holds the 16-byte last-write time of the user's master file: the
// year 2000 and zeros while the file is missing, the file's time once it
// exists.
TEST_F(MasterFolderOfTheTest, MasterTimeChunk) {
    TTeskAPE doc;
    Fill(doc);
    Bytes want(16, 0);
    want[0] = 0xD0; // 2000 = 0x07D0
    want[1] = 0x07;
    EXPECT_EQ(ChunkPayload(Save(doc), kAPEChunkMasterTime), want);
    EXPECT_EQ(V(doc.MSTtime().wYear), 2000);

    doc.RDMST()->SaveToFile("");
    const TSystemTime t = GetFileWriteTime(TRDMST::DefaultFileName());
    ASSERT_GE(t.wYear, 2020);
    Bytes stamped(16);
    std::memcpy(stamped.data(), &t, 16);
    EXPECT_EQ(ChunkPayload(Save(doc), kAPEChunkMasterTime), stamped);
}

// Every prefix and seeded mutations: a clean refusal or a load, never a
// crash; a refused file leaves the document as it was.
TEST(SettingsFile, TruncationAndMutation) {
    TTeskAPE src;
    Fill(src);
    const Bytes full = Save(src);
    TTeskAPE doc;
    doc.Option().VisibilityLength = 4321;
    const Bytes before = Save(doc);
    for (std::size_t n = 0; n < full.size(); ++n) {
        Bytes b(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n));
        try {
            Load(doc, b);
            // Only a cut between whole chunks may load.
            Load(doc, before);
        } catch (const EKelError&) {
            ASSERT_EQ(Save(doc), before) << "cut at " << n;
        }
    }
    std::mt19937 rng(4711);
    for (int i = 0; i < 1500; ++i) {
        Bytes b = full;
        const int flips = 1 + static_cast<int>(rng() % 4);
        for (int k = 0; k < flips; ++k)
            b[rng() % b.size()] = static_cast<std::uint8_t>(rng());
        try {
            Load(doc, b);
            Load(doc, before);
        } catch (const EKelError&) {
            ASSERT_EQ(Save(doc), before) << "mutation " << i;
        }
    }
}

} // namespace
} // namespace kel
