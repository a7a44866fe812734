/*
 * Finds where a polyline crosses itself in plan and prepares a height transition around each
 * crossing. TAOClipInter2D::Calc drives it: SelfCrossPoints delivers the points with their segment
 * pairs, and T2dXPntList turns them into records holding the height of both passes. The list is
 * then sorted, thinned out and given transition points at a set length along the line. That order
 * matters, because thinning compares a record only with the last one kept, and the final step
 * treats list neighbours as neighbours on the line.
 */
#include "viewer/tinclip/OrvODNClipInter2D.h"

#include "platform/mathul/Mathul.h"
#include "viewer/tinclip/BezierPoints.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kel {

namespace {

// Length in plan; differences in height do not count.
double D2(const TPointX& a, const TPointX& b) {
    return std::hypot(a.dX - b.dX, a.dY - b.dY);
}

std::string Fixed8(double v) {
    char b[64];
    std::snprintf(b, sizeof b, "%.8f", v);
    return b;
}

} // namespace

std::string T2dXRoundData::DebugText() {
    return "idx,Pos,dLen,xLen,dx,dy,dz";
}

std::string T2dXRoundData::DebugTextStr() const {
    const int t = GetPosType();
    const char* pos = t == 0 ? "begin" : t == 1 ? "End" : "middle";
    return std::to_string(idx) + "," + pos + "," + Fixed8(dLen) + "," + Fixed8(xLen) + "," + Fixed8(xPnt.dX) +
           "," + Fixed8(xPnt.dY) + "," + Fixed8(xPnt.dZ);
}

std::string T2dXPntData::DebugText() {
    return "idx,Len,dz,idx,Len,dz,dx,dy";
}

std::string T2dXPntData::DebugTextStr() const {
    std::string r;
    for (int se = 0; se < 2; ++se)
        r += std::to_string(Fidx[static_cast<std::size_t>(se)]) + "," +
             Fixed8(FLen[static_cast<std::size_t>(se)]) + "," + Fixed8(Fdz[static_cast<std::size_t>(se)]) +
             ",";
    return r + Fixed8(Fdx) + "," + Fixed8(Fdy);
}

std::string TAOClipInter2D::SaveToFile(const std::string&) const {
    return {};
}

// Sweeps over bounding boxes so that only segments close to each other get the costly pair test.
// Entry k of both index lists belongs to point k of the result.
TMakePolyline SelfCrossPoints(const TMakePolyline& APoly, TCrossIndex& AIndex) {
    AIndex[0].clear();
    AIndex[1].clear();
    const auto& P = APoly.Points();
    const int n = APoly.Count();
    TMakePolyline r;
    // Fewer than three segments contain no two that are not adjacent.
    if (n < 4)
        return r;
    const int segs = n - 1;
    struct Box {
        double x1, y1, x2, y2;
        int i;
    };
    std::vector<Box> boxes;
    boxes.reserve(static_cast<std::size_t>(segs));
    bool finite = true;
    for (int i = 0; i < segs; ++i) {
        const TPointX &a = P[static_cast<std::size_t>(i)], &b = P[static_cast<std::size_t>(i + 1)];
        finite = finite && std::isfinite(a.dX) && std::isfinite(a.dY) && std::isfinite(b.dX) &&
                 std::isfinite(b.dY);
        boxes.push_back(
            {std::min(a.dX, b.dX), std::min(a.dY, b.dY), std::max(a.dX, b.dX), std::max(a.dY, b.dY), i});
    }
    // NaN would break the ordering that the sort below depends on, so such input takes the plain
    // search.
    if (!finite)
        return APoly.CrossPoint(AIndex);
    // The pair test rejects bounds farther apart than its own tolerance;
    // this margin is far above it.
    const double m = 1e-6;
    std::sort(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) { return a.x1 < b.x1; });
    std::vector<std::pair<int, int>> pairs;
    // Boxes are sorted by left edge, so the inner loop can stop at the first one that starts
    // beyond the right edge of box p.
    for (std::size_t p = 0; p < boxes.size(); ++p)
        for (std::size_t q = p + 1; q < boxes.size() && boxes[q].x1 <= boxes[p].x2 + m; ++q) {
            if (boxes[q].y1 > boxes[p].y2 + m || boxes[p].y1 > boxes[q].y2 + m)
                continue;
            const int i = std::min(boxes[p].i, boxes[q].i), j = std::max(boxes[p].i, boxes[q].i);
            // Adjacent segments share a vertex and would always meet there.
            if (j >= i + 2)
                pairs.emplace_back(i, j);
        }
    // Restores an order along the line that is independent of the sweep, for example (0,5), (0,3),
    // (2,4). Points are appended in this order.
    std::sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : a.second > b.second;
    });
    // A pair whose first start meets the second end in plan is skipped by
    // the two-segment test below as a closing pair; such (rare) pairs away
    // from the real closing pair are left to the plain search.
    for (const auto& [i, j] : pairs)
        if (!(i == 0 && j == n - 2) &&
            SamePoint2D(P[static_cast<std::size_t>(i)], P[static_cast<std::size_t>(j + 1)]))
            return APoly.CrossPoint(AIndex);
    for (const auto& [i, j] : pairs) {
        // The plain search's own pair test, run on the two segments alone.
        TMakePolyline two;
        // Four points make three segments; the middle one merely connects, and only the outer two
        // are not adjacent. The indexes found for this small line are meaningless for APoly, so i
        // and j are recorded instead.
        two.Points() = {P[static_cast<std::size_t>(i)], P[static_cast<std::size_t>(i + 1)],
                        P[static_cast<std::size_t>(j)], P[static_cast<std::size_t>(j + 1)]};
        TCrossIndex one;
        const TMakePolyline c = two.CrossPoint(one);
        if (c.Count() == 0)
            continue;
        r.Points().push_back(c.Points()[0]);
        AIndex[0].push_back(i);
        AIndex[1].push_back(j);
    }
    TMakePolyline::CrossPoly_ZahyoCheck(r, AIndex);
    return r;
}

// --- one crossing ---

TPointX T2dXPntData::PntX(TaoInterHeightMode AHeightMode) const {
    double z = 0;
    switch (AHeightMode) {
    case ihmDiv:
        z = (Fdz[0] + Fdz[1]) * 0.5;
        break;
    case ihmBegin:
        z = Fdz[0];
        break;
    case ihmEnd:
        z = Fdz[1];
        break;
    case ihmHi:
    case ihmLow:
        z = Fdz[static_cast<std::size_t>(HiLow(AHeightMode))];
        break;
    default:
        break;
    }
    return TPointX{Fdx, Fdy, z};
}

// Index of the pass that supplies the height. With heights 5 and 3, ihmHi gives 0 and ihmLow gives
// 1; with equal heights ihmHi gives 1 and ihmLow gives 0.
int T2dXPntData::HiLow(TaoInterHeightMode AHeightMode) const {
    return (Fdz[0] > Fdz[1]) != (AHeightMode == ihmHi) ? 1 : 0;
}

// Walks from the crossing along the line, back on the first pass and forward on the second, and
// sets a point where FRoundLen is used up or the line ends.
void T2dXPntData::GetRoundPos(const TMakePolyline& APoly, double ALen, TaoInterHeightMode AHeightMode) {
    FData[0].InitData();
    FData[1].InitData();
    if (AHeightMode == ihmHi || AHeightMode == ihmLow)
        AHeightMode = HiLow(AHeightMode) == 1 ? ihmEnd : ihmBegin;
    if (AHeightMode == ihmNone)
        return;
    FRoundLen = AHeightMode == ihmDiv || AHeightMode == ihmDivFact ? ALen * 0.5 : ALen;
    // The pass whose height is not chosen gets the transition: ihmEnd keeps the second height, so
    // the first pass is adapted. ihmDiv adapts both, each over half the length.
    bool pass[2] = {AHeightMode == ihmDiv || AHeightMode == ihmEnd,
                    AHeightMode == ihmDiv || AHeightMode == ihmBegin};
    const int cnt = APoly.Count();
    for (int se = 0; se < 2; ++se) {
        if (!pass[se] || cnt < 2)
            continue;
        const int step = se == 0 ? -1 : 1;
        const int last = se == 0 ? 0 : cnt - 1;
        int n = se == 0 ? Fidx[0] : Fidx[1] + 1;
        n = std::clamp(n, 0, cnt - 1);
        TPointX cur{Fdx, Fdy, Fdz[static_cast<std::size_t>(se)]};
        double a = 0, c = 0;
        bool atEnd = false;
        for (;;) {
            const TPointX& v = APoly.Points()[static_cast<std::size_t>(n)];
            c = D2(cur, v);
            // With a length of 5 and legs of 3 and 4, the first leg is used up (a = 3) and the
            // point falls 2 into the second.
            if (FRoundLen <= a + c)
                break;
            cur = v;
            a += c;
            if (n == last) {
                atEnd = true;
                break;
            }
            n += step;
        }
        const TPointX& v = APoly.Points()[static_cast<std::size_t>(n)];
        const double e = std::clamp(FRoundLen - a, 0.0, c);
        T2dXRoundData& d = FData[static_cast<std::size_t>(se)];
        d.xPnt = atEnd ? v : (c > 0 ? aoInterPoint(0, c, e, cur, v) : cur);
        // On either side idx is the vertex that follows the point in line direction, so the point
        // lies between idx - 1 and idx, and xLen is measured from idx - 1.
        d.idx = se == 0 ? n + 1 : n;
        d.dLen = c;
        const int prev = std::clamp(d.idx - 1, 0, cnt - 1);
        d.xLen = D2(APoly.Points()[static_cast<std::size_t>(prev)], d.xPnt);
        d.xPos = -1;
    }
}

// Meant to be called leg by leg outwards from the crossing: xLen carries the distance covered so
// far and must start at 0.
void T2dXPntData::CalcRoundHeight(int se, const TPointX& p1, const TPointX& p2, double& xLen,
                                  double& dz) const {
    xLen += D2(p1, p2);
    const TPointX c = PntX();
    dz = nubHDaiked(0, c.dZ, FRoundLen, Data(se).xPnt.dZ, xLen);
}

// --- the crossing list ---

int T2dXPntList::AddData(const TMakePolyline& APoly, int idx1, int idx2, const TPointX& dPnt) {
    auto d = std::make_unique<T2dXPntData>();
    d->FHeightMode = FHeightMode;
    d->Fidx = {idx1, idx2};
    d->Fdx = dPnt.dX;
    d->Fdy = dPnt.dY;
    const auto& P = APoly.Points();
    for (int se = 0; se < 2; ++se) {
        const int k = d->Fidx[static_cast<std::size_t>(se)];
        const TPointX& p = P.at(static_cast<std::size_t>(k));
        const TPointX& q = P.at(static_cast<std::size_t>(k + 1));
        const double l = D2(p, q);
        d->FLen[static_cast<std::size_t>(se)] = D2(p, dPnt);
        // Height of this pass at the crossing, interpolated in plan: from 10 to 20 over a length
        // of 8, a crossing at 2 gets 12.5. A segment of no length has no slope and keeps its start
        // height.
        d->Fdz[static_cast<std::size_t>(se)] =
            l > 0 ? nubHDaiked(0, p.dZ, l, q.dZ, d->FLen[static_cast<std::size_t>(se)]) : p.dZ;
    }
    double t = 0;
    TPointX prev = dPnt;
    for (int k = idx1 + 1; k <= idx2 - 1; ++k) {
        const TPointX& v = P.at(static_cast<std::size_t>(k));
        const double l = D2(prev, v);
        t += l * l;
        prev = v;
    }
    if (idx2 > idx1 + 1) {
        const double l = D2(prev, dPnt);
        t += l * l;
    }
    d->FTrimLen = t;
    FList.push_back(std::move(d));
    return Count() - 1;
}

void T2dXPntList::SortList() {
    std::stable_sort(FList.begin(), FList.end(), [](const auto& a, const auto& b) {
        return a->Fidx[0] != b->Fidx[0] ? a->Fidx[0] < b->Fidx[0] : a->FLen[0] < b->FLen[0];
    });
}

// Needs the sorted list. Drops crossings that begin inside the loop of the last one kept: if that
// one joins segments 2 and 7, a crossing of 4 and 9 goes, and one starting on 7 stays only from
// the second pass onwards.
void T2dXPntList::ChkEnabled() {
    std::vector<std::unique_ptr<T2dXPntData>> keep;
    const T2dXPntData* R = nullptr;
    for (auto& x : FList) {
        if (R && ((x->Fidx[0] >= R->Fidx[0] && x->Fidx[0] < R->Fidx[1]) ||
                  (x->Fidx[0] == R->Fidx[1] && x->FLen[0] < R->FLen[1])))
            continue;
        // FTrimLen is a sum of squared legs, so the limit is squared too: two legs of 0.00005 give
        // 5e-9 and the loop is dropped.
        if (x->FTrimLen <= 1e-8)
            continue;
        // Only kept records move R on. The pointer stays good after the move, which transfers
        // ownership but not the object.
        R = x.get();
        keep.push_back(std::move(x));
    }
    FList.swap(keep);
}

void T2dXPntList::GetRoundPos(const TMakePolyline& APoly, double ALen, TaoInterHeightMode AHeightMode) {
    for (auto& d : FList)
        d->GetRoundPos(APoly, ALen, AHeightMode);
    const auto& V = APoly.Points();
    for (int i = 0; i + 1 < Count(); ++i) {
        T2dXPntData& X = Items(i);
        T2dXPntData& Y = Items(i + 1);
        T2dXRoundData& A = X.Data(1);
        T2dXRoundData& B = Y.Data(0);
        if (A.idx < 0 || B.idx < 0)
            continue;
        // The transition after X reaches past the one before Y. On a shared segment, the point
        // nearer to the segment's end is the later one.
        const bool overlap =
            A.idx > B.idx || (A.idx == B.idx && D2(A.xPnt, V.at(static_cast<std::size_t>(A.idx))) <=
                                                    D2(B.xPnt, V.at(static_cast<std::size_t>(A.idx))));
        if (!overlap)
            continue;
        const TPointX P = X.PntX(AHeightMode), Q = Y.PntX(AHeightMode);
        const int k1 = X.Fidx[1] + 1, k2 = Y.Fidx[0];
        // Path positions of the vertices k1..k2 from P.
        std::vector<double> pos;
        TPointX prev = P;
        double acc = 0;
        // When both crossings lie on the same segment, k1 exceeds k2, pos stays empty and the path
        // is the straight line from P to Q.
        for (int k = k1; k <= k2; ++k) {
            acc += D2(prev, V.at(static_cast<std::size_t>(k)));
            pos.push_back(acc);
            prev = V.at(static_cast<std::size_t>(k));
        }
        const double L = acc + D2(prev, Q);
        // Distance from P along the line to a transition point; before the first vertex it is
        // measured straight from P.
        const auto along = [&](const T2dXRoundData& E) {
            const int k = std::min(E.idx - 1, k2);
            if (k < k1)
                return D2(P, E.xPnt);
            return pos[static_cast<std::size_t>(k - k1)] + D2(V.at(static_cast<std::size_t>(k)), E.xPnt);
        };
        const double sA = along(A), sB = along(B);
        // Overlapping transitions become one ramp from P to Q. With heights 10 and 20 over L = 8,
        // positions 6 and 2 get 17.5 and 12.5.
        if (L > 0) {
            A.xPnt.dZ = P.dZ + (Q.dZ - P.dZ) * sA / L;
            B.xPnt.dZ = P.dZ + (Q.dZ - P.dZ) * sB / L;
        }
        // After the swap below, this puts A on P and B on Q, the crossings themselves. An L of 0
        // ends up here too.
        if (sA >= L || sB >= L) {
            A.xPnt = Q;
            B.xPnt = P;
        }
        // A lay beyond B; exchanging them puts the points back in line order.
        std::swap(A.xPnt, B.xPnt);
        std::swap(A.idx, B.idx);
    }
}

// --- the search ---

bool TAOClipInter2D::Calc(const TMakePolyline& AInPoly, const TMakePolyline& AOutPoly,
                          const std::vector<int>& AInterIdx) {
    // Only the addresses are kept, so the arguments must outlive any use of these members.
    FInPoly = &AInPoly;
    FOutPoly = &AOutPoly;
    FInterIdx = &AInterIdx;
    FxPntList.Clear();
    // Set before AddData, which copies the mode into each record.
    FxPntList.FHeightMode = FHeightMode;
    TCrossIndex index;
    const TMakePolyline cross = SelfCrossPoints(AOutPoly, index);
    for (int k = 0; k < cross.Count(); ++k)
        FxPntList.AddData(AOutPoly, index[0][static_cast<std::size_t>(k)],
                          index[1][static_cast<std::size_t>(k)], cross.Points()[static_cast<std::size_t>(k)]);
    FxPntList.SortList();
    FxPntList.ChkEnabled();
    FxPntList.GetRoundPos(AOutPoly, FRoundLen, FHeightMode);
    return FxPntList.Count() > 0;
}

} // namespace kel
