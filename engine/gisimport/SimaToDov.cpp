#include "engine/gisimport/SimaToDov.h"

#include "alignment/Sorvan.h"
#include "alignment/SorvanSolve.h"
#include "engine/canvas/AdjustUnitDov.h"
#include "engine/canvas/DovCanvas.h"
#include "engine/drawing/MakePolyline.h"
#include "engine/gisimport/internal/SimaSides.h"
#include "engine/sxf/SxfConst.h"
#include "platform/mathul/Mathul.h"
#include "platform/sys/Codec.h"
#include "platform/sys/KelError.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <set>

namespace kel {

using sima::ArcOf;
using sima::Direction;
using sima::kPi;
using sima::PointAt;
using sima::TArc;

namespace {

void Entry(TDovCanvas& c, TCSXFSetLAYERS& l, int n) {
    if (l.ValidIndex(n))
        c.SXFSetDrawParam(l, n, false);
}

void Label(TDovCanvas& c, const TSIMA_DATA_A00& a, double angle, double dx, double dy, int32_t mode) {
    c.PlotTextMM(a.xx, a.yy, angle, dx, dy, c.CurFontHeight(), mode, ToAnsi(a.Name));
}

} // namespace

bool TSimaData::CalcTextS(int32_t ix, int32_t jx, double& TextS) const {
    const TSIMA_DATA_F00& f = FData_F00[size_t(ix)];
    const TSIMA_DATA_A00* p = PointAt(*this, f.Data[size_t(jx)].Ano);
    if (!p)
        return false;
    const TSIMA_DATA_A00* next =
        size_t(jx) + 1 < f.Data.size() ? PointAt(*this, f.Data[size_t(jx) + 1].Ano) : nullptr;
    const TSIMA_DATA_A00* prev = jx > 0 ? PointAt(*this, f.Data[size_t(jx) - 1].Ano) : nullptr;
    const double e = next ? Direction(p->xx, p->yy, next->xx, next->yy) : 0;
    const double g = prev ? Direction(p->xx, p->yy, prev->xx, prev->yy) : 0;
    const double h = g - kPi;
    TextS = next ? e : prev ? h : 0;
    if (f.flg == 6 || f.flg == 7 || !next || !prev)
        return true;
    const double v = h >= 0 ? g - e - kPi : g - e + kPi;
    TextS = e + v / 2;
    if (std::fabs(v) > kPi)
        TextS -= kPi;
    return true;
}

void CalcSimaPaperScale(const TSimaData& Sima, int32_t& Scale, double& X, double& Y) {
    const auto& pts = Sima.DATA_A00();
    if (pts.empty()) {
        Scale = 1000;
        X = Y = 0;
        return;
    }
    double minX = pts[0].xx, maxX = minX, minY = pts[0].yy, maxY = minY;
    for (const TSIMA_DATA_A00& a : pts) {
        minX = std::min(minX, a.xx);
        maxX = std::max(maxX, a.xx);
        minY = std::min(minY, a.yy);
        maxY = std::max(maxY, a.yy);
    }
    X = (minX + maxX) / 2;
    Y = (minY + maxY) / 2;
    const double nX = minX < maxX ? std::ceil(std::fabs(maxX - minX) * 1000 / 841) : 0;
    const double nY = minY < maxY ? std::ceil(std::fabs(maxY - minY) * 1000 / 1189) : 0;
    const double m = std::max(nX, nY);
    const double scale = m != 0 ? std::floor(m / 10) * 10 + 10 : 1000;
    // Points thousands of kilometres apart give a scale no sheet holds.
    if (!(scale <= double(INT32_MAX)))
        throw EKelError("座標の範囲が広すぎるため縮尺を決められません");
    Scale = int32_t(scale);
}

int32_t FindAlignmentRoute(const TSimaData& Sima) {
    for (const TRosenGrp& g : Sima.RosenGRP()) {
        if (g.SenIdx1 <= 0 && g.SenIdx2 <= 0)
            continue;
        for (int kind : {2, 3, 1}) {
            const int32_t k = Sima.GetFno(g.gNo, kind);
            if (k >= 0)
                return k;
        }
    }
    return -1;
}

bool MakeSimaAlignment(TSimaAlignment& A, const TSimaData& Sima, int32_t RouteIdx) {
    A = TSimaAlignment();
    if (RouteIdx < 0 || size_t(RouteIdx) >= Sima.DATA_F00().size())
        return false;
    const TSIMA_DATA_F00& f = Sima.DATA_F00()[size_t(RouteIdx)];
    std::vector<TTeskKAT_DATA> rows;
    for (size_t i = 0; i < f.Data.size(); ++i) {
        const TSIMA_DATA_F01& p = f.Data[i];
        const TSIMA_DATA_A00* a = PointAt(Sima, p.Ano);
        if (p.Flg != 1 || !a)
            continue;
        TTeskKAT_DATA k{};
        k.xx = a->xx;
        k.yy = a->yy;
        k.sr = -p.r1;
        k.para = p.aa;
        k.er = -p.r2;
        k.curve = k.para != 0 ? 3 : k.sr != 0 ? 2 : (i + 1 == f.Data.size() ? 65535 : 1);
        rows.push_back(k);
    }
    if (rows.empty())
        return false;
    TTeskKAT kat{};
    kat.curve = 3;
    kat.mode = 2;
    kat.nn = int32_t(rows.size());
    kat.data = rows.data();
    A.Rows.assign(rows.size(), TTeskSYU_DATA{});
    A.Syu.sokpit = int32_t(f.StaPit);
    A.Syu.curve = 3;
    A.Syu.inputflg = 2;
    A.Syu.ssta = f.sta;
    A.Syu.nn = kat.nn;
    A.Syu.data = A.Rows.data();
    A.Syu.bnn = 0;
    A.Syu.break_ = nullptr;
    int32_t err = 0;
    A.Valid = orvSyu2(2, &kat, &A.Syu, &err) == 0 && err == 0;
    return A.Valid;
}

bool MakeGroupAlignment(TSimaAlignment& A, const TSimaData& Sima, int32_t GNo) {
    for (int kind : {2, 3, 1}) {
        const int32_t k = Sima.GetFno(GNo, kind);
        if (k >= 0)
            return MakeSimaAlignment(A, Sima, k);
    }
    A = TSimaAlignment();
    return false;
}

bool SimaSyuXYD(TSimaAlignment& A, double Sta, TTeskXYD& XYD) {
    if (!A.Valid)
        return false;
    const double s0 = A.Syu.ssta, s1 = A.Syu.esta;
    if (Sta < s0 + 1e-6) {
        if (std::fabs(Sta - s0) > 0.01)
            return false;
        Sta = s0;
    }
    if (Sta > s1 - 1e-6) {
        if (std::fabs(Sta - s1) > 0.01)
            return false;
        Sta = s1;
    }
    return orvSyuXYD1(&A.Syu, nullptr, Sta, &XYD) == 0;
}

bool SimaNearestXYD(TSimaAlignment& A, double X, double Y, TTeskXYD& XYD) {
    if (!A.Valid)
        return false;
    TTeskXYD s{}, e{};
    orvSyuXYD1(&A.Syu, nullptr, A.Syu.ssta, &s);
    orvSyuXYD1(&A.Syu, nullptr, A.Syu.esta, &e);
    for (const TTeskXYD* end : {&s, &e})
        if (std::hypot(X - end->xc, Y - end->yc) < 1e-6) {
            XYD = *end;
            return true;
        }
    double range[2] = {0, 0};
    double pt[2] = {X, Y};
    int32_t count = 0;
    std::vector<double> stations(size_t(std::max(A.Syu.nn, 1)) * 8 + 16);
    if (orvGeo1(0, &A.Syu, nullptr, range, pt, &count, stations.data()) != 0)
        return false;
    XYD = s;
    double best = std::numeric_limits<double>::infinity();
    for (int32_t i = 0; i < count && size_t(i) < stations.size(); ++i) {
        TTeskXYD f{};
        if (orvSyuXYD1(&A.Syu, nullptr, stations[size_t(i)], &f) != 0)
            continue;
        double u = 0, v = 0;
        nubXY2Lcld(2, f.xc, f.yc, f.sc, X, Y, &u, &v);
        if (std::fabs(v) < best) {
            best = std::fabs(v);
            XYD = f;
        }
    }
    return true;
}

bool MakeSectionPoints(const TTeskXYD& XYD, const TSimaData& Sima, int32_t Row, TMakePolyline& Points) {
    Points.Clear();
    const TSIMA_DATA_I01& s = Sima.DATA_I00().Data[size_t(Row)];
    if (s.Data.empty())
        return false;
    std::vector<TSIMA_DATA_I02> pts = s.Data;
    std::stable_sort(pts.begin(), pts.end(),
                     [](const TSIMA_DATA_I02& a, const TSIMA_DATA_I02& b) { return a.LL < b.LL; });
    double prev = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
        double d = pts[i].LL;
        if (i > 0 && std::fabs(d - prev) <= 1e-8)
            d = prev + 1e-8;
        prev = d;
        double x = 0, y = 0;
        nubXY2Gbld(2, XYD.xc, XYD.yc, XYD.sc, 0, d, &x, &y);
        Points.Points().push_back(TPointX(x, y, pts[i].HH));
    }
    return Points.Count() > 1;
}

void MakeSimaSxfLayers(TCSXFSetLAYERS& L) {
    struct TRow {
        const char* Name;
        int Kind; // 0 line, 1 text, 2 both
        int32_t Color;
        const char* Line;
        int32_t LineType;
        const char* Text;
    };
    static const TRow rows[] = {
        {"現況", 0, 7, "S-BGD", 0, ""},
        {"現況文字列", 1, 7, "", 0, "S-BGD-TXT"},
        {"現況旗上げ", 2, 7, "S-BGD-HTXT", 0, "S-BGD-HTXT"},
        {"道路中心線", 0, 2, "S-BMK", 7, ""},
        {"測量ポイント", 0, 94, "S-BMK-SRVR", 0, ""},
        {"用地境界", 0, 30, "S-BMK-ROW", 0, ""},
        {"中心線文字列", 1, 7, "", 0, "S-BMK-TXT"},
        {"中心線旗上げ", 2, 7, "S-BMK-HTXT", 0, "S-BMK-HTXT"},
        {"縦断現況", 0, 7, "S-BMK-H00", 0, ""},
        {"横断現況", 0, 7, "S-BMK-I00", 0, ""},
    };
    for (const TRow& r : rows) {
        TSxfSetLAYER e;
        e.name = ToAnsi(r.Name);
        const TCOlFLGS line =
            ColBit(COL_Color) | ColBit(COL_LineName) | ColBit(COL_LineType) | ColBit(COL_LineWidth);
        const TCOlFLGS text =
            ColBit(COL_Color) | ColBit(COL_MojiName) | ColBit(COL_MojiFont) | ColBit(COL_MojiSize);
        e.mode = r.Kind == 0 ? line : r.Kind == 1 ? text : TCOlFLGS(line | text);
        e.Checked = false;
        e.Color = r.Color;
        e.LineName = ToAnsi(r.Line);
        e.LineType = r.LineType;
        e.LineWidth = 0;
        e.MojiName = ToAnsi(r.Text);
        e.MojiSize = r.Kind == 0 ? 0 : 250;
        e.LineLayerVisible = r.Kind != 1;
        e.MojiLayerVisible = r.Kind != 0;
        e.RegHMoji = r.Kind != 0;
        L.Add(e);
    }
}

void PlotSimaPoints(TDovCanvas& C, TCSXFSetLAYERS& L, const TSimaData& S) {
    const auto& A = S.DATA_A00();
    // The points that parcels, triangles and routes name (as IsRefA00Point
    // answers, once for all points).
    std::vector<bool> ref(A.size(), false);
    auto mark = [&](int32_t ano) {
        if (ano >= 0 && size_t(ano) < ref.size())
            ref[size_t(ano)] = true;
    };
    for (const TSIMA_DATA_D00& d : S.DATA_D00()) {
        for (const TSIMA_DATA_D01& b : d.DataD01)
            mark(b.Ano);
        for (const TSIMA_DATA_E01& e : d.DataE01)
            for (int32_t a : e.Ano)
                mark(a);
    }
    for (const TSIMA_DATA_F00& f : S.DATA_F00())
        for (const TSIMA_DATA_F01& p : f.Data)
            mark(p.Ano);
    for (size_t i = 0; i < A.size(); ++i) {
        if (ref[i])
            continue;
        Entry(C, L, 0);
        C.PlotPointZ(A[i].xx, A[i].yy, A[i].zz, 0);
        Entry(C, L, 1);
        C.StrBase = 10;
        Label(C, A[i], kPi / 2, 0, 0, 1);
    }
    for (const TSIMA_DATA_D00& d : S.DATA_D00())
        for (const TSIMA_DATA_E01& e : d.DataE01) {
            const TSIMA_DATA_A00 *a = PointAt(S, e.Ano[0]), *b = PointAt(S, e.Ano[1]),
                                 *c = PointAt(S, e.Ano[2]);
            if (!a || !b || !c)
                continue;
            Entry(C, L, 0);
            const TPointX tri[4] = {
                {a->xx, a->yy, a->zz}, {b->xx, b->yy, b->zz}, {c->xx, c->yy, c->zz}, {a->xx, a->yy, a->zz}};
            C.PlotPolyLineZ(4, tri);
            const double dir = Direction(a->xx, a->yy, b->xx, b->yy);
            double u = 0, v = 0, fx = 0, fy = 0;
            nubXY2Lcld(2, a->xx, a->yy, dir, c->xx, c->yy, &u, &v);
            nubXY2Gbld(2, a->xx, a->yy, dir, u, 0, &fx, &fy);
            C.PlotLineZ(c->xx, c->yy, c->zz, fx, fy, c->zz);
        }
    std::set<int32_t> labelled;
    for (const TSIMA_DATA_D00& d : S.DATA_D00()) {
        const auto& P = d.DataD01;
        for (size_t i = 0; i + 1 < P.size(); ++i) {
            const TSIMA_DATA_A00 *p = PointAt(S, P[i].Ano), *q = PointAt(S, P[i + 1].Ano);
            if (!p || !q)
                continue;
            Entry(C, L, 0);
            if (P[i].rr == 0) {
                C.PlotLineZ(p->xx, p->yy, p->zz, q->xx, q->yy, q->zz);
            } else {
                const TArc a = ArcOf(*p, *q, P[i].rr, P[i].Rflg);
                C.PlotOrvLine(2, p->xx, p->yy, a.S, a.R, a.L, a.R, 0, 0, 0, 0, 0, a.L);
            }
        }
        if (d.flg == 1 && !P.empty()) {
            const TSIMA_DATA_A00 *f = PointAt(S, P.front().Ano), *l = PointAt(S, P.back().Ano);
            if (f && l) {
                Entry(C, L, 0);
                C.PlotLineZ(l->xx, l->yy, l->zz, f->xx, f->yy, f->zz);
            }
        }
        for (const TSIMA_DATA_D01& b : P) {
            const TSIMA_DATA_A00* a = PointAt(S, b.Ano);
            if (!a || !labelled.insert(a->no).second)
                continue;
            Entry(C, L, 1);
            C.StrBase = 10;
            Label(C, *a, kPi / 2, 0, 0, 1);
        }
    }
}

void PlotSimaRoutes(TDovCanvas& C, TCSXFSetLAYERS& L, const TSimaData& S) {
    TSimaAlignment A;
    bool hasAlign = false, drawn = false;
    int32_t lastG = 0;
    std::set<int32_t> labelled;
    const auto& R = S.DATA_F00();
    for (size_t ri = 0; ri < R.size(); ++ri) {
        const TSIMA_DATA_F00& f = R[ri];
        if (ri == 0 || f.gno != lastG) {
            hasAlign = MakeGroupAlignment(A, S, f.gno);
            drawn = false;
            lastG = f.gno;
        }
        const auto& P = f.Data;
        if (f.flg == 2 || f.flg == 3) {
            size_t st = 0;
            while (st < P.size() && P[st].Flg != 1)
                ++st;
            while (st + 1 < P.size() && !(f.flg == 3 && drawn)) {
                if (f.flg == 2)
                    drawn = true;
                size_t en = st + 1;
                while (en < P.size() && P[en].Flg == 2)
                    ++en;
                if (en >= P.size())
                    break;
                const TSIMA_DATA_A00 *p = PointAt(S, P[st].Ano), *q = PointAt(S, P[en].Ano);
                if (p && q) {
                    const TSIMA_DATA_F01& sp = P[st];
                    Entry(C, L, 3);
                    if (sp.r1 == 0 && sp.r2 == 0) {
                        C.PlotLineZ(p->xx, p->yy, p->zz, q->xx, q->yy, q->zz);
                    } else if (sp.aa != 0) {
                        const double R1 = -sp.r1, R2 = -sp.r2;
                        double u = 0, v = 0, tau = 0, xm = 0, dr = 0;
                        nubCurvesd(3, 0, R1, sp.aa, R2, &u, &v, &tau, &xm, &dr);
                        const double s0 = Direction(p->xx, p->yy, q->xx, q->yy) - Direction(0, 0, u, v);
                        const double len = nubCloAtoLd(sp.aa, R1, R2);
                        C.PlotOrvLine(3, p->xx, p->yy, s0, R1, sp.aa, R2, 0, 0, 0, 0, 0, len);
                    } else {
                        const TArc a = ArcOf(*p, *q, sp.r1, sp.Rflg);
                        C.PlotOrvLine(2, p->xx, p->yy, a.S, a.R, 0, a.R, 0, 0, 0, 0, 0, a.L);
                        double cx = 0, cy = 0;
                        nubXY2Gbld(2, p->xx, p->yy, a.S, 0, a.R, &cx, &cy);
                        const double len = std::min(std::fabs(a.R), 300.0);
                        Entry(C, L, 7);
                        for (const TSIMA_DATA_A00* e : {p, q}) {
                            const double d = Direction(e->xx, e->yy, cx, cy);
                            double ex = 0, ey = 0;
                            nubXY2Gbld(2, e->xx, e->yy, d, len, 0, &ex, &ey);
                            C.PlotLine(e->xx, e->yy, ex, ey);
                        }
                    }
                }
                st = en;
            }
            for (const TSIMA_DATA_F01& p : P) {
                const TSIMA_DATA_A00* a = PointAt(S, p.Ano);
                if (!a)
                    continue;
                Entry(C, L, p.Flg == 1 ? 3 : 7);
                C.PlotArcZ(a->xx, a->yy, a->zz, 0.3, 0, 2 * kPi, p.Flg == 1 ? 65538 : 2);
            }
        } else {
            Entry(C, L, f.flg == 1 ? 7 : (f.flg == 4 || f.flg == 5) ? 5 : 7);
            TMakePolyline line;
            for (const TSIMA_DATA_F01& p : P) {
                const TSIMA_DATA_A00* a = PointAt(S, p.Ano);
                if (!a)
                    continue;
                C.PlotArcZ(a->xx, a->yy, a->zz, 0.3, 0, 2 * kPi, 2);
                line.Points().push_back(TPointX(a->xx, a->yy, a->zz));
            }
            if (line.Count() >= 2)
                C.PlotPolyLineZ(line);
        }
        for (size_t j = 0; j < P.size(); ++j) {
            const TSIMA_DATA_A00* a = PointAt(S, P[j].Ano);
            double ang = 0;
            if (!a || !S.CalcTextS(int32_t(ri), int32_t(j), ang) || labelled.count(a->no))
                continue;
            labelled.insert(a->no);
            double dx = 0, dy = 0;
            bool write = true;
            if (f.flg == 1) {
                const bool both =
                    j > 0 && j + 1 < P.size() && PointAt(S, P[j - 1].Ano) && PointAt(S, P[j + 1].Ano);
                if (both) {
                    const TSIMA_DATA_A00* n = PointAt(S, P[j + 1].Ano);
                    double u = 0, v = 0;
                    nubXY2Lcld(2, a->xx, a->yy, ang, n->xx, n->yy, &u, &v);
                    C.StrBase = v < 0 ? 22 : 20;
                    dy = v < 0 ? -1 : 1;
                } else {
                    ang -= kPi / 2;
                    C.StrBase = 20;
                    dy = 1;
                }
            } else if (f.flg == 6 || f.flg == 7) {
                C.StrBase = 10;
                dx = 0.5;
            } else {
                ang -= kPi / 2;
                if (f.flg == 4) {
                    C.StrBase = 11;
                    dx = 1;
                } else if (f.flg == 5) {
                    C.StrBase = 31;
                    dx = -1;
                } else if (f.flg == 2 || f.flg == 3) {
                    TTeskXYD x{};
                    write = hasAlign && SimaNearestXYD(A, a->xx, a->yy, x);
                    if (write) {
                        ang = nubNormRadd(x.sc - kPi / 2);
                        C.StrBase = P[j].Flg == 1 ? 10 : 11;
                        dx = 0.5;
                    }
                }
            }
            if (write)
                Label(C, *a, ang, dx, dy, 0);
        }
    }
}

void PlotSimaProfile(TDovCanvas& C, TCSXFSetLAYERS& L, const TSimaData& S) {
    if (S.DATA_H00().Data.empty())
        return;
    TSimaAlignment A;
    if (!MakeSimaAlignment(A, S, FindAlignmentRoute(S)))
        return;
    Entry(C, L, 8);
    for (const TSIMA_DATA_H01& h : S.DATA_H00().Data) {
        TTeskXYD x{};
        if (SimaSyuXYD(A, h.sta, x))
            C.PlotPointZ(x.xc, x.yc, h.h1, 0);
    }
}

void PlotSimaSections(TDovCanvas& C, TCSXFSetLAYERS& L, const TSimaData& S) {
    if (S.DATA_I00().Data.empty())
        return;
    TSimaAlignment A;
    if (!MakeSimaAlignment(A, S, FindAlignmentRoute(S)))
        return;
    Entry(C, L, 9);
    for (size_t i = 0; i < S.DATA_I00().Data.size(); ++i) {
        TTeskXYD x{};
        TMakePolyline pts;
        if (SimaSyuXYD(A, S.DATA_I00().Data[i].sta, x) && MakeSectionPoints(x, S, int32_t(i), pts))
            for (const TPointX& p : pts.Points())
                C.PlotPointZ(p.dX, p.dY, p.dZ, 0);
    }
}

bool SimaDataToDov(const TSimaData& Sima, const std::string& DovFile, bool bAdjust) {
    // The sheet first: a spread no scale fits is refused before anything is written.
    int32_t scale = 1000;
    double cx = 0, cy = 0;
    CalcSimaPaperScale(Sima, scale, cx, cy);
    TCSXFSetLAYERS layers;
    TDovCanvas dov;
    std::error_code ec;
    std::filesystem::remove(std::filesystem::path(DovFile).replace_extension(".lux"), ec);
    dov.BeginWriteData(Utf8ToUtf16(DovFile), u"SIMAインポート");
    static const struct {
        int32_t No;
        const char* Name;
        int32_t Color;
    } mesh[] = {{4091, "Lu_HICN", 1},
                {4092, "Lu_LWCN", 7},
                {4093, "Lu_TIN", 4},
                {4094, "Lu_TIN_OUTER", 33},
                {4095, "Lu_YOUCHI", 7}};
    for (const auto& m : mesh)
        dov.addLayerNo(m.No, m.Name, m.Color, 0, true, true, false, 0);
    MakeSimaSxfLayers(layers);
    dov.AddSXFLayers(layers);
    dov.SetLayerNo(0);
    dov.LineNo = 0;
    dov.BlockNo = 0;
    dov.Color = 7;
    dov.Color2 = 7;
    TDiskSetPaper paper{};
    paper.nWidth = 1189;
    paper.nHeight = 841;
    paper.nDirect = 1;
    dov.addViewAngle(1, scale, "", 594.5, 420.5, cx, cy, 0, &paper);
    dov.PlotPaperLineEx(false, false);
    PlotSimaPoints(dov, layers, Sima);
    PlotSimaRoutes(dov, layers, Sima);
    PlotSimaProfile(dov, layers, Sima);
    PlotSimaSections(dov, layers, Sima);
    dov.EndWriteData();
    return AdjustUnitDovFile(DovFile, bAdjust ? 1 : 0) == 0;
}

} // namespace kel

namespace kel {

void TSimaData::SetSxfSIMALAYER(TCSXFSetLAYERS& L) {
    static const struct {
        bool Text;
        const char* Name;
        int32_t Color;
    } rows[] = {
        {false, "LAYER_LINE_SENKEI", 7},    {false, "LAYER_LINE_CL", 7},     {false, "LAYER_LINE_HANA", 5},
        {false, "LAYER_LINE_IP", 94},       {false, "LAYER_LINE_KAKUTI", 1}, {false, "LAYER_LINE_SANSYA", 54},
        {false, "LAYER_LINE_RENZOKU", 253}, {true, "LAYER_TEXT_SENKEI", 7},  {true, "LAYER_TEXT_CL", 7},
        {true, "LAYER_TEXT_HABA", 7},       {true, "LAYER_TEXT_IP", 7},      {true, "LAYER_TEXT_KAKUTI", 7},
        {true, "LAYER_TEXT_RENZOKU", 7},    {true, "LAYER_POTIN", 7},
    };
    L.SetCount(14);
    for (int i = 0; i < 14; ++i) {
        TSxfSetLAYER e;
        e.name = AnsiString();
        e.Checked = true;
        e.Color = rows[i].Color;
        e.LineType = 0;
        e.LineWidth = 0;
        if (rows[i].Text) {
            e.mode = ColBit(COL_Color) | ColBit(COL_MojiName) | ColBit(COL_MojiFont) | ColBit(COL_MojiSize);
            e.MojiName = ToAnsi(rows[i].Name);
            e.LineName = AnsiString();
            e.MojiFont = AnsiString();
            e.MojiSize = 400;
            e.LineLayerVisible = false;
            e.MojiLayerVisible = true;
        } else {
            e.mode = ColBit(COL_Color) | ColBit(COL_LineName) | ColBit(COL_LineType) | ColBit(COL_LineWidth);
            e.LineName = ToAnsi(rows[i].Name);
            e.MojiName = AnsiString();
            e.LineLayerVisible = true;
            e.MojiLayerVisible = false;
        }
        e.RegHMoji = false;
        L.SetLAYER(i, e);
    }
}

void TSimaData::DrawDov(TDovCanvas& C, TCSXFSetLAYERS* L) const {
    auto line = [&](int n) {
        if (L && L->ValidIndex(n))
            C.SXFSetDrawLineParam(*L, n);
    };
    auto text = [&](int n) {
        if (L && L->ValidIndex(n))
            C.SXFSetDrawTextParam(*L, n, false);
    };
    line(13);
    for (const TSIMA_DATA_A00& a : FData_A00)
        if (!a.IsRef)
            C.PlotPointZ(a.xx, a.yy, a.zz, 0);
    line(5);
    for (const TSIMA_DATA_D00& d : FData_D00)
        for (const TSIMA_DATA_E01& e : d.DataE01) {
            const TSIMA_DATA_A00 *a = PointAt(*this, e.Ano[0]), *b = PointAt(*this, e.Ano[1]),
                                 *c = PointAt(*this, e.Ano[2]);
            if (!a || !b || !c)
                continue;
            const TPointX tri[4] = {
                {a->xx, a->yy, a->zz}, {b->xx, b->yy, b->zz}, {c->xx, c->yy, c->zz}, {a->xx, a->yy, a->zz}};
            C.PlotPolyLineZ(4, tri);
            const double dir = Direction(a->xx, a->yy, b->xx, b->yy);
            double u = 0, v = 0, fx = 0, fy = 0;
            nubXY2Lcld(2, a->xx, a->yy, dir, c->xx, c->yy, &u, &v);
            nubXY2Gbld(2, a->xx, a->yy, dir, u, 0, &fx, &fy);
            C.PlotLineZ(c->xx, c->yy, c->zz, fx, fy, c->zz);
        }
    std::set<int32_t> labelled;
    line(4);
    text(11);
    C.StrBase = 20;
    for (const TSIMA_DATA_D00& d : FData_D00) {
        const auto& P = d.DataD01;
        for (size_t i = 0; i + 1 < P.size(); ++i) {
            const TSIMA_DATA_A00 *p = PointAt(*this, P[i].Ano), *q = PointAt(*this, P[i + 1].Ano);
            if (!p || !q)
                continue;
            if (P[i].rr == 0) {
                C.PlotLineZ(p->xx, p->yy, p->zz, q->xx, q->yy, q->zz);
            } else {
                const TArc a = ArcOf(*p, *q, P[i].rr, P[i].Rflg);
                C.PlotOrvLine(2, p->xx, p->yy, a.S, a.R, a.L, a.R, 0, 0, 0, 0, 0, a.L);
            }
        }
        if (d.flg == 1 && !P.empty()) {
            const TSIMA_DATA_A00 *f = PointAt(*this, P.front().Ano), *l = PointAt(*this, P.back().Ano);
            if (f && l)
                C.PlotLineZ(l->xx, l->yy, l->zz, f->xx, f->yy, f->zz);
        }
        for (const TSIMA_DATA_D01& b : P) {
            const TSIMA_DATA_A00* a = PointAt(*this, b.Ano);
            if (!a)
                continue;
            C.PlotPointZ(a->xx, a->yy, a->zz, 0);
            if (labelled.insert(a->no).second && L)
                C.PlotText(a->xx, a->yy, kPi / 2, 3.0, ToAnsi(a->Name));
        }
    }
    for (size_t ri = 0; ri < FData_F00.size(); ++ri) {
        const TSIMA_DATA_F00& f = FData_F00[ri];
        const auto& P = f.Data;
        if (f.flg == 2 || f.flg == 3) {
            line(f.flg == 2 ? 0 : 1);
            text(f.flg == 2 ? 7 : 8);
            size_t st = 0;
            while (st + 1 < P.size()) {
                size_t en = st + 1;
                while (en + 1 < P.size() && P[en].Flg == 2)
                    ++en;
                const TSIMA_DATA_A00 *p = PointAt(*this, P[st].Ano), *q = PointAt(*this, P[en].Ano);
                if (p && q) {
                    const TSIMA_DATA_F01& sp = P[st];
                    if (sp.r1 == 0 && sp.r2 == 0) {
                        C.PlotLineZ(p->xx, p->yy, p->zz, q->xx, q->yy, q->zz);
                    } else if (sp.aa != 0) {
                        const double R1 = -sp.r1, R2 = -sp.r2;
                        double u = 0, v = 0, tau = 0, xm = 0, dr = 0;
                        nubCurvesd(3, 0, R1, sp.aa, R2, &u, &v, &tau, &xm, &dr);
                        const double s0 = Direction(p->xx, p->yy, q->xx, q->yy) - Direction(0, 0, u, v);
                        C.PlotOrvLine(3, p->xx, p->yy, s0, R1, sp.aa, R2, 0, 0, 0, 0, 0,
                                      nubCloAtoLd(sp.aa, R1, R2));
                    } else {
                        const TArc a = ArcOf(*p, *q, sp.r1, sp.Rflg);
                        C.PlotOrvLine(2, p->xx, p->yy, a.S, a.R, a.L, a.R, 0, 0, 0, 0, 0, a.L);
                        double cx = 0, cy = 0;
                        nubXY2Gbld(2, p->xx, p->yy, a.S, 0, a.R, &cx, &cy);
                        const double len = std::min(std::fabs(a.R), 100.0);
                        for (const TSIMA_DATA_A00* e : {p, q}) {
                            double ex = 0, ey = 0;
                            nubXY2Gbld(2, e->xx, e->yy, Direction(e->xx, e->yy, cx, cy), len, 0, &ex, &ey);
                            C.PlotLine(e->xx, e->yy, ex, ey);
                        }
                    }
                }
                st = en;
            }
        } else {
            if (f.flg == 1) {
                line(3);
                text(10);
            } else if (f.flg == 4 || f.flg == 5) {
                line(2);
                text(9);
            } else {
                line(6);
                text(12);
            }
            TMakePolyline pl;
            for (const TSIMA_DATA_F01& p : P)
                if (const TSIMA_DATA_A00* a = PointAt(*this, p.Ano))
                    pl.Points().push_back(TPointX(a->xx, a->yy, a->zz));
            if (pl.Count() >= 2)
                C.PlotPolyLineZ(pl);
        }
        if (!L)
            continue;
        for (const TSIMA_DATA_F01& p : P)
            if (const TSIMA_DATA_A00* a = PointAt(*this, p.Ano))
                C.PlotPointZ(a->xx, a->yy, a->zz, 0);
        for (size_t j = 0; j < P.size(); ++j) {
            const TSIMA_DATA_A00* a = PointAt(*this, P[j].Ano);
            double ang = 0;
            if (!a || !CalcTextS(int32_t(ri), int32_t(j), ang) || !labelled.insert(a->no).second)
                continue;
            const AnsiString name = ToAnsi(a->Name);
            if (f.flg == 4 || f.flg == 5) {
                C.StrBase = f.flg == 4 ? 11 : 31;
                C.PlotTextMM(a->xx, a->yy, ang - kPi / 2, f.flg == 4 ? 2.0 : -2.0, 0, C.CurFontHeight(), 0,
                             name);
                continue;
            }
            C.StrBase = 20;
            if (f.flg == 1) {
                const bool both =
                    j > 0 && j + 1 < P.size() && PointAt(*this, P[j - 1].Ano) && PointAt(*this, P[j + 1].Ano);
                if (!both)
                    ang -= kPi / 2;
            } else if (f.flg != 6 && f.flg != 7) {
                ang -= kPi / 2;
            }
            C.PlotText(a->xx, a->yy, ang, C.CurFontHeight(), name);
        }
    }
}

} // namespace kel
