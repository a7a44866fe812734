#include "engine/sxf/P21File.h"
#include "engine/sxf/SfcFile.h"
#include "engine/sxf/StepFile.h"
#include "engine/sxf/SxfLibrary.h"

#include "core/base/Stream.h"
#include "platform/sys/Codec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <unistd.h>

namespace kel {
namespace {

std::string Sjis(const std::string& utf8) {
    return ToAnsi(utf8).bytes();
}

std::vector<std::string> Messages(const std::vector<TSfcIssue>& issues) {
    std::vector<std::string> out;
    for (const auto& i : issues)
        out.push_back(FromAnsi(std::string_view(i.text)));
    return out;
}

std::string Joined(const std::vector<TSfcIssue>& issues) {
    std::string s;
    for (const std::string& m : Messages(issues))
        s += m + "\n";
    return s;
}

// The stream form of a record, so that records compare by content.
std::string Image(TFeatureType kind, const void* rec) {
    TMemoryStream m;
    WriteSxfFeature(m, SxfFeatureTypeToString(kind), rec);
    return std::string(m.Bytes().begin(), m.Bytes().end());
}

// Random records built from the attribute list of each kind: every value
// in its range, texts with quotes, backslashes and double-byte characters.
struct Rng {
    explicit Rng(uint32_t seed) : g(seed) {}
    int32_t Int(int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(g); }
    std::string Real() {
        double d = 0;
        switch (Int(0, 3)) {
        case 0:
            d = Int(-1000, 1000);
            break;
        case 1:
            d = std::uniform_real_distribution<double>(-1e6, 1e6)(g);
            break;
        case 2:
            d = std::ldexp(std::uniform_real_distribution<double>(-1, 1)(g), Int(-300, 300));
            break;
        default:
            d = 0.1 * Int(-99, 99);
        }
        char buf[40];
        const auto r = std::to_chars(buf, buf + sizeof(buf), d);
        return std::string(buf, r.ptr);
    }
    std::string Text() {
        std::string s;
        const int n = Int(0, 3) == 0 ? 256 : Int(0, 20);
        static const std::string pool[] = {"a", "'", "\\", Sjis("ソ"), Sjis("表"), "\t", " ", "(", ",", "*/"};
        while (int(s.size()) < n) {
            const std::string& p = pool[Int(0, 9)];
            if (int(s.size() + p.size()) > n)
                break;
            s += p;
        }
        return s;
    }
    std::mt19937 g;
};

void* RandomFeature(Rng& r, TFeatureType kind) {
    const auto& attrs = SfcFeatureAttrs(kind);
    std::vector<std::string> t(attrs.size());
    for (size_t i = 0; i < attrs.size(); ++i) {
        switch (attrs[i]) {
        case TSfcAttr::Int:
            if (i + 1 < attrs.size() &&
                (attrs[i + 1] == TSfcAttr::RealList || attrs[i + 1] == TSfcAttr::IntList)) {
                const int32_t n = r.Int(0, 12);
                t[i] = std::to_string(n);
                for (size_t j = i + 1;
                     j < attrs.size() && (attrs[j] == TSfcAttr::RealList || attrs[j] == TSfcAttr::IntList);
                     ++j) {
                    std::string l = "(";
                    for (int32_t k = 0; k < n; ++k)
                        l += (k ? "," : "") +
                             (attrs[j] == TSfcAttr::RealList ? r.Real() : std::to_string(r.Int(1, 999)));
                    t[j] = l + ")";
                }
            } else {
                t[i] = std::to_string(r.Int(0, 2));
            }
            break;
        case TSfcAttr::Code:
            t[i] = "1";
            break;
        case TSfcAttr::Real:
            t[i] = r.Real();
            break;
        case TSfcAttr::Text:
            t[i] = r.Text();
            break;
        case TSfcAttr::RealList:
        case TSfcAttr::IntList:
            break; // filled with their count
        case TSfcAttr::Layer:
        case TSfcAttr::Colour:
            t[i] = std::to_string(r.Int(1, 256));
            break;
        case TSfcAttr::LineType:
            t[i] = std::to_string(r.Int(1, 32));
            break;
        case TSfcAttr::Width:
            t[i] = std::to_string(r.Int(1, 16));
            break;
        case TSfcAttr::Font:
            t[i] = std::to_string(r.Int(0, 3) == 0 && kind != fnTEXT ? 0 : r.Int(1, 1024));
            break;
        }
    }
    std::vector<TSfcIssue> issues;
    void* rec = SfcFeatureFromTexts(kind, t, 0, "random", 0, issues);
    EXPECT_NE(rec, nullptr) << kind << " " << Joined(issues);
    return rec;
}

// A document with every table, hidden and shown layers, and every feature
// kind several times in a composite curve, a composite figure and a sheet.
void RandomDocument(Rng& r, TSfcDocument& doc) {
    doc.fileName = "rt.p21";
    doc.timeStamp = "2026-12-28T00:00:00";
    doc.author = Sjis("作成者");
    doc.organisation = "org";
    doc.translator = "kel";
    for (int i = 0; i < 5; ++i) {
        TLayer_Struct l{};
        SetSxfText(l.name, r.Text());
        l.lflag = i % 2;
        doc.layers.push_back(l);
    }
    TPredefined_Linetype_Struct pre{};
    SetSxfText(pre.name, "continuous");
    doc.preLinetypes.push_back(pre);
    SetSxfText(pre.name, "dashed");
    doc.preLinetypes.push_back(pre);
    doc.userColours.push_back({0, 128, 255});
    doc.userColours.push_back({1, 2, 3});
    for (int32_t seg : {1, 2, 5, 8}) {
        TUserdefined_Linetype_Struct l{};
        SetSxfText(l.name, r.Text());
        l.segment = seg;
        for (int32_t i = 0; i < seg; ++i)
            l.pitch[i] = 0.25 * (i + 1);
        doc.userLinetypes.push_back(l);
    }
    doc.widths = {0.13, 0.25, 1.0 / 3};
    TText_Font_Struct f{};
    SetSxfText(f.name, Sjis("ＭＳ ゴシック"));
    doc.fonts.push_back(f);
    for (int a = 0; a < 3; ++a) {
        TSfcAssembly as;
        as.kind = a == 0 ? sxfAsmCurve : a == 1 ? sxfAsmSfig : sxfAsmSheet;
        as.curve = {r.Int(1, 256), r.Int(1, 32), r.Int(1, 16), a == 0 ? 0 : 1};
        SetSxfText(as.sfig.name, "fig");
        as.sfig.flag = 3;
        SetSxfText(as.sheet.name, Sjis("平面図"));
        as.sheet.SheetType = 9;
        as.sheet.orient = 1;
        as.sheet.x = 1000;
        as.sheet.y = 500;
        auto& list = a == 0 ? doc.curves : a == 1 ? doc.sfigs : doc.sheets;
        list.push_back(std::move(as));
        for (int round = 0; round < 4; ++round)
            for (int k = fnLINE; k < kSxfFeatureKinds; ++k) {
                void* rec = RandomFeature(r, TFeatureType(k));
                if (rec) {
                    doc.AddFeature(list.back(), TFeatureType(k), rec);
                    FreeSxfFeatureKind(k, rec);
                }
            }
    }
    // A second curve with a code of each kind that no table declares.
    TSfcAssembly extra;
    extra.kind = sxfAsmCurve;
    extra.curve = {200, 30, 15, 1};
    doc.curves.push_back(std::move(extra));
}

void ExpectSameDocument(const TSfcDocument& a, const TSfcDocument& b) {
    EXPECT_EQ(a.fileName, b.fileName);
    EXPECT_EQ(a.author, b.author);
    EXPECT_EQ(a.organisation, b.organisation);
    EXPECT_EQ(a.translator, b.translator);
    auto bytes = [](const auto& v) {
        return std::string(reinterpret_cast<const char*>(v.data()), v.size() * sizeof(v[0]));
    };
    EXPECT_EQ(bytes(a.layers), bytes(b.layers));
    EXPECT_EQ(bytes(a.preLinetypes), bytes(b.preLinetypes));
    EXPECT_EQ(bytes(a.userColours), bytes(b.userColours));
    EXPECT_EQ(bytes(a.userLinetypes), bytes(b.userLinetypes));
    EXPECT_EQ(a.widths, b.widths);
    EXPECT_EQ(bytes(a.fonts), bytes(b.fonts));
    for (auto lists :
         {std::pair{&a.curves, &b.curves}, std::pair{&a.sfigs, &b.sfigs}, std::pair{&a.sheets, &b.sheets}}) {
        ASSERT_EQ(lists.first->size(), lists.second->size());
        for (size_t i = 0; i < lists.first->size(); ++i) {
            const TSfcAssembly& x = (*lists.first)[i];
            const TSfcAssembly& y = (*lists.second)[i];
            ASSERT_EQ(x.kind, y.kind);
            if (x.kind == sxfAsmCurve)
                EXPECT_EQ(std::memcmp(&x.curve, &y.curve, sizeof(x.curve)), 0);
            if (x.kind == sxfAsmSfig)
                EXPECT_EQ(std::memcmp(&x.sfig, &y.sfig, sizeof(x.sfig)), 0);
            if (x.kind == sxfAsmSheet)
                EXPECT_EQ(std::memcmp(&x.sheet, &y.sheet, sizeof(x.sheet)), 0);
            ASSERT_EQ(x.features.size(), y.features.size());
            for (size_t j = 0; j < x.features.size(); ++j) {
                ASSERT_EQ(x.features[j].kind, y.features[j].kind);
                EXPECT_EQ(Image(x.features[j].kind, x.features[j].record),
                          Image(y.features[j].kind, y.features[j].record))
                    << SxfFeatureTypeToString(x.features[j].kind);
            }
        }
    }
}

TEST(P21File, RandomDocumentsReadBackEqualAndTheSecondWriteIsTheSame) {
    for (uint32_t seed : {1u, 2u, 3u}) {
        Rng r(seed);
        TSfcDocument doc;
        RandomDocument(r, doc);
        const std::string once = WriteP21(doc);
        TSfcDocument back;
        std::vector<TSfcIssue> issues;
        ASSERT_TRUE(ReadP21(once, back, issues)) << Joined(issues);
        EXPECT_TRUE(issues.empty()) << Joined(issues);
        ExpectSameDocument(doc, back);
        EXPECT_EQ(WriteP21(back), once);
        // SFC -> records -> P21 -> records -> SFC gives the SFC bytes.
        const std::string sfc = WriteSfc(doc);
        TSfcDocument fromSfc, viaP21;
        ASSERT_TRUE(ReadSfc(sfc, fromSfc, issues));
        ASSERT_TRUE(ReadP21(WriteP21(fromSfc), viaP21, issues)) << Joined(issues);
        EXPECT_EQ(WriteSfc(viaP21), sfc);
    }
}

TEST(P21File, WrittenFileIsAPart21GraphWithSharedStyles) {
    Rng r(7);
    TSfcDocument doc;
    RandomDocument(r, doc);
    const std::string bytes = WriteP21(doc);
    TStepReader reader(bytes);
    TStepInstance inst;
    TStepSection section;
    std::vector<int64_t> ids;
    std::vector<std::string> refs;
    std::string schema;
    int64_t last = 0;
    std::map<std::string, int> counts;
    std::function<void(const TStepValue&)> walk = [&](const TStepValue& v) {
        if (v.kind == TStepValue::Ref)
            refs.push_back(v.text);
        for (const TStepValue& i : v.items)
            walk(i);
        if (v.kind == TStepValue::Number && v.text.find_first_of(".") == std::string::npos)
            EXPECT_EQ(v.text.find_first_of("eE"), std::string::npos) << v.text; // no real without a point
    };
    while (reader.Next(inst, section)) {
        if (section == TStepSection::Header) {
            if (inst.name == "FILE_SCHEMA")
                schema = inst.params[0].items[0].text;
            continue;
        }
        EXPECT_GT(inst.id, last); // numbers rise in writing order
        last = inst.id;
        ids.push_back(inst.id);
        ++counts[inst.name];
        for (const TStepValue& v : inst.params)
            walk(v);
    }
    ASSERT_FALSE(reader.Failed()) << reader.Error();
    EXPECT_EQ(schema, "ASSOCIATIVE_DRAUGHTING");
    for (const std::string& ref : refs)
        EXPECT_TRUE(std::binary_search(ids.begin(), ids.end(), std::stoll(ref))) << ref;
    // Colours are written once per code: at most the 16 predefined ones,
    // the two user colours and the undeclared codes in use.
    EXPECT_LE(counts["DRAUGHTING_PRE_DEFINED_COLOUR"], 16);
    EXPECT_EQ(counts["SI_UNIT"], 1);
    EXPECT_EQ(counts["DRAUGHTING_SUBFIGURE_REPRESENTATION"], 1);
    EXPECT_EQ(counts["DRAWING_SHEET_REVISION"], 1);
    EXPECT_EQ(counts["COMPOSITE_CURVE"], 2);
    EXPECT_EQ(counts["INVISIBILITY"], 1);
    size_t features = 0;
    for (const auto* list : {&doc.curves, &doc.sfigs, &doc.sheets})
        for (const TSfcAssembly& a : *list)
            features += a.features.size();
    // One occurrence or callout per feature, none of our own kinds.
    size_t occurrences = 0;
    for (const char* top :
         {"ANNOTATION_CURVE_OCCURRENCE", "ANNOTATION_TEXT_OCCURRENCE", "ANNOTATION_SYMBOL_OCCURRENCE",
          "ANNOTATION_FILL_AREA_OCCURRENCE", "ANNOTATION_SUBFIGURE_OCCURRENCE", "LINEAR_DIMENSION",
          "ANGULAR_DIMENSION", "RADIUS_DIMENSION", "DIAMETER_DIMENSION", "LEADER_DIRECTED_CALLOUT"})
        occurrences += size_t(counts[top]);
    // Less the parts of callouts: a text each, a balloon's circle, a tile's symbol.
    const size_t perKind = features / size_t(kSxfFeatureKinds - 1);
    EXPECT_EQ(occurrences - perKind * (6 + 1 + 1) - 2, features);
    for (const auto& [name, n] : counts)
        EXPECT_EQ(name.find("_FEATURE"), std::string::npos) << name;
}

// The written file passes a checker of the exchange structure written on
// its own from the grammar (tests/data/p21check.py), and the checker finds
// a reference that goes nowhere.
TEST(P21File, WrittenFilePassesAnIndependentChecker) {
    if (std::system("python3 -c pass > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "no python3";
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("p21_check_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string script = std::string(KEL_TEST_DATA_DIR) + "/p21check.py";
    auto check = [&](const std::string& bytes) {
        const std::string path = (dir / "f.p21").string();
        std::ofstream(path, std::ios::binary) << bytes;
        return std::system(("python3 '" + script + "' '" + path + "' 2>/dev/null").c_str());
    };
    for (uint32_t seed : {11u, 12u}) {
        Rng r(seed);
        TSfcDocument doc;
        RandomDocument(r, doc);
        const std::string bytes = WriteP21(doc);
        EXPECT_EQ(check(bytes), 0) << seed;
        // The same file with its last reference sent beyond the instances.
        std::string broken = bytes;
        const size_t at = broken.rfind("(#");
        ASSERT_NE(at, std::string::npos);
        broken.insert(at + 2, "999999");
        EXPECT_NE(check(broken), 0) << seed;
    }
    TSfcDocument empty;
    EXPECT_EQ(check(WriteP21(empty)), 0);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

// A drawing written by hand: a layer table with a hidden layer, user and
// predefined colours, line types, a width, a font; a composite curve of an
// arc, a composite figure of a line, a sheet with a text and a polyline.
std::string Wrap(const std::string& data, const std::string& schema = "('ASSOCIATIVE_DRAUGHTING')") {
    return "ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION(('SCADEC level2 entity_mode'),'2;1');\n"
           "FILE_NAME('a.p21','2026-01-01T00:00:00',('author'),('org'),'SCADEC_API_Ver3.10$$2.0','tr','');\n"
           "FILE_SCHEMA(" +
           schema + ");\nENDSEC;\nDATA;\n" + data + "ENDSEC;\nEND-ISO-10303-21;\n";
}

const std::string kTables = "#1=COLOUR_RGB('',0.2,0.4,1.0);\n"
                            "#2=GROUP('user_colour','');\n"
                            "#3=APPLIED_GROUP_ASSIGNMENT(#2,(#1));\n"
                            "#4=DRAUGHTING_PRE_DEFINED_CURVE_FONT('continuous');\n"
                            "#5=GROUP('pre_defined_font','');\n"
                            "#6=APPLIED_GROUP_ASSIGNMENT(#5,(#4));\n"
                            "#7=CURVE_STYLE_FONT_PATTERN(3.5,1.25);\n"
                            "#8=CURVE_STYLE_FONT_PATTERN(0.5,$);\n"
                            "#9=CURVE_STYLE_FONT('dash',(#7,#8));\n"
                            "#10=GROUP('user_defined_font','');\n"
                            "#11=APPLIED_GROUP_ASSIGNMENT(#10,(#9));\n"
                            "#12=SI_UNIT(.MILLI.,.METRE.);\n"
                            "#13=LENGTH_MEASURE_WITH_UNIT(POSITIVE_LENGTH_MEASURE(0.13),#12);\n"
                            "#14=GROUP('width','');\n"
                            "#15=APPLIED_GROUP_ASSIGNMENT(#14,(#13));\n"
                            "#16=DRAUGHTING_PRE_DEFINED_TEXT_FONT('gothic');\n"
                            "#17=GROUP('text_font','');\n"
                            "#18=APPLIED_GROUP_ASSIGNMENT(#17,(#16));\n"
                            "#19=DRAUGHTING_PRE_DEFINED_COLOUR('red');\n";

const std::string kBody =
    // arc: colour 17, line type 17, width 1, in a composite curve of colour red
    "#20=CURVE_STYLE('',#9,#13,#1);\n"
    "#21=PRESENTATION_STYLE_ASSIGNMENT((#20));\n"
    "#22=CARTESIAN_POINT('',(10.0,20.0));\n"
    "#43=AXIS2_PLACEMENT_2D('',#22,$);\n"
    "#44=CIRCLE('',#43,5.0);\n"
    "#45=TRIMMED_CURVE('',#44,(PARAMETER_VALUE(0.0)),(PARAMETER_VALUE(90.0)),.T.,.PARAMETER.);\n"
    "#23=ANNOTATION_CURVE_OCCURRENCE('',(#21),#45);\n"
    "#24=CURVE_STYLE('',#4,#13,#19);\n"
    "#25=PRESENTATION_STYLE_ASSIGNMENT((#24));\n"
    "#26=COMPOSITE_CURVE('',(#23),.U.);\n"
    "#27=ANNOTATION_CURVE_OCCURRENCE('',(#25),#26);\n"
    // line in a composite figure
    "#46=CARTESIAN_POINT('',(0.0,0.0));\n"
    "#47=CARTESIAN_POINT('',(100.5,-2.E-3));\n"
    "#48=DIRECTION('',(1.0,0.0));\n"
    "#49=VECTOR('',#48,100.5);\n"
    "#50=LINE('',#46,#49);\n"
    "#28=TRIMMED_CURVE('',#50,(#46),(#47),.T.,.CARTESIAN.);\n"
    "#29=ANNOTATION_CURVE_OCCURRENCE('',(#25),#28);\n"
    "#30=DRAUGHTING_SUBFIGURE_REPRESENTATION('part',(#29),2);\n"
    // text and polyline on the sheet
    "#31=TEXT_STYLE_FOR_DEFINED_FONT(#19);\n"
    "#51=TEXT_STYLE_WITH_BOX_CHARACTERISTICS('',#31,(BOX_HEIGHT(3.5),BOX_WIDTH(3.0),BOX_SLANT_ANGLE(0.0)));\n"
    "#52=TEXT_STYLE_WITH_SPACING('',#31,LENGTH_MEASURE(0.5));\n"
    "#32=PRESENTATION_STYLE_ASSIGNMENT((#51,#52));\n"
    "#53=CARTESIAN_POINT('',(1.0,2.0));\n"
    "#54=DIRECTION('30.0',(0.866,0.5));\n"
    "#55=AXIS2_PLACEMENT_2D('',#53,#54);\n"
    "#33=TEXT_LITERAL('','it''s',#55,'3',.RIGHT.,#16);\n"
    "#34=ANNOTATION_TEXT_OCCURRENCE('',(#32),#33);\n"
    "#56=CARTESIAN_POINT('',(0.0,5.0));\n"
    "#57=CARTESIAN_POINT('',(1.5,6.0));\n"
    "#58=CARTESIAN_POINT('',(2.0,7.25));\n"
    "#35=POLYLINE('',(#56,#57,#58));\n"
    "#36=ANNOTATION_CURVE_OCCURRENCE('',(#21),#35);\n"
    "#37=DRAWING_SHEET_REVISION('\\X2\\5E737A7A\\X0\\',(#34,#36),1,1,0,0);\n"
    "#38=PRESENTATION_LAYER_ASSIGNMENT('road','',(#23,#34));\n"
    "#39=PRESENTATION_LAYER_ASSIGNMENT('hidden','',(#29,#36));\n"
    "#40=GROUP('layer','');\n"
    "#41=APPLIED_GROUP_ASSIGNMENT(#40,(#38,#39));\n"
    "#42=INVISIBILITY((#39));\n";

TEST(P21File, HandWrittenDrawingReadsEveryField) {
    TSfcDocument doc;
    std::vector<TSfcIssue> issues;
    ASSERT_TRUE(ReadP21(Wrap(kTables + kBody), doc, issues)) << Joined(issues);
    EXPECT_TRUE(issues.empty()) << Joined(issues);
    EXPECT_EQ(doc.fileName, "a.p21");
    EXPECT_EQ(doc.author, "author");
    EXPECT_EQ(doc.translator, "tr");
    ASSERT_EQ(doc.layers.size(), 2u);
    EXPECT_STREQ(doc.layers[0].name, "road");
    EXPECT_EQ(doc.layers[0].lflag, 1);
    EXPECT_EQ(doc.layers[1].lflag, 0);
    ASSERT_EQ(doc.userColours.size(), 1u);
    EXPECT_EQ(doc.userColours[0].red, 51);
    EXPECT_EQ(doc.userColours[0].green, 102);
    EXPECT_EQ(doc.userColours[0].blue, 255);
    ASSERT_EQ(doc.preLinetypes.size(), 1u);
    EXPECT_STREQ(doc.preLinetypes[0].name, "continuous");
    ASSERT_EQ(doc.userLinetypes.size(), 1u);
    EXPECT_EQ(doc.userLinetypes[0].segment, 3);
    EXPECT_EQ(doc.userLinetypes[0].pitch[1], 1.25);
    EXPECT_EQ(doc.userLinetypes[0].pitch[2], 0.5);
    EXPECT_EQ(doc.widths, std::vector<double>{0.13});
    ASSERT_EQ(doc.fonts.size(), 1u);
    EXPECT_STREQ(doc.fonts[0].name, "gothic");

    ASSERT_EQ(doc.curves.size(), 1u);
    EXPECT_EQ(doc.curves[0].curve.color, 2); // red
    EXPECT_EQ(doc.curves[0].curve.type, 1);
    EXPECT_EQ(doc.curves[0].curve.line_width, 1);
    EXPECT_EQ(doc.curves[0].curve.flag, 1);
    ASSERT_EQ(doc.curves[0].features.size(), 1u);
    ASSERT_EQ(doc.curves[0].features[0].kind, fnARC);
    const auto& arc = *static_cast<const TArc_Struct*>(doc.curves[0].features[0].record);
    EXPECT_EQ(arc.layer, 1);
    EXPECT_EQ(arc.color, 17);
    EXPECT_EQ(arc.type, 17);
    EXPECT_EQ(arc.line_width, 1);
    EXPECT_EQ(arc.center_y, 20.0);
    EXPECT_EQ(arc.direction, 1);
    EXPECT_EQ(arc.end_angle, 90.0);

    ASSERT_EQ(doc.sfigs.size(), 1u);
    EXPECT_STREQ(doc.sfigs[0].sfig.name, "part");
    EXPECT_EQ(doc.sfigs[0].sfig.flag, 2);
    ASSERT_EQ(doc.sfigs[0].features.size(), 1u);
    const auto& line = *static_cast<const TLine_Struct*>(doc.sfigs[0].features[0].record);
    EXPECT_EQ(line.layer, 2);
    EXPECT_EQ(line.color, 2);
    EXPECT_EQ(line.end_x, 100.5);
    EXPECT_EQ(line.end_y, -0.002);

    ASSERT_EQ(doc.sheets.size(), 1u);
    EXPECT_EQ(FromAnsi(SxfText(doc.sheets[0].sheet.name).bytes()), "平空");
    EXPECT_EQ(doc.sheets[0].sheet.SheetType, 1);
    ASSERT_EQ(doc.sheets[0].features.size(), 2u);
    ASSERT_EQ(doc.sheets[0].features[0].kind, fnTEXT);
    const auto& tx = *static_cast<const TText_Struct*>(doc.sheets[0].features[0].record);
    EXPECT_STREQ(tx.str, "it's");
    EXPECT_EQ(tx.layer, 1);
    EXPECT_EQ(tx.color, 2);
    EXPECT_EQ(tx.font, 1);
    EXPECT_EQ(tx.height, 3.5);
    EXPECT_EQ(tx.b_pnt, 3);
    EXPECT_EQ(tx.direct, 1);
    ASSERT_EQ(doc.sheets[0].features[1].kind, fnPOLYLINE);
    const auto& pl = *static_cast<const TPolyline_Struct*>(doc.sheets[0].features[1].record);
    EXPECT_EQ(pl.layer, 2);
    ASSERT_EQ(pl.number, 3);
    EXPECT_EQ(pl.x[1], 1.5);
    EXPECT_EQ(pl.y[2], 7.25);
}

std::string Replace(std::string s, const std::string& from, const std::string& to) {
    const size_t at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        s.replace(at, from.size(), to);
    return s;
}

// One hand-made graph per feature kind, in the form other writers give
// (names empty or of their own, angles as directions only): the record read equals the
// one its attribute texts make.
const std::string kKindStyles =
    "#20=CURVE_STYLE('',#9,#13,#1);\n"
    "#21=PRESENTATION_STYLE_ASSIGNMENT((#20));\n"
    "#22=SYMBOL_COLOUR(#19);\n"
    "#23=SYMBOL_STYLE('',#22);\n"
    "#24=PRESENTATION_STYLE_ASSIGNMENT((#23));\n"
    "#25=TEXT_STYLE_FOR_DEFINED_FONT(#19);\n"
    "#26=TEXT_STYLE_WITH_BOX_CHARACTERISTICS('',#25,(BOX_HEIGHT(2.5),BOX_WIDTH(2.0),BOX_SLANT_ANGLE(0.0)));\n"
    "#27=PRESENTATION_STYLE_ASSIGNMENT((#26));\n"
    "#28=CARTESIAN_POINT('',(1.0,2.0));\n"
    "#29=AXIS2_PLACEMENT_2D('',#28,$);\n"
    "#30=TEXT_LITERAL('','10.5',#29,'5',.RIGHT.,#16);\n"
    "#31=ANNOTATION_TEXT_OCCURRENCE('',(#27),#30);\n"
    "#32=EXTERNAL_SOURCE('SXF');\n"
    "#33=CARTESIAN_POINT('',(3.0,4.0));\n"
    "#34=CARTESIAN_POINT('',(8.0,4.0));\n"
    "#35=DIRECTION('',(1.0,0.0));\n"
    "#36=VECTOR('',#35,5.0);\n"
    "#37=LINE('',#33,#36);\n"
    "#38=TRIMMED_CURVE('',#37,(#33),(#34),.T.,.CARTESIAN.);\n"
    "#39=PRE_DEFINED_TERMINATOR_SYMBOL('2');\n"
    "#40=AXIS2_PLACEMENT_2D('',#33,$);\n"
    "#41=SYMBOL_TARGET('',#40,1.5,1.5);\n"
    "#42=DEFINED_SYMBOL('',#39,#41);\n"
    "#43=AXIS2_PLACEMENT_2D('',#34,$);\n"
    "#44=SYMBOL_TARGET('',#43,1.5,1.5);\n"
    "#45=DEFINED_SYMBOL('',#39,#44);\n"
    "#46=POLYLINE('',(#28,#33,#34));\n"
    "#47=COMPOSITE_CURVE('',(),.U.);\n"
    "#48=ANNOTATION_CURVE_OCCURRENCE('',(#21),#47);\n"
    "#49=DIRECTION('up',(0.0,1.0));\n"
    "#50=AXIS2_PLACEMENT_2D('',#33,#49);\n"
    "#51=DRAUGHTING_SUBFIGURE_REPRESENTATION('part',(),1);\n"
    "#52=REPRESENTATION_MAP(#29,#51);\n";
// The text part of kKindStyles' #31 and the dimension attributes before it.
const char* const kPart[] = {"1", "1", "10.5", "1", "2", "2.5", "2", "0", "0", "0", "5", "1"};
std::vector<std::string> With(std::vector<std::string> head, bool part) {
    if (part)
        head.insert(head.end(), std::begin(kPart), std::end(kPart));
    return head;
}

// Strings hold basic Latin only: code-page characters go as their UTF-16
// units (several of these have a backslash as second byte in code page
// 932), quotes are doubled, backslashes written twice, control bytes as
// \X\hh; the reader gives the code-page bytes back.
TEST(P21File, StringsCarryOnlyBasicLatin) {
    struct TCase {
        std::string bytes, written;
    } const cases[] = {
        {Sjis("表構能ソ"), "'\\X2\\886869CB80FD30BD\\X0\\'"},
        {Sjis("①ｱ"), "'\\X2\\2460FF71\\X0\\'"},
        {"a" + Sjis("表") + "b'c\\" + Sjis("ソ"), "'a\\X2\\8868\\X0\\b''c\\\\\\X2\\30BD\\X0\\'"},
        {"tab\there", "'tab\\X\\09here'"},
        {"", "''"},
    };
    for (const TCase& c : cases) {
        const std::string w = TStepWriter::Str(c.bytes);
        EXPECT_EQ(w, c.written) << FromAnsi(std::string_view(c.bytes));
        for (const char ch : w)
            EXPECT_TRUE(ch >= 0x20 && ch <= 0x7E) << w;
        TSfcDocument doc;
        std::vector<TSfcIssue> issues;
        ASSERT_TRUE(ReadP21(Wrap(kTables + Replace(kBody, "'road'", w)), doc, issues)) << Joined(issues);
        ASSERT_FALSE(doc.layers.empty());
        EXPECT_EQ(std::string(doc.layers[0].name), c.bytes);
    }
}

// What the writer writes reads back as the same bytes, and writes again as
// the same string: bytes that begin no character of the code page (a lead
// byte without its trail byte at the end, in the middle or before a quote,
// bytes the code page leaves undefined) go as escaped byte units, texts
// that look like escapes as their own characters. A character the code page
// codes twice reads back as its own coding of it and writes the same string.
TEST(P21File, StringsReadBackAsTheBytesWritten) {
    const std::string kanji = Sjis("表");
    struct TCase {
        std::string bytes, written;
    } const cases[] = {
        {"abc\x89", "'abc\\X2\\DC89\\X0\\'"},
        {"\x89", "'\\X2\\DC89\\X0\\'"},
        {kanji + "\x95", "'\\X2\\8868DC95\\X0\\'"},
        {"a\x81 b", "'a\\X2\\DC81\\X0\\ b'"},
        {"\x81'", "'\\X2\\DC81\\X0\\'''"},
        {"\x85\\", "'\\X2\\DC85\\X0\\\\\\'"},
        {"\xFF\xFF" + kanji + "\x80", "'\\X2\\DCFFDCFF8868DC80\\X0\\'"},
        {"\x85\x40", "'\\X2\\DC85\\X0\\@'"},
        {"it's ''", "'it''s '''''"},
        {"a\\b\\\\", "'a\\\\b\\\\\\\\'"},
        {"\\X\\89 \\X2\\DC89\\X0\\", "'\\\\X\\\\89 \\\\X2\\\\DC89\\\\X0\\\\'"},
        {Sjis("ソ") + "\n", "'\\X2\\30BD\\X0\\\\X\\0A'"},
    };
    auto readBack = [&](const std::string& w) {
        TSfcDocument doc;
        std::vector<TSfcIssue> issues;
        EXPECT_TRUE(ReadP21(Wrap(kTables + Replace(kBody, "'road'", w)), doc, issues)) << Joined(issues);
        return doc.layers.empty() ? std::string("(no layer)") : std::string(doc.layers[0].name);
    };
    for (const TCase& c : cases) {
        const std::string w = TStepWriter::Str(c.bytes);
        EXPECT_EQ(w, c.written);
        for (const char ch : w)
            EXPECT_TRUE(ch >= 0x20 && ch <= 0x7E) << w;
        const std::string back = readBack(w);
        EXPECT_EQ(back, c.bytes) << w;
        EXPECT_EQ(TStepWriter::Str(back), w);
    }
    // The two codings of one kanji (the NEC-selected and the IBM
    // extension): the character, read back in one coding, written alike.
    const std::string twice = "\xED\x40", w = TStepWriter::Str(twice);
    EXPECT_EQ(w, "'\\X2\\7E8A\\X0\\'");
    const std::string back = readBack(w);
    EXPECT_EQ(FromAnsi(std::string_view(back)), FromAnsi(std::string_view(twice)));
    EXPECT_EQ(TStepWriter::Str(back), w);
}

TEST(P21File, HandMadeGraphOfEveryKindReadsItsRecord) {
    const std::vector<std::string> proj = {"1", "1", "2", "3", "4", "8", "4"};
    auto dims = [&](std::vector<std::string> head, int projections, int arrows) {
        for (int i = 0; i < projections; ++i)
            head.insert(head.end(), proj.begin(), proj.end());
        const std::vector<std::string> a1 = {"2", "0", "3", "4", "1.5"}, a2 = {"2", "0", "8", "4", "1.5"};
        if (arrows == 1)
            head.insert(head.end(), a2.begin(), a2.end());
        if (arrows == 2) {
            head.insert(head.end(), a1.begin(), a1.end());
            head.insert(head.end(), a2.begin(), a2.end());
        }
        // flag, font, text, then the text part
        head.insert(head.end(), {"1", "1", "10.5", "1", "2", "2.5", "2", "0", "0", "0", "5", "1"});
        return head;
    };
    const std::string projections =
        "#60=PROJECTION_CURVE('',(#21),#46);\n#61=PROJECTION_CURVE('',(#21),#46);\n"
        "#62=DIMENSION_CURVE_TERMINATOR('',(#24),#42,#63,.ORIGIN.);\n"
        "#64=DIMENSION_CURVE_TERMINATOR('',(#24),#45,#63,.TARGET.);\n";
    struct Case {
        TFeatureType kind;
        std::string graph; // the feature at #100
        std::vector<std::string> texts;
    } cases[] = {
        {fnLINE,
         "#100=ANNOTATION_CURVE_OCCURRENCE('',(#21),#38);\n",
         {"1", "17", "17", "1", "3", "4", "8", "4"}},
        {fnCIRCLE,
         "#101=CIRCLE('',#40,2.5);\n#100=ANNOTATION_CURVE_OCCURRENCE('',(#21),#101);\n",
         {"1", "17", "17", "1", "3", "4", "2.5"}},
        {fnARC,
         "#101=CIRCLE('',#40,2.5);\n"
         "#102=TRIMMED_CURVE('',#101,(PARAMETER_VALUE(10.0)),(PARAMETER_VALUE(80.0)),.F.,.PARAMETER.);\n"
         "#100=ANNOTATION_CURVE_OCCURRENCE('',(#21),#102);\n",
         {"1", "17", "17", "1", "3", "4", "2.5", "0", "10", "80"}},
        {fnELLIPSE,
         "#101=ELLIPSE('',#50,5.0,2.0);\n#100=ANNOTATION_CURVE_OCCURRENCE('',(#21),#101);\n",
         {"1", "17", "17", "1", "3", "4", "5", "2", "90"}},
        {fnELLIPSE_ARC,
         "#101=ELLIPSE('',#50,5.0,2.0);\n"
         "#102=TRIMMED_CURVE('arc',#101,(PARAMETER_VALUE(10.0)),(PARAMETER_VALUE(80.0)),.T.,.PARAMETER.);\n"
         "#100=ANNOTATION_CURVE_OCCURRENCE('',(#21),#102);\n",
         {"1", "17", "17", "1", "3", "4", "5", "2", "1", "90", "10", "80"}},
        {fnPOLYLINE,
         "#100=ANNOTATION_CURVE_OCCURRENCE('',(#21),#46);\n",
         {"1", "17", "17", "1", "3", "(1,3,8)", "(2,4,4)"}},
        {fnSPLINE,
         "#101=B_SPLINE_CURVE('',3,(#28,#33,#34),.UNSPECIFIED.,.T.,.F.);\n"
         "#100=ANNOTATION_CURVE_OCCURRENCE('',(#21),#101);\n",
         {"1", "17", "17", "1", "1", "3", "(1,3,8)", "(2,4,4)"}},
        {fnTEXT,
         "#100=ANNOTATION_TEXT_OCCURRENCE('',(#27),#30);\n",
         {"1", "2", "1", "10.5", "1", "2", "2.5", "2", "0", "0", "0", "5", "1"}},
        {fnPOINT_MARKER,
         "#101=PRE_DEFINED_POINT_MARKER_SYMBOL('3');\n#102=SYMBOL_TARGET('',#50,0.5,0.5);\n"
         "#103=DEFINED_SYMBOL('',#101,#102);\n#100=ANNOTATION_SYMBOL_OCCURRENCE('',(#24),#103);\n",
         {"1", "2", "3", "4", "3", "90", "0.5"}},
        {fnEXTERNALLY_DEFINED_SYMBOL,
         "#101=EXTERNALLY_DEFINED_SYMBOL('north',#32);\n#102=SYMBOL_TARGET('',#50,0.5,0.5);\n"
         "#103=DEFINED_SYMBOL('',#101,#102);\n#100=ANNOTATION_SYMBOL_OCCURRENCE('',(#24),#103);\n",
         {"1", "1", "2", "north", "3", "4", "90", "0.5"}},
        {fnLINEAR_DIMENSION,
         "#63=DIMENSION_CURVE('',(#21),#38);\n" + projections +
             "#100=LINEAR_DIMENSION('',(#63,#60,#61,#62,#64,#31));\n",
         dims({"1", "17", "17", "1", "3", "4", "8", "4"}, 2, 2)},
        {fnANGULAR_DIMENSION,
         "#101=CIRCLE('',#40,2.5);\n"
         "#102=TRIMMED_CURVE('',#101,(PARAMETER_VALUE(10.0)),(PARAMETER_VALUE(80.0)),.T.,.PARAMETER.);\n"
         "#63=DIMENSION_CURVE('',(#21),#102);\n" +
             projections + "#100=ANGULAR_DIMENSION('',(#31,#64,#62,#61,#60,#63));\n",
         dims({"1", "17", "17", "1", "3", "4", "2.5", "10", "80"}, 2, 2)},
        {fnRADIUS_DIMENSION,
         "#63=DIMENSION_CURVE('',(#21),#38);\n" + projections + "#100=RADIUS_DIMENSION('',(#63,#64,#31));\n",
         dims({"1", "17", "17", "1", "3", "4", "8", "4"}, 0, 1)},
        {fnDIAMETER_DIMENSION,
         "#63=DIMENSION_CURVE('',(#21),#38);\n" + projections +
             "#100=DIAMETER_DIMENSION('',(#63,#62,#64,#31));\n",
         dims({"1", "17", "17", "1", "3", "4", "8", "4"}, 0, 2)},
        {fnLABEL,
         "#101=LEADER_CURVE('',(#21),#46);\n#102=LEADER_TERMINATOR('',(#24),#42,#101);\n"
         "#100=LEADER_DIRECTED_CALLOUT('',(#101,#102,#31));\n",
         With({"1", "17", "17", "1", "3", "(1,3,8)", "(2,4,4)", "2", "1.5"}, true)},
        {fnBALLOON,
         "#101=LEADER_CURVE('',(#21),#46);\n#102=LEADER_TERMINATOR('',(#24),#42,#101);\n"
         "#103=CIRCLE('',#40,2.5);\n#104=ANNOTATION_CURVE_OCCURRENCE('',(#21),#103);\n"
         "#100=LEADER_DIRECTED_CALLOUT('',(#101,#102,#104,#31));\n",
         With({"1", "17", "17", "1", "3", "(1,3,8)", "(2,4,4)", "3", "4", "2.5", "2", "1.5"}, true)},
        {fnFILL_AREA_STYLE_HATCHING,
         "#101=VECTOR('',#49,2.5);\n#102=ONE_DIRECTION_REPEAT_FACTOR('',#101);\n"
         "#103=FILL_AREA_STYLE_HATCHING('family',#20,#102,#33,#33,45.0);\n#104=FILL_AREA_STYLE('',(#103));\n"
         "#105=PRESENTATION_STYLE_ASSIGNMENT((#104));\n#106=ANNOTATION_FILL_AREA('',(#47));\n"
         "#100=ANNOTATION_FILL_AREA_OCCURRENCE('',(#105),#106,#28);\n",
         {"1", "1", "17", "0", "0", "0",   "17", "0", "0", "0",  "1", "0", "0", "0", "3", "0", "0",
          "0", "4", "0",  "0", "0", "2.5", "0",  "0", "0", "45", "0", "0", "0", "1", "0", "()"}},
        {fnEXTERNALLY_DEFINED_HATCH,
         "#103=EXTERNALLY_DEFINED_HATCH_STYLE('brick',#32);\n#104=FILL_AREA_STYLE('',(#103));\n"
         "#105=PRESENTATION_STYLE_ASSIGNMENT((#104));\n#106=ANNOTATION_FILL_AREA('area',(#47,#47));\n"
         "#100=ANNOTATION_FILL_AREA_OCCURRENCE('',(#105),#106,#28);\n",
         {"1", "brick", "1", "1", "(1)"}},
        {fnFILL_AREA_STYLE_COLOUR,
         "#103=FILL_AREA_STYLE_COLOUR('',#19);\n#104=FILL_AREA_STYLE('',(#103));\n"
         "#105=PRESENTATION_STYLE_ASSIGNMENT((#104));\n#106=ANNOTATION_FILL_AREA('',(#47));\n"
         "#100=ANNOTATION_FILL_AREA_OCCURRENCE('',(#105),#106,#28);\n",
         {"1", "2", "1", "0", "()"}},
        {fnFILL_AREA_STYLE_TILES,
         "#101=VECTOR('',#35,4.0);\n#102=VECTOR('',#49,3.0);\n#103=TWO_DIRECTION_REPEAT_FACTOR('',#101,#102);"
         "\n"
         "#107=EXTERNALLY_DEFINED_SYMBOL('tile',#32);\n#108=SYMBOL_TARGET('',#50,2.0,0.5);\n"
         "#109=DEFINED_SYMBOL('',#107,#108);\n#110=ANNOTATION_SYMBOL_OCCURRENCE('',(#24),#109);\n"
         "#111=FILL_AREA_STYLE_TILE_SYMBOL_WITH_STYLE('',#110);\n"
         "#112=FILL_AREA_STYLE_TILES('',#103,(#111),1.0);\n#104=FILL_AREA_STYLE('',(#112));\n"
         "#105=PRESENTATION_STYLE_ASSIGNMENT((#104));\n#106=ANNOTATION_FILL_AREA('',(#47));\n"
         "#100=ANNOTATION_FILL_AREA_OCCURRENCE('',(#105),#106,#28);\n",
         {"1", "tile", "2", "3", "4", "4", "0", "3", "90", "2", "0.5", "90", "1", "0", "()"}},
        {fnSFIG_LOCATE,
         "#101=SYMBOL_TARGET('',#50,2.0,0.5);\n#102=ANNOTATION_SYMBOL('',#52,#101);\n"
         "#100=ANNOTATION_SUBFIGURE_OCCURRENCE('',(),#102);\n",
         {"1", "part", "3", "4", "90", "2", "0.5"}},
    };
    for (const Case& c : cases) {
        const std::string name = SxfFeatureTypeToString(c.kind);
        const std::string data = kTables + kKindStyles + c.graph +
                                 "#90=DRAWING_SHEET_REVISION('s',(#100),1,1,0,0);\n"
                                 "#91=PRESENTATION_LAYER_ASSIGNMENT('road','',(#100));\n"
                                 "#92=GROUP('layer','');\n#93=APPLIED_GROUP_ASSIGNMENT(#92,(#91));\n";
        TSfcDocument doc;
        std::vector<TSfcIssue> issues;
        ASSERT_TRUE(ReadP21(Wrap(data), doc, issues)) << name << Joined(issues);
        EXPECT_TRUE(issues.empty()) << name << ": " << Joined(issues);
        ASSERT_EQ(doc.sheets.size(), 1u) << name;
        ASSERT_EQ(doc.sheets[0].features.size(), 1u) << name;
        ASSERT_EQ(doc.sheets[0].features[0].kind, c.kind) << name;
        std::vector<TSfcIssue> none;
        void* expected = SfcFeatureFromTexts(c.kind, c.texts, 0, "expected", 0, none);
        ASSERT_NE(expected, nullptr) << name << Joined(none);
        EXPECT_EQ(Image(c.kind, doc.sheets[0].features[0].record), Image(c.kind, expected)) << name;
        FreeSxfFeatureKind(c.kind, expected);
        // Without its curve or symbol style, the feature is refused with a message.
        const std::pair<const char*, const char*> styles[] = {
            {"(#21)", "#20=CURVE_STYLE('',#9,#13,#1);"},
            {"SYMBOL_OCCURRENCE('',(#24)", "#23=SYMBOL_STYLE('',#22);"}};
        for (const auto& [use, style] : styles) {
            if (c.graph.find(use) == std::string::npos)
                continue;
            TSfcDocument bare;
            std::vector<TSfcIssue> why;
            ASSERT_TRUE(ReadP21(Wrap(Replace(data, style, "#999=GROUP('x','');")), bare, why)) << name;
            EXPECT_TRUE(bare.sheets[0].features.empty()) << name << " " << use;
            EXPECT_FALSE(why.empty()) << name;
        }
    }
}

TEST(P21File, BrokenGraphsSkipTheirFeatureWithAMessageNamingTheInstance) {
    struct Case {
        const char* what;
        std::string from, to, named;
    } cases[] = {
        {"dangling reference", "#35=POLYLINE(", "#350=POLYLINE(", "#36 "},
        {"self reference", "#36=ANNOTATION_CURVE_OCCURRENCE('',(#21),#35)",
         "#36=ANNOTATION_CURVE_OCCURRENCE('',(#36),#36)", "#36 "},
        {"wrong parameter count", "#35=POLYLINE('',(", "#35=POLYLINE((", "#35 "},
        {"wrong type", "#57=CARTESIAN_POINT('',(1.5,", "#57=CARTESIAN_POINT('',('x',", "#57 "},
        {"three coordinates", "(1.5,6.0)", "(1.5,6.0,1.0)", "#57 "},
        {"no style", "#36=ANNOTATION_CURVE_OCCURRENCE('',(#21),#35)",
         "#36=ANNOTATION_CURVE_OCCURRENCE('',(),#35)", "#36 "},
        {"a text style for a curve", "#36=ANNOTATION_CURVE_OCCURRENCE('',(#21),#35)",
         "#36=ANNOTATION_CURVE_OCCURRENCE('',(#32),#35)", "#32 "},
        {"no layer", "(#29,#36)", "(#29)", "#36 "},
        {"not a feature", "#36=ANNOTATION_CURVE_OCCURRENCE('',(#21),#35)",
         "#36=ANNOTATION_CURVE_OCCURRENCE('',(#21),#12)", "#36 "},
        {"listed twice", "(#34,#36)", "(#34,#36,#36)", "#36 "},
        {"a point that is no point", "(#56,#57,#58)", "(#56,#12,#58)", "#35 "},
    };
    for (const Case& c : cases) {
        TSfcDocument doc;
        std::vector<TSfcIssue> issues;
        ASSERT_TRUE(ReadP21(Wrap(kTables + Replace(kBody, c.from, c.to)), doc, issues)) << c.what;
        ASSERT_FALSE(issues.empty()) << c.what;
        EXPECT_NE(Joined(issues).find(c.named), std::string::npos) << c.what << ": " << Joined(issues);
        ASSERT_EQ(doc.sheets.size(), 1u) << c.what;
        // The text stays; the polyline does not read (or is read once).
        ASSERT_GE(doc.sheets[0].features.size(), 1u) << c.what;
        EXPECT_EQ(doc.sheets[0].features[0].kind, fnTEXT) << c.what;
        if (std::string(c.what) != "listed twice")
            EXPECT_EQ(doc.sheets[0].features.size(), 1u) << c.what;
    }
}

TEST(P21File, AFeatureListedManyTimesIsReadOnce) {
    std::string list = "(#34";
    for (int i = 0; i < 300; ++i)
        list += ",#36";
    TSfcDocument doc;
    std::vector<TSfcIssue> issues;
    ASSERT_TRUE(ReadP21(Wrap(kTables + Replace(kBody, "(#34,#36)", list + ")")), doc, issues));
    ASSERT_EQ(doc.sheets.size(), 1u);
    EXPECT_EQ(doc.sheets[0].features.size(), 2u);
    EXPECT_EQ(issues.size(), 299u);
}

TEST(P21File, StructuralFaultsFailTheRead) {
    const std::string good = kTables + kBody;
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"foreign schema", Wrap(good, "('CONFIG_CONTROL_DESIGN')")},
        {"no schema", Replace(Wrap(good), "FILE_SCHEMA(('ASSOCIATIVE_DRAUGHTING'));\n", "")},
        {"duplicate instance number", Wrap(good + "#1=COLOUR_RGB('',0.0,0.0,0.0);\n")},
        {"syntax", Wrap(Replace(good, "#44=CIRCLE('',#43,5.0);", "#44=CIRCLE(('',#43,5.0);"))},
        {"no end", Wrap(good).substr(0, Wrap(good).size() - 10)},
        {"not an exchange structure", "hello"},
        {"an SFC file", Wrap("/*SXF\n#1 = layer_feature('a','1')\nSXF*/\n")},
    };
    for (const Case& c : cases) {
        TSfcDocument doc;
        std::vector<TSfcIssue> issues;
        EXPECT_FALSE(ReadP21(c.bytes, doc, issues)) << c.what;
        EXPECT_FALSE(issues.empty()) << c.what;
        EXPECT_TRUE(doc.sheets.empty() && doc.layers.empty() && doc.curves.empty()) << c.what;
    }
}

TEST(P21File, EveryTruncationAndMutationEndsWithoutHarm) {
    const std::string bytes = Wrap(kTables + kBody);
    // Only the closing line break may go.
    for (size_t n = 0; n + 1 < bytes.size(); ++n) {
        TSfcDocument doc;
        std::vector<TSfcIssue> issues;
        EXPECT_FALSE(ReadP21(bytes.substr(0, n), doc, issues)) << n;
    }
    std::mt19937 g(99);
    const char pool[] = "#=(),;'$.0123456789ABZ_ \\\n";
    for (int round = 0; round < 3000; ++round) {
        std::string m = bytes;
        for (int k = 0; k < 3; ++k)
            m[g() % m.size()] = pool[g() % (sizeof(pool) - 1)];
        TSfcDocument doc;
        std::vector<TSfcIssue> issues;
        if (ReadP21(m, doc, issues)) {
            // What reads writes a file that reads back to the same records.
            TSfcDocument again;
            std::vector<TSfcIssue> more;
            ASSERT_TRUE(ReadP21(WriteP21(doc), again, more)) << Joined(more);
            EXPECT_EQ(WriteP21(again), WriteP21(doc));
        }
    }
}

// ---------------------------------------------------------------------------
// Through the library: the same calls on a .p21 and on a .sfc give the same
// results, records, end flags and codes.

struct P21Library : ::testing::Test {
    void SetUp() override {
        SxfInstallForm(1, nullptr);
        SxfInstallForm(0, nullptr);
        LoadSxfLibraries();
        SxfClearMessages();
        dir = std::filesystem::temp_directory_path() / ("p21_test_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
        SxfClearMessages();
    }
    std::string Path(const char* name) { return (dir / name).string(); }
    std::vector<std::string> Drain() {
        std::vector<std::string> out;
        char t1[257], t2[257];
        int32_t code = 0, flag = 0;
        while (SXF_PopMsgEx(t1, code, t2, flag) == 0)
            out.push_back(FromAnsi(std::string_view(t2)));
        return out;
    }
    // Writes doc through the entry points in the writer's order.
    void Write(const std::string& path, int32_t mode, const TSfcDocument& doc) {
        SxfChangeCommonLib(mode);
        char author[257] = "me", org[257] = "org", tr[257] = "kel";
        ASSERT_EQ(SXF_open(path.c_str(), 1, 2e-8, 2e-11, 0, 2, mode ? 1 : 2, author, org, tr, nullptr), 0);
        for (const auto& l : doc.layers)
            ASSERT_GT(SXF_write_table(sxfTblLayer, &l), 0);
        for (const auto& c : doc.userColours)
            ASSERT_GT(SXF_write_table(sxfTblUserColour, &c), 0);
        for (const auto& l : doc.preLinetypes)
            ASSERT_GT(SXF_write_table(sxfTblPreLinetype, &l), 0);
        for (const auto& l : doc.userLinetypes)
            ASSERT_GT(SXF_write_table(sxfTblUserLinetype, &l), 0);
        for (double w : doc.widths) {
            TLine_Width_Struct lw{w};
            ASSERT_GT(SXF_write_table(sxfTblWidth, &lw), 0);
        }
        for (const auto& f : doc.fonts)
            ASSERT_GT(SXF_write_table(sxfTblFont, &f), 0);
        auto group = [&](int32_t kind, const TSfcAssembly& a, const void* rec) {
            ASSERT_GT(SXF_write_assembly_name(kind, rec), 0);
            for (const TSfcFeature& f : a.features)
                ASSERT_EQ(SXF_write_next_feature(SxfFeatureTypeToString(f.kind).c_str(), f.record), 1);
        };
        for (const auto& a : doc.curves)
            group(sxfAsmCurve, a, &a.curve);
        for (const auto& a : doc.sfigs)
            group(sxfAsmSfig, a, &a.sfig);
        for (const auto& a : doc.sheets)
            group(sxfAsmSheet, a, &a.sheet);
        ASSERT_EQ(SXF_close(), 0);
    }
    // Everything the reader's calls give, in order, as text.
    std::string ReadAll(const std::string& path, int32_t mode) {
        SxfChangeCommonLib(mode);
        std::string log;
        char h[4][257];
        const int32_t open =
            SXF_open(path.c_str(), 0, 2e-8, 2e-11, 0, 2, mode ? 1 : 2, h[0], h[1], h[2], h[3]);
        log += "open " + std::to_string(open) + " " + h[1] + " " + h[2] + " " + h[3] + "\n";
        if (open < 0)
            return log;
        void* rec = nullptr;
        int32_t end = 0;
        log += "peek " + std::to_string(SXF_read_assembly_name(sxfAsmSheet, rec, end)) + "\n";
        SXF_delete_assembly(sxfAsmSheet, rec);
        alignas(8) unsigned char table[400];
        for (int32_t kind : {sxfTblLayer, sxfTblUserColour, sxfTblPreLinetype, sxfTblUserLinetype,
                             sxfTblWidth, sxfTblFont}) {
            end = 0;
            for (int guard = 0; !end && guard < 2000; ++guard) {
                std::memset(table, 0, sizeof(table));
                const int32_t code = SXF_read_table(kind, table, end);
                log += "table " + std::to_string(kind) + " " + std::to_string(code) + " " +
                       std::to_string(end) + " " + std::string(reinterpret_cast<char*>(table), 336) + "\n";
                if (code < 0)
                    break;
            }
        }
        for (int32_t kind : {sxfAsmCurve, sxfAsmSfig, sxfAsmSheet}) {
            end = 0;
            while (!end) {
                const int32_t n = SXF_read_assembly_name(kind, rec, end);
                log += "assembly " + std::to_string(kind) + " " + std::to_string(n) + " " +
                       std::to_string(end) + "\n";
                if (n < 0)
                    break;
                SXF_delete_assembly(kind, rec);
                int32_t fend = 0;
                while (!fend) {
                    char name[64];
                    void* f = nullptr;
                    const int32_t got = SXF_read_next_feature(name, f, fend);
                    log += "feature " + std::to_string(got) + " " + std::to_string(fend) + "\n";
                    if (got <= 0)
                        break;
                    log += Image(SxfFeatureNameToType(name), f) + "\n";
                    SXF_delete_feature(name, f);
                }
            }
        }
        log += "close " + std::to_string(SXF_close()) + "\n";
        return log;
    }
    std::filesystem::path dir;
};

TEST_F(P21Library, SameCallsGiveTheSameRecordsFromBothForms) {
    Rng r(5);
    TSfcDocument doc;
    RandomDocument(r, doc);
    Write(Path("d.sfc"), 1, doc);
    Write(Path("d.p21"), 0, doc);
    EXPECT_TRUE(Drain().empty());
    const std::string sfc = ReadAll(Path("d.sfc"), 1);
    const std::string p21 = ReadAll(Path("d.p21"), 0);
    EXPECT_NE(sfc.find("feature 1 1"), std::string::npos);
    EXPECT_EQ(p21, sfc);
    EXPECT_TRUE(Drain().empty());
    // Nothing but the target is left in the folder (the temporary went).
    size_t files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        files += e.is_regular_file();
    EXPECT_EQ(files, 2u);
}

TEST_F(P21Library, RefusedFilesQueueMessagesAndOpenNothing) {
    {
        std::ofstream out(Path("bad.p21"), std::ios::binary);
        out << Wrap(kTables + kBody, "('OTHER_SCHEMA')");
    }
    SxfChangeCommonLib(0);
    char h[4][257];
    EXPECT_EQ(SXF_open(Path("bad.p21").c_str(), 0, 2e-8, 2e-11, 0, 2, 2, h[0], h[1], h[2], h[3]), -1);
    const auto m = Drain();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_NE(m[0].find("ASSOCIATIVE_DRAUGHTING"), std::string::npos);
    EXPECT_EQ(SXF_close(), -1);
    Drain();
    // The form value must be the P21 one.
    EXPECT_EQ(SXF_open(Path("bad.p21").c_str(), 0, 2e-8, 2e-11, 0, 2, 1, h[0], h[1], h[2], h[3]), -1);
    for (const std::string& s : Drain())
        EXPECT_NE(s, "P21形式は未対応です");
}

} // namespace

namespace {

// A flat value against the tree the instance reader gives.
void ExpectSameValue(const TStepValue& tree, const TStepVal& flat, const std::string& where) {
    ASSERT_EQ(int(tree.kind), int(flat.kind())) << where;
    EXPECT_EQ(tree.text, flat.text()) << where;
    ASSERT_EQ(tree.items.size(), flat.items().size()) << where;
    for (size_t i = 0; i < tree.items.size(); ++i)
        ExpectSameValue(tree.items[i], flat.items()[i], where + "/" + std::to_string(i));
}

// The flat parse of bytes against the instance reader's: the same header
// entities and instances, or the same fault.
void ExpectSameParse(std::string_view bytes, const std::string& what) {
    TStepReader reader(bytes);
    std::vector<TStepInstance> header, data;
    TStepInstance inst;
    TStepSection section;
    while (reader.Next(inst, section))
        (section == TStepSection::Header ? header : data).push_back(inst);
    TStepFile file;
    const bool ok = file.Parse(bytes);
    ASSERT_EQ(ok, !reader.Failed()) << what;
    EXPECT_EQ(file.Error(), reader.Error()) << what;
    if (!ok)
        return;
    ASSERT_EQ(file.Header.size(), header.size()) << what;
    ASSERT_EQ(file.Data.size(), data.size()) << what;
    for (int part = 0; part < 2; ++part) {
        const auto& trees = part ? data : header;
        const auto& flats = part ? file.Data : file.Header;
        for (size_t i = 0; i < trees.size(); ++i) {
            const std::string where = what + " #" + std::to_string(trees[i].id) + " " + trees[i].name;
            EXPECT_EQ(trees[i].id, flats[i].id) << where;
            EXPECT_EQ(trees[i].name, flats[i].name()) << where;
            EXPECT_EQ(trees[i].line, flats[i].line) << where;
            EXPECT_EQ(trees[i].inSxfComment, flats[i].inSxfComment) << where;
            ASSERT_EQ(trees[i].params.size(), flats[i].params.size()) << where;
            for (size_t k = 0; k < trees[i].params.size(); ++k)
                ExpectSameValue(trees[i].params[k], flats[i].params[k], where + " " + std::to_string(k));
        }
    }
}

} // namespace

// The one-pass flat parse the P21 reader works on holds what the instance
// reader gives: strings with doubled quotes and escapes (decoded into the
// file's store), typed and nested parameters, references, enumerations,
// omitted and derived values, line numbers; on every prefix of the file the
// same instances or the same fault.
TEST(P21File, FlatParseHoldsWhatTheInstanceReaderGives) {
    const std::string text = Wrap(kTables + kBody +
                                  "#900=X('it''s','\\X2\\65E5672C\\X0\\','a\\\\b','\\S\\a',\n'two\nlines');\n"
                                  "#901=Y(LENGTH(2.5),((1,(2,3)),()),$,*,.T.,#1,-1.5E-3,+7);\n"
                                  "/* a comment */ #902=Z(());\n");
    ExpectSameParse(text, "whole");
    for (size_t n = 0; n < text.size(); n += 7)
        ExpectSameParse(std::string_view(text).substr(0, n), "prefix " + std::to_string(n));
    std::mt19937 g(7);
    for (int i = 0; i < 300; ++i) {
        std::string m = text;
        m[g() % m.size()] = "'()\\,;#$*=./X0 \n"[g() % 16];
        ExpectSameParse(m, "mutation " + std::to_string(i));
    }
    TSfcDocument doc;
    std::vector<TSfcIssue> issues;
    ASSERT_TRUE(ReadP21(text, doc, issues));
    ExpectSameParse(WriteP21(doc), "written");
}

// Tables of several megabytes, mapped apart from the heap and grown past
// what the file's size reserves for them (values two bytes each, short
// instances), hold what the instance reader gives; and a table grown by
// single values through the allocator keeps every one.
TEST(P21File, FlatParseOfALargeFileHoldsWhatTheInstanceReaderGives) {
    std::string data;
    for (int i = 1; i <= 6000; ++i) {
        data += "#" + std::to_string(i) + "=A(";
        for (int k = 0; k < 120; ++k)
            data += k % 40 == 7 ? "(#1,($,'s'))," : k % 3 ? "$," : std::to_string(k) + ",";
        data += "B(.T.));\n";
    }
    for (int i = 6001; i <= 300000; ++i)
        data += "#" + std::to_string(i) + "=C();\n";
    ExpectSameParse(Wrap(data), "large");

    std::vector<uint64_t, TStepTableAllocator<uint64_t>> grown;
    for (uint64_t i = 0; i < (uint64_t(3) << 20); ++i)
        grown.push_back(i * 0x9E3779B97F4A7C15ULL);
    bool same = grown.size() == (size_t(3) << 20);
    for (uint64_t i = 0; same && i < grown.size(); ++i)
        same = grown[i] == i * 0x9E3779B97F4A7C15ULL;
    EXPECT_TRUE(same);
}

} // namespace kel
