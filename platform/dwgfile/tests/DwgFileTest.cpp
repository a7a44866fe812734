// The DWG encoder against two outside DWG readers (the npm packages
// @mlightcad/libredwg-web and @mlightcad/libdxfrw-web, WebAssembly builds of
// two unrelated open readers): first their listing of drawings a CAD program
// wrote against that program's own listing, then every file we write.
#include "platform/dwgfile/DwgFile.h"
#include "platform/dwgfile/DwgPages.h"
#include "platform/dwgfile/DwgRead.h"
#include "platform/dwgfile/tests/DwgReaders.h"
#include "platform/dwgfile/tests/DwgTestDrawings.h"

#include "cmake/KelTestTools.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <regex>
#include <set>
#include <sstream>

namespace fs = std::filesystem;
using nlohmann::json;

namespace kel::dwgfile {
namespace {

using namespace kel::dwgtest;
using namespace kel::dwgfile::drawtest;

// The readers read the drawings a CAD program saved in the releases R2000 to
// 2018 and list the one entity of each as the program listed it. The first
// reader answers the R2004 files with its warning 64 (a value out of bounds
// it passes over), the others with 0. The second reader reads R2000 only:
// of every later release it stops at the objects (its error 12) and lists
// nothing.
TEST(DwgFile, OutsideReadersListDrawingsOfACadProgramAsItDoes) {
    NEED_READERS();
    const fs::path root = fs::path(KEL_SHARED_DATA_DIR) / "dwg";
    KEL_NEED_SHARED(root);
    int compared = 0, refused = 0;
    std::vector<std::pair<std::string, fs::path>> files;
    for (const std::string release : {"2000", "2004", "2007", "2010", "2013", "2018"})
        for (const auto& f : fs::directory_iterator(root / release))
            if (f.path().extension() == ".dwg")
                files.emplace_back(release, f.path());
    std::vector<fs::path> paths;
    for (const auto& [release, f] : files)
        paths.push_back(f);
    std::map<std::string, std::vector<json>> listed;
    for (const std::string reader : kReaders)
        listed[reader] = ListEach(reader, paths);
    for (size_t i = 0; i < files.size(); ++i) {
        const auto& [release, path] = files[i];
        const TListing l = ReadListing(fs::path(path).replace_extension(".txt"));
        for (const std::string reader : kReaders) {
            SCOPED_TRACE(reader + " " + path.string());
            const json& j = listed[reader][i];
            if (reader == "libdxfrw" && release != "2000") {
                EXPECT_EQ(j["error"], 12) << j.dump();
                EXPECT_TRUE(j["entities"].empty()) << j.dump();
                ++refused;
                continue;
            }
            ASSERT_EQ(j["error"], reader == "libredwg" && release == "2004" ? 64 : 0) << j.dump();
            std::vector<json> model;
            for (const auto& e : j["entities"])
                if (e["owner"] == "*Model_Space")
                    model.push_back(e);
            ASSERT_EQ(model.size(), 1u) << j.dump();
            CompareWithListing(model[0], l);
            ++compared;
        }
    }
    EXPECT_EQ(compared, 6 * 7 + 7);
    EXPECT_EQ(refused, 5 * 7);
}

// What the format cannot hold fails with its reason: a text longer than
// 65535 bytes, an entity kind not written, an insert of a block not defined,
// a release not written.
TEST(DwgFile, ImpossibleDrawingsFail) {
    auto fails = [](const TDrawing& d, const std::string& release, const std::string& start) {
        try {
            WriteDwg(d, release);
            ADD_FAILURE() << start;
        } catch (const EKelError& e) {
            EXPECT_EQ(std::string(e.what()).rfind(start, 0), 0u) << e.what();
        }
    };
    TDrawing d;
    d.model.push_back(Ent("TEXT", {{10, "0"}, {20, "0"}, {40, "1"}, {1, std::string(70000, 'x')}}));
    fails(d, "AC1015", "DWG: 文字列が長すぎます (70000 バイト)");
    d.model = {Ent("SPLINE", {})};
    fails(d, "AC1015", "DWG形式では出力できない図形です: SPLINE");
    d.model = {Ent("INSERT", {{2, "none"}, {10, "0"}, {20, "0"}})};
    fails(d, "AC1015", "DWG: ブロックがありません: none");
    d.model.clear();
    for (const char* release : {"AC1012", "AC1033", ""})
        fails(d, release, "DWG形式のこのバージョンは出力できません");
    for (const char* release : {"AC1014", "AC1015", "AC1021"})
        EXPECT_EQ(WriteDwg(d, release).substr(0, 6), release);
}

// The releases asked for are written as they are, R14 and 2007 among them;
// the others map to none.
TEST(DwgFile, ReleasesAskedForMapToReleasesWritten) {
    const std::pair<const char*, const char*> cases[] = {{"AC1012", ""},       {"AC1014", "AC1014"},
                                                         {"AC1015", "AC1015"}, {"AC1018", "AC1018"},
                                                         {"AC1021", "AC1021"}, {"AC1024", "AC1024"},
                                                         {"AC1027", "AC1027"}, {"AC1032", "AC1032"},
                                                         {"AC1033", ""},       {"", ""}};
    for (const auto& [asked, written] : cases) {
        EXPECT_EQ(DwgReleaseFor(asked), written) << asked;
        EXPECT_EQ(DwgReleaseWritten(asked), *written && std::string(asked) == written) << asked;
    }
}

// The releases written; both readers read every one of them.
const char* const kReleases[] = {"AC1014", "AC1015", "AC1018", "AC1021", "AC1024", "AC1027", "AC1032"};
// The model space from a source gives the very bytes of the same entities in
// the drawing's list, in every release: items of none, one and three
// entities (the entities of the call before left in place for their room,
// a polyline's vertices among them), their groups left out on the first
// walk but a dimension's. A source that gives other entities the second
// time it is asked is refused.
TEST(DwgFile, ModelFromASourceGivesTheBytesOfTheList) {
    std::vector<TExpect> want;
    const TDrawing listed = EveryKind(want);
    ASSERT_GT(listed.model.size(), 6u);
    // Item k holds the entities [starts[k], starts[k + 1]).
    std::vector<size_t> starts;
    for (size_t at = 0, k = 0; at < listed.model.size(); ++k) {
        starts.push_back(at);
        at = std::min(listed.model.size(), at + size_t(k % 3 == 0 ? 1 : k % 3 == 1 ? 0 : 3));
    }
    starts.push_back(listed.model.size());
    TDrawing sourced = listed;
    sourced.model.clear();
    sourced.modelItems = starts.size() - 1;
    int asked = 0;
    sourced.modelSource = [&](size_t item, std::vector<TEntity>& out, bool groups) {
        ++asked;
        out.resize(starts[item + 1] - starts[item]);
        std::copy(listed.model.begin() + ptrdiff_t(starts[item]),
                  listed.model.begin() + ptrdiff_t(starts[item + 1]), out.begin());
        // Without groups, only a dimension keeps its own.
        for (TEntity& e : out)
            if (!groups && e.type != "DIMENSION") {
                e.body.clear();
                for (TEntity& c : e.children)
                    c.body.clear();
            }
    };
    for (const char* release : kReleases) {
        asked = 0;
        EXPECT_EQ(WriteDwg(sourced, release), WriteDwg(listed, release)) << release;
        EXPECT_EQ(asked, 2 * int(sourced.modelItems)) << release;
    }
    // The second walk: one entity fewer, one more, a line for the polyline.
    for (int change = 0; change < 3; ++change) {
        int walk = 0;
        TDrawing changing = sourced;
        changing.modelSource = [&](size_t item, std::vector<TEntity>& out, bool groups) {
            sourced.modelSource(item, out, groups);
            walk += item == 0 ? 1 : 0;
            if (walk < 2)
                return;
            if (change == 0 && item == 0)
                out.clear();
            else if (change == 1 && item == 0)
                out.push_back(listed.model[0]);
            for (TEntity& e : out)
                if (change == 2 && e.type == "POLYLINE")
                    e = listed.model[0];
        };
        try {
            WriteDwg(changing, "AC1032");
            ADD_FAILURE() << "change " << change;
        } catch (const EKelError& e) {
            EXPECT_STREQ(e.what(), "DWG: モデル空間の図形が書く間に変わりました") << change;
        }
    }
}

// A drawing saved in every release (files named by the prefix and the
// release, in the order of kReleases) and each reader's listings of them.
std::map<std::string, std::vector<json>> ListedInEveryRelease(const TDrawing& d, const std::string& prefix,
                                                              std::vector<fs::path>* saved = nullptr) {
    std::vector<fs::path> files;
    for (const std::string release : kReleases)
        files.push_back(Save(WriteDwg(d, release), prefix + release + ".dwg"));
    std::map<std::string, std::vector<json>> listed;
    for (const std::string reader : kReaders)
        listed[reader] = ListEach(reader, files);
    if (saved)
        *saved = files;
    return listed;
}

TEST(DwgFile, EveryKindReadByBothReaders) {
    NEED_READERS();
    std::vector<TExpect> want;
    const TDrawing d = EveryKind(want);
    std::map<std::string, std::vector<json>> listed = ListedInEveryRelease(d, "every-kind-");
    for (size_t r = 0; r < std::size(kReleases); ++r)
        for (const std::string reader : kReaders) {
            const std::string release = kReleases[r];
            SCOPED_TRACE(release + " " + reader);
            const json& j = listed[reader][r];
            const bool ansiOnly = reader == "libdxfrw";
            ExpectEntities(j, want, ansiOnly, release);
            if (HasFatalFailure())
                return;
            for (const auto& e : j["entities"])
                if (e["type"] == "IMAGE")
                    EXPECT_EQ(e["size"], json::parse("[300, 200]"));
            std::vector<std::string> layers = j["layers"];
            std::sort(layers.begin(), layers.end());
            if (!ansiOnly) {
                EXPECT_EQ(layers, (std::vector<std::string>{"0", "Hidden", "道路中心"}));
                // Variables from the start, the middle and the end of the header.
                // R14 keeps no insertion units.
                json header =
                    json::parse(R"({"LUNITS": 2, "EXTMIN": [-5, 0, 0], "EXTMAX": [1000000, 350000, 0],
                                           "DIMSCALE": 2.5, "INSUNITS": 4})");
                if (release == "AC1014")
                    header["INSUNITS"] = 0;
                EXPECT_EQ(j["header"], header);
            } else
                EXPECT_EQ(layers.size(), 3u);
        }
}

TEST(DwgFile, RandomDrawingsReadByBothReaders) {
    NEED_READERS();
    std::vector<std::vector<TExpect>> wants;
    std::vector<fs::path> files;
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        std::vector<TExpect>& want = wants.emplace_back();
        const TDrawing d = RandomDrawing(seed, want);
        for (const std::string release : kReleases)
            files.push_back(
                Save(WriteDwg(d, release), "random-" + std::to_string(seed) + "-" + release + ".dwg"));
    }
    std::map<std::string, std::vector<json>> listed;
    for (const std::string reader : kReaders)
        listed[reader] = ListEach(reader, files);
    for (size_t s = 0; s < wants.size(); ++s) {
        SCOPED_TRACE("seed " + std::to_string(s + 1));
        for (size_t r = 0; r < std::size(kReleases); ++r) {
            const std::string release = kReleases[r];
            for (const std::string reader : kReaders) {
                SCOPED_TRACE(release + " " + reader);
                ExpectEntities(listed[reader][s * std::size(kReleases) + r], wants[s], reader == "libdxfrw",
                               release);
            }
        }
    }
}

// A drawing whose objects fill several pages of releases AC1018 (each page
// holds 0x7400 bytes before compression) and AC1021 (0xF800 bytes) reads
// back whole, every line at its place.
TEST(DwgFile, ObjectsOverSeveralPagesReadBack) {
    NEED_READERS();
    std::vector<TExpect> want;
    const TDrawing d = ManyLines(want);
    for (const std::string release : {"AC1018", "AC1021"}) {
        SCOPED_TRACE(release);
        const std::string bytes = WriteDwg(d, release);
        const auto sections = release == "AC1021" ? ReadR2007Dwg(bytes) : ReadPagedDwg(bytes);
        EXPECT_GT(sections.at("AcDb:AcDbObjects").size(), release == "AC1021" ? 0xF800u : 3u * 0x7400);
        const fs::path p = Save(bytes, "pages-" + release + ".dwg");
        for (const std::string reader : kReaders) {
            SCOPED_TRACE(reader);
            ExpectEntities(List(reader, p), want, reader == "libdxfrw", release);
        }
    }
}

// The compression of release 2007 reads back to its data: runs of every
// length its first byte and its extensions code (8 to 22 in the byte, to
// 277 in one more, beyond in words), copies of every form (near, middle,
// long, far; lengths beyond one copy), copies overlapping what they copy,
// data that does not repeat, a drawing's objects; what repeats is stored
// in a fraction of its size. Fewer than 8 bytes have no code.
TEST(DwgFile, Compression2007ReadsBack) {
    std::mt19937 rng(7);
    auto random = [&](size_t n) {
        std::string r(n, '\0');
        for (char& c : r)
            c = char(rng());
        return r;
    };
    struct TCase {
        std::string name, data;
        double atMost = 2; // of the data's size
    };
    std::vector<TCase> cases;
    for (size_t n :
         {8, 9, 22, 23, 24, 31, 32, 33, 277, 278, 279, 0x17 + 0xFF + 0xFFFF, 0x17 + 0xFF + 0xFFFF + 5})
        cases.push_back({"random " + std::to_string(n), random(n)});
    cases.push_back({"zeros", std::string(0x10000, '\0'), 0.02});
    cases.push_back({"period 3",
                     [] {
                         std::string r;
                         for (int i = 0; i < 3000; ++i)
                             r += "abc";
                         return r;
                     }(),
                     0.05});
    // A block repeated at the distances where the codes change.
    const std::string block = random(300);
    for (size_t gap : {0, 1, 200, 211, 212, 3795, 3796, 7891, 7892, 65234, 65235, 70000}) {
        std::string r = block + random(gap) + block;
        cases.push_back({"block again after " + std::to_string(gap), r});
    }
    // Copies of the lengths where the codes change.
    std::string lengths = block;
    for (size_t n : {3, 4, 14, 15, 18, 19, 50, 51, 255, 256, 257, 258, 300}) {
        lengths += random(5);
        lengths += block.substr(0, std::min(n, block.size()));
    }
    cases.push_back({"copy lengths", lengths});
    std::vector<TExpect> want;
    cases.push_back({"objects of a drawing", WriteDwg(EveryKind(want), "AC1015"), 0.9});
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string packed = DwgCompress2007(c.data);
        EXPECT_EQ(
            DwgDecompress2007(reinterpret_cast<const uint8_t*>(packed.data()), packed.size(), c.data.size()),
            c.data);
        EXPECT_LE(double(packed.size()), c.atMost * double(c.data.size()) + 8);
    }
    EXPECT_THROW(DwgCompress2007("1234567"), EKelError);
}

// A polyface mesh (a POLYLINE of flag 64: its vertices, then its faces by
// vertex numbers) reads back through the second reader with its vertices
// in order; the first reads the file without fault but lists no polyface
// mesh of any release.
TEST(DwgFile, PolyfaceMeshReadBack) {
    NEED_READERS();
    TDrawing d;
    TEntity pf =
        Ent("POLYLINE", {{66, "1"}, {10, "0"}, {20, "0"}, {30, "0"}, {70, "64"}, {71, "4"}, {72, "2"}});
    const std::vector<std::array<double, 3>> vertices = {{0, 0, 1}, {10, 0, 2}, {10, 10, 3}, {0, 10, 4}};
    for (const auto& p : vertices) {
        std::vector<TGroup> g;
        Pt(g, 10, p[0], p[1], p[2]);
        g.push_back({70, "192"});
        pf.children.push_back(Ent("VERTEX", g));
    }
    const char* const faces[2][3] = {{"1", "2", "3"}, {"1", "3", "4"}};
    for (const auto& f : faces)
        pf.children.push_back(Ent(
            "VERTEX",
            {{10, "0"}, {20, "0"}, {30, "0"}, {70, "128"}, {71, f[0]}, {72, f[1]}, {73, f[2]}, {74, "0"}}));
    d.model.push_back(pf);
    for (const std::string release : kReleases) {
        SCOPED_TRACE(release);
        const fs::path p = Save(WriteDwg(d, release), "pface-" + release + ".dwg");
        EXPECT_EQ(List("libredwg", p)["error"], 0);
        const json j = List("libdxfrw", p);
        ASSERT_EQ(j["error"], 0) << j.dump();
        ASSERT_EQ(j["entities"].size(), 1u) << j.dump();
        const json& e = j["entities"][0];
        EXPECT_EQ(e["type"], "POLYLINE");
        ASSERT_EQ(e["p"].size(), 6u) << e.dump(); // the vertices, then the two faces
        for (size_t k = 0; k < vertices.size(); ++k)
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(e["p"][k][c].get<double>(), vertices[k][size_t(c)]) << k;
    }
}

// A direct colour is kept as the colour value from release AC1018 on and
// read back by the first reader; before it, and by the second reader, as
// the nearest colour index. An index colour stays the index.
TEST(DwgFile, DirectColoursReadAsWritten) {
    NEED_READERS();
    TDrawing d;
    TEntity e = Ent("LINE", {{10, "1"}, {20, "2"}, {30, "0"}, {11, "3"}, {21, "4"}, {31, "0"}});
    e.color = 0x3000000 | 10 | (20 << 8) | (30 << 16); // red 10, green 20, blue 30
    d.model.push_back(e);
    e.color = 5;
    d.model.push_back(e);
    struct TCase {
        const char *release, *reader;
        int rgb; // -1: none
        int index;
    } const cases[] = {{"AC1015", "libredwg", -1, 250},       {"AC1015", "libdxfrw", -1, 250},
                       {"AC1018", "libredwg", 0x0A141E, 250}, {"AC1018", "libdxfrw", -1, 250},
                       {"AC1024", "libredwg", 0x0A141E, 250}, {"AC1024", "libdxfrw", -1, 250},
                       {"AC1032", "libredwg", 0x0A141E, 250}, {"AC1032", "libdxfrw", -1, 250}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.release) + " " + c.reader);
        const json j =
            List(c.reader, Save(WriteDwg(d, c.release), std::string("colours-") + c.release + ".dwg"));
        ASSERT_EQ(j["entities"].size(), 2u) << j.dump();
        const json& direct = j["entities"][0];
        EXPECT_EQ(direct.value("rgb", -1), c.rgb) << direct.dump();
        EXPECT_EQ(direct.value("colorIndex", -1), c.index) << direct.dump();
        EXPECT_EQ(j["entities"][1].value("rgb", -1), -1);
        EXPECT_EQ(j["entities"][1].value("colorIndex", -1), 5);
    }
}

// A hatch's boundary paths as one field list writes and reads them: a
// polyline path with bulges, and a path of a line, an arc, an elliptic arc
// and a spline edge with its fit points. Both outside readers take the file
// (the second reads R2000 and R14 only) and our reader gives back the paths
// as written.
TEST(DwgFile, HatchPathsReadBackAsWritten) {
    NEED_READERS();
    const std::vector<TGroup> paths = {
        {91, "2"},  {92, "3"},  {72, "1"},   {73, "1"},  {93, "3"},   {10, "0"},     {20, "0"},  {42, "0.5"},
        {10, "8"},  {20, "0"},  {42, "0"},   {10, "8"},  {20, "6"},   {42, "-0.25"}, {97, "0"},  {92, "1"},
        {93, "4"},  {72, "1"},  {10, "20"},  {20, "0"},  {11, "30"},  {21, "0"},     {72, "2"},  {10, "30"},
        {20, "5"},  {40, "5"},  {50, "270"}, {51, "90"}, {73, "1"},   {72, "3"},     {10, "25"}, {20, "10"},
        {11, "-5"}, {21, "0"},  {40, "0.5"}, {50, "0"},  {51, "180"}, {73, "1"},     {72, "4"},  {94, "3"},
        {73, "0"},  {74, "0"},  {95, "8"},   {96, "4"},  {40, "0"},   {40, "0"},     {40, "0"},  {40, "0"},
        {40, "1"},  {40, "1"},  {40, "1"},   {40, "1"},  {10, "20"},  {20, "10"},    {10, "18"}, {20, "8"},
        {10, "22"}, {20, "2"},  {10, "20"},  {20, "0"},  {97, "2"},   {11, "20"},    {21, "10"}, {11, "20"},
        {21, "0"},  {12, "-1"}, {22, "0"},   {13, "1"},  {23, "0"},   {97, "0"}};
    // Fit points of a spline edge are kept from AC1024 on.
    std::vector<TGroup> withoutFit = paths;
    withoutFit.erase(withoutFit.end() - 10, withoutFit.end() - 1);
    std::vector<TGroup> g = {{10, "0"}, {20, "0"}, {30, "0"}, {2, "SOLID"}, {70, "1"}, {71, "0"}};
    g.insert(g.end(), paths.begin(), paths.end());
    for (const TGroup& e : std::vector<TGroup>{{75, "1"}, {76, "1"}, {98, "0"}})
        g.push_back(e);
    TDrawing d;
    d.model.push_back(Ent("HATCH", g));
    for (const std::string release : kReleases) {
        SCOPED_TRACE(release);
        const std::string bytes = WriteDwg(d, release);
        const fs::path p = Save(bytes, "hatch-paths-" + release + ".dwg");
        for (const char* reader : kReaders) {
            if (std::string(reader) == "libdxfrw" && release != "AC1014" && release != "AC1015")
                continue;
            const json j = List(reader, p);
            EXPECT_EQ(j["error"], 0) << reader << " " << j.dump();
            ASSERT_EQ(j["entities"].size(), 1u) << reader << " " << j.dump();
            EXPECT_EQ(j["entities"][0]["type"], "HATCH");
            EXPECT_EQ(j["entities"][0]["loops"], 2) << reader;
        }
        const TReadDrawing r = ReadDwg(bytes);
        ASSERT_EQ(r.drawing.model.size(), 1u);
        const auto& body = r.drawing.model[0].body;
        const auto at = std::find_if(body.begin(), body.end(), [](const TGroup& x) { return x.code == 91; });
        const std::vector<TGroup>& want = release >= "AC1024" ? paths : withoutFit;
        ASSERT_EQ(size_t(body.end() - at), want.size());
        for (size_t k = 0; k < want.size(); ++k) {
            EXPECT_EQ(at[k].code, want[k].code) << k;
            EXPECT_NEAR(at[k].Number(), want[k].Number(), 1e-9) << k << " " << at[k].code;
        }
    }
}

// A 3D polyline without vertices has its SEQEND all the same, on a handle
// of its own: the entities after it (a line, another empty polyline, one
// with vertices, a circle in a block after an empty one) are all read back,
// by both outside readers and by ours, in every release.
TEST(DwgFile, EntitiesAfterAPolylineWithoutVerticesReadBack) {
    NEED_READERS();
    const std::string M = "*Model_Space";
    auto line = [](double y) {
        std::vector<TGroup> g;
        Pt(g, 10, 0, y, 0);
        Pt(g, 11, 10, y, 0);
        return Ent("LINE", g);
    };
    const TEntity empty = Ent("POLYLINE", {{66, "1"}, {10, "0"}, {20, "0"}, {30, "0"}, {70, "8"}});
    TEntity full = empty;
    for (double x : {1.0, 2.0}) {
        std::vector<TGroup> g;
        Pt(g, 10, x, 2 * x, 3 * x);
        g.push_back({70, "32"});
        full.children.push_back(Ent("VERTEX", g));
    }
    TDrawing d;
    d.model = {line(1), empty, line(2), empty, empty, full, line(3)};
    TBlock b;
    b.name = "after-empty";
    b.entities = {empty, Ent("CIRCLE", {{10, "5"}, {20, "5"}, {30, "0"}, {40, "2"}})};
    d.blocks.push_back(b);
    // The lines, the polyline of vertices and the circle, in their order.
    auto listed = [](const json& j) {
        std::vector<std::string> out;
        for (const auto& e : j["entities"])
            if (e["type"] != "POLYLINE" || !e["p"].empty())
                out.push_back(e["owner"].get<std::string>() + " " + e["type"].get<std::string>() + " " +
                              e["p"][0].dump());
        return out;
    };
    const std::vector<std::string> want = {M + " LINE [0,1,0]", M + " LINE [0,2,0]", M + " POLYLINE [1,2,3]",
                                           M + " LINE [0,3,0]", "after-empty CIRCLE [5,5,0]"};
    std::vector<fs::path> files;
    std::map<std::string, std::vector<json>> lists = ListedInEveryRelease(d, "empty-polyline-", &files);
    for (size_t r = 0; r < std::size(kReleases); ++r) {
        const std::string release = kReleases[r];
        SCOPED_TRACE(release);
        for (const std::string reader : kReaders) {
            const json& j = lists[reader][r];
            EXPECT_EQ(j["error"], 0) << reader << " " << j.dump().substr(0, 2000);
            EXPECT_EQ(listed(j), want) << reader << " " << j.dump().substr(0, 3000);
        }
        const TReadDrawing ours = ReadDwgFile(files[r].string());
        std::vector<std::string> types;
        for (const TEntity& e : ours.drawing.model)
            types.push_back(e.type + " " + std::to_string(e.children.size()));
        EXPECT_EQ(types, (std::vector<std::string>{"LINE 0", "POLYLINE 0", "LINE 0", "POLYLINE 0",
                                                   "POLYLINE 0", "POLYLINE 2", "LINE 0"}));
        ASSERT_EQ(ours.drawing.blocks.size(), 1u);
        ASSERT_EQ(ours.drawing.blocks[0].entities.size(), 2u);
        EXPECT_EQ(ours.drawing.blocks[0].entities[1].type, "CIRCLE");
    }
}

// Each name once in a table, compared without case as the format does.
void ExpectOnce(const std::vector<std::string>& names, const std::string& table) {
    std::map<std::string, int> n;
    for (std::string s : names) {
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::toupper(c)); });
        ++n[s];
    }
    for (const auto& [name, count] : n)
        EXPECT_EQ(count, 1) << table << " " << name;
}
template <class T> std::vector<std::string> NamesOf(const std::vector<T>& v) {
    std::vector<std::string> out;
    for (const T& e : v)
        out.push_back(e.name);
    return out;
}
// A drawing's tables as text: line types with their dashes, layers with
// their line type, colour and state, text styles, dimension styles.
std::string TablesOf(const TDrawing& d) {
    std::ostringstream o;
    for (const TLType& t : d.ltypes) {
        o << "ltype " << t.name << " '" << t.description << "'";
        for (const double v : t.lengths)
            o << " " << v;
        o << "\n";
    }
    for (const TLayer& l : d.layers)
        o << "layer " << l.name << " " << l.ltype << " " << l.color << (l.off ? " off" : "") << "\n";
    for (const TStyle& s : d.styles)
        o << "style " << s.name << " " << s.font << " " << s.height << " " << s.width << "\n";
    for (const TDimStyle& s : d.dimStyles)
        o << "dimstyle " << s.name << " " << s.textStyle << "\n";
    return o.str();
}
void ExpectTablesOnce(const TDrawing& d) {
    ExpectOnce(NamesOf(d.ltypes), "ltype");
    ExpectOnce(NamesOf(d.layers), "layer");
    ExpectOnce(NamesOf(d.styles), "style");
    ExpectOnce(NamesOf(d.dimStyles), "dimstyle");
}

// A drawing read from a DWG file holds the line type Continuous in its
// table; written and read again, three times, in every release, each table
// holds each name once (the writer's own ByBlock, ByLayer and Continuous
// are not written a second time, a name given twice in other letter case
// is written once), for our reader and both outside readers; from the
// first pass on the tables stay as they are.
TEST(DwgFile, TablesKeepEachNameOnceThroughRoundTrips) {
    NEED_READERS();
    TDrawing d;
    d.ltypes = {{"Continuous", "Solid line", {}},
                {"CONTINUOUS", "", {}},
                {"ByLayer", "", {}},
                {"Dashed", "__ __", {5, -2.5}},
                {"DASHED", "", {1, -1}}};
    d.layers = {
        {"0", "Continuous", 7, false}, {"Road", "Dashed", 1, false}, {"ROAD", "Continuous", 2, false}};
    d.styles = {{"Standard", "txt", "", 0, 0, 1}, {"STANDARD", "romans", "", 0, 0, 1}};
    std::vector<TGroup> g;
    Pt(g, 10, 0, 0, 0);
    Pt(g, 11, 1, 1, 0);
    TEntity line = Ent("LINE", g, "Road");
    line.ltype = "DASHED";
    d.model.push_back(line);
    for (const std::string release : kReleases) {
        SCOPED_TRACE(release);
        TDrawing now = d;
        std::string first, bytes;
        for (int pass = 1; pass <= 3; ++pass) {
            SCOPED_TRACE("pass " + std::to_string(pass));
            bytes = WriteDwg(now, release);
            now = ReadDwg(bytes).drawing;
            ExpectTablesOnce(now);
            if (pass == 1)
                first = TablesOf(now);
            else
                EXPECT_EQ(TablesOf(now), first);
        }
        EXPECT_NE(first.find("ltype Dashed '__ __' 5 -2.5\n"), std::string::npos) << first;
        EXPECT_NE(first.find("layer Road Dashed 1\n"), std::string::npos) << first;
        const fs::path p = Save(bytes, "tables-once-" + release + ".dwg");
        for (const char* reader : kReaders) {
            SCOPED_TRACE(reader);
            const json j = List(reader, p);
            ASSERT_EQ(j["error"], 0) << j.dump().substr(0, 2000);
            ExpectOnce(j["layers"].get<std::vector<std::string>>(), "layer");
            const auto ltypes = j["ltypes"].get<std::vector<std::string>>();
            ExpectOnce(ltypes, "ltype");
            EXPECT_EQ(ltypes.size(), 4u) << j["ltypes"].dump(); // ByBlock, ByLayer, Continuous, Dashed
        }
    }
}

// Drawings of the releases before R13 (and of R13, R14 and 2004) that other
// programs wrote, saved as 2000, 2007 and 2018 and read back twice: every
// table holds each name
// once, each layer's line type is one of the table's, the second round trip
// gives the tables of the first, and every name of the drawing as read is
// there still (its "CONTINUOUS" as the file's own Continuous).
TEST(DwgFile, OldReleasesKeepTheirTablesThroughRoundTrips) {
    const fs::path root = fs::path(KEL_SHARED_DATA_DIR) / "dwg-drawings";
    KEL_NEED_SHARED(root);
    int drawings = 0;
    for (const char* old : {"r2.10/entities.dwg", "r2.10/block.dwg", "r9/entities.dwg", "r11/entities-2d.dwg",
                            "r13/example_r13.dwg", "r14/example_r14.dwg", "2004/example_2004.dwg"}) {
        std::ifstream in(root / old, std::ios::binary);
        const std::string original((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        TDrawing read = ReadDwg(original).drawing;
        ++drawings;
        // The tables are what is looked at.
        KeepKindsWritten(read);
        for (const char* release : {"AC1015", "AC1021", "AC1032"}) {
            SCOPED_TRACE(std::string(old) + " as " + release);
            const TDrawing once = ReadDwg(WriteDwg(read, release)).drawing;
            const TDrawing twice = ReadDwg(WriteDwg(once, release)).drawing;
            ExpectTablesOnce(once);
            ExpectTablesOnce(twice);
            EXPECT_EQ(TablesOf(twice), TablesOf(once));
            std::set<std::string> ltypes = {"BYLAYER", "BYBLOCK"};
            for (std::string n : NamesOf(twice.ltypes)) {
                std::transform(n.begin(), n.end(), n.begin(),
                               [](unsigned char c) { return char(std::toupper(c)); });
                ltypes.insert(n);
            }
            for (const TLayer& l : twice.layers) {
                std::string n = l.ltype;
                std::transform(n.begin(), n.end(), n.begin(),
                               [](unsigned char c) { return char(std::toupper(c)); });
                EXPECT_TRUE(ltypes.count(n)) << l.name << " " << l.ltype;
            }
            const std::string now = TablesOf(twice);
            std::string upperNow = now;
            std::transform(upperNow.begin(), upperNow.end(), upperNow.begin(),
                           [](unsigned char c) { return char(std::toupper(c)); });
            for (const std::vector<std::string>& names :
                 {NamesOf(read.ltypes), NamesOf(read.layers), NamesOf(read.styles)})
                for (std::string n : names) {
                    if (n.empty())
                        continue;
                    std::transform(n.begin(), n.end(), n.begin(),
                                   [](unsigned char c) { return char(std::toupper(c)); });
                    EXPECT_NE(upperNow.find(" " + n + " "), std::string::npos) << n << "\n" << now;
                }
        }
    }
    EXPECT_EQ(drawings, 7);
}

// The CRCs and checksums of release 2007 computed anew, apart from our
// code, from the format's public description (scripts/dwg2007-checks.py:
// the two 64-bit CRCs from their polynomials, their seeds, the page
// checksum): first on the files a CAD program wrote, where every value
// agrees with the one the file holds, then on ours, where every one agrees
// too and the encoded CRC seeds decode to the file's seed.
TEST(DwgFile, Checks2007AgreeWithAnOutsideComputation) {
    const std::string py = testtools::PythonWith("json,struct");
    if (py.empty())
        GTEST_SKIP() << "no python3";
    const fs::path theirs = fs::path(KEL_SHARED_DATA_DIR) / "dwg" / "2007";
    KEL_NEED_SHARED(theirs);
    std::vector<fs::path> files;
    for (const auto& f : fs::directory_iterator(theirs))
        if (f.path().extension() == ".dwg")
            files.push_back(f.path());
    std::sort(files.begin(), files.end());
    const size_t others = files.size();
    ASSERT_GE(others, 5u);
    std::vector<TExpect> want;
    files.push_back(Save(WriteDwg(EveryKind(want), "AC1021"), "checks-every-kind-AC1021.dwg"));
    files.push_back(Save(WriteDwg(ManyLines(want), "AC1021"), "checks-pages-AC1021.dwg"));
    std::string cmd = py + " " + Q(std::string(KEL_SCRIPTS_DIR) + "/dwg2007-checks.py");
    for (const fs::path& f : files)
        cmd += " " + Q(f.string());
    std::istringstream out(testtools::Shell(cmd + " 2>&1"));
    const std::set<std::string> kinds = {"header_crc",
                                         "header_packed_crc",
                                         "header_check_sequence",
                                         "check_normal",
                                         "check_mirrored",
                                         "page_map_packed_crc",
                                         "page_map_crc",
                                         "section_map_packed_crc",
                                         "section_map_crc",
                                         "page_checksum",
                                         "page_crc"};
    size_t n = 0;
    for (std::string line; std::getline(out, line); ++n) {
        ASSERT_LT(n, files.size()) << line;
        SCOPED_TRACE(files[n].string());
        const json j = json::parse(line);
        ASSERT_TRUE(j.contains("checks")) << line;
        std::set<std::string> seen;
        for (const auto& [name, counts] : j["checks"].items()) {
            seen.insert(name);
            EXPECT_GT(counts[1].get<int>(), 0) << name;
            EXPECT_EQ(counts[0], counts[1]) << name;
        }
        EXPECT_EQ(seen, kinds);
        for (const auto& s : j["seeds"])
            EXPECT_EQ(s, j["crc_seed"]) << line;
        // The data pages: the sections of our files are fewer.
        EXPECT_GE(j["checks"]["page_crc"][1].get<int>(), n < others ? 13 : 6) << line;
    }
    EXPECT_EQ(n, files.size());
}

} // namespace
} // namespace kel::dwgfile
