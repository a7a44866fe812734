#include "viewer/scene3d/Kel3DModel.h"

#include "core/base/Stream.h"
#include "platform/gdi/TextRaster.h"
#include "platform/sys/KelError.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace kel {
namespace {

std::vector<std::uint8_t> Save(const TKel3DModel* m) {
    TMemoryStream s;
    TKel3DModel::Road3DSaveToStream(m, s);
    return s.Bytes();
}

void Load(TKel3DModel& m, const std::vector<std::uint8_t>& bytes) {
    TMemoryStream s(bytes);
    m.Road3DLoadFromStream(s);
}

// A fixed-pitch stand-in for the font backend: each character a 6 x 10 cell
// with a 2 x 6 bar, so that masks have known pixels.
class TBarRasterizer : public gdi::TTextRasterizer {
public:
    gdi::TGdiSize Extent(const gdi::TTextFont&, std::u16string_view t) override {
        return {static_cast<std::int32_t>(6 * t.size()), 10};
    }
    void Draw(gdi::TBitmap& b, int x, int y, std::uint32_t color, const gdi::TTextFont&,
              std::u16string_view t) override {
        for (std::size_t k = 0; k < t.size(); ++k)
            for (int dy = 2; dy < 8; ++dy)
                for (int dx = 2; dx < 4; ++dx)
                    b.SetPixel(x + 6 * static_cast<int>(k) + dx, y + dy, color);
    }
};

class Scene3DRecord : public ::testing::Test {
protected:
    void SetUp() override { previous_ = gdi::SetTextRasterizer(std::make_shared<TBarRasterizer>()); }
    void TearDown() override { gdi::SetTextRasterizer(previous_); }
    std::shared_ptr<gdi::TTextRasterizer> previous_;
};

TKel3DModel& FaceModel(TKel3DModel& m) {
    m.SetBaseTColor(0, 0x102030);
    m.SetDIFFUSE(7, RGBTriple(1, 2, 3));
    m.AddFace(
        std::vector<TM3DPoint>{M3DPoint(0, 0, 0), M3DPoint(1, 0, 0), M3DPoint(1, 1, 0), M3DPoint(0, 1, 1)}, 7,
        2);
    m.SetCullFace(true);
    m.AddFace(std::vector<TM3DPoint>{{0}, {1}, {2}}, 256, -1);
    m.SetCullFace(false);
    const TPolyHandle h = m.AddPolyline(3, 5, 2);
    m.AddPolyPoint(h, {2});
    m.AddPolyPoint(h, {3});
    return m;
}

TEST_F(Scene3DRecord, NullAndEmptyModelsHaveTheirFixedSizes) {
    EXPECT_EQ(Save(nullptr), std::vector<std::uint8_t>{0});
    TKel3DModel m;
    m.SetModelType(TModelType::mtMesh);
    EXPECT_EQ(Save(&m), (std::vector<std::uint8_t>{1, 5}));
    m.SetModelType(TModelType::mtDrawFace);
    // 2 bytes, Int32 0, 257 colour blocks of 4 + 6 bytes, 3 x 257 Int32 zeros.
    EXPECT_EQ(Save(&m).size(), 2u + 4u + 257u * 10u + 3u * 257u * 4u);
    TKel3DModel target;
    target.AddPoint(1, 2, 3, 0);
    Load(target, {0});
    EXPECT_EQ(target.VertexCount(), 1) << "a null record leaves the model untouched";
}

TEST_F(Scene3DRecord, FacePayloadRoundTrips) {
    TKel3DModel m;
    FaceModel(m);
    const auto bytes = Save(&m);
    TKel3DModel r;
    Load(r, bytes);
    EXPECT_EQ(r.VertexCount(), 4);
    EXPECT_DOUBLE_EQ(r.GetVertex(3)->dZ, 1);
    EXPECT_DOUBLE_EQ(r.GetVertex(1)->dY, 1) << "stored order, X and Y already exchanged";
    EXPECT_EQ(r.GetBaseTColor(0), 0x102030u);
    EXPECT_EQ(r.GetDIFFUSE(7), RGBTriple(1, 2, 3));
    ASSERT_EQ(r.FaceList(7).size(), 1u);
    EXPECT_EQ(r.FaceList(7)[0]->VertexIdx, (std::vector<std::int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(r.FaceList(7)[0]->TextureIdx, 2);
    ASSERT_EQ(r.FaceListCull(256).size(), 1u);
    EXPECT_TRUE(r.ValidFace());
    EXPECT_TRUE(r.ValidFaceCull());
    ASSERT_EQ(r.PolyList(3).size(), 1u);
    EXPECT_EQ(r.PolyList(3)[0].Count, 2);
    EXPECT_EQ(r.PolyList(3)[0].Attr, 5);
    EXPECT_EQ(Save(&r), bytes) << "a second write gives the same bytes";
    // New vertices can be added after a read.
    EXPECT_EQ(r.AddPoint(9, 9, 9, 0), 4);
}

TEST_F(Scene3DRecord, ContourPayloadRestoresTheGrownCapacity) {
    TKel3DModel m;
    m.SetModelType(TModelType::mtPolyline);
    const TPolyHandle h = m.AddPolyline(1, 0, 1);
    for (int i = 0; i < 10; ++i)
        m.AddPolyPoint(h, M3DPoint(i, 0, 0));
    TKel3DModel r;
    Load(r, Save(&m));
    EXPECT_EQ(r.ModelType(), TModelType::mtPolyline);
    EXPECT_EQ(r.VertexCount(), 10);
    EXPECT_EQ(r.Capacity(), 4096 + 4096);
    EXPECT_EQ(r.PolyList(1)[0].VertexIdx.size(), 10u);
}

// The capacity field of a contour record (after the present flag, the type
// byte and the vertex count).
std::int32_t StoredCapacity(const std::vector<std::uint8_t>& b) {
    std::int32_t c = 0;
    std::memcpy(&c, b.data() + 6, 4);
    return c;
}

TEST_F(Scene3DRecord, ContourRecordKeepsItsBytesAcrossReReads) {
    TKel3DModel m;
    m.SetModelType(TModelType::mtPolyline);
    const TPolyHandle h = m.AddPolyline(1, 0, 1);
    for (int i = 0; i < 10; ++i)
        m.AddPolyPoint(h, M3DPoint(i, 0, 0));
    const auto first = Save(&m);
    ASSERT_EQ(StoredCapacity(first), 4096);
    // Read, write, read, write: the same bytes each time, though each read
    // grows the model's capacity by one step.
    TKel3DModel r1, r2;
    Load(r1, first);
    EXPECT_EQ(r1.Capacity(), 8192);
    const auto second = Save(&r1);
    EXPECT_EQ(second, first);
    Load(r2, second);
    EXPECT_EQ(Save(&r2), first);
    // A record whose capacity grew with earlier re-reads still reads, and is
    // written back as it stands.
    auto older = first;
    const std::int32_t grown = 2 * 10 + 8192;
    std::memcpy(older.data() + 6, &grown, 4);
    TKel3DModel r3;
    Load(r3, older);
    EXPECT_EQ(r3.VertexCount(), 10);
    EXPECT_EQ(Save(&r3), older);
    // A model that grew after the read writes its new capacity.
    while (r2.VertexCount() <= r2.Capacity() - 1)
        r2.AddPoint(0, 0, r2.VertexCount(), 0);
    r2.AddPoint(1, 1, 1, 0);
    EXPECT_EQ(r2.Capacity(), 8192 + 4096);
    EXPECT_EQ(StoredCapacity(Save(&r2)), 8192 + 4096);
    // So does a cleared one refilled.
    r1.Clear();
    r1.SetModelType(TModelType::mtPolyline);
    r1.AddPoint(0, 0, 0, 0);
    EXPECT_EQ(StoredCapacity(Save(&r1)), 4096);
}

TEST_F(Scene3DRecord, PointPayloadKeepsColoursOrTheirAbsence) {
    TKel3DModel m;
    m.SetModelType(TModelType::mtPoint);
    for (int i = 0; i < 3; ++i)
        m.AddPoint(i, 0, 0, 0);
    TKel3DModel r;
    Load(r, Save(&m));
    EXPECT_EQ(r.VertexCount(), 3);
    EXPECT_TRUE(r.PointColor().empty());
    m.PointColor() = {4, 5, 6};
    const auto bytes = Save(&m);
    EXPECT_EQ(bytes.size(), 2u + 4u + 3u * (4u + 32u));
    Load(r, bytes);
    EXPECT_EQ(r.PointColor(), (std::vector<std::int32_t>{4, 5, 6}));
}

TEST_F(Scene3DRecord, TextPayloadCarriesListThreeAndRebuildsTheBorders) {
    TKel3DModel m;
    m.SetModelType(TModelType::mtText);
    m.AddBoderText(3, 2, 17, "abc", M3DPoint(1, 2, 3));
    ASSERT_EQ(m.TextList(3).size(), 1u);
    ASSERT_NE(m.TextBmp(), nullptr);
    EXPECT_EQ(m.TextBmp()->Width(), 20);
    EXPECT_EQ(m.TextBmp()->Height(), 12);
    const auto bytes = Save(&m);
    TKel3DModel r;
    Load(r, bytes);
    ASSERT_EQ(r.TextList(3).size(), 1u);
    ASSERT_EQ(r.TextList(2).size(), 1u);
    for (int list : {2, 3}) {
        const TM3DText& t = r.TextList(list)[0];
        EXPECT_EQ(t.szStr, "abc");
        EXPECT_EQ(t.Attr, 17);
        EXPECT_EQ(t.StaW, 20);
        EXPECT_EQ(t.StaH, 12);
        EXPECT_EQ(t.BmpW, 32);
        EXPECT_EQ(t.BmpData, m.TextList(list)[0].BmpData) << list;
    }
    // Text mask: bar of the first character at columns 3-4, rows 3-8 of 12.
    const TM3DText& t = r.TextList(3)[0];
    EXPECT_EQ(t.BmpData[static_cast<std::size_t>(4 * 11)], 0) << "top row empty";
    EXPECT_EQ(t.BmpData[static_cast<std::size_t>(4 * 5)], 0x18);
}

TEST_F(Scene3DRecord, TextBlockOfThreeCharactersHas38Bytes) {
    TKel3DModel m;
    m.SetModelType(TModelType::mtText);
    m.AddBoderText(3, 2, 0, "xyz", M3DPoint(0, 0, 0));
    const auto bytes = Save(&m);
    // The last block is the text block: its length precedes 38 bytes of content.
    const std::size_t at = bytes.size() - 38 - 4;
    EXPECT_EQ(bytes[at], 38);
    EXPECT_EQ(bytes[at + 1] | bytes[at + 2] | bytes[at + 3], 0);
}

TEST_F(Scene3DRecord, RetainedListsRoundTripAndAppend) {
    TKel3DModel m;
    m.SetModelType(TModelType::mtCircle);
    TShapeFigure f;
    f.nColor = 5;
    f.nSurface = 2;
    f.Circle = {1, 2, 3, 4, 0.5, 1.5, 0x00010000, {}};
    m.AddCircle(f);
    f.nSurface = 0;
    m.AddCircle(f);
    TKel3DModel r;
    Load(r, Save(&m));
    ASSERT_EQ(r.CircleList(0).size(), 1u);
    ASSERT_EQ(r.CircleList(4).size(), 1u);
    const auto& c = *r.CircleList(0)[0];
    EXPECT_EQ(c.Polyline.Points().size(), m.CircleList(0)[0]->Polyline.Points().size());
    EXPECT_EQ(c.Polyline.Tag, 5);
    EXPECT_EQ(c.Color, 5);
    EXPECT_DOUBLE_EQ(c.OrgRec.dS2, 1.5);
    EXPECT_EQ(c.OrgRec.nMode, 0x00010000);
    EXPECT_DOUBLE_EQ(c.OrgRec.dR, 0) << "the radius is not stored";
    EXPECT_TRUE(c.LayerName.empty());
    Load(r, Save(&m));
    EXPECT_EQ(r.CircleList(0).size(), 2u) << "shapes are appended";

    TKel3DModel p;
    p.SetModelType(TModelType::mtPolygonList);
    TShapeFigure g;
    g.Points = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    p.AddPolygon(g);
    TKel3DModel q;
    Load(q, Save(&p));
    EXPECT_EQ(q.VertexCount(), 3);
    ASSERT_EQ(q.PolygonList(4).size(), 1u);
    EXPECT_EQ(q.PolygonList(4)[0]->Polyline.Count(), 4);
}

TEST_F(Scene3DRecord, UnknownTypeByteIsKeptAndReadsNothingMore) {
    TKel3DModel r;
    TMemoryStream s(std::vector<std::uint8_t>{1, 17, 0xEE});
    r.Road3DLoadFromStream(s);
    EXPECT_EQ(static_cast<int>(r.ModelType()), 17);
    EXPECT_EQ(s.Position(), 2);
}

TEST_F(Scene3DRecord, IndexesBeyondTheVertexListAreRefused) {
    TKel3DModel m;
    FaceModel(m);
    auto bytes = Save(&m);
    // The first face block: after 2 + 4 + 4 x 28 + 257 x 10 bytes, 7 empty
    // lists (7 x 4) and the count of list 7, come length, n, 4 doubles, ColIdx.
    const std::size_t face = 2 + 4 + 4 * 28 + 257 * 10 + 7 * 4 + 4;
    const std::size_t firstIndex = face + 4 + 4 + 32 + 4;
    ASSERT_EQ(bytes[face + 4], 4) << "n of the first face";
    bytes[firstIndex] = 4; // vertex 4 of 4
    TKel3DModel r;
    r.AddPoint(5, 5, 5, 0);
    EXPECT_THROW(Load(r, bytes), EReadError);
    EXPECT_EQ(r.VertexCount(), 1) << "a failed read leaves the model as it was";
}

TEST_F(Scene3DRecord, TruncatedAndMutatedRecordsFailCleanly) {
    std::vector<std::vector<std::uint8_t>> samples;
    {
        TKel3DModel m;
        FaceModel(m);
        samples.push_back(Save(&m));
    }
    {
        TKel3DModel m;
        m.SetModelType(TModelType::mtText);
        m.AddBoderText(3, 2, 0, "ab", M3DPoint(0, 0, 0));
        samples.push_back(Save(&m));
    }
    {
        TKel3DModel m;
        m.SetModelType(TModelType::mtEllipse);
        TShapeFigure f;
        f.Ellipse = {0, 0, 0, 2, 1, 0, 0, 3, 0, {}};
        m.AddEllipse(f);
        samples.push_back(Save(&m));
    }
    std::mt19937 rng(22);
    for (const auto& bytes : samples) {
        for (std::size_t n = 1; n < bytes.size(); n += (bytes.size() > 4000 ? 7 : 1)) {
            TKel3DModel r;
            std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
            EXPECT_THROW(Load(r, cut), EReadError) << n;
            EXPECT_EQ(r.VertexCount(), 0);
        }
        for (int round = 0; round < 300; ++round) {
            auto m = bytes;
            for (int k = 0; k < 3; ++k)
                m[rng() % m.size()] = static_cast<std::uint8_t>(rng());
            TKel3DModel r;
            try {
                Load(r, m);
            } catch (const EReadError&) {
            } catch (const EConvertError&) {
            }
        }
    }
}

} // namespace
} // namespace kel

namespace kel {
namespace {

// Lists of many small blocks are written in large pieces: a record of
// several megabytes, framed inside an outer block after other bytes, reads
// back face by face and the outer frame still measures it.
TEST_F(Scene3DRecord, ManyFacesWrittenInsideAnOuterBlockRoundTrip) {
    constexpr int kFaces = 60000;
    TKel3DModel m;
    m.SetAutoSharePoint(false);
    for (int i = 0; i < kFaces; ++i)
        m.AddFace({M3DPoint(i, 0, 0), M3DPoint(i + 1, 0, 0), M3DPoint(i, 1, i % 7)}, i % 5, i % 3 - 1);
    TMemoryStream s;
    WriteValue(s, std::int32_t{77});
    WriteBlock(s, [&](TStream& B) { TKel3DModel::Road3DSaveToStream(&m, B); });
    WriteValue(s, std::int32_t{88});
    ASSERT_GT(s.Size(), 3 << 20) << "enough to be passed on in several pieces";
    s.SetPosition(0);
    std::int32_t head = 0, tail = 0;
    ReadValue(s, head);
    TKel3DModel r;
    TByteDynArray lost;
    ReadBlock(
        s, [&](TStream& B) { r.Road3DLoadFromStream(B); }, lost);
    EXPECT_TRUE(lost.empty()) << "the record fills its frame exactly";
    ReadValue(s, tail);
    EXPECT_EQ(head, 77);
    EXPECT_EQ(tail, 88);
    ASSERT_EQ(r.VertexCount(), 3 * kFaces);
    std::size_t faces = 0;
    for (int c = 0; c < 5; ++c) {
        const auto& list = r.FaceList(c);
        faces += list.size();
        for (const auto& f : list) {
            ASSERT_EQ(f->VertexIdx.size(), 3u);
            const int i = f->VertexIdx[0] / 3;
            EXPECT_EQ(i % 5, c);
            EXPECT_EQ(f->VertexIdx[2], 3 * i + 2);
            EXPECT_EQ(f->TextureIdx, i % 3 - 1);
        }
    }
    EXPECT_EQ(faces, static_cast<std::size_t>(kFaces));
    EXPECT_DOUBLE_EQ(r.GetVertex(3 * 11 + 2)->dZ, 11 % 7);
}

} // namespace
} // namespace kel
