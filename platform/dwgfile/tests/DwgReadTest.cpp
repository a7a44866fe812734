// The DWG reader: drawings a CAD program saved against that program's own
// listing and against an outside reader's, the drawings our encoder writes
// read back, and damaged copies refused.
#include "platform/dwgfile/DwgRead.h"
#include "cmake/KelTestTools.h"
#include "platform/dwgfile/DwgPages.h"
#include "platform/dwgfile/tests/DwgReaders.h"
#include "platform/dwgfile/tests/DwgTestDrawings.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <charconv>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <set>

namespace fs = std::filesystem;
using nlohmann::json;

namespace kel::dwgfile {
namespace {

using namespace kel::dwgtest;
using namespace kel::dwgfile::drawtest;

double G(const TEntity& e, int code, double def = NAN, int nth = 0) {
    for (const TGroup& g : e.body)
        if (g.code == code && nth-- == 0) {
            double v = g.number;
            if (!g.numeric)
                std::from_chars(g.value.data(), g.value.data() + g.value.size(), v);
            return v;
        }
    return def;
}
std::string S(const TEntity& e, int code) {
    for (const TGroup& g : e.body)
        if (g.code == code)
            return g.Text();
    return {};
}
json P(const TEntity& e, int code, int nth = 0) {
    return json::array({G(e, code, 0, nth), G(e, code + 10, 0, nth), G(e, code + 20, 0, nth)});
}
int Count(const TEntity& e, int code) {
    int n = 0;
    for (const TGroup& g : e.body)
        n += g.code == code;
    return n;
}

// An entity in the form scripts/dwg-list.mjs lists the outside readers'.
json Listed(const TEntity& e, const std::string& owner) {
    json o = {{"type", e.type}, {"handle", S(e, 5)}, {"owner", owner}, {"layer", e.layer}};
    const std::string& t = e.type;
    constexpr double kDeg = 3.14159265358979323846 / 180;
    if (t == "LINE") {
        o["p"] = {P(e, 10), P(e, 11)};
    } else if (t == "POINT") {
        o["p"] = {P(e, 10)};
    } else if (t == "CIRCLE" || t == "ARC") {
        o["p"] = {P(e, 10)};
        o["r"] = G(e, 40);
        if (t == "ARC") {
            o["a0"] = G(e, 50) * kDeg;
            o["a1"] = G(e, 51) * kDeg;
        }
    } else if (t == "ELLIPSE") {
        o["p"] = {P(e, 10), P(e, 11)};
        o["ratio"] = G(e, 40);
        o["a0"] = G(e, 41);
        o["a1"] = G(e, 42);
    } else if (t == "LWPOLYLINE") {
        o["p"] = json::array();
        for (int k = 0; k < Count(e, 10); ++k)
            o["p"].push_back({G(e, 10, 0, k), G(e, 20, 0, k), G(e, 38, 0)});
        o["closed"] = (int(G(e, 70, 0)) & 1) == 1;
    } else if (t == "POLYLINE") {
        o["p"] = json::array();
        for (const TEntity& v : e.children)
            if (!(int(G(v, 70, 0)) & 128) || (int(G(v, 70, 0)) & 64))
                o["p"].push_back(P(v, 10));
        o["closed"] = (int(G(e, 70, 0)) & 1) == 1;
        o["pface"] = (int(G(e, 70, 0)) & 64) == 64;
    } else if (t == "3DFACE" || t == "SOLID") {
        o["p"] = {P(e, 10), P(e, 11), P(e, 12), P(e, 13)};
    } else if (t == "TEXT" || t == "MTEXT") {
        o["p"] = {P(e, 10)};
        o["text"] = S(e, 1);
        o["height"] = G(e, 40);
    } else if (t == "INSERT") {
        o["p"] = {P(e, 10)};
        o["block"] = S(e, 2);
        o["scale"] = {G(e, 41, 1), G(e, 42, 1), G(e, 43, 1)};
        o["a0"] = G(e, 50, 0) * kDeg;
    } else if (t == "HATCH") {
        o["loops"] = G(e, 91, 0);
    } else if (t == "DIMENSION") {
        o["p"] = {P(e, 10)};
        o["block"] = S(e, 2);
        o["text"] = S(e, 1);
    } else if (t == "IMAGE") {
        o["p"] = {P(e, 10), P(e, 11), P(e, 12)};
        o["size"] = {G(e, 13), G(e, 23)};
    }
    return o;
}

// The drawing as the outside readers are listed: model space, then the
// blocks by name.
json Listing(const TReadDrawing& r) {
    json j = {{"error", 0}, {"version", r.release}, {"layers", json::array()}, {"entities", json::array()}};
    for (const TLayer& l : r.drawing.layers)
        j["layers"].push_back(l.name);
    for (const TEntity& e : r.drawing.model)
        j["entities"].push_back(Listed(e, "*Model_Space"));
    std::vector<const TBlock*> blocks;
    for (const TBlock& b : r.drawing.blocks)
        blocks.push_back(&b);
    std::stable_sort(blocks.begin(), blocks.end(),
                     [](const TBlock* a, const TBlock* b) { return a->name < b->name; });
    for (const TBlock* b : blocks)
        for (const TEntity& e : b->entities)
            j["entities"].push_back(Listed(e, b->name));
    return j;
}

std::string Bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

const fs::path kData = fs::path(KEL_SHARED_DATA_DIR) / "dwg";

// Each drawing a CAD program saved, in every release of the paged layout
// and before it, holds one entity, read as that program listed it (handle,
// layer, points, radius, angles, text).
TEST(DwgRead, DrawingsOfACadProgramReadAsItListsThem) {
    KEL_NEED_SHARED(kData);
    const struct {
        const char *dir, *release;
    } kReleases[] = {{"2000", "AC1015"}, {"2004", "AC1018"}, {"2007", "AC1021"},
                     {"2010", "AC1024"}, {"2013", "AC1027"}, {"2018", "AC1032"}};
    for (const auto& rel : kReleases) {
        int compared = 0;
        for (const auto& f : fs::directory_iterator(kData / rel.dir)) {
            if (f.path().extension() != ".dwg")
                continue;
            SCOPED_TRACE(f.path().string());
            TReadDrawing r;
            try {
                r = ReadDwgFile(f.path().string());
            } catch (const EDwgReadError& e) {
                ADD_FAILURE() << e.what();
                continue;
            }
            EXPECT_EQ(r.release, rel.release);
            EXPECT_EQ(r.codePage, 30); // ANSI_1252
            EXPECT_EQ(r.ltscale, 1);
            std::set<std::string> layers;
            for (const TLayer& l : r.drawing.layers)
                layers.insert(l.name);
            EXPECT_EQ(layers, (std::set<std::string>{"0"}));
            ASSERT_EQ(r.drawing.model.size(), 1u);
            EXPECT_TRUE(r.skipped.empty());
            CompareWithListing(Listed(r.drawing.model[0], "*Model_Space"),
                               ReadListing(fs::path(f.path()).replace_extension(".txt")));
            ++compared;
        }
        EXPECT_EQ(compared, 7) << rel.dir;
    }
}

// The drawings of release R14 are read whole; the kinds not read are
// counted, not dropped in silence.
TEST(DwgRead, DrawingsOfReleaseR14AreReadWhole) {
    KEL_NEED_SHARED(kData);
    const TReadDrawing leader = ReadDwgFile((kData / "r14" / "Leader.dwg").string());
    EXPECT_EQ(leader.release, "AC1014");
    std::map<std::string, int> kinds;
    for (const TEntity& e : leader.drawing.model)
        ++kinds[e.type];
    EXPECT_EQ(kinds["LEADER"], 1);
    EXPECT_EQ(kinds["MTEXT"], 1);
    EXPECT_EQ(leader.skipped.at("MULTILEADER"), 1);
    for (const TEntity& e : leader.drawing.model)
        if (e.type == "MTEXT")
            EXPECT_EQ(S(e, 1), "MTEXT");
    const TReadDrawing ex = ReadDwgFile((kData / "r14" / "example_r14.dwg").string());
    std::set<std::string> layers;
    for (const TLayer& l : ex.drawing.layers)
        layers.insert(l.name);
    EXPECT_TRUE(layers.count("TAVOLO_2") && layers.count("TAVOLO_3"));
    // An insert with its attribute, a polyface mesh with its faces.
    bool attrib = false, pface = false;
    for (const TEntity& e : ex.drawing.model) {
        if (e.type == "INSERT" && !e.children.empty() && e.children[0].type == "ATTRIB")
            attrib = attrib || S(e.children[0], 1) == "valoro de la teksto en bloko";
        if (e.type == "POLYLINE" && int(G(e, 70)) == 64)
            pface = e.children.size() == size_t(G(e, 71) + G(e, 72));
    }
    EXPECT_TRUE(attrib);
    EXPECT_TRUE(pface);
}

// A leader reads as the CAD program's DXF of the same drawing lists it, in
// R14 and in R2000: no arrowhead, a spline path, made with a text, its hook
// line against the horizontal direction, the annotation's height, its
// three points, the horizontal direction (1, 0, 0) the DXF leaves out, the
// offset of its last point from the annotation's placement.
TEST(DwgRead, LeadersReadAsTheirDxfListsThem) {
    KEL_NEED_SHARED(kData);
    const fs::path drawings = fs::path(KEL_SHARED_DATA_DIR) / "dwg-drawings";
    const struct {
        int code;
        double value;
    } want[] = {{71, 0},
                {72, 1},
                {73, 0},
                {74, 0},
                {40, 0.18},
                {76, 3},
                {10, 9.574467973499225},
                {20, 10.0703252287432},
                {211, 1},
                {221, 0},
                {231, 0},
                {213, 0},
                {223, -0.09},
                {233, 0}};
    for (const fs::path& f : {kData / "r14" / "Leader.dwg", drawings / "2000" / "Leader.dwg"}) {
        SCOPED_TRACE(f.string());
        if (!fs::exists(f))
            continue;
        const TReadDrawing r = ReadDwgFile(f.string());
        const TEntity* leader = nullptr;
        for (const TEntity& e : r.drawing.model)
            if (e.type == "LEADER")
                leader = &e;
        ASSERT_TRUE(leader);
        for (const auto& w : want)
            EXPECT_NEAR(G(*leader, w.code), w.value, 1e-9) << w.code;
        EXPECT_NEAR(G(*leader, 10, NAN, 2), 15.39139605215153, 1e-9);
        EXPECT_NEAR(G(*leader, 20, NAN, 2), 12.75399576363243, 1e-9);
    }
}

// Release R13 (AC1012) keeps the layout of R14 in everything the reader
// reads (file header, sections, header variables, objects): the same files
// marked R13, their file header's CRC made right, read to the same drawing.
TEST(DwgRead, DrawingsMarkedR13ReadAsTheirR14Selves) {
    KEL_NEED_SHARED(kData);
    for (const char* name : {"Leader.dwg", "example_r14.dwg"}) {
        SCOPED_TRACE(name);
        std::string b = Bytes(kData / "r14" / name);
        const TReadDrawing r14 = ReadDwg(b);
        b.replace(0, 6, "AC1012");
        const size_t records = size_t(uint8_t(b[0x15]));
        ASSERT_TRUE(records >= 3 && records < 7);
        static const uint16_t kXor[] = {0, 0, 0, 0xA598, 0x8101, 0x3CC4, 0x8461};
        const size_t crcAt = 0x19 + records * 9;
        EXPECT_THROW(ReadDwg(b), EDwgReadError); // the CRC is of the R14 header
        const uint16_t c =
            uint16_t(DwgCrc(reinterpret_cast<const uint8_t*>(b.data()), crcAt, 0) ^ kXor[records]);
        b[crcAt] = char(c & 0xFF);
        b[crcAt + 1] = char(c >> 8);
        const TReadDrawing r13 = ReadDwg(b);
        EXPECT_EQ(r13.release, "AC1012");
        json a = Listing(r13), w = Listing(r14);
        a.erase("version");
        w.erase("version");
        EXPECT_EQ(a, w);
        EXPECT_EQ(r13.skipped, r14.skipped);
        EXPECT_GT(r13.drawing.model.size(), 0u);
    }
}

// The releases our encoder writes.
const char* const kWritten[] = {"AC1014", "AC1015", "AC1018", "AC1021", "AC1024", "AC1027", "AC1032"};
// Those of the paged layout.
const char* const kPaged[] = {"AC1018", "AC1024", "AC1027", "AC1032"};

// Drawings our encoder writes read back to what was written, in every
// release: every kind in model space and in blocks, Japanese layer names,
// texts and block names, direct colours; random drawings of every
// magnitude.
TEST(DwgRead, DrawingsWeWriteReadBack) {
    for (const char* release : kWritten) {
        SCOPED_TRACE(release);
        std::vector<TExpect> want;
        TDrawing d = EveryKind(want);
        d.model[0].color = 0x3000000u | 0x1E140A; // red 10, green 20, blue 30
        TReadDrawing r;
        ASSERT_NO_THROW(r = ReadDwg(WriteDwg(d, release)));
        EXPECT_EQ(r.release, release);
        EXPECT_EQ(r.codePage, 38); // ANSI_932
        EXPECT_TRUE(r.skipped.empty());
        ExpectEntities(Listing(r), want, false, "AC1015", 0, true);
        // Releases before AC1018 keep the nearest colour index only (a dark grey).
        EXPECT_EQ(r.drawing.model[0].color, std::string(release) < "AC1018" ? 250u : d.model[0].color);
        std::set<std::string> layers, blocks;
        for (const TLayer& l : r.drawing.layers)
            layers.insert(l.name);
        EXPECT_EQ(layers, (std::set<std::string>{"0", "Hidden", "道路中心"}));
        for (size_t i = 0; i < r.drawing.layers.size(); ++i)
            if (r.drawing.layers[i].name == "Hidden")
                EXPECT_TRUE(r.drawing.layers[i].off);
        for (const TBlock& b : r.drawing.blocks)
            blocks.insert(b.name);
        EXPECT_EQ(blocks, (std::set<std::string>{"標識", "*D1"}));
        for (const TEntity& e : r.drawing.model) {
            if (e.type == "TEXT")
                EXPECT_EQ(e.textStyle, "ＭＳ ゴシック");
            if (e.type == "IMAGE")
                EXPECT_EQ(S(e, 1), "写真 1.tif");
            if (e.type == "DIMENSION")
                EXPECT_EQ(S(e, 3), "寸法1");
            if (e.type == "HATCH")
                EXPECT_EQ(G(e, 93), 3);
        }
        for (uint32_t seed = 1; seed <= 12; ++seed) {
            SCOPED_TRACE("seed " + std::to_string(seed));
            std::vector<TExpect> w;
            const TDrawing rd = RandomDrawing(seed, w);
            ExpectEntities(Listing(ReadDwg(WriteDwg(rd, release))), w, false, "AC1015", 0, true);
        }
    }
}

// A drawing whose objects fill several pages of their section (4,000
// lines) reads back whole in every paged release.
TEST(DwgRead, ObjectsOverSeveralPagesReadBack) {
    std::vector<TExpect> want;
    const TDrawing d = ManyLines(want);
    for (const char* release : kPaged) {
        SCOPED_TRACE(release);
        const std::string bytes = WriteDwg(d, release);
        ASSERT_GT(ReadPagedDwg(bytes).at("AcDb:AcDbObjects").size(), 3u * 0x7400);
        ExpectEntities(Listing(ReadDwg(bytes)), want, false, release, 0, true);
    }
}

// The outside reader lists the same entities, layers and texts as we read
// in the files of the CAD program and in those we write.
TEST(DwgRead, OutsideReaderAgrees) {
    KEL_NEED_SHARED(kData);
    NEED_READERS();
    std::vector<fs::path> files;
    for (const char* dir : {"2000", "r14", "2004", "2007", "2010", "2013", "2018"})
        for (const auto& f : fs::directory_iterator(kData / dir))
            if (f.path().extension() == ".dwg")
                files.push_back(f.path());
    for (const char* release : kWritten) {
        std::vector<TExpect> want;
        files.push_back(
            Save(WriteDwg(EveryKind(want), release), std::string("read-every-kind-") + release + ".dwg"));
    }
    const std::vector<json> listed = ListEach("libredwg", files);
    for (size_t i = 0; i < files.size(); ++i) {
        const fs::path& f = files[i];
        SCOPED_TRACE(f.string());
        const json ours = Listing(ReadDwgFile(f.string()));
        const json& theirs = listed[i];
        ASSERT_LT(theirs["error"].get<int>(), 128) << theirs.dump().substr(0, 500);
        std::set<std::string> ourLayers(ours["layers"].begin(), ours["layers"].end()),
            theirLayers(theirs["layers"].begin(), theirs["layers"].end());
        EXPECT_EQ(ourLayers, theirLayers);
        std::map<std::string, json> byHandle;
        for (const json& e : ours["entities"])
            byHandle[e["handle"]] = e;
        int compared = 0;
        std::set<std::string> unlisted;
        // The outside reader's converter gives no polyface mesh and no arc
        // dimension.
        for (const auto& [h, e] : byHandle)
            if (!(e["type"] == "POLYLINE" && e["pface"] == true) && e["type"] != "ARC_DIMENSION")
                unlisted.insert(h);
        for (const json& t : theirs["entities"]) {
            unlisted.erase(t["handle"].get<std::string>());
            const auto it = byHandle.find(t["handle"]);
            if (it == byHandle.end()) {
                // Kinds we do not read, and the polylines the outside reader
                // names by their kind.
                continue;
            }
            const json& o = it->second;
            SCOPED_TRACE(o.dump().substr(0, 300));
            EXPECT_EQ(o["type"],
                      t["type"] == "POLYLINE3D" || t["type"] == "POLYLINE2D" ? json("POLYLINE") : t["type"]);
            EXPECT_EQ(o["layer"], t["layer"]);
            if (t.contains("text") && o.contains("text"))
                EXPECT_EQ(o["text"], t["text"]);
            if (t.contains("p") && o.contains("p") && o["type"] != "POLYLINE") {
                ASSERT_EQ(o["p"].size(), t["p"].size());
                for (size_t k = 0; k < o["p"].size(); ++k)
                    for (int c = 0; c < 3; ++c)
                        EXPECT_TRUE(Near(o["p"][k][c].get<double>(), t["p"][k][c].get<double>(), 1e-9))
                            << k << "." << c;
            }
            for (const char* v : {"r", "a0", "a1", "ratio", "height"})
                if (t.contains(v) && o.contains(v) && t[v].is_number())
                    EXPECT_TRUE(Near(o[v].get<double>(), t[v].get<double>(), 1e-9)) << v;
            ++compared;
        }
        // Every entity we read is one the outside reader lists.
        for (const std::string& h : unlisted)
            ADD_FAILURE() << "not listed by the outside reader: " << byHandle[h].dump().substr(0, 300);
    }
}

// ---- damaged files

// The file offsets where the sections of a file we write begin.
std::vector<size_t> Boundaries(const std::string& b) {
    auto rl = [&](size_t at) {
        return size_t(uint8_t(b[at])) | size_t(uint8_t(b[at + 1])) << 8 | size_t(uint8_t(b[at + 2])) << 16 |
               size_t(uint8_t(b[at + 3])) << 24;
    };
    std::vector<size_t> at = {0, 0x15, 0x19};
    for (size_t r = 0; r < 3; ++r) {
        at.push_back(rl(0x19 + r * 9 + 1));
        at.push_back(rl(0x19 + r * 9 + 1) + rl(0x19 + r * 9 + 5));
    }
    return at;
}

void ExpectRefused(const std::string& bytes, const std::string& what) {
    try {
        ReadDwg(bytes);
        ADD_FAILURE() << what << ": read";
    } catch (const EDwgReadError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("DWG: ", 0), 0u) << e.what();
    }
}

// Read without the damaged objects (counted, the first one's message kept),
// or refused with a message; true when read.
bool PartlyReadOrRefused(const std::string& bytes) {
    try {
        const TReadDrawing d = ReadDwg(bytes);
        EXPECT_GT(d.undecoded, 0);
        EXPECT_EQ(d.firstUndecoded.rfind("DWG: オブジェクト ", 0), 0u) << d.firstUndecoded;
        return true;
    } catch (const EDwgReadError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("DWG: ", 0), 0u) << e.what();
        return false;
    }
}

// A file truncated at every section boundary and at every object, or with a
// byte flipped in every section, is refused with a message (the CRCs find
// the flipped bytes); a byte flipped in an object leaves that object out,
// counted, and the rest is read. Nothing crashes or hangs.
TEST(DwgRead, DamagedCopiesAreRefused) {
    std::vector<TExpect> want;
    const std::string good = WriteDwg(EveryKind(want), "AC1015");
    ASSERT_NO_THROW(ReadDwg(good));
    std::vector<size_t> cuts = Boundaries(good);
    const size_t classesEnd = cuts[6], mapAt = cuts[7];
    for (size_t at = classesEnd; at < mapAt; at += 7)
        cuts.push_back(at); // inside the objects
    int partly = 0;
    for (const size_t cut : cuts) {
        if (cut >= good.size())
            continue;
        SCOPED_TRACE("cut at " + std::to_string(cut));
        ExpectRefused(good.substr(0, cut), "truncated");
        if (cut + 1 < good.size()) {
            std::string flipped = good;
            flipped[cut + 1] = char(flipped[cut + 1] ^ 0x5A);
            if (cut + 1 >= classesEnd && cut + 1 < mapAt)
                partly += PartlyReadOrRefused(flipped);
            else
                ExpectRefused(flipped, "flipped");
        }
    }
    EXPECT_GT(partly, 10);
    ExpectRefused(std::string(), "empty");
    ExpectRefused("AC1015", "header only");
    for (const char* release : {"AC1018", "AC1021"}) {
        std::string other = good;
        other.replace(0, 6, release);
        ExpectRefused(other, std::string("another release's layout: ") + release);
    }
}

// The CRC of bytes, stored big-endian (object map pages) or little-endian.
void Recrc(std::string& b, size_t from, size_t to, bool bigEndian) {
    const uint16_t c = DwgCrc(reinterpret_cast<const uint8_t*>(b.data()) + from, to - from, 0xC0C1);
    b[to] = char(bigEndian ? c >> 8 : c & 0xFF);
    b[to + 1] = char(bigEndian ? c & 0xFF : c >> 8);
}

// Damage the CRCs cannot find: an object map pointing past the end, and
// every bit of every object flipped with its CRC made right again (counts
// of points, paths and texts become huge, handles point anywhere): the map
// refused; an object left out (counted) or read, never a crash, never an
// allocation beyond what the bytes hold.
TEST(DwgRead, DamageBehindRightCrcsIsHandled) {
    std::vector<TExpect> want;
    const std::string good = WriteDwg(EveryKind(want), "AC1015");
    const std::vector<size_t> at = Boundaries(good);
    const size_t mapAt = at[7];
    {
        // The first entry's location delta made huge.
        std::string b = good;
        const size_t size = size_t(uint8_t(b[mapAt])) << 8 | uint8_t(b[mapAt + 1]);
        std::string page = b.substr(mapAt + 2, size - 2);
        size_t i = 0;
        while (uint8_t(page[i]) & 0x80)
            ++i;
        ++i; // past the handle delta
        size_t j = i;
        while (uint8_t(page[j]) & 0x80)
            ++j;
        page.replace(i, j - i + 1, std::string("\xFF\xFF\xFF\x3F", 4));
        std::string out = b.substr(0, mapAt);
        const size_t n = page.size() + 2;
        out += char(n >> 8);
        out += char(n & 0xFF);
        out += page;
        out += "xx";
        Recrc(out, mapAt, mapAt + n, true);
        out += b.substr(mapAt + size + 2);
        try {
            ReadDwg(out);
            ADD_FAILURE() << "read";
        } catch (const EDwgReadError& e) {
            EXPECT_NE(std::string(e.what()).find("ファイルの外"), std::string::npos) << e.what();
        }
    }
    // Every object: each of its bits flipped in turn, its CRC made right.
    int refused = 0, read = 0, leftOut = 0;
    for (size_t o = at[6]; o + 4 < mapAt;) {
        const size_t size = size_t(uint8_t(good[o])) | size_t(uint8_t(good[o + 1])) << 8;
        ASSERT_LT(size, 0x8000u);
        for (size_t bit = 0; bit < size * 8; ++bit) {
            std::string b = good;
            b[o + 2 + bit / 8] = char(b[o + 2 + bit / 8] ^ (0x80 >> (bit % 8)));
            Recrc(b, o, o + 2 + size, false);
            try {
                const TReadDrawing d = ReadDwg(b);
                ++(d.undecoded > 0 ? leftOut : read);
            } catch (const EDwgReadError&) {
                ++refused;
            }
        }
        o += 2 + size + 2;
    }
    // Objects the damage makes undecodable are left out; the file
    // structure is intact, so the rest is read.
    EXPECT_GT(leftOut, 0);
    EXPECT_GT(read, 0);
    EXPECT_EQ(refused, 0);
}

// The page stream decompresses to what was compressed: random bytes
// (literal runs only), text with near and far repeats, a page of zeros (one
// long copy), short inputs; a stream asked for fewer bytes than it holds, or
// cut anywhere, is refused.
TEST(DwgRead, PageStreamsDecompressToWhatWasCompressed) {
    std::mt19937 rng(5);
    auto random = [&](size_t n) {
        std::string s(n, '\0');
        for (char& c : s)
            c = char(rng());
        return s;
    };
    std::string text;
    while (text.size() < 60000)
        text += "LINE " + std::to_string(rng() % 1000) + " 道路中心 " + random(rng() % 40);
    const std::string kCases[] = {random(4),
                                  random(19),
                                  random(300),
                                  random(0x7400),
                                  text,
                                  std::string(0x7400, '\0'),
                                  "abcd" + std::string(5000, 'x') + random(3)};
    for (const std::string& in : kCases) {
        SCOPED_TRACE(in.size());
        const std::string packed = DwgCompress(in);
        const auto* p = reinterpret_cast<const uint8_t*>(packed.data());
        EXPECT_EQ(DwgDecompress(p, packed.size(), in.size()), in);
        EXPECT_THROW(DwgDecompress(p, packed.size(), in.size() - 1), EKelError);
        for (size_t cut = 0; cut + 3 < packed.size(); cut += 1 + packed.size() / 13)
            EXPECT_THROW(DwgDecompress(p, cut, in.size()), EKelError) << cut;
    }
}

// ---- damaged files of the paged layout (releases 2004 to 2018)

uint32_t Le32(const std::string& b, size_t at) {
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
}
uint64_t Le64(const std::string& b, size_t at) {
    return Le32(b, at) | uint64_t(Le32(b, at + 4)) << 32;
}
void SetLe32(std::string& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + size_t(i)] = char(uint8_t(v >> (8 * i)));
}
void SetLe64(std::string& b, size_t at, uint64_t v) {
    SetLe32(b, at, uint32_t(v));
    SetLe32(b, at + 4, uint32_t(v >> 32));
}

// A page of the file: where it starts and how many of its bytes (header and
// data) its checksums guard.
struct TPageSpan {
    size_t at, guarded;
    uint32_t section; // of a data page; 0 for the maps
};
std::vector<TPageSpan> PageSpans(const std::string& b) {
    std::vector<TPageSpan> out;
    for (size_t at = 0x100; at + 0x20 <= b.size();) {
        const uint32_t type = Le32(b, at);
        size_t header = 0x14, packed = Le32(b, at + 8);
        uint32_t section = 0;
        if (type != 0x41630E3B && type != 0x4163003B) {
            std::string h = b.substr(at, 0x20);
            const uint32_t mask = 0x4164536Bu ^ uint32_t(at);
            for (size_t i = 0; i < h.size(); ++i)
                h[i] = char(uint8_t(h[i]) ^ uint8_t(mask >> (8 * (i % 4))));
            if (Le32(h, 0) != 0x4163043B)
                break;
            header = 0x20;
            packed = Le32(h, 8);
            section = Le32(h, 4);
        }
        out.push_back({at, header + packed, section});
        at += 0x20 + ((packed + 0x1F) & ~size_t(0x1F));
    }
    return out;
}

// The page directory at 0x80 decrypted, and encrypted again with its CRC.
std::string Directory(const std::string& b) {
    std::string d = b.substr(0x80, 0x6C);
    for (size_t i = 0; i < d.size(); ++i)
        d[i] = char(uint8_t(d[i]) ^ DwgSequenceByte(i));
    return d;
}
std::string Encrypted(std::string d) {
    SetLe32(d, 0x68, 0);
    SetLe32(d, 0x68, DwgCrc32(reinterpret_cast<const uint8_t*>(d.data()), d.size()));
    for (size_t i = 0; i < d.size(); ++i)
        d[i] = char(uint8_t(d[i]) ^ DwgSequenceByte(i));
    return d;
}

std::string SystemPage(uint32_t type, const std::string& plain) {
    const std::string packed = DwgCompress(plain);
    std::string h(0x14, '\0');
    SetLe32(h, 0, type);
    SetLe32(h, 4, uint32_t(plain.size()));
    SetLe32(h, 8, uint32_t(packed.size()));
    SetLe32(h, 12, 2);
    const auto* hp = reinterpret_cast<const uint8_t*>(h.data());
    SetLe32(h, 16,
            DwgPageChecksum(DwgPageChecksum(0, hp, 0x14), reinterpret_cast<const uint8_t*>(packed.data()),
                            packed.size()));
    std::string page = h + packed;
    page.resize(0x20 + ((packed.size() + 0x1F) & ~size_t(0x1F)), '\0');
    return page;
}
std::string PlainSystemPage(const std::string& b, size_t at) {
    return DwgDecompress(reinterpret_cast<const uint8_t*>(b.data()) + at + 0x14, Le32(b, at + 8),
                         Le32(b, at + 4));
}

// The file with its section map and page map changed (edits of their plain
// bytes) and written anew at the end, the page directory made to point at
// them with its CRC right: damage the checksums cannot find.
using TPageList = std::vector<std::pair<int32_t, uint32_t>>;
std::string Remapped(const std::string& b, const std::function<void(std::string&)>& sectionMap,
                     const std::function<void(TPageList&)>& pageMap = {}) {
    std::string dir = Directory(b);
    const size_t pageMapAt = size_t(Le64(dir, 0x54)) + 0x100;
    const std::string pm = PlainSystemPage(b, pageMapAt);
    TPageList pages;
    size_t mapAt = 0x100, at = 0x100;
    int32_t last = 0;
    for (size_t i = 0; i + 8 <= pm.size(); i += 8) {
        const auto number = int32_t(Le32(pm, i));
        if (uint32_t(number) == Le32(dir, 0x5C))
            mapAt = at;
        at += Le32(pm, i + 4);
        last = std::max(last, number);
        if (uint32_t(number) != Le32(dir, 0x50))
            pages.push_back({number, Le32(pm, i + 4)});
    }
    std::string sm = PlainSystemPage(b, mapAt);
    sectionMap(sm);
    std::string out = b.substr(0, pageMapAt);
    const std::string smPage = SystemPage(0x4163003B, sm);
    out += smPage;
    pages.push_back({last + 1, uint32_t(smPage.size())});
    if (pageMap)
        pageMap(pages);
    const int32_t pmNumber = last + 2;
    std::string pmPage;
    uint32_t pmSize = 0;
    for (int round = 0; round < 8; ++round) {
        std::string list;
        for (const auto& [n, size] : pages) {
            list += std::string(8, '\0');
            SetLe32(list, list.size() - 8, uint32_t(n));
            SetLe32(list, list.size() - 4, size);
        }
        list += std::string(8, '\0');
        SetLe32(list, list.size() - 8, uint32_t(pmNumber));
        SetLe32(list, list.size() - 4, pmSize);
        pmPage = SystemPage(0x41630E3B, list);
        if (pmPage.size() == pmSize)
            break;
        pmSize = uint32_t(pmPage.size());
    }
    const size_t newPmAt = out.size();
    out += pmPage;
    SetLe32(dir, 0x28, uint32_t(pmNumber));
    SetLe64(dir, 0x2C, newPmAt + pmSize - 0x100);
    SetLe64(dir, 0x34, out.size());
    SetLe32(dir, 0x40, uint32_t(pages.size() + 1));
    SetLe32(dir, 0x50, uint32_t(pmNumber));
    SetLe64(dir, 0x54, newPmAt - 0x100);
    SetLe32(dir, 0x5C, uint32_t(last + 1));
    SetLe32(dir, 0x60, uint32_t(pmNumber));
    const std::string enc = Encrypted(dir);
    out += enc;
    out.replace(0x80, enc.size(), enc);
    return out;
}

// Where the section of a name is described in the section map.
size_t SectionEntry(const std::string& sm, const std::string& name) {
    size_t i = 20;
    for (uint32_t k = 0; k < Le32(sm, 0); ++k) {
        if (std::string(sm.c_str() + i + 32) == name)
            return i;
        i += 0x60 + size_t(Le32(sm, i + 8)) * 16;
    }
    ADD_FAILURE() << "no section " << name;
    return 20;
}

void ExpectRefusedSaying(const std::string& bytes, const std::string& what, const std::string& part) {
    try {
        ReadDwg(bytes);
        ADD_FAILURE() << what << ": read";
    } catch (const EDwgReadError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("DWG: ", 0), 0u) << e.what();
        EXPECT_NE(std::string(e.what()).find(part), std::string::npos) << what << ": " << e.what();
    }
}

// A paged file truncated at every page and inside it, or with a byte
// flipped in every page's header and data, or in the page directory, is
// refused with a message (the checksums and CRCs find the flips).
TEST(DwgRead, DamagedPagedCopiesAreRefused) {
    for (const char* release : kPaged) {
        SCOPED_TRACE(release);
        std::vector<TExpect> want;
        const std::string good = WriteDwg(EveryKind(want), release);
        ASSERT_NO_THROW(ReadDwg(good));
        const std::vector<TPageSpan> spans = PageSpans(good);
        ASSERT_GE(spans.size(), 7u); // five sections, the section map and the page map
        for (const TPageSpan& s : spans) {
            // The fifth and sixth sections, the auxiliary header and the
            // application information, are not read.
            if (s.section == 5 || s.section == 6)
                continue;
            SCOPED_TRACE("page at " + std::to_string(s.at));
            for (const size_t cut : {s.at, s.at + s.guarded / 2, s.at + s.guarded})
                ExpectRefused(good.substr(0, cut), "truncated");
            for (const size_t k : {size_t(0), size_t(9), s.guarded / 2, s.guarded - 1}) {
                std::string flipped = good;
                flipped[s.at + k] = char(flipped[s.at + k] ^ 0x21);
                ExpectRefused(flipped, "flipped at " + std::to_string(k));
            }
        }
        ExpectRefused(good.substr(0, good.size() - 1), "the directory's copy cut");
        for (size_t k = 0; k < 0x6C; k += 5) {
            std::string flipped = good;
            flipped[0x80 + k] = char(flipped[0x80 + k] ^ 0x04);
            ExpectRefused(flipped, "directory flipped at " + std::to_string(k));
        }
    }
}

// Maps whose checksums are right but whose counts and places are not: the
// page map past the end, pages lying past it, sections, pages and sizes no
// file of that size can hold. Each is refused with a message saying what,
// before memory is taken for it.
TEST(DwgRead, ImpossiblePageAndSectionMapsAreRefused) {
    for (const char* release : kPaged) {
        SCOPED_TRACE(release);
        std::vector<TExpect> want;
        const std::string good = WriteDwg(EveryKind(want), release);
        // Written anew unchanged, the file reads as before.
        const std::string same = Remapped(good, [](std::string&) {});
        ASSERT_NE(same, good);
        EXPECT_EQ(Listing(ReadDwg(same)), Listing(ReadDwg(good)));
        const std::string objects = "AcDb:AcDbObjects";
        const struct {
            const char* what;
            std::function<void(std::string&)> sectionMap;
            std::function<void(TPageList&)> pageMap;
            const char* says;
        } kCases[] = {
            {"sections", [](std::string& m) { SetLe32(m, 0, 0x10000000); }, {}, "セクションの数"},
            {"pages of a section",
             [&](std::string& m) { SetLe32(m, SectionEntry(m, objects) + 8, 0x7FFFFFFF); },
             {},
             "ページ数"},
            {"section size",
             [&](std::string& m) { SetLe64(m, SectionEntry(m, objects), uint64_t(1) << 40); },
             {},
             "大きさ"},
            {"page size",
             [&](std::string& m) { SetLe32(m, SectionEntry(m, objects) + 12, 0); },
             {},
             "大きさ"},
            {"section larger than its pages can hold",
             [&](std::string& m) {
                 const size_t e = SectionEntry(m, objects);
                 SetLe32(m, e + 12, 0x100000);
                 SetLe64(m, e, uint64_t(0x100000) * Le32(m, e + 8));
             },
             {},
             "見合いません"},
            {"page not in the page map",
             [&](std::string& m) { SetLe32(m, SectionEntry(m, objects) + 0x60, 999); },
             {},
             "一覧にありません"},
            {"page past the end", [](std::string&) {}, [](TPageList& p) { p[0].second = 0x7FFFFFF0; },
             "ファイルの外"},
        };
        for (const auto& c : kCases) {
            SCOPED_TRACE(c.what);
            ExpectRefusedSaying(Remapped(good, c.sectionMap, c.pageMap), c.what, c.says);
        }
        // The page map's place past the end of the file.
        std::string dir = Directory(good);
        SetLe64(dir, 0x54, good.size() * 4);
        std::string far = good;
        far.replace(0x80, 0x6C, Encrypted(dir));
        ExpectRefusedSaying(far, "page map", "ファイルの外");
    }
}

// The sections of a paged file (as the reader finds them), written anew.
std::string Repacked(const std::string& release, const std::map<std::string, std::string>& s) {
    std::vector<TPagedSection> sections;
    for (const char* name : {"AcDb:Header", "AcDb:Classes", "AcDb:Handles", "AcDb:AcDbObjects"})
        sections.push_back({name, s.at(name)});
    return WritePagedDwg(release, 38, sections);
}

// Damage inside the sections with every CRC right: bits of every object
// flipped in turn (every 31st bit), its CRC made right, the file paged
// again. Counts become huge, handles point anywhere, texts run past their
// stream: the object left out (counted) or read, never a crash, and the
// file itself never refused for it.
TEST(DwgRead, DamageBehindRightChecksumsIsHandled) {
    for (const char* release : {"AC1018", "AC1032"}) {
        SCOPED_TRACE(release);
        const bool r2010 = std::string(release) >= "AC1024";
        std::vector<TExpect> want;
        const std::map<std::string, std::string> sections = ReadPagedDwg(WriteDwg(EveryKind(want), release));
        EXPECT_EQ(Listing(ReadDwg(Repacked(release, sections))).dump(),
                  Listing(ReadDwg(WriteDwg(EveryKind(want), release))).dump());
        // The objects' places from the object map.
        const std::string& map = sections.at("AcDb:Handles");
        std::vector<size_t> places;
        for (size_t at = 0; at + 2 <= map.size();) {
            const size_t size = size_t(uint8_t(map[at])) << 8 | uint8_t(map[at + 1]);
            if (size <= 2)
                break;
            int64_t loc = 0;
            for (size_t i = at + 2; i < at + size;) {
                while (uint8_t(map[i]) & 0x80)
                    ++i;
                ++i; // the handle
                uint64_t v = 0;
                int shift = 0;
                while (uint8_t(map[i]) & 0x80) {
                    v |= uint64_t(uint8_t(map[i++]) & 0x7F) << shift;
                    shift += 7;
                }
                const uint8_t c = uint8_t(map[i++]);
                v |= uint64_t(c & 0x3F) << shift;
                loc += c & 0x40 ? -int64_t(v) : int64_t(v);
                places.push_back(size_t(loc));
            }
            at += size + 2;
        }
        ASSERT_GT(places.size(), 20u);
        int refused = 0, read = 0, leftOut = 0;
        const std::string& objects = sections.at("AcDb:AcDbObjects");
        for (const size_t o : places) {
            const size_t size = size_t(uint8_t(objects[o])) | size_t(uint8_t(objects[o + 1])) << 8;
            ASSERT_LT(size, 0x8000u);
            size_t data = o + 2;
            if (r2010)
                while (uint8_t(objects[data++]) & 0x80) {
                }
            for (size_t bit = 0; bit < size * 8; bit += 31) {
                std::map<std::string, std::string> s = sections;
                std::string& b = s["AcDb:AcDbObjects"];
                b[data + bit / 8] = char(b[data + bit / 8] ^ (0x80 >> (bit % 8)));
                const uint16_t c =
                    DwgCrc(reinterpret_cast<const uint8_t*>(b.data()) + o, data + size - o, 0xC0C1);
                b[data + size] = char(c & 0xFF);
                b[data + size + 1] = char(c >> 8);
                try {
                    const TReadDrawing d = ReadDwg(Repacked(release, s));
                    ++(d.undecoded > 0 ? leftOut : read);
                } catch (const EDwgReadError&) {
                    ++refused;
                }
            }
        }
        EXPECT_GT(leftOut, 0);
        EXPECT_GT(read, 0);
        EXPECT_EQ(refused, 0);
    }
}

// ---- release 2007

// A file of release 2007 taken apart: its file header, page map and section
// map as plain bytes, and the pages as the page map places them.
struct T2007 {
    std::string file, header, pageMap, sectionMap;
    std::map<int64_t, std::pair<size_t, size_t>> pages; // number to place and size
    // The data pages of a section: number, stored bytes, decompressed bytes.
    struct TRef {
        int64_t number;
        size_t packed, size;
    };
    std::vector<TRef> PagesOf(const std::string& name) const;
    size_t SectionEntry(const std::string& name) const;
};

// The data of interleaved Reed–Solomon blocks, parity ignored.
std::string Deinterleaved(const std::string& b, size_t at, size_t blocks, size_t k) {
    std::string out;
    for (size_t j = 0; j < blocks; ++j)
        for (size_t i = 0; i < k; ++i)
            out += b[at + i * blocks + j];
    return out;
}

std::string Plain2007(const std::string& data, size_t packed, size_t size) {
    return packed >= size ? data.substr(0, size)
                          : DwgDecompress2007(reinterpret_cast<const uint8_t*>(data.data()), packed, size);
}

T2007 Open2007(const std::string& file) {
    T2007 t;
    t.file = file;
    const std::string coded = Deinterleaved(file, 0x80, 3, 239);
    t.header = Plain2007(coded.substr(32), Le32(coded, 24), 0x110);
    auto field = [&](int i) { return size_t(Le64(t.header, size_t(8 * i))); };
    auto system = [&](size_t at, size_t packed, size_t size, size_t repeat) {
        const size_t blocks = (((packed + 7) & ~size_t(7)) * repeat + 238) / 239;
        return Plain2007(Deinterleaved(file, at, blocks, 239), packed, size);
    };
    t.pageMap = system(0x480 + field(7), field(10), field(11), field(3));
    size_t at = 0x480;
    for (size_t i = 0; i + 16 <= t.pageMap.size(); i += 16) {
        t.pages[int64_t(Le64(t.pageMap, i + 8))] = {at, size_t(Le64(t.pageMap, i))};
        at += size_t(Le64(t.pageMap, i));
    }
    t.sectionMap = system(t.pages.at(int64_t(field(24))).first, field(22), field(25), field(27));
    return t;
}

size_t T2007::SectionEntry(const std::string& name) const {
    for (size_t i = 0; i + 64 <= sectionMap.size();) {
        const size_t nameBytes = size_t(Le64(sectionMap, i + 32)), pages = size_t(Le64(sectionMap, i + 56));
        std::string n;
        for (size_t k = 0; k + 1 < nameBytes && sectionMap[i + 64 + k]; k += 2)
            n += sectionMap[i + 64 + k];
        if (n == name)
            return i;
        i += 64 + nameBytes + pages * 56;
    }
    ADD_FAILURE() << "no section " << name;
    return 0;
}

std::vector<T2007::TRef> T2007::PagesOf(const std::string& name) const {
    const size_t e = SectionEntry(name);
    const size_t refs = e + 64 + size_t(Le64(sectionMap, e + 32));
    std::vector<TRef> out;
    for (size_t p = 0; p < size_t(Le64(sectionMap, e + 56)); ++p) {
        const size_t r = refs + p * 56;
        out.push_back({int64_t(Le64(sectionMap, r + 16)), size_t(Le64(sectionMap, r + 32)),
                       size_t(Le64(sectionMap, r + 24))});
    }
    return out;
}

// Stored uncompressed in Reed–Solomon blocks of system pages, as the reader
// finds them: padded to 8 bytes.
std::string SystemCoded(std::string plain) {
    plain.resize((plain.size() + 7) & ~size_t(7), '\0');
    return DwgReedSolomonCode(plain, true);
}

// The file with its maps (plain bytes) and file header replaced: both maps
// stored uncompressed after the end, the page map naming the space between
// as a gap and the section map as a page of its own.
std::string Rewritten2007(const T2007& t, std::string header, std::string pageMap, std::string sectionMap) {
    std::string out = t.file;
    size_t listed = 0x480;
    for (size_t i = 0; i + 16 <= pageMap.size(); i += 16)
        listed += size_t(Le64(pageMap, i));
    const std::string sm = SystemCoded(sectionMap);
    std::string gap(16, '\0');
    SetLe64(gap, 0, out.size() - listed);
    SetLe64(gap, 8, uint64_t(-1));
    std::string own(16, '\0');
    SetLe64(own, 0, sm.size());
    SetLe64(own, 8, 4000);
    if (out.size() > listed)
        pageMap += gap;
    pageMap += own;
    out += sm;
    const size_t pmAt = out.size();
    out += SystemCoded(pageMap);
    for (const auto& [i, v] : std::initializer_list<std::pair<int, uint64_t>>{{3, 1},
                                                                              {7, pmAt - 0x480},
                                                                              {10, pageMap.size()},
                                                                              {11, pageMap.size()},
                                                                              {22, sectionMap.size()},
                                                                              {24, 4000},
                                                                              {25, sectionMap.size()},
                                                                              {27, 1}})
        SetLe64(header, size_t(8 * i), v);
    std::string coded(32, '\0');
    SetLe32(coded, 24, 0x110);
    coded += header;
    coded.resize(3 * 239, '\0'); // three blocks whatever the size
    out.replace(0x80, 3 * 255, DwgReedSolomonCode(coded, true));
    return out;
}

const char* const k2007Sections[] = {"AcDb:Header", "AcDb:Classes", "AcDb:Handles", "AcDb:AcDbObjects"};

// The codes of the pages: the parity our Reed–Solomon coder gives the data
// of the CAD program's file header, maps and pages is the parity stored; the
// sections read out of the file are those its maps describe.
TEST(DwgRead, PagesOfRelease2007AreCodedAsWeCodeThem) {
    KEL_NEED_SHARED(kData);
    for (const auto& f : fs::directory_iterator(kData / "2007")) {
        if (f.path().extension() != ".dwg")
            continue;
        SCOPED_TRACE(f.path().string());
        const T2007 t = Open2007(Bytes(f.path()));
        EXPECT_EQ(Le64(t.header, 8), t.file.size());
        EXPECT_EQ(DwgReedSolomonCode(Deinterleaved(t.file, 0x80, 3, 239), true),
                  t.file.substr(0x80, 3 * 255));
        const std::map<std::string, std::string> sections = ReadR2007Dwg(t.file);
        EXPECT_EQ(sections.size(), 4u);
        for (const char* name : k2007Sections) {
            SCOPED_TRACE(name);
            size_t size = 0;
            for (const T2007::TRef& r : t.PagesOf(name)) {
                const size_t at = t.pages.at(r.number).first;
                const size_t blocks = (((r.packed + 7) & ~size_t(7)) + 250) / 251;
                EXPECT_EQ(DwgReedSolomonCode(Deinterleaved(t.file, at, blocks, 251), false),
                          t.file.substr(at, blocks * 255));
                size += r.size;
            }
            EXPECT_EQ(sections.at(name).size(), Le64(t.sectionMap, t.SectionEntry(name)));
            EXPECT_GE(size, sections.at(name).size());
        }
    }
    // Data of every length: each block holds 239 or 251 bytes, the last
    // filled with zeros; every byte has its place.
    for (const bool system : {true, false})
        for (const size_t n : {size_t(1), size_t(239), size_t(251), size_t(252), size_t(1000)}) {
            std::string data(n, '\0');
            for (size_t i = 0; i < n; ++i)
                data[i] = char(i * 7 + 1);
            const std::string coded = DwgReedSolomonCode(data, system);
            const size_t k = system ? 239 : 251, blocks = (n + k - 1) / k;
            ASSERT_EQ(coded.size(), blocks * 255);
            EXPECT_EQ(Deinterleaved(coded, 0, blocks, k).substr(0, n), data);
        }
}

// Damaged streams of the 2007 compression are refused, never read past
// their ends: a stream of the CAD program's cut anywhere, and references
// before the start or beyond the size asked.
TEST(DwgRead, Damaged2007StreamsAreRefused) {
    KEL_NEED_SHARED(kData);
    const T2007 t = Open2007(Bytes(kData / "2007" / "Line.dwg"));
    const T2007::TRef r = t.PagesOf("AcDb:AcDbObjects")[0];
    const size_t at = t.pages.at(r.number).first;
    const std::string data = Deinterleaved(t.file, at, (((r.packed + 7) & ~size_t(7)) + 250) / 251, 251);
    const auto* p = reinterpret_cast<const uint8_t*>(data.data());
    ASSERT_LT(r.packed, r.size);
    ASSERT_EQ(DwgDecompress2007(p, r.packed, r.size).size(), r.size);
    EXPECT_THROW(DwgDecompress2007(p, r.packed, r.size - 1), EKelError);
    for (size_t cut = 1; cut + 1 < r.packed; cut += 1 + r.packed / 37) {
        // A cut stream ends early or gives fewer bytes.
        try {
            EXPECT_LT(DwgDecompress2007(p, cut, r.size).size(), r.size) << cut;
        } catch (const EKelError& e) {
            EXPECT_EQ(std::string(e.what()).rfind("DWG: ", 0), 0u);
        }
    }
    const struct {
        const char* what;
        std::string stream;
    } kCases[] = {
        {"empty", ""},
        {"a run past the end", std::string("\x0F\xFF\xFF", 3)},
        {"a reference before the start", std::string("\x00"
                                                     "abcdefgh"
                                                     "\x60\x08",
                                                     11)},
        {"a long count cut", std::string("\x0F\xFF", 2)},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        EXPECT_THROW(
            DwgDecompress2007(reinterpret_cast<const uint8_t*>(c.stream.data()), c.stream.size(), 100),
            EKelError);
    }
}

// A 2007 file truncated at, inside and at the end of every page and of the
// file header, or with a byte flipped in the blocks of every page read and
// of the file header, is refused with a message (the parity finds the
// flips), but for a page of the objects, which costs only the objects in it;
// nothing crashes or hangs.
TEST(DwgRead, Damaged2007CopiesAreRefused) {
    KEL_NEED_SHARED(kData);
    const T2007 t = Open2007(Bytes(kData / "2007" / "Arc.dwg"));
    const std::string& good = t.file;
    ASSERT_NO_THROW(ReadDwg(good));
    std::vector<std::pair<size_t, size_t>> guarded = {{0x80, 3 * 255}}; // place, bytes of blocks
    auto system = [&](size_t at, size_t packed, size_t repeat) {
        guarded.push_back({at, (((packed + 7) & ~size_t(7)) * repeat + 238) / 239 * 255});
    };
    system(0x480 + Le64(t.header, 56), Le64(t.header, 80), Le64(t.header, 24));
    system(t.pages.at(int64_t(Le64(t.header, 8 * 24))).first, Le64(t.header, 8 * 22), Le64(t.header, 8 * 27));
    std::set<size_t> objectPages; // of a section of several pages: a page lost costs its objects only
    for (const char* name : k2007Sections) {
        const std::vector<T2007::TRef> refs = t.PagesOf(name);
        for (const T2007::TRef& r : refs) {
            guarded.push_back(
                {t.pages.at(r.number).first, (((r.packed + 7) & ~size_t(7)) + 250) / 251 * 255});
            if (std::string(name) == "AcDb:AcDbObjects" && refs.size() > 1)
                objectPages.insert(guarded.back().first);
        }
    }
    ASSERT_GE(guarded.size(), 3u + 4u);
    EXPECT_GE(objectPages.size(), 2u);
    for (const auto& [at, size] : guarded) {
        SCOPED_TRACE("blocks at " + std::to_string(at));
        for (const size_t cut : {at, at + size / 2, at + size})
            ExpectRefused(good.substr(0, cut), "truncated");
        for (const size_t k : {size_t(0), size_t(9), size / 2, size - 1}) {
            std::string flipped = good;
            flipped[at + k] = char(flipped[at + k] ^ 0x21);
            if (!objectPages.count(at)) {
                ExpectRefusedSaying(flipped, "flipped at " + std::to_string(k), "誤り訂正符号");
                continue;
            }
            const TReadDrawing r = ReadDwg(flipped);
            EXPECT_EQ(r.lostPages, 1);
            EXPECT_NE(r.firstLostPage.find("誤り訂正符号"), std::string::npos) << r.firstLostPage;
        }
    }
    ExpectRefused(good.substr(0, good.size() - 1), "the header's copy cut");
    for (const size_t cut : {size_t(0x20), size_t(0x100), size_t(0x480)})
        ExpectRefused(good.substr(0, cut), "cut at " + std::to_string(cut));
}

// Where the data pages of the objects section lie in a file we write
// (paged releases, 2007 included): the place of each page's stored bytes
// and how many there are.
std::vector<std::pair<size_t, size_t>> ObjectPages(const std::string& file, const std::string& release) {
    std::vector<std::pair<size_t, size_t>> out;
    if (release == "AC1021") {
        const T2007 t = Open2007(file);
        for (const T2007::TRef& r : t.PagesOf("AcDb:AcDbObjects"))
            out.push_back({t.pages.at(r.number).first, (((r.packed + 7) & ~size_t(7)) + 250) / 251 * 255});
    } else {
        for (const TPageSpan& s : PageSpans(file))
            if (s.section == 4) // our writer's fourth section holds the objects
                out.push_back({s.at + 0x20, s.guarded - 0x20});
    }
    return out;
}

// A byte flipped in a page of the objects section (its data, or the header
// of a 2004-style page) costs the objects of that page only: the file is
// read, the page and its objects counted, and every entity read is one the
// drawing holds, in place. Every page damaged still refuses the file.
TEST(DwgRead, DamagedObjectPagesLoseOnlyTheirObjects) {
    std::vector<TExpect> want;
    const TDrawing d = ManyLines(want);
    for (const char* release : {"AC1018", "AC1021", "AC1024", "AC1027", "AC1032"}) {
        SCOPED_TRACE(release);
        const std::string good = WriteDwg(d, release);
        const std::vector<std::pair<size_t, size_t>> pages = ObjectPages(good, release);
        ASSERT_GE(pages.size(), 2u);
        std::vector<std::pair<size_t, std::string>> flips; // place, what
        for (const auto& [at, size] : pages) {
            flips.push_back({at + size / 2, "data"});
            flips.push_back({at + size - 1, "last byte"});
            if (std::string(release) != "AC1021")
                flips.push_back({at - 0x20 + 9, "header"});
        }
        for (const auto& [at, what] : flips) {
            SCOPED_TRACE(what + " at " + std::to_string(at));
            std::string bad = good;
            bad[at] = char(bad[at] ^ 0x21);
            TReadDrawing r;
            ASSERT_NO_THROW(r = ReadDwg(bad));
            EXPECT_EQ(r.lostPages, 1);
            EXPECT_GT(r.lostObjects, 0);
            EXPECT_FALSE(r.firstLostPage.empty());
            EXPECT_EQ(r.undecoded, 0) << r.firstUndecoded;
            // Only what lay in the page is gone: a page holds far fewer
            // than half of the 4,000 lines.
            const size_t read = r.drawing.model.size();
            EXPECT_LT(read, want.size());
            EXPECT_GE(read + size_t(r.lostObjects), want.size());
            EXPECT_GT(read, want.size() / 2);
            for (const TEntity& e : r.drawing.model) {
                ASSERT_EQ(e.type, "LINE");
                double x = 0, y = 0;
                for (const TGroup& g : e.body) {
                    if (g.code == 10)
                        x = g.Number();
                    if (g.code == 20)
                        y = g.Number();
                }
                const size_t i = size_t(std::lround(x / 0.37));
                ASSERT_LT(i, want.size());
                EXPECT_NEAR(want[i].p[0][0], x, 1e-9);
                EXPECT_NEAR(want[i].p[0][1], y, 1e-9);
            }
        }
        std::string all = good;
        for (const auto& [at, size] : pages)
            all[at + size / 2] = char(all[at + size / 2] ^ 0x21);
        ExpectRefused(all, "every page damaged");
    }
}

// Maps whose codes are right but whose counts and places are not: each is
// refused with a message saying what, before memory is taken for it.
TEST(DwgRead, Impossible2007MapsAreRefused) {
    KEL_NEED_SHARED(kData);
    const T2007 t = Open2007(Bytes(kData / "2007" / "circle.dwg"));
    // Written anew unchanged, the file reads as before.
    const std::string same = Rewritten2007(t, t.header, t.pageMap, t.sectionMap);
    ASSERT_NE(same, t.file);
    EXPECT_EQ(Listing(ReadDwg(same)), Listing(ReadDwg(t.file)));
    const std::string objects = "AcDb:AcDbObjects";
    const size_t e = t.SectionEntry(objects);
    const size_t firstPage = e + 64 + size_t(Le64(t.sectionMap, e + 32));
    const int64_t firstNumber = t.PagesOf(objects)[0].number;
    size_t firstInMap = 0;
    for (size_t i = 0; i < t.pageMap.size(); i += 16)
        if (int64_t(Le64(t.pageMap, i + 8)) == firstNumber)
            firstInMap = i;
    const struct {
        const char* what;
        std::function<void(std::string&)> sectionMap;
        std::function<void(std::string&)> pageMap;
        std::function<void(std::string&)> header;
        const char* says;
    } kCases[] = {
        {"pages of a section",
         [&](std::string& m) { SetLe64(m, e + 56, uint64_t(1) << 40); },
         {},
         {},
         "ページ数"},
        {"name", [&](std::string& m) { SetLe64(m, e + 32, uint64_t(1) << 33); }, {}, {}, "名前"},
        {"section size", [&](std::string& m) { SetLe64(m, e, uint64_t(1) << 40); }, {}, {}, "見合いません"},
        {"page size",
         [&](std::string& m) { SetLe64(m, firstPage + 24, uint64_t(1) << 34); },
         {},
         {},
         "大きさ"},
        {"stored size beyond the page",
         [&](std::string& m) { SetLe64(m, firstPage + 32, t.pages.at(firstNumber).second * 2); },
         {},
         {},
         "ページの外"},
        {"coding", [&](std::string& m) { SetLe64(m, e + 48, 1); }, {}, {}, "符号化"},
        {"page not in the page map",
         [&](std::string& m) { SetLe64(m, firstPage + 16, 999); },
         {},
         {},
         "一覧にありません"},
        {"page past the end",
         {},
         [&](std::string& m) { SetLe64(m, firstInMap, uint64_t(1) << 40); },
         {},
         "ファイルの外"},
        {"page map past the end",
         {},
         {},
         [&](std::string& h) { SetLe64(h, 56, uint64_t(1) << 40); },
         "ファイルの外"},
        {"page map size", {}, {}, [&](std::string& h) { SetLe64(h, 88, uint64_t(1) << 40); }, "大きさ"},
        {"page map repeated", {}, {}, [&](std::string& h) { SetLe64(h, 24, 1000); }, "大きさ"},
        {"file size", {}, {}, [&](std::string& h) { SetLe64(h, 8, t.file.size() * 3); }, "途中で切れて"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        std::string h = t.header, pm = t.pageMap, sm = t.sectionMap;
        if (c.sectionMap)
            c.sectionMap(sm);
        if (c.pageMap)
            c.pageMap(pm);
        std::string b = Rewritten2007(t, h, pm, sm);
        if (c.header) {
            // The header changed after the maps are placed.
            const std::string coded = Deinterleaved(b, 0x80, 3, 239);
            std::string head = coded.substr(32, 0x110);
            c.header(head);
            std::string again = coded.substr(0, 32) + head;
            again.resize(3 * 239, '\0');
            b.replace(0x80, 3 * 255, DwgReedSolomonCode(again, true));
        }
        ExpectRefusedSaying(b, c.what, c.says);
    }
}

// ---- drawings of another program

// The CAD program stores every anonymous block under its bare prefix ("*D"
// for each of the nine dimensions' parts, "*T" for a table): each is named
// once, and every dimension names the block its handle refers to, whose
// parts are its own (the first dimension's: its three lines, two arrow
// heads, its text and three definition points, as the DXF of the drawing
// lists them).
TEST(DwgRead, AnonymousBlocksAreNamedOnce) {
    const fs::path dir = fs::path(KEL_SHARED_DATA_DIR) / "dwg-drawings";
    if (!fs::exists(dir))
        GTEST_SKIP() << "no drawings of another program: " << dir;
    for (const char* name :
         {"r13/example_r13.dwg", "r14/example_r14.dwg", "2004/example_2004.dwg", "2013/example_2013.dwg"}) {
        SCOPED_TRACE(name);
        const TReadDrawing r = ReadDwgFile((dir / name).string());
        EXPECT_EQ(r.undecoded, 0) << r.firstUndecoded;
        std::map<std::string, const TBlock*> blocks;
        for (const TBlock& b : r.drawing.blocks)
            EXPECT_TRUE(blocks.emplace(b.name, &b).second) << b.name;
        std::set<std::string> placed;
        const TEntity* first = nullptr;
        for (const TEntity& e : r.drawing.model) {
            if (e.type != "DIMENSION")
                continue;
            std::string block;
            for (const TGroup& g : e.body)
                if (g.code == 2)
                    block = g.value;
            EXPECT_EQ(block.rfind("*D", 0), 0u) << block;
            EXPECT_GT(block.size(), 2u);
            EXPECT_TRUE(blocks.count(block)) << block;
            EXPECT_TRUE(placed.insert(block).second) << block;
            if (!first)
                first = &e;
        }
        EXPECT_EQ(placed.size(), 9u);
        ASSERT_TRUE(first);
        std::map<std::string, int> kinds;
        for (const TGroup& g : first->body)
            if (g.code == 2)
                for (const TEntity& e : blocks.at(g.value)->entities)
                    ++kinds[e.type];
        EXPECT_EQ(kinds, (std::map<std::string, int>{{"LINE", 3}, {"MTEXT", 1}, {"POINT", 3}, {"SOLID", 2}}));
    }
}

} // namespace
} // namespace kel::dwgfile
