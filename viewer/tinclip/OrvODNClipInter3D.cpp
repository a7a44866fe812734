#include "viewer/tinclip/OrvODNClipInter3D.h"

#include "platform/mathul/Mathul.h"
#include "viewer/tinclip/BezierPoints.h"
#include "viewer/tinclip/TriangleCross.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace kel {

namespace {

double Sq3(const TPointX& a, const TPointX& b) {
    const double dx = a.dX - b.dX, dy = a.dY - b.dY, dz = a.dZ - b.dZ;
    return dx * dx + dy * dy + dz * dz;
}

TPointX Mid(const TPointX& a, const TPointX& b) {
    return TPointX{(a.dX + b.dX) * 0.5, (a.dY + b.dY) * 0.5, (a.dZ + b.dZ) * 0.5};
}

// Signed plan offset of X from the line P -> Q (the unsigned distance to P
// when the line has no length).
double Offset(const TPointX& P, const TPointX& Q, const TPointX& X) {
    const double dx = Q.dX - P.dX, dy = Q.dY - P.dY;
    const double l = std::hypot(dx, dy);
    if (!(l > 1e-15))
        return std::hypot(X.dX - P.dX, X.dY - P.dY);
    return (dx * (X.dY - P.dY) - dy * (X.dX - P.dX)) / l;
}

struct TBox {
    double x1, y1, z1, x2, y2, z2;
};

TBox BoxOf(const TMakePolyline& t) {
    TBox b{1e300, 1e300, 1e300, -1e300, -1e300, -1e300};
    for (const TPointX& p : t.Points()) {
        b.x1 = std::min(b.x1, p.dX);
        b.y1 = std::min(b.y1, p.dY);
        b.z1 = std::min(b.z1, p.dZ);
        b.x2 = std::max(b.x2, p.dX);
        b.y2 = std::max(b.y2, p.dY);
        b.z2 = std::max(b.z2, p.dZ);
    }
    return b;
}

bool Meet(const TBox& a, const TBox& b, double m) {
    return !(a.x1 > b.x2 + m || b.x1 > a.x2 + m || a.y1 > b.y2 + m || b.y1 > a.y2 + m || a.z1 > b.z2 + m ||
             b.z1 > a.z2 + m);
}

bool IsNotShareEdge(const TMakePolyline& t, const TMakePolyline& u) {
    int same = 0;
    for (const TPointX& p : t.Points())
        for (const TPointX& q : u.Points())
            if (SamePoint(p, q)) {
                ++same;
                break;
            }
    return same < 2;
}

// A crossing of two chains of one face.
struct TInterData {
    const TAOxLineList* Line1 = nullptr;
    const TAOxLineList* Line2 = nullptr;
    int Idx1 = 0, Idx2 = 0;
    const TAOxLineList* Prev = nullptr;
    const TAOxLineList* Next = nullptr;
    TAOxPntData InterPnt;
    bool Used = false;
};

void CrossLines(const TAOxLineList& L1, const TAOxLineList& L2, std::vector<TInterData>& AList) {
    for (std::size_t i = 0; i < L1.size(); ++i)
        for (std::size_t j = 0; j < L2.size(); ++j) {
            const TAOxPntData &a0 = L1[i]->xPnt(0), &a1 = L1[i]->xPnt(1);
            const TAOxPntData &b0 = L2[j]->xPnt(0), &b1 = L2[j]->xPnt(1);
            if (a0.ComparePntData(b1) * a1.ComparePntData(b0) >= 1)
                continue;
            double dir = 0, dist = 0;
            nubDirectiond(1, a0.Fvl, a0.Fdh, a1.Fvl, a1.Fdh, &dir, &dist);
            if (!(dist > 0))
                continue;
            double u0 = 0, w0 = 0, u1 = 0, w1 = 0;
            nubXY2Lcld(1, a0.Fvl, a0.Fdh, dir, b0.Fvl, b0.Fdh, &u0, &w0);
            nubXY2Lcld(1, a0.Fvl, a0.Fdh, dir, b1.Fvl, b1.Fdh, &u1, &w1);
            if (w0 * w1 > 0)
                continue;
            TInterData d;
            d.Line1 = &L1;
            d.Line2 = &L2;
            d.Idx1 = static_cast<int>(i);
            d.Idx2 = static_cast<int>(j);
            TAOxPntData& p = d.InterPnt;
            if (w0 == w1) {
                p.DataCopy(b0);
            } else {
                p.Fvl = nubHDaiked(w0, b0.Fvl, w1, b1.Fvl, 0);
                p.Fdh = nubHDaiked(w0, b0.Fdh, w1, b1.Fdh, 0);
                p.FxPnt = aoInterPoint(w0, w1, 0, b0.FxPnt, b1.FxPnt);
                p.FvPnt = aoInterPoint(w0, w1, 0, b0.FvPnt, b1.FvPnt);
            }
            p.FvPos = -1;
            p.FvIdx = a0.FvIdx;
            p.FIsInterPnt = true;
            p.FIsInterArea = false;
            p.FIsOrderPnt = false;
            p.FIsDisablePnt = false;
            if (w0 < 0) {
                d.Prev = &L1;
                d.Next = &L2;
            } else {
                d.Prev = &L2;
                d.Next = &L1;
            }
            AList.push_back(d);
        }
}

} // namespace

// --- points ---

bool TAOxPntData::EqualPntData(const TPointX& APnt, double dEps) const {
    return Sq3(FxPnt, APnt) < dEps;
}

int TAOxPntData::ComparePntData(const TAOxPntData& APntData) const {
    if (FvIdx != APntData.FvIdx)
        return FvIdx < APntData.FvIdx ? -1 : 1;
    if (Fvl != APntData.Fvl)
        return Fvl < APntData.Fvl ? -1 : 1;
    return 0;
}

void TAOxPntData::DataCopy(const TAOxPntData& ASrc) {
    FxPnt = ASrc.FxPnt;
    FvPnt = ASrc.FvPnt;
    Fdh = ASrc.Fdh;
    Fvl = ASrc.Fvl;
    FvIdx = ASrc.FvIdx;
    FvPos = ASrc.FvPos;
    FIsInterPnt = ASrc.FIsInterPnt;
    FIsOrderPnt = ASrc.FIsOrderPnt;
    FIsDisablePnt = ASrc.FIsDisablePnt;
    FIsInterArea = ASrc.FIsInterArea;
    FSta = ASrc.FSta;
}

bool TAOxLineData::CalcOnLine(const TMakePolyline& AInside, const TMakePolyline& AOutSide) {
    if (!TAOClipInter3D::CalcOnQuad(FxPnt[0], Area, AInside, AOutSide) ||
        !TAOClipInter3D::CalcOnQuad(FxPnt[1], Area, AInside, AOutSide))
        return false;
    if (FxPnt[0].ComparePntData(FxPnt[1]) > 0)
        std::swap(FxPnt[0], FxPnt[1]);
    return true;
}

int TAOxPntList::AddPnt(const TAOxPntData& APnt) {
    if (!FList.empty() && FList.back()->EqualPntData(APnt.FxPnt, 2e-14))
        return Count() - 1;
    auto p = std::make_unique<TAOxPntData>();
    p->DataCopy(APnt);
    FList.push_back(std::move(p));
    return Count() - 1;
}

void TAOxPntList::SetDisablePnt(int st, int ed) {
    for (int i = std::max(st, 0); i <= ed && i < Count(); ++i)
        Items(i).FIsDisablePnt = true;
    if (ed >= 0 && ed < Count())
        Items(ed).FIsDisableToBegin = true;
}

bool TAOxPntList::SetIsDisablePnt(TAOxPntList& AList, TPointX& dTogetPnt) {
    bool r = false;
    for (int a = 0; a < Count(); ++a) {
        TAOxPntData& S = Items(a);
        if (S.IsDisablePnt())
            continue;
        for (int b = 0; b < AList.Count(); ++b) {
            TAOxPntData& T = AList.Items(b);
            if (Sq3(S.FxPnt, T.FxPnt) >= 4e-14)
                continue;
            T.FxPnt = S.FxPnt;
            if (T.IsDisablePnt()) {
                S.FIsDisablePnt = true;
                continue;
            }
            AList.SetDisablePnt(0, b - 1);
            S.FIsDisableToEnd = true;
            if (S.Fdh < T.Fdh)
                S.FIsOrderPnt = true;
            else
                T.FIsOrderPnt = true;
            S.FIsTogetEnd = true;
            T.FIsTogetBegin = true;
            S.FTogetPnt = T.FTogetPnt = S.FxPnt;
            dTogetPnt = S.FxPnt;
            r = true;
        }
    }
    return r;
}

// --- placing points ---

bool TAOClipInter3D::CalcOnQuad(TAOxPntData& X, int n, const TMakePolyline& AInside,
                                const TMakePolyline& AOutSide) {
    X.FvPos = -1;
    if (n < 0 || n + 1 >= AInside.Count() || n + 1 >= AOutSide.Count())
        return false;
    const TPointX& A = AInside.Points()[static_cast<std::size_t>(n)];
    const TPointX& B = AInside.Points()[static_cast<std::size_t>(n + 1)];
    const TPointX& C = AOutSide.Points()[static_cast<std::size_t>(n)];
    const TPointX& D = AOutSide.Points()[static_cast<std::size_t>(n + 1)];
    if (SamePoint(A, B) && SamePoint(C, D))
        return false;
    const TPointX& P0 = X.FxPnt;
    const double d1 = Offset(A, C, P0), d2 = Offset(B, D, P0);
    if (std::fabs(d1) < 2e-8 || std::fabs(d2) < 2e-8) {
        if (std::fabs(d1) < std::fabs(d2)) {
            X.FvPos = 0;
            X.FvPnt = A;
        } else {
            X.FvPos = 1;
            X.FvPnt = B;
        }
    } else {
        const double sigma = Offset(A, B, P0) >= 0 ? 1.0 : -1.0;
        TPointX si = A, so = C, ei = B, eo = D;
        TPointX P = Mid(si, ei), Q = Mid(so, eo);
        double w = Offset(P, Q, P0);
        // Halving ends within a few hundred steps in double precision.
        for (int it = 0; std::fabs(w) > 1e-9 && it < 200; ++it) {
            if (sigma * (w > 0 ? 1 : (w < 0 ? -1 : 0)) < 0) {
                si = P;
                so = Q;
            } else {
                ei = P;
                eo = Q;
            }
            P = Mid(si, ei);
            Q = Mid(so, eo);
            w = Offset(P, Q, P0);
            if (Sq3(P, A) < 1e-16 && Sq3(Q, C) < 1e-16) {
                X.FvPos = 0;
                break;
            }
            if (Sq3(P, B) < 1e-16 && Sq3(Q, D) < 1e-16) {
                X.FvPos = 1;
                break;
            }
        }
        X.FvPnt = X.FvPos == 0 ? A : X.FvPos == 1 ? B : P;
    }
    X.Fvl = std::fabs(Offset(A, C, P0));
    X.Fdh = std::fabs(X.FvPnt.dZ - P0.dZ);
    X.FvIdx = n;
    return true;
}

// --- a face ---

void TAOClipTinData::CalcOnLineAll() {
    std::vector<std::unique_ptr<TAOxLineData>> keep;
    for (auto& l : FxLineList)
        if (l->CalcOnLine(*FInSideLine, *FOutSideLine))
            keep.push_back(std::move(l));
    FxLineList.swap(keep);
}

void TAOClipTinData::SortLines() {
    std::stable_sort(FxLineList.begin(), FxLineList.end(),
                     [](const auto& a, const auto& b) { return a->xPnt(0).ComparePntData(b->xPnt(0)) < 0; });
}

void TAOClipTinData::TracePntList() {
    // Chains of the sorted segments.
    std::vector<TAOxLineList> chains;
    for (auto& l : FxLineList) {
        bool added = false;
        for (auto& c : chains)
            if (c.back()->xPnt(1).EqualPntData(l->xPnt(0).FxPnt)) {
                c.push_back(l.get());
                added = true;
                break;
            }
        if (!added)
            chains.push_back({l.get()});
    }
    std::stable_sort(chains.begin(), chains.end(), [](const TAOxLineList& a, const TAOxLineList& b) {
        const int c = a.front()->xPnt(0).ComparePntData(b.front()->xPnt(0));
        return c != 0 ? c < 0 : a.front()->xPnt(0).Fdh < b.front()->xPnt(0).Fdh;
    });
    FxPntList.Clear();
    if (chains.empty())
        return;
    std::vector<TInterData> inters;
    for (std::size_t i = 0; i < chains.size(); ++i)
        for (std::size_t j = i + 1; j < chains.size(); ++j)
            CrossLines(chains[i], chains[j], inters);
    const TAOxLineList* cur = &chains[0];
    int s = 0;
    std::size_t guard = 4 * FxLineList.size() + 4 * inters.size() + 8;
    while (guard-- > 0) {
        TInterData* found = nullptr;
        for (auto& d : inters)
            if (!d.Used && ((d.Line1 == cur && d.Idx1 >= s) || (d.Line2 == cur && d.Idx2 >= s))) {
                found = &d;
                break;
            }
        int e = static_cast<int>(cur->size()) - 1;
        if (found) {
            found->Used = true;
            cur = found->Prev;
            e = found->Prev == found->Line1 ? found->Idx1 : found->Idx2;
        }
        e = std::min(e, static_cast<int>(cur->size()) - 1);
        for (int k = std::max(s, 0); k <= e; ++k) {
            TAOxPntData p;
            p.DataCopy((*cur)[static_cast<std::size_t>(k)]->xPnt(0));
            if (found && k != 0)
                p.FIsInterArea = true;
            FxPntList.AddPnt(p);
        }
        if (found) {
            FxPntList.AddPnt(found->InterPnt);
            cur = found->Next;
            s = (found->Next == found->Line1 ? found->Idx1 : found->Idx2) + 1;
            continue;
        }
        const TAOxPntData& end = (*cur)[static_cast<std::size_t>(std::max(e, 0))]->xPnt(1);
        FxPntList.AddPnt(end);
        const TAOxLineList* next = nullptr;
        for (const auto& c : chains)
            if (c.front()->xPnt(0).ComparePntData(end) > 0) {
                next = &c;
                break;
            }
        if (!next)
            break;
        cur = next;
        s = 0;
    }
}

// --- the set of faces ---

int TAOClipInter3D::AddTin(const TMakePolyline& AInSide, const TMakePolyline& AOutSide,
                           const TPolylineList& ATin) {
    FList.push_back(std::make_unique<TAOClipTinData>(AInSide, AOutSide, ATin));
    return Count() - 1;
}

void TAOClipInter3D::CrossTinData(TAOClipTinData& F, TAOClipTinData& G) const {
    const TPolylineList& tf = F.Tin();
    const TPolylineList& tg = G.Tin();
    const int nf = tf.Count(), ng = tg.Count();
    if (nf == 0 || ng == 0)
        return;
    // Triangles whose boxes (grown by a margin far above the crossing
    // tolerance) miss cannot cross: only the others are tested, in the
    // plain search's order.
    const double m = 1e-7;
    std::vector<TBox> bg(static_cast<std::size_t>(ng));
    for (int u = 0; u < ng; ++u)
        bg[static_cast<std::size_t>(u)] = BoxOf(tg.Items(u));
    std::vector<int> order(static_cast<std::size_t>(ng));
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        return bg[static_cast<std::size_t>(a)].x1 < bg[static_cast<std::size_t>(b)].x1;
    });
    std::vector<double> x1s(static_cast<std::size_t>(ng));
    for (int k = 0; k < ng; ++k)
        x1s[static_cast<std::size_t>(k)] =
            bg[static_cast<std::size_t>(order[static_cast<std::size_t>(k)])].x1;
    std::vector<int> cand;
    for (int t = 0; t < nf; ++t) {
        const TMakePolyline& T = tf.Items(t);
        cand.clear();
        if (FPlain) {
            for (int u = 0; u < ng; ++u)
                cand.push_back(u);
        } else {
            const TBox bt = BoxOf(T);
            const auto end = std::upper_bound(x1s.begin(), x1s.end(), bt.x2 + m) - x1s.begin();
            for (std::ptrdiff_t k = 0; k < end; ++k) {
                const int u = order[static_cast<std::size_t>(k)];
                if (Meet(bt, bg[static_cast<std::size_t>(u)], m))
                    cand.push_back(u);
            }
            std::sort(cand.begin(), cand.end());
        }
        for (int u : cand) {
            const TMakePolyline& U = tg.Items(u);
            if (!IsNotShareEdge(T, U))
                continue;
            TPolylineList seg(true);
            if (!CrossTriangles(T, U, seg, 1e-13) || seg.Count() == 0)
                continue;
            const TMakePolyline& s = seg.Items(0);
            const auto add = [&](TAOClipTinData& face, int id, const TMakePolyline& tri) {
                auto l = std::make_unique<TAOxLineData>();
                l->xPnt(0).FxPnt = s.Points()[0];
                l->xPnt(1).FxPnt = s.Points()[1];
                l->TinID = id;
                l->Area = static_cast<int>(tri.Tag);
                face.xLineList().push_back(std::move(l));
            };
            add(F, t, T);
            add(G, u, U);
        }
    }
}

void TAOClipInter3D::Calc() {
    for (int i = 0; i < Count(); ++i)
        for (int j = i + 1; j < Count(); ++j)
            CrossTinData(Items(i), Items(j));
    for (int i = 0; i < Count(); ++i) {
        Items(i).CalcOnLineAll();
        Items(i).SortLines();
    }
    for (int i = 0; i < Count(); ++i)
        Items(i).TracePntList();
    for (int i = 0; i + 1 < Count(); ++i)
        for (int j = i + 1; j < Count(); ++j) {
            TPointX toget{0, 0, 0};
            if (Items(i).xPntList().SetIsDisablePnt(Items(j).xPntList(), toget) && j != i + 1) {
                TAOxPntList& mid = Items(j - 1).xPntList();
                mid.SetDisablePnt(0, mid.Count() - 1);
                if (mid.Count() > 0) {
                    mid.Items(0).FIsTogetBegin = true;
                    mid.Items(0).FIsTogetEnd = true;
                    mid.Items(0).FTogetPnt = toget;
                }
            }
        }
}

} // namespace kel
