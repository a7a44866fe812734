// Road-surface models of the plan: models by attribute record over one
// vertex dictionary, merging of repeated keys, the stream and file forms.
#include "viewer/scene3d/PLAN3DModel.h"

#include "core/base/Stream.h"

#include "viewer/scene3d/tests/StreamRobustness.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <unistd.h>

namespace kel {
namespace {

// Builds a key in which just Area and Ofk vary, so equal arguments give equal keys and land in the
// same model.
TModelAttr_Rec Key(std::int32_t area, std::int32_t ofk = 0) {
    TModelAttr_Rec k;
    k.Mode = 1;
    k.ID = 0;
    k.Area = area;
    k.Ofk = ofk;
    return k;
}

// The squares meet along x = 10: corners 1 and 2 of the first equal corners 0 and 3 of the second,
// which leaves six distinct vertices.
const TPointX kSquareA[4] = {{0, 0, 1}, {10, 0, 1}, {10, 10, 1}, {0, 10, 1}};
const TPointX kSquareB[4] = {{10, 0, 1}, {20, 0, 1}, {20, 10, 1}, {10, 10, 1}};
// Lies at height 0 while the squares lie at 1, so its corner at the origin is not shared with
// theirs.
const TPointX kTri[3] = {{0, 0, 0}, {5, 0, 0}, {0, 5, 0}};

// Returns the raw stream, so tests can compare two lists byte for byte or alter single bytes
// before loading.
std::vector<std::uint8_t> Save(TPLN3DRomenModelList& l) {
    TMemoryStream m;
    l.SaveToStream(m);
    return m.Bytes();
}

// Counts the loops of all models together, going through the same export that ToTinList gives its
// callers.
std::size_t LoopCount(const TPLN3DRomenModelList& l) {
    TPolylineList tin;
    l.ToTinList(tin);
    return static_cast<std::size_t>(tin.Count());
}

TEST(PLAN3DModel, ModelsByAttributeRecord) {
    TPLN3DRomenModelList l;
    EXPECT_EQ(l.RvinID(), -1);
    TPLN3DRomenModelData* a = l.AddPoly(Key(1), 4, kSquareA);
    ASSERT_NE(a, nullptr);
    // The key decides the model, so the second square joins the first instead of making a new one.
    EXPECT_EQ(l.AddPoly(Key(1), 4, kSquareB), a);
    // A triangle for a key already present answers null, yet is added.
    EXPECT_EQ(l.AddPoly(Key(1), 3, kTri), nullptr);
    EXPECT_EQ(l.Count(), 1);
    EXPECT_EQ(a->List().Origin().Count(), 3);
    EXPECT_TRUE(a->List().Origin().Items(2).IsEnabled);
    // A triangle that makes its model answers the model.
    EXPECT_NE(l.AddPoly(Key(9), 3, kTri), nullptr);

    // Keys differing in any single field make separate models.
    struct Field {
        const char* what;
        void (*set)(TModelAttr_Rec&);
    } fields[] = {
        {"Mode", [](TModelAttr_Rec& k) { k.Mode = 2; }},
        {"ID", [](TModelAttr_Rec& k) { k.ID = 3; }},
        {"Ofk", [](TModelAttr_Rec& k) { k.Ofk = 5; }},
        {"RoadMark", [](TModelAttr_Rec& k) { k.RoadMark = 1; }},
        {"ModelType", [](TModelAttr_Rec& k) { k.ModelType = 0x1900000; }},
        {"NrKdnType", [](TModelAttr_Rec& k) { k.NrKdnType = 1; }},
    };
    for (const Field& f : fields) {
        // Starts from a fresh Key(1) each round, so the changed fields do not add up.
        TModelAttr_Rec k = Key(1);
        f.set(k);
        const std::int32_t before = l.Count();
        EXPECT_NE(l.AddPoly(k, 4, kSquareA), a) << f.what;
        EXPECT_EQ(l.Count(), before + 1) << f.what;
    }
    // The squares share two vertices in the dictionary.
    EXPECT_EQ(l.VertexList().Count(), 6 + 3);
    TPolylineList tin;
    l.ToTinList(tin);
    // Three loops for Key(1), one for Key(9) and one for each of the six changed keys.
    EXPECT_EQ(tin.Count(), 3 + 1 + 6);
    ASSERT_EQ(tin[0].Count(), 4);
    EXPECT_EQ(tin[0].GetPoint(2).dX, 10);
    EXPECT_EQ(tin[0].GetPoint(2).dY, 10);
    l.SetRvinID(4);
    // Clearing also returns RvinID to -1, not just the models and vertices.
    l.Clear();
    EXPECT_EQ(l.Count(), 0);
    EXPECT_EQ(l.VertexList().Count(), 0);
    EXPECT_EQ(l.RvinID(), -1);
}

TEST(PLAN3DModel, StreamKeepsSharedVerticesAndRecords) {
    TPLN3DRomenModelList l;
    TPLN3DRomenModelData* a = l.AddPoly(Key(1), 4, kSquareA);
    a->SetFileName("plan\\a.dat");
    a->SetName("車道");
    a->SetAttr(17);
    l.AddPoly(Key(2), 4, kSquareB);
    const auto bytes = Save(l);
    EXPECT_EQ(l.FileHead(), 100);
    std::int32_t head = 0;
    std::memcpy(&head, bytes.data(), 4);
    EXPECT_EQ(head, 100);
    // The vertex block: an outer block holding the dictionary's block of
    // 24-byte records.
    std::uint32_t outer = 0, inner = 0;
    std::memcpy(&outer, bytes.data() + 4, 4);
    std::memcpy(&inner, bytes.data() + 8, 4);
    // Six distinct vertices make 144 bytes. The outer length also counts the 4-byte inner length
    // word, giving 148.
    EXPECT_EQ(inner, 6u * 24);
    EXPECT_EQ(outer, inner + 4);

    TMemoryStream in(bytes);
    TPLN3DRomenModelList back;
    // A value other than the default, to show that loading resets it.
    back.SetRvinID(3);
    back.LoadFromStream(in);
    EXPECT_EQ(back.RvinID(), -1);
    ASSERT_EQ(back.Count(), 2);
    EXPECT_EQ(back.Key(0), Key(1));
    EXPECT_EQ(back.Model(0).Name(), "車道");
    EXPECT_EQ(back.Model(0).FileName(), "plan\\a.dat");
    EXPECT_EQ(back.Model(0).Attr(), 17);
    EXPECT_EQ(back.VertexList().Count(), 6);
    // The shared corners are the same vertex objects in both models.
    const TaoVertexList& la = back.Model(0).List().Origin().Items(0);
    const TaoVertexList& lb = back.Model(1).List().Origin().Items(0);
    // Compares the vertex objects, not their coordinates: equal copies would fail here. The index
    // pairs are the corners on the common edge x = 10.
    EXPECT_EQ(la.GetVertexRec(1), lb.GetVertexRec(0));
    EXPECT_EQ(la.GetVertexRec(2), lb.GetVertexRec(3));
    EXPECT_TRUE(la.IsEnabled);
    // Saving what was loaded must give the same bytes, which also fixes the order of vertices and
    // models.
    EXPECT_EQ(Save(back), bytes);
}

// A stream with one key twice: the second record's loops join the first
// model, not enabled.
TEST(PLAN3DModel, RepeatedKeysMerge) {
    TPLN3DRomenModelList l;
    l.AddPoly(Key(1), 4, kSquareA);
    l.AddPoly(Key(2), 4, kSquareB);
    auto bytes = Save(l);
    // Rewrite the second key as the first: both keys sit right before their blocks.
    TMemoryStream k1, k2;
    Key(1).SaveToStream(k1);
    Key(2).SaveToStream(k2);
    // Finds the place where the second key is written by looking for its saved bytes.
    auto at = std::search(bytes.begin(), bytes.end(), k2.Bytes().begin(), k2.Bytes().end());
    ASSERT_NE(at, bytes.end());
    // Both keys take the same number of bytes, so the lengths stored in the stream still hold
    // after the overwrite.
    std::copy(k1.Bytes().begin(), k1.Bytes().end(), at);
    TMemoryStream in(bytes);
    TPLN3DRomenModelList back;
    back.LoadFromStream(in);
    ASSERT_EQ(back.Count(), 1);
    const TaoVertexListList& o = back.Model(0).List().Origin();
    ASSERT_EQ(o.Count(), 2);
    EXPECT_TRUE(o.Items(0).IsEnabled);
    EXPECT_FALSE(o.Items(1).IsEnabled);
    EXPECT_EQ(o.Items(1).Attr, 0);
    EXPECT_EQ(back.VertexList().Count(), 6);
    // The joined loop is not enabled but is still exported.
    EXPECT_EQ(LoopCount(back), 2u);
}

TEST(PLAN3DModel, FilesWithTheCallersHeader) {
    // The process id keeps test runs that overlap from using the same directory.
    const auto dir = std::filesystem::temp_directory_path() / ("plan3d_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "romen.dat").string();
    TPLN3DRomenModelList l;
    l.AddPoly(Key(1), 4, kSquareA);
    // An empty name must return before the header callback is called; the callback fails the test
    // if it runs.
    l.SaveToFile("", [](TStream&) { FAIL() << "no file for an empty name"; });
    l.SaveToFile(file, [](TStream& S) { WriteValue(S, std::int32_t{0x12345678}); });
    // Must read exactly the 4 bytes that the writer put in front, because the list is read from
    // wherever the header callback stops.
    auto header = [](TStream& S) {
        std::int32_t v = 0;
        ReadValue(S, v);
        return v == 0x12345678;
    };
    TPLN3DRomenModelList held;
    // Gives the list known content, so a refused load can be seen to leave it alone.
    held.AddPoly(Key(5), 3, kTri);
    EXPECT_FALSE(held.LoadFromFile((dir / "missing").string(), header));
    EXPECT_FALSE(held.LoadFromFile(file, [](TStream&) { return false; }));
    // An exception from the header callback ends in the same false answer as a wrong header and
    // does not reach the caller.
    EXPECT_FALSE(held.LoadFromFile(file, [](TStream&) -> bool { throw EReadError("bad header"); }));
    ASSERT_EQ(held.Count(), 1);
    EXPECT_EQ(held.Key(0), Key(5));
    // A file cut short is refused and the held list stays.
    {
        std::filesystem::copy_file(file, dir / "cut.dat");
        // Taking 3 bytes off the end leaves the header and the start of the list readable, so the
        // failure comes late in loading.
        std::filesystem::resize_file(dir / "cut.dat", std::filesystem::file_size(file) - 3);
        EXPECT_FALSE(held.LoadFromFile((dir / "cut.dat").string(), header));
        ASSERT_EQ(held.Count(), 1);
        EXPECT_EQ(held.Key(0), Key(5));
        EXPECT_EQ(LoopCount(held), 1u);
    }
    EXPECT_TRUE(held.LoadFromFile(file, header));
    // A successful load replaces the held model; appending would give a count of 2.
    ASSERT_EQ(held.Count(), 1);
    EXPECT_EQ(held.Key(0), Key(1));

    // The name given ends in .dat, but the text is written to a .csv file beside it.
    held.TestSaveToFile((dir / "debug.dat").string());
    std::ifstream csv(dir / "debug.csv");
    std::string line;
    std::getline(csv, line);
    // getline removes the line feed only, so the carriage return of the CRLF line end remains.
    EXPECT_EQ(line, Key(1).DebugMemo() + "\r");
    std::filesystem::remove_all(dir);
}

TEST(PLAN3DModel, GroupNumbersAndMembership) {
    struct Case {
        // With id -1 the type picks the group, and type 0 falls to 6. The last two rows have an id
        // of 0 or more and answer 1, even for a type that gives 5 elsewhere.
        std::int32_t id, type, want;
    } cases[] = {{-1, 0x2400000, 5}, {-1, 0x2500000, 5}, {-1, 0x2300000, 4}, {-1, 0x1A00000, 2},
                 {-1, 0x1900000, 3}, {-1, 0, 6},         {7, 0x2400000, 1},  {0, 0, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(ModelGroupNo(c.id, c.type), c.want) << c.id << " " << std::hex << c.type;
    EXPECT_TRUE(IntInArray(3, {1, 2, 3}));
    EXPECT_FALSE(IntInArray(4, {1, 2, 3}));
    EXPECT_FALSE(IntInArray(0, {}));
}

TEST(PLAN3DModel, TruncationAndMutation) {
    TPLN3DRomenModelList src;
    TPLN3DRomenModelData* a = src.AddPoly(Key(1), 4, kSquareA);
    a->SetName("n");
    src.AddPoly(Key(2), 4, kSquareB);
    // Joins the model of Key(2), so the stream holds a model with a name and one with two loops,
    // besides the vertices shared between them.
    src.AddPoly(Key(2), 3, kTri);
    const auto bytes = Save(src);
    // Holds a key that the stream lacks, so its content can be told apart from anything loaded.
    TPLN3DRomenModelList held;
    held.AddPoly(Key(7), 3, kTri);
    test::CheckTruncationAndMutation(bytes, held, 77);
}

} // namespace
} // namespace kel
