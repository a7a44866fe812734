/*
 * Checks that drawings in the SFC text form are read and written without loss, and that bad input
 * is reported with a code. The first tests hand text straight to ReadSfc and look at the document
 * and issue list it fills. The later ones go through the SXF_ entry points, which keep an open
 * file, a chosen form and a message queue between calls, so LibraryTest resets that state around
 * each test. Calls there follow an order: open, tables or an assembly, that assembly's features,
 * close.
 */
#include "engine/sxf/SfcFile.h"
#include "engine/sxf/StepFile.h"
#include "engine/sxf/SxfLibrary.h"

#include "platform/sys/Codec.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

namespace kel {
namespace {

// The literals in this source are UTF-8 while the file form holds ANSI bytes, so Japanese text has
// to be converted before it goes into a file or is compared with a record.
std::string Sjis(const std::string& utf8) {
    return ToAnsi(utf8).bytes();
}

// Puts a complete file around the given DATA lines. The data goes in as it stands, so a test can
// pass broken text, and each piece has to bring its own line end.
std::string Wrap(const std::string& data) {
    return "ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION(('SCADEC level2 feature_mode'),'2;1');\n"
           "FILE_NAME('a.sfc','2026-01-01T00:00:00',('author'),('org'),'SCADEC_API_Ver3.10$$2.0','tr','');\n"
           "FILE_SCHEMA(('ASSOCIATIVE_DRAUGHTING'));\nENDSEC;\nDATA;\n" +
           data + "ENDSEC;\nEND-ISO-10303-21;\n";
}

// Used for the hatch case, where Repeat(",'0'", 28) fills the twelve codes and sixteen numbers
// between the family count and the contour id.
std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

// Feature instances stand inside a comment marked SXF and have no closing semicolon.
std::string Sxf(const std::string& instance) {
    return "/*SXF\n" + instance + "\nSXF*/\n";
}

// The issue texts are ANSI; they are turned into UTF-8 here for printing and searching.
std::vector<std::string> Messages(const std::vector<TSfcIssue>& issues) {
    std::vector<std::string> out;
    for (const auto& i : issues)
        out.push_back(FromAnsi(std::string_view(i.text)));
    return out;
}

// A fixture holding one of each table, a composite curve, a composite
// figure and a sheet, written by hand.
const std::string kFixture = Wrap(
    Sxf("#10 = layer_feature('" + Sjis("道路中心線") + "','1')") + Sxf("#20 = layer_feature('hidden','0')") +
    Sxf("#30 = pre_defined_font_feature('continuous')") +
    Sxf("#40 = user_defined_colour_feature('10','20','30')") +
    Sxf("#50 = user_defined_font_feature('dash','2','(3.5,1.25)')") + Sxf("#60 = width_feature('0.13')") +
    Sxf("#70 = text_font_feature('" + Sjis("ＭＳ ゴシック") + "')") +
    Sxf("#80 = arc_feature('1','2','1','1','10.0','20.0','5.0','1','0.0','90.0')") +
    Sxf("#90 = composite_curve_org_feature('3','1','1','1')") +
    Sxf("#100 = line_feature('2','1','1','1','0.0','0.0','100.5','-2E-3')") +
    Sxf("#110 = sfig_org_feature('part','2')") +
    Sxf("#120 = polyline_feature('1','4','1','1','3','(0,1.5,2)','(5,6,7.25)')") +
    Sxf("#130 = "
        "text_string_feature('1','7','1','it''s','1.0','2.0','3.5','3.0','0.5','30.0','0.0','3','1')") +
    Sxf("#140 = fill_area_style_hatching_feature('1','2','1','2','0','0','1','1','0','0','1','1','0','0',"
        "'0.0','1.0','0.0','0.0','0.0','2.0','0.0','0.0','5.0','6.0','0.0','0.0','45.0','135.0','0.0','0.0','"
        "1','2',"
        "'(2,3)')") +
    Sxf("#150 = sfig_locate_feature('1','part','100.0','200.0','30.0','0.5','0.5')") +
    Sxf("#160 = drawing_sheet_feature('" + Sjis("平面図") + "','1','1','0','0')"));

TEST(SfcRead, HandMadeFixtureReadsEveryField) {
    TSfcDocument doc;
    std::vector<TSfcIssue> issues;
    // The message is taken only if there is one, since the text after << is also built from an
    // empty list when the index is not guarded.
    ASSERT_TRUE(ReadSfc(kFixture, doc, issues)) << (issues.empty() ? "" : Messages(issues)[0]);
    EXPECT_TRUE(issues.empty());
    EXPECT_EQ(doc.fileName, "a.sfc");
    EXPECT_EQ(doc.author, "author");
    EXPECT_EQ(doc.translator, "tr");
    ASSERT_EQ(doc.layers.size(), 2u);
    EXPECT_EQ(SxfText(doc.layers[0].name).bytes(), Sjis("道路中心線"));
    EXPECT_EQ(doc.layers[0].lflag, 1);
    EXPECT_EQ(doc.layers[1].lflag, 0);
    ASSERT_EQ(doc.preLinetypes.size(), 1u);
    EXPECT_STREQ(doc.preLinetypes[0].name, "continuous");
    ASSERT_EQ(doc.userColours.size(), 1u);
    EXPECT_EQ(doc.userColours[0].green, 20);
    ASSERT_EQ(doc.userLinetypes.size(), 1u);
    EXPECT_EQ(doc.userLinetypes[0].segment, 2);
    EXPECT_EQ(doc.userLinetypes[0].pitch[1], 1.25);
    // The font has two segments, and the pitch slots behind them must read as zero.
    EXPECT_EQ(doc.userLinetypes[0].pitch[2], 0.0);
    ASSERT_EQ(doc.widths.size(), 1u);
    EXPECT_EQ(doc.widths[0], 0.13);
    EXPECT_EQ(SxfText(doc.fonts[0].name).bytes(), Sjis("ＭＳ ゴシック"));

    ASSERT_EQ(doc.curves.size(), 1u);
    EXPECT_EQ(doc.curves[0].curve.color, 3);
    EXPECT_EQ(doc.curves[0].curve.flag, 1);
    // The arc stands before the curve's own instance in the text. Features are collected and go to
    // the assembly that comes after them, here the curve.
    ASSERT_EQ(doc.curves[0].features.size(), 1u);
    ASSERT_EQ(doc.curves[0].features[0].kind, fnARC);
    const auto& arc = *static_cast<const TArc_Struct*>(doc.curves[0].features[0].record);
    EXPECT_EQ(arc.color, 2);
    EXPECT_EQ(arc.center_y, 20.0);
    EXPECT_EQ(arc.direction, 1);
    EXPECT_EQ(arc.end_angle, 90.0);

    ASSERT_EQ(doc.sfigs.size(), 1u);
    EXPECT_STREQ(doc.sfigs[0].sfig.name, "part");
    EXPECT_EQ(doc.sfigs[0].sfig.flag, 2);
    ASSERT_EQ(doc.sfigs[0].features.size(), 1u);
    const auto& line = *static_cast<const TLine_Struct*>(doc.sfigs[0].features[0].record);
    EXPECT_EQ(line.layer, 2);
    EXPECT_EQ(line.end_x, 100.5);
    // Written as -2E-3, so this covers the exponent form as well as the sign.
    EXPECT_EQ(line.end_y, -0.002);

    ASSERT_EQ(doc.sheets.size(), 1u);
    const TSfcAssembly& sheet = doc.sheets[0];
    EXPECT_EQ(SxfText(sheet.sheet.name).bytes(), Sjis("平面図"));
    EXPECT_EQ(sheet.sheet.SheetType, 1);
    EXPECT_EQ(sheet.sheet.orient, 1);
    ASSERT_EQ(sheet.features.size(), 4u);
    ASSERT_EQ(sheet.features[0].kind, fnPOLYLINE);
    const auto& pl = *static_cast<const TPolyline_Struct*>(sheet.features[0].record);
    ASSERT_EQ(pl.number, 3);
    EXPECT_EQ(pl.x[1], 1.5);
    EXPECT_EQ(pl.y[2], 7.25);
    ASSERT_EQ(sheet.features[1].kind, fnTEXT);
    const auto& tx = *static_cast<const TText_Struct*>(sheet.features[1].record);
    // The doubled quote in 'it''s' stands for a single one.
    EXPECT_STREQ(tx.str, "it's");
    EXPECT_EQ(tx.color, 7);
    EXPECT_EQ(tx.height, 3.5);
    EXPECT_EQ(tx.angle, 30.0);
    EXPECT_EQ(tx.b_pnt, 3);
    EXPECT_EQ(tx.direct, 1);
    ASSERT_EQ(sheet.features[2].kind, fnFILL_AREA_STYLE_HATCHING);
    const auto& h = *static_cast<const TFillArea_Style_Hatching_Struct*>(sheet.features[2].record);
    EXPECT_EQ(h.hatch_number, 2);
    EXPECT_EQ(h.hatch_color[1], 2);
    // The hatch numbers come in groups of four, one slot for each family. The second group is
    // '0.0','2.0','0.0','0.0', so the second family starts at y = 2.
    EXPECT_EQ(h.hatch_start_y[1], 2.0);
    EXPECT_EQ(h.hatch_angle[1], 135.0);
    EXPECT_EQ(h.out_id, 1);
    // The count attribute '2' has to agree with the list '(2,3)' behind it.
    ASSERT_EQ(h.number, 2);
    EXPECT_EQ(h.in_id[0], 2);
    EXPECT_EQ(h.in_id[1], 3);
    ASSERT_EQ(sheet.features[3].kind, fnSFIG_LOCATE);
    const auto& loc = *static_cast<const TSfigloc_Struct*>(sheet.features[3].record);
    EXPECT_STREQ(loc.name, "part");
    EXPECT_EQ(loc.x, 100.0);
    EXPECT_EQ(loc.ratio_y, 0.5);
}

TEST(SfcRead, StringsDecodeEscapesAndDoubleByteCharacters) {
    // "ソ" has the trail byte 0x5C, which must not start an escape.
    const std::string so = Sjis("ソ");
    ASSERT_EQ(so.size(), 2u);
    ASSERT_EQ(static_cast<unsigned char>(so[1]), 0x5C);
    // The X2 form carries four hex digits for each character: 30A2 and 30A4 are the two kana
    // expected. The X form carries two, so 09 becomes a tab and "tab" follows as plain text.
    struct Case {
        std::string written;
        std::string expected;
    } cases[] = {
        {"a''b", "a'b"},      {"back\\\\slash", "back\\slash"}, {"\\X2\\30A230A4\\X0\\", Sjis("アイ")},
        {so + "x", so + "x"}, {"\\X\\09tab", "\ttab"},
    };
    for (const Case& c : cases) {
        TSfcDocument doc;
        std::vector<TSfcIssue> issues;
        // A layer name serves as the carrier because it takes free text and needs no assembly to
        // hold it.
        ASSERT_TRUE(ReadSfc(Wrap(Sxf("#1 = layer_feature('" + c.written + "','1')")), doc, issues))
            << c.written;
        ASSERT_EQ(doc.layers.size(), 1u);
        EXPECT_EQ(SxfText(doc.layers[0].name).bytes(), c.expected) << c.written;
        // The writer's form reads back to the same bytes.
        const std::string text =
            "ISO-10303-21;HEADER;X(" + TStepWriter::Str(c.expected) + ");ENDSEC;END-ISO-10303-21;";
        // The written string is read as the parameter of a made-up header instance X, which tests
        // the string syntax without the rules of a feature.
        TStepReader r(text);
        TStepInstance inst;
        TStepSection sec;
        ASSERT_TRUE(r.Next(inst, sec));
        EXPECT_EQ(inst.params[0].text, c.expected);
    }
}

// Faults in the structure of the file end the read: the result is false, the document stays empty
// and the last issue gives the reason. Faults inside one instance are treated more mildly in the
// next test.
TEST(SfcRead, StructuralFaultsFailTheRead) {
    const std::string line = "#1 = line_feature('1','1','1','1','0','0','1','1')";
    // The orphan case is a valid line with no assembly after it. The case without an end cuts 20
    // bytes: the 18 of the last line and two more from ENDSEC. The deep list nests 40 parentheses.
    struct Case {
        const char* what;
        std::string bytes;
        int32_t code;
    } cases[] = {
        {"broken escape", Wrap(Sxf("#1 = layer_feature('a\\Q','1')")), sfcErrSyntax},
        {"broken X2", Wrap(Sxf("#1 = layer_feature('\\X2\\30','1')")), sfcErrSyntax},
        {"comment not closed", Wrap("/*SXF\n#1 = layer_feature('a','1')\n"), sfcErrSyntax},
        {"plain comment not closed", Wrap("/* note\n"), sfcErrSyntax},
        {"close without open", Wrap("SXF*/\n"), sfcErrSyntax},
        {"string not closed", Wrap(Sxf("#1 = layer_feature('a,'1')")), sfcErrSyntax},
        {"parenthesis", Wrap(Sxf("#1 = layer_feature('a','1'")), sfcErrSyntax},
        {"feature outside any assembly", Wrap(Sxf(line)), sfcErrOrphan},
        {"no head", "HEADER;ENDSEC;", sfcErrSyntax},
        {"no end", Wrap("").substr(0, Wrap("").size() - 20), sfcErrSyntax},
        {"deep lists", Wrap("#1 = X(" + std::string(40, '(') + std::string(40, ')') + ");\n"), sfcErrSyntax},
    };
    for (const Case& c : cases) {
        TSfcDocument doc;
        std::vector<TSfcIssue> issues;
        EXPECT_FALSE(ReadSfc(c.bytes, doc, issues)) << c.what;
        ASSERT_FALSE(issues.empty()) << c.what;
        EXPECT_EQ(issues.back().code, c.code) << c.what;
        EXPECT_TRUE(doc.layers.empty() && doc.sheets.empty()) << c.what;
    }
}

TEST(SfcRead, MalformedInstancesAreSkippedWithAMessage) {
    // The sheet comes after the tested instance so that a line wrongly let through would end up in
    // it, and so that the file is valid apart from the one fault.
    const std::string sheet = Sxf("#99 = drawing_sheet_feature('s','1','1','0','0')");
    // The code cases sit just outside their ranges: layers and colours end at 256, line types at
    // 32, widths at 16. A count must equal the length of its list, so 1000000000 for two values is
    // refused, as is 1. "1,5" must not pass as a decimal number in any locale.
    struct Case {
        const char* what;
        std::string instance;
        int32_t code;
    } cases[] = {
        {"layer code 0", "#1 = line_feature('0','1','1','1','0','0','1','1')", sfcErrRange},
        {"layer code 257", "#1 = line_feature('257','1','1','1','0','0','1','1')", sfcErrRange},
        {"colour code 257", "#1 = line_feature('1','257','1','1','0','0','1','1')", sfcErrRange},
        {"line type 33", "#1 = line_feature('1','1','33','1','0','0','1','1')", sfcErrRange},
        {"width code 17", "#1 = line_feature('1','1','1','17','0','0','1','1')", sfcErrRange},
        {"too few attributes", "#1 = line_feature('1','1','1','1','0','0','1')", sfcErrFeature},
        {"not a number", "#1 = line_feature('1','1','1','1','0','0','1','x')", sfcErrFeature},
        {"locale comma", "#1 = line_feature('1','1','1','1','0','0','1','1,5')", sfcErrFeature},
        {"not finite", "#1 = line_feature('1','1','1','1','0','0','1','inf')", sfcErrFeature},
        {"unquoted", "#1 = line_feature(1,'1','1','1','0','0','1','1')", sfcErrFeature},
        {"count above list", "#1 = polyline_feature('1','1','1','1','1000000000','(0,1)','(0,1)')",
         sfcErrRange},
        {"count below list", "#1 = polyline_feature('1','1','1','1','1','(0,1)','(0,1)')", sfcErrRange},
        {"negative count", "#1 = polyline_feature('1','1','1','1','-1','()','()')", sfcErrRange},
        {"text over 256 bytes",
         "#1 = text_string_feature('1','1','1','" + std::string(257, 'a') +
             "','0','0','1','1','0','0','0','1','1')",
         sfcErrText},
        {"hatch families 5",
         "#1 = fill_area_style_hatching_feature('1','5'" + Repeat(",'0'", 28) + ",'1','0','()')",
         sfcErrRange},
        {"curve id 0", "#1 = fill_area_style_colour_feature('1','1','0','0','()')", sfcErrRange},
        {"layer table flag 2", "#1 = layer_feature('a','2')", sfcErrRange},
        {"colour value 256", "#1 = user_defined_colour_feature('256','0','0')", sfcErrRange},
        {"segments against pitches", "#1 = user_defined_font_feature('a','3','(1,2)')", sfcErrRange},
        {"width 0", "#1 = width_feature('0')", sfcErrRange},
    };
    for (const Case& c : cases) {
        TSfcDocument doc;
        std::vector<TSfcIssue> issues;
        ASSERT_TRUE(ReadSfc(Wrap(Sxf(c.instance) + sheet), doc, issues)) << c.what;
        // One fault gives one message; a second one would mean that the skipped instance also
        // disturbed what follows.
        ASSERT_EQ(issues.size(), 1u) << c.what;
        EXPECT_EQ(issues[0].code, c.code) << c.what;
        // The message names the instance, and the blank after "#1" keeps a number such as #10 from
        // matching.
        EXPECT_NE(Messages(issues)[0].find("#1 "), std::string::npos) << c.what;
        ASSERT_EQ(doc.sheets.size(), 1u);
        EXPECT_TRUE(doc.sheets[0].features.empty()) << c.what;
        // Skipped table instances must leave no half-filled entry in their tables either.
        EXPECT_TRUE(doc.layers.empty() && doc.userColours.empty() && doc.widths.empty()) << c.what;
    }
}

TEST(SfcRead, TablesStopAtTheirRange) {
    std::string data;
    // Of 258 layers the first 256 are kept; the 257th and 258th give one issue each and the read
    // still succeeds.
    for (int i = 0; i < 258; ++i)
        data += Sxf("#" + std::to_string(i + 1) + " = layer_feature('l','1')");
    TSfcDocument doc;
    std::vector<TSfcIssue> issues;
    ASSERT_TRUE(ReadSfc(Wrap(data), doc, issues));
    EXPECT_EQ(doc.layers.size(), 256u);
    ASSERT_EQ(issues.size(), 2u);
    EXPECT_EQ(issues[0].code, sfcErrTableFull);
}

TEST(SfcRead, EveryTruncationFailsWithoutHarm) {
    // The loop stops at size - 2. A text that lacks just the final line break still has its
    // closing semicolon and is complete, so that length is not expected to fail.
    for (size_t n = 0; n + 1 < kFixture.size(); ++n) {
        TSfcDocument doc;
        std::vector<TSfcIssue> issues;
        EXPECT_FALSE(ReadSfc(std::string_view(kFixture).substr(0, n), doc, issues)) << n;
        EXPECT_FALSE(issues.empty()) << n;
    }
}

// ---------------------------------------------------------------------------
// Records through the library's entry points.

class Rng {
public:
    // The caller gives the seed, so a failing run can be repeated with the same records under the
    // same standard library.
    explicit Rng(uint32_t seed) : g(seed) {}
    int32_t Int(int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(g); }
    // Mixes four sorts of numbers that stress the text form differently: whole numbers, wide
    // fractions, magnitudes scaled by up to 2 to the power of 300 either way, and tenths, which
    // have no exact binary form.
    double D() {
        switch (Int(0, 3)) {
        case 0:
            return Int(-1000, 1000);
        case 1:
            return std::uniform_real_distribution<double>(-1e6, 1e6)(g);
        case 2:
            return std::ldexp(std::uniform_real_distribution<double>(-1, 1)(g), Int(-300, 300));
        default:
            return 0.1 * Int(-99, 99);
        }
    }
    void Text(char* t) {
        std::string s;
        // About one text in four aims at 256 bytes, the longest a record holds.
        const int n = Int(0, 3) == 0 ? 256 : Int(0, 20);
        static const std::string pool[] = {"a", "'", "\\", Sjis("ソ"), Sjis("表"), "\t", " ", "(", ",", "*/"};
        while (int(s.size()) < n) {
            const std::string& p = pool[Int(0, 9)];
            // A piece that no longer fits ends the text instead of being split, so a double-byte
            // character is never cut in half. A long text may thus stop at 255 bytes.
            if (int(s.size() + p.size()) > n)
                break;
            s += p;
        }
        SetSxfText(t, s);
    }
    std::mt19937 g;
};

template <class T> T* Doubles(Rng& r, int32_t n) {
    // An empty array is a null pointer, which the counts of 0 drawn below depend on.
    if (n == 0)
        return nullptr;
    // The memory comes from the library's allocator because the record is released later by
    // FreeSxfFeatureKind, arrays included.
    T* a = static_cast<T*>(SxfAlloc(sizeof(T) * size_t(n)));
    for (int32_t i = 0; i < n; ++i) {
        // The same helper also fills the lists of contour ids, whose values have to be 1 or more.
        if constexpr (std::is_same_v<T, double>)
            a[i] = r.D();
        else
            a[i] = r.Int(1, 1000);
    }
    return a;
}

void Header(Rng& r, void* p) {
    // Works for records that begin with layer, colour, line type and width as four Int32; the
    // ranges are those the reader accepts.
    auto* h = static_cast<int32_t*>(p);
    h[0] = r.Int(1, 256);
    h[1] = r.Int(1, 256);
    h[2] = r.Int(1, 32);
    h[3] = r.Int(1, 16);
}

void Part(Rng& r, TSxfTextPart& t) {
    for (double* d : {&t.text_x, &t.text_y, &t.height, &t.width, &t.spc, &t.angle, &t.slant})
        *d = r.D();
    t.b_pnt = r.Int(0, 9);
    t.direct = r.Int(1, 2);
}

// Doubles in every 8-byte slot of [from, to).
void Slots(Rng& r, void* p, size_t from, size_t to) {
    // The range must be a whole number of 8-byte slots: 16 to 48 gives four doubles. The bytes are
    // copied, so the record's type does not matter.
    for (size_t o = from; o < to; o += 8) {
        const double d = r.D();
        std::memcpy(static_cast<char*>(p) + o, &d, 8);
    }
}

void Proj(Rng& r, TSxfProjLine& l) {
    // The doubles start at byte 8, past the integer part, and the flag is set after them.
    Slots(r, &l, 8, sizeof(l));
    l.flg = r.Int(0, 1);
}
void Arrow(Rng& r, TSxfArrow& a) {
    Slots(r, &a, 8, sizeof(a));
    a.code1 = r.Int(0, 9);
    a.code2 = r.Int(0, 2);
}

// A random record of the kind, every field in its range, gaps zero.
void* RandomFeature(Rng& r, TFeatureType kind) {
    // The round trip compares whole records with memcmp, so bytes that belong to no field must be
    // zero here or equal records would differ.
    void* p = SxfAlloc(size_t(SxfFeatureRecordSize(kind)));
    switch (kind) {
    case fnLINE:
    case fnCIRCLE:
    case fnELLIPSE:
        Header(r, p);
        // Behind the 16 bytes of codes these kinds hold nothing but doubles, so the fill runs to
        // the end of the record. A line has 16 + 4 * 8 = 48 bytes.
        Slots(r, p, 16, size_t(SxfFeatureRecordSize(kind)));
        break;
    case fnARC: {
        auto& a = *static_cast<TArc_Struct*>(p);
        Header(r, p);
        // The range runs across the direction and its filler, which sit between the radius and the
        // angles. Both are therefore set after the doubles; the other way round they would be
        // overwritten.
        Slots(r, p, 16, 64);
        a.direction = r.Int(0, 1);
        a.wk = 0;
        break;
    }
    case fnELLIPSE_ARC: {
        auto& a = *static_cast<TEllipse_Arc_Struct*>(p);
        Header(r, p);
        Slots(r, p, 16, 80);
        // As for the arc, the integers lie inside the range just filled and have to be written
        // last.
        a.direction = r.Int(0, 1);
        a.wk = 0;
        break;
    }
    case fnPOLYLINE: {
        auto& a = *static_cast<TPolyline_Struct*>(p);
        Header(r, p);
        // A count of 0 is included, so empty point lists go through the file as well.
        a.number = r.Int(0, 30);
        a.x = Doubles<double>(r, a.number);
        a.y = Doubles<double>(r, a.number);
        break;
    }
    case fnSPLINE: {
        auto& a = *static_cast<TSpline_Struct*>(p);
        Header(r, p);
        a.open_close = r.Int(0, 1);
        a.number = r.Int(0, 30);
        a.x = Doubles<double>(r, a.number);
        a.y = Doubles<double>(r, a.number);
        break;
    }
    case fnTEXT: {
        auto& a = *static_cast<TText_Struct*>(p);
        a.layer = r.Int(1, 256);
        a.color = r.Int(1, 256);
        a.font = r.Int(1, 1024);
        r.Text(a.str);
        // The fields from text_x on are filled as the text part that the dimension records hold as
        // a member, so both must keep the same layout.
        Part(r, *reinterpret_cast<TSxfTextPart*>(&a.text_x));
        break;
    }
    case fnPOINT_MARKER: {
        auto& a = *static_cast<TPoint_Marker_Struct*>(p);
        a.layer = r.Int(1, 256);
        a.color = r.Int(1, 256);
        Slots(r, p, 8, 48);
        // The marker code and its filler share a slot in the middle of the doubles, so they too
        // are set after the fill.
        a.marker_code = r.Int(1, 8);
        a.wk = 0;
        break;
    }
    case fnEXTERNALLY_DEFINED_SYMBOL: {
        auto& a = *static_cast<TExternally_Defined_Symbol_Struct*>(p);
        a.layer = r.Int(1, 256);
        a.color_flag = r.Int(0, 1);
        // The colour may be 0 here, unlike in the other kinds, where codes start at 1.
        a.color = r.Int(0, 256);
        r.Text(a.name);
        Slots(r, p, 272, 304);
        break;
    }
    case fnLINEAR_DIMENSION: {
        auto& a = *static_cast<TLinearDim_Struct*>(p);
        Header(r, p);
        Slots(r, p, 16, 48);
        Proj(r, a.ho1);
        Proj(r, a.ho2);
        Arrow(r, a.arr1);
        Arrow(r, a.arr2);
        // This flag is drawn as 0 or 1 for linear and angular dimensions, while the radius,
        // diameter, label and balloon records below keep theirs at 1.
        a.flg4 = r.Int(0, 1);
        a.font = r.Int(1, 1024);
        r.Text(a.str);
        Part(r, a.text);
        break;
    }
    case fnANGULAR_DIMENSION: {
        auto& a = *static_cast<TAngularDim_Struct*>(p);
        Header(r, p);
        Slots(r, p, 16, 56);
        Proj(r, a.ho1);
        Proj(r, a.ho2);
        Arrow(r, a.arr1);
        Arrow(r, a.arr2);
        a.flg4 = r.Int(0, 1);
        a.font = r.Int(1, 1024);
        r.Text(a.str);
        Part(r, a.text);
        break;
    }
    case fnRADIUS_DIMENSION: {
        auto& a = *static_cast<TRadiusDim_Struct*>(p);
        Header(r, p);
        Slots(r, p, 16, 48);
        Arrow(r, a.arr);
        a.flg = 1;
        a.font = r.Int(1, 1024);
        r.Text(a.str);
        Part(r, a.text);
        break;
    }
    case fnDIAMETER_DIMENSION: {
        auto& a = *static_cast<TDiameterDim_Struct*>(p);
        Header(r, p);
        Slots(r, p, 16, 48);
        Arrow(r, a.arr1);
        Arrow(r, a.arr2);
        a.flg = 1;
        a.font = r.Int(1, 1024);
        r.Text(a.str);
        Part(r, a.text);
        break;
    }
    case fnLABEL: {
        auto& a = *static_cast<TLabel_Struct*>(p);
        Header(r, p);
        a.vertex_number = r.Int(0, 10);
        // Both vertex arrays are made from the same count, as the record has one number for the
        // two.
        a.vertex_x = Doubles<double>(r, a.vertex_number);
        a.vertex_y = Doubles<double>(r, a.vertex_number);
        a.ter_type = r.Int(0, 5);
        a.ter_size = r.D();
        a.flg = 1;
        a.font = r.Int(1, 1024);
        r.Text(a.str);
        Part(r, a.text);
        break;
    }
    case fnBALLOON: {
        auto& a = *static_cast<TBalloon_Struct*>(p);
        Header(r, p);
        a.vertex_number = r.Int(0, 10);
        a.vertex_x = Doubles<double>(r, a.vertex_number);
        a.vertex_y = Doubles<double>(r, a.vertex_number);
        a.center_x = r.D();
        a.center_y = r.D();
        a.radius = r.D();
        a.ter_type = r.Int(0, 5);
        a.ter_size = r.D();
        a.flg = 1;
        a.font = r.Int(1, 1024);
        r.Text(a.str);
        Part(r, a.text);
        break;
    }
    case fnFILL_AREA_STYLE_HATCHING: {
        auto& a = *static_cast<TFillArea_Style_Hatching_Struct*>(p);
        a.layer = r.Int(1, 256);
        a.hatch_number = r.Int(1, 4);
        // All four slots get valid codes even when fewer families are in use, because the unused
        // ones are written and compared as well.
        for (int i = 0; i < 4; ++i) {
            a.hatch_color[i] = r.Int(1, 256);
            a.hatch_type[i] = r.Int(1, 32);
            a.hatch_line_width[i] = r.Int(1, 16);
        }
        // These 128 bytes are sixteen doubles: four values for each of the four families.
        Slots(r, p, 56, 184);
        a.out_id = r.Int(1, 100);
        a.number = r.Int(0, 5);
        a.in_id = Doubles<int32_t>(r, a.number);
        break;
    }
    case fnEXTERNALLY_DEFINED_HATCH: {
        auto& a = *static_cast<TExternally_Defined_Hatch_Struct*>(p);
        a.layer = r.Int(1, 256);
        r.Text(a.name);
        a.out_id = r.Int(1, 100);
        a.number = r.Int(0, 5);
        a.in_id = Doubles<int32_t>(r, a.number);
        break;
    }
    case fnFILL_AREA_STYLE_COLOUR: {
        auto& a = *static_cast<TFillArea_Style_Colour_Struct*>(p);
        a.layer = r.Int(1, 256);
        a.color = r.Int(1, 256);
        a.out_id = r.Int(1, 100);
        a.number = r.Int(0, 5);
        a.in_id = Doubles<int32_t>(r, a.number);
        break;
    }
    case fnFILL_AREA_STYLE_TILES: {
        auto& a = *static_cast<TFillArea_Style_Tiles_Struct*>(p);
        a.layer = r.Int(1, 256);
        r.Text(a.name);
        a.hatch_color = r.Int(1, 256);
        Slots(r, p, 272, 344);
        a.out_id = r.Int(1, 100);
        a.number = r.Int(0, 5);
        a.in_id = Doubles<int32_t>(r, a.number);
        break;
    }
    case fnSFIG_LOCATE: {
        auto& a = *static_cast<TSfigloc_Struct*>(p);
        a.layer = r.Int(1, 256);
        r.Text(a.name);
        // Five doubles follow the name: position, angle and the two ratios.
        Slots(r, p, 264, 304);
        break;
    }
    default:
        break;
    }
    return p;
}

// The stream form of a record: its bytes with the arrays in place of the
// pointers (the records' own writer), so that records compare by content.
std::string Image(TFeatureType kind, const void* rec) {
    TMemoryStream m;
    WriteSxfFeature(m, SxfFeatureTypeToString(kind), rec);
    return std::string(m.Bytes().begin(), m.Bytes().end());
}

struct LibraryTest : ::testing::Test {
    void SetUp() override {
        // Takes out any form an earlier test installed before the libraries are loaded again, then
        // selects the SFC form. Messages left over would spoil the counts, so the queue is emptied
        // too.
        SxfInstallForm(1, nullptr);
        SxfInstallForm(0, nullptr);
        LoadSxfLibraries();
        SxfChangeCommonLib(1);
        SxfClearMessages();
        // The process number keeps test runs going on at the same time out of each other's files.
        dir = std::filesystem::temp_directory_path() / ("sfc_test_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        std::error_code ec;
        // This overload reports through the error code and does not throw, so a file that cannot
        // be removed does not fail the test.
        std::filesystem::remove_all(dir, ec);
        SxfClearMessages();
    }
    std::string Path(const char* name) { return (dir / name).string(); }
    // Popping removes each message, and a result other than 0 means the queue is empty. A count
    // thus covers what was queued since the last call. Only the second text is kept.
    std::vector<std::string> Drain() {
        std::vector<std::string> out;
        char t1[257], t2[257];
        int32_t code = 0, flag = 0;
        while (SXF_PopMsgEx(t1, code, t2, flag) == 0)
            out.push_back(FromAnsi(std::string_view(t2)));
        return out;
    }
    std::filesystem::path dir;
};

int32_t OpenRead(const std::string& path, char h[4][257]) {
    // Access 0 opens for reading and 1 for writing. The seventh argument is the file form, 1 for
    // SFC and 2 for P21, and has to match the form selected in the library.
    return SXF_open(path.c_str(), 0, 2e-8, 2e-11, 0, 2, 1, h[0], h[1], h[2], h[3]);
}

TEST_F(LibraryTest, RandomRecordsOfEveryKindRoundTripThroughAFile) {
    Rng r(12345);
    std::vector<std::pair<TFeatureType, void*>> written[3];
    char author[257] = "me", org[257] = "org", tr[257] = "kel";
    // When writing, the texts are author, organisation and translator with nothing in fourth
    // place. When reading, the file name comes first and the others move up by one, so h[1] is the
    // author and h[3] the translator.
    ASSERT_EQ(SXF_open(Path("rt.sfc").c_str(), 1, 2e-8, 2e-11, 0, 2, 1, author, org, tr, nullptr), 0);
    TLayer_Struct layer{};
    SetSxfText(layer.name, Sjis("レイヤ'1"));
    layer.lflag = 1;
    EXPECT_EQ(SXF_write_table(sxfTblLayer, &layer), 1);
    TUserdefined_Colour_Struct colour{1, 2, 3};
    // Writing a table entry returns its code. The first user colour gets 17 while the first layer
    // and width get 1, and reading must return the same codes.
    EXPECT_EQ(SXF_write_table(sxfTblUserColour, &colour), 17);
    TLine_Width_Struct width{0.35};
    EXPECT_EQ(SXF_write_table(sxfTblWidth, &width), 1);
    TCcurve_Org_Struct curve{5, 2, 3, 1};
    EXPECT_EQ(SXF_write_assembly_name(sxfAsmCurve, &curve), 1);
    TSfigorg_Struct sfig{};
    SetSxfText(sfig.name, "fig");
    sfig.flag = 1;
    TSheet_Struct sheet{};
    SetSxfText(sheet.name, "sheet");
    sheet.SheetType = 9;
    sheet.x = 1000;
    sheet.y = 500;
    // The curve was opened above, so the first pass writes into it, and the others open the figure
    // and the sheet. Here an assembly is named before its features, the reverse of their order in
    // the file text.
    for (int a = 0; a < 3; ++a) {
        if (a == 1)
            ASSERT_EQ(SXF_write_assembly_name(sxfAsmSfig, &sfig), 1);
        if (a == 2)
            ASSERT_EQ(SXF_write_assembly_name(sxfAsmSheet, &sheet), 1);
        // Six rounds give each kind several random records, so that different counts, text lengths
        // and numbers are met.
        for (int round = 0; round < 6; ++round)
            for (int k = fnLINE; k < kSxfFeatureKinds; ++k) {
                void* rec = RandomFeature(r, TFeatureType(k));
                ASSERT_EQ(SXF_write_next_feature(SxfFeatureTypeToString(k).c_str(), rec), 1)
                    << k << " " << (Drain().empty() ? "" : Drain()[0]);
                // The record stays with the test after the write, to be compared with what is read
                // and freed at the end.
                written[a].push_back({TFeatureType(k), rec});
            }
    }
    ASSERT_EQ(SXF_close(), 0) << Drain().size();

    char h[4][257];
    ASSERT_EQ(OpenRead(Path("rt.sfc"), h), 0) << (Drain().empty() ? "" : Drain()[0]);
    EXPECT_STREQ(h[0], "rt.sfc");
    EXPECT_STREQ(h[1], "me");
    EXPECT_STREQ(h[3], "kel");
    void* rec = nullptr;
    int32_t end = 0;
    // The sheet is looked at before the tables.
    ASSERT_EQ(SXF_read_assembly_name(sxfAsmSheet, rec, end), 1);
    EXPECT_EQ(static_cast<TSheet_Struct*>(rec)->x, 1000);
    // Records handed out by the library go back to it through the matching delete call.
    SXF_delete_assembly(sxfAsmSheet, rec);
    TLayer_Struct lr{};
    EXPECT_EQ(SXF_read_table(sxfTblLayer, &lr, end), 1);
    // The end flag is set together with the last entry, not by a further call that finds nothing.
    EXPECT_EQ(end, 1);
    EXPECT_EQ(std::memcmp(&lr, &layer, sizeof(lr)), 0);
    TUserdefined_Colour_Struct cr{};
    EXPECT_EQ(SXF_read_table(sxfTblUserColour, &cr, end), 17);
    EXPECT_EQ(cr.blue, 3);
    TLine_Width_Struct wr{};
    EXPECT_EQ(SXF_read_table(sxfTblWidth, &wr, end), 1);
    EXPECT_EQ(wr.width, 0.35);
    TText_Font_Struct fr{};
    // No font was written. The flag is cleared first, so the 1 checked below must have been set by
    // this call.
    end = 0;
    EXPECT_LT(SXF_read_table(sxfTblFont, &fr, end), 1);
    EXPECT_EQ(end, 1);

    const int kinds[3] = {sxfAsmCurve, sxfAsmSfig, sxfAsmSheet};
    for (int a = 0; a < 3; ++a) {
        // The sheet was already read once above and must come again on the third pass: that early
        // look does not use it up.
        ASSERT_EQ(SXF_read_assembly_name(kinds[a], rec, end), 1) << a;
        EXPECT_EQ(end, 1);
        if (a == 0)
            EXPECT_EQ(std::memcmp(rec, &curve, sizeof(curve)), 0);
        if (a == 1)
            EXPECT_EQ(std::memcmp(rec, &sfig, sizeof(sfig)), 0);
        if (a == 2)
            EXPECT_EQ(std::memcmp(rec, &sheet, sizeof(sheet)), 0);
        SXF_delete_assembly(kinds[a], rec);
        size_t i = 0;
        end = 0;
        // The flag arrives with the last feature, so that feature is still checked and released
        // before the loop ends.
        while (!end) {
            char name[64];
            void* f = nullptr;
            ASSERT_EQ(SXF_read_next_feature(name, f, end), 1);
            // Stops before the index would run past the written list if the file gave back too
            // many features.
            ASSERT_LT(i, written[a].size());
            const auto& [kind, src] = written[a][i++];
            ASSERT_EQ(SxfFeatureNameToType(name), kind);
            const int32_t size = SxfFeatureRecordSize(kind);
            // Kinds that hold pointers to arrays cannot be compared byte for byte, as the
            // addresses differ. They are left to the comparison by content below.
            if (kind != fnPOLYLINE && kind != fnSPLINE && kind != fnLABEL && kind != fnBALLOON &&
                kind < fnFILL_AREA_STYLE_HATCHING)
                EXPECT_EQ(std::memcmp(f, src, size_t(size)), 0) << name;
            EXPECT_EQ(Image(kind, f), Image(kind, src)) << name;
            SXF_delete_feature(name, f);
        }
        EXPECT_EQ(i, written[a].size());
    }
    // After the last assembly of a kind a further read returns -1.
    EXPECT_EQ(SXF_read_assembly_name(sxfAsmSheet, rec, end), -1);
    EXPECT_EQ(SXF_close(), 0);
    for (auto& list : written)
        for (auto& [kind, p] : list)
            FreeSxfFeatureKind(kind, p);

    // Reader -> writer -> reader is stable.
    std::ifstream in(Path("rt.sfc"), std::ios::binary);
    // The extra parentheses keep this from being taken as the declaration of a function.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    TSfcDocument d1, d2;
    std::vector<TSfcIssue> issues;
    ASSERT_TRUE(ReadSfc(bytes, d1, issues));
    // The written text must equal the file, header included, so reading may lose nothing that the
    // writer puts out.
    EXPECT_EQ(WriteSfc(d1), bytes);
    ASSERT_TRUE(ReadSfc(WriteSfc(d1), d2, issues));
    EXPECT_EQ(WriteSfc(d2), bytes);
    EXPECT_TRUE(issues.empty());
}

// The writer applies the reader's limits up front, so a file it produces can be read back. A
// refused record returns -1 and queues one message.
TEST_F(LibraryTest, WriterRefusesWhatTheReaderWouldRefuse) {
    char a[257] = "", b[257] = "", c[257] = "";
    ASSERT_EQ(SXF_open(Path("w.sfc").c_str(), 1, 2e-8, 2e-11, 0, 2, 1, a, b, c, nullptr), 0);
    TLine_Struct line{1, 1, 1, 1, 0, 0, 1, 1};
    EXPECT_EQ(SXF_write_next_feature("LINE", &line), -1); // no assembly yet
    TSfigorg_Struct sfig{};
    sfig.flag = 5;
    EXPECT_EQ(SXF_write_assembly_name(sxfAsmSfig, &sfig), -1);
    sfig.flag = 1;
    ASSERT_EQ(SXF_write_assembly_name(sxfAsmSfig, &sfig), 1);
    EXPECT_EQ(SXF_write_next_feature("LINE", &line), 1);
    line.layer = 300;
    EXPECT_EQ(SXF_write_next_feature("LINE", &line), -1);
    // The layer is put right again so that the NaN is the one fault left in the record.
    line.layer = 1;
    line.end_x = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(SXF_write_next_feature("LINE", &line), -1);
    EXPECT_EQ(SXF_write_next_feature("NOT_A_KIND", &line), -1);
    TUserdefined_Colour_Struct colour{0, 0, 256};
    EXPECT_EQ(SXF_write_table(sxfTblUserColour, &colour), -1);
    // One message for each refusal: no assembly, figure flag 5, layer 300, NaN, unknown kind,
    // colour value 256.
    EXPECT_EQ(Drain().size(), 6u);
    EXPECT_EQ(SXF_close(), 0);
    // With nothing open any more, a second close fails and queues a message of its own.
    EXPECT_EQ(SXF_close(), -1);
    EXPECT_EQ(Drain().size(), 1u);
}

TEST_F(LibraryTest, OpeningFailuresQueueMessages) {
    char h[4][257];
    EXPECT_EQ(OpenRead(Path("missing.sfc"), h), -1);
    EXPECT_EQ(Drain().size(), 1u);
    {
        // The block closes the stream at its end, so the text is on disk before the library opens
        // the file.
        std::ofstream out(Path("bad.sfc"), std::ios::binary);
        out << Wrap(Sxf("#1 = line_feature('1','1','1','1','0','0','1','1')"));
    }
    // The line belongs to no assembly, so this is a structural fault and the open itself fails.
    EXPECT_EQ(OpenRead(Path("bad.sfc"), h), -1);
    EXPECT_EQ(Drain().size(), 1u);
    // A name of more than 256 bytes.
    EXPECT_EQ(OpenRead(std::string(300, 'a'), h), -1);
    EXPECT_EQ(Drain().size(), 1u);
    // The P21 form opens files of its own: a missing one fails like an SFC file.
    SxfChangeCommonLib(0);
    EXPECT_EQ(SXF_open(Path("x.p21").c_str(), 0, 2e-8, 2e-11, 0, 2, 2, h[0], h[1], h[2], h[3]), -1);
    const auto m = Drain();
    ASSERT_EQ(m.size(), 1u);
    // Searching backwards from position 0 finds the text only at the very start, so this checks
    // how the message begins.
    EXPECT_EQ(m[0].rfind("ファイルを開けません", 0), 0u) << m[0];
}

TEST_F(LibraryTest, MessagesPopOldestFirstWithTheirFlags) {
    SxfPushMessage("a", 1, "one", 1);
    SxfPushMessage("", 2, "two", 0);
    char t1[257], t2[257];
    // The buffer starts full of 'x', so the zeros at positions 1 and 256 show that the library
    // clears the rest behind "a" up to the last byte.
    std::memset(t1, 'x', sizeof(t1));
    int32_t code = 0, flag = 0;
    ASSERT_EQ(SXF_PopMsgEx(t1, code, t2, flag), 0);
    EXPECT_STREQ(t2, "one");
    EXPECT_EQ(t1[1], 0);
    EXPECT_EQ(t1[256], 0);
    EXPECT_EQ(code, 1);
    ASSERT_EQ(SXF_PopMsgEx(t1, code, t2, flag), 0);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(code, 2);
    // A result of 1 means that the queue is empty.
    EXPECT_EQ(SXF_PopMsgEx(t1, code, t2, flag), 1);
}

// A form that records what reaches it.
struct FakeForm : ISxfForm {
    // The form points at the test's list and does not own it, so the list has to outlive the form.
    std::vector<std::string>* calls;
    explicit FakeForm(std::vector<std::string>* c) : calls(c) {}
    int32_t Open(const char* f, int32_t access, char* [4]) override {
        calls->push_back(std::string("open ") + f + " " + std::to_string(access));
        return 0;
    }
    int32_t Close() override { return calls->push_back("close"), 0; }
    int32_t ReadTable(int32_t k, void*, int32_t& e) override {
        e = 1;
        calls->push_back("table " + std::to_string(k));
        // An unusual result, so that a 7 at the entry point can only have come from this form.
        return 7;
    }
    int32_t WriteTable(int32_t, const void*) override { return 1; }
    // The comma expression clears the record, sets the end flag and then returns its last value,
    // -1.
    int32_t ReadAssemblyName(int32_t, void*& r, int32_t& e) override { return r = nullptr, e = 1, -1; }
    int32_t DeleteAssembly(int32_t, void*&) override { return 0; }
    int32_t WriteAssemblyName(int32_t, const void*) override { return 1; }
    int32_t ReadNextFeature(char*, void*& r, int32_t& e) override { return r = nullptr, e = 1, 0; }
    int32_t DeleteFeature(const char*, void*&) override { return 0; }
    int32_t WriteNextFeature(const char*, const void*) override { return 1; }
};

TEST_F(LibraryTest, TheSwitchPicksTheInstalledForm) {
    std::vector<std::string> calls;
    // The form is installed under number 0 and is reached only after the switch is set to 0.
    SxfInstallForm(0, std::make_unique<FakeForm>(&calls));
    SxfChangeCommonLib(0);
    char h[4][257];
    EXPECT_EQ(SXF_open("f.p21", 0, 2e-8, 2e-11, 0, 2, 2, h[0], h[1], h[2], h[3]), 0);
    int32_t end = 0;
    TLayer_Struct l{};
    EXPECT_EQ(SXF_read_table(sxfTblLayer, &l, end), 7);
    EXPECT_EQ(SXF_close(), 0);
    // A form value that does not match the bound form is refused.
    EXPECT_EQ(SXF_open("f.sfc", 0, 2e-8, 2e-11, 0, 2, 1, h[0], h[1], h[2], h[3]), -1);
    // There is one "open", so the refused call was stopped before it reached the form. "table 1"
    // shows that the table number is passed on.
    EXPECT_EQ(calls, (std::vector<std::string>{"open f.p21 0", "table 1", "close"}));
    SxfChangeCommonLib(1);
    EXPECT_EQ(SXF_close(), -1); // the SFC form has nothing open
    // Removes the form while the list it writes to still exists.
    SxfInstallForm(0, nullptr);
}

} // namespace
} // namespace kel
