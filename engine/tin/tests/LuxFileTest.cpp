/*
 * Checks the mesh-file format through TLuxFile and through the exported callback functions, using
 * round trips and byte images assembled by hand. FillJob loads a job with data, Save and Load move
 * it through memory streams, and ParseChunks walks the saved bytes so that chunk types, sizes and
 * payloads can be checked. The tests of refused files compare a save made before the load with one
 * made after it, so the byte image is the measure of "unchanged". Reading a file can write line
 * styles to the user's settings, which fresh objects start from; tests that build a TLuxFile
 * therefore call TestDir first, which points the settings at a folder of this process.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "engine/tin/LuGuideStyle.h"
#include "engine/tin/LuxExports.h"
#include "engine/tin/LuxFile.h"
#include "engine/tin/tests/LuxTestUtil.h"

using namespace kel;
using namespace kel::luxtest;

namespace {

// One chunk found in a saved file. At is the offset of its payload from the start of the file,
// five bytes after the chunk's type byte.
struct TParsed {
    uint8_t Type;
    uint32_t Size;
    size_t At;
};

// Walks the chunks after the 16-byte magic; a header is one type byte and a 4-byte size. A first
// chunk of 59 bytes has its payload at 21 and the next header at 16 + 5 + 59 = 80.
std::vector<TParsed> ParseChunks(const Bytes& b) {
    std::vector<TParsed> out;
    size_t p = 16;
    while (p + 5 <= b.size()) {
        TParsed c;
        c.Type = b[p];
        // The size follows a single byte and may be unaligned, so it is copied out instead of read
        // through a cast pointer.
        std::memcpy(&c.Size, &b[p + 1], 4);
        c.At = p + 5;
        out.push_back(c);
        p += 5 + c.Size;
        // Type 0 ends the walk even when bytes follow, so leftovers show up below as p short of
        // the file size. A size running past the end shows up as p beyond it.
        if (c.Type == 0)
            break;
    }
    EXPECT_EQ(p, b.size());
    return out;
}

// A job with something in every chunk; the kept chunks hold random bytes.
void FillJob(TLuxFile& f, uint32_t seed) {
    // A fixed seed gives the same sizes and bytes on each run, so a failure can be repeated. Tests
    // that load one job over another use two seeds to tell them apart.
    std::mt19937 rng(seed);
    for (int t = 0; t < kLuxDataTypeCount; ++t) {
        if (!IsOpaqueLuxChunk(t))
            continue;
        // From 1 to 40 bytes, never empty, so a kept chunk that got lost would change the save.
        Bytes b(size_t(rng() % 40 + 1));
        for (auto& c : b)
            c = uint8_t(rng());
        f.OpaqueChunk(TLuxDataType(t)) = b;
    }
    f.LuLines().Add(1, 2, 3, 4, AnsiString("a"));
    // Add already made a line with two end points, so this is its third. The next line has a
    // single point, the short case for the reader.
    f.LuLines().GetItems(0).AddPoint(5, 6, 7);
    f.LuLines().AddNewData(AnsiString("one point"));
    f.LuLines().GetItems(1).AddPoint(9, 9, 9);
    f.LuRstList() = {"/photo/a.tif", "写真.jpg"};
    Lattice(f.MeshList().GetItems(f.MeshList().Emplace()), 4, 10, [](double x, double y) { return x + y; });
    f.MeshList().GetAttr(0).Name = "地表";
    f.MeshList().GetAttr(0).Desc = "ExistingGround"; // an empty one reads back as this
    f.MeshList().GetAttr(0).AlignmentRefs = {"R1", "本線"};
    TDwaDelaunayList& layer = f.SoilList().GetItems(f.SoilList().Emplace());
    // A flat surface at -2, nested one level deeper than the ground mesh: a list of layers, each
    // holding a list of surfaces.
    Lattice(layer.GetItems(layer.Emplace()), 3, 10, [](double, double) { return -2.0; });
    layer.GetAttr(0).Desc = "SoilLayer-1";
    layer.GetAttr(0).Color = 17; // colour 0 reads back as the table colour
    f.MakeContourInfo().Rec.PitK = 5;
    f.MakeContourInfo().Rec.PitS = 1;
    f.Lu3DViewData().BrowserMode = bmPLAN;
    // Deliberately not the plan view's own bmdPLAN. A load that derived the model data from the
    // mode would lose this value, and the round-trip test looks for it.
    f.Lu3DViewData().BrowserModelData = bmdRVIN;
    f.Lu3DViewData().SetTinDraw(true);
    f.Lu3DViewData().ZoomFact = 250;
}

} // namespace

// Pins the layout of a new file. Chunks run from type 18 down to 0, so type t sits at index 18 -
// t, which other tests use to find a chunk.
TEST(LuxFile, NewFileIsMagicAndNineteenChunksDownToTheEnd) {
    TestDir();
    TLuxFile f;
    const Bytes b = Save(f);
    ASSERT_GE(b.size(), 16u);
    // 14 characters, 0x1A and a zero make 16 bytes. memcmp is used because a string compare would
    // stop at the zero and leave it unchecked.
    EXPECT_EQ(0, std::memcmp(b.data(), "Orv-Lu LuxFILE\x1a\x00", 16));
    const auto chunks = ParseChunks(b);
    ASSERT_EQ(chunks.size(), 19u);
    for (int i = 0; i < 19; ++i)
        EXPECT_EQ(chunks[size_t(i)].Type, 18 - i);
    for (const auto& c : chunks) {
        // These types have no payload in a new file. The sizes of the others are not checked here,
        // apart from the two fixed records below.
        const bool empty =
            c.Type == 0 || c.Type == 6 || c.Type == 14 || c.Type == 15 || IsOpaqueLuxChunk(c.Type);
        if (empty)
            EXPECT_EQ(c.Size, 0u) << int(c.Type);
    }
    // The 3D view record is 59 bytes and the contour settings 161.
    EXPECT_EQ(chunks[18 - 12].Size, 59u);
    EXPECT_EQ(chunks[18 - 9].Size, 161u);
}

// Saves a full job, loads it into a second object and saves that. Equal bytes show that nothing
// stored was lost or changed, including the chunks kept as raw bytes; the field checks then show
// that the data also arrived in the object.
TEST(LuxFile, FullJobSavesBackByteIdenticalAndKeepsForeignChunks) {
    TestDir();
    TLuxFile f;
    FillJob(f, 7);
    const Bytes a = Save(f);
    TLuxFile g;
    TLuxExistsMap exists;
    Load(g, a, &exists);
    // One entry for each type from 18 to 0, the end chunk included.
    EXPECT_EQ(exists.size(), 19u);
    const Bytes b = Save(g);
    {
        // Sizes are compared by chunk before the total is asserted, so a failure names the chunk
        // type that grew or shrank.
        auto ca = ParseChunks(a), cb = ParseChunks(b);
        for (size_t i = 0; i < ca.size() && i < cb.size(); ++i)
            EXPECT_EQ(ca[i].Size, cb[i].Size) << int(ca[i].Type);
    }
    ASSERT_EQ(b.size(), a.size());
    // Looks for the first differing byte, so a failure reports an offset instead of two long
    // dumps.
    size_t diff = 0;
    while (diff < a.size() && a[diff] == b[diff])
        ++diff;
    EXPECT_EQ(diff, a.size());
    EXPECT_EQ(g.LuRstList(), (std::vector<std::string>{"/photo/a.tif", "写真.jpg"}));
    EXPECT_EQ(g.MeshList().GetAttr(0).AlignmentRefs, (std::vector<std::string>{"R1", "本線"}));
    EXPECT_EQ(g.MeshList().GetItems(0).Tin().FaceCount(), f.MeshList().GetItems(0).Tin().FaceCount());
    EXPECT_TRUE(g.LuLines().Equal(f.LuLines()));
    EXPECT_EQ(g.OpaqueChunk(__LU_CSINFO__), f.OpaqueChunk(__LU_CSINFO__));
    EXPECT_EQ(g.Lu3DViewData().BrowserModelData, bmdRVIN);
    EXPECT_TRUE(g.SoilList().HasSoilLayer());
}

TEST(LuxFile, UnknownChunkIsSkippedByItsSize) {
    TestDir();
    Bytes b = Magic();
    // The header and payload take 12 bytes, so the next header is at 16 + 12 = 28. A reader that
    // did not step over by the size would take the 0xEE bytes for headers.
    Chunk(b, 200, Bytes(7, 0xEE));
    TMakeContourInfo ci;
    // PitS is set to a value that must come through, beside MojiSize, whose zero is replaced on
    // reading. Together they show that the replacement touches one field and not the whole record.
    ci.Rec.PitS = 2.5;
    ci.Rec.MojiSize = 0; // read back as 3.5
    Bytes p;
    Put(p, &ci.Rec, sizeof ci.Rec);
    Chunk(b, 9, p);
    Chunk(b, 0, {});
    TLuxFile f;
    TLuxExistsMap e;
    Load(f, b, &e);
    const TMakeContourInfo_Rec r = f.MakeContourInfo().Rec;
    EXPECT_EQ(double(r.PitS), 2.5);
    EXPECT_EQ(double(r.MojiSize), 3.5);
    EXPECT_EQ(e.size(), 2u); // 9 and the end
}

// Height lines can be stored in chunk 3, the current format, or in chunk 1, the first one. When a
// file has both, chunk 3 counts, whichever comes first.
TEST(LuxFile, CurrentHeightLinesWinOverTheFirstFormatInEitherOrder) {
    TestDir();
    TLuLineList cur, old;
    cur.Add(0, 0, 1, 1, AnsiString("cur-a"));
    cur.Add(0, 0, 2, 2, AnsiString("cur-b"));
    old.Add(5, 5, 6, 6, AnsiString("old"));
    TMemoryStream mc, mo;
    cur.SaveToStream(mc);
    old.SaveToStream_old(mo);
    // Saved files run from high types to low, so true is the usual order. With false the old lines
    // are read first and must then give way.
    for (bool curFirst : {true, false}) {
        Bytes b = Magic();
        if (curFirst)
            Chunk(b, 3, mc.Bytes());
        Chunk(b, 1, mo.Bytes());
        if (!curFirst)
            Chunk(b, 3, mc.Bytes());
        Chunk(b, 0, {});
        TLuxFile f;
        Load(f, b);
        // Two lines mean that the old one was neither appended to the current ones nor put in
        // their place.
        ASSERT_EQ(f.LuLines().Count(), 2) << curFirst;
        EXPECT_EQ(f.LuLines().GetItems(1).Comment, AnsiString("cur-b"));
    }
    // Only an old format present: its line is read.
    Bytes b = Magic();
    Chunk(b, 1, mo.Bytes());
    Chunk(b, 0, {});
    TLuxFile f;
    Load(f, b);
    ASSERT_EQ(f.LuLines().Count(), 1);
    // Add(5, 5, 6, 6) stores two end points; index 1 is the second, with X = 6.
    EXPECT_EQ(f.LuLines().GetItems(0).Points[1].dX, 6);
}

TEST(LuxFile, NotAMeshFileChangesNothing) {
    TestDir();
    TLuxFile f;
    FillJob(f, 3);
    const Bytes before = Save(f);
    // No bytes, the first three bytes of the magic, and 40 wrong ones. Input that is too short for
    // the magic gets the same message as input with the wrong one.
    for (Bytes bad : {Bytes{}, Bytes{'O', 'r', 'v'}, Bytes(40, 'x')}) {
        try {
            Load(f, bad);
            FAIL();
        } catch (const EReadError& e) {
            EXPECT_STREQ(e.what(), "Luxファイルではありません");
        }
        EXPECT_EQ(Save(f), before);
    }
}

// Cuts a valid file at each length below its full one. The last five bytes are the end chunk's
// header, so even a cut that leaves the other chunks whole must be refused. New data may therefore
// reach the job only once the end chunk has been read.
TEST(LuxFile, TruncationAtEveryOffsetFailsCleanlyAndKeepsTheJob) {
    TestDir();
    TLuxFile src;
    FillJob(src, 11);
    const Bytes full = Save(src);
    TLuxFile f;
    // Another seed than the source's, so that a partly applied load would change the bytes
    // compared below.
    FillJob(f, 5);
    const Bytes before = Save(f);
    for (size_t n = 0; n < full.size(); ++n) {
        Bytes cut(full.begin(), full.begin() + long(n));
        EXPECT_THROW(Load(f, cut), EReadError) << n;
        ASSERT_EQ(Save(f), before) << n;
    }
}

TEST(LuxFile, MutatedBytesLoadOrFailLeavingTheJobWhole) {
    TestDir();
    TLuxFile src;
    FillJob(src, 13);
    const Bytes full = Save(src);
    std::mt19937 rng(2024);
    auto f = std::make_unique<TLuxFile>();
    // A fresh object's save; an accepted file stores its line styles in the
    // user's settings, which the next fresh object starts from.
    Bytes before = Save(*f);
    // Each round changes 1 to 4 bytes of a valid file, and the load may then go either way: an
    // accepted file must save and load again, a refused one must leave the object as it was.
    for (int round = 0; round < 600; ++round) {
        Bytes m = full;
        const int edits = 1 + int(rng() % 4);
        for (int k = 0; k < edits; ++k) {
            // Offsets start at 16 to spare the magic; otherwise many rounds would end at the first
            // check and never reach a chunk.
            const size_t at = 16 + rng() % (m.size() - 16);
            // Sizes and counts are the interesting fields: set large values too.
            m[at] = (rng() % 3 == 0) ? 0xFF : uint8_t(rng());
        }
        // EReadError is the one permitted way to refuse. Another exception type leaves the loop
        // and fails the test.
        try {
            Load(*f, m);
            // An accepted file writes and reads again; from the second
            // generation on a save is a fixpoint (the first may normalise).
            TLuxFile g, h;
            Load(g, Save(*f));
            const Bytes again = Save(g);
            Load(h, again);
            EXPECT_EQ(Save(h), again) << round;
            // The object now holds the mutated data, so it is replaced, and its reference image is
            // taken again before the next refusal is judged.
            f = std::make_unique<TLuxFile>();
            before = Save(*f);
        } catch (const EReadError&) {
            ASSERT_EQ(Save(*f), before) << round;
        }
    }
}

TEST(LuxFile, SaveProcedureWritingDifferentlyFailsTheSave) {
    TestDir();
    TLuxFile f;
    int calls = 0;
    // A save runs the procedure twice. This one writes 4 bytes the first time and 9 the second,
    // and the save throws because the lengths disagree. A save procedure must therefore give the
    // same output on both calls.
    f.ItemIO(__LU_TIN__).SaveProc = [&](TStream& S) {
        const Bytes b(size_t(++calls == 1 ? 4 : 9), 1);
        S.WriteBuffer(b.data(), int64_t(b.size()));
    };
    TMemoryStream m;
    EXPECT_THROW(f.SaveToStream(m), EWriteError);
    EXPECT_EQ(calls, 2);
}

TEST(LuxFile, SaveProcedureThatSeeksBackIsFollowed) {
    TestDir();
    TLuxFile f;
    f.ItemIO(__LU_TIN__).SaveProc = [](TStream& S) {
        // A block is a 4-byte length followed by its body, so the int32 value makes a payload of 8
        // bytes: the length 4, then 42.
        WriteBlock(S, [](TStream& B) { WriteValue(B, int32_t(42)); });
    };
    const Bytes b = Save(f);
    const auto chunks = ParseChunks(b);
    // Type 8 sits at index 10, since saved chunks count down from 18.
    const auto& tin = chunks[18 - 8];
    ASSERT_EQ(tin.Size, 8u);
    uint32_t len;
    int32_t v;
    std::memcpy(&len, &b[tin.At], 4);
    std::memcpy(&v, &b[tin.At + 4], 4);
    EXPECT_EQ(len, 4u);
    EXPECT_EQ(v, 42);
}

// An old view chunk can be a single mode byte instead of the 59-byte record. The model data is
// then derived from the mode, and the remaining fields take their defaults: no show flags, zoom
// 100, rotation 315 about X.
TEST(LuxFile, OldViewDataWithOnlyTheModeByte) {
    TestDir();
    struct TCase {
        uint8_t Mode;
        uint8_t Model;
    } cases[] = {{bmPLAN, bmdPLAN}, {bmOrvLu, bmdOrvLu}};
    for (const auto& c : cases) {
        Bytes b = Magic();
        Chunk(b, 12, Bytes{c.Mode});
        Chunk(b, 0, {});
        TLuxFile f;
        Load(f, b);
        const TLu3dViewData& v = f.Lu3DViewData();
        EXPECT_EQ(v.BrowserMode, c.Mode);
        EXPECT_EQ(v.BrowserModelData, c.Model);
        EXPECT_EQ(v.BrowserShowFlgs, 0u);
        EXPECT_EQ(v.ZoomFact, 100);
        EXPECT_EQ(double(v.Rotate.dX), 315);
    }
}

TEST(LuxFile, ChunkRunningPastTheEndThenFailsAtTheNextHeader) {
    TestDir();
    Bytes b = Magic();
    PutV<uint8_t>(b, 5);
    // The chunk declares 1000 bytes but 7 follow, and there is no end chunk. The payload reader
    // makes do with what is there, and the load fails when it looks for the next header. The name
    // already read must not reach the object.
    PutV<uint32_t>(b, 1000);
    const char* name = "a.tif\r\n";
    Put(b, name, std::strlen(name));
    TLuxFile f;
    EXPECT_THROW(Load(f, b), EReadError);
    EXPECT_TRUE(f.LuRstList().empty());
}

TEST(LuxFile, RasterNamesStayWithoutTheirOwnersHook) {
    TestDir();
    TLuxFile f;
    // A path that does not exist, so a load that dropped names of absent files would return an
    // empty list.
    f.LuRstList() = {"/no/such/file.tif"};
    TLuxFile g;
    Load(g, Save(f));
    EXPECT_EQ(g.LuRstList(), f.LuRstList());
}

// Loading a file that does not exist is no error: it leaves an empty job. That is why the job is
// filled a second time before it is saved.
TEST(LuxFile, MissingFileClearsAndSavedFileLoadsWithItsName) {
    const std::string dir = TestDir();
    TLuxFile f;
    FillJob(f, 1);
    f.LoadFromFile(dir + "/none.lux");
    EXPECT_EQ(f.MeshList().Count(), 0);
    FillJob(f, 1);
    f.SaveToFile(dir + "/job.lux");
    TLuxFile g;
    g.LoadFromFile(dir + "/job.lux");
    EXPECT_EQ(g.FileName(), dir + "/job.lux");
    EXPECT_EQ(Save(g), Save(f));
}

// ---------------------------------------------------------------------------

namespace {

// A receiving procedure with its context: ctx is the TSink itself. Got holds the bytes of the
// latest call, so tests check Calls as well to rule out a second one.
struct TSink {
    Bytes Got;
    int Calls = 0;
    static void Proc(void* ctx, TStream& S) {
        auto* self = static_cast<TSink*>(ctx);
        ++self->Calls;
        // Takes what is left in the stream as the payload, so the comparison with the source also
        // shows that the stream ends where the chunk does.
        self->Got.resize(size_t(BytesLeft(S)));
        if (!self->Got.empty())
            S.ReadBuffer(self->Got.data(), int64_t(self->Got.size()));
    }
};

// The writing counterpart. It gives the same bytes on each call, which it must, because a save
// runs the procedure twice and compares the lengths.
struct TSource {
    Bytes Data;
    int Calls = 0;
    static void Proc(void* ctx, TStream& S) {
        auto* self = static_cast<TSource*>(ctx);
        ++self->Calls;
        S.WriteBuffer(self->Data.data(), int64_t(self->Data.size()));
    }
};

} // namespace

// The exports accept the name of a drawing and look for the mesh file beside it: the data is saved
// as road.lux and read back through road.dov, which is never created.
TEST(LuxExports, SavedMeshChunkComesBackExactlyThroughADrawingName) {
    const std::string dir = TestDir();
    TSource src;
    // A real mesh list is written, not filler bytes, because brelValidLux_TIN is asked about the
    // same file further down.
    TDwaDelaunayList list;
    Lattice(list.GetItems(list.Emplace()), 3, 1, [](double x, double) { return x; });
    TMemoryStream m;
    list.SaveToStream(m);
    src.Data = m.Bytes();
    ASSERT_TRUE(MeshList_SaveToLux((dir + "/road.lux").c_str(), &src, &TSource::Proc));
    EXPECT_EQ(src.Calls, 2);
    TSink sink;
    EXPECT_TRUE(MeshList_LoadFromLux((dir + "/road.dov").c_str(), &sink, &TSink::Proc));
    EXPECT_EQ(sink.Calls, 1);
    EXPECT_EQ(sink.Got, src.Data);
    EXPECT_TRUE(brelValidLux_TIN((dir + "/road.dov").c_str()));
    EXPECT_FALSE(brelLux_HasSoilLayer((dir + "/road.dov").c_str()));
    TSink soil;
    EXPECT_TRUE(brelLoadFormLux_SoilLayers((dir + "/road.dov").c_str(), &soil, &TSink::Proc));
    EXPECT_EQ(soil.Calls, 1); // the soil chunk of a new file holds an empty layer list
}

// A mesh chunk of size 0 is a valid file without a mesh. The load returns true but makes no call,
// so a caller cannot take true as proof that data arrived; brelValidLux_TIN tells the two apart.
TEST(LuxExports, EmptyMeshChunkIsTrueWithoutCallingTheProcedure) {
    const std::string dir = TestDir();
    TSource none;
    ASSERT_TRUE(MeshList_SaveToLux((dir + "/empty.lux").c_str(), &none, &TSource::Proc));
    TSink sink;
    EXPECT_TRUE(MeshList_LoadFromLux((dir + "/empty.lux").c_str(), &sink, &TSink::Proc));
    EXPECT_EQ(sink.Calls, 0);
    EXPECT_FALSE(brelValidLux_TIN((dir + "/empty.lux").c_str()));
}

// 35 bytes: the magic, a mesh chunk of 8 bytes and a second one declaring 8
// with one byte left. The call refuses the file and hands the procedure
// nothing of it; a file with its mesh chunk twice hands over the first once.
TEST(LuxExports, RefusedFileHandsTheProcedureNothing) {
    const std::string dir = TestDir();
    // The size is passed apart from the payload so that a chunk can declare more than it holds. It
    // is written low byte first: 8 becomes 08 00 00 00.
    auto chunk = [](uint8_t type, uint32_t size, const Bytes& payload) {
        Bytes b{type};
        for (int i = 0; i < 4; ++i)
            b.push_back(uint8_t(size >> (8 * i)));
        b.insert(b.end(), payload.begin(), payload.end());
        return b;
    };
    auto write = [&](const std::string& name, std::initializer_list<Bytes> parts) {
        Bytes b(kLuxMagic, kLuxMagic + 16);
        for (const Bytes& p : parts)
            b.insert(b.end(), p.begin(), p.end());
        std::FILE* fp = std::fopen((dir + "/" + name).c_str(), "wb");
        std::fwrite(b.data(), 1, b.size(), fp);
        std::fclose(fp);
        return b.size();
    };
    const Bytes first = {1, 2, 3, 4, 5, 6, 7, 8}, second = {9, 10, 11, 12, 13, 14, 15, 16};
    // 16 for the magic, 5 + 8 for the whole chunk and 5 + 1 for the cut one make 35.
    EXPECT_EQ(write("cut.lux", {chunk(__LU_TIN__, 8, first), chunk(__LU_TIN__, 8, {9})}), 35u);
    TSink sink;
    EXPECT_FALSE(MeshList_LoadFromLux((dir + "/cut.lux").c_str(), &sink, &TSink::Proc));
    // The first chunk is complete, yet it is not handed over. The file has to be accepted as a
    // whole before the procedure runs.
    EXPECT_EQ(sink.Calls, 0);
    write("twice.lux", {chunk(__LU_TIN__, 8, first), chunk(__LU_TIN__, 8, second), chunk(__LU_END__, 0, {})});
    TSink twice;
    EXPECT_TRUE(MeshList_LoadFromLux((dir + "/twice.lux").c_str(), &twice, &TSink::Proc));
    EXPECT_EQ(twice.Calls, 1);
    EXPECT_EQ(twice.Got, first);
}

TEST(LuxExports, MissingOrForeignFilesGiveFalse) {
    const std::string dir = TestDir();
    {
        // Longer than the 16-byte magic, so it is the content that gets refused and not the
        // length.
        std::FILE* fp = std::fopen((dir + "/other.lux").c_str(), "wb");
        std::fputs("not a mesh file at all, really", fp);
        std::fclose(fp);
    }
    TSink sink;
    for (const std::string& n : {dir + "/missing.lux", dir + "/other.lux"}) {
        EXPECT_FALSE(MeshList_LoadFromLux(n.c_str(), &sink, &TSink::Proc)) << n;
        EXPECT_FALSE(brelLoadFormLux_SoilLayers(n.c_str(), &sink, &TSink::Proc)) << n;
        EXPECT_FALSE(brelValidLux_TIN(n.c_str())) << n;
        EXPECT_FALSE(brelLux_HasSoilLayer(n.c_str())) << n;
    }
    EXPECT_EQ(sink.Calls, 0);
    EXPECT_FALSE(MeshList_LoadFromLux(nullptr, &sink, &TSink::Proc));
    // The folder does not exist, so the file cannot be created and the save reports false.
    EXPECT_FALSE(MeshList_SaveToLux((dir + "/no/such/dir/x.lux").c_str(), &sink, &TSink::Proc));
}

namespace {

// A guide-style item: class block, then style block.
void PutStyle(Bytes& b, int32_t code, bool line, uint32_t lineColor, bool text, uint32_t textColor,
              bool valid, double value) {
    PutV<uint32_t>(b, 4);
    PutV<int32_t>(b, code);
    // 1 + 4 + 1 + 4 + 1 + 8 = 19 bytes. The fields are put one by one, because a struct would
    // bring padding with it.
    PutV<uint32_t>(b, 19);
    PutV<uint8_t>(b, line);
    PutV<uint32_t>(b, lineColor);
    PutV<uint8_t>(b, text);
    PutV<uint32_t>(b, textColor);
    PutV<uint8_t>(b, valid);
    PutV<double>(b, value);
}

// The stored form of a list: the first-time byte, the count and the items. Comparing it checks
// flags, order and values at once.
Bytes GuideBytes(const TLu3DViewGuideStyleList& l) {
    TMemoryStream m;
    l.SaveToStream(m);
    return m.Bytes();
}

// The payload of chunk Type in a saved file.
Bytes ChunkPayload(const Bytes& file, uint8_t Type) {
    // Gives the first chunk of the type. A missing chunk and one of size 0 both come back empty.
    for (const TParsed& c : ParseChunks(file))
        if (c.Type == Type)
            return Bytes(file.begin() + long(c.At), file.begin() + long(c.At + c.Size));
    return {};
}

} // namespace

TEST(LuxFile, EmptyDataHidesTheGuideStylesButTheBoundingBoxLine) {
    TestDir();
    TLuxFile f;
    f.EmptyData();
    EXPECT_EQ(f.Lu3DViewData().BrowserMode, bmPLAN);
    // A plan view shows plan data: the pair its reader accepts as it stands,
    // so the first save and the save after reading it are the same bytes.
    EXPECT_EQ(f.Lu3DViewData().BrowserModelData, bmdPLAN);
    {
        const Bytes first = Save(f);
        TLuxFile again;
        Load(again, first);
        EXPECT_EQ(again.Lu3DViewData().BrowserModelData, bmdPLAN);
        EXPECT_EQ(Save(again), first);
        // Road-model data stays what it is in a plan view.
        again.Lu3DViewData().BrowserModelData = bmdRVIN;
        again.Set3DViewGuide_BrowMode();
        EXPECT_EQ(again.Lu3DViewData().BrowserModelData, bmdRVIN);
    }
    // The initial set, bounding box then guide plane, with every text and
    // the plane's line hidden.
    Bytes want;
    // First-time byte 1 and count 2, then two items of 4 + 4 + 4 + 19 = 31 bytes, 67 bytes in all.
    PutV<uint8_t>(want, 1);
    PutV<int32_t>(want, 2);
    PutStyle(want, 0, true, 0xB0B0B0, false, 0, false, 0);
    // Hiding clears the two visible flags but leaves the colours and the value alone, so showing
    // the plane again needs no defaults.
    PutStyle(want, 1, false, 0xFFFF00, false, 0xFFFF00, true, 0);
    EXPECT_EQ(GuideBytes(f.GuideStyles()), want);
    // It is saved as the guide-style chunk and read back.
    const Bytes saved = Save(f);
    EXPECT_EQ(ChunkPayload(saved, __LU_GUIDESTYLE__), want);
    TLuxFile g;
    Load(g, saved);
    EXPECT_EQ(GuideBytes(g.GuideStyles()), want);
}

TEST(LuxFile, GuideStyleChunkIsReadAsAListAndACorruptOneFailsTheFile) {
    TestDir();
    // A stored list: an unknown class (passed over), a guide plane at 12.5
    // with everything shown, no bounding box (added with its defaults).
    Bytes stored;
    PutV<uint8_t>(stored, 0);
    PutV<int32_t>(stored, 2);
    // Class 7 is unknown, and the lengths in front of its two blocks let the reader step over it
    // to the next item.
    PutStyle(stored, 7, true, 1, true, 2, true, 3);
    PutStyle(stored, 1, true, 0x123456, true, 0x654321, true, 12.5);
    Bytes file = Magic();
    Chunk(file, __LU_GUIDESTYLE__, stored);
    Chunk(file, __LU_END__, {});
    TLuxFile f;
    Load(f, file);
    // Two were stored and two remain, but not the same two: the unknown one is gone and the
    // bounding box was added. The guide plane is now at index 0 and the box after it.
    ASSERT_EQ(f.GuideStyles().Count(), 2);
    EXPECT_FALSE(f.GuideStyles().FirstTime);
    EXPECT_EQ(f.GuideStyles().GetItems(0).ClassIdent(), gscGuideFace);
    EXPECT_EQ(f.GuideStyles().GuideFace()->Value, 12.5);
    EXPECT_EQ(f.GuideStyles().GuideFace()->LineColor, 0x123456u);
    EXPECT_TRUE(f.GuideStyles().BoundingBox()->LineVisible);
    f.Set3DViewGuide_BrowMode();
    Bytes want;
    // The first-time byte stays 0 as stored, and the order stays plane then box, the reverse of
    // the initial set.
    PutV<uint8_t>(want, 0);
    PutV<int32_t>(want, 2);
    PutStyle(want, 1, false, 0x123456, false, 0x654321, true, 12.5);
    PutStyle(want, 0, true, 0xB0B0B0, false, 0, false, 0);
    EXPECT_EQ(GuideBytes(f.GuideStyles()), want);

    // A count the chunk cannot hold: the file is refused and f keeps its data.
    Bytes bad = Magic();
    // First-time byte 1, then the count 0x7FFFFFFF with its low byte first, and no items behind
    // it.
    Chunk(bad, __LU_GUIDESTYLE__, Bytes{1, 0xFF, 0xFF, 0xFF, 0x7F});
    Chunk(bad, __LU_END__, {});
    EXPECT_THROW(Load(f, bad), EReadError);
    EXPECT_EQ(GuideBytes(f.GuideStyles()), want);
}

TEST(LuxFile, LineStyleChunkRoundTripsAndReachesTheUserSettingsOnlyWhenTheFileIsRead) {
    TestDir();
    TLuxFile f;
    TLuLineStyle s{};
    s.dValue = 123.25;
    s.LStyle = {3, 200};
    f.LineStyles().SetItems(7, s);
    const Bytes saved = Save(f);
    const Bytes payload = ChunkPayload(saved, __LU_LINESTYLE__);
    // A 4-byte count and 19 entries of 16 bytes: 4 + 304 = 308.
    ASSERT_EQ(payload.size(), 308u);
    int32_t count = 0;
    std::memcpy(&count, payload.data(), 4);
    EXPECT_EQ(count, 19);
    // Entry 7 at 4 + 7 * 16: value, style, colour.
    double v = 0;
    int32_t st = 0, col = 0;
    std::memcpy(&v, &payload[4 + 7 * 16], 8);
    std::memcpy(&st, &payload[4 + 7 * 16 + 8], 4);
    std::memcpy(&col, &payload[4 + 7 * 16 + 12], 4);
    EXPECT_EQ(v, 123.25);
    EXPECT_EQ(st, 3);
    EXPECT_EQ(col, 200);

    // A file that fails after its line-style chunk leaves the settings alone.
    TLuLineStyleList before;
    Bytes broken = Magic();
    Chunk(broken, __LU_LINESTYLE__, payload);
    // The line styles come first and are valid; the impossible count behind them then fails the
    // file. Settings written while the chunks were still being read would already have changed.
    Chunk(broken, __LU_GUIDESTYLE__, Bytes{1, 0xFF, 0xFF, 0xFF, 0x7F});
    Chunk(broken, __LU_END__, {});
    TLuxFile g;
    EXPECT_THROW(Load(g, broken), EReadError);
    EXPECT_EQ(TLuLineStyleList().GetItems(7).dValue, before.GetItems(7).dValue);

    Load(g, saved);
    EXPECT_EQ(g.LineStyles().GetItems(7).dValue, 123.25);
    EXPECT_EQ(TLuLineStyleList().GetItems(7).LStyle.nColor, 200); // now the user's
    EXPECT_EQ(Save(g), saved);
}

TEST(LuxFile, GuideStyleListTruncatedOrMutatedFailsOrReadsBothFigures) {
    TLu3DViewGuideStyleList l;
    l.Init();
    // Item 1 of the initial set is the guide plane; its value is checked after the last load.
    l.GetItems(1).Value = 42;
    TMemoryStream m;
    l.SaveToStream(m);
    const Bytes good = m.Bytes();
    // A list cut short at any length must be refused and leave the two figures in place, since the
    // target already holds a set.
    for (size_t len = 0; len < good.size(); ++len) {
        TLu3DViewGuideStyleList r;
        r.Init();
        TMemoryStream c(Bytes(good.begin(), good.begin() + long(len)));
        EXPECT_THROW(r.LoadFromStream(c), EReadError) << len;
        EXPECT_EQ(r.Count(), 2); // kept as it was
    }
    std::mt19937 g(3);
    for (int round = 0; round < 2000; ++round) {
        Bytes bad = good;
        // One changed byte, possibly a class code. An accepted list must still have both figures,
        // because a missing one is added with its defaults.
        bad[g() % bad.size()] = uint8_t(g());
        TLu3DViewGuideStyleList r;
        TMemoryStream c(bad);
        try {
            r.LoadFromStream(c);
        } catch (const EReadError&) {
            continue;
        }
        ASSERT_NE(r.BoundingBox(), nullptr);
        ASSERT_NE(r.GuideFace(), nullptr);
    }
    TLu3DViewGuideStyleList r;
    TMemoryStream c(good);
    r.LoadFromStream(c);
    ASSERT_EQ(r.Count(), 2);
    EXPECT_EQ(r.GuideFace()->Value, 42);
    EXPECT_TRUE(r.FirstTime);
}

TEST(LuxFile, ViewDisplaySwitchesAreTheirOwnBits) {
    using S = void (TLu3dViewData::*)(bool);
    using G = bool (TLu3dViewData::*)() const;
    // The order matters: the entry at index n must be the switch of bit n, since the loop derives
    // the expected mask from the index. A new switch goes at the end, and the loop bound grows
    // with it.
    const std::pair<S, G> flags[] = {
        {&TLu3dViewData::SetDrawColor1, &TLu3dViewData::DrawColor1},
        {&TLu3dViewData::SetDrawColor2, &TLu3dViewData::DrawColor2},
        {&TLu3dViewData::SetDrawColor3, &TLu3dViewData::DrawColor3},
        {&TLu3dViewData::SetDrawColor4, &TLu3dViewData::DrawColor4},
        {&TLu3dViewData::SetTinDraw, &TLu3dViewData::TinDraw},
        {&TLu3dViewData::SetSolidDraw, &TLu3dViewData::SolidDraw},
        {&TLu3dViewData::SetShapeDraw, &TLu3dViewData::ShapeDraw},
        {&TLu3dViewData::SetZeroDraw, &TLu3dViewData::ZeroDraw},
        {&TLu3dViewData::SetContourDraw, &TLu3dViewData::ContourDraw},
        {&TLu3dViewData::SetRstDraw, &TLu3dViewData::RstDraw},
        {&TLu3dViewData::SetDotSize, &TLu3dViewData::DotSize},
        {&TLu3dViewData::SetGuideDraw, &TLu3dViewData::GuideDraw},
        {&TLu3dViewData::SetPointDraw, &TLu3dViewData::PointDraw},
        {&TLu3dViewData::SetHataDraw, &TLu3dViewData::HataDraw},
    };
    for (int bit = 0; bit < 14; ++bit) {
        TLu3dViewData d;
        (d.*flags[bit].first)(true);
        // From a clear state just this bit may be set: TinDraw is at index 4, so the flags become
        // 16.
        EXPECT_EQ(d.BrowserShowFlgs, 1u << bit) << bit;
        EXPECT_TRUE((d.*flags[bit].second)());
        EXPECT_TRUE(d.ValidateShowFlgs());
        // Starting from all ones shows that switching off clears one bit and leaves the rest,
        // including those above the 14 switches.
        d.BrowserShowFlgs = ~0u;
        (d.*flags[bit].first)(false);
        EXPECT_EQ(d.BrowserShowFlgs, ~(1u << bit)) << bit;
    }
}
