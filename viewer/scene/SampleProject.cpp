#include "viewer/scene/SampleProject.h"

#include "viewer/scene/NoseBlocks.h"
#include "viewer/scene/SurfaceStep.h"
#include "viewer/scene/TeskAPE.h"
#include "viewer/scene3d/RDIMGList.h"
#include "viewer/scene3d/RDMST.h"
#include "viewer/scene3d/SignInfo.h"

#include "viewer/roadmodel/RoadModelServices.h"
#include "viewer/roadmodel/RoadsideRows.h"
#include "viewer/routecache/TeskAR1.h"
#include "viewer/routecache/TeskNOSE.h"
#include "viewer/slope/Norimen.h"
#include "viewer/slope/SlopeGeneration.h"
#include "viewer/slope/TeskOW3H.h"
#include "viewer/structures/CesData.h"

#include "alignment/Sorvan.h"

#include "core/base/ProjectLib.h"
#include "core/base/ScopedSetter.h"
#include "core/base/TextHelpers.h"
#include "core/records/TeskJsf.h"
#include "core/records/TeskOfk.h"
#include "engine/canvas/DovCanvas.h"
#include "engine/dov/DovFile.h"
#include "engine/drawing/PlotCtl.h"
#include "engine/roaddata/AraFile.h"
#include "engine/roaddata/HeiData.h"
#include "engine/roaddata/JsfData.h"
#include "engine/section/Genkyou.h"
#include "engine/section/OfkData.h"
#include "engine/section/OfkRecords.h"
#include "engine/tin/DwaDelaunay.h"
#include "engine/tin/LuxExports.h"
#include "engine/tin/SurfaceList.h"
#include "engine/tin/TinFigures.h"
#include "platform/sys/Codec.h"
#include "platform/sys/KelError.h"
#include "platform/win/SafeFile.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

namespace kel {

namespace {

namespace fs = std::filesystem;

// Width kind codes of the components: a lane and a shoulder.
constexpr std::int32_t kLaneKind = 16, kShoulderKind = 32;
// The alignment's input kind of a ramp, and the nose type of a ramp whose
// branch point is searched from the main line (no taper end of its own).
constexpr std::int32_t kRampInputFlag = 5, kRampNoseType = 0x200;

// The plan of a route as alignment rows: straights joined by circular arcs
// at the intersection points.
std::vector<TTeskSYU_DATA> AlignmentRows(const TSampleRoutePlan& p) {
    const std::size_t n = p.X.size();
    std::vector<double> bx{p.X[0]}, by{p.Y[0]}, ex, ey, r;
    // For every inner point: the tangent points of its arc.
    for (std::size_t i = 1; i + 1 < n; ++i) {
        const double ax = p.X[i] - p.X[i - 1], ay = p.Y[i] - p.Y[i - 1];
        const double cx = p.X[i + 1] - p.X[i], cy = p.Y[i + 1] - p.Y[i];
        const double la = std::hypot(ax, ay), lc = std::hypot(cx, cy);
        const double ux = ax / la, uy = ay / la, vx = cx / lc, vy = cy / lc;
        const double deflection = std::acos(std::clamp(ux * vx + uy * vy, -1.0, 1.0));
        const double R = p.Radius[i];
        const double t = R * std::tan(deflection / 2);
        ex.push_back(p.X[i] - ux * t);
        ey.push_back(p.Y[i] - uy * t);
        bx.push_back(p.X[i] + vx * t);
        by.push_back(p.Y[i] + vy * t);
        // A turn from north towards east is a curve to the right: radius > 0.
        r.push_back(ux * vy - uy * vx > 0 ? R : -R);
    }
    ex.push_back(p.X[n - 1]);
    ey.push_back(p.Y[n - 1]);
    std::vector<TTeskSYU_DATA> rows;
    double sta = 0;
    auto add = [&](TTeskSYU_DATA e) {
        e.sta = sta;
        sta += e.len;
        rows.push_back(e);
    };
    for (std::size_t k = 0; k < ex.size(); ++k) {
        add(MakeSyuElement(bx[k], by[k], ex[k], ey[k], 0));
        if (k < r.size())
            add(MakeSyuElement(ex[k], ey[k], bx[k + 1], by[k + 1], r[k]));
    }
    TTeskSYU_DATA end{};
    end.curve = 65535;
    end.sta = sta;
    end.x1 = rows.back().x2;
    end.y1 = rows.back().y2;
    end.s1 = rows.back().s2;
    rows.push_back(end);
    return rows;
}

struct TSyuFree {
    void operator()(TTeskSYU* p) const noexcept { TeskSYU_Free(p); }
};
using TSyuPtr = std::unique_ptr<TTeskSYU, TSyuFree>;

// The alignment record of a route; a ramp is marked as one.
TSyuPtr MakeAlignment(const TSampleRoutePlan& p) {
    const std::vector<TTeskSYU_DATA> rows = AlignmentRows(p);
    TSyuPtr syu(TeskSYU_New());
    StrPLCopyAnsi(syu->comment, sizeof syu->comment, p.FileStem); // the files hold the system code page
    syu->syubetu = 3;
    syu->kmh = p.NoseMain >= 0 ? 40 : 60;
    syu->sokpit = 20;
    syu->inputflg = p.NoseMain >= 0 ? kRampInputFlag : 0;
    syu->nn = static_cast<std::int32_t>(rows.size());
    syu->data = static_cast<TTeskSYU_DATA*>(std::calloc(rows.size(), sizeof(TTeskSYU_DATA)));
    std::memcpy(syu->data, rows.data(), rows.size() * sizeof(TTeskSYU_DATA));
    syu->ssta = 0;
    syu->esta = rows.back().sta;
    return syu;
}

void WriteAlignment(const std::string& Path, const TSampleRoutePlan& p, double& Length) {
    const TSyuPtr syu = MakeAlignment(p);
    Length = syu->esta;
    if (!TeskSYU_WriteFile(Path, *syu))
        throw EKelError("cannot write " + Path);
}

// The plan point Dist to the right of Syu at Sta.
struct TPlanPoint {
    double X, Y;
};
TPlanPoint OffsetPoint(TTeskSYU* Syu, double Sta, double Dist) {
    TTeskXYD xyd{};
    if (orvSyuXYD2(Syu, Sta, Dist, 0, &xyd) != 0)
        throw EKelError("a station off the alignment");
    return {xyd.xx, xyd.yy};
}

// One nose of a ramp record on MainFile: the branch point BpDist right of
// Main's station BpSta, the nose point NpLeft left of the ramp's centre at
// its station NpSta, both in plan and as stations and distances of both
// roads.
void SetNose(TTeskNOSE& n, TTeskSYU* SyuR, TTeskSYU* SyuC, const std::string& MainFile, double BpSta,
             double BpDist, double NpSta, double NpLeft) {
    n.Mode1 = 0;
    const AnsiString main = ToAnsi(MainFile);
    if (main.view().size() >= sizeof n.SyuFile)
        throw EKelError("the main line's path is too long: " + MainFile);
    std::memcpy(n.SyuFile, main.view().data(), main.view().size());
    TNOSE_DATA& d = n.NoseData;
    d.TypeK = kRampNoseType;
    d.BpSta = BpSta;
    d.BpDist = BpDist;
    const TPlanPoint bp = OffsetPoint(SyuC, d.BpSta, d.BpDist);
    d.BpXD = bp.X;
    d.BpYD = bp.Y;
    // The nose point, and its station and distance on the main line.
    const TPlanPoint r = OffsetPoint(SyuR, NpSta, 0);
    const TPlanPoint np = OffsetPoint(SyuR, NpSta, -NpLeft);
    d.NpXR = r.X;
    d.NpYR = r.Y;
    d.NpXD = np.X;
    d.NpYD = np.Y;
    TTeskXYD foot{};
    double range[2] = {SyuC->ssta, SyuC->esta};
    double point[6] = {np.X, np.Y, 0, 0, 0, 0};
    if (orvGeo1x(SyuC, range, point, &foot) != 0)
        throw EKelError("the nose point lies beside no station of the main line");
    d.NpSta = foot.sta;
    const TPlanPoint right = OffsetPoint(SyuC, foot.sta, 1);
    d.NpDistC = (np.X - foot.xc) * (right.X - foot.xc) + (np.Y - foot.yc) * (right.Y - foot.yc);
    d.NpStaR = NpSta;
    d.NpDR = -NpLeft;
}

// The ramp record of Ramp: its nose at the start on the main line's file
// Files[NoseMain] and, when it joins another road, its nose at the end on
// Files[EndNoseMain]; heights of each nose from both profiles, a nose
// block and the standard zebra marking.
void WriteRampRecord(const std::string& Path, const TSampleRoutePlan& Ramp,
                     const std::vector<TSampleRoutePlan>& Plans, const std::vector<std::string>& Files) {
    const TSyuPtr syuR = MakeAlignment(Ramp);
    TTeskAR1 a;
    a.InitData();
    a.Nose[1].Mode1 = 1;
    for (int e = 0; e < 2; ++e) {
        const int main = e == 0 ? Ramp.NoseMain : Ramp.EndNoseMain;
        if (main < 0)
            continue;
        const TSyuPtr syuC = MakeAlignment(Plans.at(static_cast<std::size_t>(main)));
        const std::string& file = Files.at(static_cast<std::size_t>(main));
        if (e == 0)
            SetNose(a.Nose[0], syuR.get(), syuC.get(), file, Ramp.NoseBpSta, Ramp.NoseBpDist, Ramp.NoseNpSta,
                    Ramp.NoseNpLeft);
        else
            SetNose(a.Nose[1], syuR.get(), syuC.get(), file, Ramp.EndNoseBpSta, Ramp.EndNoseBpDist,
                    syuR->esta - Ramp.EndNoseNpBack, Ramp.EndNoseNpLeft);
        TNOSEH& h = a.AR1HDATA.NOSEH[e];
        h.mode1 = 2;
        h.jsfIdx = 0;
        h.ofkidx = 0;
        a.NoseHei[e].Mode = 1;
        a.NoseHei[e].NPCL = 0.5;
        // The nose's edge lines on both roads picked from their lanes (line
        // 0 would be the centre line).
        a.NoseHei[e].IndexC = a.NoseHei[e].IndexCX = a.NoseHei[e].IndexR = a.NoseHei[e].IndexRX = -1;
        TNoseShp_Rec& blk = a.NoseShp[e];
        blk.LenC = blk.LenR = 3;
        blk.BlkLenC = blk.BlkLenR = 8;
        blk.bRR = 0.5;
    }
    a.AR1HDATA.JsfIdx = 0;
    a.AR1HDATA.OfkIdx = 0;
    if (!WriteAR1File(Path, a))
        throw EKelError("cannot write the ramp record of " + Path);
}

void WriteProfile(const std::string& Path, const TSampleRoutePlan& p, double Length) {
    std::vector<TTeskJSF_DATA> pts;
    for (std::size_t i = 0; i < p.Sta.size(); ++i) {
        TTeskJSF_DATA d{};
        d.sta = std::min(p.Sta[i], Length);
        d.hyoko = p.Height[i];
        d.vcl = p.Vcl[i];
        pts.push_back(d);
    }
    TTeskJSF_BLOCK blk{};
    StrPLCopyAnsi(blk.Title, sizeof blk.Title, "計画縦断");
    blk.esta = Length;
    blk.nn = static_cast<std::int32_t>(pts.size());
    blk.Data = pts.data();
    TTeskJSF jsf{0, 1, &blk};
    TJsfData data;
    data.Assign(&jsf);
    if (!data.SaveToFile(Path))
        throw EKelError("cannot write the profile of " + Path);
}

// One area from station 0: a lane and a shoulder each side, 2 % fall to
// the outside on the lanes and 4 % on the shoulders (cross-falls are
// positive where the surface rises towards the right).
void WriteWidths(const std::string& Path, const TSampleRoutePlan& p) {
    TTeskOFK_MST_BLOCK mst{};
    std::int32_t kind[2][2] = {{kLaneKind, kShoulderKind}, {kLaneKind, kShoulderKind}};
    double dd[2][2] = {{p.LaneWidth, p.ShoulderWidth}, {p.LaneWidth, p.ShoulderWidth}};
    double mh[2][2] = {{0, 0}, {0, 0}};
    char names[2][41] = {};
    for (int q = 0; q < 2; ++q) {
        mst.DATA[q].nl = 2;
        mst.DATA[q].AWRTP = kind[q];
        mst.DATA[q].Name = names[q];
        mst.DATA[q].dd = dd[q];
        mst.DATA[q].mh = mh[q];
    }
    double sta[1] = {0}, shift[1] = {0};
    std::int32_t flgS[1] = {0}, flgL[3] = {0, 0, 0}, flgR[3] = {0, 0, 0};
    double fkL[3] = {p.LaneWidth, p.ShoulderWidth, 0}, fkR[3] = {p.LaneWidth, p.ShoulderWidth, 0};
    double slpL[3] = {2, 4, 0}, slpR[3] = {-2, -4, 0};
    TTeskOFK_AREA a{};
    a.sta = 0;
    a.FK.nn = 1;
    a.FK.MstBlk = &mst;
    a.FK.sta = sta;
    a.FK.Flg_S = flgS;
    a.FK.Shift = shift;
    a.FK.Flg_L = flgL;
    a.FK.Flg_R = flgR;
    a.FK.FK_L = fkL;
    a.FK.FK_R = fkR;
    a.SLP.nn = 1;
    a.SLP.sta = sta;
    a.SLP.Flg_L = flgL;
    a.SLP.Flg_R = flgR;
    a.SLP.Slp_L = slpL;
    a.SLP.Slp_R = slpR;
    TTeskOFK_BLOCK blk{};
    StrPLCopyAnsi(blk.Comment, sizeof blk.Comment, "標準幅員");
    blk.nn = 1;
    blk.AREA = &a;
    TOfkData ofk;
    ofk.SetBlockCount(1);
    Assign(*ofk.GetBlocks(0), blk);
    if (!ofk.SaveToFile(Path))
        throw EKelError("cannot write the widths of " + Path);
}

// The profile's height at a station: straight grades between the points,
// parabolic vertical curves of their length about the inner points.
double ProfileHeight(const TSampleRoutePlan& p, double Sta) {
    const std::size_t n = p.Sta.size();
    auto grade = [&](std::size_t i) { return (p.Height[i + 1] - p.Height[i]) / (p.Sta[i + 1] - p.Sta[i]); };
    std::size_t i = 0;
    while (i + 2 < n && Sta > p.Sta[i + 1])
        ++i;
    double h = p.Height[i] + grade(i) * (Sta - p.Sta[i]);
    for (std::size_t k = 1; k + 1 < n; ++k) {
        const double L = p.Vcl[k];
        const double b = p.Sta[k] - L / 2, e = p.Sta[k] + L / 2;
        if (L <= 0 || Sta <= b || Sta >= e)
            continue;
        const double g1 = grade(k - 1), g2 = grade(k);
        const double t = Sta - b;
        h = p.Height[k] - g1 * L / 2 + g1 * t + (g2 - g1) / (2 * L) * t * t;
    }
    return h;
}

// How much higher the ground lies at station Sta, V to the right of the
// road, for the road's landforms: fully within their stations and 100 m of
// the road, easing out (half a cosine) over 80 m of stations and 120 m
// further out.
double LandformRise(const TSampleRoutePlan& p, double Sta, double V) {
    auto ease = [](double t) { return t <= 0 ? 1.0 : t >= 1 ? 0.0 : 0.5 + 0.5 * std::cos(M_PI * t); };
    double rise = 0;
    for (const TSampleRoutePlan::TLandform& f : p.Landforms) {
        const double along = std::max({0.0, f.Sta1 - Sta, Sta - f.Sta2}) / 80.0;
        const double across = (std::fabs(V) - 100.0) / 120.0;
        rise += f.Rise * ease(along) * ease(across);
    }
    return rise;
}

// The ground's height at station Sta, V to the right of the road: 0.6 m
// below the road's centre near it, rolling gently from 12 m out, and the
// road's landforms.
double SectionGroundHeight(const TSampleRoutePlan& p, double Sta, double V) {
    const double far = std::min(std::max(0.0, std::fabs(V) - 12.0), 108.0);
    const double roll = far / 108.0 * (2.5 * std::sin(Sta / 180.0 + V / 40.0) + (V > 0 ? 1.5 : -1.0));
    return ProfileHeight(p, Sta) - 0.6 + roll + LandformRise(p, Sta, V);
}

// The offsets of the points of a ground section; more of them where a
// landform rises or falls beside the road.
std::vector<double> SectionOffsets(const TSampleRoutePlan& p) {
    if (p.Landforms.empty())
        return {-120, -90, -65, -45, -30, -20, -12, 0, 12, 20, 30, 45, 65, 90, 120};
    std::vector<double> v;
    for (double d = -120; d <= 120; d += d < -20 || d >= 20 ? 10 : 4)
        v.push_back(d);
    return v;
}

// The ground section of the road at Sta, from 120 m left to 120 m right.
void FillGroundSection(TGenKyou_Data& D, const TSampleRoutePlan& p, double Sta) {
    D.Setsta(Sta);
    for (const double v : SectionOffsets(p))
        D.Data(0).Add(v, SectionGroundHeight(p, Sta, v));
}

// The stations of the ground sections: every 20 m and the end.
std::vector<double> GroundStations(double Length) {
    std::vector<double> stations;
    for (double s = 0; s < Length; s += 20)
        stations.push_back(s);
    stations.push_back(Length);
    return stations;
}

// The existing ground: a section at every ground station.
void WriteGround(const std::string& Path, const TSampleRoutePlan& p, double Length) {
    TGenkyou gen;
    const std::vector<double> stations = GroundStations(Length);
    gen.SetCount(static_cast<std::int32_t>(stations.size()));
    for (std::size_t i = 0; i < stations.size(); ++i)
        FillGroundSection(gen.Getdata(static_cast<std::int32_t>(i)), p, stations[i]);
    if (!gen.SaveToFile(Path))
        throw EKelError("cannot write the ground of " + Path);
}

// A structure's identity made from its route and name instead of at
// random, so that the sample is written the same every time: the bytes of
// a 64-bit FNV-1a hash of the key twice over, marked as a version 4
// identity.
TCstGuid SampleStructureId(const std::string& Key) {
    std::uint64_t h = 14695981039346656037ull;
    TCstGuid id{};
    for (std::size_t i = 0; i < id.size(); ++i) {
        for (const char c : Key + static_cast<char>('0' + i / 8)) {
            h ^= static_cast<unsigned char>(c);
            h *= 1099511628211ull;
        }
        id[i] = static_cast<std::uint8_t>(h >> (8 * (i % 8)));
    }
    id[6] = static_cast<std::uint8_t>((id[6] & 0x0F) | 0x40);
    id[8] = static_cast<std::uint8_t>((id[8] & 0x3F) | 0x80);
    return id;
}

// The bridge and the tunnel of a route in its structure file: the bridge's
// spans and supports as the structure data lays them out for its length,
// the tunnel's section of three centred arcs.
void WriteStructures(const std::string& Path, const TSampleRoutePlan& p) {
    TCESData ces;
    if (p.BridgeSta2 > p.BridgeSta1) {
        TCEBrdData& b = ces.BrdList().GetItems(ces.BrdList().Add("1号橋"));
        b.SetID(SampleStructureId(p.FileStem + "/" + b.Name()));
        b.SetdSta1(p.BridgeSta1);
        b.SetdSta2(p.BridgeSta2);
        b.InitData(true, 0);
    }
    if (p.TunnelSta2 > p.TunnelSta1) {
        TCETnlData& t = ces.TnlList().GetItems(ces.TnlList().Add("1号トンネル"));
        t.SetID(SampleStructureId(p.FileStem + "/" + t.Name()));
        t.SetShapeType(tnl3Circles);
        t.SetdSta1(p.TunnelSta1);
        t.SetdSta2(p.TunnelSta2);
    }
    if (!ces.SaveToFile(Path))
        throw EKelError("cannot write the structures of " + Path);
}

// The slope definition of a route: a head at every ground section, each
// side laid by the slope generation from the road's edge (the route's
// cross-section there) to the ground section with the tiers of the
// built-in slope master, cut where the ground lies above the edge and fill
// where below; no slope on the bridge or in the tunnel.
void WriteSlopes(const std::string& Path, const TSampleRoutePlan& p, double Length) {
    const TSyuPtr syu = MakeAlignment(p);
    TJsfData jsf;
    TOfkData ofk;
    if (!jsf.LoadFromFile(Path) || jsf.BlockCount() < 1 || !ofk.LoadFromFile(Path) || ofk.BlockCount() < 1)
        throw EKelError("cannot read back the profile and widths of " + Path);
    TNorimen nori;
    nori.NoriMst().Assign(TNoriMst(TNoriMst::TBuiltIn{}));
    // The offset lines of the width areas, for the cross-sections.
    std::vector<std::unique_ptr<THeiData>> lines;
    MakeAreaHeiList(syu.get(), ofk.GetBlocks(0), lines);
    auto within = [](double s, double a, double b) { return b > a && s > a + 1e-6 && s < b - 1e-6; };
    for (const double sta : GroundStations(Length)) {
        TNoriHead& h = nori.AddNoriHead();
        h.Setsta(sta);
        h.SetstaType(1);
        TM4_OP3_Kekka_Data section;
        MakeSectAtHead(section, h, syu.get(), jsf.Block(), ofk.GetBlocks(0), lines, sta);
        TGenKyou_Data ground;
        FillGroundSection(ground, p, sta);
        const bool none = within(sta, p.BridgeSta1, p.BridgeSta2) || within(sta, p.TunnelSta1, p.TunnelSta2);
        for (int lr = 0; lr < 2; ++lr) {
            if (none) {
                h.SetPata(lr, 2);
                continue;
            }
            h.Setkouten(lr, -1);
            nori.SetNoriAtSta(ground, h, section, lr, nori.NoriMst());
        }
    }
    if (!nori.SaveToFile(Path, false))
        throw EKelError("cannot write the slopes of " + Path);
}

// The height of the existing ground at plan point (X, Y): that of the
// sections of the nearest road whose stations reach the point (as
// WriteGround makes them), or,
// beside no road, the height of the nearest road end.
double GroundHeight(const std::vector<TSampleRoutePlan>& Plans, const std::vector<TSyuPtr>& Syus, double X,
                    double Y) {
    double best = 1e300, height = 0;
    for (std::size_t r = 0; r < Plans.size(); ++r) {
        TTeskSYU* syu = Syus[r].get();
        double range[2] = {syu->ssta, syu->esta};
        double point[6] = {X, Y, 0, 0, 0, 0};
        TTeskXYD foot{};
        if (orvGeo1x(syu, range, point, &foot) == 0) {
            const TPlanPoint right = OffsetPoint(syu, foot.sta, 1);
            const double v = (X - foot.xc) * (right.X - foot.xc) + (Y - foot.yc) * (right.Y - foot.yc);
            if (std::fabs(v) < best) {
                best = std::fabs(v);
                height = SectionGroundHeight(Plans[r], foot.sta, v);
            }
            continue;
        }
        for (const std::size_t e : {std::size_t{0}, Plans[r].X.size() - 1}) {
            const double d = std::hypot(X - Plans[r].X[e], Y - Plans[r].Y[e]);
            if (d < best) {
                best = d;
                height = Plans[r].Height[e == 0 ? 0 : Plans[r].Height.size() - 1] - 0.6;
            }
        }
    }
    return height;
}

void SaveMeshes(void* Context, TStream& S) {
    static_cast<const TDwaDelaunayList*>(Context)->SaveToStream(S);
}

// The existing ground as a triangulated surface around every road: a
// drawing whose surface triangles lie on the surface layer, and its mesh
// file beside it, over the roads' extent and 150 m beyond it on a 25 m
// grid.
void WriteGroundSurface(const std::string& Path, const std::vector<TSampleRoutePlan>& Plans) {
    std::vector<TSyuPtr> syus;
    double x1 = 1e300, y1 = 1e300, x2 = -1e300, y2 = -1e300;
    for (const TSampleRoutePlan& p : Plans) {
        syus.push_back(MakeAlignment(p));
        for (std::size_t i = 0; i < p.X.size(); ++i) {
            x1 = std::min(x1, p.X[i]), x2 = std::max(x2, p.X[i]);
            y1 = std::min(y1, p.Y[i]), y2 = std::max(y2, p.Y[i]);
        }
    }
    constexpr double kMargin = 150, kGrid = 25;
    auto mesh = std::make_unique<TDwaDelaunay>();
    const int nx = static_cast<int>(std::ceil((x2 - x1 + 2 * kMargin) / kGrid));
    const int ny = static_cast<int>(std::ceil((y2 - y1 + 2 * kMargin) / kGrid));
    for (int i = 0; i <= nx; ++i)
        for (int j = 0; j <= ny; ++j) {
            const double x = x1 - kMargin + i * kGrid, y = y1 - kMargin + j * kGrid;
            mesh->AddPoint(x, y, GroundHeight(Plans, syus, x, y));
        }
    if (mesh->Mesh2(nullptr) <= 0)
        throw EKelError("cannot triangulate the ground of " + Path);
    // The drawing: the surface's triangles as figures of the surface layer.
    struct TPlotFree {
        void operator()(TPlotCtl* p) const noexcept { DeletePlotCtl(p); }
    };
    std::unique_ptr<TPlotCtl, TPlotFree> plot(NewPlotCtl());
    InitDrawingDefaults(plot.get());
    {
        // An A0 sheet around the surface, at the plan's scale or the next
        // coarser multiple of 1:5000 that holds the whole surface.
        const TDiskSetPaper paper{1189, 841, 0, 0, 0, 0, 1};
        const double w = x2 - x1 + 2 * kMargin, h = y2 - y1 + 2 * kMargin;
        const double needed = std::max(w * 1000 / paper.nPlotWidth(), h * 1000 / paper.nPlotHeight());
        const std::int32_t scale =
            std::max<std::int32_t>(5000, std::int32_t(std::ceil(needed / 5000)) * 5000);
        TDovCanvas cv;
        cv.BeginAppendDataMem(plot.get());
        cv.addViewAngle(1, scale, u"A0横", 594.5, 420.5, (x1 + x2) / 2, (y1 + y2) / 2, 0, &paper);
        cv.EndWriteData();
    }
    std::vector<THeader*> figures;
    MakeTinShapes(*mesh, figures);
    if (!AppendHeadersToBlock0(*plot, figures) || !SaveDrawingToFile(Path, plot.get()))
        throw EKelError("cannot write " + Path);
    TDwaDelaunayList meshes;
    meshes.Add(std::move(mesh));
    if (!MeshList_SaveToLux(Path.c_str(), &meshes, &SaveMeshes))
        throw EKelError("cannot write the mesh file of " + Path);
}

// The plan of the routes on an A0 sheet at 1:5000: each centre line as a
// polyline of points 10 m apart on a layer named after the route, in its
// own colour, the route's name at its start.
void WriteSamplePlan(const std::string& Path, const std::vector<TSampleRoutePlan>& Plans) {
    struct TPlotFree {
        void operator()(TPlotCtl* p) const noexcept { DeletePlotCtl(p); }
    };
    std::unique_ptr<TPlotCtl, TPlotFree> plot(NewPlotCtl());
    InitDrawingDefaults(plot.get());
    double x1 = 1e300, y1 = 1e300, x2 = -1e300, y2 = -1e300;
    for (const TSampleRoutePlan& p : Plans)
        for (std::size_t i = 0; i < p.X.size(); ++i) {
            x1 = std::min(x1, p.X[i]), x2 = std::max(x2, p.X[i]);
            y1 = std::min(y1, p.Y[i]), y2 = std::max(y2, p.Y[i]);
        }
    {
        TDovCanvas cv;
        cv.BeginAppendDataMem(plot.get());
        const TDiskSetPaper paper{1189, 841, 0, 0, 0, 0, 1};
        cv.addViewAngle(1, 5000, u"A0横", 594.5, 420.5, (x1 + x2) / 2, (y1 + y2) / 2, 0, &paper);
        cv.BlockNo = 0;
        const std::int32_t colours[] = {1, 3, 5};
        for (std::size_t r = 0; r < Plans.size(); ++r) {
            const TSampleRoutePlan& p = Plans[r];
            const std::int32_t colour = colours[r % 3];
            cv.SetLayerNo(cv.addLayer(ToAnsi(p.Name), colour, 0));
            cv.Color = cv.TextColor = colour;
            const TSyuPtr syu = MakeAlignment(p);
            std::vector<TPointX> points;
            for (double sta = 0;; sta = std::min(sta + 10, syu->esta)) {
                const TPlanPoint at = OffsetPoint(syu.get(), sta, 0);
                points.emplace_back(at.X, at.Y, 0);
                if (sta >= syu->esta)
                    break;
            }
            cv.PlotPolyLine(std::int32_t(points.size()), points.data());
            cv.PlotText(points.front().dX, points.front().dY, 0, 5, Utf8ToUtf16(p.Name));
        }
        cv.EndWriteData();
    }
    if (!SaveDrawingToFile(Path, plot.get()))
        throw EKelError("cannot write " + Path);
}

// Survey points on the existing ground beside each route, every 200 m
// 30 m to its left: "name,X,Y,Z" a line, the heights to the millimetre.
void WriteSamplePoints(const std::string& Path, const std::vector<TSampleRoutePlan>& Plans) {
    std::vector<TSyuPtr> syus;
    for (const TSampleRoutePlan& p : Plans)
        syus.push_back(MakeAlignment(p));
    std::string text;
    int no = 0;
    for (std::size_t r = 0; r < Plans.size(); ++r)
        for (double sta = 100; sta < syus[r]->esta; sta += 200) {
            const TPlanPoint at = OffsetPoint(syus[r].get(), sta, -30);
            char line[128];
            std::snprintf(line, sizeof line, "P%d,%.3f,%.3f,%.3f\n", ++no, at.X, at.Y,
                          GroundHeight(Plans, syus, at.X, at.Y));
            text += line;
        }
    win::SaveFileSafely(Path, text, 0644);
}

// Guardrail type indices of the road master's built-in list, and sign post
// types of its sign list.
constexpr std::int32_t kGuardRail = 0, kGuardPipe = 1;
constexpr std::int32_t kSignSinglePost = 0, kSignGantry = 8;

// The rows of the first block's first area of a route's roadside data,
// made when missing.
template <class Data> auto& FirstAreaRows(Data& D) {
    while (D.Count() < 1)
        D.Add();
    auto& block = D.GetItems(0);
    while (block.Count() < 1)
        block.Add();
    return block.GetItems(0);
}

// Guardrails of master type Style along both outer edges of the road
// (width lines 0 and 4 of a lane and a shoulder each side) over the
// station ranges of each side.
void AddGuardrails(TRDRoute& R, std::int32_t Style, const std::vector<std::pair<double, double>>& Left,
                   const std::vector<std::pair<double, double>>& Right) {
    TGuardInfo& rows = FirstAreaRows(R.GuardData());
    for (int side = 0; side < 2; ++side)
        for (const auto& [from, to] : side == 0 ? Left : Right) {
            TGuardInfoRec& g = *rows.GetItem(rows.Add());
            g.GStyle = Style;
            g.FkIndex = side == 0 ? 0 : 4;
            // Half a metre inside the edge (distances grow to the right),
            // the beam facing the road.
            g.Dist = side == 0 ? 0.5 : -0.5;
            g.SSta = from;
            g.ESta = to;
            g.GPos = static_cast<std::uint8_t>(side);
        }
}

// The picture of the sample's sign boards, held in the scene's image list:
// a green board with a white rim and a white arrow pointing up.
const char* const kSignBoardImage = "TEXTURE/sample_board.bmp";

void AddSignBoardImage(TRDIMGList& Images) {
    const int t = Images.Add(kSignBoardImage, false);
    gdi::TBitmap& bmp = *Images.GetItemIMG(t);
    constexpr int kSide = 64;
    bmp = gdi::TBitmap(kSide, kSide, 24);
    bmp.Fill(0x00A000);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const bool rim = (x >= 3 && x < 6) || (x >= kSide - 6 && x < kSide - 3) || (y >= 3 && y < 6) ||
                             (y >= kSide - 6 && y < kSide - 3);
            const bool inRim = x >= 3 && x < kSide - 3 && y >= 3 && y < kSide - 3;
            // The arrow: a shaft in the middle and a head at the top.
            const int dx = std::abs(x - kSide / 2);
            const bool shaft = dx < 4 && y >= 14 && y < 52;
            const bool head = y >= 40 && y < 54 && dx < 54 - y;
            if ((rim && inRim) || shaft || head)
                bmp.SetPixel(x, y, 0xFFFFFF);
        }
    TRDIMGList::AlignWidth(bmp);
    Images.GetItem(t)->nTexMode = 0;
}

// A sign of post type Post from the road master at Sta: its post 1 m
// outside the road's left (Side 0) or right edge; a gantry stands on both.
void AddSign(TRDRoute& R, TRDMST& Mst, std::int32_t Post, double Sta, int Side) {
    TSignInfo& rows = FirstAreaRows(R.SignRows());
    const TRDSign* master = Mst.SignList().GetItem(Post);
    TSignInfoRec rec = NewSignRecord(*master);
    rec.Shicyu = Post;
    rec.Sta = Sta;
    const bool gantry = Post == kSignGantry;
    rec.fkIdx[0] = gantry || Side == 0 ? 0 : 4;
    rec.Dist[0] = gantry || Side == 0 ? -1.0 : 1.0;
    rec.fkIdx[1] = 4;
    rec.Dist[1] = 1.0;
    for (int b = 0; b < rec.nn; ++b)
        rec.TexFileName[b][0] = ToAnsi(kSignBoardImage);
    *rows.GetItem(rows.Add()) = rec;
    rows.SORT_DATA();
}

// The data-file records of the project: every existing file is known.
class TSampleProjectFiles : public IRDProjectFiles {
public:
    TDataFileCtl* GetProjectFileDataCtl(const std::string& FileName) override {
        return kel::GetProjectFileDataCtl(FileName);
    }
};

} // namespace

std::vector<TSampleRoutePlan> SampleProjectRoutes(const TSampleProjectParams& params) {
    const double x0 = params.OriginX, y0 = params.OriginY, z0 = params.OriginZ;
    std::vector<TSampleRoutePlan> routes(4);
    // The main line: about 3 km north-east with a curve to the right and one
    // to the left, climbing over a crest.
    TSampleRoutePlan& a = routes[0];
    a.Name = "本線";
    a.FileStem = "本線";
    a.X = {x0, x0 + 1100, x0 + 1700, x0 + 2600};
    a.Y = {y0, y0 + 500, y0 + 1500, y0 + 2100};
    a.Radius = {0, 600, 800, 0};
    a.Sta = {0, 1300, 3400};
    a.Height = {z0, z0 + 26, z0 + 12};
    a.Vcl = {0, 400, 0};
    // A second road of about 2 km starting beside the main line and
    // heading east, one lane each way with wider shoulders.
    TSampleRoutePlan& b = routes[1];
    b.Name = "市道";
    b.FileStem = "市道";
    b.X = {x0 - 200, x0 - 500, x0 - 300};
    b.Y = {y0 + 150, y0 + 1100, y0 + 2200};
    b.Radius = {0, 500, 0};
    b.Sta = {0, 900, 2200};
    b.Height = {z0 + 2, z0 + 8, z0 + 3};
    b.Vcl = {0, 300, 0};
    b.LaneWidth = 3.0;
    b.ShoulderWidth = 1.25;
    // It crosses a valley 9 m deep on a bridge and a hill 16 m high in a
    // tunnel whose portals lie half-way up the hill, with slopes from its
    // edges to the ground elsewhere.
    b.Landforms = {{520, 600, -9}, {1370, 1530, 16}};
    b.BridgeSta1 = 470;
    b.BridgeSta2 = 650;
    b.TunnelSta1 = 1340;
    b.TunnelSta2 = 1560;
    b.Slopes = true;
    // An off-ramp leaving the main line to the right on its first straight:
    // from 6 m right of station 300 it turns 1 in 10 away from the main
    // line, whose lane it shares at first, and swings east over a 250 m
    // curve. Its nose point lies 60 m along it, 5.5 m left of its centre
    // (1 m beyond its left edge).
    TSampleRoutePlan& c = routes[2];
    c.Name = "ランプ";
    c.FileStem = "ランプ";
    c.NoseMain = 0;
    c.NoseBpSta = 300;
    c.NoseBpDist = 6;
    c.NoseNpSta = 60;
    c.NoseNpLeft = 5.5;
    const double mx = a.X[1] - a.X[0], my = a.Y[1] - a.Y[0], ml = std::hypot(mx, my);
    const double ux = mx / ml, uy = my / ml;
    // X north and Y east: the right of a heading (ux, uy) is (-uy, ux), and
    // a turn to the right adds to the heading's angle from the north.
    const double sx = a.X[0] + ux * c.NoseBpSta - uy * c.NoseBpDist;
    const double sy = a.Y[0] + uy * c.NoseBpSta + ux * c.NoseBpDist;
    const double h1 = std::atan2(uy, ux) + std::atan(0.1), h2 = h1 + 50.0 * M_PI / 180.0;
    c.X = {sx, sx + 450 * std::cos(h1), sx + 450 * std::cos(h1) + 300 * std::cos(h2)};
    c.Y = {sy, sy + 450 * std::sin(h1), sy + 450 * std::sin(h1) + 300 * std::sin(h2)};
    c.Radius = {0, 250, 0};
    // Level with the main line at the branch (2 %), then climbing a little
    // faster to stay above the main line's ground, and level at the end.
    c.Sta = {0, 150, 450, 760};
    c.Height = {z0 + 6, z0 + 9, z0 + 15, z0 + 15};
    c.Vcl = {0, 80, 150, 0};
    c.LaneWidth = 3.5;
    c.ShoulderWidth = 1.0;
    // It ends joining a third road from its right, mirroring its start:
    // the road runs 1 in 10 towards the ramp's last straight and passes
    // 6 m left of the ramp's end at its station 200; the nose point lies
    // 60 m before the ramp's end, 5.5 m left of its centre.
    c.EndNoseMain = 3;
    c.EndNoseBpSta = 200;
    c.EndNoseBpDist = 6;
    c.EndNoseNpBack = 60;
    c.EndNoseNpLeft = 5.5;
    TSampleRoutePlan& d = routes[3];
    d.Name = "県道";
    d.FileStem = "県道";
    const double h3 = h2 + std::atan(0.1), dx = std::cos(h3), dy = std::sin(h3);
    const double px = c.X[2] + dy * c.EndNoseBpDist, py = c.Y[2] - dx * c.EndNoseBpDist;
    d.X = {px - dx * c.EndNoseBpSta, px + dx * 600};
    d.Y = {py - dy * c.EndNoseBpSta, py + dy * 600};
    d.Radius = {0, 0};
    // Level with the ramp's end where they meet, falling beyond.
    d.Sta = {0, 350, 800};
    d.Height = {z0 + 15, z0 + 15, z0 + 10};
    d.Vcl = {0, 200, 0};
    return routes;
}

namespace {

// The data files of each route: alignment, profile, widths, and the
// ground, ramp, structure and slope records it has. The routes' lengths.
std::vector<double> WriteRouteFiles(const std::vector<TSampleRoutePlan>& plans,
                                    const std::vector<std::string>& files) {
    std::vector<double> lengths;
    for (std::size_t i = 0; i < plans.size(); ++i) {
        const TSampleRoutePlan& p = plans[i];
        const std::string& file = files[i];
        double length = 0;
        WriteAlignment(file, p, length);
        WriteProfile(file, p, length);
        WriteWidths(file, p);
        // A ramp runs over the ground of the main line it leaves.
        if (p.NoseMain < 0)
            WriteGround(file, p, length);
        if (p.NoseMain >= 0)
            WriteRampRecord(file, p, plans, files);
        if (p.BridgeSta2 > p.BridgeSta1 || p.TunnelSta2 > p.TunnelSta1)
            WriteStructures(file, p);
        if (p.Slopes)
            WriteSlopes(file, p, length);
        lengths.push_back(length);
    }

    return lengths;
}

// Every route read back through its data file, set up as a host sets up a
// new route.
void ReadBackRoutes(TTeskAPE& doc, TRDRouteServices& services, const std::vector<TSampleRoutePlan>& plans,
                    const std::vector<std::string>& files, const std::vector<double>& lengths) {
    for (std::size_t i = 0; i < plans.size(); ++i) {
        TRDRoute* r = doc.RouteList()->Insert(doc.RouteList()->Count());
        r->SetServices(&services);
        TDataFileCtl* ctl = GetProjectFileDataCtl(files[i]);
        if (!ctl || !r->LoadFromDataFileCtl(ctl))
            throw EKelError("cannot read back " + files[i]);
        // As a host sets up a new route: a ramp row per nose, and the
        // cross-section pitch marks off (their station labels would crowd
        // the horizon of the first view).
        while (r->RampData().Count() < 2)
            r->RampData().Add();
        r->FPlotOfkPitch = false;
        r->SetName(plans[i].Name);
        r->FPlotSSta = 0;
        r->FPlotESta = lengths[i];
        r->FDivPitch = 5;
        // A drive over the whole route at 60 km/h, the eye 1.2 m above the road.
        TDriveInfo& d = *r->DriveInfo();
        d.Kmh = 60;
        d.RSSta = 0;
        d.RESta = lengths[i];
        d.EyeHeight = 1.2;
    }
}

// The existing ground around the roads, as a placed drawing with its
// surface (cut around the roads when the scene is built), in the
// colour the road master's colour set gives the existing ground.
void PlaceExistingGround(TTeskAPE& doc, const std::string& ground) {
    std::uint32_t groundColor = 0;
    if (ColorSetEntry(doc.RDMST(), 0, "横断現況", groundColor))
        doc.SetDovColor(static_cast<std::int32_t>(groundColor));
    if (doc.RDDovList().AddDataFileCtl(GetProjectFileDataCtl(ground)) < 0)
        throw EKelError("cannot read back " + ground);
}

// Guardrails and signs of the road master's built-in types: rails along
// the main line (open on the right where the ramp leaves) and the ramp
// beyond its nose, pipes along the second road, a gantry and a single
// post before the exit, a single post on the second road.
void AddRoadsideFurniture(TTeskAPE& doc, const std::vector<TSampleRoutePlan>& plans,
                          const std::vector<double>& lengths) {
    TRDMST& mst = *doc.RDMST();
    TRDRouteList& list = *doc.RouteList();
    const double mainEnd = lengths[0], roadEnd = lengths[1], rampEnd = lengths[2], thirdEnd = lengths[3];
    AddGuardrails(*list.Items(0), kGuardRail, {{0, mainEnd}}, {{0, 280}, {420, mainEnd}});
    // Pipes along the second road up to its bridge and its tunnel.
    const TSampleRoutePlan& road = plans[1];
    const std::vector<std::pair<double, double>> pipes = {{200, road.BridgeSta1 - 10},
                                                          {road.BridgeSta2 + 10, road.TunnelSta1 - 10},
                                                          {road.TunnelSta2 + 10, roadEnd - 200}};
    AddGuardrails(*list.Items(1), kGuardPipe, pipes, pipes);
    // The ramp's rails stop short of the road it joins on its left.
    AddGuardrails(*list.Items(2), kGuardRail,
                  {{plans[2].NoseNpSta + 20, rampEnd - plans[2].EndNoseNpBack - 20}},
                  {{plans[2].NoseNpSta, rampEnd}});
    // The third road's right side is open where the ramp joins it.
    const double join = plans[2].EndNoseBpSta;
    AddGuardrails(*list.Items(3), kGuardRail, {{0, thirdEnd}}, {{0, join - 80}, {join + 20, thirdEnd}});
    AddSignBoardImage(*doc.RDIMG());
    AddSign(*list.Items(0), mst, kSignGantry, 120, 0);
    AddSign(*list.Items(0), mst, kSignSinglePost, 220, 1);
    AddSign(*list.Items(1), mst, kSignSinglePost, 150, 0);
}

// The view points: the first view and the named views of the routes.
void AddViewPoints(TTeskAPE& doc, const std::vector<TSampleRoutePlan>& plans,
                   const std::vector<double>& lengths) {
    const TSampleRoutePlan& road = plans[1];
    // The first view: at the start of the main line, 1.5 m above the road,
    // looking along it.
    const TTeskSYU_DATA first = AlignmentRows(plans[0]).front();
    TViewPoint vp;
    vp.eyeX = plans[0].X[0];
    vp.eyeY = plans[0].Y[0];
    vp.eyeZ = plans[0].Height[0] + 1.5;
    vp.AngleH = first.s1;
    *doc.CurVP() = vp;
    doc.VPList().push_back({"本線 起点", vp});
    // A view of the ramp's nose from above the main line behind it.
    const TSampleRoutePlan& ramp = plans[2];
    TViewPoint nose = vp;
    const double back = ramp.NoseBpSta - 120;
    const double len = std::hypot(plans[0].X[1] - plans[0].X[0], plans[0].Y[1] - plans[0].Y[0]);
    nose.eyeX = plans[0].X[0] + (plans[0].X[1] - plans[0].X[0]) / len * back;
    nose.eyeY = plans[0].Y[0] + (plans[0].Y[1] - plans[0].Y[0]) / len * back;
    nose.eyeZ = plans[0].Height[0] + back * 0.02 + 25;
    nose.AngleV = -0.25;
    doc.VPList().push_back({"ランプ 分岐", nose});
    // Views from Side metres right of a road's station Sta, Up metres above
    // the road there, looking Turn to the right of the road's direction and
    // tilted by Pitch: the second road's bridge from beside it in the
    // valley and from its embankment before it, its tunnel ahead, and the
    // ramp joining the third road.
    auto view = [&](const TSampleRoutePlan& p, double Sta, double Side, double Up, double Turn, double Pitch,
                    const char* Name) {
        const TSyuPtr syu = MakeAlignment(p);
        TTeskXYD xyd{};
        if (orvSyuXYD2(syu.get(), Sta, Side, 0, &xyd) != 0)
            throw EKelError("a station off the alignment");
        TViewPoint v = vp;
        v.eyeX = xyd.xx;
        v.eyeY = xyd.yy;
        v.eyeZ = ProfileHeight(p, Sta) + Up;
        v.AngleH = xyd.sc + Turn;
        v.AngleV = Pitch;
        doc.VPList().push_back({Name, v});
    };
    view(road, (road.BridgeSta1 + road.BridgeSta2) / 2, 160, 2, -M_PI / 2, 0, "市道 1号橋");
    view(road, road.BridgeSta1 - 120, 0, 8, 0, -0.15, "市道 1号橋 手前");
    view(road, road.TunnelSta1 - 90, 0, 5, 0, -0.02, "市道 1号トンネル");
    view(plans[2], lengths[2] - 150, 0, 15, 0, -0.25, "ランプ 合流");
}

// Reading a route fills in the per-block rows its settings lack; the
// file is written once more from what a reader makes of it, so that it
// reopens equal.
void WriteAgainAsRead(const std::string& settings, TRDRouteServices& services) {
    TTeskAPE again;
    again.SetRouteServices(&services);
    again.RouteList()->SetRouteServices(&services);
    again.LoadFromFile(settings);
    again.SaveToFile(settings);
    if (again.NeedSave(settings))
        throw EKelError("cannot write " + settings);
}

} // namespace

std::string WriteSampleProject(const std::string& Folder, const TSampleProjectParams& params) {
    std::error_code ec;
    fs::create_directories(Folder, ec);
    const fs::path dir = fs::absolute(Folder, ec).lexically_normal();
    const std::vector<TSampleRoutePlan> plans = SampleProjectRoutes(params);
    std::vector<std::string> files;
    for (const TSampleRoutePlan& p : plans)
        files.push_back((dir / (p.FileStem + ".ARA")).string());
    const std::vector<double> lengths = WriteRouteFiles(plans, files);

    const std::string ground = (dir / kSampleGroundName).string();
    WriteGroundSurface(ground, plans);
    WriteSamplePlan((dir / kSamplePlanName).string(), plans);
    WriteSamplePoints((dir / kSamplePointsName).string(), plans);

    // The settings file: every route read back through its data file.
    AllowProjectStub();
    EnterProjectStub();
    const TScopeRestore leave([] {
        LeaveProjectStub();
        DisallowProjectStub();
    });
    TSampleProjectFiles projectFiles;
    TRDNoseSetup noses;
    TRDRouteServices services;
    services.ProjectFiles = &projectFiles;
    services.Noses = &noses;
    TTeskAPE doc;
    doc.SetRouteServices(&services);
    doc.RouteList()->SetRouteServices(&services);
    doc.RouteList()->SetIsViewerMode(false);
    ReadBackRoutes(doc, services, plans, files, lengths);
    PlaceExistingGround(doc, ground);
    AddRoadsideFurniture(doc, plans, lengths);
    doc.Option().DriveIndex = 0;
    // Slopes by the cross-section data's own rules, so that opening the
    // project asks nothing about slopes.
    doc.SetACOperation(TACOperation::acoNormal);
    AddViewPoints(doc, plans, lengths);
    const std::string settings = (dir / kSampleSettingsName).string();
    doc.SaveToFile(settings);
    WriteAgainAsRead(settings, services);
    return settings;
}

} // namespace kel
