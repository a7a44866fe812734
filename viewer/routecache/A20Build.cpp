// Station-line construction: XY points, cross-section points, extension
// points and rays, the nearest point, and the texts made from the geometry.
#include "viewer/routecache/A20Data.h"

#include "platform/mathul/Mathul.h"
#include "viewer/routecache/internal/NumText.h"

#include <cmath>
#include <limits>

namespace kel {

namespace {

constexpr std::int32_t kAxis = 2;
constexpr double kPi = 3.14159265358979323846;
constexpr double kHalfPi = kPi / 2;

double Distance(const TPointX& a, const TPointX& b) {
    double dir = 0, dist = 0;
    nubDirectiond(kAxis, a.dX, a.dY, b.dX, b.dY, &dir, &dist);
    return dist;
}

double Direction(const TPointX& a, const TPointX& b) {
    double dir = 0, dist = 0;
    nubDirectiond(kAxis, a.dX, a.dY, b.dX, b.dY, &dir, &dist);
    return dir;
}

TPointX Midpoint(const TPointX& a, const TPointX& b) {
    return TPointX{(a.dX + b.dX) / 2, (a.dY + b.dY) / 2, (a.dZ + b.dZ) / 2};
}

std::string Fixed3(double v) {
    return routecache::FixedText(v, 3, false);
}

int CheckLr(int lr) {
    if (lr != 0 && lr != 1)
        throw ERangeError("side " + std::to_string(lr) + " out of range");
    return lr;
}

std::unique_ptr<TA20PointData> NewPoint(const TPointX& PX1, double ass, double aDL, std::int32_t aAWRTP,
                                        std::int32_t aLno) {
    auto p = std::make_unique<TA20PointData>();
    p->FEnabled = true;
    p->FPointX = PX1;
    p->FSS = ass;
    p->FDL = aDL;
    p->FAWRTP = aAWRTP;
    p->FLno = aLno;
    return p;
}

} // namespace

// --- points

void TA20PointBlock::AddPoint(int Lr, const TPointX& PX1, double ass, double aDL, std::int32_t aAWRTP,
                              std::int32_t aLno) {
    FPoint[CheckLr(Lr)].Items().push_back(NewPoint(PX1, ass, aDL, aAWRTP, aLno));
}

void TA20PointBlock::InsertPoint(int Lr, const TPointX& PX1, double ass, double aDL, std::int32_t aAWRTP,
                                 std::int32_t aLno) {
    TA20PointList& side = FPoint[CheckLr(Lr)];
    for (int i = 0; i < side.Count(); ++i)
        if (std::fabs(side.Get(i)->FDL) > std::fabs(aDL)) {
            side.Insert(i, NewPoint(PX1, ass, aDL, aAWRTP, aLno));
            return;
        }
}

void TA20StaLineData::NormalizeXYFlg() {
    if (XY(-3).Flg || XY(-2).Flg)
        XY(-1).Flg = false;
    if (XY(2).Flg || XY(3).Flg)
        XY(1).Flg = false;
}

void TA20StaLineData::SetData(int index, const TPointD& aXY, double aSS) {
    TPointDFlg& e = XY(index); // refuses an index outside -3..3
    if (index == 0)
        Fss = aSS;
    e.Flg = true;
    e.dX = aXY.dX;
    e.dY = aXY.dY;
    NormalizeXYFlg();
}

void TA20StaLineData::AddPoint(int lrFlg, const TPointX& PX, double ass, double aDL, std::int32_t AWRTP,
                               std::int32_t aLno) {
    FPointData.AddPoint(lrFlg, PX, ass, aDL, AWRTP, aLno);
}

void TA20StaLineData::InsertPoint(int lrFlg, const TPointX& PX, double ass, double aDL, std::int32_t AWRTP,
                                  std::int32_t aLno) {
    FPointData.InsertPoint(lrFlg, PX, ass, aDL, AWRTP, aLno);
}

int TA20StaLineData::SideOf(const TPointX& PX) const {
    const TPointDFlg& c = XY(0);
    double along = 0, across = 0;
    nubXY2Lcld(kAxis, c.dX, c.dY, Fss, PX.dX, PX.dY, &along, &across);
    return across < 0 ? 0 : 1;
}

void TA20StaLineData::AddExPoint(int lrFlg, const TPointX& PX) {
    const int lr = lrFlg < 0 ? SideOf(PX) : CheckLr(lrFlg);
    FExPointData[lr].push_back(PX);
}

void TA20StaLineData::ChkExPoint() {
    for (auto& side : FExPointData) {
        std::vector<TPointX> kept;
        for (const TPointX& e : side)
            if (FTextList.InUse(e))
                kept.push_back(e);
        side.swap(kept);
    }
}

bool TA20StaLineData::GetExLine(int lr, TPointX& PX1, TPointX& PX2) {
    NormalizeXYFlg();
    const int sgn = lr == 0 ? -1 : 1;
    const double outward = lr == 0 ? Fss - kHalfPi : Fss + kHalfPi;
    const TPointDFlg& e1 = XY(sgn * 1);
    const TPointDFlg& e2 = XY(sgn * 2);
    const TPointDFlg& e3 = XY(sgn * 3);
    double dir = 0;
    if (e1.Flg) {
        PX1 = TPointX{e1.dX, e1.dY, 0};
        dir = outward;
    } else if (!e3.Flg) {
        return false;
    } else {
        PX1 = TPointX{e3.dX, e3.dY, 0};
        const TPointDFlg& from = e2.Flg ? e2 : XY(0);
        dir = Direction(TPointX{from.dX, from.dY, 0}, PX1);
    }
    double x = 0, y = 0;
    nubXY2Gbld(kAxis, PX1.dX, PX1.dY, dir, 100.0, 0.0, &x, &y);
    PX2 = TPointX{x, y, 0};
    return true;
}

TPointX TA20StaLineData::SearchPoint(const TPointX& PX, double& dd, int& lr) {
    ChkExPoint();
    lr = SideOf(PX);
    TPointX result = PX;
    const TA20PointList& side = FPointData.FPoint[lr];
    if (side.Count() > 0) {
        dd = std::numeric_limits<double>::max();
        for (int i = 0; i < side.Count(); ++i) {
            const TPointX& p = side.Get(i)->FPointX;
            const double d = Distance(PX, p);
            if (d > 0.001 && d < dd) {
                result = p;
                dd = d;
            }
        }
    } else {
        result = ClPoint();
        dd = Distance(PX, result);
    }
    for (const TPointX& e : FExPointData[lr]) {
        const double v = Distance(result, e);
        if (v > 0.001 && v < dd) {
            result = e;
            dd = dd - v;
        }
    }
    return result;
}

// --- texts

TA20TextData* TA20StaLineData::MakeText(TA20MAIN* A20Main, TA20TextData& t) {
    FbEnabled = true;
    t.FEnabled = true;
    t.FGroupNo = 0;
    t.FbMoveText = false;
    const int idx = FTextList.Add(A20Main, t);
    return FTextList.Get(idx);
}

namespace {

void Size(TA20MAIN* m, int entry, TA20TextData& t) {
    static const TA20MAIN_TEXTSIZE_ITEM fallback[8] = {
        {5.0, 0, 1.0},  {5.0, 0, 10.0}, {5.0, 0, 1.0}, {2.5, 0, 0},
        {2.5, -0.5, 0}, {2.5, 0.5, 0},  {2.5, 0, 7.0}, {}};
    const TA20MAIN_TEXTSIZE_ITEM& e = m ? m->FTExtSIZE[entry] : fallback[entry];
    t.FMojiSize = e.TextSize;
    t.FBaseData.dMvX = e.OffsetX;
    t.FBaseData.dMvY = e.OffsetY;
}

} // namespace

void TA20StaLineData::AddTextSta(TA20MAIN* A20Main, const std::string& Text, int Mode) {
    TA20TextData t;
    t.FType1 = plmSta;
    t.FLno = -1;
    t.FBaseData.XX = XY(0).dX;
    t.FBaseData.YY = XY(0).dY;
    t.Fss = Fss;
    t.FValue = FSta;
    t.FBaseData.Text = Text.empty() ? FCaption : Text;
    t.FBaseData.nBase = 20;
    t.FBaseData.SSM = Fss - kHalfPi;
    Size(A20Main, Mode == 0 ? 1 : 2, t);
    MakeText(A20Main, t);
}

void TA20StaLineData::AddTextNAME(TA20MAIN* A20Main, const std::string& aText) {
    TA20TextData t;
    t.FType1 = plmName;
    t.FLno = 0;
    t.FBaseData.XX = XY(0).dX;
    t.FBaseData.YY = XY(0).dY;
    t.Fss = Fss;
    t.FValue = FSta;
    t.FBaseData.Text = aText;
    t.FBaseData.nBase = 20;
    t.FBaseData.SSM = Fss - kHalfPi;
    Size(A20Main, 0, t);
    MakeText(A20Main, t);
}

namespace {

// Width text placement shared by station and extension lines.
void FillWidthText(TA20MAIN* A20Main, TA20TextData& t, int lno, const TPointX& PX1, const TPointX& PX2,
                   double dd, double t_dir, bool bLine) {
    t.FType1 = plmF;
    t.FLno = lno;
    const TPointX m = Midpoint(PX1, PX2);
    t.FBaseData.XX = m.dX;
    t.FBaseData.YY = m.dY;
    t.Fss = t_dir;
    t.FValue = dd;
    t.FBaseData.Text = Fixed3(std::fabs(dd));
    double shown = 0;
    std::from_chars(t.FBaseData.Text.data(), t.FBaseData.Text.data() + t.FBaseData.Text.size(), shown);
    const bool isLong = shown > 1.25;
    t.FBaseData.nBase = isLong ? 20 : 31;
    t.FBaseData.SSM = isLong ? t_dir - kHalfPi : t_dir;
    Size(A20Main, isLong ? 3 : 4, t);
    t.FbPlotLine = bLine;
    t.FPlotLine = TFloatLine{PX1.dX, PX1.dY, PX2.dX, PX2.dY};
}

void FillHeightText(TA20MAIN* A20Main, TA20TextData& t, int Lno, const TPointX& PX1, double ss, double ssm) {
    t.FType1 = plmZ;
    t.FLno = Lno;
    t.FBaseData.XX = PX1.dX;
    t.FBaseData.YY = PX1.dY;
    t.Fss = ss;
    t.FValue = PX1.dZ;
    t.FBaseData.Text = Fixed3(PX1.dZ);
    t.FBaseData.nBase = 10;
    t.FBaseData.SSM = ssm;
    Size(A20Main, 5, t);
    t.FbPlotLine = false;
}

} // namespace

TA20TextData* TA20StaLineData::AddTextF(TA20MAIN* A20Main, int lno, const TPointX& PX1, const TPointX& PX2,
                                        double dd, bool bLine) {
    const double t0 = Direction(PX1, PX2) + kHalfPi;
    const double diff = nubNormShiftRadd(Fss - t0);
    double t_dir;
    if (std::fabs(std::sin(diff)) < 1e-5)
        t_dir = Fss;
    else
        t_dir = std::cos(diff) < 0 ? t0 - kPi : t0;
    TA20TextData t;
    FillWidthText(A20Main, t, lno, PX1, PX2, dd, t_dir, bLine);
    return MakeText(A20Main, t);
}

TA20TextData* TA20StaLineData::AddTextZ(TA20MAIN* A20Main, int Lno, const TPointX& PX1, double ass) {
    double a;
    if (std::fabs(ass) > 1000)
        a = Fss;
    else if (std::fabs(nubNormShiftRadd(Fss - ass)) > kHalfPi)
        a = ass + kPi;
    else
        a = ass;
    TA20TextData t;
    FillHeightText(A20Main, t, Lno, PX1, a, a);
    return MakeText(A20Main, t);
}

TA20TextData* TA20StaLineData::AddTextSlp(TA20MAIN* A20Main, int Lno, const TPointX& PX1, const TPointX& PX2,
                                          double ass, double ox) {
    TA20TextData t;
    t.FType1 = plmS;
    t.FLno = Lno;
    const TPointX m = Midpoint(PX1, PX2);
    t.FBaseData.XX = m.dX;
    t.FBaseData.YY = m.dY;
    t.Fss = ass;
    t.FValue = ox;
    t.FBaseData.Text = Fixed3(std::fabs(ox)) + "%";
    t.FBaseData.nBase = 0;
    t.FBaseData.SSM = ass - kHalfPi;
    Size(A20Main, 6, t);
    t.FbPlotLine = false;
    t.FPlotLine = TFloatLine{PX1.dX, PX1.dY, PX2.dX, PX2.dY};
    return MakeText(A20Main, t);
}

void TA20StaLineData::MakeFukuin(TA20MAIN* A20Main) {
    if (FbClFlg)
        AddTextZ(A20Main, -1, ClPoint(), Fss);
    for (int s = 0; s < 2; ++s) {
        TPointX prev = ClPoint();
        const TA20PointList& side = FPointData.FPoint[s];
        for (int i = 0; i < side.Count(); ++i) {
            const TA20PointData& P = *side.Get(i);
            const double d = std::hypot(P.FPointX.dX - prev.dX, P.FPointX.dY - prev.dY);
            if (d >= 0.001) {
                AddTextF(A20Main, s * 500 + P.FLno, prev, P.FPointX, d, false);
                if (P.FAWRTP != 64)
                    AddTextZ(A20Main, s * 500 + P.FLno, P.FPointX, P.FSS);
            }
            prev = P.FPointX;
        }
    }
}

TPointX TA20StaLineData::PointOf(int k) const {
    if (k == 0)
        return ClPoint();
    if (k > 0)
        return FPointData.ReadPoint(1, k - 1)->FPointX;
    return FPointData.ReadPoint(0, -k - 1)->FPointX;
}

void TA20StaLineData::SetSlpText(TA20MAIN* A20Main, int lno, int ix1, int ix2, double OX) {
    AddTextSlp(A20Main, lno, PointOf(ix1), PointOf(ix2), Fss, OX);
}

void TA20ExtLineDATA::AddPXDATA(TA20MAIN* A20Main, const TMakePolyline& PxList) {
    if (PxList.Count() == 0)
        return;
    const double zdir = FSS - kHalfPi;
    auto heightText = [&](const TPointX& p) {
        TA20TextData t;
        FillHeightText(A20Main, t, 0, p, zdir, zdir);
        t.FEnabled = true;
        FTextList.Add(A20Main, t);
    };
    TPointX P = PxList[0];
    heightText(P);
    for (int i = 0; i < PxList.Count(); ++i) {
        const TPointX Q = PxList[i];
        const double d = std::hypot(Q.dX - P.dX, Q.dY - P.dY);
        if (d >= 0.001) {
            TA20TextData t;
            FillWidthText(A20Main, t, 0, P, Q, d, FSS - kHalfPi, true);
            t.FEnabled = true;
            FTextList.Add(A20Main, t);
            heightText(Q);
        }
        P = Q;
    }
}

} // namespace kel
