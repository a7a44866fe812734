// The DWG encoder of releases AC1014 to AC1032. A file of AC1014 or AC1015
// is laid out as
//   file header (section locators, CRC, sentinel)
//   header variables (sentinel, size, bit data, CRC, sentinel)
//   classes (sentinel, size, the classes, CRC, sentinel)
//   objects, each: modular-short size, bit data, CRC
//   object map: pages of handle and location deltas, each with its CRC
// From AC1018 the same sections are pages of the paged container
// (DwgPages.h). Objects are bit streams: the data part, then the handle
// references from the position the object's bit size names (from AC1021
// the data part ends in its texts' string stream). Handles are given in
// order: control objects and dictionaries, table records, block records
// with their BLOCK and ENDBLK entities, then the entities of every block;
// the objects are written in handle order. The objects' fields are written
// by the field lists the reader reads (DwgFields.h) from the drawing's
// groups; the header variables after LTSCALE, the dimension variables and
// the sections' framing are the writer's alone.
#include "platform/dwgfile/DwgFile.h"
#include "platform/dwgfile/DwgBits.h"
#include "platform/dwgfile/DwgFields.h"
#include "platform/dwgfile/DwgFormat.h"
#include "platform/dwgfile/DwgKinds.h"

#include "platform/dwgfile/DwgPages.h"

#include "platform/sys/Codec.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace kel::dwgfile {
namespace {

using fields::kPi;
using namespace bits;
using TBits = bits::TBitWriter;
using kinds::TKind;

uint16_t Crc(const std::string& s, size_t from, size_t to, uint16_t seed) {
    return DwgCrc(reinterpret_cast<const uint8_t*>(s.data()) + from, to - from, seed);
}
// The classes the writer declares, numbered from 500 in this order; from
// AC1015 light polylines and hatches have fixed types of their own.
constexpr TKind kClassKinds[] = {TKind::DictionaryVar,   TKind::Image,      TKind::ImageDef,
                                 TKind::ImageDefReactor, TKind::Lwpolyline, TKind::Hatch};
constexpr int kFirstClass = 500;

std::string Upper(std::string s) {
    for (auto& c : s)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return s;
}

// Whether s in upper case is the upper-case upper.
bool SameUpper(std::string_view s, std::string_view upper) {
    if (s.size() != upper.size())
        return false;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i] >= 'a' && s[i] <= 'z' ? char(s[i] - 'a' + 'A') : s[i];
        if (c != upper[i])
            return false;
    }
    return true;
}

} // namespace

std::string TGroup::Text() const {
    if (!numeric)
        return value;
    char b[32];
    return std::string(b, std::to_chars(b, b + sizeof b, number).ptr);
}

double TGroup::Number() const {
    return numeric ? number : fields::NumberOf(value);
}

std::string Cp932Text(const std::string& utf8) {
    bool lossy = false;
    AnsiString a = ToAnsi(utf8, &lossy);
    if (!lossy)
        return std::string(a.view());
    std::string r;
    for (size_t i = 0; i < utf8.size();) {
        const size_t s = i;
        const char32_t cp = NextUtf8CodePoint(utf8, i);
        bool l = false;
        AnsiString c = ToAnsi(utf8.substr(s, i - s), &l);
        if (!l) {
            r += c.view();
        } else {
            char b[16];
            std::snprintf(b, sizeof b, "\\U+%04X", unsigned(cp));
            r += b;
        }
    }
    return r;
}

namespace {

using fields::TGroups;

using fields::Rad;

// An object written: its handle and where its bytes (size, data, CRC) lie
// in the writer's one buffer of objects.
struct TObj {
    uint64_t handle;
    size_t at, size;
};

class TWriter {
public:
    TWriter(const TDrawing& d, int release) : d_(d), rel_(release) {}

    std::string Write() {
        CompleteTables();
        TakeHandles();
        WriteObjects();
        return Assemble();
    }

private:
    struct TNamedHandle {
        std::string name;
        uint64_t handle;
    };
    struct TBlockOut {
        std::string name;
        const std::vector<TEntity>* entities = nullptr;
        const double* base = nullptr;
        uint64_t record = 0, block = 0, endblk = 0;
        std::vector<uint64_t> handles; // of the entities, in order
    };

    const TDrawing& d_;
    const int rel_; // the number of the release: 1014, 1015, 1018, 1021, 1024, 1027, 1032
    const bits::TVersion version_{rel_};
    std::vector<TLayer> layers_;
    std::vector<TLType> ltypes_; // but the three every file has
    TLType continuous_{"Continuous", "Solid line", {}};
    std::vector<TStyle> styles_;
    std::vector<TDimStyle> dimStyles_;
    std::vector<TNamedHandle> layerH_, ltypeH_, styleH_, dimStyleH_;
    std::vector<TBlockOut> blocks_;
    std::map<std::string, size_t> blockIndex_; // upper-case name
    uint64_t next_ = 1;
    uint64_t hBlockCtl_ = 0, hLayerCtl_ = 0, hStyleCtl_ = 0, hLtypeCtl_ = 0, hViewCtl_ = 0, hUcsCtl_ = 0,
             hVportCtl_ = 0, hAppidCtl_ = 0, hDimstyleCtl_ = 0, hVpEntCtl_ = 0, hNod_ = 0, hGroupDict_ = 0,
             hMlineDict_ = 0, hLayoutDict_ = 0, hAppidAcad_ = 0, hByLayer_ = 0, hByBlock_ = 0,
             hContinuous_ = 0;
    std::vector<TObj> objects_;
    std::string objectBytes_;
    // The bit streams of the objects being written (an object's data part,
    // strings and handles), kept from object to object for their room.
    struct TScratch {
        TBits b, strings, handles;
    };
    std::vector<std::unique_ptr<TScratch>> scratch_;
    size_t scratchDepth_ = 0;
    struct TImageObjects {
        uint64_t def = 0, reactor = 0;
    };
    std::map<uint64_t, TImageObjects> images_; // by the image's handle
    std::vector<uint64_t> imageDefs_;          // in the order of the images
    uint64_t hImageDict_ = 0;
    double zero3_[3] = {0, 0, 0};

    // ---- tables: entries the entities use but nobody defined are added

    // A name once made sure of stays in its table: each name is looked for
    // once.
    std::unordered_set<std::string> sureLayers_, sureLTypes_, sureStyles_;
    void NeedLayer(const std::string& n) {
        if (sureLayers_.insert(n).second)
            dwgfile::NeedLayer(layers_, n);
    }
    void NeedLType(const std::string& n) {
        if (sureLTypes_.insert(n).second)
            dwgfile::NeedLType(ltypes_, n);
    }
    void NeedStyle(const std::string& n) {
        if (sureStyles_.insert(n).second)
            dwgfile::NeedStyle(styles_, n);
    }
    void NeedDimStyle(const std::string& n) {
        for (const auto& s : dimStyles_)
            if (Upper(s.name) == Upper(n))
                return;
        TDimStyle s;
        s.name = n;
        dimStyles_.push_back(s);
    }
    void NeedFor(const TEntity& e) {
        NeedLayer(e.layer);
        NeedLType(e.ltype);
        const std::string_view type = e.type;
        if (type == "TEXT")
            NeedStyle(e.textStyle);
        if (type == "DIMENSION")
            NeedDimStyle(TGroups(e).S(3).empty() ? "Standard" : TGroups(e).S(3));
        for (const auto& c : e.children)
            NeedFor(c);
    }
    // A table's entries, each name once (without regard to case: the first
    // entry of a name); entries without a name are kept.
    template <class T> static std::vector<T> OncePerName(const std::vector<T>& v) {
        std::vector<T> out;
        std::unordered_set<std::string> seen;
        for (const T& e : v)
            if (e.name.empty() || seen.insert(Upper(e.name)).second)
                out.push_back(e);
        return out;
    }
    void CompleteTables() {
        layers_ = OncePerName(d_.layers);
        // ByBlock, ByLayer and Continuous are written as the file's own; a
        // description of Continuous the drawing has is kept.
        for (const TLType& t : OncePerName(d_.ltypes)) {
            if (LtypeKind(t.name) == 3)
                ltypes_.push_back(t);
            else if (LtypeKind(t.name) == 2 && !t.description.empty())
                continuous_.description = t.description;
        }
        styles_ = OncePerName(d_.styles);
        dimStyles_ = OncePerName(d_.dimStyles);
        NeedLayer("0");
        NeedStyle("Standard");
        NeedDimStyle("Standard");
        // The model space's entities are walked here and when written: here
        // the handles each takes and where its images are kept.
        EachModelEntity(false, [&](const TEntity& e, size_t i) {
            NeedFor(e);
            modelHandles_.push_back(uint32_t(HandlesOf(e)));
            if (std::string_view(e.type) == "IMAGE")
                modelImages_.push_back(i);
        });
        for (const auto& b : d_.blocks)
            for (const auto& e : b.entities)
                NeedFor(e);
        for (const auto& l : layers_)
            NeedLType(l.ltype);
        for (const auto& s : dimStyles_)
            NeedStyle(s.textStyle);
    }

    // ---- handles

    uint64_t New() { return next_++; }
    // The handles of a table's names, found without regard to case (the
    // first entry of a name); a name asked for before is answered by its
    // own spelling.
    class TNameIndex {
    public:
        void Build(const std::vector<TNamedHandle>& v) {
            for (const auto& e : v)
                byUpper_.emplace(Upper(e.name), e.handle);
        }
        uint64_t Get(const std::string& name) const {
            if (const auto it = asked_.find(name); it != asked_.end())
                return it->second;
            const auto it = byUpper_.find(Upper(name));
            const uint64_t h = it == byUpper_.end() ? 0 : it->second;
            asked_.emplace(name, h);
            return h;
        }

    private:
        std::unordered_map<std::string, uint64_t> byUpper_;
        mutable std::unordered_map<std::string, uint64_t> asked_;
    };
    TNameIndex layerIx_, ltypeIx_, styleIx_, dimStyleIx_;
    // The line-type flags of an entity's line type: by layer 0, by block 1,
    // continuous 2, one of the table 3.
    static int LtypeKind(const std::string& n) {
        return SameUpper(n, "BYLAYER") ? 0 : SameUpper(n, "BYBLOCK") ? 1 : SameUpper(n, "CONTINUOUS") ? 2 : 3;
    }
    uint64_t LtypeHandle(const std::string& n) const {
        switch (LtypeKind(n)) {
        case 0:
            return hByLayer_;
        case 1:
            return hByBlock_;
        case 2:
            return hContinuous_;
        default:
            return ltypeIx_.Get(n);
        }
    }
    // The handles an entity takes from its own on: a polyline's vertices
    // follow it, then the SEQEND closing them, which is there even when no
    // vertex is.
    static uint64_t HandlesOf(const TEntity& e) {
        return std::string_view(e.type) == "POLYLINE" ? e.children.size() + 2 : 1;
    }
    void TakeHandles() {
        hBlockCtl_ = New();
        hLayerCtl_ = New();
        hStyleCtl_ = New();
        hLtypeCtl_ = New();
        hViewCtl_ = New();
        hUcsCtl_ = New();
        hVportCtl_ = New();
        hAppidCtl_ = New();
        hDimstyleCtl_ = New();
        hVpEntCtl_ = New();
        hNod_ = New();
        hGroupDict_ = New();
        hMlineDict_ = New();
        hLayoutDict_ = New();
        hAppidAcad_ = New();
        hByBlock_ = New();
        hByLayer_ = New();
        hContinuous_ = New();
        for (const auto& t : ltypes_)
            ltypeH_.push_back({t.name, New()});
        for (const auto& l : layers_)
            layerH_.push_back({l.name, New()});
        for (const auto& s : styles_)
            styleH_.push_back({s.name, New()});
        for (const auto& s : dimStyles_)
            dimStyleH_.push_back({s.name, New()});
        layerIx_.Build(layerH_);
        ltypeIx_.Build(ltypeH_);
        styleIx_.Build(styleH_);
        dimStyleIx_.Build(dimStyleH_);
        static const std::string kModel = "*Model_Space", kPaper = "*Paper_Space";
        blocks_.push_back({kModel, nullptr, zero3_, 0, 0, 0, {}});
        blocks_.push_back({kPaper, nullptr, zero3_, 0, 0, 0, {}});
        for (const auto& b : d_.blocks)
            blocks_.push_back({b.name, &b.entities, b.base, 0, 0, 0, {}});
        for (size_t i = 0; i < blocks_.size(); ++i) {
            auto& b = blocks_[i];
            blockIndex_[Upper(b.name)] = i;
            b.record = New();
            b.block = New();
            b.endblk = New();
        }
        blocks_[0].handles.reserve(modelHandles_.size());
        for (const uint32_t n : modelHandles_) {
            blocks_[0].handles.push_back(next_);
            next_ += n;
        }
        for (auto& b : blocks_) {
            if (!b.entities)
                continue;
            for (const auto& e : *b.entities) {
                b.handles.push_back(next_);
                next_ += HandlesOf(e);
            }
        }
        // Each image has its definition and the definition's reactor.
        auto image = [&](uint64_t h) {
            if (!hImageDict_)
                hImageDict_ = New();
            TImageObjects& o = images_[h];
            o.def = New();
            o.reactor = New();
            imageDefs_.push_back(o.def);
        };
        for (const size_t i : modelImages_)
            image(blocks_[0].handles[i]);
        for (const auto& b : blocks_)
            if (b.entities)
                for (size_t i = 0; i < b.entities->size(); ++i)
                    if (std::string_view((*b.entities)[i].type) == "IMAGE")
                        image(b.handles[i]);
    }
    // The model space's entities in order, each with its place among them:
    // the drawing's own, or those of its source item by item (with their
    // groups or only what the tables and handles need).
    std::vector<uint32_t> modelHandles_; // the handles each takes
    std::vector<size_t> modelImages_;    // the places of the images
    std::vector<TEntity> sourceOut_;
    template <class F> void EachModelEntity(bool groups, F&& f) {
        if (!d_.modelSource) {
            for (size_t i = 0; i < d_.model.size(); ++i)
                f(d_.model[i], i);
            return;
        }
        size_t i = 0;
        for (size_t item = 0; item < d_.modelItems; ++item) {
            d_.modelSource(item, sourceOut_, groups);
            for (const TEntity& e : sourceOut_)
                f(e, i++);
        }
    }

    // ---- objects

    // A kind's type number: its fixed one, or the number of its class.
    int TypeNumber(TKind kind) const {
        const kinds::TObjectKind& k = kinds::Kind(kind);
        if (k.type && (R2000() || !k.app))
            return k.type;
        for (size_t i = 0; i < std::size(kClassKinds); ++i)
            if (kClassKinds[i] == kind)
                return kFirstClass + int(i);
        throw EKelError(std::string("DWG: 出力できないオブジェクトです: ") + k.dxf);
    }
    // One object: its start (TObjectStart), the data part written by data,
    // the handle references by refs; its size, the bits and the CRC. Before
    // AC1015 the size in bits follows the first fields of the common data
    // (TObjectHead, TEntityHead); from AC1021 the texts are in a string
    // stream closing the data, which the size counts.
    void Object(uint64_t handle, TKind kind, const std::function<void(TBits&)>& data,
                const std::function<void(TBits&)>& refs) {
        fields::TObjectStart start;
        start.type = TypeNumber(kind);
        start.handle = handle;
        if (scratchDepth_ == scratch_.size())
            scratch_.push_back(std::make_unique<TScratch>());
        TScratch& sc = *scratch_[scratchDepth_];
        struct TDepth {
            size_t& d;
            explicit TDepth(size_t& x) : d(++x) {}
            ~TDepth() { --d; }
        } depth(scratchDepth_);
        TBits &b = sc.b, &strings = sc.strings, &handles = sc.handles;
        for (TBits* t : {&b, &strings, &handles})
            t->Reset(version_);
        b.whole = !R2000();
        if (R2007())
            b.strings = &strings;
        start.Type(b);
        start.Handle(b);
        start.ExtendedData(b);
        data(b);
        if (R2007())
            b.EndStrings(strings);
        const size_t dataBits = b.bit;
        // From AC1024 the handle stream's size is given instead of the data
        // part's.
        if (R2010()) {
            refs(handles);
            b.Append(handles);
        } else {
            b.PatchRL(b.sizeAt, uint32_t(dataBits));
            refs(b);
        }
        std::string& s = objectBytes_;
        const size_t at = s.size();
        const size_t n = b.buf.size();
        PutMS(s, n);
        if (R2010())
            PutMC(s, int64_t(n * 8 - dataBits), false);
        PutRaw(s, b.buf.data(), n);
        PutRS(s, Crc(s, at, s.size(), 0xC0C1));
        objects_.push_back({handle, at, s.size() - at});
    }
    // The object part common to non-entities: no reactors.
    // From AC1018 a bit says the extension dictionary is missing, and then
    // its null handle is left out; from AC1027 another that there is no
    // binary data.
    bool R2000() const { return rel_ >= 1015; }
    bool R2004() const { return rel_ >= 1018; }
    bool R2007() const { return rel_ >= 1021; }
    bool R2010() const { return rel_ >= 1024; }
    bool R2013() const { return rel_ >= 1027; }
    // A non-entity: the common part (its owner and reactors) before its
    // data and its references.
    void NonEntity(uint64_t h, TKind kind, uint64_t owner, const std::vector<uint64_t>& reactors,
                   const std::function<void(TBits&)>& data, const std::function<void(TBits&)>& refs) {
        fields::TObjectHead head;
        head.owner = owner;
        head.own.reactors = uint32_t(reactors.size());
        head.own.reactorHandles = reactors;
        Headed(h, kind, head, data, refs);
    }
    // An object of a common part (TObjectHead or TEntityHead) before its
    // data and its references.
    template <class THead>
    void Headed(uint64_t h, TKind kind, THead& head, const std::function<void(TBits&)>& data,
                const std::function<void(TBits&)>& refs) {
        Object(
            h, kind,
            [&](TBits& b) {
                head.Data(b);
                data(b);
            },
            [&](TBits& b) {
                head.Refs(b);
                if (refs)
                    refs(b);
            });
    }
    // A table record: the common part, its name and flags, its data; its
    // references after its control object and the missing external
    // reference block.
    void Entry(uint64_t h, TKind kind, uint64_t control, const std::string& name, int flags,
               const std::function<void(TBits&)>& data, const std::function<void(TBits&)>& refs) {
        fields::TEntry entry;
        entry.name = name;
        // From AC1021 every record is marked referenced, as the CAD program
        // marks them: readers take an unmarked one as having an xref index.
        entry.flag64 = R2007() || (flags & 64);
        NonEntity(
            h, kind, control, {},
            [&](TBits& b) {
                entry.Data(b);
                data(b);
            },
            [&](TBits& b) {
                b.H(kHardPtr, 0); // no xref block
                refs(b);
            });
    }
    // A colour of a table record or a header variable: the index, and from
    // AC1018 the colour value (its kind in the high byte) and no names.
    void Cmc(TBits& b, uint32_t c) const {
        const int index = ColorIndex(c);
        b.BS(index);
        if (!R2004())
            return;
        if (c > 256)
            b.BL(0xC2000000u | TrueRgb(c));
        else
            b.BL(c == 256 ? 0xC0000000u : c == 0 ? 0xC1000000u : 0xC3000000u | c);
        b.RC(0);
    }
    void Control(uint64_t h, TKind type, const std::vector<uint64_t>& entries,
                 const std::vector<uint64_t>& extra = {}) {
        NonEntity(
            h, type, 0, {},
            [&](TBits& b) {
                b.BS(int(entries.size()));
                if (type == TKind::DimstyleControl && R2000())
                    b.RC(0); // no further owned handles
            },
            [&](TBits& b) {
                for (uint64_t e : entries)
                    b.H(kSoftOwner, e);
                for (uint64_t e : extra)
                    b.H(kHardOwner, e);
            });
    }
    void Dictionary(uint64_t h, uint64_t owner, const std::vector<TNamedHandle>& items) {
        NonEntity(
            h, TKind::Dictionary, owner, {},
            [&](TBits& b) {
                b.BL(uint32_t(items.size()));
                if (R2000())
                    b.BS(1); // cloning: keep existing
                b.RC(0);
                for (const auto& i : items)
                    b.TV(i.name);
            },
            [&](TBits& b) {
                for (const auto& i : items)
                    b.H(kSoftOwner, i.handle);
            });
    }
    void WriteTables() {
        std::vector<uint64_t> h;
        for (const auto& t : ltypeH_)
            h.push_back(t.handle);
        std::vector<uint64_t> ltypeEntries = h;
        ltypeEntries.insert(ltypeEntries.begin(), hContinuous_);
        Control(hLtypeCtl_, TKind::LtypeControl, ltypeEntries, {hByLayer_, hByBlock_});
        h.clear();
        for (const auto& l : layerH_)
            h.push_back(l.handle);
        Control(hLayerCtl_, TKind::LayerControl, h);
        h.clear();
        for (const auto& s : styleH_)
            h.push_back(s.handle);
        Control(hStyleCtl_, TKind::StyleControl, h);
        Control(hViewCtl_, TKind::ViewControl, {});
        Control(hUcsCtl_, TKind::UcsControl, {});
        Control(hVportCtl_, TKind::VportControl, {});
        Control(hAppidCtl_, TKind::AppidControl, {hAppidAcad_});
        h.clear();
        for (const auto& s : dimStyleH_)
            h.push_back(s.handle);
        Control(hDimstyleCtl_, TKind::DimstyleControl, h);
        if (!R2004())
            Control(hVpEntCtl_, TKind::VpEntHdrControl, {}); // gone from AC1018
        h.clear();
        for (size_t i = 2; i < blocks_.size(); ++i)
            h.push_back(blocks_[i].record);
        Control(hBlockCtl_, TKind::BlockControl, h, {blocks_[0].record, blocks_[1].record});
        std::vector<TNamedHandle> nod{
            {"ACAD_GROUP", hGroupDict_}, {"ACAD_MLINESTYLE", hMlineDict_}, {"ACAD_LAYOUT", hLayoutDict_}};
        if (hImageDict_) {
            nod.push_back({"ACAD_IMAGE_DICT", hImageDict_});
            std::vector<TNamedHandle> defs;
            for (const uint64_t def : imageDefs_)
                defs.push_back({"IMAGE" + std::to_string(defs.size() + 1), def});
            Dictionary(hImageDict_, hNod_, defs);
        }
        Dictionary(hNod_, 0, nod);
        Dictionary(hGroupDict_, hNod_, {});
        Dictionary(hMlineDict_, hNod_, {});
        Dictionary(hLayoutDict_, hNod_, {});
        Entry(
            hAppidAcad_, TKind::Appid, hAppidCtl_, "ACAD", 0, [&](TBits& b) { b.RC(0); }, [](TBits&) {});
        Ltype(hByBlock_, {"ByBlock", "", {}});
        Ltype(hByLayer_, {"ByLayer", "", {}});
        Ltype(hContinuous_, continuous_);
        for (size_t i = 0; i < ltypes_.size(); ++i)
            Ltype(ltypeH_[i].handle, ltypes_[i]);
        for (size_t i = 0; i < layers_.size(); ++i)
            Layer(layerH_[i].handle, layers_[i]);
        for (size_t i = 0; i < styles_.size(); ++i)
            Style(styleH_[i].handle, styles_[i]);
        for (size_t i = 0; i < dimStyles_.size(); ++i)
            DimStyleRecord(dimStyleH_[i].handle, dimStyles_[i]);
    }
    uint64_t BlockRecord(const std::string& name) const {
        const auto it = blockIndex_.find(Upper(name));
        return it == blockIndex_.end() ? 0 : blocks_[it->second].record;
    }
    // The dimension variables in the order of the header and of a style
    // record: DIMPOST to DIMATFIT.
    // Before AC1015 the switches and counts come first, as bits, bytes and
    // shorts (the header's text style after them: style), the arrows by
    // their block names.
    void DimVarsR14(TBits& b, const TDimStyle& s, const uint64_t* style) const {
        for (int k = 0; k < 11; ++k)
            b.B(k == 7 || (k == 8 && (!s.arrow1.empty() || !s.arrow2.empty()))); // DIMTOFL, DIMSAH
        b.RC(2);                                                                 // DIMALTD
        b.RC(8);                                                                 // DIMZIN
        b.B(0);                                                                  // DIMSD1
        b.B(0);                                                                  // DIMSD2
        b.RC(1);                                                                 // DIMTOLJ
        b.RC(0);                                                                 // DIMJUST
        b.RC(3);                                                                 // DIMFIT
        b.B(0);                                                                  // DIMUPT
        b.RC(0);                                                                 // DIMTZIN
        b.RC(0);                                                                 // DIMALTZ
        b.RC(0);                                                                 // DIMALTTZ
        b.RC(1);                                                                 // DIMTAD
        b.BS(2);                                                                 // DIMUNIT
        b.BS(0);                                                                 // DIMAUNIT
        b.BS(2);                                                                 // DIMDEC
        b.BS(2);                                                                 // DIMTDEC
        b.BS(2);                                                                 // DIMALTU
        b.BS(2);                                                                 // DIMALTTD
        if (style)
            b.H(kHardPtr, *style); // DIMTXSTY
        const double values[] = {s.scale > 0 ? s.scale : 1,
                                 s.arrowSize,
                                 s.offset,
                                 3.75,
                                 s.extension,
                                 0,
                                 0,
                                 0,
                                 0,
                                 s.textHeight,
                                 s.arrowSize,
                                 0,
                                 25.4,
                                 1,
                                 0,
                                 1,
                                 s.offset};
        for (const double v : values) // DIMSCALE to DIMTM, DIMTXT to DIMGAP
            b.BD(v);
        b.TV(""); // DIMPOST
        b.TV(""); // DIMAPOST
        b.TV(""); // DIMBLK
        b.TV(s.arrow1);
        b.TV(s.arrow2);
        for (int k = 0; k < 3; ++k)
            Cmc(b, 0); // DIMCLRD, DIMCLRE, DIMCLRT
    }
    void DimVars(TBits& b, const TDimStyle& s) const {
        b.TV("");                        // DIMPOST
        b.TV("");                        // DIMAPOST
        b.BD(s.scale > 0 ? s.scale : 1); // DIMSCALE
        b.BD(s.arrowSize);               // DIMASZ
        b.BD(s.offset);                  // DIMEXO
        b.BD(3.75);                      // DIMDLI
        b.BD(s.extension);               // DIMEXE
        b.BD(0);                         // DIMRND
        b.BD(0);                         // DIMDLE
        b.BD(0);                         // DIMTP
        b.BD(0);                         // DIMTM
        if (rel_ >= 1021) {
            b.BD(1);       // DIMFXL
            b.BD(kPi / 4); // DIMJOGANG
            b.BS(0);       // DIMTFILL
            Cmc(b, 0);     // DIMTFILLCLR
        }
        b.B(0);  // DIMTOL
        b.B(0);  // DIMLIM
        b.B(0);  // DIMTIH
        b.B(0);  // DIMTOH
        b.B(0);  // DIMSE1
        b.B(0);  // DIMSE2
        b.BS(1); // DIMTAD
        b.BS(8); // DIMZIN
        b.BS(0); // DIMAZIN
        if (rel_ >= 1021)
            b.BS(0);                                 // DIMARCSYM
        b.BD(s.textHeight);                          // DIMTXT
        b.BD(s.arrowSize);                           // DIMCEN
        b.BD(0);                                     // DIMTSZ
        b.BD(25.4);                                  // DIMALTF
        b.BD(1);                                     // DIMLFAC
        b.BD(0);                                     // DIMTVP
        b.BD(1);                                     // DIMTFAC
        b.BD(s.offset);                              // DIMGAP
        b.BD(0);                                     // DIMALTRND
        b.B(0);                                      // DIMALT
        b.BS(2);                                     // DIMALTD
        b.B(1);                                      // DIMTOFL
        b.B(!s.arrow1.empty() || !s.arrow2.empty()); // DIMSAH
        b.B(0);                                      // DIMTIX
        b.B(0);                                      // DIMSOXD
        Cmc(b, 0);                                   // DIMCLRD
        Cmc(b, 0);                                   // DIMCLRE
        Cmc(b, 0);                                   // DIMCLRT
        b.BS(0);                                     // DIMADEC
        b.BS(2);                                     // DIMDEC
        b.BS(2);                                     // DIMTDEC
        b.BS(2);                                     // DIMALTU
        b.BS(2);                                     // DIMALTTD
        b.BS(0);                                     // DIMAUNIT
        b.BS(0);                                     // DIMFRAC
        b.BS(2);                                     // DIMLUNIT
        b.BS('.');                                   // DIMDSEP
        b.BS(0);                                     // DIMTMOVE
        b.BS(0);                                     // DIMJUST
        b.B(0);                                      // DIMSD1
        b.B(0);                                      // DIMSD2
        b.BS(1);                                     // DIMTOLJ
        b.BS(0);                                     // DIMTZIN
        b.BS(0);                                     // DIMALTZ
        b.BS(0);                                     // DIMALTTZ
        b.B(0);                                      // DIMUPT
        b.BS(3);                                     // DIMATFIT
        if (rel_ >= 1021)
            b.B(0); // DIMFXLON
        if (R2010()) {
            b.B(0);    // DIMTXTDIRECTION
            b.BD(100); // DIMALTMZF
            b.TV("");  // DIMALTMZS
            b.BD(100); // DIMMZF
            b.TV("");  // DIMMZS
        }
    }
    void DimStyleRecord(uint64_t h, const TDimStyle& s) {
        Entry(
            h, TKind::Dimstyle, hDimstyleCtl_, s.name, 0,
            [&](TBits& b) {
                if (!R2000()) {
                    DimVarsR14(b, s, nullptr);
                    b.B(0);
                    return;
                }
                DimVars(b, s);
                b.BS(-2); // DIMLWD by block
                b.BS(-2); // DIMLWE
            },
            [&](TBits& b) {
                b.H(kHardPtr, styleIx_.Get(s.textStyle));
                if (!R2000())
                    return;
                b.H(kHardPtr, 0); // DIMLDRBLK
                b.H(kHardPtr, 0); // DIMBLK
                b.H(kHardPtr, BlockRecord(s.arrow1));
                b.H(kHardPtr, BlockRecord(s.arrow2));
                if (rel_ >= 1021)
                    for (int k = 0; k < 3; ++k)
                        b.H(kHardPtr, 0); // DIMLTYPE, DIMLTEX1, DIMLTEX2
            });
    }
    void Ltype(uint64_t h, const TLType& t) {
        fields::TLtypeFields f;
        f.description = t.description;
        for (double l : t.lengths)
            f.total += std::fabs(l);
        f.count = uint32_t(std::min<size_t>(t.lengths.size(), 255));
        f.dashes.resize(f.count);
        for (uint32_t i = 0; i < f.count; ++i)
            f.dashes[i].length = t.lengths[i];
        Entry(
            h, TKind::Ltype, hLtypeCtl_, t.name, 0, [&](TBits& b) { f.Data(b); },
            [&](TBits& b) { f.Refs(b); });
    }
    void Layer(uint64_t h, const TLayer& l) {
        const uint64_t lt = LtypeHandle(l.ltype);
        fields::TLayerFields f;
        const int c = std::max(1, ColorIndex(l.color) % 256 == 0 ? 7 : ColorIndex(l.color));
        f.colour = l.off ? -c : c;
        f.colourValue = l.color > 256 ? 0xC2000000u | TrueRgb(l.color) : 0xC3000000u | uint32_t(c);
        f.ltype = lt ? lt : hContinuous_;
        Entry(
            h, TKind::Layer, hLayerCtl_, l.name, 0, [&](TBits& b) { f.Data(b); },
            [&](TBits& b) { f.Refs(b); });
    }
    void Style(uint64_t h, const TStyle& s) {
        fields::TStyleFields f;
        f.height = s.height;
        f.width = s.width > 0 ? s.width : 1;
        f.oblique = s.oblique;
        f.lastHeight = s.height > 0 ? s.height : 2.5;
        f.font = s.font;
        f.bigFont = s.bigFont;
        Entry(
            h, TKind::Style, hStyleCtl_, s.name, 0, [&](TBits& b) { f.Data(b); }, [](TBits&) {});
    }

    void WriteBlocks() {
        for (const auto& b : blocks_) {
            fields::TBlockHeaderFields f;
            f.anonymous = !b.name.empty() && b.name[0] == '*' && &b != &blocks_[0] && &b != &blocks_[1];
            f.owned = uint32_t(b.handles.size());
            std::copy(b.base, b.base + 3, f.base);
            f.block = b.block;
            f.entities = b.handles;
            f.first = b.handles.empty() ? 0 : b.handles.front();
            f.last = b.handles.empty() ? 0 : b.handles.back();
            f.endblk = b.endblk;
            Entry(
                b.record, TKind::BlockHeader, hBlockCtl_, b.name, 0,
                [&](TBits& o) {
                    f.Data(o);
                    f.Rest(o);
                },
                [&](TBits& o) { f.Refs(o); });
            TEntity blockEntity;
            Entity(blockEntity, b.block, TKind::Block, b.record, 0, 0, [&](TBits& o) { o.TV(b.name); });
            TEntity endEntity;
            Entity(endEntity, b.endblk, TKind::Endblk, b.record, 0, 0, [](TBits&) {});
        }
    }

    // An entity: the common data, the data of its kind, the common handles
    // (owner when not in model space, previous and next, layer, line type)
    // and those of its kind.
    void Entity(const TEntity& e, uint64_t h, TKind type, uint64_t owner, uint64_t prev, uint64_t next,
                const std::function<void(TBits&)>& data, const std::function<void(TBits&)>& refs = {}) {
        fields::TEntityHead head;
        const bool model = owner == blocks_[0].record && type != TKind::Block && type != TKind::Endblk;
        head.mode = model ? 2 : 0;
        head.owner = owner;
        head.ltFlags = LtypeKind(e.ltype);
        head.byLayerLt = head.ltFlags == 0;
        // Before AC1018: previous and next are the handles beside.
        head.noLinks = prev + 1 == h && next == h + 1;
        head.prev = prev;
        head.next = next;
        head.SetColour(version_, e.color);
        head.ltscale = e.ltscale;
        head.weight = WeightIndex(e.lweight);
        head.layer = layerIx_.Get(e.layer);
        head.ltype = LtypeHandle(e.ltype);
        Headed(h, type, head, data, refs);
    }

    void WriteEntities() {
        // A source that gives other entities the second time is refused.
        const TBlockOut& model = blocks_[0];
        const size_t count = model.handles.size();
        size_t walked = 0;
        EachModelEntity(true, [&](const TEntity& e, size_t i) {
            if (i >= count || HandlesOf(e) != modelHandles_[i])
                throw EKelError("DWG: モデル空間の図形が書く間に変わりました");
            const uint64_t prev = i ? model.handles[i - 1] : 0;
            const uint64_t next = i + 1 < count ? model.handles[i + 1] : 0;
            One(e, model.handles[i], model.record, prev, next);
            walked = i + 1;
        });
        if (walked != count)
            throw EKelError("DWG: モデル空間の図形が書く間に変わりました");
        for (const auto& b : blocks_) {
            if (!b.entities)
                continue;
            const auto& list = *b.entities;
            for (size_t i = 0; i < list.size(); ++i) {
                const uint64_t prev = i ? b.handles[i - 1] : 0;
                const uint64_t next = i + 1 < list.size() ? b.handles[i + 1] : 0;
                One(list[i], b.handles[i], b.record, prev, next);
            }
        }
    }

    // An entity of a kind whose fields have no references.
    template <class F>
    void Simple(const TEntity& e, uint64_t h, TKind kind, uint64_t owner, uint64_t prev, uint64_t next,
                F& f) {
        Entity(e, h, kind, owner, prev, next, [&](TBits& b) { f.Data(b); });
    }
    // One with references.
    template <class F>
    void WithRefs(const TEntity& e, uint64_t h, TKind kind, uint64_t owner, uint64_t prev, uint64_t next,
                  F& f) {
        Entity(
            e, h, kind, owner, prev, next, [&](TBits& b) { f.Data(b); }, [&](TBits& b) { f.Refs(b); });
    }

    // An entity of a kind whose fields have no references, from its groups.
    template <class F>
    void Plain(const TEntity& e, const TGroups& g, TKind kind, uint64_t h, uint64_t owner, uint64_t prev,
               uint64_t next, F f = {}) {
        f.Take(g);
        Simple(e, h, kind, owner, prev, next, f);
    }

    // An entity by its kind in the table the reader reads kinds by; a DXF
    // name of several kinds (POLYLINE, DIMENSION) comes as the first of
    // them, the kind written taken from the groups.
    void One(const TEntity& e, uint64_t h, uint64_t owner, uint64_t prev, uint64_t next) {
        using namespace fields;
        const TGroups g(e);
        const kinds::TObjectKind* k = kinds::KindOfEntity(e.type);
        switch (k ? k->kind : TKind::Unknown) {
        case TKind::Line:
            Plain<TLineFields>(e, g, TKind::Line, h, owner, prev, next);
            break;
        case TKind::Point:
            Plain<TPointFields>(e, g, TKind::Point, h, owner, prev, next);
            break;
        case TKind::Circle:
        case TKind::Arc:
            Plain(e, g, k->kind, h, owner, prev, next, TCircleFields{.arc = k->kind == TKind::Arc});
            break;
        case TKind::Ellipse:
            Plain<TEllipseFields>(e, g, TKind::Ellipse, h, owner, prev, next);
            break;
        case TKind::Text: {
            TTextFields f;
            f.Take(g, version_);
            f.style = styleIx_.Get(e.textStyle);
            WithRefs(e, h, TKind::Text, owner, prev, next, f);
            break;
        }
        case TKind::Lwpolyline:
            Plain<TLwpolylineFields>(e, g, TKind::Lwpolyline, h, owner, prev, next);
            break;
        case TKind::Polyline2d: // every POLYLINE
            Polyline(e, g, h, owner, prev, next);
            break;
        case TKind::Face3d:
            Plain<TFace3dFields>(e, g, TKind::Face3d, h, owner, prev, next);
            break;
        case TKind::Solid:
            Plain<TSolidFields>(e, g, TKind::Solid, h, owner, prev, next);
            break;
        case TKind::Insert: {
            const auto it = blockIndex_.find(Upper(g.S(2)));
            if (it == blockIndex_.end() || it->second < 2)
                throw EKelError("DWG: ブロックがありません: " + g.S(2));
            TInsertFields f;
            f.Take(g);
            f.block = blocks_[it->second].record;
            WithRefs(e, h, TKind::Insert, owner, prev, next, f);
            break;
        }
        case TKind::Hatch: {
            THatchFields f;
            f.Take(g);
            Entity(e, h, TKind::Hatch, owner, prev, next, [&](TBits& b) {
                f.Data(b);
                f.Rest(b);
            });
            break;
        }
        case TKind::DimOrdinate: { // every DIMENSION
            TDimensionFields f;
            f.Take(g);
            f.block = BlockRecord(g.S(2));
            if (!f.block)
                throw EKelError("DWG: 寸法のブロックがありません: " + g.S(2));
            f.style = dimStyleIx_.Get(g.S(3).empty() ? "Standard" : g.S(3));
            WithRefs(e, h, f.kind, owner, prev, next, f);
            break;
        }
        case TKind::Image:
            Image(e, g, h, owner, prev, next);
            break;
        case TKind::Xline:
        case TKind::Ray:
            Plain<TRayFields>(e, g, k->kind, h, owner, prev, next);
            break;
        default:
            throw EKelError("DWG形式では出力できない図形です: " + e.type);
        }
    }

    // A 3D polyline or a polyface mesh: the polyline, its vertices (handles
    // following its own) and the SEQEND closing them.
    void Polyline(const TEntity& e, const TGroups& g, uint64_t h, uint64_t owner, uint64_t prev,
                  uint64_t next) {
        const int flags = g.I(70);
        const bool pface = flags & 64;
        const size_t nv = e.children.size();
        fields::TPolylineFields f;
        f.pface = pface;
        f.vertices = g.I(71);
        f.faces = g.I(72);
        f.closed = flags & 1 ? 1 : 0;
        f.owned = uint32_t(nv);
        f.firstOwned = h + 1;
        f.first = nv ? h + 1 : 0;
        f.last = nv ? h + nv : 0;
        f.seqend = h + HandlesOf(e) - 1;
        WithRefs(e, h, pface ? TKind::PolylinePface : TKind::Polyline3d, owner, prev, next, f);
        for (size_t i = 0; i < nv; ++i) {
            const TEntity& v = e.children[i];
            const TGroups vg(v);
            const uint64_t vh = h + 1 + i;
            const int vf = vg.I(70);
            // The vertices are linked among themselves.
            const uint64_t vp = i ? vh - 1 : 0, vn = i + 1 < nv ? vh + 1 : 0;
            if (vf & 128 && !(vf & 64)) {
                fields::TFaceFields face;
                for (int k = 0; k < 4; ++k)
                    face.index[k] = vg.I(71 + k);
                Simple(v, vh, TKind::VertexPfaceFace, h, vp, vn, face);
                continue;
            }
            fields::TVertexFields vertex;
            vertex.flags = uint8_t(vf);
            vg.P(10, vertex.p);
            Simple(v, vh, pface ? TKind::VertexPface : TKind::Vertex3d, h, vp, vn, vertex);
        }
        TEntity end = e;
        end.body.clear();
        end.children.clear();
        // The SEQEND links to the entity after the polyline: readers walking
        // the entities of a block go on from it.
        Entity(end, f.seqend, TKind::Seqend, h, f.last, next, [](TBits&) {});
    }

    // A raster image: the entity, its definition (the file) in the image
    // dictionary and the definition's reactor owned by the entity.
    void Image(const TEntity& e, const TGroups& g, uint64_t h, uint64_t owner, uint64_t prev, uint64_t next) {
        const TImageObjects o = images_.at(h);
        fields::TImageFields f;
        f.Take(g);
        f.definition = o.def;
        f.reactor = o.reactor;
        WithRefs(e, h, TKind::Image, owner, prev, next, f);
        fields::TImageDefFields def;
        def.size[0] = f.size[0];
        def.size[1] = f.size[1];
        def.file = g.S(1);
        NonEntity(
            o.def, TKind::ImageDef, hImageDict_, {o.reactor}, [&](TBits& b) { def.Data(b); }, [](TBits&) {});
        // The reactor of the definition: owned by the image and reacting to it.
        NonEntity(
            o.reactor, TKind::ImageDefReactor, h, {h}, [&](TBits& b) { b.BL(2); }, [](TBits&) {});
    }

    // The objects' bytes open with the start mark of the paged files'
    // objects section, so that objects written in the order of their
    // handles are that section as they stand. Their room is taken at once
    // for a generous size per entity (untouched room costs no memory).
    static constexpr std::string_view kObjectsStart{"\xCA\x0D\0\0", 4};
    void WriteObjects() {
        objectBytes_.reserve(kObjectsStart.size() + 0x10000 + 128 * next_); // next_: the objects' count
        objectBytes_ = kObjectsStart;
        WriteTables();
        WriteBlocks();
        WriteEntities();
        std::sort(objects_.begin(), objects_.end(),
                  [](const TObj& a, const TObj& b) { return a.handle < b.handle; });
    }

    // ---- sections

    std::string HeaderVariables() {
        TBits b, strings, handles;
        StartSection(b, strings, handles);
        b.v = version_;
        fields::THeaderStart start;
        start.Data(b);
        const bool r14 = !R2000();
        b.BD(2.5); // TEXTSIZE
        b.BD(1);   // TRACEWID
        b.BD(1);   // SKETCHINC
        b.BD(0);   // FILLETRAD
        b.BD(0);   // THICKNESS
        b.BD(0);   // ANGBASE
        b.BD(0);   // PDSIZE
        b.BD(0);   // PLINEWID
        for (int i = 0; i < 5; ++i)
            b.BD(0);   // USERR1-5
        b.BD(0);       // CHAMFERA
        b.BD(0);       // CHAMFERB
        b.BD(0);       // CHAMFERC
        b.BD(0);       // CHAMFERD
        b.BD(0.5);     // FACETRES
        b.BD(1);       // CMLSCALE
        b.BD(1);       // CELTSCALE
        b.TV("acad");  // MENUNAME
        b.BL(2451545); // TDCREATE day and milliseconds
        b.BL(0);
        b.BL(2451545); // TDUPDATE
        b.BL(0);
        if (R2004())
            for (int i = 0; i < 3; ++i)
                b.BL(0);
        b.BL(0); // TDINDWG
        b.BL(0);
        b.BL(0); // TDUSRTIMER
        b.BL(0);
        Cmc(b, 256);                              // CECOLOR by layer
        b.H(0, next_);                            // HANDSEED
        b.HV(kHardPtr, layerIx_.Get("0"));        // CLAYER
        b.HV(kHardPtr, styleIx_.Get("Standard")); // TEXTSTYLE
        b.HV(kHardPtr, hByLayer_);                // CELTYPE
        if (rel_ >= 1021)
            b.HV(kHardPtr, 0);                       // CMATERIAL
        b.HV(kHardPtr, dimStyleIx_.Get("Standard")); // DIMSTYLE
        b.HV(kHardPtr, 0);                           // CMLSTYLE
        if (!r14)
            b.BD(0); // PSVPSCALE
        const double x1[3] = {1, 0, 0}, y1[3] = {0, 1, 0};
        const double* emin = d_.haveExtents ? d_.extMin : zero3_;
        const double* emax = d_.haveExtents ? d_.extMax : zero3_;
        for (int space = 0; space < 2; ++space) {
            // paper space, then model space
            b.BD3(zero3_); // INSBASE
            b.BD3(space ? emin : zero3_);
            b.BD3(space ? emax : zero3_);
            b.RD2(0, 0);       // LIMMIN
            b.RD2(420, 297);   // LIMMAX
            b.BD(0);           // ELEVATION
            b.BD3(zero3_);     // UCSORG
            b.BD3(x1);         // UCSXDIR
            b.BD3(y1);         // UCSYDIR
            b.HV(kHardPtr, 0); // UCSNAME
            if (r14)
                continue;
            b.HV(kHardPtr, 0); // UCSORTHOREF
            b.BS(0);           // UCSORTHOVIEW
            b.HV(kHardPtr, 0); // UCSBASE
            for (int k = 0; k < 6; ++k)
                b.BD3(zero3_); // UCSORG TOP, BOTTOM, LEFT, RIGHT, FRONT, BACK
        }
        TDimStyle standard;
        standard.scale = d_.dimScale;
        const uint64_t textStyle = styleIx_.Get("Standard");
        if (r14) {
            DimVarsR14(b, standard, &textStyle);
        } else {
            DimVars(b, standard);
            b.HV(kHardPtr, textStyle); // DIMTXSTY
            // DIMLDRBLK, DIMBLK, DIMBLK1, DIMBLK2; from AC1021 DIMLTYPE, DIMLTEX1, DIMLTEX2
            for (int k = 0; k < (rel_ >= 1021 ? 7 : 4); ++k)
                b.HV(kHardPtr, 0);
            b.BS(-2); // DIMLWD by block
            b.BS(-2); // DIMLWE
        }
        b.HV(kHardPtr, hBlockCtl_);
        b.HV(kHardPtr, hLayerCtl_);
        b.HV(kHardPtr, hStyleCtl_);
        b.HV(kHardPtr, hLtypeCtl_);
        b.HV(kHardPtr, hViewCtl_);
        b.HV(kHardPtr, hUcsCtl_);
        b.HV(kHardPtr, hVportCtl_);
        b.HV(kHardPtr, hAppidCtl_);
        b.HV(kHardPtr, hDimstyleCtl_);
        if (!R2004())
            b.HV(kHardPtr, hVpEntCtl_);
        b.HV(kHardPtr, hGroupDict_);
        b.HV(kHardPtr, hMlineDict_);
        b.HV(kHardPtr, hNod_);
        // From AC1015: texts stacked, links, layouts, weights, units.
        if (!r14) {
            b.BS(1);  // TSTACKALIGN
            b.BS(70); // TSTACKSIZE
            b.TV(""); // HYPERLINKBASE
            b.TV(""); // STYLESHEET
            b.HV(kHardPtr, hLayoutDict_);
            b.HV(kHardPtr, 0); // plot settings dictionary
            b.HV(kHardPtr, 0); // plot styles dictionary
            if (R2004()) {
                b.HV(kHardPtr, 0); // materials dictionary
                b.HV(kHardPtr, 0); // colours dictionary
            }
            if (rel_ >= 1021)
                b.HV(kHardPtr, 0); // visual styles dictionary
            if (R2013())
                b.HV(kHardPtr, 0);
            // CELWEIGHT by layer (-1 in the low five bits), line weights shown
            b.BL(0x1F | 0x200);
            b.BS(d_.insUnits);
            b.BS(0); // CEPSNTYPE by layer
            b.TV("{00000000-0000-0000-0000-000000000000}");
            b.TV("{00000000-0000-0000-0000-000000000000}");
            if (R2004()) {
                b.RC(127); // SORTENTS
                b.RC(0);   // INDEXCTL
                b.RC(1);   // HIDETEXT
                b.RC(1);   // XCLIPFRAME
                b.RC(2);   // DIMASSOC
                b.RC(0);   // HALOGAP
                b.BS(257); // OBSCUREDCOLOR
                b.BS(257); // INTERSECTIONCOLOR
                b.RC(0);   // OBSCUREDLTYPE
                b.RC(0);   // INTERSECTIONDISPLAY
                b.TV("");  // PROJECTNAME
            }
        }
        b.HV(kHardPtr, blocks_[1].record);
        b.HV(kHardPtr, blocks_[0].record);
        b.HV(kHardPtr, hByLayer_);
        b.HV(kHardPtr, hByBlock_);
        b.HV(kHardPtr, hContinuous_);
        if (rel_ >= 1021)
            CameraAndSunVariables(b);
        // Before AC1021 two shorts close the variables.
        if (!R2007()) {
            b.BS(0);
            b.BS(0);
        }
        return Sentinelled(kHeaderStart, kHeaderEnd, b, strings, handles);
    }

    // The variables of AC1021 on of cameras, solids, lofts and the sun.
    void CameraAndSunVariables(TBits& b) const {
        b.B(0); // CAMERADISPLAY
        b.BL(0);
        b.BL(10);
        b.BD(1);
        b.BD(2);               // STEPSPERSEC
        b.BD(6);               // STEPSIZE
        b.BD(2);               // 3DDWFPREC
        b.BD(50);              // LENSLENGTH
        b.BD(0);               // CAMERAHEIGHT
        b.RC(0);               // SOLIDHIST
        b.RC(1);               // SHOWHIST
        b.BD(0.25);            // PSOLWIDTH
        b.BD(4);               // PSOLHEIGHT
        b.BD(kPi / 2);         // LOFTANG1
        b.BD(kPi / 2);         // LOFTANG2
        b.BD(0);               // LOFTMAG1
        b.BD(0);               // LOFTMAG2
        b.BS(7);               // LOFTPARAM
        b.RC(1);               // LOFTNORMALS
        b.BD(0);               // LATITUDE
        b.BD(0);               // LONGITUDE
        b.BD(0);               // NORTHDIRECTION
        b.BL(uint32_t(-8000)); // TIMEZONE
        b.RC(1);               // LIGHTGLYPHDISPLAY
        b.RC(1);               // TILEMODELIGHTSYNCH
        b.RC(2);               // DWFFRAME
        b.RC(0);               // DGNFRAME
        b.B(1);
        Cmc(b, 1);         // INTERFERECOLOR
        b.HV(kHardPtr, 0); // INTERFEREOBJVS
        b.HV(kHardPtr, 0); // INTERFEREVPVS
        b.HV(kHardPtr, 0); // DRAGVS
        b.RC(0);           // CSHADOW
        b.BD(0);
    }

    // A section between its sentinels: its size, the bit data, the CRC from
    // the size on. From AC1021 the data starts with its size in bits before
    // the handle stream, its strings in a string stream at the end of the
    // data, then the handle stream; from AC1024 the size is of 64 bits.
    std::string Sentinelled(const uint8_t* start, const uint8_t* end, TBits& b, const TBits& strings,
                            const TBits& handles) const {
        if (R2007()) {
            b.EndStrings(strings);
            b.PatchRL(0, uint32_t(b.bit));
            b.Append(handles);
        }
        std::string s;
        PutRaw(s, start, 16);
        PutRL(s, uint32_t(b.buf.size()));
        if (R2010())
            PutRL(s, 0); // the high word, as the file's maintenance release says
        PutRaw(s, b.buf.data(), b.buf.size());
        PutRS(s, Crc(s, 16, s.size(), 0xC0C1));
        PutRaw(s, end, 16);
        return s;
    }
    // The bit data of a section: from AC1021 its size in bits first, texts
    // and handles to their streams.
    void StartSection(TBits& b, TBits& strings, TBits& handles) const {
        if (!R2007())
            return;
        b.RL(0);
        b.strings = &strings;
        b.handles = &handles;
    }

    // The classes: dictionary variables (readers refuse an empty section)
    // and the three of raster images.
    std::string Classes() const {
        TBits b, strings, handles;
        StartSection(b, strings, handles);
        // From AC1015 light polylines and hatches have types of their own.
        const size_t classes = R2000() ? 4 : std::size(kClassKinds);
        if (R2004()) {
            b.BS(kFirstClass + int(classes) - 1); // the highest class number
            b.RC(0);
            b.RC(0);
            b.B(1);
        }
        for (size_t i = 0; i < classes; ++i) {
            const kinds::TObjectKind& c = kinds::Kind(kClassKinds[i]);
            b.BS(kFirstClass + int(i));
            b.BS(c.entity ? 127 : 0);
            b.TV(c.app);
            b.TV(c.cpp);
            b.TV(c.dxf);
            b.B(0);
            b.BS(c.entity ? 0x1F2 : 0x1F3);
            if (R2004()) {
                b.BL(0); // objects of the class
                b.BL(0); // release and maintenance release of the class
                b.BL(0);
                b.BL(0);
                b.BL(0);
            }
        }
        return Sentinelled(kClassesStart, kClassesEnd, b, strings, handles);
    }

    // Pages of at most 2032 bytes: big-endian size (counting itself), the
    // handle and location deltas from the page's start, big-endian CRC.
    static std::string ObjectMap(const std::vector<std::pair<uint64_t, uint64_t>>& at) {
        std::string out;
        size_t i = 0;
        auto page = [&](const std::string& body) {
            std::string p;
            const size_t n = body.size() + 2;
            p += char(n >> 8);
            p += char(n & 0xFF);
            p += body;
            const uint16_t c = Crc(p, 0, p.size(), 0xC0C1);
            p += char(c >> 8);
            p += char(c & 0xFF);
            out += p;
        };
        while (i < at.size()) {
            std::string body;
            uint64_t lastH = 0, lastL = 0;
            while (i < at.size() && body.size() < 2032 - 10) {
                PutMC(body, int64_t(at[i].first - lastH), false);
                PutMC(body, int64_t(at[i].second) - int64_t(lastL), true);
                lastH = at[i].first;
                lastL = at[i].second;
                ++i;
            }
            page(body);
        }
        page("");
        return out;
    }

    // The auxiliary header readers require from AC1018: the releases that
    // saved the file, one save, the dates and the handle seed.
    std::string AuxHeader() const {
        std::string a("\xFF\x77\x01", 3);
        PutRS(a, 0x1F); // release and maintenance release of the writer
        PutRS(a, 8);
        PutRL(a, 1); // saves
        PutRL(a, 0xFFFFFFFFu);
        PutRS(a, 1);
        PutRS(a, 0);
        PutRL(a, 0);
        for (int i = 0; i < 2; ++i) {
            PutRS(a, 22);
            PutRS(a, 46);
        }
        PutRS(a, 4);
        PutRS(a, 0x565);
        PutRS(a, 0x106);
        PutRS(a, 0x1DB1);
        PutRS(a, 0);
        PutRS(a, 1);
        a.append(14, '\0');
        a.append("\x01\x01\x01\x01\x00\x01\x00", 7);
        for (int i = 0; i < 2; ++i) {
            PutRL(a, 2451545); // TDCREATE, TDUPDATE
            PutRL(a, 0);
        }
        PutRL(a, uint32_t(std::min<uint64_t>(next_, 0x7FFFFFFF)));
        PutRL(a, 0); // plot stamp
        PutRS(a, 0);
        PutRS(a, 1);
        for (int i = 0; i < 3; ++i)
            PutRL(a, 0);
        PutRL(a, 1); // saves
        a.append(15, '\0');
        if (rel_ >= 1032)
            a.append(6, '\0'); // three more zero shorts
        return a;
    }

    // The writing program: the section's name, then version, comment and
    // product description, each a UTF-16 text after 16 bytes of checksum
    // (left zero).
    static std::string AppInfo() {
        auto text = [](std::string& out, const std::string& ascii) {
            PutRS(out, uint16_t(ascii.size() + 1));
            for (const char c : ascii + '\0')
                PutRS(out, uint8_t(c));
        };
        std::string a;
        PutRL(a, 2);
        text(a, "AppInfoDataList");
        PutRL(a, 3);
        a.append(16, '\0');
        text(a, "1.0");
        a.append(16, '\0');
        text(a, "");
        a.append(16, '\0');
        text(a, "<ProductInformation name =\"kel\" build_version=\"1.0\" registry_version=\"1.0\" "
                "install_id_string=\"kel\" registry_localeID=\"1041\"/>");
        return a;
    }

    // From AC1018: the sections in pages. The objects section starts with
    // a mark; the object map gives places from the section's start.
    std::string AssemblePaged() {
        std::vector<std::pair<uint64_t, uint64_t>> at;
        at.reserve(objects_.size());
        // The objects' bytes become the section in place: the objects at
        // its end that lie one after another in the order of their handles
        // (all but the few written before their turn) stay where they are,
        // and the bytes before them are those of the rest, put in order.
        size_t first = objects_.size(), tail = objectBytes_.size();
        while (first > 0 && objects_[first - 1].at + objects_[first - 1].size == tail)
            tail = objects_[--first].at;
        size_t before = 0;
        for (size_t i = 0; i < first; ++i)
            before += objects_[i].size;
        std::string objects;
        if (before == tail - kObjectsStart.size()) {
            std::string head;
            head.reserve(before);
            for (size_t i = 0; i < first; ++i) {
                at.push_back({objects_[i].handle, kObjectsStart.size() + head.size()});
                head.append(objectBytes_, objects_[i].at, objects_[i].size);
            }
            objectBytes_.replace(kObjectsStart.size(), head.size(), head);
            for (size_t i = first; i < objects_.size(); ++i)
                at.push_back({objects_[i].handle, objects_[i].at});
            objects = std::move(objectBytes_);
        } else {
            objects = kObjectsStart;
            objects.reserve(objectBytes_.size());
            for (const auto& o : objects_) {
                at.push_back({o.handle, objects.size()});
                objects.append(objectBytes_, o.at, o.size);
            }
        }
        std::vector<TPagedSection> sections;
        sections.push_back({"AcDb:Header", HeaderVariables()});
        sections.push_back({"AcDb:Classes", Classes()});
        sections.push_back({"AcDb:Handles", ObjectMap(at)});
        sections.push_back({"AcDb:AcDbObjects", std::move(objects)});
        sections.push_back({"AcDb:AuxHeader", AuxHeader()});
        sections.push_back({"AcDb:AppInfo", AppInfo(), false});
        if (rel_ == 1021) {
            // Readers of AC1021 look for more sections: the template (an
            // empty description, one NUL character, and MEASUREMENT,
            // metric), the free space of the objects (none counted: the
            // objects, the update date, the four limits the format keeps),
            // no revisions and no history of the programs that saved it.
            sections.push_back({"AcDb:Template", std::string("\x01\0\0\0\x01\0", 6)});
            std::string free;
            PutRL(free, 0);
            PutRL(free, uint32_t(objects_.size()));
            PutRL(free, 2451545); // TDUPDATE
            PutRL(free, 0);
            PutRL(free, 0);
            free += char(4);
            for (const uint32_t limit : {0x32u, 0x64u, 0x200u, 0xFFFFFFFFu}) {
                PutRL(free, limit);
                PutRL(free, 0);
            }
            sections.push_back({"AcDb:ObjFreeSpace", free});
            sections.push_back({"AcDb:RevHistory", std::string(16, '\0')});
            sections.push_back({"AcDb:AppInfoHistory", std::string()});
            return WriteR2007Dwg(38, sections);
        }
        return WritePagedDwg("AC" + std::to_string(rel_), 38, sections);
    }

    std::string Assemble() {
        if (R2004())
            return AssemblePaged();
        const std::string header = HeaderVariables();
        const std::string classes = Classes();
        constexpr size_t kRecords = 3;
        const size_t fileHeader = 0x19 + 9 * kRecords + 2 + 16;
        std::string out(fileHeader, '\0');
        const size_t headerAt = out.size();
        out += header;
        const size_t classesAt = out.size();
        out += classes;
        std::vector<std::pair<uint64_t, uint64_t>> at;
        at.reserve(objects_.size());
        out.reserve(out.size() + objectBytes_.size());
        for (const auto& o : objects_) {
            at.push_back({o.handle, out.size()});
            out.append(objectBytes_, o.at, o.size);
        }
        const size_t mapAt = out.size();
        out += ObjectMap(at);
        const size_t mapSize = out.size() - mapAt;
        // Locations are 32 bits.
        if (out.size() > 0xFFFFFFFFu)
            throw EKelError("DWG: ファイルが大きすぎます");

        std::string fh = "AC" + std::to_string(rel_);
        const uint8_t pad[7] = {0, 0, 0, 0, 0, uint8_t(R2000() ? 0x0F : 0x0A), 1};
        PutRaw(fh, pad, 7);
        PutRL(fh, 0);      // no preview image
        PutRS(fh, 0x081F); // the release's writer version bytes
        PutRS(fh, 38);     // ANSI_932
        PutRL(fh, uint32_t(kRecords));
        const std::pair<size_t, size_t> records[kRecords] = {
            {headerAt, header.size()}, {classesAt, classes.size()}, {mapAt, mapSize}};
        for (size_t r = 0; r < kRecords; ++r) {
            fh += char(r);
            PutRL(fh, uint32_t(records[r].first));
            PutRL(fh, uint32_t(records[r].second));
        }
        // The CRC is XORed with a constant of the record count (3).
        PutRS(fh, uint16_t(Crc(fh, 0, fh.size(), 0) ^ 0xA598));
        PutRaw(fh, kFileSentinel, 16);
        out.replace(0, fh.size(), fh);
        return out;
    }
};

} // namespace

namespace {
template <class T> bool Has(const std::vector<T>& v, const std::string& name) {
    const std::string u = Upper(name);
    return std::any_of(v.begin(), v.end(), [&](const T& e) { return Upper(e.name) == u; });
}
} // namespace

void NeedLayer(std::vector<TLayer>& layers, const std::string& name) {
    if (!Has(layers, name))
        layers.push_back({name, "Continuous", 7, false});
}
void NeedLType(std::vector<TLType>& ltypes, const std::string& name) {
    const std::string u = Upper(name);
    if (u != "BYLAYER" && u != "BYBLOCK" && u != "CONTINUOUS" && !Has(ltypes, name))
        ltypes.push_back({name, "", {}});
}
void NeedStyle(std::vector<TStyle>& styles, const std::string& name) {
    if (!Has(styles, name))
        styles.push_back({name, "txt", "", 0, 0, 1});
}

bool DwgReleaseWritten(const std::string& acadVer) {
    return acadVer == "AC1014" || acadVer == "AC1015" || acadVer == "AC1018" || acadVer == "AC1021" ||
           acadVer == "AC1024" || acadVer == "AC1027" || acadVer == "AC1032";
}

std::string DwgReleaseFor(const std::string& requested) {
    return DwgReleaseWritten(requested) ? requested : std::string();
}

std::string WriteDwg(const TDrawing& drawing, const std::string& acadVer) {
    if (!DwgReleaseWritten(acadVer))
        throw EKelError("DWG形式のこのバージョンは出力できません: " + acadVer);
    return TWriter(drawing, std::stoi(acadVer.substr(2))).Write();
}

} // namespace kel::dwgfile
