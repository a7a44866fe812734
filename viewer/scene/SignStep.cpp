#include "viewer/scene/SignStep.h"

#include "core/base/ScopedSetter.h"
#include "viewer/scene/RDRoute.h"
#include "viewer/scene/SceneMath.h"
#include "viewer/scene3d/RDMST.h"
#include "viewer/scene3d/RDMasterLists.h"
#include "viewer/scene3d/SignInfo.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kel {

using scenemath::LocalToPlan;

namespace {

constexpr double kPi = std::numbers::pi;
constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kGrey = 0x808080;

} // namespace

TKel3DModel& SignModelOf(TRDRoute& Route) {
    std::unique_ptr<TKel3DModel>& slot = Route.SignModel;
    // The build table makes it before the step; a plain empty one left by
    // an older scene becomes ours.
    if (!dynamic_cast<TKel3DModel_Sign*>(slot.get()) && (!slot || slot->VertexCount() == 0))
        slot = std::make_unique<TKel3DModel_Sign>(Route.MstGetter());
    return *slot;
}

// ---- sizes of one row

TSignShape::TSignShape(const TSignInfoRec& Row, const TRDSign& Post, TRoadsidePlacer& Placer)
    : R(Row), M(Post), FPlacer(Placer) {
    FBoards = std::clamp<std::int32_t>(Row.nn, 0, kSignBoardMax);
    bool first = true;
    for (int i = 0; i < FBoards; ++i)
        if (TakesPart(i) && (first || BH(i) > FMaxBH)) {
            FMaxBH = BH(i);
            first = false;
        }
    FMinBH = FMaxBH;
    for (int i = 0; i < FBoards; ++i)
        if (TakesPart(i))
            FMinBH = std::min(FMinBH, BH(i));
    // The road heights at the two post points (0 where they cannot be had).
    const double s = Placer.Clamp(Row.Sta);
    for (int k = 0; k < 2; ++k) {
        TRoadsidePoint p;
        if (Placer.Place(Row.fkIdx[k], Row.Dist[k], s, p))
            FZ[k] = p.Z;
    }
    // The gantry span at the row's own station.
    double d[2] = {0, 0};
    for (int k = 0; k < 2; ++k)
        if (!Placer.EdgeOffset(Row.fkIdx[k], Row.Sta, d[k]))
            d[k] = 0;
    FSpan = std::fabs((d[1] + Row.Dist[1]) - (d[0] + Row.Dist[0]));
}

bool TSignShape::Present(int i, int j) const {
    return M.sflg[i][j] == 1;
}
bool TSignShape::TakesPart(int i) const {
    return M.sflg[i][0] != 0 || M.sflg[i][1] != 0;
}
double TSignShape::W(int i, int j) const {
    return R.Width[i][j];
}
double TSignShape::H(int i, int j) const {
    return R.Height[i][j];
}

double TSignShape::BH(int i) const {
    const bool p0 = Present(i, 0), p1 = Present(i, 1);
    if (p0 && p1)
        return H(i, 0) + H(i, 1);
    return p0 ? H(i, 0) : p1 ? H(i, 1) : 0;
}

double TSignShape::MinW(int i) const {
    const bool p0 = Present(i, 0), p1 = Present(i, 1);
    if (p0 && p1)
        return std::min(W(i, 0), W(i, 1));
    return p0 ? W(i, 0) : p1 ? W(i, 1) : 0;
}

double TSignShape::SignTop() const {
    const double h0 = R.HOffset[0];
    auto highest = [this] {
        bool first = true;
        double top = 0;
        for (int i = 0; i < FBoards; ++i)
            if (TakesPart(i) && (first || R.HOffset[i] + BH(i) > top)) {
                top = R.HOffset[i] + BH(i);
                first = false;
            }
        return top;
    };
    switch (M.stype) {
    case 0:
        return highest();
    case 1:
    case 2:
        switch (M.st) {
        case 0:
            return highest();
        case 1:
            return h0 + FMaxBH;
        case 2:
            return h0 + FMaxBH / 2 + FMinBH / 2;
        default:
            return h0 + FMinBH;
        }
    case 3:
        switch (M.st) {
        case 0:
            return h0 + FMaxBH;
        case 1:
            return h0 + FMaxBH / 2 + FMinBH / 2;
        default:
            return h0 + FMinBH;
        }
    default:
        return 0;
    }
}

double TSignShape::SignPostHeight(int k) const {
    const double sr0 = M.Sr[0], sr1 = M.Sr[1];
    switch (M.stype) {
    case 0: {
        int b = -1;
        for (int i = 0; i < FBoards; ++i)
            if (TakesPart(i) && (b < 0 || BH(i) > BH(b)))
                b = i;
        if (b < 0)
            return SignTop();
        return SignTop() - 0.5 * (Present(b, 0) && Present(b, 1) ? H(b, 0) : BH(b));
    }
    case 1:
    case 2: {
        const double x = M.st == 0 ? FMaxBH : FMinBH;
        const double f = M.stype == 1 ? 0.5 : 0.25;
        return SignTop() - (x * f - sr1 / 2 - sr0);
    }
    default:
        return SignTop() + SignBaseRise(k) - (FMinBH * 0.25 - sr1 / 2 - sr0 / 2);
    }
}

double TSignShape::SignArmHeight(int i, int k) const {
    const double sr1 = M.Sr[1];
    if (M.stype == 1 || M.stype == 2) {
        const double f = M.stype == 1 ? 0.5 : k == 0 ? 0.25 : 0.75;
        if (M.st == 0)
            return R.HOffset[i] + BH(i) * f - sr1 / 2;
        return SignTop() - FMinBH * f - sr1 / 2;
    }
    if (M.stype == 3) {
        const double h0 = R.HOffset[0];
        double w = h0 + FMaxBH;
        if (M.st == 1)
            w = h0 + FMaxBH / 2 + FMinBH / 2;
        else if (M.st == 2)
            w = h0 + FMinBH;
        return w - FMinBH * (k == 0 ? 0.25 : 0.75) - sr1 / 2;
    }
    return 0;
}

double TSignShape::SignPanelBase(int i, int j) const {
    const double c = j == 1 ? BH(i) : Present(i, 0) ? H(i, 0) : 0;
    const double h0 = R.HOffset[0];
    if (M.stype >= 0 && M.stype <= 2) {
        switch (M.st) {
        case 0:
            return R.HOffset[i] + BH(i) - c;
        case 1:
            return h0 + FMaxBH - c;
        case 2:
            return h0 + FMaxBH / 2 + BH(i) / 2 - c;
        default:
            return h0 + BH(i) - c;
        }
    }
    const double g = SignBaseRise(GantrySide(i));
    switch (M.st) {
    case 0:
        return h0 + FMaxBH + g - c;
    case 1:
        return h0 + g + FMaxBH / 2 + BH(i) / 2 - c;
    default:
        return h0 + g + BH(i) - c;
    }
}

double TSignShape::SignArmLength(int i) const {
    if (M.stype == 1 || M.stype == 2) {
        const double shw = M.shw[i];
        if (shw == 0)
            return 0;
        const double mw = MinW(i);
        return mw > 1 ? M.Sr[0] / 2 + std::fabs(shw) + mw - 0.5 : M.Sr[0] / 2 + std::fabs(shw) + mw / 2;
    }
    return M.stype == 3 ? FSpan : 0;
}

int TSignShape::SignArmSide(int t, int i) const {
    const bool left = !FPlacer.RightSide(R.fkIdx[t]);
    if (M.stype == 1 || M.stype == 2) {
        const double shw = M.shw[i];
        if (shw == 0)
            return 1;
        const bool q = R.men != 0 ? left : !left;
        return q == (shw > 0) ? 2 : 0;
    }
    if (M.stype == 3) {
        int r = 0, r2 = 2;
        if (R.men != 0)
            std::swap(r, r2);
        if (M.slr[i] == 0)
            std::swap(r, r2);
        return left ? r2 : r;
    }
    return 0;
}

double TSignShape::SignBaseRise(int k) const {
    if (k == 1)
        return FZ[0] > FZ[1] ? FZ[0] - FZ[1] : 0;
    if (k == 0)
        return FZ[1] > FZ[0] ? FZ[1] - FZ[0] : 0;
    return 0;
}

int TSignShape::GantrySide(int i) const {
    return R.men != 0 ? (M.slr[i] == 0 ? 1 : 0) : (M.slr[i] != 0 ? 1 : 0);
}

// ---- elements

bool PlaceSignPart(TRoadsidePlacer& Placer, const TKYOUTUInfoRec& Rec, TSignCorners& Points) {
    Points = {};
    const double s = Placer.Clamp(Rec.Sta);
    const bool right = Placer.RightSide(Rec.fkIdx);
    TRoadsidePoint b;
    if (!Placer.Place(Rec.fkIdx, Rec.Dist, s, b))
        return false;
    const double m = b.Z + Rec.HOffset;
    if (Rec.rDist != 0) {
        const auto q = LocalToPlan(b.X, b.Y, b.Dir + Rec.rAngle, 0, Rec.rDist);
        b.X = q.x;
        b.Y = q.y;
    }
    const double a = b.Dir + Rec.Angle;
    const double w = Rec.Width, ht = Rec.Height;
    double h = Rec.HPosi == 1 ? w / 2 : Rec.HPosi == 2 ? w : 0;
    if (right)
        h = w - h;
    if (Rec.ori == 0) {
        auto p = LocalToPlan(b.X, b.Y, a, Rec.xyz, -h);
        auto q = LocalToPlan(b.X, b.Y, a, Rec.xyz, w - h);
        if (Rec.men == 1)
            std::swap(p, q);
        Points = {M3DPoint(p.x, p.y, m), M3DPoint(q.x, q.y, m), M3DPoint(q.x, q.y, m + ht),
                  M3DPoint(p.x, p.y, m + ht)};
    } else {
        const auto c0 = LocalToPlan(b.X, b.Y, a, Rec.xyz - ht / 2, 0);
        const auto c3 = LocalToPlan(b.X, b.Y, a, Rec.xyz + ht / 2, 0);
        const double v = (!right && Rec.HPosi == 0) || (right && Rec.HPosi == 2) ? w : -w;
        const auto c1 = LocalToPlan(c0.x, c0.y, a, 0, v);
        const auto c2 = LocalToPlan(c3.x, c3.y, a, 0, v);
        const double z = m + ht / 2;
        Points = {M3DPoint(c0.x, c0.y, z), M3DPoint(c1.x, c1.y, z), M3DPoint(c2.x, c2.y, z),
                  M3DPoint(c3.x, c3.y, z)};
    }
    // A damaged row (an offset or shift that is not a number) places nothing.
    for (const TM3DPoint& p : Points)
        if (!std::isfinite(p.dX) || !std::isfinite(p.dY) || !std::isfinite(p.dZ))
            return false;
    return true;
}

void AddSignFrame(TKel3DModel& Model, const TRDRoute& Route, const TKYOUTUInfoRec& Rec,
                  const TSignCorners& Points) {
    const TPolyHandle h = Model.AddPolyline(Model.AddTColor(kBlack), 0, 1);
    for (int i : {0, 1, 2, 3, 0})
        Model.AddPolyPoint(h, Points[static_cast<std::size_t>(i)]);
    Model.SetCullFace(false);
    Model.AddFace(Points.data(), Points.size(), Model.AddTColor(static_cast<std::uint32_t>(Rec.Color)),
                  Model._AddTexture(Rec.TexFileName, Route.RDIMG()));
}

void AddSignBoard(TKel3DModel& Model, const TRDRoute& Route, const TKYOUTUInfoRec& Rec,
                  const TSignCorners& Points) {
    const TScopeRestore off([&Model] { Model.SetCullFace(false); });
    Model.SetCullFace(true);
    Model.AddFace(Points.data(), Points.size(), 0, Model._AddTexture(Rec.TexFileName, Route.RDIMG()));
    const TM3DPoint back[4] = {Points[1], Points[0], Points[3], Points[2]};
    Model.AddFace(back, 4, Model.AddTColor(kGrey), -1);
}

// ---- the step

namespace {

class TSignBuilder {
public:
    TSignBuilder(TKel3DModel& Model, TRDRoute& Route, TRoadsidePlacer& Placer, const TSignInfoRec& Row,
                 const TRDSign& Post)
        : FModel(Model), FRoute(Route), FPlacer(Placer), R(Row), M(Post), S(Row, Post, Placer) {}

    void Build() {
        Posts();
        if (M.stype == 1 || M.stype == 2)
            Arms();
        if (M.stype == 3)
            Beams();
        Panels();
    }

private:
    TKYOUTUInfoRec Element(int k) const {
        TKYOUTUInfoRec e;
        e.Sta = R.Sta;
        e.fkIdx = R.fkIdx[k];
        e.Dist = R.Dist[k];
        return e;
    }
    void Frame(const TKYOUTUInfoRec& e) {
        TSignCorners c;
        if (PlaceSignPart(FPlacer, e, c))
            AddSignFrame(FModel, FRoute, e, c);
    }
    // An arm or beam: an upright plate, then a flat one.
    void Member(TKYOUTUInfoRec e) {
        e.xyz = R.men != 0 ? -M.Sr[1] / 2 : M.Sr[1] / 2;
        e.ori = 0;
        Frame(e);
        e.ori = 1;
        Frame(e);
    }
    void Posts() {
        for (int k = 0; k < (M.stype == 3 ? 2 : 1); ++k) {
            TKYOUTUInfoRec e = Element(k);
            e.Color = M.Scolor;
            e.Width = M.Sr[0];
            e.Height = S.SignPostHeight(k);
            e.HPosi = 1;
            for (double a : {0.0, kPi / 2}) {
                e.Angle = a;
                Frame(e);
            }
        }
    }
    void Arms() {
        for (int i = 0; i < S.Boards(); ++i) {
            if (M.shw[i] == 0)
                continue;
            for (int k = 0; k < M.stype; ++k) {
                TKYOUTUInfoRec e = Element(0);
                e.Color = M.Scolor;
                e.Angle = R.Angle;
                e.HOffset = S.SignArmHeight(i, k);
                e.Width = S.SignArmLength(i);
                e.Height = M.Sr[1];
                e.HPosi = S.SignArmSide(0, i);
                Member(e);
            }
        }
    }
    void Beams() {
        // The beams start at the higher post base.
        const int f = S.SignBaseRise(0) != 0 ? 1 : 0;
        const bool greater = R.fkIdx[f] > FPlacer.Lnn();
        for (int k = 0; k < 2; ++k) {
            TKYOUTUInfoRec e = Element(f);
            e.Color = M.Scolor;
            e.HOffset = S.SignArmHeight(0, k);
            e.Width = S.SignArmLength(0);
            e.Height = M.Sr[1];
            e.HPosi = (f == 1) == greater ? 0 : 2;
            Member(e);
        }
    }
    void Panels() {
        const double sr0 = M.Sr[0], sr1 = M.Sr[1];
        for (int i = 0; i < S.Boards(); ++i)
            for (int j : {1, 0}) {
                if (M.sflg[i][j] == 0)
                    continue;
                TKYOUTUInfoRec e = Element(0);
                e.Width = S.W(i, j);
                e.Height = S.H(i, j);
                e.TexFileName = R.TexFileName[i][j].bytes();
                e.HOffset = S.SignPanelBase(i, j);
                switch (M.stype) {
                case 0:
                    e.HPosi = 1;
                    e.Angle = R.Angle + M.sds[i];
                    e.rDist = sr0 / 2;
                    e.rAngle = e.Angle + kPi / 2;
                    e.xyz = -0.03;
                    // The face side turns the board to show its texture the other way.
                    e.men = R.men != 0 ? 1 : 0;
                    break;
                case 1:
                case 2: {
                    e.HPosi = S.SignArmSide(0, i);
                    e.Angle = e.rAngle = R.Angle;
                    e.men = R.men;
                    const double shw = M.shw[i];
                    if (shw != 0) {
                        e.rDist = std::fabs(shw) + sr0 / 2;
                        if (shw < 0)
                            e.rDist = -e.rDist;
                        if (R.men == 1)
                            e.rDist = -e.rDist;
                        e.xyz = R.men != 0 ? 0.1 : -0.1;
                    } else {
                        e.xyz = R.men != 0 ? sr0 / 2 + 0.1 : -(sr0 / 2) - 0.1;
                    }
                    break;
                }
                default: {
                    const int t = S.GantrySide(i);
                    e.fkIdx = R.fkIdx[t];
                    e.Dist = R.Dist[t];
                    e.HPosi = S.SignArmSide(t, i);
                    e.rDist = sr0 / 2 + M.shw[i];
                    if (t == 1)
                        e.rDist = -e.rDist;
                    const bool faced = M.smen[i] != 0;
                    if (R.men != 0) {
                        e.xyz = faced ? -(sr1 + 0.1) : 0.1;
                        e.men = faced ? 0 : 1;
                    } else {
                        e.xyz = faced ? sr1 + 0.1 : -0.1;
                        e.men = faced ? 1 : 0;
                    }
                    break;
                }
                }
                TSignCorners c;
                if (PlaceSignPart(FPlacer, e, c))
                    AddSignBoard(FModel, FRoute, e, c);
            }
    }

    TKel3DModel& FModel;
    TRDRoute& FRoute;
    TRoadsidePlacer& FPlacer;
    const TSignInfoRec& R;
    const TRDSign& M;
    TSignShape S;
};

} // namespace

void MakeSign(TKel3DModel& Model, TRDRoute& Route, int AreaIdx, THeiData& HeiData) {
    TRDMST* mst = Route.RDMST();
    if (!mst)
        return;
    TMstSignList& posts = mst->SignList();
    TSignInfo* list = AreaRowsOf(Route.SignRows(), Route.OfkIdx(), AreaIdx);
    if (!list)
        return;
    TSignInfo& rows = *list;
    TRoadsidePlacer placer(Route, AreaIdx, HeiData);
    constexpr double tol = 0.5e-6;
    for (int k = 0; k < rows.Count(); ++k) {
        const TSignInfoRec& r = *rows.GetItem(k);
        if (!r.chk || r.Shicyu < 0 || r.Shicyu >= posts.Count())
            continue;
        if (!(Route.FPlotSSta - tol < r.Sta && r.Sta < Route.FPlotESta + tol))
            continue;
        const TRDSign& post = *posts.GetItem(r.Shicyu);
        // Post types outside the four structures build nothing.
        if (post.stype < 0 || post.stype > 3)
            continue;
        TSignBuilder(Model, Route, placer, r, post).Build();
    }
}

} // namespace kel
