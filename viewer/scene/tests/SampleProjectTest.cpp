// The sample design project: its files are written by the design data
// writers, read back by their readers into the same plan, written again
// byte for byte, and its settings file reopens equal with every route.
#include "viewer/scene/SampleProject.h"
#include "viewer/scene/NoseBlocks.h"
#include "viewer/scene/SurfaceStep.h"
#include "viewer/scene/TerrainTriangulate.h"
#include "viewer/scene/TeskAPE.h"
#include "viewer/scene3d/RDIMGList.h"
#include "viewer/scene3d/RDMST.h"
#include "viewer/scene3d/SignInfo.h"

#include "viewer/roadmodel/RoadModelServices.h"
#include "viewer/roadmodel/RoadsideRows.h"
#include "viewer/routecache/TeskAR1.h"
#include "viewer/routecache/TeskNOSE.h"
#include "viewer/slope/Norimen.h"
#include "viewer/structures/CesData.h"

#include "alignment/Sorvan.h"
#include "core/base/ProjectLib.h"
#include "core/base/Stream.h"
#include "engine/dov/DovFile.h"
#include "engine/drawing/BrelFigure.h"
#include "engine/drawing/PlotCtl.h"
#include "engine/roaddata/AraFile.h"
#include "engine/roaddata/JsfData.h"
#include "engine/section/Genkyou.h"
#include "engine/section/OfkData.h"
#include "engine/tin/DwaDelaunay.h"
#include "engine/tin/SurfaceList.h"
#include "platform/sys/Codec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

namespace kel {
namespace {

namespace fs = std::filesystem;

// The plan distance from (X, Y) to the closed ring's sides.
double DistanceToRing(const TMakePolyline& Ring, double X, double Y) {
    double best = 1e300;
    for (int i = 0; i < Ring.Count(); ++i) {
        const TPointX& a = Ring[i];
        const TPointX& b = Ring[(i + 1) % Ring.Count()];
        const double dx = b.dX - a.dX, dy = b.dY - a.dY, len2 = dx * dx + dy * dy;
        const double t = len2 > 0 ? std::clamp(((X - a.dX) * dx + (Y - a.dY) * dy) / len2, 0.0, 1.0) : 0;
        best = std::min(best, std::hypot(a.dX + t * dx - X, a.dY + t * dy - Y));
    }
    return best;
}

std::string Bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class TFiles : public IRDProjectFiles {
public:
    TDataFileCtl* GetProjectFileDataCtl(const std::string& FileName) override {
        return kel::GetProjectFileDataCtl(FileName);
    }
};

class SampleProject : public ::testing::Test {
protected:
    void SetUp() override {
        // A folder of each case's own: ctest runs the cases as parallel processes.
        dir = fs::path(KEL_TEST_OUTPUT_DIR) /
              ("sample-project-" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        settings = WriteSampleProject(dir.string());
        AllowProjectStub();
        EnterProjectStub();
        services.ProjectFiles = &files;
        services.Noses = &noses;
    }
    void TearDown() override {
        LeaveProjectStub();
        DisallowProjectStub();
        ClearProjectStub();
        // The case's copy of the project is kept only to look at a failure.
        if (!HasFailure())
            fs::remove_all(dir);
    }
    fs::path dir;
    std::string settings;
    TFiles files;
    TRDNoseSetup noses;
    TRDRouteServices services;
};

TEST_F(SampleProject, TheDesignFilesReadBackAsPlanned) {
    const auto plans = SampleProjectRoutes();
    ASSERT_EQ(plans.size(), 4u);
    for (const TSampleRoutePlan& p : plans) {
        const std::string ara = (dir / (p.FileStem + ".ARA")).string();
        TTeskSYU* syu = nullptr;
        ASSERT_TRUE(TeskSYU_ReadFile(ara, syu)) << ara;
        ASSERT_NE(syu, nullptr);
        EXPECT_EQ(FromAnsi(std::string_view(syu->comment, strnlen(syu->comment, sizeof syu->comment))),
                  p.FileStem);
        // Straight, arc, straight, ... and the end row: two rows per inner
        // point, one more straight and the end.
        const int inner = static_cast<int>(p.X.size()) - 2;
        ASSERT_EQ(syu->nn, 2 * inner + 2) << ara;
        EXPECT_NEAR(syu->data[0].x1, p.X.front(), 1e-9);
        EXPECT_NEAR(syu->data[0].y1, p.Y.front(), 1e-9);
        const TTeskSYU_DATA& end = syu->data[syu->nn - 1];
        EXPECT_EQ(end.curve, 65535);
        EXPECT_NEAR(end.x1, p.X.back(), 1e-6);
        EXPECT_NEAR(end.y1, p.Y.back(), 1e-6);
        // Elements join without a gap or a kink, stations run on, and the
        // arcs have the planned radius, turning the way the plan turns.
        double sta = 0;
        for (int i = 0; i + 1 < syu->nn; ++i) {
            const TTeskSYU_DATA& e = syu->data[i];
            const TTeskSYU_DATA& n = syu->data[i + 1];
            EXPECT_NEAR(e.sta, sta, 1e-6) << i;
            sta += e.len;
            EXPECT_NEAR(e.x2, n.x1, 1e-6) << i;
            EXPECT_NEAR(e.y2, n.y1, 1e-6) << i;
            EXPECT_NEAR(std::remainder(e.s2 - n.s1, 2 * M_PI), 0, 1e-9) << i;
            if (i % 2 == 1) {
                const std::size_t ip = static_cast<std::size_t>(i / 2 + 1);
                EXPECT_EQ(e.curve, 2) << i;
                EXPECT_NEAR(std::fabs(e.sr), p.Radius[ip], 1e-9) << i;
                const double ax = p.X[ip] - p.X[ip - 1], ay = p.Y[ip] - p.Y[ip - 1];
                const double bx = p.X[ip + 1] - p.X[ip], by = p.Y[ip + 1] - p.Y[ip];
                EXPECT_EQ(e.sr > 0, ax * by - ay * bx > 0) << i;
            } else {
                EXPECT_EQ(e.curve, 1) << i;
            }
        }
        EXPECT_NEAR(syu->esta, sta, 1e-6);
        const double syuLength = syu->esta;
        // The alignment evaluates at every station, through the plan's
        // ends, one metre per metre of station.
        TTeskXYD prev{};
        for (double s = 0; s <= syu->esta + 1e-9; s += 10) {
            TTeskXYD xyd{};
            ASSERT_EQ(orvSyuXYD1(syu, nullptr, s, &xyd), 0) << ara << " " << s;
            if (s == 0) {
                EXPECT_NEAR(xyd.xc, p.X.front(), 1e-6);
                EXPECT_NEAR(xyd.yc, p.Y.front(), 1e-6);
            } else {
                EXPECT_NEAR(std::hypot(xyd.xc - prev.xc, xyd.yc - prev.yc), 10, 0.01) << s;
            }
            prev = xyd;
        }
        TeskSYU_Free(syu);

        TJsfData jsf;
        ASSERT_TRUE(jsf.LoadFromFile(ara));
        ASSERT_EQ(jsf.BlockCount(), 1);
        const TTeskJSF_BLOCK& b = jsf.Block()[0];
        ASSERT_EQ(b.nn, static_cast<std::int32_t>(p.Sta.size()));
        for (int i = 0; i < b.nn; ++i) {
            EXPECT_DOUBLE_EQ(b.Data[i].hyoko, p.Height[static_cast<std::size_t>(i)]);
            EXPECT_DOUBLE_EQ(b.Data[i].vcl, p.Vcl[static_cast<std::size_t>(i)]);
        }

        TOfkData ofk;
        ASSERT_TRUE(ofk.LoadFromFile(ara));
        ASSERT_EQ(ofk.BlockCount(), 1);
        // The names as the display data dialog lists them: the files hold
        // them in the system code page, read back to the same text.
        std::vector<std::string> names;
        EXPECT_TRUE(jsf.GetBlockList(names));
        EXPECT_EQ(names, std::vector<std::string>{"計画縦断"});
        ofk.GetBlockNameStrings(names);
        EXPECT_EQ(names, std::vector<std::string>{"標準幅員"});
        const TTeskOFK_AREA& a = ofk.GetBlocks(0)->AREA[0];
        ASSERT_EQ(a.FK.MstBlk->DATA[0].nl, 2);
        EXPECT_DOUBLE_EQ(a.FK.FK_L[0], p.LaneWidth);
        EXPECT_DOUBLE_EQ(a.FK.FK_R[1], p.ShoulderWidth);

        // The ground: a section every 20 m, 0.6 m below the road's centre;
        // a ramp runs over its main line's ground.
        TGenkyou gen;
        if (p.NoseMain >= 0) {
            EXPECT_FALSE(gen.LoadFromFile(ara, true)) << ara;
            continue;
        }
        ASSERT_TRUE(gen.LoadFromFile(ara, true));
        ASSERT_GT(gen.Count(), static_cast<int>(syuLength / 20)) << "a section every 20 m";
        EXPECT_DOUBLE_EQ(gen.Getdata(1).sta(), 20.0);
        EXPECT_NEAR(gen.Getdata(0).CalcHyoko(0, 0), p.Height[0] - 0.6, 1e-9);
        EXPECT_NEAR(gen.Getdata(0).Data(0).First().Hanare, -120, 1e-9);
        EXPECT_NEAR(gen.Getdata(0).Data(0).Last().Hanare, 120, 1e-9);
    }
    // At the main line's crest (station 1300, a 400 m curve between +2 %
    // and -0.667 %) the road lies (0.02 + 0.00667) x 400 / 8 = 1.333 m
    // below the point of the grades (66 m): the ground 0.6 m lower.
    TGenkyou gen;
    ASSERT_TRUE(gen.LoadFromFile((dir / (plans[0].FileStem + ".ARA")).string(), true));
    const TGenKyou_Data& crest = gen.Getdata(1300 / 20);
    ASSERT_DOUBLE_EQ(crest.sta(), 1300.0);
    EXPECT_NEAR(crest.CalcHyoko(0, 0), 66.0 - (0.02 + 14.0 / 2100) * 400 / 8 - 0.6, 1e-9);
}

// The second road's structure file holds its bridge, laid out with its
// supports, and its tunnel; its slope file a head at every ground section,
// each side cut into the ground above its edge or filled down to the ground
// below it, its last tier ending on the ground section, and no slope on
// the bridge or in the tunnel.
TEST_F(SampleProject, TheSecondRoadsStructuresAndSlopesReadBack) {
    const TSampleRoutePlan road = SampleProjectRoutes()[1];
    const std::string ara = (dir / (road.FileStem + ".ARA")).string();
    TCESData ces;
    ASSERT_TRUE(ces.LoadFromFile(ara));
    ASSERT_EQ(ces.BrdList().Count(), 1);
    ASSERT_EQ(ces.TnlList().Count(), 1);
    EXPECT_EQ(ces.BoxList().Count(), 0);
    const TCEBrdData& bridge = ces.BrdList().GetItems(0);
    EXPECT_DOUBLE_EQ(bridge.dSta1(), road.BridgeSta1);
    EXPECT_DOUBLE_EQ(bridge.dSta2(), road.BridgeSta2);
    EXPECT_GE(bridge.PierList().Count(), 3) << "two abutments and a pier at least";
    EXPECT_DOUBLE_EQ(ces.TnlList().GetItems(0).dSta1(), road.TunnelSta1);
    EXPECT_DOUBLE_EQ(ces.TnlList().GetItems(0).dSta2(), road.TunnelSta2);

    TNorimen nori;
    ASSERT_TRUE(nori.LoadFromFile(ara));
    TGenkyou gen;
    ASSERT_TRUE(gen.LoadFromFile(ara, true));
    ASSERT_EQ(nori.Count(), gen.Count());
    int cut = 0, fill = 0;
    for (int i = 0; i < nori.Count(); ++i) {
        const TNoriHead& h = nori[i];
        const TGenKyou_Data& g = gen.Getdata(i);
        ASSERT_DOUBLE_EQ(h.sta(), g.sta());
        const bool none = (h.sta() > road.BridgeSta1 && h.sta() < road.BridgeSta2) ||
                          (h.sta() > road.TunnelSta1 && h.sta() < road.TunnelSta2);
        for (int lr = 0; lr < 2; ++lr) {
            SCOPED_TRACE(std::to_string(h.sta()) + (lr ? " right" : " left"));
            if (none) {
                EXPECT_TRUE(h.IsNoneNori(lr));
                continue;
            }
            ASSERT_GT(h.Getdansuu(lr), 0);
            // The edge of a lane and a shoulder, and the ground there.
            EXPECT_NEAR(h.GetOD(lr), (lr ? 1 : -1) * (road.LaneWidth + road.ShoulderWidth), 1e-9);
            const double ground = g.CalcHyoko(0, h.GetOD(lr));
            EXPECT_EQ(h.GetPata(lr), ground > h.GetOH(lr) ? 0 : 1);
            (h.GetPata(lr) == 0 ? cut : fill) += 1;
            const TNoriData& last = *h.Getdata(lr, h.Getdansuu(lr) - 1);
            EXPECT_NEAR(g.CalcHyoko(0, last.kodanY), last.kodanX, 1e-6);
        }
    }
    // Cuts up the hill to the tunnel, fills down into the valley.
    EXPECT_GT(cut, 10);
    EXPECT_GT(fill, 10);
}

TEST_F(SampleProject, WritingAgainGivesTheSameBytes) {
    std::map<std::string, std::string> first;
    for (const auto& e : fs::directory_iterator(dir))
        first[e.path().filename().string()] = Bytes(e.path());
    // Four files of each route (the ramp's record instead of ground), the
    // second road's structures and slopes, the ground with its mesh, the
    // plan, the points and the settings.
    EXPECT_EQ(first.size(), 23u);
    WriteSampleProject(dir.string());
    for (const auto& [name, bytes] : first)
        EXPECT_EQ(Bytes(dir / name), bytes) << name;
}

TEST_F(SampleProject, TheSettingsFileReopensEqualWithEveryRoute) {
    TTeskAPE doc;
    doc.SetRouteServices(&services);
    doc.RouteList()->SetRouteServices(&services);
    doc.LoadFromFile(settings);
    const auto plans = SampleProjectRoutes();
    ASSERT_EQ(doc.RouteList()->Count(), static_cast<int>(plans.size()));
    for (int i = 0; i < doc.RouteList()->Count(); ++i) {
        TRDRoute& r = *doc.RouteList()->Items(i);
        EXPECT_EQ(r.Name(), plans[static_cast<std::size_t>(i)].Name);
        EXPECT_DOUBLE_EQ(r.DriveInfo()->Kmh, 60);
        // Roads of a few kilometres, a ramp and a road of several hundred
        // metres.
        EXPECT_GT(r.FPlotESta, i < 2 ? 1500 : 600);
        EXPECT_DOUBLE_EQ(r.DriveInfo()->RESta, r.FPlotESta);
    }
    ASSERT_EQ(doc.VPList().size(), 6u);
    EXPECT_DOUBLE_EQ(doc.CurVP()->eyeX, plans[0].X[0]);
    // What the document writes now is what the file holds.
    TMemoryStream now;
    doc.SaveToStream(now);
    const std::string file = Bytes(settings);
    std::string mem(reinterpret_cast<const char*>(now.Memory()), static_cast<std::size_t>(now.Size()));
    std::size_t at = 0;
    while (at < file.size() && at < mem.size() && file[at] == mem[at])
        ++at;
    EXPECT_EQ(at, file.size()) << "sizes " << file.size() << " " << mem.size();
    EXPECT_FALSE(doc.NeedSave(settings));
}

// Faces of a model over all colours, culled or not.
std::size_t Faces(const TKel3DModel* m) {
    std::size_t n = 0;
    if (m)
        for (int c = 0; c < TKel3DModel::kColorCount; ++c)
            n += m->FaceList(c).size() + m->FaceListCull(c).size();
    return n;
}

TEST_F(SampleProject, TheRampLeavesTheMainLineAndJoinsTheThirdRoadAtItsNoses) {
    // The ramp's record as a reader takes it: the nose at its start names
    // the main line's file and lies where the plan puts it.
    const auto plans = SampleProjectRoutes();
    ASSERT_EQ(plans.size(), 4u);
    const TSampleRoutePlan& main = plans[0];
    const TSampleRoutePlan& ramp = plans[2];
    ASSERT_EQ(ramp.NoseMain, 0);
    std::unique_ptr<TTeskAR1> ar1;
    ASSERT_TRUE(ReadAR1File((dir / "ランプ.ARA").string(), ar1));
    ASSERT_TRUE(ar1);
    const TNOSE_DATA& d = ar1->Nose[0].NoseData;
    EXPECT_EQ(FromAnsi(NoseSyuFile(ar1->Nose[0])), (dir / "本線.ARA").string());
    // The branch point: 6 m right of the main line's station 300 on its
    // first straight, which is the ramp's first point.
    const double ml = std::hypot(main.X[1] - main.X[0], main.Y[1] - main.Y[0]);
    const double ux = (main.X[1] - main.X[0]) / ml, uy = (main.Y[1] - main.Y[0]) / ml;
    EXPECT_NEAR(+d.BpXD, main.X[0] + 300 * ux - 6 * uy, 1e-6);
    EXPECT_NEAR(+d.BpYD, main.Y[0] + 300 * uy + 6 * ux, 1e-6);
    EXPECT_NEAR(+d.BpXD, ramp.X[0], 1e-9);
    // The nose point, 60 m along the ramp's first straight (1 in 10 off
    // the main line's direction) and 5.5 m left of it: on the main line
    // (300 + 60 cos a - 5.5 sin a) along and (6 + 60 sin a + ... ) across.
    const double a = std::atan(0.1);
    const double along = 60 * std::cos(a) + 5.5 * std::sin(a),
                 across = 6 + 60 * std::sin(a) - 5.5 * std::cos(a);
    EXPECT_NEAR(+d.NpSta, 300 + along, 1e-6);
    EXPECT_NEAR(+d.NpDistC, across, 1e-6);
    EXPECT_NEAR(+d.NpXD, main.X[0] + (300 + along) * ux - across * uy, 1e-6);
    // Beyond the main line's right edge (lane and shoulder), short of the
    // ramp's left edge (1 m further).
    EXPECT_GT(+d.NpDistC, main.LaneWidth + main.ShoulderWidth);
    EXPECT_EQ(ar1->AR1HDATA.NOSEH[0].mode1, 2);
    EXPECT_EQ(ar1->NoseHei[0].Mode, 1);
    // The nose at its end names the third road's file; the branch point is
    // the ramp's end, 6 m right of the third road's station 200, and the
    // nose point lies 60 m before it, 5.5 m left of the ramp's centre.
    const TSampleRoutePlan& third = plans[3];
    ASSERT_EQ(ramp.EndNoseMain, 3);
    EXPECT_EQ(ar1->Nose[1].Mode1, 0);
    EXPECT_EQ(FromAnsi(NoseSyuFile(ar1->Nose[1])), (dir / "県道.ARA").string());
    const TNOSE_DATA& e = ar1->Nose[1].NoseData;
    EXPECT_NEAR(+e.BpSta, 200, 1e-9);
    EXPECT_NEAR(+e.BpXD, ramp.X.back(), 1e-6);
    EXPECT_NEAR(+e.BpYD, ramp.Y.back(), 1e-6);
    const double tl = std::hypot(third.X[1] - third.X[0], third.Y[1] - third.Y[0]);
    const double tx = (third.X[1] - third.X[0]) / tl, ty = (third.Y[1] - third.Y[0]) / tl;
    // Right of the third road: (-ty, tx) with X to the north and Y to the east.
    EXPECT_NEAR(+e.BpXD, third.X[0] + 200 * tx - 6 * ty, 1e-6);
    EXPECT_NEAR(+e.BpYD, third.Y[0] + 200 * ty + 6 * tx, 1e-6);
    // The ramp's last straight runs 1 in 10 towards the third road: 60 m
    // back along it, 5.5 m to its left, lies (6 + 60 sin a - 5.5 cos a) to
    // the third road's right.
    EXPECT_NEAR(+e.NpDistC, 6 + 60 * std::sin(a) - 5.5 * std::cos(a), 1e-6);
    EXPECT_NEAR(+e.NpSta, 200 - 60 * std::cos(a) - 5.5 * std::sin(a), 1e-6);
    EXPECT_NEAR(+e.NpDR, -5.5, 1e-12);
    EXPECT_EQ(ar1->AR1HDATA.NOSEH[1].mode1, 2);

    // The scene built from the settings file: the ramp's nose links to the
    // main line, and the ramp, its nose block and zebra marking have faces.
    TTeskAPE doc;
    doc.SetRouteServices(&services);
    doc.RouteList()->SetRouteServices(&services);
    doc.LoadFromFile(settings);
    TRDRouteList& list = *doc.RouteList();
    ASSERT_EQ(list.Count(), 4);
    TRDRoute& r = *list.Items(2);
    EXPECT_EQ(r.Name(), "ランプ");
    ASSERT_NE(r.Nose(), nullptr) << r.Syu()->inputflg;
    EXPECT_EQ(files.GetProjectFileDataCtl((dir / "本線.ARA").string()), list.Items(0)->DataFileCtl());
    EXPECT_TRUE(r.IsNoseLink(0));
    EXPECT_TRUE(r.GetValidNose(0));
    EXPECT_TRUE(r.IsNoseLink(1));
    EXPECT_TRUE(r.GetValidNose(1));
    EXPECT_EQ(r.GetNoseCL(0), list.Items(0));
    EXPECT_EQ(r.GetNoseCL(1), list.Items(3));
    list.BeginMakeModel(false);
    list.RecreateObj(true, TDrawType::dtFace);
    list.EndMakeModel();
    EXPECT_TRUE(r.GetCNoseData(0).OkFlg);
    EXPECT_TRUE(r.GetCNoseData(1).OkFlg);
    // The nose meets the main line at an edge on its right (the ramp's)
    // side: a block after the centre line's (block 2 of two lines a side).
    EXPECT_GT(r.GetCNoseData(0).DAT.IndexC, 2);
    EXPECT_GT(Faces(r.RampModel.get()), 20u);
    EXPECT_GT(Faces(r.NoseModel.get()), 0u);
}

TEST_F(SampleProject, GuardrailsAndSignsOfTheMastersTypesStandBesideTheRoads) {
    TTeskAPE doc;
    doc.SetRouteServices(&services);
    doc.RouteList()->SetRouteServices(&services);
    doc.LoadFromFile(settings);
    TRDRouteList& list = *doc.RouteList();
    ASSERT_EQ(list.Count(), 4);
    TRDMST& mst = *doc.RDMST();
    // The rows as the settings file gives them back: master types the
    // master has, on the outer width lines (0 and 4 of a lane and a
    // shoulder each side), within the route.
    int guards = 0, signs = 0;
    for (int i = 0; i < list.Count(); ++i) {
        TRDRoute& r = *list.Items(i);
        ASSERT_GT(r.GuardData().Count(), 0) << i;
        const TGuardInfo& g = r.GuardData().GetItems(0).GetItems(0);
        for (int k = 0; k < g.Count(); ++k) {
            const TGuardInfoRec& row = *g.GetItem(k);
            EXPECT_GE(row.GStyle, 0);
            EXPECT_LT(row.GStyle, mst.GuardList().Count());
            EXPECT_TRUE(row.FkIndex == 0 || row.FkIndex == 4) << row.FkIndex;
            EXPECT_LT(+row.SSta, +row.ESta);
            EXPECT_LE(+row.ESta, r.FPlotESta + 1e-6);
            ++guards;
        }
        if (r.SignRows().Count() == 0)
            continue;
        const TSignInfo& sg = r.SignRows().GetItems(0).GetItems(0);
        for (int k = 0; k < sg.Count(); ++k) {
            const TSignInfoRec& row = *sg.GetItem(k);
            ASSERT_LT(row.Shicyu, mst.SignList().Count());
            EXPECT_EQ(row.nn, mst.SignList().GetItem(row.Shicyu)->nn);
            // Every board shows the picture the scene holds.
            for (int b = 0; b < row.nn; ++b)
                EXPECT_GE(doc.RDIMG()->IndexOf(FromAnsi(row.TexFileName[b][0].view())), 0);
            ++signs;
        }
    }
    // Both edges of the main line (the right one open at the exit), both
    // of the second road (open on its bridge and in its tunnel), of the
    // ramp and of the third road (its right one open where the ramp
    // joins); a gantry and two single posts.
    EXPECT_EQ(guards, 3 + 6 + 2 + 3);
    EXPECT_EQ(signs, 3);

    // Built, the guardrails and signs have faces.
    list.BeginMakeModel(false);
    list.RecreateObj(true, TDrawType::dtFace);
    list.EndMakeModel();
    for (int i = 0; i < list.Count(); ++i) {
        std::size_t faces = 0;
        for (const auto& m : list.Items(i)->GuardModel)
            faces += Faces(m.get());
        EXPECT_GT(faces, 1000u) << i;
    }
    // A single post: its two crossed plates and the board's front and
    // back. The main line's gantry has posts, a beam and three boards more.
    EXPECT_EQ(Faces(list.Items(1)->SignModel.get()), 4u);
    EXPECT_GT(Faces(list.Items(0)->SignModel.get()), 4u + 4 + 6);
}

// The plan holds each route's centre line from its start, 10 m a segment,
// and its name, on a layer named after it; the survey points are lines of
// a name and three numbers, each on the ground beside a route.
TEST_F(SampleProject, ThePlanAndTheSurveyPointsFollowTheRoutes) {
    TPlotCtl* plan = NewPlotCtl();
    ASSERT_TRUE(brelFileToMem_NoUpdate(ToAnsi((dir / kSamplePlanName).string()).c_str(), plan));
    std::map<std::string, std::pair<const TPolyLine*, int>> byLayer; // line, texts
    for (TBlock* b = plan->lpTopBlock; b; b = b->lpNext)
        for (THeader* h = b->lpTop; h; h = h->lpNext) {
            const std::string layer = FromAnsi(std::string_view(plan->lpLayer[h->nLayer]->szName));
            if (h->nType == BREL_POLYLINE)
                byLayer[layer].first = static_cast<const TPolyLine*>(h->lpData);
            else if (h->nType == BREL_TEXT)
                ++byLayer[layer].second;
        }
    const std::vector<TSampleRoutePlan> routes = SampleProjectRoutes();
    ASSERT_EQ(byLayer.size(), routes.size());
    for (const TSampleRoutePlan& r : routes) {
        SCOPED_TRACE(r.Name);
        const auto& [line, texts] = byLayer[r.Name];
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(texts, 1);
        ASSERT_GT(line->nN, 50);
        EXPECT_NEAR(line->lpPoint[0].dX, r.X[0], 1e-6);
        EXPECT_NEAR(line->lpPoint[0].dY, r.Y[0], 1e-6);
        EXPECT_NEAR(std::hypot(line->lpPoint[1].dX - r.X[0], line->lpPoint[1].dY - r.Y[0]), 10, 1e-3);
    }
    DeletePlotCtl(plan);

    std::ifstream points(dir / kSamplePointsName);
    std::string line;
    int n = 0;
    while (std::getline(points, line)) {
        ++n;
        char name[16] = {};
        double x = 0, y = 0, z = 0;
        ASSERT_EQ(std::sscanf(line.c_str(), "%15[^,],%lf,%lf,%lf", name, &x, &y, &z), 4) << line;
        EXPECT_EQ(std::string(name), "P" + std::to_string(n));
        // On the ground of the sample: near the base height.
        EXPECT_GT(z, 30);
        EXPECT_LT(z, 90);
    }
    EXPECT_GT(n, 20);
}

TEST_F(SampleProject, TheGroundSurfaceLiesAroundTheRoadsAndIsCutUnderThem) {
    // The drawing of the existing ground holds its triangles on the surface
    // layer, and its mesh file the surface: a 25 m grid over the roads'
    // extent and 150 m beyond it.
    const std::string dov = (dir / kSampleGroundName).string();
    EXPECT_NE(GetDovShapeFlags(dov) & 4, 0) << "a figure on a surface layer";
    TDwaDelaunayList meshes;
    ASSERT_TRUE(LoadLuxMeshes(dov, meshes));
    ASSERT_EQ(meshes.Count(), 1);
    double x1 = 1e300, y1 = 1e300, x2 = -1e300, y2 = -1e300;
    for (const TSampleRoutePlan& p : SampleProjectRoutes())
        for (std::size_t i = 0; i < p.X.size(); ++i)
            x1 = std::min(x1, p.X[i]), x2 = std::max(x2, p.X[i]), y1 = std::min(y1, p.Y[i]),
            y2 = std::max(y2, p.Y[i]);
    const long nx = std::lround(std::ceil((x2 - x1 + 300) / 25)) + 1;
    const long ny = std::lround(std::ceil((y2 - y1 + 300) / 25)) + 1;
    TDwaDelaunay& m = meshes.GetItems(0);
    EXPECT_EQ(m.VertexCount(), nx * ny);
    // A grid of n x m points triangulates into 2 (n - 1)(m - 1) triangles.
    EXPECT_EQ(m.Tin().FaceCount(), 2 * (nx - 1) * (ny - 1));

    // The scene from the settings file names the drawing, and once the
    // roads are built the ground's faces are made around them.
    TTeskAPE doc;
    doc.SetRouteServices(&services);
    doc.RouteList()->SetRouteServices(&services);
    doc.LoadFromFile(settings);
    ASSERT_EQ(doc.RDDovList().Count(), 1);
    // The ground takes the colour of the existing ground in the road
    // master's colour set.
    std::uint32_t color = 0;
    ASSERT_TRUE(ColorSetEntry(doc.RDMST(), 0, "横断現況", color));
    EXPECT_EQ(static_cast<std::uint32_t>(doc.Option().DovColor), color);
    TRDRouteList& list = *doc.RouteList();
    list.BeginMakeModel(false);
    list.RecreateObj(true, TDrawType::dtFace);
    list.EndMakeModel();
    doc.Drawings().RecreateObj(true, TDrawType::dtFace);
    EXPECT_TRUE(doc.Drawings().DovServices().Failures().empty());
    const TKel3DModel_RDDOV& g = doc.RDDovList().GetItems(0).FModel1;
    EXPECT_GT(Faces(&g), static_cast<std::size_t>(m.Tin().FaceCount()) / 2);
    // No face of the ground lies inside the main line's road surface: the
    // middle of every face is outside its areas.
    const TRDRoute& main = *list.Items(0);
    ASSERT_GT(main.RomenAreas.Count(), 0);
    int inside = 0;
    for (int c = 0; c < TKel3DModel::kColorCount; ++c)
        for (const auto* faces : {&g.FaceList(c), &g.FaceListCull(c)})
            for (const auto& f : *faces) {
                // Model vertices hold plan points with X and Y exchanged.
                double x = 0, y = 0, area = 0;
                const std::size_t n = f->VertexIdx.size();
                for (std::size_t k = 0; k < n; ++k) {
                    const TPointX& p = g.Vertices()[f->VertexIdx[k]];
                    const TPointX& q = g.Vertices()[f->VertexIdx[(k + 1) % n]];
                    x += p.dY / static_cast<double>(n);
                    y += p.dX / static_cast<double>(n);
                    area += (p.dX * q.dY - q.dX * p.dY) / 2;
                }
                // The upright faces that close the gap along the road's
                // edges stand on its outline or reach under the road by
                // no more than their inset.
                if (std::fabs(area) < 1e-6)
                    continue;
                for (int a = 0; a < main.RomenAreas.Count(); ++a) {
                    const TMakePolyline& ring = main.RomenAreas[a];
                    if (!ring.PtInPolygon(x, y))
                        continue;
                    bool alongTheEdge = true;
                    for (std::size_t k = 0; k < n && alongTheEdge; ++k) {
                        const TPointX& p = g.Vertices()[f->VertexIdx[k]];
                        alongTheEdge = DistanceToRing(ring, p.dY, p.dX) <= kRoadEdgeSkirtInset + 1e-6;
                    }
                    inside += alongTheEdge ? 0 : 1;
                }
            }
    EXPECT_EQ(inside, 0);
}

} // namespace
} // namespace kel
