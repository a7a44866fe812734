#include "engine/landxml/LandXMLSource.h"

#include "core/values/StaText.h"
#include "engine/landxml/LandXMLFeatures.h"
#include "engine/landxml/LandXMLText.h"

#include <cmath>
#include <unordered_map>

namespace kel::landxml {

void ParsePntList3D(std::string_view Text, double Factor, TLXMLPointList& L) {
    L.FList.clear();
    double v[3];
    int k = 0;
    ForEachWord(Text, [&](std::string_view w) {
        v[k++] = WordToDouble(w) * Factor;
        if (k == 3) {
            TLXMLPoint_Rec r;
            r.xyz = TPointX(v[0], v[1], v[2]);
            L.FList.push_back(r);
            k = 0;
        }
    });
}

void ParsePntList2D(std::string_view Text, double Elev, double Factor, TLXMLPointList& L) {
    L.FList.clear();
    double v[2];
    int k = 0;
    ForEachWord(Text, [&](std::string_view w) {
        v[k++] = WordToDouble(w) * Factor;
        if (k == 2) {
            TLXMLPoint_Rec r;
            r.xyz = TPointX(v[0], v[1], Elev * Factor);
            L.FList.push_back(r);
            k = 0;
        }
    });
}

int64_t BoundaryKind(std::string_view BndType) {
    for (int64_t i = 0; i < 3; ++i)
        if (SameAscii(BndType, BoundaryTypes[i]))
            return i;
    return 0;
}

namespace {

// The children of the wanted kind of the first element of a kind under the
// first SourceData; false when there is none.
template <class F>
bool SourceFrame(TLXMLPointListGrp& G, const pugi::xml_node& Surface, std::string_view Holder,
                 std::string_view Child, F&& f) {
    G.clear();
    pugi::xml_node src = FirstChildNamed(Surface, "SourceData");
    if (!src)
        return false;
    pugi::xml_node holder = FirstChildNamed(src, Holder);
    if (!holder || !FirstChildNamed(holder, Child))
        return false;
    ForEachChildNamed(holder, Child, [&](const pugi::xml_node& c) {
        G.emplace_back();
        f(c, G);
        if (!G.empty() && G.back().FList.empty())
            G.pop_back();
    });
    return !G.empty();
}

} // namespace

bool MakeContour(TLXMLPointListGrp& G, const pugi::xml_node& Surface, double Factor) {
    return SourceFrame(G, Surface, "Contours", "Contour", [&](const pugi::xml_node& c, TLXMLPointListGrp& g) {
        const double elev = WordToDouble(c.attribute("elev").value());
        ParsePntList2D(ElemText(FirstChildNamed(c, "PntList2D")), elev, Factor, g.back());
    });
}

bool MakeBreakLine2D(TLXMLPointListGrp& G, const pugi::xml_node& Surface, double Factor) {
    return SourceFrame(G, Surface, "Breaklines", "Breakline",
                       [&](const pugi::xml_node& c, TLXMLPointListGrp& g) {
                           ParsePntList2D(ElemText(FirstChildNamed(c, "PntList2D")), 0, Factor, g.back());
                       });
}

bool MakeBreakLine3D(TLXMLPointListGrp& G, const pugi::xml_node& Surface, double Factor) {
    return SourceFrame(G, Surface, "Breaklines", "Breakline",
                       [&](const pugi::xml_node& c, TLXMLPointListGrp& g) {
                           ParsePntList3D(ElemText(FirstChildNamed(c, "PntList3D")), Factor, g.back());
                       });
}

bool MakeBoundaryLine2D(TLXMLPointListGrp& G, const pugi::xml_node& Surface, double Factor) {
    return SourceFrame(G, Surface, "Boundaries", "Boundary",
                       [&](const pugi::xml_node& c, TLXMLPointListGrp& g) {
                           ParsePntList2D(ElemText(FirstChildNamed(c, "PntList2D")), 0, Factor, g.back());
                           g.back().FTag = BoundaryKind(c.attribute("bndType").value());
                       });
}

bool MakeBoundaryLine3D(TLXMLPointListGrp& G, const pugi::xml_node& Surface, double Factor) {
    return SourceFrame(G, Surface, "Boundaries", "Boundary",
                       [&](const pugi::xml_node& c, TLXMLPointListGrp& g) {
                           ParsePntList3D(ElemText(FirstChildNamed(c, "PntList3D")), Factor, g.back());
                           g.back().FTag = BoundaryKind(c.attribute("bndType").value());
                       });
}

bool MakeDataPoints3D(TLXMLPointListGrp& G, const pugi::xml_node& Surface, double Factor) {
    G.clear();
    pugi::xml_node src = FirstChildNamed(Surface, "SourceData");
    if (!src)
        return false;
    ForEachChildNamed(src, "DataPoints", [&](const pugi::xml_node& dp) {
        ForEachChildNamed(dp, "PntList3D", [&](const pugi::xml_node& pl) {
            G.emplace_back();
            ParsePntList3D(ElemText(pl), Factor, G.back());
            if (G.back().FList.empty())
                G.pop_back();
        });
    });
    return !G.empty();
}

namespace {

constexpr double kWallOffset = 0.001;

// The point Off to the right of P for the direction (c, s).
TPointX Beside(const TPointX& P, double c, double s, double Off) {
    return TPointX(P.dX + Off * s, P.dY - Off * c, P.dZ);
}

bool Direction(const TPointX& A, const TPointX& B, double& c, double& s) {
    const double dx = B.dX - A.dX, dy = B.dY - A.dY, d = std::hypot(dx, dy);
    if (!(d > 0)) {
        c = 1;
        s = 0;
        return false;
    }
    c = dx / d;
    s = dy / d;
    return true;
}

} // namespace

bool MakeReWallLine3D(TLXMLPointListGrp& G, const pugi::xml_node& Surface, double Factor) {
    G.clear();
    pugi::xml_node src = FirstChildNamed(Surface, "SourceData");
    if (!src)
        return false;
    pugi::xml_node brk = FirstChildNamed(src, "Breaklines");
    if (!brk || !FirstChildNamed(brk, "RetWall"))
        return false;
    ForEachChildNamed(brk, "RetWall", [&](const pugi::xml_node& wall) {
        TLXMLPointList line;
        bool bad = false;
        ForEachChildNamed(wall, "RetWallPnt", [&](const pugi::xml_node& p) {
            if (bad)
                return;
            double v[3];
            int k = 0;
            ForEachWord(ElemText(p), [&](std::string_view w) {
                if (k < 3) {
                    v[k] = WordToDouble(w) * Factor;
                    RoundDecimal(v[k], 8, 1);
                    ++k;
                }
            });
            if (k < 3) {
                bad = true;
                return;
            }
            TLXMLPoint_Rec r;
            r.xyz = TPointX(v[0], v[1], v[2]);
            line.FList.push_back(r);
        });
        if (bad || line.Count() < 2)
            return;
        const auto& pts = line.FList;
        const size_t n = pts.size();
        TLXMLPointList off;
        off.FList.resize(n);
        for (size_t k = 0; k < n; ++k) {
            double c1, s1, c2, s2;
            TPointX q;
            if (k == 0) {
                Direction(pts[0].xyz, pts[1].xyz, c1, s1);
                q = Beside(pts[0].xyz, c1, s1, kWallOffset);
            } else if (k == n - 1) {
                Direction(pts[n - 2].xyz, pts[n - 1].xyz, c1, s1);
                q = Beside(pts[k].xyz, c1, s1, kWallOffset);
            } else {
                Direction(pts[k - 1].xyz, pts[k].xyz, c1, s1);
                Direction(pts[k].xyz, pts[k + 1].xyz, c2, s2);
                const TPointX a = Beside(pts[k].xyz, c1, s1, kWallOffset);
                const TPointX b = Beside(pts[k].xyz, c2, s2, kWallOffset);
                // The two offset lines through a (c1, s1) and b (c2, s2).
                const double den = c1 * s2 - s1 * c2;
                if (std::fabs(den) < 1e-12) {
                    q = TPointX((a.dX + b.dX) / 2, (a.dY + b.dY) / 2, pts[k].xyz.dZ);
                } else {
                    const double t = ((b.dX - a.dX) * s2 - (b.dY - a.dY) * c2) / den;
                    q = TPointX(a.dX + t * c1, a.dY + t * s1, pts[k].xyz.dZ);
                }
            }
            q.dZ = pts[k].xyz.dZ;
            off.FList[k].xyz = q;
        }
        G.push_back(std::move(line));
        G.push_back(std::move(off));
    });
    return !G.empty();
}

bool ImportAreaPnts(TLXMLPointListGrp& G, const pugi::xml_node& Surface, double Factor, TLogList* Log,
                    const TLXMLListReader* Lists) {
    // The points are indexed only for a surface with area lines.
    const std::vector<std::string> lines = SurfaceAreaPnts(Surface);
    if (lines.empty())
        return !G.empty();
    std::vector<TLXMLPointWords> fromTree;
    const std::vector<TLXMLPointWords>* read = &fromTree;
    if (pugi::xml_node def = FirstChildNamed(Surface, "Definition"))
        if (pugi::xml_node pnts = FirstChildNamed(def, "Pnts")) {
            read = Lists ? Lists->PointsOf(pnts) : nullptr;
            if (!read) {
                ReadPntsElement(pnts, fromTree);
                read = &fromTree;
            }
        }
    // The first P of each id that reads as a number.
    std::unordered_map<int32_t, const TLXMLPointWords*> texts;
    for (const TLXMLPointWords& w : *read)
        if (w.IdRead)
            texts.emplace(w.ID, &w);
    for (const std::string& line : lines) {
        TLXMLPointList l;
        bool ok = true;
        size_t s = 0;
        for (size_t i = 0; i <= line.size() && ok; ++i) {
            if (i < line.size() && line[i] != ' ')
                continue;
            int32_t id = 0;
            auto it = texts.end();
            if (!ParseInt32(std::string_view(line).substr(s, i - s), id) ||
                (it = texts.find(id)) == texts.end()) {
                ok = false;
                break;
            }
            // As the first point of its text read as a coordinate list.
            if (const TLXMLPointWords& w = *it->second; w.Words == 3) {
                TLXMLPoint_Rec r;
                r.xyz = TPointX(w.C[0] * Factor, w.C[1] * Factor, w.C[2] * Factor);
                l.FList.push_back(r);
            }
            s = i + 1;
        }
        if (!ok) {
            if (Log)
                Log->push_back("AreaPnts: " + line);
            continue;
        }
        G.push_back(std::move(l));
    }
    return !G.empty();
}

} // namespace kel::landxml
