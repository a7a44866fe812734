#pragma once
// Drawings the DWG tests write (every kind, random ones) with what a reader
// must find of them, and the CAD program's own listing of the drawings it
// saved, shared by the tests of the encoder and of the reader.
#include "platform/dwgfile/DwgFile.h"
#include "platform/dwgfile/tests/DwgReaders.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace kel::dwgfile::drawtest {

namespace fs = std::filesystem;
using nlohmann::json;
using namespace kel::dwgtest;

// ---- the readers against the CAD program's own listing

struct TListing {
    std::string handle, layer, text;
    std::map<std::string, std::vector<double>> values; // property -> numbers
};

// The `.txt` listing: "Name = value" lines; points as "(x y z)".
inline TListing ReadListing(const fs::path& txt) {
    std::ifstream s(txt);
    TListing l;
    std::string line;
    static const std::regex prop(R"(^;\s+(\w+)(?: \(RO\))? = (.*)$)");
    while (std::getline(s, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::smatch m;
        if (!std::regex_match(line, m, prop))
            continue;
        const std::string name = m[1], value = m[2];
        if (name == "Handle")
            l.handle = value.substr(1, value.size() - 2);
        else if (name == "Layer")
            l.layer = value.substr(1, value.size() - 2);
        else if (name == "TextString")
            l.text = value.substr(1, value.size() - 2);
        else if (value[0] == '(' || std::isdigit(static_cast<unsigned char>(value[0])) || value[0] == '-') {
            std::istringstream in(value[0] == '(' ? value.substr(1) : value);
            in.imbue(std::locale::classic());
            std::vector<double> v;
            double x;
            while (in >> x)
                v.push_back(x);
            l.values[name] = v;
        }
    }
    return l;
}

// The property of the listing and where a reader's entity keeps it.
inline void CompareWithListing(const json& e, const TListing& l) {
    EXPECT_EQ(e["handle"], l.handle);
    EXPECT_EQ(e["layer"], l.layer);
    const auto& p = e["p"];
    auto expectPoint = [&](const char* name, const json& q) {
        const auto it = l.values.find(name);
        ASSERT_NE(it, l.values.end()) << name;
        for (size_t k = 0; k < std::min<size_t>(3, it->second.size()); ++k)
            EXPECT_TRUE(Near(q[k].get<double>(), it->second[k], 1e-5))
                << name << "[" << k << "] " << q[k] << " listed " << it->second[k];
    };
    auto expectValue = [&](const char* name, const json& v) {
        const auto it = l.values.find(name);
        ASSERT_NE(it, l.values.end()) << name;
        EXPECT_TRUE(Near(v.get<double>(), it->second[0], 1e-5))
            << name << " " << v << " listed " << it->second[0];
    };
    const std::string type = e["type"];
    if (type == "LINE") {
        expectPoint("StartPoint", p[0]);
        expectPoint("EndPoint", p[1]);
    } else if (type == "POINT") {
        expectPoint("Coordinates", p[0]);
    } else if (type == "CIRCLE" || type == "ARC") {
        expectPoint("Center", p[0]);
        expectValue("Radius", e["r"]);
        if (type == "ARC") {
            expectValue("StartAngle", e["a0"]);
            expectValue("EndAngle", e["a1"]);
        }
    } else if (type == "ELLIPSE") {
        expectPoint("Center", p[0]);
        expectPoint("MajorAxis", p[1]);
        expectValue("RadiusRatio", e["ratio"]);
        expectValue("StartAngle", e["a0"]);
        expectValue("EndAngle", e["a1"]);
    } else if (type == "LWPOLYLINE") {
        // The listing shows the first six coordinates (x y of three vertices).
        const auto& c = l.values.at("Coordinates");
        for (size_t k = 0; k < c.size(); ++k)
            EXPECT_TRUE(Near(p[k / 2][k % 2].get<double>(), c[k], 1e-5)) << k;
    } else if (type == "MTEXT") {
        expectPoint("InsertionPoint", p[0]);
        expectValue("Height", e["height"]);
        EXPECT_EQ(e["text"], l.text);
    } else {
        ADD_FAILURE() << "unexpected kind " << type;
    }
}

// ---- our files

inline TEntity Ent(const std::string& type, std::vector<TGroup> body, std::string layer = "0") {
    TEntity e;
    e.type = type;
    e.layer = std::move(layer);
    e.body = std::move(body);
    return e;
}
inline std::string N(double v) {
    char b[40];
    std::snprintf(b, sizeof b, "%.17g", v);
    return b;
}
inline void Pt(std::vector<TGroup>& g, int code, double x, double y, double z) {
    g.push_back({code, N(x)});
    g.push_back({code + 10, N(y)});
    g.push_back({code + 20, N(z)});
}

// Of a drawing read from a file the entities of the kinds the writer
// encodes (no traces, shapes, splines ...).
inline void KeepKindsWritten(TDrawing& d) {
    static const std::set<std::string> kinds = {"LINE",  "POINT",  "CIRCLE", "ARC",        "TEXT",
                                                "SOLID", "3DFACE", "INSERT", "LWPOLYLINE", "ELLIPSE"};
    auto keep = [](std::vector<TEntity>& v) {
        v.erase(std::remove_if(v.begin(), v.end(), [](const TEntity& e) { return !kinds.count(e.type); }),
                v.end());
    };
    keep(d.model);
    for (TBlock& b : d.blocks)
        keep(b.entities);
}

inline fs::path Save(const std::string& bytes, const std::string& name) {
    const fs::path dir = fs::path(KEL_TEST_OUTPUT_DIR) / "dwgfile";
    fs::create_directories(dir);
    const fs::path p = dir / name;
    std::ofstream(p, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    return p;
}

// What a reader must find of an entity we wrote.
struct TExpect {
    std::string type, layer, owner, text, block;
    std::vector<std::array<double, 3>> p;
    double r = NAN, a0 = NAN, a1 = NAN;
};

inline bool Ascii(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The entities a reader lists against those we wrote. The second reader
// reads texts of release AC1015 as code page 1252 whatever the file's page
// says: its non-ASCII texts are not compared. release: the one written (the
// first reader drops a 3D polyline's last vertex only in AC1014 and AC1015); warning:
// the code the reader answers our files of that release with; allVertices:
// the reader lists every vertex of a 3D polyline.
inline void ExpectEntities(const json& j, std::vector<TExpect> want, bool ansiOnly,
                           const std::string& release = "AC1015", int warning = 0, bool allVertices = false) {
    // Listed by owner: model space first, then the blocks by name; each in
    // the order written.
    std::stable_sort(want.begin(), want.end(), [](const TExpect& a, const TExpect& b) {
        const bool ma = a.owner == "*Model_Space", mb = b.owner == "*Model_Space";
        if (ma != mb)
            return ma;
        return a.owner < b.owner;
    });
    ASSERT_EQ(j["error"], warning) << j.dump().substr(0, 2000);
    std::vector<json> got;
    for (const auto& e : j["entities"])
        got.push_back(e);
    ASSERT_EQ(got.size(), want.size()) << j.dump().substr(0, 3000);
    std::map<std::string, int> handles;
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE("entity " + std::to_string(i) + " " + want[i].type);
        const json& e = got[i];
        const TExpect& w = want[i];
        EXPECT_EQ(e["type"], w.type);
        if (!ansiOnly || Ascii(w.layer))
            EXPECT_EQ(e["layer"], w.layer);
        if (!ansiOnly || Ascii(w.owner))
            EXPECT_EQ(e["owner"], w.owner);
        ++handles[e["handle"].get<std::string>()];
        // The second reader gives a dimension as its kind only.
        if (ansiOnly && w.type == "DIMENSION")
            continue;
        if (!w.text.empty() && (!ansiOnly || Ascii(w.text)))
            EXPECT_EQ(e.value("text", ""), w.text);
        if (!w.block.empty() && (!ansiOnly || Ascii(w.block)))
            EXPECT_EQ(e.value("block", ""), w.block);
        if (!w.p.empty()) {
            // The first reader lists the vertices of a 3D polyline of releases
            // AC1014 and AC1015 but the last (the second lists them all).
            const bool dropsLast = !ansiOnly && !allVertices && w.type == "POLYLINE" &&
                                   (release == "AC1014" || release == "AC1015");
            ASSERT_EQ(e["p"].size() + (dropsLast ? 1 : 0), w.p.size()) << e.dump();
            for (size_t k = 0; k < e["p"].size(); ++k)
                for (int c = 0; c < 3; ++c)
                    EXPECT_TRUE(Near(e["p"][k][c].get<double>(), w.p[k][size_t(c)], 1e-9))
                        << "point " << k << "." << c << " " << e["p"][k][c] << " wrote " << w.p[k][size_t(c)];
        }
        if (!std::isnan(w.r))
            EXPECT_TRUE(Near(e["r"].get<double>(), w.r, 1e-9)) << e.dump();
        if (!std::isnan(w.a0))
            EXPECT_TRUE(Near(e["a0"].get<double>(), w.a0, 1e-9)) << e.dump();
        if (!std::isnan(w.a1))
            EXPECT_TRUE(Near(e["a1"].get<double>(), w.a1, 1e-9)) << e.dump();
    }
    for (const auto& [h, n] : handles)
        EXPECT_EQ(n, 1) << "handle " << h << " given twice";
}

// A drawing of every kind the encoder writes, in model space and in a block.
inline TDrawing EveryKind(std::vector<TExpect>& want) {
    TDrawing d;
    d.layers.push_back({"0", "Continuous", 7, false});
    d.layers.push_back({"道路中心", "Continuous", 1, false});
    d.layers.push_back({"Hidden", "Continuous", 3, true});
    d.styles.push_back({"Standard", "txt", "", 0, 0, 1});
    d.styles.push_back({"ＭＳ ゴシック", "msgothic.ttc", "", 0, 0, 1});
    const std::string M = "*Model_Space";
    std::vector<TGroup> g;
    Pt(g, 10, 1.5, -2.25, 0);
    Pt(g, 11, 1e6 + 0.125, 3.5e5, 12.5);
    d.model.push_back(Ent("LINE", g, "道路中心"));
    want.push_back({"LINE", "道路中心", M, "", "", {{1.5, -2.25, 0}, {1e6 + 0.125, 3.5e5, 12.5}}});
    g.clear();
    Pt(g, 10, 7, 8, 9);
    d.model.push_back(Ent("POINT", g, "Hidden"));
    want.push_back({"POINT", "Hidden", M, "", "", {{7, 8, 9}}});
    g.clear();
    Pt(g, 10, 100, 200, 0);
    g.push_back({40, "12.75"});
    d.model.push_back(Ent("CIRCLE", g));
    want.push_back({"CIRCLE", "0", M, "", "", {{100, 200, 0}}, 12.75});
    g.push_back({50, "30"});
    g.push_back({51, "300"});
    d.model.push_back(Ent("ARC", g));
    want.push_back({"ARC", "0", M, "", "", {{100, 200, 0}}, 12.75, 30 * M_PI / 180, 300 * M_PI / 180});
    g.clear();
    Pt(g, 10, -5, 5, 0);
    Pt(g, 11, 3, 4, 0);
    g.push_back({40, "0.5"});
    g.push_back({41, "0"});
    g.push_back({42, N(2 * M_PI)});
    d.model.push_back(Ent("ELLIPSE", g));
    want.push_back({"ELLIPSE", "0", M, "", "", {{-5, 5, 0}, {3, 4, 0}}});
    g.clear();
    Pt(g, 10, 10, 20, 0);
    g.push_back({40, "3.5"});
    g.push_back({1, "測点 No.1 ＋ 20.000"});
    g.push_back({50, "45"});
    TEntity text = Ent("TEXT", g, "道路中心");
    text.textStyle = "ＭＳ ゴシック";
    d.model.push_back(text);
    want.push_back({"TEXT", "道路中心", M, "測点 No.1 ＋ 20.000", "", {{10, 20, 0}}});
    g = {{90, "3"},  {70, "1"}, {43, "0"},  {10, "0"},  {20, "0"},
         {10, "10"}, {20, "0"}, {10, "10"}, {20, "5.5"}};
    d.model.push_back(Ent("LWPOLYLINE", g));
    want.push_back({"LWPOLYLINE", "0", M, "", "", {{0, 0, 0}, {10, 0, 0}, {10, 5.5, 0}}});
    TEntity pl = Ent("POLYLINE", {{66, "1"}, {10, "0"}, {20, "0"}, {30, "0"}, {70, "8"}});
    for (int i = 0; i < 3; ++i) {
        std::vector<TGroup> v;
        Pt(v, 10, i, i * 2.0, i * 3.0);
        v.push_back({70, "32"});
        pl.children.push_back(Ent("VERTEX", v));
    }
    d.model.push_back(pl);
    want.push_back({"POLYLINE", "0", M, "", "", {{0, 0, 0}, {1, 2, 3}, {2, 4, 6}}});
    g.clear();
    Pt(g, 10, 0, 0, 1);
    Pt(g, 11, 1, 0, 1);
    Pt(g, 12, 1, 1, 2);
    Pt(g, 13, 1, 1, 2);
    d.model.push_back(Ent("3DFACE", g));
    want.push_back({"3DFACE", "0", M, "", "", {{0, 0, 1}, {1, 0, 1}, {1, 1, 2}, {1, 1, 2}}});
    // A block of a line and a circle, inserted twice.
    TBlock b;
    b.name = "標識";
    g.clear();
    Pt(g, 10, 0, 0, 0);
    Pt(g, 11, 0, 5, 0);
    b.entities.push_back(Ent("LINE", g));
    g.clear();
    Pt(g, 10, 0, 6, 0);
    g.push_back({40, "1"});
    b.entities.push_back(Ent("CIRCLE", g));
    d.blocks.push_back(b);
    for (int i = 0; i < 2; ++i) {
        g = {{2, "標識"}};
        Pt(g, 10, 50 + i, 60, 0);
        g.push_back({41, i ? "2" : "1"});
        g.push_back({42, i ? "2" : "1"});
        g.push_back({50, "90"});
        d.model.push_back(Ent("INSERT", g));
        want.push_back({"INSERT", "0", M, "", "標識", {{50.0 + i, 60, 0}}});
    }
    g = {{10, "0"}, {20, "0"}, {30, "0"}, {2, "SOLID"}, {70, "1"}, {71, "0"}, {91, "1"},
         {92, "3"}, {72, "0"}, {73, "1"}, {93, "3"},    {10, "0"}, {20, "0"}, {10, "4"},
         {20, "0"}, {10, "4"}, {20, "3"}, {97, "0"},    {75, "1"}, {76, "1"}, {98, "0"}};
    d.model.push_back(Ent("HATCH", g));
    want.push_back({"HATCH", "0", M});
    // A rotated dimension drawn by its block of parts.
    TBlock parts;
    parts.name = "*D1";
    g.clear();
    Pt(g, 10, 0, 0, 0);
    Pt(g, 11, 10, 0, 0);
    parts.entities.push_back(Ent("LINE", g));
    d.blocks.push_back(parts);
    d.dimStyles.push_back({"寸法1", "Standard", "", "", 3, 1, 0.5, 1, 3});
    g = {{2, "*D1"}};
    Pt(g, 10, 10, -3, 0);
    Pt(g, 11, 5, -2, 0);
    g.push_back({1, "<> m"});
    g.push_back({3, "寸法1"});
    Pt(g, 13, 0, 0, 0);
    Pt(g, 14, 10, 0, 0);
    g.push_back({50, "0"});
    d.model.push_back(Ent("DIMENSION", g));
    want.push_back({"DIMENSION", "0", M, "<> m", "*D1", {{10, -3, 0}}});
    // A raster image of 300 x 200 pixels of 0.5 units.
    g.clear();
    Pt(g, 10, 100, 50, 0);
    Pt(g, 11, 0.5, 0, 0);
    Pt(g, 12, 0, 0.5, 0);
    g.push_back({1, "写真 1.tif"});
    g.push_back({13, "300"});
    g.push_back({23, "200"});
    d.model.push_back(Ent("IMAGE", g));
    want.push_back({"IMAGE", "0", M, "", "", {{100, 50, 0}, {0.5, 0, 0}, {0, 0.5, 0}}});
    want.push_back({"LINE", "0", "*D1", "", "", {{0, 0, 0}, {10, 0, 0}}});
    want.push_back({"LINE", "0", "標識", "", "", {{0, 0, 0}, {0, 5, 0}}});
    want.push_back({"CIRCLE", "0", "標識", "", "", {{0, 6, 0}}, 1});
    d.haveExtents = true;
    d.extMin[0] = -5;
    d.extMax[0] = 1e6;
    d.extMax[1] = 3.5e5;
    d.insUnits = 4;
    d.dimScale = 2.5;
    return d;
}

// 4,000 lines in model space: more objects than one page of their section
// holds.
inline TDrawing ManyLines(std::vector<TExpect>& want) {
    TDrawing d;
    for (int i = 0; i < 4000; ++i) {
        const double x = i * 0.37, y = std::sin(i) * 1e4;
        std::vector<TGroup> g;
        Pt(g, 10, x, y, 0);
        Pt(g, 11, x + 1, y - 2, i % 7);
        d.model.push_back(Ent("LINE", g));
        want.push_back({"LINE", "0", "*Model_Space", "", "", {{x, y, 0}, {x + 1, y - 2, double(i % 7)}}});
    }
    return d;
}

// A drawing of random figures: every kind, on layers and in blocks with
// names in and beyond code page 932, coordinates of every magnitude.
inline TDrawing RandomDrawing(uint32_t seed, std::vector<TExpect>& want) {
    std::mt19937 rng(seed);
    auto real = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    auto pick = [&](int n) { return int(rng() % uint32_t(n)); };
    auto coord = [&] {
        const double scale = std::pow(10.0, pick(8) - 2);
        return real(-1, 1) * scale;
    };
    static const char* const kNames[] = {"0", "道路", "Layer-A", "横断_01", "側溝"};
    // Texts: characters beyond code page 932 are written as \U+XXXX, which
    // both readers turn back into the character.
    static const char* const kTexts[] = {"No.12+3.456", "測点ＢＰ", "café", "橋梁 ①"};
    TDrawing d;
    for (const char* n : kNames)
        d.layers.push_back({n, "Continuous", uint32_t(1 + pick(255)), pick(4) == 0});
    const int nBlocks = 1 + pick(3);
    for (int b = 0; b < nBlocks; ++b) {
        TBlock k;
        k.name = std::string(b % 2 ? "記号" : "SYM") + std::to_string(b);
        k.base[0] = coord();
        for (int i = 0; i <= pick(3); ++i) {
            std::vector<TGroup> g;
            Pt(g, 10, coord(), coord(), 0);
            Pt(g, 11, coord(), coord(), 0);
            k.entities.push_back(Ent("LINE", g));
        }
        d.blocks.push_back(k);
    }
    const std::string M = "*Model_Space";
    const int count = 20 + pick(40);
    for (int i = 0; i < count; ++i) {
        const std::string layer = kNames[pick(5)];
        std::vector<TGroup> g;
        TExpect w;
        w.layer = layer;
        w.owner = M;
        const double x = coord(), y = coord(), z = pick(2) ? 0 : coord();
        switch (pick(10)) {
        case 0: {
            const double x2 = coord(), y2 = coord(), z2 = pick(2) ? z : coord();
            Pt(g, 10, x, y, z);
            Pt(g, 11, x2, y2, z2);
            w.type = "LINE";
            w.p = {{x, y, z}, {x2, y2, z2}};
            break;
        }
        case 1:
            Pt(g, 10, x, y, z);
            w.type = "POINT";
            w.p = {{x, y, z}};
            break;
        case 2:
        case 3: {
            const double r = real(0.001, 1e4);
            Pt(g, 10, x, y, z);
            g.push_back({40, N(r)});
            w.type = "CIRCLE";
            w.p = {{x, y, z}};
            w.r = r;
            if (pick(2)) {
                const double a0 = real(0, 360), a1 = real(0, 360);
                g.push_back({50, N(a0)});
                g.push_back({51, N(a1)});
                w.type = "ARC";
                w.a0 = a0 * M_PI / 180;
                w.a1 = a1 * M_PI / 180;
            }
            break;
        }
        case 4: {
            const double mx = coord(), my = coord();
            Pt(g, 10, x, y, z);
            Pt(g, 11, mx, my, 0);
            g.push_back({40, N(real(0.01, 1))});
            g.push_back({41, "0"});
            g.push_back({42, N(2 * M_PI)});
            w.type = "ELLIPSE";
            w.p = {{x, y, z}, {mx, my, 0}};
            break;
        }
        case 5: {
            const char* t = kTexts[pick(4)];
            // Neither reader lists a text's elevation with its point.
            Pt(g, 10, x, y, 0);
            g.push_back({40, N(real(0.1, 10))});
            g.push_back({1, t});
            g.push_back({50, N(real(0, 360))});
            w.type = "TEXT";
            w.text = t;
            w.p = {{x, y, 0}};
            break;
        }
        case 6: {
            const int n = 2 + pick(6);
            g = {{90, std::to_string(n)}, {70, pick(2) ? "1" : "0"}, {43, "0"}};
            const double elev = pick(2) ? 0 : coord();
            if (elev != 0)
                g.push_back({38, N(elev)});
            for (int k = 0; k < n; ++k) {
                const double px = coord(), py = coord();
                g.push_back({10, N(px)});
                g.push_back({20, N(py)});
                w.p.push_back({px, py, elev});
            }
            w.type = "LWPOLYLINE";
            break;
        }
        case 7: {
            g.clear();
            Pt(g, 10, x, y, z);
            g.push_back({40, N(real(0.01, 100))});
            d.model.push_back(Ent("CIRCLE", g, layer));
            want.push_back({"CIRCLE", layer, M, "", "", {{x, y, z}}});
            g.clear();
            std::vector<std::array<double, 3>> q;
            for (int k = 0; k < 4; ++k) {
                q.push_back({coord(), coord(), coord()});
                Pt(g, 10 + k, q.back()[0], q.back()[1], q.back()[2]);
            }
            w.type = "3DFACE";
            w.p = q;
            break;
        }
        case 8: {
            const int b = pick(nBlocks);
            g = {{2, d.blocks[size_t(b)].name}};
            Pt(g, 10, x, y, z);
            g.push_back({41, N(real(0.5, 3))});
            g.push_back({42, N(real(0.5, 3))});
            g.push_back({50, N(real(0, 360))});
            w.type = "INSERT";
            w.block = d.blocks[size_t(b)].name;
            w.p = {{x, y, z}};
            break;
        }
        default: {
            g = {{10, "0"}, {20, "0"}, {30, "0"}, {2, "SOLID"}, {70, "1"}, {71, "0"},
                 {91, "1"}, {92, "3"}, {72, "0"}, {73, "1"},    {93, "3"}};
            for (int k = 0; k < 3; ++k) {
                g.push_back({10, N(coord())});
                g.push_back({20, N(coord())});
            }
            for (const TGroup& e : std::vector<TGroup>{{97, "0"}, {75, "1"}, {76, "1"}, {98, "0"}})
                g.push_back(e);
            w.type = "HATCH";
            break;
        }
        }
        d.model.push_back(Ent(w.type, g, layer));
        want.push_back(w);
    }
    for (const auto& b : d.blocks)
        for (const auto& e : b.entities) {
            TExpect w{"LINE", "0", b.name};
            std::array<double, 3> p0{}, p1{};
            for (const auto& gr : e.body) {
                const double v = gr.Number();
                if (gr.code == 10 || gr.code == 20 || gr.code == 30)
                    p0[size_t(gr.code / 10 - 1)] = v;
                else
                    p1[size_t(gr.code / 10 - 1)] = v;
            }
            w.p = {p0, p1};
            want.push_back(w);
        }
    return d;
}

} // namespace kel::dwgfile::drawtest
