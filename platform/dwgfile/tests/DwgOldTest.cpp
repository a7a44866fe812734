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
#include <functional>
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

uint16_t Word(const std::string& b, size_t at) {
    return uint16_t(uint8_t(b[at]) | (uint8_t(b[at + 1]) << 8));
}
uint32_t Long(const std::string& b, size_t at) {
    return Word(b, at) | (uint32_t(Word(b, at + 2)) << 16);
}
void SetLong(std::string& b, size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k)
        b[at + size_t(k)] = char(v >> (8 * k));
}
void SetWord(std::string& b, size_t at, uint16_t v) {
    b[at] = char(v & 0xFF);
    b[at + 1] = char(v >> 8);
}

double GroupNumber(const TEntity& e, int code) {
    for (const TGroup& g : e.body)
        if (g.code == code)
            return g.Number();
    return std::nan("");
}
std::string GroupText(const TEntity& e, int code) {
    for (const TGroup& g : e.body)
        if (g.code == code)
            return g.Text();
    return {};
}

// The oldest layout (R1.x): no tables, the entities after a fixed header,
// each without a length, the block inline among them. The drawing holds a
// point, a line, an arc, a circle, a text, a trace, a repeat of a point, an
// insert of its block (a line), a shape and a solid; the shape file's load
// is not drawn, nor the line the editor left behind.
TEST(DwgOld, TheOldestLayoutReads) {
    const fs::path f = kData / "r1.4/entities.dwg";
    if (!fs::exists(f))
        GTEST_SKIP() << "no test drawing: " << f.string();
    const TReadDrawing r = ReadDwg(Bytes(f));
    EXPECT_EQ(r.release, "AC1.40");
    EXPECT_EQ(r.undecoded, 0) << r.firstUndecoded;
    EXPECT_EQ(r.skipped.size(), 1u);
    EXPECT_EQ(r.skipped.count("LOAD"), 1u);
    std::vector<std::string> kinds;
    for (const TEntity& e : r.drawing.model) {
        kinds.push_back(e.type);
        EXPECT_EQ(e.layer, "1");
    }
    const std::vector<std::string> want = {"POINT",  "LINE",  "ARC",    "CIRCLE", "TEXT",  "TRACE",
                                           "REPEAT", "POINT", "ENDREP", "INSERT", "SHAPE", "SOLID"};
    EXPECT_EQ(kinds, want);
    ASSERT_EQ(r.drawing.model.size(), want.size());
    struct TCase {
        size_t entity;
        int code;
        double value;
    } cases[] = {
        {0, 10, 1},   {0, 20, 2},  {1, 10, 2},  {1, 21, 4},  {2, 10, 5},  {2, 40, 1},  {2, 50, 270},
        {2, 51, 0},   {3, 10, 3},  {3, 20, 1},  {3, 40, 1},  {4, 10, 1},  {4, 20, 4},  {4, 40, 0.75},
        {8, 70, 3},   {8, 71, 2},  {9, 10, 6},  {9, 20, 1},  {9, 41, .5}, {9, 50, 30}, {10, 10, 6},
        {10, 50, 30}, {11, 10, 7}, {11, 13, 8}, {11, 23, 4},
    };
    for (const TCase& c : cases)
        EXPECT_NEAR(GroupNumber(r.drawing.model[c.entity], c.code), c.value, 1e-9)
            << c.entity << " group " << c.code;
    EXPECT_EQ(GroupText(r.drawing.model[4], 1), "FOO");
    EXPECT_EQ(GroupText(r.drawing.model[9], 2), "BLOCK1");
    ASSERT_EQ(r.drawing.blocks.size(), 1u);
    EXPECT_EQ(r.drawing.blocks[0].name, "BLOCK1");
    EXPECT_NEAR(r.drawing.blocks[0].base[0], 6, 1e-12);
    ASSERT_EQ(r.drawing.blocks[0].entities.size(), 1u);
    EXPECT_EQ(r.drawing.blocks[0].entities[0].type, "LINE");
    ASSERT_EQ(r.drawing.layers.size(), 2u);
    EXPECT_EQ(r.drawing.layers[1].name, "1");
    // Cut short before the end of its entities: refused; after it, read
    // whole. One entity more counted than there are, or an entity of a kind
    // not known: the entities before it read, the rest counted.
    const std::string good = Bytes(f);
    const size_t end = Long(good, 0x24);
    for (size_t cut = 0; cut < good.size(); cut += 7) {
        SCOPED_TRACE(cut);
        if (cut < end) {
            EXPECT_THROW(ReadDwg(good.substr(0, cut)), EDwgReadError);
        } else {
            EXPECT_EQ(ReadDwg(good.substr(0, cut)).drawing.model.size(), want.size());
        }
    }
    std::string more = good;
    SetWord(more, 0x28, uint16_t(Word(good, 0x28) + 1));
    const TReadDrawing m = ReadDwg(more);
    EXPECT_EQ(m.drawing.model.size(), want.size());
    EXPECT_EQ(m.undecoded, 1);
    std::string strange = good;
    SetWord(strange, 0x2AB, 0x55); // the trace, the sixth entity
    const TReadDrawing s = ReadDwg(strange);
    EXPECT_EQ(s.drawing.model.size(), 5u);
    EXPECT_EQ(s.undecoded, int64_t(Word(good, 0x28)) - 5);
    EXPECT_NE(s.firstUndecoded.find("85"), std::string::npos) << s.firstUndecoded;
    // Random bytes changed: refused with the reader's error or read, never
    // past the file's bytes (the sanitizers watch).
    std::mt19937 rng(14);
    int read = 0, refused = 0;
    for (int round = 0; round < 400; ++round) {
        std::string b = good;
        for (int k = 0; k < 1 + round % 6; ++k)
            b[rng() % b.size()] = char(rng());
        try {
            ReadDwg(b);
            ++read;
        } catch (const EDwgReadError& e) {
            EXPECT_EQ(std::string(e.what()).rfind("DWG: ", 0), 0u) << e.what();
            ++refused;
        }
    }
    EXPECT_GT(read, 0);
    EXPECT_GT(refused, 0);
}

// The R11 drawing with one thing damaged each: a table with no entries
// whose address points anywhere reads; a block entry erased, or pointing
// outside the block section, is left out with a line saying so and the
// rest of the drawing reads; an entity whose bytes no longer match its CRC
// is left out and counted, the others read.
TEST(DwgOld, DamagedPartsOfAnR11DrawingAreLeftOutAndTold) {
    const fs::path f = kData / "r11/entities-2d.dwg";
    if (!fs::exists(f))
        GTEST_SKIP() << "no test drawing: " << f.string();
    const std::string good = Bytes(f);
    const TReadDrawing whole = ReadDwg(good);
    const size_t blockTable = Long(good, 0x2C + 6), blockEntry = Word(good, 0x2C);
    const size_t entities = Long(good, 0x14);
    struct TCase {
        const char* what;
        std::function<void(std::string&)> damage;
        size_t blocks, model, notes;
        int64_t undecoded;
    } cases[] = {
        {"a line-type table of no entries, its address past the end",
         [](std::string& b) {
             SetWord(b, 0x2C + 3 * 10 + 2, 0);
             SetLong(b, 0x2C + 3 * 10 + 6, 0xFFFFFFF0);
         },
         whole.drawing.blocks.size(), whole.drawing.model.size(), 0, 0},
        {"the first block entry erased, its address gone",
         [&](std::string& b) {
             b[blockTable] = char(uint8_t(b[blockTable]) | 0x80);
             SetLong(b, blockTable + 35, 0x7FFFFFFF);
         },
         whole.drawing.blocks.size() - 1, whole.drawing.model.size(), 1, 0},
        {"the second block entry pointing past its section",
         [&](std::string& b) { SetLong(b, blockTable + blockEntry + 35, 0x40FFFFF0); },
         whole.drawing.blocks.size() - 1, whole.drawing.model.size(), 1, 0},
        {"a coordinate of the first entity changed",
         [&](std::string& b) { b[entities + 10] = char(uint8_t(b[entities + 10]) ^ 0x5A); },
         whole.drawing.blocks.size(), whole.drawing.model.size() - 1, 0, 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::string b = good;
        c.damage(b);
        TReadDrawing r;
        ASSERT_NO_THROW(r = ReadDwg(b));
        EXPECT_EQ(r.drawing.blocks.size(), c.blocks);
        EXPECT_EQ(r.drawing.model.size(), c.model);
        EXPECT_EQ(r.notes.size(), c.notes);
        for (const std::string& n : r.notes)
            EXPECT_NE(n.find("BLOCK"), std::string::npos) << n;
        EXPECT_EQ(r.undecoded, c.undecoded);
        if (c.undecoded)
            EXPECT_NE(r.firstUndecoded.find("CRC"), std::string::npos) << r.firstUndecoded;
    }
}

// An R2.6 drawing of an angular dimension and a line after it: the
// dimension's text point is always there, then its type, and each of its
// four defining points by its own bit; the line after it reads.
TEST(DwgOld, AnAngularDimensionOfR26Reads) {
    std::string b(0x200, '\0');
    b.replace(0, 6, "AC1003");
    // Tables of no entries (their addresses nowhere); LTSCALE 1.
    for (int t = 0; t < 5; ++t)
        SetLong(b, 0x2C + size_t(t) * 10 + 6, 0xFFFFFFF0);
    const double one = 1;
    b.replace(0x132, 8, std::string(reinterpret_cast<const char*>(&one), 8));
    auto num = [](std::string& e, double v) { e.append(reinterpret_cast<const char*>(&v), 8); };
    std::string dim = {23, 0, 0, 0, 0, 0};
    dim += std::string{char(0x7A), 0}; // 70, 13, 14, 15 and 16
    dim += std::string{0, 0};          // the block
    for (double v : {10.0, 20.0, 11.0, 21.0})
        num(dim, v);
    dim += char(2);
    for (double v : {13.0, 23.0, 14.0, 24.0, 15.0, 25.0, 16.0, 26.0})
        num(dim, v);
    SetWord(dim, 2, uint16_t(dim.size()));
    std::string line = {1, 0, 0, 0, 0, 0, 0, 0};
    for (double v : {1.0, 2.0, 3.0, 4.0})
        num(line, v);
    SetWord(line, 2, uint16_t(line.size()));
    const uint32_t es = uint32_t(b.size()), ee = uint32_t(es + dim.size() + line.size());
    b += dim + line;
    SetLong(b, 0x14, es);
    SetLong(b, 0x18, ee);
    SetLong(b, 0x1C, ee);
    SetLong(b, 0x20, 0x40000000);
    SetLong(b, 0x24, ee);
    SetLong(b, 0x28, 0x80000000);
    const TReadDrawing r = ReadDwg(b);
    EXPECT_EQ(r.undecoded, 0) << r.firstUndecoded;
    ASSERT_EQ(r.drawing.model.size(), 2u);
    const TEntity& d = r.drawing.model[0];
    EXPECT_EQ(d.type, "DIMENSION");
    for (int code : {10, 20, 11, 21, 13, 23, 14, 24, 15, 25, 16, 26})
        EXPECT_EQ(GroupNumber(d, code), code) << code;
    EXPECT_EQ(GroupNumber(d, 70), 2);
    EXPECT_EQ(r.drawing.model[1].type, "LINE");
    EXPECT_EQ(GroupNumber(r.drawing.model[1], 21), 4);
}

} // namespace
} // namespace kel::dwgfile
