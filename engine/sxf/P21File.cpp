#include "engine/sxf/P21File.h"

#include "engine/sxf/StepFile.h"
#include "platform/sys/Codec.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <unordered_map>

namespace kel {

namespace {

// Names of the predefined colours, codes 1 to 16.
constexpr const char* kPreColours[kSxfPreColours] = {
    "black",    "red",   "green",  "blue",       "yellow",    "magenta",  "cyan",      "white",
    "deeppink", "brown", "orange", "lightgreen", "lightblue", "lavender", "lightgray", "darkgray"};

// The shared instance kinds that carry codes.
enum Shared : int { shLayer, shColour, shPreFont, shUserFont, shWidth, shTextFont, shCount };
constexpr const char* kGroupNames[shCount] = {"layer", "user_colour", "pre_defined_font", "user_defined_font",
                                              "width", "text_font"};
// The first code of each table and the highest code.
constexpr int32_t kBase[shCount] = {0, kSxfPreColours, 0, kSxfMaxPreLinetypes, 0, 0};
constexpr int32_t kMax[shCount] = {kSxfMaxLayers,   kSxfMaxColour, kSxfMaxPreLinetypes,
                                   kSxfMaxLinetype, kSxfMaxWidths, kSxfMaxFonts};

// Entity names and keywords compare case-blind in ASCII.
bool SameName(std::string_view a, std::string_view b) noexcept {
    if (a.size() != b.size())
        return false;
    if (a == b)
        return true;
    auto up = [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; };
    for (size_t i = 0; i < a.size(); ++i)
        if (up(a[i]) != up(b[i]))
            return false;
    return true;
}

// The entity of each feature kind.
constexpr const char* kEntities[kSxfFeatureKinds] = {"",
                                                     "LINE_FEATURE",
                                                     "CIRCLE_FEATURE",
                                                     "ARC_FEATURE",
                                                     "ELLIPSE_FEATURE",
                                                     "ELLIPSE_ARC_FEATURE",
                                                     "POLYLINE_FEATURE",
                                                     "TEXT_STRING_FEATURE",
                                                     "POINT_MARKER_FEATURE",
                                                     "SPLINE_FEATURE",
                                                     "EXTERNALLY_DEFINED_SYMBOL_FEATURE",
                                                     "LINEAR_DIM_FEATURE",
                                                     "ANGULAR_DIM_FEATURE",
                                                     "RADIUS_DIM_FEATURE",
                                                     "DIAMETER_DIM_FEATURE",
                                                     "LABEL_FEATURE",
                                                     "BALLOON_FEATURE",
                                                     "FILL_AREA_STYLE_HATCHING_FEATURE",
                                                     "EXTERNALLY_DEFINED_HATCH_FEATURE",
                                                     "FILL_AREA_STYLE_COLOUR_FEATURE",
                                                     "FILL_AREA_STYLE_TILES_FEATURE",
                                                     "SFIG_LOCATE_FEATURE"};

// The entities the reader looks for, numbered once per instance: the
// feature entities by their kind, then the others.
enum Name : uint8_t {
    nOther = 0,
    nCompositeCurve = kSxfFeatureKinds,
    nSubfig,
    nSheet,
    nGroupAssign,
    nGroup,
    nInvisibility,
    nPreColour,
    nColourRgb,
    nPreCurveFont,
    nCurveStyleFont,
    nCurveStyleFontPattern,
    nPreTextFont,
    nLayerAssign,
    nLengthMeasure,
    nStyleAssign,
    nCurveStyle,
    nStyledItem,
    nNames
};
constexpr const char* kOtherNames[nNames - nCompositeCurve] = {"COMPOSITE_CURVE",
                                                               "DRAUGHTING_SUBFIGURE_REPRESENTATION",
                                                               "DRAWING_SHEET_REVISION",
                                                               "APPLIED_GROUP_ASSIGNMENT",
                                                               "GROUP",
                                                               "INVISIBILITY",
                                                               "DRAUGHTING_PRE_DEFINED_COLOUR",
                                                               "COLOUR_RGB",
                                                               "DRAUGHTING_PRE_DEFINED_CURVE_FONT",
                                                               "CURVE_STYLE_FONT",
                                                               "CURVE_STYLE_FONT_PATTERN",
                                                               "DRAUGHTING_PRE_DEFINED_TEXT_FONT",
                                                               "PRESENTATION_LAYER_ASSIGNMENT",
                                                               "LENGTH_MEASURE_WITH_UNIT",
                                                               "PRESENTATION_STYLE_ASSIGNMENT",
                                                               "CURVE_STYLE",
                                                               "STYLED_ITEM"};
const char* NameText(Name n) noexcept {
    return n >= nCompositeCurve ? kOtherNames[n - nCompositeCurve] : kEntities[n];
}
Name NameOf(std::string_view entity) {
    static const std::unordered_map<std::string_view, Name> names = [] {
        std::unordered_map<std::string_view, Name> m;
        for (int n = fnLINE; n < nNames; ++n)
            if (n < kSxfFeatureKinds || n >= nCompositeCurve)
                m.emplace(NameText(Name(n)), Name(n));
        return m;
    }();
    auto it = names.find(entity);
    if (it != names.end())
        return it->second;
    if (entity.size() > 64)
        return nOther;
    char up[64];
    for (size_t i = 0; i < entity.size(); ++i)
        up[i] = entity[i] >= 'a' && entity[i] <= 'z' ? char(entity[i] - 'a' + 'A') : entity[i];
    it = names.find(std::string_view(up, entity.size()));
    return it != names.end() ? it->second : nOther;
}

// Where the style attributes of a kind lie: the colour, and for curves the
// line type and width that follow it.
struct StyleAt {
    int colour = -1, type = -1, width = -1;
};
StyleAt StyleOf(TFeatureType kind) {
    StyleAt s;
    const auto& attrs = SfcFeatureAttrs(kind);
    for (size_t i = 0; i < attrs.size(); ++i) {
        if (attrs[i] == TSfcAttr::Colour && s.colour < 0)
            s.colour = int(i);
        else if (attrs[i] == TSfcAttr::LineType && s.type < 0)
            s.type = int(i);
        else if (attrs[i] == TSfcAttr::Width && s.width < 0)
            s.width = int(i);
    }
    return s;
}

// A real as Part 21 writes it: a decimal point always, an upper-case E.
void AppendReal(std::string& out, std::string_view t) {
    const size_t e = t.find_first_of("eE");
    const std::string_view mant = t.substr(0, e);
    out += mant;
    if (mant.find('.') == std::string_view::npos)
        out += e == std::string_view::npos ? ".0" : ".";
    if (e != std::string_view::npos) {
        out += 'E';
        out += t.substr(e + 1);
    }
}

std::string Real(double v) {
    char buf[40];
    const auto r = std::to_chars(buf, buf + sizeof(buf), v);
    std::string s;
    AppendReal(s, std::string_view(buf, size_t(r.ptr - buf)));
    return s;
}

// "(a,b)" of attribute texts as a list, reals given their point.
std::string ListOf(std::string_view t, bool reals) {
    if (!reals)
        return std::string(t);
    std::string out = "(";
    t = t.substr(1, t.size() >= 2 ? t.size() - 2 : 0);
    size_t start = 0;
    while (start <= t.size() && !t.empty()) {
        const size_t comma = t.find(',', start);
        if (start)
            out += ',';
        AppendReal(out,
                   t.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
    return out + ")";
}

std::string Ref(int64_t id) {
    return "#" + std::to_string(id);
}

std::string TextOf(const char* t) {
    return std::string(t, strnlen(t, kSxfTextSize - 1));
}

// ---------------------------------------------------------------------------

class TP21Writer {
public:
    explicit TP21Writer(const TSfcDocument& doc) : FDoc(doc) {}

    std::string Run() {
        FW.Out().reserve(8192);
        FW.BeginFile();
        FW.Entity(0, "FILE_DESCRIPTION", {"('SCADEC level2 entity_mode')", "'2;1'"}, false);
        FW.Entity(0, "FILE_NAME",
                  {TStepWriter::Str(FDoc.fileName), TStepWriter::Str(FDoc.timeStamp),
                   "(" + TStepWriter::Str(FDoc.author) + ")", "(" + TStepWriter::Str(FDoc.organisation) + ")",
                   "'SCADEC_API_Ver3.10$$2.0'", TStepWriter::Str(FDoc.translator), "''"},
                  false);
        FW.Entity(0, "FILE_SCHEMA", {"('ASSOCIATIVE_DRAUGHTING')"}, false);
        FW.BeginData();
        Tables();
        for (const TSfcAssembly& a : FDoc.curves) {
            const std::vector<int64_t> items = Members(a);
            const int64_t cc = Emit("COMPOSITE_CURVE", {"''", RefList(items), ".U."});
            const int64_t st = Emit(
                "STYLED_ITEM",
                {"''", "(" + Ref(Style(a.curve.color, a.curve.type, a.curve.line_width)) + ")", Ref(cc)});
            if (a.curve.flag == 0)
                FHidden.push_back(st);
        }
        for (const TSfcAssembly& a : FDoc.sfigs) {
            const std::vector<int64_t> items = Members(a);
            Emit("DRAUGHTING_SUBFIGURE_REPRESENTATION",
                 {TStepWriter::Str(TextOf(a.sfig.name)), RefList(items), std::to_string(a.sfig.flag)});
        }
        for (const TSfcAssembly& a : FDoc.sheets) {
            const std::vector<int64_t> items = Members(a);
            const TSheet_Struct& s = a.sheet;
            Emit("DRAWING_SHEET_REVISION",
                 {TStepWriter::Str(TextOf(s.name)), RefList(items), std::to_string(s.SheetType),
                  std::to_string(s.orient), std::to_string(s.x), std::to_string(s.y)});
        }
        Layers();
        if (!FHidden.empty())
            Emit("INVISIBILITY", {RefList(FHidden)});
        FW.EndFile();
        return std::move(FW.Out());
    }

private:
    int64_t Emit(std::string_view name, const std::vector<std::string>& params) {
        FW.Entity(++FId, name, params, false);
        return FId;
    }
    static std::string RefList(const std::vector<int64_t>& ids) {
        std::string s = "(";
        for (size_t i = 0; i < ids.size(); ++i) {
            if (i)
                s += ',';
            s += Ref(ids[i]);
        }
        return s + ")";
    }
    void Group(int shared, const std::vector<int64_t>& items, int32_t code) {
        std::string name = kGroupNames[shared];
        if (code > 0)
            name += " " + std::to_string(code);
        const int64_t g = Emit("GROUP", {TStepWriter::Str(name), "''"});
        Emit("APPLIED_GROUP_ASSIGNMENT", {Ref(g), RefList(items)});
    }
    int64_t Unit() {
        if (!FUnit)
            FUnit = Emit("SI_UNIT", {".MILLI.", ".METRE."});
        return FUnit;
    }
    int64_t WidthInstance(double w) {
        const int64_t u = Unit();
        return Emit("LENGTH_MEASURE_WITH_UNIT", {"POSITIVE_LENGTH_MEASURE(" + Real(w) + ")", Ref(u)});
    }
    int64_t Pattern(const TUserdefined_Linetype_Struct& l) {
        std::vector<int64_t> pats;
        const int32_t n = std::clamp(l.segment, 0, 8);
        for (int32_t i = 0; i < n; i += 2)
            pats.push_back(Emit("CURVE_STYLE_FONT_PATTERN",
                                {Real(l.pitch[i]), i + 1 < n ? Real(l.pitch[i + 1]) : std::string("$")}));
        return Emit("CURVE_STYLE_FONT", {TStepWriter::Str(TextOf(l.name)), RefList(pats)});
    }

    void Tables() {
        std::vector<int64_t> ids;
        ids.clear();
        for (const TUserdefined_Colour_Struct& c : FDoc.userColours)
            ids.push_back(
                Emit("COLOUR_RGB", {"''", Real(c.red / 255.0), Real(c.green / 255.0), Real(c.blue / 255.0)}));
        Table(shColour, ids);
        ids.clear();
        for (const TPredefined_Linetype_Struct& l : FDoc.preLinetypes)
            ids.push_back(Emit("DRAUGHTING_PRE_DEFINED_CURVE_FONT", {TStepWriter::Str(TextOf(l.name))}));
        Table(shPreFont, ids);
        ids.clear();
        for (const TUserdefined_Linetype_Struct& l : FDoc.userLinetypes)
            ids.push_back(Pattern(l));
        Table(shUserFont, ids);
        ids.clear();
        for (double w : FDoc.widths)
            ids.push_back(WidthInstance(w));
        Table(shWidth, ids);
        ids.clear();
        for (const TText_Font_Struct& f : FDoc.fonts)
            ids.push_back(Emit("DRAUGHTING_PRE_DEFINED_TEXT_FONT", {TStepWriter::Str(TextOf(f.name))}));
        Table(shTextFont, ids);
    }
    void Table(int shared, const std::vector<int64_t>& ids) {
        for (size_t i = 0; i < ids.size(); ++i)
            FCodes[shared][kBase[shared] + int32_t(i) + 1] = ids[i];
        if (!ids.empty())
            Group(shared, ids, 0);
    }

    // The instance of a code, written with its own group when no table
    // declares it.
    int64_t Code(int shared, int32_t code) {
        auto& map = FCodes[shared];
        const auto it = map.find(code);
        if (it != map.end())
            return it->second;
        int64_t id = 0;
        switch (shared) {
        case shColour:
            if (code >= 1 && code <= kSxfPreColours) {
                id = Emit("DRAUGHTING_PRE_DEFINED_COLOUR", {TStepWriter::Str(kPreColours[code - 1])});
                map[code] = id;
                return id;
            }
            id = Emit("COLOUR_RGB", {"''", "0.0", "0.0", "0.0"});
            break;
        case shPreFont:
            id = Emit("DRAUGHTING_PRE_DEFINED_CURVE_FONT", {"''"});
            break;
        case shUserFont:
            id = Emit("CURVE_STYLE_FONT", {"''", "()"});
            break;
        case shWidth:
            id = WidthInstance(1.0);
            break;
        case shTextFont:
            id = Emit("DRAUGHTING_PRE_DEFINED_TEXT_FONT", {"''"});
            break;
        default:
            break;
        }
        map[code] = id;
        Group(shared, {id}, code);
        return id;
    }
    int64_t LineType(int32_t code) {
        return Code(code <= kSxfMaxPreLinetypes ? shPreFont : shUserFont, code);
    }

    // The presentation style of a colour with a line type and width (0 for
    // none), written once.
    int64_t Style(int32_t colour, int32_t type, int32_t width) {
        const int64_t key = (int64_t(colour) << 32) | (int64_t(type) << 16) | width;
        const auto it = FStyles.find(key);
        if (it != FStyles.end())
            return it->second;
        const std::string c = Ref(Code(shColour, colour));
        const std::string t = type > 0 ? Ref(LineType(type)) : "$";
        const std::string w = width > 0 ? Ref(Code(shWidth, width)) : "$";
        const int64_t cs = Emit("CURVE_STYLE", {"''", t, w, c});
        const int64_t psa = Emit("PRESENTATION_STYLE_ASSIGNMENT", {"(" + Ref(cs) + ")"});
        FStyles[key] = psa;
        return psa;
    }

    std::vector<int64_t> Members(const TSfcAssembly& a) {
        std::vector<int64_t> ids;
        ids.reserve(a.features.size());
        for (const TSfcFeature& f : a.features)
            ids.push_back(Feature(f.kind, f.record));
        return ids;
    }

    int64_t Feature(TFeatureType kind, const void* rec) {
        SfcFeatureTexts(kind, rec, FTexts);
        const auto& attrs = SfcFeatureAttrs(kind);
        const StyleAt s = StyleOf(kind);
        auto code = [&](int i) {
            return i < 0 ? 0 : int32_t(std::strtol(FTexts[size_t(i)].c_str(), nullptr, 10));
        };
        const int64_t style = s.colour >= 0 ? Style(code(s.colour), code(s.type), code(s.width)) : 0;
        int32_t layer = 0;
        FParams.clear();
        for (size_t i = 0; i < attrs.size() && i < FTexts.size(); ++i) {
            const std::string& t = FTexts[i];
            if (int(i) == s.colour || int(i) == s.type || int(i) == s.width)
                continue;
            switch (attrs[i]) {
            case TSfcAttr::Layer:
                layer = code(int(i));
                break;
            case TSfcAttr::Int:
            case TSfcAttr::Code:
            case TSfcAttr::IntList:
                FParams.push_back(t);
                break;
            case TSfcAttr::Real: {
                std::string r;
                AppendReal(r, t);
                FParams.push_back(std::move(r));
                break;
            }
            case TSfcAttr::RealList:
                FParams.push_back(ListOf(t, true));
                break;
            case TSfcAttr::Text:
                FParams.push_back(TStepWriter::Str(t));
                break;
            case TSfcAttr::Font: {
                const int32_t f = code(int(i));
                FParams.push_back(f > 0 ? Ref(Code(shTextFont, f)) : "$");
                break;
            }
            case TSfcAttr::Colour:
            case TSfcAttr::LineType:
            case TSfcAttr::Width:
                FParams.push_back(t); // a second code of its kind stays a number
                break;
            }
        }
        const int64_t g = Emit(kEntities[kind], FParams);
        const int64_t item = Emit("STYLED_ITEM", {"''", style ? "(" + Ref(style) + ")" : "()", Ref(g)});
        if (layer >= 1 && layer <= kSxfMaxLayers)
            FLayerItems[size_t(layer)].push_back(item);
        return item;
    }

    void Layers() {
        std::vector<int64_t> table;
        for (size_t i = 0; i < FDoc.layers.size(); ++i) {
            const TLayer_Struct& l = FDoc.layers[i];
            const int64_t id = Emit("PRESENTATION_LAYER_ASSIGNMENT",
                                    {TStepWriter::Str(TextOf(l.name)), "''", RefList(FLayerItems[i + 1])});
            table.push_back(id);
            if (l.lflag == 0)
                FHidden.push_back(id);
        }
        if (!table.empty())
            Group(shLayer, table, 0);
        for (size_t code = FDoc.layers.size() + 1; code <= size_t(kSxfMaxLayers); ++code) {
            if (FLayerItems[code].empty())
                continue;
            const int64_t id =
                Emit("PRESENTATION_LAYER_ASSIGNMENT", {"''", "''", RefList(FLayerItems[code])});
            Group(shLayer, {id}, int32_t(code));
        }
    }

    const TSfcDocument& FDoc;
    TStepWriter FW;
    int64_t FId = 0;
    int64_t FUnit = 0;
    std::unordered_map<int32_t, int64_t> FCodes[shCount];
    std::unordered_map<int64_t, int64_t> FStyles;
    std::vector<int64_t> FLayerItems[kSxfMaxLayers + 1];
    std::vector<int64_t> FHidden;
    std::vector<std::string> FTexts, FParams;
};

// ---------------------------------------------------------------------------

class TP21Reader {
public:
    TP21Reader(TSfcDocument& doc, std::vector<TSfcIssue>& issues) : FDoc(doc), FIssues(issues) {}

    bool Run(std::string_view bytes) {
        if (!Parse(bytes))
            return false;
        Groups();
        Hidden();
        Tables();
        LayerItems();
        for (size_t i = 0; i < FData.size(); ++i) {
            const TStepItem& inst = FData[i];
            if (Is(inst, nCompositeCurve))
                Curve(inst);
            else if (Is(inst, nSubfig))
                Sfig(inst);
            else if (Is(inst, nSheet))
                Sheet(inst);
        }
        return true;
    }

private:
    // ---- messages
    void Issue(int32_t code, const TStepItem* inst, const std::string& why) {
        TSfcIssue i;
        i.code = code;
        i.line = inst ? inst->line : 0;
        std::string text =
            inst ? "#" + std::to_string(inst->id) + " " + std::string(inst->name) + ": " + why : why;
        i.text = ToAnsi(text).bytes();
        FIssues.push_back(std::move(i));
    }
    bool Fail(const TStepItem& inst, const std::string& why) {
        Issue(sfcErrFeature, &inst, why);
        return false;
    }

    // ---- parsing
    bool Parse(std::string_view bytes) {
        if (!FFile.Parse(bytes)) {
            Issue(sfcErrSyntax, nullptr, FFile.Error());
            return false;
        }
        bool schema = false, foreign = false;
        for (const TStepItem& h : FFile.Header)
            Header(h, schema, foreign);
        for (const TStepItem& d : FFile.Data)
            if (d.inSxfComment) {
                Issue(sfcErrSyntax, nullptr, "SFC形式のファイルです(" + std::to_string(d.line) + "行)");
                return false;
            }
        if (!schema || foreign) {
            Issue(sfcErrSyntax, nullptr, "スキーマがASSOCIATIVE_DRAUGHTINGではありません");
            return false;
        }
        // Numbers as written are dense: a flat table from number to
        // position, or a hash map when they are spread.
        int64_t maxId = 0;
        for (const TStepItem& d : FData)
            maxId = std::max(maxId, d.id);
        FDense = maxId <= int64_t(FData.size()) * 4 + 1024;
        if (FDense)
            FFlat.assign(size_t(maxId) + 1, 0);
        else
            FIndex.reserve(FData.size());
        for (size_t i = 0; i < FData.size(); ++i) {
            const bool fresh =
                FDense ? FFlat[size_t(FData[i].id)] == 0 : FIndex.emplace(FData[i].id, uint32_t(i)).second;
            if (!fresh) {
                Issue(sfcErrSyntax, &FData[i], "インスタンス番号が重複しています");
                return false;
            }
            if (FDense)
                FFlat[size_t(FData[i].id)] = uint32_t(i) + 1;
        }
        FNameAt.resize(FData.size());
        for (size_t i = 0; i < FData.size(); ++i)
            FNameAt[i] = NameOf(FData[i].name);
        FLayerAt.assign(FData.size(), 0);
        FStyleAt.assign(FData.size(), TStyleCodes{});
        FHiddenAt.assign(FData.size(), 0);
        FUsedAt.assign(FData.size(), 0);
        return true;
    }
    void Header(const TStepItem& inst, bool& schema, bool& foreign) {
        auto str = [&](size_t i) -> std::string {
            if (i >= inst.params.size())
                return {};
            const TStepVal& v = inst.params[i];
            if (v.kind == TStepValue::String)
                return std::string(v.text);
            if (v.kind == TStepValue::List && !v.items().empty() && v.items()[0].kind == TStepValue::String)
                return std::string(v.items()[0].text);
            return {};
        };
        if (SameName(inst.name, "FILE_NAME")) {
            FDoc.fileName = str(0);
            FDoc.timeStamp = str(1);
            FDoc.author = str(2);
            FDoc.organisation = str(3);
            FDoc.translator = str(5);
        } else if (SameName(inst.name, "FILE_SCHEMA")) {
            if (inst.params.size() != 1 || inst.params[0].kind != TStepValue::List) {
                foreign = true;
                return;
            }
            for (const TStepVal& v : inst.params[0].items()) {
                if (v.kind == TStepValue::String && SameName(v.text, "ASSOCIATIVE_DRAUGHTING"))
                    schema = true;
                else
                    foreign = true;
            }
        }
    }

    // ---- lookups
    const TStepItem* Get(int64_t id) const {
        if (FDense) {
            if (id < 0 || size_t(id) >= FFlat.size() || !FFlat[size_t(id)])
                return nullptr;
            return &FData[FFlat[size_t(id)] - 1];
        }
        const auto it = FIndex.find(id);
        return it == FIndex.end() ? nullptr : &FData[it->second];
    }
    size_t At(const TStepItem& inst) const { return size_t(&inst - FData.data()); }
    bool Is(const TStepItem& inst, Name n) const { return FNameAt[At(inst)] == n; }
    size_t At(int64_t id) const { return At(*Get(id)); }
    static int64_t RefId(const TStepVal& v) {
        if (v.kind != TStepValue::Ref)
            return -1;
        if (v.count)
            return int64_t(v.count) - 1;
        int64_t id = 0;
        const auto r = std::from_chars(v.text.data(), v.text.data() + v.text.size(), id);
        return r.ec == std::errc() ? id : -1;
    }
    // The instance a parameter refers to, of the entity named (any when
    // null); a message when it is not there.
    const TStepItem* Follow(const TStepItem& from, const TStepVal& v, Name entity) {
        const int64_t id = RefId(v);
        if (id < 0) {
            Fail(from, "参照ではありません");
            return nullptr;
        }
        const TStepItem* to = Get(id);
        if (!to) {
            Fail(from, "#" + std::to_string(id) + " がありません");
            return nullptr;
        }
        if (entity != nOther && !Is(*to, entity)) {
            Fail(from, "#" + std::to_string(id) + " が" + NameText(entity) + "ではありません");
            return nullptr;
        }
        return to;
    }
    static bool IsText(const TStepVal& v) { return v.kind == TStepValue::String; }
    bool Shape(const TStepItem& inst, size_t n) {
        if (inst.params.size() != n)
            return Fail(inst, "パラメータの数が違います");
        return true;
    }
    static bool IsInt(const TStepVal& v) {
        return v.kind == TStepValue::Number && v.text.find_first_of(".eE") == std::string::npos;
    }
    bool Int(const TStepItem& inst, const TStepVal& v, int32_t lo, int32_t hi, int32_t& out) {
        int64_t x = 0;
        std::string_view t = v.text;
        if (!t.empty() && t[0] == '+')
            t.remove_prefix(1);
        const auto r = std::from_chars(t.data(), t.data() + t.size(), x);
        if (!IsInt(v) || r.ec != std::errc() || r.ptr != t.data() + t.size())
            return Fail(inst, "整数ではありません");
        if (x < lo || x > hi) {
            Issue(sfcErrRange, &inst, "値が範囲外です(" + std::string(v.text) + ")");
            return false;
        }
        out = int32_t(x);
        return true;
    }
    bool Double(const TStepItem& inst, const TStepVal& v, double& out) {
        if (v.kind != TStepValue::Number)
            return Fail(inst, "実数ではありません");
        std::string_view t = v.text;
        if (!t.empty() && t[0] == '+')
            t.remove_prefix(1);
        const auto r = std::from_chars(t.data(), t.data() + t.size(), out, std::chars_format::general);
        if (r.ec != std::errc() || r.ptr != t.data() + t.size() || !std::isfinite(out))
            return Fail(inst, "実数ではありません");
        return true;
    }
    bool Text(const TStepItem& inst, const TStepVal& v, char* dest) {
        if (!IsText(v))
            return Fail(inst, "文字列ではありません");
        if (v.text.size() > kSxfTextSize - 1) {
            Issue(sfcErrText, &inst, "文字列が256バイトを超えています");
            return false;
        }
        SetSxfText(dest, v.text);
        return true;
    }

    // ---- codes
    void Groups() {
        for (const TStepItem& a : FData) {
            if (!Is(a, nGroupAssign))
                continue;
            if (!Shape(a, 2) || a.params[1].kind != TStepValue::List)
                continue;
            const TStepItem* g = Follow(a, a.params[0], nGroup);
            if (!g)
                continue;
            if (g->params.empty() || !IsText(g->params[0])) {
                Fail(*g, "グループ名がありません");
                continue;
            }
            const std::string_view name = g->params[0].text;
            int shared = -1;
            int32_t code = 0;
            for (int s = 0; s < shCount && shared < 0; ++s) {
                const std::string_view n = kGroupNames[s];
                if (name == n) {
                    shared = s;
                } else if (name.size() > n.size() + 1 && name.compare(0, n.size(), n) == 0 &&
                           name[n.size()] == ' ') {
                    const char* b = name.data() + n.size() + 1;
                    const char* e = name.data() + name.size();
                    const auto r = std::from_chars(b, e, code);
                    if (r.ec != std::errc() || r.ptr != e || code <= kBase[s] || code > kMax[s]) {
                        Issue(sfcErrRange, g, "コードが範囲外です");
                        shared = -2;
                    } else {
                        shared = s;
                    }
                }
            }
            if (shared < 0)
                continue; // a group of another meaning
            const auto& items = a.params[1].items();
            if (code > 0 && items.size() != 1) {
                Fail(a, "コードのグループに要素が1つではありません");
                continue;
            }
            if (code == 0) {
                if (!FTables[shared].empty()) {
                    Fail(a, "表が重複しています");
                    continue;
                }
                if (items.size() > size_t(kMax[shared] - kBase[shared])) {
                    Issue(sfcErrTableFull, &a, "表が一杯です");
                    continue;
                }
            }
            for (size_t i = 0; i < items.size(); ++i) {
                const int64_t id = RefId(items[i]);
                if (id < 0 || !Get(id)) {
                    Fail(a, "参照先がありません");
                    continue;
                }
                const int32_t c = code > 0 ? code : kBase[shared] + int32_t(i) + 1;
                if (!FCodes[shared].emplace(id, c).second) {
                    Fail(a, "#" + std::to_string(id) + " に二つのコードがあります");
                    continue;
                }
                if (code == 0)
                    FTables[shared].push_back(id);
            }
        }
    }
    void Hidden() {
        for (const TStepItem& inst : FData) {
            if (!Is(inst, nInvisibility))
                continue;
            if (!Shape(inst, 1) || inst.params[0].kind != TStepValue::List)
                continue;
            for (const TStepVal& v : inst.params[0].items()) {
                const int64_t id = RefId(v);
                if (id < 0 || !Get(id))
                    Fail(inst, "参照先がありません");
                else
                    FHiddenAt[At(id)] = 1;
            }
        }
    }
    // The code of a shared instance; 0 (and a message) when it has none.
    int32_t CodeOf(const TStepItem& from, const TStepVal& v, int shared) {
        const int64_t id = RefId(v);
        const TStepItem* to = id < 0 ? nullptr : Get(id);
        if (!to) {
            Fail(from, "参照先がありません");
            return 0;
        }
        if (shared == shColour && Is(*to, nPreColour)) {
            if (to->params.size() == 1 && IsText(to->params[0]))
                for (int32_t c = 0; c < kSxfPreColours; ++c)
                    if (SameName(to->params[0].text, kPreColours[c]))
                        return c + 1;
            Fail(*to, "既定義色ではありません");
            return 0;
        }
        const int kinds[2] = {shared, shared == shPreFont ? shUserFont : -1};
        for (int k : kinds) {
            if (k < 0)
                continue;
            const auto it = FCodes[k].find(id);
            if (it != FCodes[k].end())
                return it->second;
        }
        Fail(from, "#" + std::to_string(id) + " にコードがありません");
        return 0;
    }

    // ---- tables
    void Tables() {
        for (int64_t id : FTables[shColour]) {
            const TStepItem& c = *Get(id);
            TUserdefined_Colour_Struct rgb{};
            int32_t* parts[3] = {&rgb.red, &rgb.green, &rgb.blue};
            bool ok = Is(c, nColourRgb) ? Shape(c, 4) : Fail(c, "COLOUR_RGBではありません");
            for (int i = 0; ok && i < 3; ++i) {
                double v = 0;
                ok = Double(c, c.params[size_t(i) + 1], v);
                const double scaled = std::round(v * 255);
                if (ok && (scaled < 0 || scaled > 255 || std::fabs(v * 255 - scaled) > 1e-6)) {
                    Issue(sfcErrRange, &c, "色の値が範囲外です");
                    ok = false;
                }
                if (ok)
                    *parts[i] = int32_t(scaled);
            }
            if (ok)
                FDoc.userColours.push_back(rgb);
        }
        for (int64_t id : FTables[shPreFont]) {
            const TStepItem& f = *Get(id);
            TPredefined_Linetype_Struct l{};
            if (!Is(f, nPreCurveFont))
                Fail(f, "既定義線種ではありません");
            else if (Shape(f, 1) && Text(f, f.params[0], l.name))
                FDoc.preLinetypes.push_back(l);
        }
        for (int64_t id : FTables[shUserFont]) {
            const TStepItem& f = *Get(id);
            TUserdefined_Linetype_Struct l{};
            if (!Is(f, nCurveStyleFont)) {
                Fail(f, "ユーザ定義線種ではありません");
                continue;
            }
            if (!Shape(f, 2) || !Text(f, f.params[0], l.name))
                continue;
            bool ok = f.params[1].kind == TStepValue::List || Fail(f, "パターンがリストではありません");
            const auto& pats = f.params[1].items();
            if (ok && (pats.empty() || pats.size() > 4)) {
                Issue(sfcErrRange, &f, "ピッチの個数が範囲外です");
                ok = false;
            }
            for (size_t i = 0; ok && i < pats.size(); ++i) {
                const TStepItem* p = Follow(f, pats[i], nCurveStyleFontPattern);
                ok = p && Shape(*p, 2) && Double(*p, p->params[0], l.pitch[l.segment++]);
                if (ok && p->params[1].kind == TStepValue::Null) {
                    if (i + 1 != pats.size())
                        ok = Fail(*p, "見えない長さがありません");
                } else if (ok) {
                    ok = Double(*p, p->params[1], l.pitch[l.segment++]);
                }
            }
            if (ok)
                FDoc.userLinetypes.push_back(l);
        }
        for (int64_t id : FTables[shWidth]) {
            const TStepItem& w = *Get(id);
            double v = 0;
            if (Width(w, v))
                FDoc.widths.push_back(v);
        }
        for (int64_t id : FTables[shTextFont]) {
            const TStepItem& f = *Get(id);
            TText_Font_Struct t{};
            if (!Is(f, nPreTextFont))
                Fail(f, "文字フォントではありません");
            else if (Shape(f, 1) && Text(f, f.params[0], t.name))
                FDoc.fonts.push_back(t);
        }
        for (int64_t id : FTables[shLayer]) {
            const TStepItem& l = *Get(id);
            TLayer_Struct layer{};
            if (!Is(l, nLayerAssign))
                Fail(l, "レイヤではありません");
            else if (Shape(l, 3) && Text(l, l.params[0], layer.name)) {
                layer.lflag = FHiddenAt[At(id)] ? 0 : 1;
                FDoc.layers.push_back(layer);
            }
        }
    }
    bool Width(const TStepItem& w, double& v) {
        if (!Is(w, nLengthMeasure))
            return Fail(w, "線幅ではありません");
        if (!Shape(w, 2))
            return false;
        const TStepVal& m = w.params[0];
        const TStepVal* value = &m;
        if (m.kind == TStepValue::List && !m.text.empty() && m.items().size() == 1)
            value = &m.items()[0];
        if (!Double(w, *value, v))
            return false;
        if (!(v > 0)) {
            Issue(sfcErrRange, &w, "線幅が正ではありません");
            return false;
        }
        return true;
    }

    void LayerItems() {
        for (const TStepItem& l : FData) {
            if (!Is(l, nLayerAssign))
                continue;
            const auto it = FCodes[shLayer].find(l.id);
            if (it == FCodes[shLayer].end())
                continue;
            if (!Shape(l, 3) || l.params[2].kind != TStepValue::List)
                continue;
            for (const TStepVal& v : l.params[2].items()) {
                const int64_t id = RefId(v);
                if (id < 0 || !Get(id))
                    Fail(l, "参照先がありません");
                else if (FLayerAt[At(id)])
                    Fail(l, "#" + std::to_string(id) + " が二つのレイヤにあります");
                else
                    FLayerAt[At(id)] = it->second;
            }
        }
    }

    // ---- assemblies
    // The style codes of a styled item's one curve style (type and width 0
    // where the style has none).
    bool StyleCodes(const TStepItem& item, int32_t& colour, int32_t& type, int32_t& width) {
        const TStepVal& styles = item.params[1];
        if (styles.kind != TStepValue::List || styles.items().size() != 1)
            return Fail(item, "スタイルがありません");
        const TStepItem* psa = Follow(item, styles.items()[0], nStyleAssign);
        if (!psa)
            return false;
        // A style assignment shared by many items is resolved once; one that
        // does not resolve is looked at again, its messages with it.
        TStyleCodes& known = FStyleAt[At(*psa)];
        if (known.ok) {
            colour = known.colour;
            type = known.type;
            width = known.width;
            return true;
        }
        if (!Shape(*psa, 1))
            return false;
        if (psa->params[0].kind != TStepValue::List || psa->params[0].items().size() != 1)
            return Fail(*psa, "スタイルがありません");
        const TStepItem* cs = Follow(*psa, psa->params[0].items()[0], nCurveStyle);
        if (!cs || !Shape(*cs, 4))
            return false;
        colour = CodeOf(*cs, cs->params[3], shColour);
        type = cs->params[1].kind == TStepValue::Null ? 0 : CodeOf(*cs, cs->params[1], shPreFont);
        width = cs->params[2].kind == TStepValue::Null ? 0 : CodeOf(*cs, cs->params[2], shWidth);
        const bool ok = colour > 0 && (cs->params[1].kind == TStepValue::Null || type > 0) &&
                        (cs->params[2].kind == TStepValue::Null || width > 0);
        if (ok)
            known = {colour, type, width, true};
        return ok;
    }

    // The features listed by an assembly, into a.
    void Members(const TStepItem& owner, const TStepVal& list, TSfcAssembly& a) {
        if (list.kind != TStepValue::List) {
            Fail(owner, "要素のリストがありません");
            return;
        }
        for (const TStepVal& v : list.items()) {
            const TStepItem* item = Follow(owner, v, nStyledItem);
            if (!item)
                continue;
            uint8_t& used = FUsedAt[At(*item)];
            if (used) {
                Fail(*item, "二度使われています");
                continue;
            }
            used = 1;
            TFeatureType kind = fnNone;
            if (void* rec = Feature(*item, kind)) {
                try {
                    a.features.push_back({kind, rec});
                } catch (...) {
                    FreeSxfFeatureKind(kind, rec);
                    throw;
                }
            }
        }
    }

    void* Feature(const TStepItem& item, TFeatureType& kind) {
        if (!Shape(item, 3))
            return nullptr;
        const TStepItem* g = Follow(item, item.params[2], nOther);
        if (!g)
            return nullptr;
        kind = FNameAt[At(*g)] < kSxfFeatureKinds ? TFeatureType(FNameAt[At(*g)]) : fnNone;
        if (kind == fnNone) {
            Fail(*g, "要素ではありません");
            return nullptr;
        }
        const auto& attrs = SfcFeatureAttrs(kind);
        const StyleAt s = StyleOf(kind);
        int32_t colour = 0, type = 0, width = 0;
        if (s.colour >= 0) {
            if (!StyleCodes(item, colour, type, width))
                return nullptr;
            if ((s.type >= 0) != (type > 0) || (s.width >= 0) != (width > 0)) {
                Fail(item, "スタイルが要素と合いません");
                return nullptr;
            }
        }
        const int32_t layer = FLayerAt[At(item)];
        if (layer == 0) {
            Fail(item, "レイヤがありません");
            return nullptr;
        }
        size_t expected = 0;
        for (size_t i = 0; i < attrs.size(); ++i)
            if (attrs[i] != TSfcAttr::Layer && int(i) != s.colour && int(i) != s.type && int(i) != s.width)
                ++expected;
        if (g->params.size() != expected) {
            Fail(*g, "パラメータの数が違います");
            return nullptr;
        }
        // The attribute texts: views of the file's own texts, or texts made
        // here (codes, lists) in buffers kept from feature to feature.
        FOwned.resize(std::max(FOwned.size(), attrs.size()));
        FViews.resize(attrs.size());
        size_t p = 0;
        for (size_t i = 0; i < attrs.size(); ++i) {
            std::string& t = FOwned[i];
            std::string_view& view = FViews[i];
            view = {};
            if (attrs[i] == TSfcAttr::Layer) {
                t = std::to_string(layer);
                view = t;
                continue;
            }
            if (int(i) == s.colour || int(i) == s.type || int(i) == s.width) {
                t = std::to_string(int(i) == s.colour ? colour : int(i) == s.type ? type : width);
                view = t;
                continue;
            }
            const TStepVal& v = g->params[p++];
            bool ok = true;
            switch (attrs[i]) {
            case TSfcAttr::Text:
                ok = IsText(v);
                view = v.text;
                break;
            case TSfcAttr::RealList:
            case TSfcAttr::IntList:
                ok = v.kind == TStepValue::List && v.text.empty();
                t = "(";
                for (size_t j = 0; ok && j < v.items().size(); ++j) {
                    ok = v.items()[j].kind == TStepValue::Number &&
                         (attrs[i] == TSfcAttr::RealList || IsInt(v.items()[j]));
                    if (j)
                        t += ',';
                    t += v.items()[j].text;
                }
                t += ')';
                view = t;
                break;
            case TSfcAttr::Font:
                if (v.kind == TStepValue::Null) {
                    t = "0";
                } else {
                    const int32_t f = CodeOf(*g, v, shTextFont);
                    if (f <= 0)
                        return nullptr;
                    t = std::to_string(f);
                }
                view = t;
                break;
            case TSfcAttr::Real:
                ok = v.kind == TStepValue::Number;
                view = v.text;
                break;
            default:
                ok = IsInt(v);
                view = v.text;
                break;
            }
            if (!ok) {
                Fail(*g, std::to_string(p) + "番目のパラメータの型が違います");
                return nullptr;
            }
        }
        return SfcFeatureFromViews(kind, FViews, g->id, g->name, g->line, FIssues);
    }

    void Curve(const TStepItem& cc) {
        if (!Shape(cc, 3))
            return;
        // The styled item over the curve carries its style and visibility.
        if (FCurveStyle.empty())
            for (const TStepItem& s : FData)
                if (Is(s, nStyledItem) && s.params.size() == 3) {
                    const int64_t target = RefId(s.params[2]);
                    if (target >= 0)
                        FCurveStyle.emplace(target, &s);
                }
        const auto it = FCurveStyle.find(cc.id);
        if (it == FCurveStyle.end()) {
            Fail(cc, "スタイルがありません");
            return;
        }
        TSfcAssembly a;
        a.kind = sxfAsmCurve;
        int32_t colour = 0, type = 0, width = 0;
        if (!StyleCodes(*it->second, colour, type, width))
            return;
        if (type <= 0 || width <= 0) {
            Fail(*it->second, "線種か線幅がありません");
            return;
        }
        a.curve = {colour, type, width, FHiddenAt[At(*it->second)] ? 0 : 1};
        Members(cc, cc.params[1], a);
        FDoc.curves.push_back(std::move(a));
    }
    void Sfig(const TStepItem& s) {
        TSfcAssembly a;
        a.kind = sxfAsmSfig;
        if (!Shape(s, 3) || !Text(s, s.params[0], a.sfig.name) || !Int(s, s.params[2], 1, 4, a.sfig.flag))
            return;
        Members(s, s.params[1], a);
        FDoc.sfigs.push_back(std::move(a));
    }
    void Sheet(const TStepItem& s) {
        TSfcAssembly a;
        a.kind = sxfAsmSheet;
        TSheet_Struct& h = a.sheet;
        constexpr int32_t kI32Max = 2147483647;
        if (!Shape(s, 6) || !Text(s, s.params[0], h.name) || !Int(s, s.params[2], 0, 9, h.SheetType) ||
            !Int(s, s.params[3], 0, 1, h.orient) || !Int(s, s.params[4], 0, kI32Max, h.x) ||
            !Int(s, s.params[5], 0, kI32Max, h.y))
            return;
        Members(s, s.params[1], a);
        FDoc.sheets.push_back(std::move(a));
    }

    TSfcDocument& FDoc;
    std::vector<TSfcIssue>& FIssues;
    TStepFile FFile;
    const std::vector<TStepItem>& FData = FFile.Data;
    std::unordered_map<int64_t, uint32_t> FIndex;
    std::unordered_map<int64_t, int32_t> FCodes[shCount];
    std::vector<int64_t> FTables[shCount];
    bool FDense = false;
    std::vector<uint32_t> FFlat;             // number -> position + 1
    std::vector<int32_t> FLayerAt;           // by position: layer code of a listed item
    std::vector<uint8_t> FHiddenAt, FUsedAt; // by position
    std::vector<Name> FNameAt;               // by position
    struct TStyleCodes {
        int32_t colour = 0, type = 0, width = 0;
        bool ok = false;
    };
    std::vector<TStyleCodes> FStyleAt; // by position: a resolved style assignment
    std::unordered_map<int64_t, const TStepItem*> FCurveStyle;
    std::vector<std::string> FOwned;
    std::vector<std::string_view> FViews;
};

} // namespace

bool ReadP21(std::string_view bytes, TSfcDocument& doc, std::vector<TSfcIssue>& issues) {
    doc.Clear();
    try {
        TP21Reader reader(doc, issues);
        if (reader.Run(bytes))
            return true;
    } catch (...) {
        doc.Clear();
        throw;
    }
    doc.Clear();
    return false;
}

std::string WriteP21(const TSfcDocument& doc) {
    return TP21Writer(doc).Run();
}

} // namespace kel
