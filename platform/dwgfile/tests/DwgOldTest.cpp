// The DWG reader of the releases before R13: drawings a CAD program saved
// in R2.10, R9 and R11 read to what the same program's DXF files of them
// list (tables, blocks, entities and their groups), and damaged copies
// are refused with the reader's error or read in part, never past their
// bytes and never without end.
#include "platform/dwgfile/DwgOld.h"
#include "platform/dwgfile/DwgRead.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>

namespace fs = std::filesystem;

namespace kel::dwgfile {
namespace {

const fs::path kData = fs::path(KEL_SHARED_DATA_DIR) / "dwg-drawings";

// The drawings of the old releases with the DXF files saved of them.
const char* const kOld[] = {"r2.10/entities", "r2.10/block", "r9/entities", "r11/entities-2d"};

std::string Bytes(const fs::path& f) {
    std::ifstream in(f, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string Upper(std::string s) {
    for (char& c : s)
        c = char(std::toupper((unsigned char)c));
    return s;
}
std::string Trim(const std::string& s) {
    const size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}
double Number(const std::string& v) {
    double x = 0;
    const std::string t = Trim(v);
    std::from_chars(t.data(), t.data() + t.size(), x);
    return x;
}

// One entity of a DXF file: its name and groups (layer 8, line type 6 and
// colour 62 among them).
struct TDxfEnt {
    std::string type;
    std::vector<TGroup> groups;
};
struct TDxfListing {
    std::map<std::string, std::vector<TDxfEnt>> blocks; // entities of each block, BLOCK and ENDBLK left out
    std::map<std::string, std::vector<double>> blockBase;
    std::vector<TDxfEnt> entities;
    std::vector<TDxfEnt> layers, ltypes, styles;
};

// The DXF file's tables, blocks and entities, read pair by pair.
TDxfListing ReadDxf(const fs::path& f) {
    std::ifstream in(f, std::ios::binary);
    std::vector<TGroup> all;
    std::string code, value;
    auto line = [&](std::string& s) {
        if (!std::getline(in, s))
            return false;
        if (!s.empty() && s.back() == '\r')
            s.pop_back();
        return true;
    };
    while (line(code) && line(value)) {
        all.push_back({int(Number(code)), value});
        if (all.back().code == 0 && value == "EOF")
            break;
    }
    TDxfListing d;
    std::string section, block;
    std::vector<TDxfEnt>* into = nullptr;
    for (const TGroup& g : all) {
        if (g.code != 0) {
            if (g.code == 2 && section.empty()) {
                section = g.value;
            } else if (into && !into->empty()) {
                into->back().groups.push_back(g);
                if (section == "BLOCKS" && into->back().type == "BLOCK" && g.code == 2)
                    block = g.value;
            }
            continue;
        }
        if (g.value == "SECTION" || g.value == "ENDSEC") {
            section.clear();
            into = nullptr;
            continue;
        }
        if (section == "TABLES")
            into = g.value == "LAYER"   ? &d.layers
                   : g.value == "LTYPE" ? &d.ltypes
                   : g.value == "STYLE" ? &d.styles
                                        : nullptr;
        else if (section == "ENTITIES")
            into = &d.entities;
        else if (section == "BLOCKS" && g.value == "BLOCK")
            into = &d.blocks["\x01"]; // the head, until its name is known
        else if (section == "BLOCKS" && g.value == "ENDBLK") {
            TDxfEnt head = d.blocks["\x01"].front();
            std::vector<TDxfEnt> ents(d.blocks["\x01"].begin() + 1, d.blocks["\x01"].end());
            d.blocks.erase("\x01");
            d.blocks[block] = ents;
            std::vector<double> base(3, 0.0);
            for (const TGroup& h : head.groups)
                if (h.code == 10 || h.code == 20 || h.code == 30)
                    base[size_t(h.code / 10 - 1)] = Number(h.value);
            d.blockBase[block] = base;
            into = nullptr;
            continue;
        }
        if (into)
            into->push_back({g.value, {}});
    }
    return d;
}

// An entity and its children as a DXF file lists them: attributes or
// vertices after it, then a SEQEND.
void Flatten(const TEntity& e, std::vector<const TEntity*>& out) {
    out.push_back(&e);
    for (const TEntity& c : e.children)
        out.push_back(&c);
    if (!e.children.empty())
        out.push_back(nullptr);
}

// Compares what the reader made of an entity with the DXF file's groups:
// every coordinate, size, angle, count, text and name the DXF file lists
// (the shape's name is in its shape file, not the drawing), the layer, the
// line type and the colour.
void ExpectEntity(const TEntity* e, const TDxfEnt& x, const std::string& where) {
    SCOPED_TRACE(where + " " + x.type);
    if (!e) {
        EXPECT_EQ(x.type, "SEQEND");
        return;
    }
    EXPECT_EQ(e->type, x.type);
    std::map<int, int> seen;
    for (const TGroup& g : x.groups) {
        const int n = seen[g.code]++;
        if (g.code == 8) {
            EXPECT_EQ(e->layer, g.value);
        } else if (g.code == 6) {
            EXPECT_EQ(Upper(e->ltype), Upper(g.value));
        } else if (g.code == 62) {
            EXPECT_EQ(int(e->color), int(Number(g.value)));
        } else if ((g.code >= 10 && g.code <= 79) || g.code <= 3) {
            if (g.code == 2 && x.type == "SHAPE")
                continue;
            int k = n;
            const TGroup* got = nullptr;
            for (const TGroup& h : e->body)
                if (h.code == g.code && k-- == 0)
                    got = &h;
            ASSERT_TRUE(got) << "group " << g.code;
            if (g.code <= 3)
                EXPECT_EQ(Trim(got->Text()), Trim(g.value)) << "group " << g.code;
            else
                EXPECT_NEAR(got->Number(), Number(g.value), 1e-6) << "group " << g.code;
        }
    }
}

void ExpectEntities(const std::vector<TEntity>& got, const std::vector<TDxfEnt>& want,
                    const std::string& where) {
    std::vector<const TEntity*> flat;
    for (const TEntity& e : got)
        Flatten(e, flat);
    ASSERT_EQ(flat.size(), want.size()) << where;
    for (size_t i = 0; i < want.size(); ++i)
        ExpectEntity(flat[i], want[i], where + " #" + std::to_string(i));
}

std::string Group(const TDxfEnt& x, int code) {
    for (const TGroup& g : x.groups)
        if (g.code == code)
            return g.value;
    return {};
}

TEST(DwgOld, ReleaseCodes) {
    for (const char* r : {"AC1.2", "AC1.40", "AC1.50", "AC2.10", "AC2.21", "AC2.22", "AC1001", "AC1002",
                          "AC1003", "AC1004", "AC1006", "AC1009"}) {
        EXPECT_TRUE(DwgOldRelease(r)) << r;
        EXPECT_TRUE(DwgReleaseRead(r)) << r;
    }
    for (const char* r : {"AC1012", "AC1015", "AC1000", "AC100", "AC3.10", "AC1.", "ACX.10", ""})
        EXPECT_FALSE(DwgOldRelease(r)) << r;
}

// Each drawing reads to its DXF file: the layers with their colours, line
// types and states, the line types, the text styles and their fonts, every
// block with its base point and entities, the entities of the drawing in
// file order (a rewritten polyline read through its jumps into the extra
// section and back), each with the groups its DXF file gives it.
TEST(DwgOld, DrawingsReadAsTheirDxfFilesList) {
    if (!fs::exists(kData / "r11"))
        GTEST_SKIP() << "no test drawings: " << (kData / "r2.10").string() << ", r9, r11 (../shared/data)";
    for (const char* name : kOld) {
        SCOPED_TRACE(name);
        const TReadDrawing r = ReadDwg(Bytes(kData / (std::string(name) + ".dwg")));
        const TDxfListing x = ReadDxf(kData / (std::string(name) + ".dxf"));
        EXPECT_TRUE(DwgOldRelease(r.release)) << r.release;
        EXPECT_TRUE(r.skipped.empty()) << r.skipped.begin()->first;
        EXPECT_EQ(r.undecoded, 0) << r.firstUndecoded;
        EXPECT_EQ(r.ltscale, 1.0);
        ASSERT_EQ(r.drawing.layers.size(), x.layers.size());
        ASSERT_EQ(r.layerStates.size(), x.layers.size());
        for (size_t i = 0; i < x.layers.size(); ++i) {
            const TLayer& l = r.drawing.layers[i];
            EXPECT_EQ(l.name, Group(x.layers[i], 2));
            EXPECT_EQ(Upper(l.ltype), Upper(Group(x.layers[i], 6)));
            const int colour = int(Number(Group(x.layers[i], 62)));
            EXPECT_EQ(int(l.color), std::abs(colour));
            EXPECT_EQ(l.off, colour < 0);
            EXPECT_EQ(r.layerStates[i].frozen, (int(Number(Group(x.layers[i], 70))) & 1) != 0);
        }
        ASSERT_EQ(r.drawing.ltypes.size(), x.ltypes.size());
        for (size_t i = 0; i < x.ltypes.size(); ++i) {
            EXPECT_EQ(r.drawing.ltypes[i].name, Group(x.ltypes[i], 2));
            EXPECT_EQ(r.drawing.ltypes[i].description, Group(x.ltypes[i], 3));
            EXPECT_EQ(r.drawing.ltypes[i].lengths.size(), size_t(Number(Group(x.ltypes[i], 73))));
        }
        ASSERT_EQ(r.drawing.styles.size(), x.styles.size());
        for (size_t i = 0; i < x.styles.size(); ++i) {
            EXPECT_EQ(r.drawing.styles[i].name, Group(x.styles[i], 2));
            EXPECT_EQ(Upper(r.drawing.styles[i].font), Upper(Group(x.styles[i], 3)));
            EXPECT_NEAR(r.drawing.styles[i].width, Number(Group(x.styles[i], 41)), 1e-9);
        }
        ASSERT_EQ(r.drawing.blocks.size(), x.blocks.size());
        for (const TBlock& b : r.drawing.blocks) {
            SCOPED_TRACE(b.name);
            ASSERT_TRUE(x.blocks.count(b.name));
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(b.base[k], x.blockBase.at(b.name)[size_t(k)], 1e-9);
            ExpectEntities(b.entities, x.blocks.at(b.name), "block " + b.name);
        }
        ExpectEntities(r.drawing.model, x.entities, "entities");
    }
}

// Copies cut short, with a section's or a table's address bent, with an
// entity's length bent, and with random bytes changed: each is refused
// with the reader's error or read (an entity whose fields overrun it left
// out and counted), never read past its bytes (the sanitizers watch) and
// never without end.
TEST(DwgOld, DamagedCopiesAreRefusedOrReadInPart) {
    if (!fs::exists(kData / "r11"))
        GTEST_SKIP() << "no test drawings: " << (kData / "r2.10").string() << ", r9, r11 (../shared/data)";
    std::mt19937 rng(131);
    for (const char* name : kOld) {
        SCOPED_TRACE(name);
        const std::string good = Bytes(kData / (std::string(name) + ".dwg"));
        ASSERT_NO_THROW(ReadDwg(good));
        int refused = 0, read = 0, partly = 0;
        auto attempt = [&](const std::string& b) {
            try {
                const TReadDrawing r = ReadDwg(b);
                ++read;
                if (r.undecoded > 0) {
                    ++partly;
                    EXPECT_FALSE(r.firstUndecoded.empty());
                }
            } catch (const EDwgReadError& e) {
                EXPECT_EQ(std::string(e.what()).rfind("DWG: ", 0), 0u) << e.what();
                ++refused;
            }
        };
        for (size_t cut : {size_t(0), size_t(5), size_t(0x20), size_t(0x60), size_t(0x139), good.size() / 2,
                           good.size() - 1})
            attempt(good.substr(0, cut));
        // Every header word of the sections' and tables' addresses and sizes.
        for (size_t at = 0x14; at < 0x5E; at += 2) {
            std::string b = good;
            b[at] = char(0xFF);
            b[at + 1] = char(0x7F);
            attempt(b);
        }
        // A jump to itself, entities of length 0 and 0xFFFF at the start of the entities.
        const size_t es = uint8_t(good[0x14]) | (uint8_t(good[0x15]) << 8);
        const std::string jump = {0x12, 0, 8, 0, char(es & 0xFF), char(es >> 8), 0, 0};
        for (const std::string& patch :
             {jump, std::string("\x01\x00\x00\x00", 4), std::string("\x01\x00\xFF\xFF", 4)}) {
            std::string b = good;
            b.replace(es, patch.size(), patch);
            attempt(b);
        }
        for (int round = 0; round < 300; ++round) {
            std::string b = good;
            for (int k = 0; k < 1 + round % 8; ++k)
                b[rng() % b.size()] = char(rng());
            attempt(b);
        }
        EXPECT_GT(refused, 0);
        EXPECT_GT(read, 0);
        EXPECT_GT(partly, 0); // entities whose fields overran them left out, the rest read
    }
}

} // namespace
} // namespace kel::dwgfile
