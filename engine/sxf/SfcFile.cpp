#include "engine/sxf/SfcFile.h"

#include "engine/sxf/StepFile.h"
#include "platform/sys/Codec.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace kel {

namespace {

bool EqualsAscii(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// ---------------------------------------------------------------------------
// Attribute schema of the feature records: one entry per attribute in file
// order, naming where it lies in the record and what it may hold.

enum class FK : uint8_t {
    I32,  // any Int32
    Code, // Int32 within lo..hi
    F64,
    Text,     // 257-byte text
    Verts,    // count at off, x pointer at aux1, y pointer at aux2: three attributes
    Ids,      // count at off, pointer at aux1: two attributes
    TextPart, // the 64-byte text part: nine attributes
};

struct FieldDef {
    FK kind;
    uint16_t off;
    int32_t lo = 0, hi = 0;
    uint16_t aux1 = 0, aux2 = 0;
};

constexpr int32_t kI32Max = 2147483647;

constexpr FieldDef Layer() {
    return {FK::Code, 0, 1, kSxfMaxLayers};
}
constexpr FieldDef Colour(uint16_t off) {
    return {FK::Code, off, 1, kSxfMaxColour};
}
constexpr FieldDef I(uint16_t off) {
    return {FK::I32, off};
}
constexpr FieldDef D(uint16_t off) {
    return {FK::F64, off};
}
constexpr FieldDef T(uint16_t off) {
    return {FK::Text, off};
}
constexpr FieldDef Font(uint16_t off, int32_t lo) {
    return {FK::Code, off, lo, kSxfMaxFonts};
}
constexpr FieldDef Part(uint16_t off) {
    return {FK::TextPart, off};
}
constexpr FieldDef Verts(uint16_t count, uint16_t x, uint16_t y) {
    return {FK::Verts, count, 0, 0, x, y};
}
constexpr FieldDef Ids(uint16_t count, uint16_t p) {
    return {FK::Ids, count, 0, 0, p, 0};
}

// Layer, colour, line type, line width.
#define KEL_SFC_HEADER                                                                                       \
    Layer(), Colour(4), FieldDef{FK::Code, 8, 1, kSxfMaxLinetype}, FieldDef {                                \
        FK::Code, 12, 1, kSxfMaxWidths                                                                       \
    }

// A projection line (flag, six Doubles) and a terminator (two codes, three Doubles).
#define KEL_SFC_PROJ(o) I(o), D(o + 8), D(o + 16), D(o + 24), D(o + 32), D(o + 40), D(o + 48)
#define KEL_SFC_ARROW(o) I(o), I(o + 4), D(o + 8), D(o + 16), D(o + 24)

struct KindDef {
    const char* entity;
    std::vector<FieldDef> fields;
};

const std::vector<KindDef>& Kinds() {
    static const std::vector<KindDef> kinds = {
        {"", {}},
        {"line_feature", {KEL_SFC_HEADER, D(16), D(24), D(32), D(40)}},
        {"circle_feature", {KEL_SFC_HEADER, D(16), D(24), D(32)}},
        {"arc_feature", {KEL_SFC_HEADER, D(16), D(24), D(32), I(40), D(48), D(56)}},
        {"ellipse_feature", {KEL_SFC_HEADER, D(16), D(24), D(32), D(40), D(48)}},
        {"ellipse_arc_feature", {KEL_SFC_HEADER, D(16), D(24), D(32), D(40), I(48), D(56), D(64), D(72)}},
        {"polyline_feature", {KEL_SFC_HEADER, Verts(16, 24, 32)}},
        {"text_string_feature", {Layer(), Colour(4), Font(8, 1), T(12), Part(272)}},
        {"point_marker_feature", {Layer(), Colour(4), D(8), D(16), I(24), D(32), D(40)}},
        {"spline_feature", {KEL_SFC_HEADER, I(16), Verts(20, 24, 32)}},
        {"externally_defined_symbol_feature", {Layer(), I(4), I(8), T(12), D(272), D(280), D(288), D(296)}},
        {"linear_dim_feature",
         {KEL_SFC_HEADER, D(16), D(24), D(32), D(40), KEL_SFC_PROJ(48), KEL_SFC_PROJ(104), KEL_SFC_ARROW(160),
          KEL_SFC_ARROW(192), I(224), Font(228, 0), T(232), Part(496)}},
        {"angular_dim_feature",
         {KEL_SFC_HEADER, D(16), D(24), D(32), D(40), D(48), KEL_SFC_PROJ(56), KEL_SFC_PROJ(112),
          KEL_SFC_ARROW(168), KEL_SFC_ARROW(200), I(232), Font(236, 0), T(240), Part(504)}},
        {"radius_dim_feature",
         {KEL_SFC_HEADER, D(16), D(24), D(32), D(40), KEL_SFC_ARROW(48), I(80), Font(84, 0), T(88),
          Part(352)}},
        {"diameter_dim_feature",
         {KEL_SFC_HEADER, D(16), D(24), D(32), D(40), KEL_SFC_ARROW(48), KEL_SFC_ARROW(80), I(112),
          Font(116, 0), T(120), Part(384)}},
        {"label_feature",
         {KEL_SFC_HEADER, Verts(16, 24, 32), I(40), D(48), I(56), Font(60, 0), T(64), Part(328)}},
        {"balloon_feature",
         {KEL_SFC_HEADER, Verts(16, 24, 32), D(40), D(48), D(56), I(64), D(72), I(80), Font(84, 0), T(88),
          Part(352)}},
        {"fill_area_style_hatching_feature",
         {Layer(),
          {FK::Code, 4, 1, 4},
          I(8),
          I(12),
          I(16),
          I(20),
          I(24),
          I(28),
          I(32),
          I(36),
          I(40),
          I(44),
          I(48),
          I(52),
          D(56),
          D(64),
          D(72),
          D(80),
          D(88),
          D(96),
          D(104),
          D(112),
          D(120),
          D(128),
          D(136),
          D(144),
          D(152),
          D(160),
          D(168),
          D(176),
          {FK::Code, 184, 1, kI32Max},
          Ids(188, 192)}},
        {"externally_defined_hatch_feature", {Layer(), T(4), {FK::Code, 264, 1, kI32Max}, Ids(268, 272)}},
        {"fill_area_style_colour_feature", {Layer(), Colour(4), {FK::Code, 8, 1, kI32Max}, Ids(12, 16)}},
        {"fill_area_style_tiles_feature",
         {Layer(),
          T(4),
          Colour(264),
          D(272),
          D(280),
          D(288),
          D(296),
          D(304),
          D(312),
          D(320),
          D(328),
          D(336),
          {FK::Code, 344, 1, kI32Max},
          Ids(348, 352)}},
        {"sfig_locate_feature", {Layer(), T(4), D(264), D(272), D(280), D(288), D(296)}},
    };
    return kinds;
}

#undef KEL_SFC_HEADER
#undef KEL_SFC_PROJ
#undef KEL_SFC_ARROW

TFeatureType KindOfEntity(std::string_view entity) {
    const auto& kinds = Kinds();
    for (size_t k = 1; k < kinds.size(); ++k) {
        const char* e = kinds[k].entity;
        if (entity.size() == std::strlen(e)) {
            bool same = true;
            for (size_t i = 0; i < entity.size() && same; ++i)
                same = std::tolower(static_cast<unsigned char>(entity[i])) == e[i];
            if (same)
                return static_cast<TFeatureType>(k);
        }
    }
    return fnNone;
}

// ---------------------------------------------------------------------------
// Attribute texts.

std::string FmtInt(int32_t v) {
    return std::to_string(v);
}

std::string FmtDouble(double v) {
    char buf[40];
    auto r = std::to_chars(buf, buf + sizeof(buf), v);
    std::string s(buf, r.ptr);
    if (s.find_first_of(".eEn") == std::string::npos)
        s += ".0";
    return s;
}

bool ParseInt(std::string_view s, int32_t& v) {
    if (!s.empty() && s[0] == '+')
        s.remove_prefix(1);
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return !s.empty() && r.ec == std::errc() && r.ptr == s.data() + s.size();
}

bool ParseDouble(std::string_view s, double& v) {
    if (!s.empty() && s[0] == '+')
        s.remove_prefix(1);
    if (s.empty() || !(std::isdigit(static_cast<unsigned char>(s[0])) || s[0] == '-' || s[0] == '.'))
        return false;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(v);
}

// "(a,b,c)" into its items; "()" gives none.
bool SplitList(std::string_view s, std::vector<std::string_view>& items) {
    items.clear();
    if (s.size() < 2 || s.front() != '(' || s.back() != ')')
        return false;
    s = s.substr(1, s.size() - 2);
    if (s.empty())
        return true;
    size_t start = 0;
    while (true) {
        const size_t comma = s.find(',', start);
        items.push_back(
            s.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (comma == std::string_view::npos)
            return true;
        start = comma + 1;
    }
}

std::string ListText(const double* v, int32_t n) {
    std::string s = "(";
    for (int32_t i = 0; i < n; ++i) {
        if (i)
            s += ',';
        s += FmtDouble(v[i]);
    }
    return s + ")";
}

std::string ListText(const int32_t* v, int32_t n) {
    std::string s = "(";
    for (int32_t i = 0; i < n; ++i) {
        if (i)
            s += ',';
        s += FmtInt(v[i]);
    }
    return s + ")";
}

template <class T> T& At(void* rec, size_t off) {
    return *reinterpret_cast<T*>(static_cast<char*>(rec) + off);
}
template <class T> const T& At(const void* rec, size_t off) {
    return *reinterpret_cast<const T*>(static_cast<const char*>(rec) + off);
}

// The attribute texts of a feature record, not yet encoded.
void EncodeFeature(TFeatureType kind, const void* rec, std::vector<std::string>& out) {
    out.clear();
    for (const FieldDef& f : Kinds()[kind].fields) {
        switch (f.kind) {
        case FK::I32:
        case FK::Code:
            out.push_back(std::string(FmtInt(At<int32_t>(rec, f.off))));
            break;
        case FK::F64:
            out.push_back(std::string(FmtDouble(At<double>(rec, f.off))));
            break;
        case FK::Text: {
            const char* t = static_cast<const char*>(rec) + f.off;
            out.push_back(std::string(std::string_view(t, strnlen(t, kSxfTextSize - 1))));
            break;
        }
        case FK::Verts: {
            const int32_t n = std::max(0, At<int32_t>(rec, f.off));
            const double* x = At<double*>(rec, f.aux1);
            const double* y = At<double*>(rec, f.aux2);
            out.push_back(std::string(FmtInt(n)));
            out.push_back(std::string(x ? ListText(x, n) : "()"));
            out.push_back(std::string(y ? ListText(y, n) : "()"));
            break;
        }
        case FK::Ids: {
            const int32_t n = std::max(0, At<int32_t>(rec, f.off));
            const int32_t* p = At<int32_t*>(rec, f.aux1);
            out.push_back(std::string(FmtInt(n)));
            out.push_back(std::string(p ? ListText(p, n) : "()"));
            break;
        }
        case FK::TextPart: {
            const auto& tp = At<TSxfTextPart>(rec, f.off);
            for (double d : {tp.text_x, tp.text_y, tp.height, tp.width, tp.spc, tp.angle, tp.slant})
                out.push_back(std::string(FmtDouble(d)));
            out.push_back(std::string(FmtInt(tp.b_pnt)));
            out.push_back(std::string(FmtInt(tp.direct)));
            break;
        }
        }
    }
}

size_t AttributeCount(const std::vector<FieldDef>& fields) {
    size_t n = 0;
    for (const FieldDef& f : fields)
        n += f.kind == FK::Verts ? 3 : f.kind == FK::Ids ? 2 : f.kind == FK::TextPart ? 9 : 1;
    return n;
}

// Reads the attributes of an instance as texts; false unless every one is
// a string.
bool StringParams(const TStepInstance& inst, std::vector<std::string_view>& out) {
    out.clear();
    for (const TStepValue& v : inst.params) {
        if (v.kind != TStepValue::String)
            return false;
        out.push_back(v.text);
    }
    return true;
}

class TInstanceReader {
public:
    TInstanceReader(const TStepInstance& inst, std::vector<TSfcIssue>& issues)
        : FId(inst.id), FName(inst.name), FLine(inst.line), FCount(inst.params.size()), FIssues(issues) {}
    TInstanceReader(int64_t id, std::string_view name, int32_t line, size_t count,
                    std::vector<TSfcIssue>& issues)
        : FId(id), FName(name), FLine(line), FCount(count), FIssues(issues) {}

    bool Fail(int32_t code, const std::string& why) {
        TSfcIssue i;
        i.line = FLine;
        i.code = code;
        i.text = ToAnsi("#" + std::to_string(FId) + " " + std::string(FName) + ": " + why).bytes();
        FIssues.push_back(std::move(i));
        return false;
    }
    bool Int(std::string_view s, int32_t& v, int32_t lo, int32_t hi, const char* what) {
        if (!ParseInt(s, v))
            return Fail(sfcErrFeature, std::string(what) + "が整数ではありません");
        if (v < lo || v > hi)
            return Fail(sfcErrRange, std::string(what) + "が範囲外です(" + std::to_string(v) + ")");
        return true;
    }
    bool Double(std::string_view s, double& v, const char* what) {
        if (!ParseDouble(s, v))
            return Fail(sfcErrFeature, std::string(what) + "が実数ではありません");
        return true;
    }
    bool Text(std::string_view s, char* dest, const char* what) {
        if (s.size() > kSxfTextSize - 1)
            return Fail(sfcErrText, std::string(what) + "が256バイトを超えています");
        SetSxfText(dest, s);
        return true;
    }
    bool Count(size_t n, const char* what) {
        if (FCount != n)
            return Fail(sfcErrFeature, std::string(what) + "の属性の数が違います");
        return true;
    }

    int64_t FId;
    std::string_view FName;
    int32_t FLine;
    size_t FCount;
    std::vector<TSfcIssue>& FIssues;
    std::vector<std::string_view> FItems; // a list's items while it is read
};

template <class T> bool DoubleList(TInstanceReader& r, std::string_view s, int32_t n, T*& dest) {
    std::vector<std::string_view>& items = r.FItems;
    if (!SplitList(s, items))
        return r.Fail(sfcErrFeature, "リストが不正です");
    if (items.size() != static_cast<size_t>(n))
        return r.Fail(sfcErrRange, "リストの個数が数と合いません");
    if (n == 0)
        return true;
    T* a = static_cast<T*>(SxfAlloc(sizeof(T) * size_t(n)));
    dest = a;
    for (int32_t i = 0; i < n; ++i) {
        if constexpr (std::is_same_v<T, double>) {
            if (!r.Double(items[size_t(i)], a[i], "座標"))
                return false;
        } else {
            if (!r.Int(items[size_t(i)], a[i], 1, kI32Max, "曲線ID"))
                return false;
        }
    }
    return true;
}

// A feature instance into a new record; null (and an issue) when it does
// not read.
void* DecodeTexts(TFeatureType kind, TInstanceReader& r, const std::vector<std::string_view>& a);

void* DecodeFeature(TFeatureType kind, const TStepInstance& inst, std::vector<TSfcIssue>& issues) {
    TInstanceReader r(inst, issues);
    std::vector<std::string_view> a;
    if (!StringParams(inst, a)) {
        r.Fail(sfcErrFeature, "属性が文字列ではありません");
        return nullptr;
    }
    return DecodeTexts(kind, r, a);
}

// The attribute texts of a feature into a new record.
void* DecodeTexts(TFeatureType kind, TInstanceReader& r, const std::vector<std::string_view>& a) {
    const auto& fields = Kinds()[kind].fields;
    if (!r.Count(AttributeCount(fields), "要素"))
        return nullptr;
    void* rec = SxfAlloc(size_t(SxfFeatureRecordSize(kind)));
    size_t p = 0;
    bool ok = true;
    for (const FieldDef& f : fields) {
        if (!ok)
            break;
        switch (f.kind) {
        case FK::I32:
            ok = r.Int(a[p++], At<int32_t>(rec, f.off), -kI32Max - 1, kI32Max, "整数");
            break;
        case FK::Code:
            ok = r.Int(a[p++], At<int32_t>(rec, f.off), f.lo, f.hi, "コード");
            break;
        case FK::F64:
            ok = r.Double(a[p++], At<double>(rec, f.off), "実数");
            break;
        case FK::Text:
            ok = r.Text(a[p++], static_cast<char*>(rec) + f.off, "文字列");
            break;
        case FK::Verts: {
            int32_t n = 0;
            ok = r.Int(a[p], n, 0, kI32Max, "頂点数");
            if (ok) {
                At<int32_t>(rec, f.off) = n;
                ok = DoubleList(r, a[p + 1], n, At<double*>(rec, f.aux1)) &&
                     DoubleList(r, a[p + 2], n, At<double*>(rec, f.aux2));
            }
            p += 3;
            break;
        }
        case FK::Ids: {
            int32_t n = 0;
            ok = r.Int(a[p], n, 0, kI32Max, "内側境界数");
            if (ok) {
                At<int32_t>(rec, f.off) = n;
                ok = DoubleList(r, a[p + 1], n, At<int32_t*>(rec, f.aux1));
            }
            p += 2;
            break;
        }
        case FK::TextPart: {
            auto& tp = At<TSxfTextPart>(rec, f.off);
            double* d[] = {&tp.text_x, &tp.text_y, &tp.height, &tp.width, &tp.spc, &tp.angle, &tp.slant};
            for (double* x : d)
                ok = ok && r.Double(a[p++], *x, "文字の実数");
            ok = ok && r.Int(a[p++], tp.b_pnt, 0, 9, "文字配置点");
            ok = ok && r.Int(a[p++], tp.direct, 0, 2, "文字の向き");
            break;
        }
        }
    }
    if (!ok) {
        FreeSxfFeatureKind(kind, rec);
        return nullptr;
    }
    return rec;
}

void Header(TStepWriter& w, const TSfcDocument& doc) {
    w.Entity(0, "FILE_DESCRIPTION", {"('SCADEC level2 feature_mode')", "'2;1'"}, false);
    w.Entity(0, "FILE_NAME",
             {TStepWriter::Str(doc.fileName), TStepWriter::Str(doc.timeStamp),
              "(" + TStepWriter::Str(doc.author) + ")", "(" + TStepWriter::Str(doc.organisation) + ")",
              "'SCADEC_API_Ver3.10$$2.0'", TStepWriter::Str(doc.translator), "''"},
             false);
    w.Entity(0, "FILE_SCHEMA", {"('ASSOCIATIVE_DRAUGHTING')"}, false);
}

std::string TextOf(const char* t) {
    return std::string(t, strnlen(t, kSxfTextSize - 1));
}

void ReadHeader(const TStepInstance& inst, TSfcDocument& doc) {
    if (!EqualsAscii(inst.name, "FILE_NAME"))
        return;
    auto str = [&](size_t i) -> std::string {
        if (i >= inst.params.size())
            return {};
        const TStepValue& v = inst.params[i];
        if (v.kind == TStepValue::String)
            return v.text;
        if (v.kind == TStepValue::List && !v.items.empty() && v.items[0].kind == TStepValue::String)
            return v.items[0].text;
        return {};
    };
    doc.fileName = str(0);
    doc.timeStamp = str(1);
    doc.author = str(2);
    doc.organisation = str(3);
    doc.translator = str(5);
}

} // namespace

void TSfcDocument::Clear() noexcept {
    for (auto* list : {&curves, &sfigs, &sheets})
        for (TSfcAssembly& a : *list)
            for (TSfcFeature& f : a.features)
                FreeSxfFeatureKind(f.kind, f.record);
    curves.clear();
    sfigs.clear();
    sheets.clear();
    layers.clear();
    preLinetypes.clear();
    userColours.clear();
    userLinetypes.clear();
    widths.clear();
    fonts.clear();
}

void TSfcDocument::AddFeature(TSfcAssembly& a, TFeatureType kind, const void* record) {
    void* copy = nullptr;
    CopySxfFeatureKind(kind, copy, record);
    if (!copy)
        return;
    try {
        a.features.push_back({kind, copy});
    } catch (...) {
        FreeSxfFeatureKind(kind, copy);
        throw;
    }
}

const std::vector<TSfcAttr>& SfcFeatureAttrs(TFeatureType kind) {
    static const std::vector<std::vector<TSfcAttr>> all = [] {
        std::vector<std::vector<TSfcAttr>> out(kSxfFeatureKinds);
        for (int k = fnLINE; k < kSxfFeatureKinds; ++k) {
            for (const FieldDef& f : Kinds()[size_t(k)].fields) {
                switch (f.kind) {
                case FK::I32:
                    out[size_t(k)].push_back(TSfcAttr::Int);
                    break;
                case FK::Code:
                    if (f.off == 0 && f.hi == kSxfMaxLayers)
                        out[size_t(k)].push_back(TSfcAttr::Layer);
                    else if (f.hi == kSxfMaxColour && f.lo == 1)
                        out[size_t(k)].push_back(TSfcAttr::Colour);
                    else if (f.hi == kSxfMaxLinetype)
                        out[size_t(k)].push_back(TSfcAttr::LineType);
                    else if (f.hi == kSxfMaxWidths && f.lo == 1)
                        out[size_t(k)].push_back(TSfcAttr::Width);
                    else if (f.hi == kSxfMaxFonts)
                        out[size_t(k)].push_back(TSfcAttr::Font);
                    else
                        out[size_t(k)].push_back(TSfcAttr::Code);
                    break;
                case FK::F64:
                    out[size_t(k)].push_back(TSfcAttr::Real);
                    break;
                case FK::Text:
                    out[size_t(k)].push_back(TSfcAttr::Text);
                    break;
                case FK::Verts:
                    out[size_t(k)].insert(out[size_t(k)].end(),
                                          {TSfcAttr::Int, TSfcAttr::RealList, TSfcAttr::RealList});
                    break;
                case FK::Ids:
                    out[size_t(k)].insert(out[size_t(k)].end(), {TSfcAttr::Int, TSfcAttr::IntList});
                    break;
                case FK::TextPart:
                    for (int i = 0; i < 7; ++i)
                        out[size_t(k)].push_back(TSfcAttr::Real);
                    out[size_t(k)].insert(out[size_t(k)].end(), {TSfcAttr::Int, TSfcAttr::Int});
                    break;
                }
            }
        }
        return out;
    }();
    static const std::vector<TSfcAttr> none;
    return kind > fnNone && kind < kSxfFeatureKinds ? all[size_t(kind)] : none;
}

void SfcFeatureTexts(TFeatureType kind, const void* record, std::vector<std::string>& texts) {
    texts.clear();
    if (kind > fnNone && kind < kSxfFeatureKinds && record)
        EncodeFeature(kind, record, texts);
}

void* SfcFeatureFromTexts(TFeatureType kind, std::vector<std::string> texts, int64_t id,
                          const std::string& entity, int32_t line, std::vector<TSfcIssue>& issues) {
    if (kind <= fnNone || kind >= kSxfFeatureKinds)
        return nullptr;
    TStepInstance inst;
    inst.id = id;
    inst.name = entity;
    inst.line = line;
    inst.params.resize(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        inst.params[i].kind = TStepValue::String;
        inst.params[i].text = std::move(texts[i]);
    }
    return DecodeFeature(kind, inst, issues);
}

void* SfcFeatureFromViews(TFeatureType kind, const std::vector<std::string_view>& texts, int64_t id,
                          std::string_view entity, int32_t line, std::vector<TSfcIssue>& issues) {
    if (kind <= fnNone || kind >= kSxfFeatureKinds)
        return nullptr;
    TInstanceReader r(id, entity, line, texts.size(), issues);
    return DecodeTexts(kind, r, texts);
}

bool CheckSfcFeature(TFeatureType kind, const void* record, std::vector<TSfcIssue>& issues) {
    if (kind <= fnNone || kind >= kSxfFeatureKinds || !record)
        return false;
    TStepInstance inst;
    inst.name = Kinds()[kind].entity;
    std::vector<std::string> params;
    EncodeFeature(kind, record, params);
    for (std::string& p : params) {
        TStepValue v;
        v.kind = TStepValue::String;
        v.text = std::move(p);
        inst.params.push_back(std::move(v));
    }
    void* rec = DecodeFeature(kind, inst, issues);
    FreeSxfFeatureKind(kind, rec);
    return rec != nullptr;
}

std::string WriteSfc(const TSfcDocument& doc) {
    TStepWriter w;
    w.Out().reserve(4096);
    w.BeginFile();
    Header(w, doc);
    w.BeginData();
    int64_t id = 0;
    auto next = [&] { return id += 10; };
    auto S = [](const std::string& s) { return TStepWriter::Str(s); };
    for (const TLayer_Struct& l : doc.layers)
        w.Entity(next(), "layer_feature", {S(TextOf(l.name)), S(FmtInt(l.lflag))}, true);
    for (const TPredefined_Linetype_Struct& l : doc.preLinetypes)
        w.Entity(next(), "pre_defined_font_feature", {S(TextOf(l.name))}, true);
    for (const TUserdefined_Colour_Struct& c : doc.userColours)
        w.Entity(next(), "user_defined_colour_feature",
                 {S(FmtInt(c.red)), S(FmtInt(c.green)), S(FmtInt(c.blue))}, true);
    for (const TUserdefined_Linetype_Struct& l : doc.userLinetypes)
        w.Entity(next(), "user_defined_font_feature",
                 {S(TextOf(l.name)), S(FmtInt(l.segment)), S(ListText(l.pitch, std::clamp(l.segment, 0, 8)))},
                 true);
    for (double width : doc.widths)
        w.Entity(next(), "width_feature", {S(FmtDouble(width))}, true);
    for (const TText_Font_Struct& f : doc.fonts)
        w.Entity(next(), "text_font_feature", {S(TextOf(f.name))}, true);
    std::vector<std::string> params;
    auto members = [&](const TSfcAssembly& a) {
        for (const TSfcFeature& f : a.features) {
            EncodeFeature(f.kind, f.record, params);
            for (std::string& p : params)
                p = TStepWriter::Str(p);
            w.Entity(next(), Kinds()[f.kind].entity, params, true);
        }
    };
    for (const TSfcAssembly& a : doc.curves) {
        members(a);
        const TCcurve_Org_Struct& c = a.curve;
        w.Entity(next(), "composite_curve_org_feature",
                 {S(FmtInt(c.color)), S(FmtInt(c.type)), S(FmtInt(c.line_width)), S(FmtInt(c.flag))}, true);
    }
    for (const TSfcAssembly& a : doc.sfigs) {
        members(a);
        w.Entity(next(), "sfig_org_feature", {S(TextOf(a.sfig.name)), S(FmtInt(a.sfig.flag))}, true);
    }
    for (const TSfcAssembly& a : doc.sheets) {
        members(a);
        const TSheet_Struct& s = a.sheet;
        w.Entity(
            next(), "drawing_sheet_feature",
            {S(TextOf(s.name)), S(FmtInt(s.SheetType)), S(FmtInt(s.orient)), S(FmtInt(s.x)), S(FmtInt(s.y))},
            true);
    }
    w.EndFile();
    return std::move(w.Out());
}

namespace {

// The names of the table and assembly instances a file holds besides its
// features.
bool IsTableOrAssembly(const std::string& n) {
    return EqualsAscii(n, "layer_feature") || EqualsAscii(n, "pre_defined_font_feature") ||
           EqualsAscii(n, "user_defined_colour_feature") || EqualsAscii(n, "user_defined_font_feature") ||
           EqualsAscii(n, "width_feature") || EqualsAscii(n, "text_font_feature") ||
           EqualsAscii(n, "drawing_sheet_feature") || EqualsAscii(n, "sfig_org_feature") ||
           EqualsAscii(n, "composite_curve_org_feature");
}

// A table entry (layer, line type, colour, width, font) into its table of
// the document; false where the name is no table's.
bool ReadTableEntry(const std::string& n, const std::vector<std::string_view>& a, TInstanceReader& r,
                    TSfcDocument& doc) {
    if (EqualsAscii(n, "layer_feature")) {
        TLayer_Struct l{};
        if (r.Count(2, "レイヤ") && r.Text(a[0], l.name, "レイヤ名") &&
            r.Int(a[1], l.lflag, 0, 1, "表示フラグ")) {
            if (doc.layers.size() >= size_t(kSxfMaxLayers))
                r.Fail(sfcErrTableFull, "レイヤが256を超えています");
            else
                doc.layers.push_back(l);
        }
    } else if (EqualsAscii(n, "pre_defined_font_feature")) {
        TPredefined_Linetype_Struct l{};
        if (r.Count(1, "既定義線種") && r.Text(a[0], l.name, "線種名")) {
            if (doc.preLinetypes.size() >= size_t(kSxfMaxPreLinetypes))
                r.Fail(sfcErrTableFull, "既定義線種が16を超えています");
            else
                doc.preLinetypes.push_back(l);
        }
    } else if (EqualsAscii(n, "user_defined_colour_feature")) {
        TUserdefined_Colour_Struct c{};
        if (r.Count(3, "ユーザ定義色") && r.Int(a[0], c.red, 0, 255, "赤") &&
            r.Int(a[1], c.green, 0, 255, "緑") && r.Int(a[2], c.blue, 0, 255, "青")) {
            if (doc.userColours.size() >= size_t(kSxfMaxColour - kSxfPreColours))
                r.Fail(sfcErrTableFull, "ユーザ定義色が240を超えています");
            else
                doc.userColours.push_back(c);
        }
    } else if (EqualsAscii(n, "user_defined_font_feature")) {
        TUserdefined_Linetype_Struct l{};
        std::vector<std::string_view> items;
        bool ok = r.Count(3, "ユーザ定義線種") && r.Text(a[0], l.name, "線種名") &&
                  r.Int(a[1], l.segment, 1, 8, "セグメント数");
        if (ok && (!SplitList(a[2], items) || items.size() != size_t(l.segment)))
            ok = r.Fail(sfcErrRange, "ピッチの個数がセグメント数と合いません");
        for (size_t i = 0; ok && i < items.size(); ++i)
            ok = r.Double(items[i], l.pitch[i], "ピッチ");
        if (ok) {
            if (doc.userLinetypes.size() >= size_t(kSxfMaxLinetype - kSxfMaxPreLinetypes))
                r.Fail(sfcErrTableFull, "ユーザ定義線種が16を超えています");
            else
                doc.userLinetypes.push_back(l);
        }
    } else if (EqualsAscii(n, "width_feature")) {
        double width = 0;
        if (r.Count(1, "線幅") && r.Double(a[0], width, "線幅")) {
            if (!(width > 0))
                r.Fail(sfcErrRange, "線幅が正ではありません");
            else if (doc.widths.size() >= size_t(kSxfMaxWidths))
                r.Fail(sfcErrTableFull, "線幅が16を超えています");
            else
                doc.widths.push_back(width);
        }
    } else if (EqualsAscii(n, "text_font_feature")) {
        TText_Font_Struct f{};
        if (r.Count(1, "文字フォント") && r.Text(a[0], f.name, "フォント名")) {
            if (doc.fonts.size() >= size_t(kSxfMaxFonts))
                r.Fail(sfcErrTableFull, "文字フォントが1024を超えています");
            else
                doc.fonts.push_back(f);
        }
    } else {
        return false;
    }
    return true;
}

// The head of an assembly (sheet, subfigure, composite curve) into s;
// false where an attribute does not read.
bool ReadAssemblyHead(const std::string& n, const std::vector<std::string_view>& a, TInstanceReader& r,
                      TSfcAssembly& s) {
    if (EqualsAscii(n, "drawing_sheet_feature")) {
        s.kind = sxfAsmSheet;
        return r.Count(5, "用紙") && r.Text(a[0], s.sheet.name, "用紙名") &&
               r.Int(a[1], s.sheet.SheetType, 0, 9, "用紙サイズ種別") &&
               r.Int(a[2], s.sheet.orient, 0, 1, "縦/横区分") && r.Int(a[3], s.sheet.x, 0, kI32Max, "横長") &&
               r.Int(a[4], s.sheet.y, 0, kI32Max, "縦長");
    }
    if (EqualsAscii(n, "sfig_org_feature")) {
        s.kind = sxfAsmSfig;
        return r.Count(2, "複合図形") && r.Text(a[0], s.sfig.name, "複合図形名") &&
               r.Int(a[1], s.sfig.flag, 1, 4, "複合図形種別");
    }
    s.kind = sxfAsmCurve;
    TCcurve_Org_Struct& c = s.curve;
    return r.Count(4, "複合曲線") && r.Int(a[0], c.color, 1, kSxfMaxColour, "色コード") &&
           r.Int(a[1], c.type, 1, kSxfMaxLinetype, "線種コード") &&
           r.Int(a[2], c.line_width, 1, kSxfMaxWidths, "線幅コード") &&
           r.Int(a[3], c.flag, 0, 1, "表示フラグ");
}

// The document's list of the assemblies of s's kind.
std::vector<TSfcAssembly>& AssembliesOf(TSfcDocument& doc, const TSfcAssembly& s) {
    return s.kind == sxfAsmSheet ? doc.sheets : s.kind == sxfAsmSfig ? doc.sfigs : doc.curves;
}

// The issue that ends a read: the syntax error of the reader, or features
// no assembly took. False where the read fails.
bool ReadEnded(const TStepReader& reader, size_t pending, std::vector<TSfcIssue>& issues) {
    if (reader.Failed()) {
        TSfcIssue i;
        i.code = sfcErrSyntax;
        i.text = ToAnsi(reader.Error()).bytes();
        issues.push_back(std::move(i));
        return false;
    }
    if (pending != 0) {
        TSfcIssue i;
        i.code = sfcErrOrphan;
        i.text = ToAnsi("どのアセンブリにも属さない要素が" + std::to_string(pending) + "個あります").bytes();
        issues.push_back(std::move(i));
        return false;
    }
    return true;
}

} // namespace

bool ReadSfc(std::string_view bytes, TSfcDocument& doc, std::vector<TSfcIssue>& issues) {
    doc.Clear();
    TStepReader reader(bytes);
    TStepInstance inst;
    TStepSection section = TStepSection::None;
    std::vector<TSfcFeature> pending;
    auto freePending = [&] {
        for (TSfcFeature& f : pending)
            FreeSxfFeatureKind(f.kind, f.record);
        pending.clear();
    };
    std::vector<std::string_view> a;
    try {
        while (reader.Next(inst, section)) {
            if (section == TStepSection::Header) {
                ReadHeader(inst, doc);
                continue;
            }
            if (!inst.inSxfComment)
                continue;
            TInstanceReader r(inst, issues);
            const TFeatureType kind = KindOfEntity(inst.name);
            if (kind != fnNone) {
                if (void* rec = DecodeFeature(kind, inst, issues)) {
                    try {
                        pending.push_back({kind, rec});
                    } catch (...) {
                        FreeSxfFeatureKind(kind, rec);
                        throw;
                    }
                }
                continue;
            }
            const std::string& n = inst.name;
            if (!IsTableOrAssembly(n))
                continue; // instances of other kinds carry nothing read here
            if (!StringParams(inst, a)) {
                r.Fail(sfcErrFeature, "属性が文字列ではありません");
                continue;
            }
            if (ReadTableEntry(n, a, r, doc))
                continue;
            TSfcAssembly s;
            if (ReadAssemblyHead(n, a, r, s)) {
                s.features = std::move(pending);
                pending.clear();
                AssembliesOf(doc, s).push_back(std::move(s));
            } else {
                freePending();
            }
        }
    } catch (...) {
        freePending();
        doc.Clear();
        throw;
    }
    const bool ok = ReadEnded(reader, pending.size(), issues);
    freePending();
    if (!ok)
        doc.Clear();
    return ok;
}

} // namespace kel
