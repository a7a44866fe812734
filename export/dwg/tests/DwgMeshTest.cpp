// Entity attributes and polyface meshes of the DWG writer: the attribute
// record from a figure's style, mesh keys (case, colour, group number, a
// forced hash collision) and surfaces split into connected meshes within
// the polyface limits.
#include "export/dwg/DwgShapeParam.h"

#include "core/base/Precision.h"
#include "engine/render/Lookup3.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <tuple>

namespace kel {
namespace {

// Keeps the meshes passed to it.
class TMeshCatcher : public TRecordingDwgateWriter {
public:
    struct TMesh {
        std::vector<TOdaPoint> v;
        std::vector<int32_t> f;
    };
    std::vector<TMesh> Meshes;
    void odaAddPolyFaceMesh(TOdaHandle, int32_t vertexCount, const TOdaPoint* vertices, int32_t faceCount,
                            const int32_t* faces) override {
        Meshes.push_back({{vertices, vertices + vertexCount}, {faces, faces + 4 * faceCount}});
        Calls.push_back("odaAddPolyFaceMesh");
    }
};

TSetLine Style(const char* name, int32_t mode, int32_t weight) {
    TSetLine s{};
    std::strncpy(s.szName, name, sizeof s.szName - 1);
    s.LWMode = mode;
    s.LineWeight = weight;
    s.PtnCnt = 2;
    s.PtnLen[0] = 3;
    s.PtnLen[1] = -1;
    return s;
}

TEST(Lookup3, PublishedValues) {
    EXPECT_EQ(hashlittle("", 0, 0), 0xdeadbeefu);
    EXPECT_EQ(hashlittle("", 0, 0xdeadbeef), 0xbd5b7ddeu);
    EXPECT_EQ(hashlittle("Four score and seven years ago", 30, 0), 0x17770551u);
    EXPECT_EQ(hashlittle("Four score and seven years ago", 30, 1), 0xcd628161u);
}

TEST(ValidTableName, ReplacesAndTrims) {
    const struct {
        std::u16string in, out;
    } cases[] = {{u"A/B", u"A_B"},          {u"  道路  ", u"道路"}, {u"a<b>c:d", u"a_b_c_d"},
                 {u"x\U0001F600y", u"x_y"}, {u"\tL\x01", u"_L_"},   {u"p=q'r,s", u"p_q_r_s"}};
    for (const auto& c : cases)
        EXPECT_EQ(ValidTableName(c.in), c.out);
    EXPECT_EQ(ValidTableName(std::u16string(300, u'L')).size(), 255u);
}

TEST(ShapeParam, FromTheFiguresStyle) {
    TDwgLineTypeDict dict;
    const TSetLine dash = Style("dash", 0, 2);
    dict[LineTypeKey(dash)] = u"Kel_LT1";
    TOdaShapeHeadParam p;
    // A style without a name: layer, colour and background colour only.
    p.GetShapeParam(dict, nullptr, nullptr, u"L/1", TSetLine{}, 3);
    EXPECT_EQ(p.FEnables, eLayer | eColor | eBackColor);
    EXPECT_EQ(p.FLayer, u"L_1");
    EXPECT_EQ(p.FColor, 3);
    EXPECT_EQ(p.FBackColor, 3);
    // Another style of the same pattern finds the same line type.
    p.GetShapeParam(dict, nullptr, nullptr, u"L", Style("other", 1024, 50), 1);
    EXPECT_EQ(p.FEnables, eLayer | eLinetype | eLtScale | eLineWeight | eColor | eBackColor);
    EXPECT_EQ(p.FLineType, u"Kel_LT1");
    EXPECT_EQ(p.FLtScale, 1.0);
    EXPECT_EQ(p.FLineWeight, 50);
    const struct {
        int32_t mode, weight;
        int16_t want;
    } weights[] = {{0, 1, 0}, {0, 2, 5}, {256, 5, 50}, {256, 21, 211}, {1024, 12, 13}};
    for (const auto& w : weights)
        EXPECT_EQ(StyleLineWeight(Style("s", w.mode, w.weight)), w.want) << w.mode << " " << w.weight;
    try {
        StyleLineWeight(Style("s", 7, 1));
        FAIL();
    } catch (const EKelError& e) {
        EXPECT_STREQ(e.what(), "GetLineWeight:LWModeが不正");
    }

    TRecordingDwgateWriter r;
    p.odaSetShapeParam(r, 1);
    const std::vector<std::string> want{"odaSetLayer(1, 0, \"L\")",  "odaSetLineType(1, 0, \"Kel_LT1\")",
                                        "odaSetLinetypeScale(1, 1)", "odaSetLineWeight(1, 0, 50)",
                                        "odaSetColorNo(1, 0, 1)",    "odaSetBackColorNo(1, 0, 1)"};
    EXPECT_EQ(r.Calls, want);
}

TDwaPolyFaceMeshKey Key(const std::u16string& layer, int32_t color, int32_t group = 0) {
    TOdaShapeHeadParam p;
    p.GetShapeParam({}, nullptr, nullptr, layer, TSetLine{}, color);
    TDwaPolyFaceMeshKey k;
    k.Init(p, group);
    return k;
}

TEST(PolyFaceMeshKey, CaseSharesOtherAttributesSeparate) {
    TDwaPolyFaceMeshDict dict;
    TDwaPolyFaceMesh& a = dict.Get(Key(u"A/B", 3));
    EXPECT_EQ(&dict.Get(Key(u"a/b", 3)), &a);
    EXPECT_EQ(a.Key().FParam.FLayer, u"A_B"); // the layer of the first polygon met
    EXPECT_NE(&dict.Get(Key(u"A/B", 4)), &a);
    EXPECT_NE(&dict.Get(Key(u"A/B", 3, 1)), &a);
    EXPECT_EQ(dict.Count(), 3);
    // Keys of different attributes whose hashes happen to be equal stay two meshes.
    TDwaPolyFaceMeshKey k1 = Key(u"X", 1), k2 = Key(u"Y", 2);
    k2.FHashCode = k1.FHashCode;
    TDwaPolyFaceMesh& m1 = dict.Get(k1);
    EXPECT_NE(&dict.Get(k2), &m1);
    EXPECT_EQ(dict.Count(), 5);
}

// Faces connected through shared edges (vertex pairs) form one patch.
bool Connected(const TMeshCatcher::TMesh& m) {
    const size_t n = m.f.size() / 4;
    std::map<std::pair<int, int>, std::vector<size_t>> edges;
    for (size_t i = 0; i < n; ++i)
        for (int k = 0; k < 3; ++k) {
            int a = m.f[4 * i + k], b = m.f[4 * i + (k + 1) % 3];
            edges[{std::min(a, b), std::max(a, b)}].push_back(i);
        }
    std::vector<int> seen(n, 0);
    std::vector<size_t> stack{0};
    seen[0] = 1;
    size_t count = 1;
    while (!stack.empty()) {
        const size_t i = stack.back();
        stack.pop_back();
        for (int k = 0; k < 3; ++k) {
            int a = m.f[4 * i + k], b = m.f[4 * i + (k + 1) % 3];
            for (size_t j : edges[{std::min(a, b), std::max(a, b)}])
                if (!seen[j]) {
                    seen[j] = 1;
                    ++count;
                    stack.push_back(j);
                }
        }
    }
    return count == n;
}

void AddGrid(TDwaPolyFaceMesh& m, int nx, int ny, double x0 = 0) {
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < ny; ++j) {
            const TPointX a(x0 + i, j, j), b(x0 + i + 1, j, j), c(x0 + i + 1, j + 1, j + 1),
                d(x0 + i, j + 1, j + 1);
            const TPointX t1[3] = {a, b, c}, t2[3] = {a, c, d};
            m.Add3DFace(3, t1);
            m.Add3DFace(3, t2);
        }
}

TEST(PolyFaceMesh, LargeSurfaceSplitIntoConnectedMeshesWithinLimits) {
    TDwaPolyFaceMesh mesh(Key(u"TIN", 7));
    AddGrid(mesh, 175, 200); // 70000 triangles, 35376 vertices
    TMeshCatcher w;
    mesh.WritePolyFaceMesh(w, 1);
    ASSERT_GE(w.Meshes.size(), 2u);
    size_t faces = 0;
    for (const auto& m : w.Meshes) {
        const size_t nf = m.f.size() / 4;
        faces += nf;
        EXPECT_LE(nf, 32767u);
        EXPECT_LE(m.v.size(), 32766u);
        EXPECT_TRUE(Connected(m));
        for (size_t i = 0; i < nf; ++i) {
            EXPECT_EQ(m.f[4 * i + 3], 0);
            for (int k = 0; k < 3; ++k)
                ASSERT_TRUE(m.f[4 * i + k] >= 1 && m.f[4 * i + k] <= int(m.v.size()));
        }
    }
    EXPECT_EQ(faces, 70000u);
    // The attributes are passed once, before the first mesh.
    EXPECT_EQ(w.CallsOf("odaSetLayer").size(), 1u);
    EXPECT_EQ(w.Calls.front(), "odaSetLayer(1, 0, \"TIN\")");
}

TEST(PolyFaceMesh, PartsTrianglesAndClosedSurfaces) {
    {
        TDwaPolyFaceMesh mesh(Key(u"L", 1));
        AddGrid(mesh, 3, 3);
        AddGrid(mesh, 2, 2, 100);
        TMeshCatcher w;
        mesh.WritePolyFaceMesh(w, 1);
        ASSERT_EQ(w.Meshes.size(), 2u);
        EXPECT_EQ(w.Meshes[0].f.size() / 4 + w.Meshes[1].f.size() / 4, 26u);
    }
    {
        TDwaPolyFaceMesh mesh(Key(u"L", 1));
        const TPointX t[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        mesh.Add3DFace(3, t);
        TMeshCatcher w;
        mesh.WritePolyFaceMesh(w, 1);
        ASSERT_EQ(w.Meshes.size(), 1u);
        EXPECT_EQ(w.Meshes[0].v.size(), 3u);
        EXPECT_EQ(w.Meshes[0].f, (std::vector<int32_t>{1, 2, 3, 0}));
    }
    {
        // A closed surface (a tetrahedron) has no border face to start from:
        // it is written whole from its first face.
        TDwaPolyFaceMesh mesh(Key(u"L", 1));
        const TPointX a(0, 0, 0), b(10, 0, 0), c(0, 10, 0), d(0, 0, 10);
        const TPointX f1[3] = {a, c, b}, f2[3] = {a, b, d}, f3[3] = {b, c, d}, f4[3] = {c, a, d};
        for (const auto* f : {f1, f2, f3, f4})
            mesh.Add3DFace(3, f);
        TMeshCatcher w;
        mesh.WritePolyFaceMesh(w, 1);
        ASSERT_EQ(w.Meshes.size(), 1u);
        EXPECT_EQ(w.Meshes[0].f.size() / 4, 4u);
        EXPECT_EQ(w.Meshes[0].v.size(), 4u);
    }
    {
        TDwaPolyFaceMesh mesh(Key(u"L", 1));
        TMeshCatcher w;
        mesh.WritePolyFaceMesh(w, 1);
        EXPECT_TRUE(w.Calls.empty());
    }
}

// The straightforward build the mesh code must agree with: corners keyed by
// the precision objects' rounding in an ordered map, and patches grown with
// a map of their vertices from the first face left in the list.
std::vector<TMeshCatcher::TMesh> StraightforwardMeshes(TDwaPolyFaceMesh& mesh) {
    std::vector<TFaceLoop*> list;
    for (TFaceLoop* f : mesh.Tin().Faces())
        if (f && !f->FDying && f->EdgeCount() == 3)
            list.push_back(f);
    for (TFaceLoop* f : list)
        f->FAttr = 0;
    std::vector<TMeshCatcher::TMesh> out;
    TMeshCatcher::TMesh cur;
    std::map<const TVertexItem*, int> dic;
    auto flush = [&] {
        if (!cur.f.empty())
            out.push_back(cur);
        cur = {};
        dic.clear();
    };
    auto add = [&](TFaceLoop* f) {
        int fresh = 0;
        for (int k = 0; k < 3; ++k)
            fresh += !dic.count(f->Edge(k)->FStart);
        if (!cur.f.empty() && (fresh == 3 || int(cur.v.size()) + fresh > kPolyFaceMaxVertices))
            return 0;
        for (int k = 0; k < 3; ++k) {
            const TVertexItem* v = f->Edge(k)->FStart;
            if (!dic.count(v)) {
                dic[v] = int(cur.v.size());
                cur.v.push_back({v->Vertex.x, v->Vertex.y, v->Vertex.z});
            }
            cur.f.push_back(dic[v] + 1);
        }
        cur.f.push_back(0);
        return int(cur.f.size() / 4) >= kPolyFaceMaxFaces || int(cur.v.size()) >= kPolyFaceMaxVertices ? 2
                                                                                                       : 1;
    };
    while (!list.empty()) {
        TFaceLoop* seed = nullptr;
        for (TFaceLoop* f : list) {
            for (int k = 0; k < 3 && !seed; ++k) {
                const TFaceLoop* m = f->Edge(k)->MateLoop();
                if (!m || m->FAttr != 0)
                    seed = f;
            }
            if (seed)
                break;
        }
        if (!seed)
            seed = list.front();
        seed->FAttr = 1;
        std::vector<TFaceLoop*> level{seed}, next;
        bool full = false;
        while (!level.empty() && !full) {
            next.clear();
            for (size_t i = 0; i < level.size(); ++i) {
                TFaceLoop* f = level[i];
                const int r = add(f);
                EXPECT_NE(r, 0);
                if (r == 2) {
                    flush();
                    for (size_t j = i + 1; j < level.size(); ++j)
                        level[j]->FAttr = 0;
                    for (TFaceLoop* n : next)
                        n->FAttr = 0;
                    full = true;
                    break;
                }
                for (int k = 0; k < 3; ++k) {
                    TFaceLoop* m = f->Edge(k)->MateLoop();
                    if (m && m->FAttr == 0) {
                        m->FAttr = 1;
                        next.push_back(m);
                    }
                }
            }
            if (!full)
                level.swap(next);
        }
        flush();
        std::erase_if(list, [](const TFaceLoop* f) { return f->FAttr != 0; });
    }
    return out;
}

// Survey-sized coordinates with corners a little apart (merged or not by
// the rounding, near ties among them): the same vertices, faces and meshes
// as the straightforward build.
TEST(PolyFaceMesh, SameMeshesAsTheStraightforwardBuild) {
    TDwaPolyFaceMesh mesh(Key(u"TIN", 7));
    std::map<std::tuple<double, double, double>, int> keys;
    std::vector<TPointX> want;
    std::vector<int> corners;
    TPrecision xy, z;
    xy.SetPrecision(6);
    z.SetPrecision(3);
    auto corner = [&](const TPointX& p) {
        const auto k = std::make_tuple(xy.Round(p.dX), xy.Round(p.dY), z.Round(p.dZ));
        const auto it = keys.find(k);
        if (it != keys.end()) {
            want[size_t(it->second)].dZ = std::max(want[size_t(it->second)].dZ, p.dZ);
            corners.push_back(it->second);
            return;
        }
        keys[k] = int(want.size());
        corners.push_back(int(want.size()));
        want.push_back(p);
    };
    const double x0 = -35123.4567895, y0 = 12345.0000005;
    for (int i = 0; i < 180; ++i)
        for (int j = 0; j < 200; ++j) {
            auto pt = [&](int a, int b, double jitter) {
                return TPointX(x0 + a * 0.25 + jitter, y0 + b * 0.125 - jitter,
                               10.0005 + 0.001 * a + 0.0005 * b);
            };
            // The second triangle's corners moved by amounts around the rounding.
            const double d = ((i * 7 + j) % 5) * 2.5e-7;
            const TPointX t1[3] = {pt(i, j, 0), pt(i + 1, j, 0), pt(i + 1, j + 1, 0)};
            const TPointX t2[3] = {pt(i, j, d), pt(i + 1, j + 1, -d), pt(i, j + 1, d)};
            for (const TPointX* t : {t1, t2}) {
                mesh.Add3DFace(3, t);
                for (int k = 0; k < 3; ++k)
                    corner(t[k]);
            }
        }
    ASSERT_EQ(mesh.VertexList().Count(), int(want.size()));
    for (int i = 0; i < mesh.VertexList().Count(); ++i) {
        const dVertex& v = *mesh.VertexList().GetVertex(i);
        ASSERT_TRUE(v.x == want[size_t(i)].dX && v.y == want[size_t(i)].dY && v.z == want[size_t(i)].dZ) << i;
    }
    std::map<const TVertexItem*, int> index;
    for (int i = 0; i < mesh.VertexList().Count(); ++i)
        index[mesh.VertexList().GetVertexRec(i)] = i;
    ASSERT_EQ(mesh.Tin().FaceCount() * 3, int(corners.size()));
    for (size_t f = 0; f < mesh.Tin().Faces().size(); ++f)
        for (int k = 0; k < 3; ++k)
            ASSERT_EQ(index[mesh.Tin().Faces()[f]->Edge(k)->FStart], corners[3 * f + size_t(k)]);
    const auto reference = StraightforwardMeshes(mesh);
    TMeshCatcher w;
    mesh.WritePolyFaceMesh(w, 1);
    ASSERT_EQ(w.Meshes.size(), reference.size());
    ASSERT_GE(reference.size(), 2u);
    for (size_t m = 0; m < reference.size(); ++m) {
        EXPECT_EQ(w.Meshes[m].f, reference[m].f) << m;
        ASSERT_EQ(w.Meshes[m].v.size(), reference[m].v.size()) << m;
        for (size_t i = 0; i < reference[m].v.size(); ++i)
            ASSERT_EQ(std::memcmp(&w.Meshes[m].v[i], &reference[m].v[i], sizeof(TOdaPoint)), 0)
                << m << " " << i;
    }
}

} // namespace
} // namespace kel
