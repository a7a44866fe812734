// Soil attribute areas: the polygons each soil material occupies in one
// section, built from the section's soil lines. A soil line separates its
// Upper material above from its Lower material below; the lines bordering
// one attribute are chained end to end, and chains above the attribute
// (roofs) are paired with chains below it (floors).
#include "engine/section/DosouList.h"
#include "platform/mathul/Mathul.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kel {

namespace {

constexpr double kNearTouch = 0.01;

bool ExactTouch(const TPointX& a, const TPointX& b) {
    const double dx = a.dX - b.dX, dy = a.dY - b.dY;
    return dx * dx + dy * dy < 1e-16;
}

double Distance(const TPointX& a, const TPointX& b) {
    double dir = 0, dist = 0;
    nubDirectiond(2, a.dX, a.dY, b.dX, b.dY, &dir, &dist);
    return dist;
}

double ChainHeight(const TMakePolyline& p) {
    double h = -std::numeric_limits<double>::infinity();
    for (const TPointX& q : p.Points())
        h = std::max(h, q.dX);
    return h;
}

// The chaining of soil lines around one attribute.
struct ChainSearch {
    const TAowDosouLineList& lines;
    const std::vector<int32_t>& L;
    std::vector<bool> used;

    // The next unused position touching P, and whether to reverse it.
    bool Next(int side, const TPointX& P, int32_t& pos, bool& reverse) const {
        reverse = false;
        for (size_t i = 0; i < L.size(); ++i) {
            if (used[i])
                continue;
            const TMakePolyline& s = lines.Items(L[i]).SoilLine();
            if (s.Count() > 0 && (ExactTouch(s.First(), P) || ExactTouch(s.Last(), P))) {
                pos = int32_t(i);
                return true;
            }
        }
        for (size_t i = 0; i < L.size(); ++i) {
            if (used[i])
                continue;
            const TMakePolyline& s = lines.Items(L[i]).SoilLine();
            if (s.Count() == 0)
                continue;
            const double d1 = Distance(s.First(), P), d2 = Distance(s.Last(), P);
            if (d1 <= kNearTouch || d2 <= kNearTouch) {
                pos = int32_t(i);
                reverse = d1 <= kNearTouch ? side == 0 : side == 1;
                return true;
            }
        }
        return false;
    }
};

} // namespace

void TAowDosouData::MakeArea() {
    MakeAttrList();
    FAttrArea.Clear();
    for (int32_t k = 0; k < int32_t(FAttrList.size()); ++k) {
        FAttrArea.AddArea();
        TAowAttrAreaData& a = FAttrArea.Items(k);
        a.AttrName = FAttrList[size_t(k)];
        FSoilLines.SearchAttrLine(a.AttrName, a.SoilLineIdx());
        MakeAttrLine(k, a.SoilLineIdx());
        MakeAttrAreaPoly(k);
    }
}

void TAowDosouData::MakeAttrList() {
    FAttrList.clear();
    auto add = [&](const std::string& n) {
        if (std::find(FAttrList.begin(), FAttrList.end(), n) == FAttrList.end())
            FAttrList.push_back(n);
    };
    for (int32_t i = 0; i < FSoilLines.Count(); ++i) {
        add(FSoilLines.Items(i).Upper);
        add(FSoilLines.Items(i).Lower);
    }
    auto it = std::find(FAttrList.begin(), FAttrList.end(), std::string(kGenkyouChikei));
    if (it != FAttrList.end())
        FAttrList.erase(it);
}

void TAowDosouData::MakeAttrLine(int32_t k, const std::vector<int32_t>& L) {
    TAowAttrAreaData& area = FAttrArea.Items(k);
    area.AttrLineList().Clear();
    if (FSoilLines.Count() == 0)
        return;
    const std::string& attr = area.AttrName;
    ChainSearch search{FSoilLines, L, std::vector<bool>(L.size(), false)};
    for (size_t i = 0; i < L.size(); ++i) {
        if (search.used[i])
            continue;
        const TAowDosouLine& start = FSoilLines.Items(L[i]);
        TAowAttrLineData& chain = area.AttrLineList().Items(area.AttrLineList().AddLine());
        TMakePolyline& c = chain.AttrLine();
        c.Assign(start.SoilLine());
        search.used[i] = true;
        bool allUpper = start.Upper == attr, allLower = start.Lower == attr;
        if (c.Count() == 0) {
            chain.IsAllUpper = allUpper;
            chain.IsAllLower = allLower;
            continue;
        }
        auto take = [&](int32_t pos) -> TMakePolyline {
            const TAowDosouLine& s = FSoilLines.Items(L[size_t(pos)]);
            search.used[size_t(pos)] = true;
            allUpper = allUpper && s.Upper == attr;
            allLower = allLower && s.Lower == attr;
            return s.SoilLine();
        };
        int32_t pos = -1;
        bool rev = false;
        TPointX P = c.First();
        while (search.Next(0, P, pos, rev)) {
            TMakePolyline copy = take(pos);
            if (ExactTouch(copy.First(), P) || rev)
                copy.Reverse();
            c.InsPoint(0, copy);
            P = copy.First();
        }
        P = start.SoilLine().Last();
        while (search.Next(1, P, pos, rev)) {
            TMakePolyline copy = take(pos);
            if (ExactTouch(copy.Last(), P) || rev)
                copy.Reverse();
            c.AddPoints(copy);
            P = copy.Last();
        }
        chain.IsAllUpper = allUpper;
        chain.IsAllLower = allLower;
    }
}

void TAowDosouData::MakeAttrAreaPoly(int32_t k) {
    TAowAttrAreaData& area = FAttrArea.Items(k);
    TAowAttrLineList& chains = area.AttrLineList();
    TPolylineList& polys = area.AttrAreaList();
    polys.Clear();
    std::vector<int32_t> floors, roofs;
    std::vector<bool> used(size_t(chains.Count()), false);
    for (int32_t i = 0; i < chains.Count(); ++i) {
        const TAowAttrLineData& c = chains.Items(i);
        if (c.IsAllUpper)
            floors.push_back(i);
        else if (c.IsAllLower)
            roofs.push_back(i);
        else {
            TMakePolyline& p = polys.Items(polys.Add());
            p.Assign(c.AttrLine());
            if (p.Count() > 0)
                p.AddPoint(p.First());
            used[size_t(i)] = true;
        }
    }
    if (floors.empty() && roofs.size() == 1) {
        const int32_t j = polys.Add();
        polys.Items(j).Assign(chains.Items(roofs[0]).AttrLine());
        used[size_t(roofs[0])] = true;
        CloseToBottom(k, j);
        area.SetValidAttrArea(CheckCrossArea(k));
        return;
    }
    if (floors.size() > roofs.size()) {
        area.SetValidAttrArea(false);
        return;
    }
    for (int32_t f : floors) {
        if (used[size_t(f)])
            continue;
        const double hf = ChainHeight(chains.Items(f).AttrLine());
        int32_t best = -1;
        double bestD = 0;
        for (int32_t r : roofs) {
            if (used[size_t(r)])
                continue;
            const double d = std::fabs(ChainHeight(chains.Items(r).AttrLine()) - hf);
            if (best < 0 || d < bestD) {
                best = r;
                bestD = d;
            }
        }
        if (best < 0)
            continue;
        const TMakePolyline& R = chains.Items(best).AttrLine();
        TMakePolyline& p = polys.Items(polys.Add());
        p.Assign(R);
        p.AddPoints(chains.Items(f).AttrLine(), -1, -1, true);
        if (R.Count() > 0)
            p.AddPoint(R.First());
        used[size_t(f)] = used[size_t(best)] = true;
    }
    if (floors.size() < roofs.size() && std::find(used.begin(), used.end(), false) != used.end()) {
        for (int32_t r : roofs) {
            if (used[size_t(r)])
                continue;
            const int32_t j = polys.Add();
            polys.Items(j).Assign(chains.Items(r).AttrLine());
            used[size_t(r)] = true;
            CloseToBottom(k, j);
            break;
        }
    }
    area.SetValidAttrArea(CheckCrossArea(k));
}

void TAowDosouData::CloseToBottom(int32_t k, int32_t j) {
    TMakePolyline& p = FAttrArea.Items(k).AttrAreaList().Items(j);
    if (p.Count() == 0)
        return;
    // The bottom of the lowest layer is -100.0 while the whole station lies
    // above it; deeper data close 100 m below their lowest point, so that
    // the polygon never cuts through a layer.
    double low = std::numeric_limits<double>::infinity();
    for (const TPointX& q : FGenLine.Points())
        low = std::min(low, q.dX);
    for (int32_t i = 0; i < FSoilLines.Count(); ++i)
        for (const TPointX& q : FSoilLines.Items(i).SoilLine().Points())
            low = std::min(low, q.dX);
    const double bottom = low > -100.0 ? -100.0 : low - 100.0;
    const TPointX first = p.First(), last = p.Last();
    p.AddPoint(TPointX{bottom, last.dY, last.dZ});
    p.AddPoint(TPointX{bottom, first.dY, first.dZ});
    p.AddPoint(first);
}

bool TAowDosouData::CheckCrossArea(int32_t k) {
    TPolylineList& polys = FAttrArea.Items(k).AttrAreaList();
    const int32_t n = polys.Count();
    if (n <= 1)
        return true;
    std::vector<bool> marked(size_t(n), false);
    for (int32_t a = 0; a < n; ++a)
        for (int32_t b = 0; b < n; ++b) {
            if (a == b || (marked[size_t(a)] && marked[size_t(b)]))
                continue;
            if (polys.Items(a).CrossTest(polys.Items(b), false, false))
                marked[size_t(a)] = marked[size_t(b)] = true;
        }
    bool any = false;
    for (int32_t i = n - 1; i >= 0; --i)
        if (marked[size_t(i)]) {
            polys.Delete(i);
            any = true;
        }
    return !any;
}

} // namespace kel
