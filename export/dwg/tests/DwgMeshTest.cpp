// Entity attributes and polyface meshes of the DWG writer: the attribute
// record from a figure's style, mesh keys (case, colour, group number, a
// forced hash collision) and surfaces split into connected meshes within
// the polyface limits.
#include "export/dwg/DwgShapeParam.h"

#include "engine/render/Lookup3.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>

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

} // namespace
} // namespace kel
