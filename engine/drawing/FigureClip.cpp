#include "engine/drawing/FigureClip.h"

#include "engine/drawing/internal/PlaneLines.h"
#include "platform/sys/KelError.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace kel {

namespace {
using namespace planelines;

// Vertices of one cut segment ordered by distance along it: distances
// within 0.5e-6 share a key, and a vertex within 1e-8 of one already at
// that key merges with it.
class TClipVertexOrder {
public:
    struct Item {
        double x, y, z, len;
    };
    void Add(double x, double y, double z, double len) {
        auto it = std::lower_bound(FNodes.begin(), FNodes.end(), len - 0.5e-6,
                                   [](const Node& n, double v) { return n.key <= v; });
        if (it != FNodes.end() && std::fabs(it->key - len) < 0.5e-6) {
            for (const Item& e : it->items)
                if (std::fabs(e.x - x) < 1e-8 && std::fabs(e.y - y) < 1e-8 && std::fabs(e.z - z) < 1e-8)
                    return;
            it->items.push_back({x, y, z, len});
            return;
        }
        it = std::lower_bound(FNodes.begin(), FNodes.end(), len,
                              [](const Node& n, double v) { return n.key < v; });
        FNodes.insert(it, Node{len, {{x, y, z, len}}});
    }
    std::vector<Item> List() const {
        std::vector<Item> out;
        for (const Node& n : FNodes)
            out.insert(out.end(), n.items.begin(), n.items.end());
        return out;
    }

private:
    struct Node {
        double key;
        std::vector<Item> items;
    };
    std::vector<Node> FNodes;
};
} // namespace

void FreePolylineArray(TMakePolyLineDynArray& arr) noexcept {
    for (auto* p : arr)
        delete p;
    arr.clear();
}

bool SamePointXY(double x1, double y1, double x2, double y2) noexcept {
    return std::fabs(x1 - x2) < 1e-8 && std::fabs(y1 - y2) < 1e-8;
}

namespace figureclip {
TMakePolyline ClosedCopy(const TMakePolyline& p) {
    TMakePolyline c(p);
    c.CheckMode = mdpNone;
    if (c.Count() > 0 && !(c.First() == c.Last()))
        c.AddPoint(c.First());
    return c;
}

void DropClosingPoint(TMakePolyline& p) {
    if (p.Count() > 1 && p.First() == p.Last())
        p.DeleteLast();
}

void CleanChains(TPolylineList& chains, const TMakePolyline& a) {
    JoinPolylineChains(chains);
    for (int i = chains.Count() - 1; i >= 0; --i)
        if (PolylineOnPolygonEdge(a, chains[i]))
            chains.Delete(i);
    for (int i = 0; i < chains.Count(); ++i) {
        TMakePolyline& c = chains[i];
        DropClosingPoint(c);
        if (c.Count() > 2)
            RemovePolygonSpikes(c);
    }
}

void SegmentByClosedPolygon(const TMakePolyline& polygon, const TPointX& p1, const TPointX& p2,
                            bool keepInside, bool withZ, TFloatLineZAry& out) {
    out.clear();
    if (withZ && p1 == p2)
        return;
    TMakePolyline seg;
    seg.AddPoint(p1.dX, p1.dY, 0);
    seg.AddPoint(p2.dX, p2.dY, 0);
    TCrossIndex idx;
    TMakePolyline cross;
    seg.CrossPoint(polygon, cross, idx);
    if (cross.Count() == 0) {
        const bool in = polygon.PtInPolygon(p1, 1e-8) && polygon.PtInPolygon(p2, 1e-8);
        if (in == keepInside)
            out.push_back({withZ ? p1 : TPointX{p1.dX, p1.dY, 0}, withZ ? p2 : TPointX{p2.dX, p2.dY, 0}});
        return;
    }
    const double dir = Direction(p1.dX, p1.dY, p2.dX, p2.dY);
    const double L = std::hypot(p2.dX - p1.dX, p2.dY - p1.dY);
    const double c = std::cos(dir), s = std::sin(dir);
    TClipVertexOrder order;
    const double z1 = withZ ? p1.dZ : 0, z2 = withZ ? p2.dZ : 0;
    order.Add(p1.dX, p1.dY, z1, 0);
    order.Add(p2.dX, p2.dY, z2, L);
    for (const TPointX& q : cross.Points()) {
        const double len = (q.dX - p1.dX) * c + (q.dY - p1.dY) * s;
        if (!withZ) {
            order.Add(q.dX, q.dY, 0, len);
        } else if (L != 0) {
            order.Add(q.dX, q.dY, z1 + (z2 - z1) / L * len, len);
        } else {
            order.Add(q.dX, q.dY, z1, len);
            order.Add(q.dX, q.dY, z2, len);
        }
    }
    const auto list = order.List();
    for (size_t i = 0; i + 1 < list.size(); ++i) {
        const auto& a = list[i];
        const auto& b = list[i + 1];
        if (polygon.PtInPolygon((a.x + b.x) / 2, (a.y + b.y) / 2, 1e-8) == keepInside)
            out.push_back({{a.x, a.y, a.z}, {b.x, b.y, b.z}});
    }
}
} // namespace figureclip

using namespace figureclip;

void ClipSegmentByPolygon(const TMakePolyline& polygon, const TFloatLine& seg, bool keepInside,
                          TFloatLineAry& out) {
    out.clear();
    TFloatLineZAry pieces;
    SegmentByClosedPolygon(ClosedCopy(polygon), {seg.sx, seg.sy, 0}, {seg.ex, seg.ey, 0}, keepInside, false,
                           pieces);
    for (const auto& p : pieces)
        out.push_back({p.stPnt.dX, p.stPnt.dY, p.edPnt.dX, p.edPnt.dY});
}

void ClipSegmentByPolygonZ(const TMakePolyline& polygon, const TPointX& p1, const TPointX& p2,
                           bool keepInside, TFloatLineZAry& out) {
    SegmentByClosedPolygon(ClosedCopy(polygon), p1, p2, keepInside, true, out);
}

namespace {
bool PolylineByClosedPolygon(const TMakePolyline& polygon, const TMakePolyline& line, bool keepInside,
                             TMakePolyLineDynArray& out) {
    if (line.Count() < 2)
        return false;
    bool any = false;
    TFloatLineZAry pieces;
    try {
        for (int i = 0; i + 1 < line.Count(); ++i) {
            SegmentByClosedPolygon(polygon, line.Points()[static_cast<size_t>(i)],
                                   line.Points()[static_cast<size_t>(i + 1)], keepInside, true, pieces);
            for (const auto& pc : pieces) {
                any = true;
                if (!out.empty() && out.back()->Count() > 0 && pc.stPnt == out.back()->Last()) {
                    out.back()->AddPoint(pc.edPnt);
                    continue;
                }
                auto part = std::make_unique<TMakePolyline>();
                part->AddPoint(pc.stPnt);
                part->AddPoint(pc.edPnt);
                out.push_back(part.release());
            }
        }
    } catch (...) {
        FreePolylineArray(out);
        throw;
    }
    return any;
}
} // namespace

bool ClipPolylineByPolygon(const TMakePolyline& polygon, const TMakePolyline& line, bool keepInside,
                           TMakePolyLineDynArray& out) {
    FreePolylineArray(out);
    return PolylineByClosedPolygon(ClosedCopy(polygon), line, keepInside, out);
}

bool ClipPolylineByPolygons(const std::vector<const TMakePolyline*>& polygons, const TMakePolyline& line,
                            bool keepInside, TMakePolyLineDynArray& out) {
    FreePolylineArray(out);
    TPolylineList work;
    work.Insert(0, line);
    TPolylineList collected;
    bool any = false;
    for (const TMakePolyline* poly : polygons) {
        if (!poly)
            continue;
        const TMakePolyline closed = ClosedCopy(*poly);
        collected.Clear();
        for (int i = 0; i < work.Count(); ++i) {
            TMakePolyLineDynArray parts;
            any |= PolylineByClosedPolygon(closed, work[i], keepInside, parts);
            for (auto*& p : parts) {
                collected.Add_NoCopy(p);
                p = nullptr;
            }
        }
        if (!keepInside) {
            work.Clear();
            work.AddLines(&collected);
        }
    }
    out = collected.MakeDynArray(false);
    return any;
}

bool PolygonInPolygon(const TMakePolyline& a, const TMakePolyline& b) {
    for (const auto& p : b.Points())
        if (!a.PtInPolygon(p, 1e-8))
            return false;
    for (const auto& p : a.Points())
        if (b.PtInPolygon(p, 1e-8))
            return false;
    // Every edge of both rings, the closing ones included.
    for (int i = 0; i < a.Count(); ++i)
        for (int j = 0; j < b.Count(); ++j)
            if (FloatLinesCross(a.GetLine(i), b.GetLine(j)))
                return false;
    return true;
}

bool PolylineOnPolygonEdge(const TMakePolyline& a, const TMakePolyline& line) {
    for (int i = 0; i + 1 < a.Count(); ++i) {
        const TPointX& s = a.Points()[static_cast<size_t>(i)];
        const TPointX& e = a.Points()[static_cast<size_t>(i + 1)];
        bool all = true;
        for (const auto& p : line.Points()) {
            TFloatPoint foot, off;
            const double t = PerpendicularFoot({s.dX, s.dY}, {e.dX, e.dY}, {p.dX, p.dY}, foot, off);
            if (t < -1e-8 || t > 1 + 1e-8 || std::hypot(p.dX - foot.x, p.dY - foot.y) >= 1e-8) {
                all = false;
                break;
            }
        }
        if (all)
            return true;
    }
    return false;
}

bool RemovePolygonSpikes(TMakePolyline& ring) {
    if (ring.Count() == 0)
        return false;
    DropClosingPoint(ring);
    if (ring.Count() == 0)
        return true;
    bool removed = false;
    if (ring.Count() >= 2 && ring.GetPoint(1) == ring.Last()) {
        ring.DelPoint(0, 1);
        removed = true;
    }
    DropClosingPoint(ring);
    if (ring.Count() > 0)
        ring.Points().push_back(ring.First());
    for (int i = 1; i < ring.Count() - 1;) {
        if (ring.GetPoint(i - 1) == ring.GetPoint(i + 1)) {
            ring.DelPoint(i - 1, 2);
            removed = true;
            i = std::max(1, i - 1);
        } else {
            ++i;
        }
    }
    DropClosingPoint(ring);
    return removed;
}

void JoinPolylineChains(TPolylineList& list) {
    auto open = [](const TMakePolyline& p) {
        return p.Count() > 0 && !SamePointXY(p.First().dX, p.First().dY, p.Last().dX, p.Last().dY);
    };
    auto same = [](const TPointX& a, const TPointX& b) { return SamePointXY(a.dX, a.dY, b.dX, b.dY); };
    for (bool joined = true; joined;) {
        joined = false;
        for (int i = 0; i < list.Count(); ++i) {
            TMakePolyline& a = list[i];
            if (!open(a))
                continue;
            for (int j = i + 1; j < list.Count(); ++j) {
                TMakePolyline& b = list[j];
                if (!open(b) || !open(a))
                    continue;
                const int nb = b.Count();
                if (same(a.Last(), b.First())) {
                    a.AddPoints(b, 1, nb - 1, false);
                } else if (same(a.Last(), b.Last())) {
                    a.AddPoints(b, 0, nb - 2, true);
                } else if (same(a.First(), b.First())) {
                    a.Reverse();
                    a.AddPoints(b, 1, nb - 1, false);
                } else if (same(a.First(), b.Last())) {
                    a.Reverse();
                    a.AddPoints(b, 0, nb - 2, true);
                } else {
                    continue;
                }
                b.Clear();
                joined = true;
            }
        }
    }
    for (int i = list.Count() - 1; i >= 0; --i) {
        if (list[i].Count() == 0)
            list.Delete(i);
        else
            list[i].Optimization(1e-8);
    }
    list.AdjustCapacity();
}

bool ClipPolygonByPolygon(const TMakePolyline& a0, const TMakePolyline& b0, bool keepInside,
                          TMakePolyLineDynArray& out) {
    FreePolylineArray(out);
    const TMakePolyline a = ClosedCopy(a0), b = ClosedCopy(b0);
    auto push = [&](const TMakePolyline& p) { out.push_back(new TMakePolyline(p)); };
    if (PolygonInPolygon(a, b)) {
        if (keepInside)
            push(b);
        return true;
    }
    if (PolygonInPolygon(b, a)) {
        // The copy alone: running the edge cuts too would hand the caller the
        // same ring a second time.
        push(keepInside ? a : b);
        return true;
    }
    TPolylineList chains;
    TFloatLineZAry pieces;
    auto collect = [&](const TMakePolyline& edges, const TMakePolyline& by, bool keep) {
        for (int i = 0; i + 1 < edges.Count(); ++i) {
            const TPointX& p = edges.Points()[static_cast<size_t>(i)];
            const TPointX& q = edges.Points()[static_cast<size_t>(i + 1)];
            SegmentByClosedPolygon(by, {p.dX, p.dY, 0}, {q.dX, q.dY, 0}, keep, false, pieces);
            for (const auto& pc : pieces) {
                TMakePolyline& c = chains[chains.Add()];
                c.AddPoint(pc.stPnt);
                c.AddPoint(pc.edPnt);
            }
        }
    };
    collect(b, a, keepInside);
    collect(a, b, true);
    if (chains.Count() == 0)
        return false;
    CleanChains(chains, a);
    bool result = false;
    for (int i = 0; i < chains.Count(); ++i) {
        const TMakePolyline& c = chains[i];
        if (c.Count() > 2) {
            push(c);
            result = true;
        }
    }
    return result;
}

// --- rectangles --------------------------------------------------------------

void FloatRectToClpAry(const TFloatRect& r, TFloatPoint* dst, int dstCount) {
    if (!dst || dstCount < 5)
        throw EKelError("ERROR: FloatRectToClpAry");
    dst[0] = {r.Left, r.Top};
    dst[1] = {r.Left, r.Bottom};
    dst[2] = {r.Right, r.Bottom};
    dst[3] = {r.Right, r.Top};
    dst[4] = {r.Left, r.Top};
}

int RectOutCode(const TFloatRect& r, double x, double y, bool onEdgeOut) {
    TFloatPoint ring[5];
    FloatRectToClpAry(r, ring, 5);
    static constexpr int bits[4] = {2, 1, 4, 8};
    int code = 0;
    for (int e = 0; e < 4; ++e) {
        if (e == 2 && (code & 2))
            continue;
        if (e == 3 && (code & 1))
            continue;
        // Positive on the right of the directed edge (the ring runs clockwise
        // with Y down, so inside is on the left).
        const double side = PointSide(ring[e].x, ring[e].y, ring[e + 1].x, ring[e + 1].y, x, y);
        if (side < 0 || (onEdgeOut && side == 0))
            code |= bits[e];
    }
    return code;
}

bool ClipSegmentToRect(const TFloatRect& r, TFloatLine& seg) {
    TFloatPoint ring[5];
    FloatRectToClpAry(r, ring, 5);
    const int c1 = RectOutCode(r, seg.sx, seg.sy, false), c2 = RectOutCode(r, seg.ex, seg.ey, false);
    if (c1 == 0 && c2 == 0)
        return true;
    if (c1 & c2)
        return false;
    auto edgeOf = [](int bit) { return bit == 2 ? 0 : bit == 1 ? 1 : bit == 4 ? 2 : 3; };
    auto moveEnd = [&](int code, double& x, double& y) {
        int first = code, second = 0;
        if (code == 3)
            first = 2, second = 1;
        else if (code == 5)
            first = 1, second = 4;
        else if (code == 10)
            first = 2, second = 8;
        else if (code == 12)
            first = 4, second = 8;
        for (int bit : {first, second}) {
            if (!bit)
                continue;
            const int e = edgeOf(bit);
            TFloatPoint p;
            if (SegmentCrossPoint(seg, {ring[e].x, ring[e].y, ring[e + 1].x, ring[e + 1].y}, p)) {
                x = p.x;
                y = p.y;
                return true;
            }
        }
        return false;
    };
    if (c1 && !moveEnd(c1, seg.sx, seg.sy))
        return false;
    if (c2 && !moveEnd(c2, seg.ex, seg.ey))
        return false;
    return true;
}

bool ClipLineToRect(const TFloatRect& r, const TPointX& line, TFloatLine& chord, bool& touched) {
    TFloatPoint ring[5];
    FloatRectToClpAry(r, ring, 5);
    std::vector<TFloatPoint> pts;
    for (int e = 0; e < 4; ++e) {
        const double ed = Direction(ring[e].x, ring[e].y, ring[e + 1].x, ring[e + 1].y);
        const double elen = std::hypot(ring[e + 1].x - ring[e].x, ring[e + 1].y - ring[e].y);
        double x, y;
        if (!InterLines(line.dX, line.dY, line.dZ, 0, ring[e].x, ring[e].y, ed, 0, x, y))
            continue;
        const double along = (x - ring[e].x) * std::cos(ed) + (y - ring[e].y) * std::sin(ed);
        if (along < 0 - 1e-12 || along > elen + 1e-12)
            continue;
        bool dup = false;
        for (const auto& p : pts)
            dup |= std::hypot(p.x - x, p.y - y) < 1e-8;
        if (!dup)
            pts.push_back({x, y});
    }
    touched = !pts.empty();
    if (pts.size() != 2)
        return false;
    const double c = std::cos(line.dZ), s = std::sin(line.dZ);
    auto along = [&](const TFloatPoint& p) { return (p.x - line.dX) * c + (p.y - line.dY) * s; };
    if (along(pts[0]) > along(pts[1]))
        std::swap(pts[0], pts[1]);
    chord = {pts[0].x, pts[0].y, pts[1].x, pts[1].y};
    return true;
}

} // namespace kel
