// The DWG reader of releases AC1012 to AC1015 and, with the sections read
// out of their pages (DwgPages.h; AC1021 in DwgPages2007.cpp), AC1018 to
// AC1032. The file is read as
//   file header: release, code page, section locators, CRC, sentinel
//   header variables: sentinel, size, bit data (LTSCALE is taken), CRC
//   classes: sentinel, size, the class records (number, names), CRC
//   object map: pages of handle and location deltas, each with its CRC
//   objects: modular-short size, bit data, CRC; the data part first, the
//   handle references from the bit the object's size names (from AC1024
//   the handle stream's size follows the object's size; from AC1021 the
//   texts are UTF-16 in a stream at the end of the data part)
// Every object of the map is decoded by its kind (DwgKinds.h: by its type
// number or its class's DXF name) into a record, its fields read by the
// field lists the writer writes too (DwgFields.h; the kinds only read, as
// splines, paragraph texts and leaders, here); entities are then gathered
// by their owners (model space, the block records, a polyline's vertices,
// an insert's attributes) in handle order.
#include "platform/dwgfile/DwgRead.h"
#include "platform/dwgfile/DwgBits.h"
#include "platform/dwgfile/DwgFields.h"
#include "platform/dwgfile/DwgFormat.h"
#include "platform/dwgfile/DwgKinds.h"
#include "platform/dwgfile/DwgOld.h"
#include "platform/dwgfile/DwgPages.h"
#include "platform/dwgfile/DwgReadCommon.h"
#include "platform/dwgfile/DwgRecords.h"

#include "platform/sys/Codec.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <set>
#include <unordered_map>

namespace kel::dwgfile {
namespace {

using readcommon::Deg;
using readcommon::Fail;
using readcommon::Hex;

using bits::TVersion;
using TBits = bits::TBitReader;
using bits::DirectColour;
using bits::kHardPtr;
using bits::StringStream;
using bits::Weight;
using kinds::TKind;
using kinds::TObjectKind;

// ---- texts

} // namespace

std::string DecodeDwgEscapes(std::string s) {
    if (s.find("\\U+") == std::string::npos && s.find("\\u+") == std::string::npos)
        return s;
    std::string r;
    for (size_t i = 0; i < s.size();) {
        if (s[i] == '\\' && i + 6 < s.size() + 0 && (s[i + 1] == 'U' || s[i + 1] == 'u') && s[i + 2] == '+') {
            unsigned v = 0;
            const auto res = std::from_chars(s.data() + i + 3, s.data() + i + 7, v, 16);
            if (res.ec == std::errc() && res.ptr == s.data() + i + 7) {
                AppendUtf8CodePoint(r, char32_t(v));
                i += 7;
                continue;
            }
        }
        r += s[i++];
    }
    return r;
}

namespace {

// ---- records of the objects

// What a layer, text style or line type record holds (apart, so that the
// record of every other object stays small).
struct TTableData {
    TLayer layerRec;
    TLayerState layerState;
    TStyle style;
    TLType ltypeRec;
};

// The handles an object refers to for its kind, in order (at most three:
// a polyline's first and last vertex and its end).
struct TRefList {
    uint64_t h[3] = {};
    uint8_t n = 0;
    TRefList() = default;
    TRefList(std::initializer_list<uint64_t> l) {
        for (const uint64_t x : l)
            push_back(x);
    }
    void push_back(uint64_t x) {
        if (n < 3)
            h[n++] = x;
    }
    bool empty() const { return n == 0; }
    size_t size() const { return n; }
    uint64_t operator[](size_t i) const { return h[i]; }
};

struct TRef {
    int type = 0;
    TKind kind = TKind::Unknown;
    uint64_t handle = 0;
    uint64_t owner = 0; // the owner of an entity not in model or paper space
    int mode = 2;       // entity: 0 owned, 1 paper space, 2 model space
    bool entity = false;
    uint64_t layer = 0, ltype = 0;
    int ltFlags = 0; // 0 by layer, 1 by block, 2 continuous, 3 by handle
    TEntity ent;     // an entity's own data
    TRefList refs;   // the references of its kind, in order
    // Table records and block records
    std::string name;
    double base[3] = {0, 0, 0};
    bool anonymous = false;
    std::unique_ptr<TTableData> table; // of a layer, text style or line type
    TTableData& Table() {
        if (!table)
            table = std::make_unique<TTableData>();
        return *table;
    }
    // The name of a layer, text style or line type record, else the record's.
    const std::string& EntryName() const {
        static const std::string none;
        if (kind == TKind::Layer || kind == TKind::Style || kind == TKind::Ltype) {
            if (!table)
                return none;
            return kind == TKind::Layer   ? table->layerRec.name
                   : kind == TKind::Style ? table->style.name
                                          : table->ltypeRec.name;
        }
        return name;
    }
};

class TReader {
public:
    TReader(std::string_view bytes, const TReadOptions& o)
        : b_(reinterpret_cast<const uint8_t*>(bytes.data())), n_(bytes.size()), typedGroups_(o.typedGroups) {}

    TReadDrawing Read() {
        FileHeader();
        if (r2004_) {
            // The sections are read out of their pages; each is then read
            // as the whole of the bytes in turn.
            const std::string_view file(reinterpret_cast<const char*>(b_), n_);
            sections_ = rel_ == 1021 ? ReadR2007Dwg(file, &lost_) : ReadPagedDwg(file, &lost_);
            auto use = [&](const char* name) {
                const std::string& s = sections_[name];
                b_ = reinterpret_cast<const uint8_t*>(s.data());
                n_ = s.size();
                if (!n_)
                    Fail(std::string("セクション ") + name + " がありません");
            };
            use("AcDb:Header");
            headerAt_ = 0;
            headerSize_ = n_;
            HeaderVariables();
            use("AcDb:Classes");
            classesAt_ = 0;
            classesSize_ = n_;
            Classes();
            objectsSize_ = sections_["AcDb:AcDbObjects"].size();
            use("AcDb:Handles");
            mapAt_ = 0;
            mapSize_ = n_;
            ObjectMap();
            use("AcDb:AcDbObjects");
        } else {
            objectsSize_ = n_;
            HeaderVariables();
            Classes();
            ObjectMap();
        }
        // An object that cannot be decoded is left out and counted; the
        // rest of the drawing is read. One that starts in a damaged page,
        // or fails where its bytes (to the next object's place) reach into
        // one, is counted with the page.
        out_.lostPages = int64_t(lost_.size());
        if (!lost_.empty())
            out_.firstLostPage = lost_.front().reason;
        std::vector<size_t> places;
        places.reserve(map_.size());
        for (const TPlace& p : map_)
            places.push_back(p.at);
        // Objects lie in handle order as a rule.
        if (!std::is_sorted(places.begin(), places.end()))
            std::sort(places.begin(), places.end());
        refs_.reserve(map_.size());
        refHandles_.reserve(map_.size());
        auto inLostPage = [&](uint64_t from, uint64_t to) {
            for (const TLostPage& p : lost_)
                if (from < p.start + p.size && p.start < to)
                    return true;
            return false;
        };
        for (const auto& [handle, at] : map_) {
            if (!lost_.empty() && inLostPage(at, at + 1)) {
                ++out_.lostObjects;
                continue;
            }
            try {
                Object(handle, at);
            } catch (const EKelError& e) {
                const auto next = std::upper_bound(places.begin(), places.end(), at);
                if (inLostPage(at, next == places.end() ? objectsSize_ : *next))
                    ++out_.lostObjects;
                else if (out_.undecoded++ == 0)
                    out_.firstUndecoded = e.what();
            }
        }
        Assemble();
        return std::move(out_);
    }

private:
    const uint8_t* b_;
    size_t n_;
    bool typedGroups_ = true;
    TReadDrawing out_;
    int rel_ = 0; // the release number: 1012 for AC1012 ...
    // R2000 and later, R2004 (paged, colour values, owned lists), R2007
    // (UTF-16 string stream), R2010 (handle stream size, short types), R2013
    bool r2000_ = false, r2004_ = false, r2007_ = false, r2010_ = false, r2013_ = false, r2018_ = false;
    std::map<std::string, std::string> sections_; // from AC1018: the sections the drawing needs
    std::vector<TLostPage> lost_;                 // damaged pages of the objects section
    size_t objectsSize_ = 0;                      // where objects may lie: the file or its objects section
    size_t headerAt_ = 0, headerSize_ = 0, classesAt_ = 0, classesSize_ = 0, mapAt_ = 0, mapSize_ = 0;
    // The objects' places: handle and offset, by handle, each handle once
    // (at the first place the map gives it).
    struct TPlace {
        uint64_t handle;
        size_t at;
    };
    std::vector<TPlace> map_;
    // A class by its number: its DXF name, whether its objects are
    // entities, and the kind of that name.
    struct TClass {
        std::string dxf;
        bool entity = false;
        const TObjectKind* kind = nullptr;
    };
    std::map<int, TClass> classes_;
    // The table records (layers, line types, text styles, block records,
    // dimension styles) by handle: their places in refs_.
    std::unordered_map<uint64_t, size_t> entries_;
    // The objects decoded, by handle, and their handles apart (looked up).
    std::vector<TRef> refs_;
    std::vector<uint64_t> refHandles_;
    std::vector<uint64_t> blockRecords_; // the block records among them

    uint32_t RL(size_t at) const { return readcommon::RL(b_, n_, at); }
    uint16_t RS(size_t at) const { return readcommon::RS(b_, n_, at); }
    void CheckRange(size_t at, size_t size, const char* what) const {
        if (at > n_ || size > n_ - at)
            Fail(std::string(what) + "がファイルの外を指しています");
    }

    std::string Text(std::string bytes) const {
        return bits::DecodeText(std::move(bytes), out_.codePage, r2007_);
    }

    void FileHeader() {
        if (n_ < 0x19)
            Fail("ファイルが短すぎます");
        out_.release.assign(reinterpret_cast<const char*>(b_), 6);
        if (!DwgReleaseRead(out_.release))
            Fail("このバージョンの図面は読み込めません (" + out_.release + ")");
        rel_ = std::atoi(out_.release.c_str() + 2);
        r2000_ = rel_ >= 1015;
        r2004_ = rel_ >= 1018;
        r2007_ = rel_ >= 1021;
        r2010_ = rel_ >= 1024;
        r2013_ = rel_ >= 1027;
        r2018_ = rel_ >= 1032;
        out_.codePage = RS(0x13);
        if (r2004_)
            return;
        const uint32_t records = RL(0x15);
        if (records > 16 || 0x19 + size_t(records) * 9 + 2 + 16 > n_)
            Fail("ファイルヘッダが不正です");
        for (uint32_t r = 0; r < records; ++r) {
            const size_t at = 0x19 + size_t(r) * 9;
            const uint8_t number = b_[at];
            const uint32_t seeker = RL(at + 1), size = RL(at + 5);
            if (number == 0) {
                headerAt_ = seeker;
                headerSize_ = size;
            } else if (number == 1) {
                classesAt_ = seeker;
                classesSize_ = size;
            } else if (number == 2) {
                mapAt_ = seeker;
                mapSize_ = size;
            }
        }
        const size_t crcAt = 0x19 + size_t(records) * 9;
        uint16_t crc = DwgCrc(b_, crcAt, 0);
        static const uint16_t kXor[] = {0, 0, 0, 0xA598, 0x8101, 0x3CC4, 0x8461};
        if (records < 7)
            crc = uint16_t(crc ^ kXor[records]);
        if (records >= 3 && records < 7 && crc != RS(crcAt))
            Fail("ファイルヘッダのCRCが一致しません");
        if (std::memcmp(b_ + crcAt + 2, kFileSentinel, 16) != 0)
            Fail("ファイルヘッダの終わりの印がありません");
        CheckRange(headerAt_, headerSize_, "ヘッダ変数の位置");
        CheckRange(classesAt_, classesSize_, "クラスの位置");
        CheckRange(mapAt_, mapSize_, "オブジェクトマップの位置");
        if (!headerSize_ || !classesSize_ || !mapSize_)
            Fail("セクションがありません");
    }

    // A section of sentinel, size, data and CRC: its data.
    std::pair<size_t, size_t> Section(size_t at, size_t size, const uint8_t* sentinel,
                                      const char* what) const {
        if (size < 16 + 4 + 2)
            Fail(std::string(what) + "が短すぎます");
        if (std::memcmp(b_ + at, sentinel, 16) != 0)
            Fail(std::string(what) + "の始まりの印がありません");
        // From AC1024 the size has a second word.
        const size_t sizeBytes = r2010_ ? 8 : 4;
        if (size < 16 + sizeBytes + 2)
            Fail(std::string(what) + "が短すぎます");
        const uint32_t len = RL(at + 16);
        if ((r2010_ && RL(at + 20) != 0) || len > size - 16 - sizeBytes - 2)
            Fail(std::string(what) + "の大きさが不正です");
        const size_t data = at + 16 + sizeBytes;
        if (DwgCrc(b_ + at + 16, sizeBytes + len, 0xC0C1) != RS(data + len))
            Fail(std::string(what) + "のCRCが一致しません");
        return {data, len};
    }

    void HeaderVariables() {
        const auto [at, len] = Section(headerAt_, headerSize_, kHeaderStart, "ヘッダ変数");
        TBits b(b_ + at, len, "ヘッダ変数");
        TBits strings(b_ + at, len, "ヘッダ変数の文字列");
        if (r2007_)
            b.Limit(StringStream(b, strings, b.RL()));
        b.v = TVersion{rel_};
        b.codePage = out_.codePage;
        fields::THeaderStart start;
        start.Data(b);
        const double lt = start.ltscale;
        out_.ltscale = std::isfinite(lt) && lt > 0 ? lt : 1;
    }

    void Classes() {
        const auto [at, len] = Section(classesAt_, classesSize_, kClassesStart, "クラス");
        TBits b(b_ + at, len, "クラス");
        TBits strings(b_ + at, len, "クラスの文字列");
        if (r2007_)
            b.Limit(StringStream(b, strings, b.RL()));
        if (r2004_) {
            b.BS(); // the highest class number
            b.RC();
            b.RC();
            b.B();
        }
        // Each record takes at least 2 + 2 + 3 * 2 + 1 + 2 bits; the last bits pad the section.
        while (b.Left() >= (r2007_ ? 5 * 2 + 1 + 5 * 2 : 8 * 8)) {
            const int number = b.BS();
            b.BS(); // proxy flags
            b.T();
            b.T();
            std::string dxf = b.T();
            while (!dxf.empty() && dxf.back() == '\0')
                dxf.pop_back();
            b.B();
            const int id = b.BS();
            if (r2004_)
                for (int k = 0; k < 5; ++k)
                    b.BL(); // objects of the class, releases
            if (number < 500)
                break;
            TClass& c = classes_[number];
            c.kind = kinds::KindOfClass(dxf);
            c.dxf = std::move(dxf);
            c.entity = id == 0x1F2;
        }
    }

    void ObjectMap() {
        size_t at = mapAt_;
        const size_t end = mapAt_ + mapSize_;
        for (;;) {
            if (at + 2 > end)
                Fail("オブジェクトマップが途中で切れています");
            const size_t size = size_t(b_[at] << 8 | b_[at + 1]);
            if (size < 2 || at + size + 2 > end)
                Fail("オブジェクトマップのページが不正です");
            const uint16_t crc = uint16_t(b_[at + size] << 8 | b_[at + size + 1]);
            if (DwgCrc(b_ + at, size, 0xC0C1) != crc)
                Fail("オブジェクトマップのCRCが一致しません");
            if (size == 2)
                break;
            size_t i = at + 2;
            const size_t pageEnd = at + size;
            uint64_t h = 0;
            int64_t loc = 0;
            while (i < pageEnd) {
                h += uint64_t(MC(i, pageEnd, false));
                loc += MC(i, pageEnd, true);
                if (loc < 0 || uint64_t(loc) >= objectsSize_)
                    Fail("オブジェクトマップが指す位置がファイルの外です (" + Hex(h) + ")");
                map_.push_back({h, size_t(loc)});
            }
            at += size + 2;
        }
        // By handle, the first place of each (a map gives its pages in
        // handle order as a rule: then nothing moves).
        auto byHandle = [](const TPlace& a, const TPlace& b) { return a.handle < b.handle; };
        if (!std::is_sorted(map_.begin(), map_.end(), byHandle))
            std::stable_sort(map_.begin(), map_.end(), byHandle);
        map_.erase(std::unique(map_.begin(), map_.end(),
                               [](const TPlace& a, const TPlace& b) { return a.handle == b.handle; }),
                   map_.end());
    }
    int64_t MC(size_t& i, size_t end, bool isSigned) const {
        return bits::ReadMC(b_, i, end, isSigned, "オブジェクトマップの数値が不正です");
    }

    // ---- objects

    void Object(uint64_t handle, size_t at) {
        // Modular short size; from AC1024 the size of the handle stream.
        size_t i = at;
        uint64_t ms = 0;
        if (!bits::ReadMS(b_, i, n_, ms))
            Fail("オブジェクト " + Hex(handle) + " が途中で切れています");
        const uint32_t size = uint32_t(ms);
        uint64_t handleBits = 0;
        if (r2010_) {
            const int64_t hs = MC(i, n_, false);
            handleBits = uint64_t(hs);
        }
        if (size > n_ - i || n_ - i - size < 2)
            Fail("オブジェクト " + Hex(handle) + " がファイルの外に及びます");
        if (DwgCrc(b_ + at, i - at + size, 0xC0C1) != RS(i + size))
            Fail("オブジェクト " + Hex(handle) + " のCRCが一致しません");
        // Where a failure is (formatted here, without a text of its own for
        // every object).
        char whereText[64] = "オブジェクト ";
        {
            const size_t n = std::strlen(whereText);
            char* e = std::to_chars(whereText + n, whereText + sizeof whereText - 1, handle, 16).ptr;
            *e = 0;
            for (char* c = whereText + n; c < e; ++c)
                if (*c >= 'a' && *c <= 'f')
                    *c = char(*c - 'a' + 'A');
        }
        const std::string_view where = whereText;
        if (handleBits > uint64_t(size) * 8)
            Fail(std::string(where) + " のハンドルの大きさが不正です");
        TBits b(b_ + i, size, whereText);
        b.v = TVersion{rel_};
        b.whole = !r2000_;
        b.self = handle;
        b.codePage = out_.codePage;
        TBits strings(b_ + i, size, whereText);
        // Decoded in its place at the end of the objects; taken back when
        // it fails.
        TRef& r = refs_.emplace_back();
        struct TTakeBack {
            std::vector<TRef>& refs;
            bool kept = false;
            ~TTakeBack() {
                if (!kept)
                    refs.pop_back();
            }
        } takeBack{refs_};
        fields::TObjectStart start;
        start.Type(b);
        r.type = start.type;
        size_t dataBits = r2010_ ? size_t(uint64_t(size) * 8 - handleBits) : start.dataBits;
        // The data ends where the handles begin; from AC1021 its texts are
        // at its end.
        size_t dataEnd = dataBits;
        if (r2007_) {
            if (dataBits > size_t(size) * 8)
                Fail(std::string(where) + " の大きさが不正です");
            dataEnd = StringStream(b, strings, dataBits);
        }
        start.Handle(b);
        r.handle = start.handle;
        if (r.handle != handle)
            Fail(std::string(where) + " のハンドルがオブジェクトマップと一致しません");
        start.ExtendedData(b);
        // The kind by its type number, or by the DXF name of its class.
        const TObjectKind* kind = nullptr;
        static const std::string noClass;
        const std::string* classDxf = &noClass;
        bool classEntity = false;
        if (r.type >= 500) {
            const auto it = classes_.find(r.type);
            if (it != classes_.end()) {
                classDxf = &it->second.dxf;
                classEntity = it->second.entity;
                kind = it->second.kind;
            }
        } else {
            kind = kinds::KindOfType(r.type);
        }
        if (kind)
            r.kind = kind->kind;
        const bool read = kind && kind->read;
        const bool entity = classEntity || (kind && kind->entity && (read || r.type < 500));
        r.entity = entity;
        // The common data, then the handles first: they follow the data
        // part (before AC1015 from the size the common data gives).
        TBits h(b_ + i, size, whereText);
        h.v = b.v;
        h.self = handle;
        if (entity) {
            fields::TEntityHead head;
            head.Data(b);
            if (!r2000_)
                dataEnd = dataBits = head.dataBits;
            r.mode = head.mode;
            r.ent.color = head.Colour(b.v);
            r.ent.ltscale = head.ltscale;
            r.ltFlags = head.ltFlags;
            if (r2000_)
                r.ent.lweight = Weight(head.weight);
            const size_t dataStart = b.Pos();
            h.Seek(dataBits);
            head.Refs(h);
            r.owner = head.owner;
            r.layer = head.layer;
            r.ltype = head.ltype;
            b.Seek(dataStart);
            b.Limit(dataEnd);
            if (read)
                EntityData(r, kind->dxf, b, h);
            else
                r.ent.type = classDxf->empty() ? (kind ? kind->dxf : "UNKNOWN") : *classDxf;
        } else {
            fields::TObjectHead head;
            head.Data(b);
            if (!r2000_)
                dataEnd = dataBits = head.dataBits;
            const size_t dataStart = b.Pos();
            h.Seek(dataBits);
            head.Refs(h);
            r.owner = head.owner;
            b.Seek(dataStart);
            b.Limit(dataEnd);
            ObjectData(r, b, h);
        }
        takeBack.kept = true;
        refHandles_.push_back(handle);
        if (r.kind == TKind::BlockHeader)
            blockRecords_.push_back(handle);
        if (r.kind == TKind::Layer || r.kind == TKind::Ltype || r.kind == TKind::Style ||
            r.kind == TKind::BlockHeader || r.kind == TKind::Dimstyle)
            entries_.emplace(handle, refs_.size() - 1);
    }

    // The common part of a table record: its name.
    static std::string EntryName(TBits& b) {
        fields::TEntry entry;
        entry.Data(b);
        return std::move(entry.name);
    }
    // After it, the external reference block.
    static void EntryRefs(TBits& h) {
        uint64_t xref = 0;
        h.H(kHardPtr, xref);
    }

    void ObjectData(TRef& r, TBits& b, TBits& h) {
        switch (r.kind) {
        case TKind::BlockHeader: {
            r.name = EntryName(b);
            fields::TBlockHeaderFields f;
            f.Data(b);
            r.anonymous = f.anonymous;
            std::copy(f.base, f.base + 3, r.base);
            break;
        }
        case TKind::Layer: {
            r.Table().layerRec.name = EntryName(b);
            fields::TLayerFields f;
            f.Data(b);
            if (r2000_) {
                r.Table().layerState.frozen = f.flags & 1;
                r.Table().layerState.lweight = Weight(unsigned(f.flags >> 5) & 31);
            } else {
                r.Table().layerState.frozen = f.frozen;
            }
            r.Table().layerRec.off = f.colour < 0;
            r.Table().layerRec.color = uint32_t(std::abs(f.colour));
            // From AC1018 a colour value: a direct colour is taken.
            if (r2004_ && (f.colourValue >> 24) == 0xC2)
                r.Table().layerRec.color = DirectColour(f.colourValue);
            EntryRefs(h);
            f.Refs(h);
            r.refs.push_back(f.ltype);
            break;
        }
        case TKind::Style: {
            r.Table().style.name = EntryName(b);
            fields::TStyleFields f;
            f.Data(b);
            r.Table().style.height = f.height;
            r.Table().style.width = f.width;
            r.Table().style.oblique = f.oblique;
            r.Table().style.font = std::move(f.font);
            r.Table().style.bigFont = std::move(f.bigFont);
            break;
        }
        case TKind::Ltype: {
            r.Table().ltypeRec.name = EntryName(b);
            fields::TLtypeFields f;
            f.Data(b);
            r.Table().ltypeRec.description = std::move(f.description);
            for (const auto& dash : f.dashes)
                r.Table().ltypeRec.lengths.push_back(dash.length);
            break;
        }
        case TKind::Dimstyle:
            r.name = EntryName(b);
            break;
        case TKind::ImageDef: {
            fields::TImageDefFields f;
            f.Data(b);
            r.name = f.file;
            break;
        }
        default:
            break;
        }
    }

    // ---- entities

    static void Put(TEntity& e, int code, double v) { fields::Put(e, code, v); }
    static void PutI(TEntity& e, int code, int64_t v) { fields::PutI(e, code, v); }
    static void Put3(TEntity& e, int code, const double* p) { fields::Put3(e, code, p); }
    static void PutNormal(TEntity& e, const double* n) { fields::PutNormal(e, n); }
    static void PutThickness(TEntity& e, double t) { fields::PutThickness(e, t); }

    // The fields of a kind read and given as groups.
    // The kinds with a typed record keep it (and their groups when asked).
    // Taken as the record alone, the fields of a kind without references
    // move into it (the caller needs none of them then).
    template <class F> F Read(TEntity& e, TBits& b, F f) const {
        f.Data(b);
        if constexpr (std::is_constructible_v<TEntityRecord::TValue, F>) {
            if (HasTypedRecord(e.type)) { // not the attributes of a text's fields
                if constexpr (!requires { f.Refs(b); }) {
                    if (!typedGroups_) {
                        e.record = std::make_shared<const TEntityRecord>(TEntityRecord{std::move(f)});
                        return F{};
                    }
                }
                e.record = std::make_shared<const TEntityRecord>(TEntityRecord{f});
                if (!typedGroups_)
                    return f;
            }
        }
        f.Put(e);
        return f;
    }

    // An entity's fields by its kind; the references the drawing needs
    // (style, block, dimension style, image definition) to r.refs.
    void EntityData(TRef& r, const char* kind, TBits& b, TBits& h) {
        TEntity& e = r.ent;
        e.type = kind;
        using namespace fields;
        switch (r.kind) {
        case TKind::Text:
        case TKind::Attrib:
        case TKind::Attdef: {
            auto f = Read(e, b, TTextFields{.kind = r.kind});
            f.Refs(h);
            r.refs = {f.style};
            return;
        }
        case TKind::Insert:
        case TKind::Minsert:
        case TKind::Table: {
            auto f = Read(e, b, TInsertFields{.kind = r.kind});
            f.Refs(h);
            r.refs = {f.block};
            return;
        }
        case TKind::DimOrdinate:
        case TKind::DimLinear:
        case TKind::DimAligned:
        case TKind::DimAng3Pt:
        case TKind::DimAng2Ln:
        case TKind::DimRadius:
        case TKind::DimDiameter:
        case TKind::ArcDimension:
        case TKind::LargeRadialDimension: {
            auto f = Read(e, b, TDimensionFields{.kind = r.kind});
            f.Refs(h);
            r.refs = {f.style, f.block};
            return;
        }
        case TKind::Mtext: {
            auto f = Read(e, b, TMtextFields{});
            f.Refs(h);
            r.refs = {f.style};
            return;
        }
        case TKind::Image: {
            auto f = Read(e, b, TImageFields{});
            f.Refs(h);
            r.refs = {f.definition};
            return;
        }
        case TKind::Vertex2d:
            Read(e, b, TVertex2dFields{});
            return;
        case TKind::Vertex3d:
        case TKind::VertexMesh:
        case TKind::VertexPface:
            Read(e, b, TVertexFields{.kind = r.kind});
            return;
        case TKind::VertexPfaceFace:
            Read(e, b, TFaceFields{});
            return;
        case TKind::Polyline2d:
            Read(e, b, TPolyline2dFields{});
            PolylineRefs(r, h);
            return;
        case TKind::Polyline3d:
        case TKind::PolylinePface:
            Read(e, b, TPolylineFields{.pface = r.kind == TKind::PolylinePface});
            PolylineRefs(r, h);
            return;
        case TKind::PolylineMesh:
            Read(e, b, TMeshFields{});
            PolylineRefs(r, h);
            return;
        case TKind::Arc:
        case TKind::Circle:
            Read(e, b, TCircleFields{.arc = r.kind == TKind::Arc});
            return;
        case TKind::Line:
            Read(e, b, TLineFields{});
            return;
        case TKind::Point:
            Read(e, b, TPointFields{});
            return;
        case TKind::Face3d:
            Read(e, b, TFace3dFields{});
            return;
        case TKind::Solid:
        case TKind::Trace:
            Read(e, b, TSolidFields{});
            return;
        case TKind::Ellipse:
            Read(e, b, TEllipseFields{});
            return;
        case TKind::Spline:
            Read(e, b, TSplineFields{});
            return;
        case TKind::Ray:
        case TKind::Xline:
            Read(e, b, TRayFields{});
            return;
        case TKind::Leader:
            Read(e, b, TLeaderFields{});
            return;
        case TKind::Lwpolyline:
            Read(e, b, TLwpolylineFields{});
            return;
        case TKind::Hatch:
            Read(e, b, THatchFields{});
            return;
        default:
            return;
        }
    }

    void PolylineRefs(TRef& r, TBits& h) {
        // First and last vertex, then the SEQEND; from AC1018 the owned
        // vertices instead (they are found by their owner).
        if (r2004_)
            return;
        r.refs.push_back(h.H(r.handle));
        r.refs.push_back(h.H(r.handle));
        r.refs.push_back(h.H(r.handle));
    }

    // ---- the drawing

    const TRef* Find(uint64_t h) const {
        const auto it = std::lower_bound(refHandles_.begin(), refHandles_.end(), h);
        return it == refHandles_.end() || *it != h ? nullptr : &refs_[size_t(it - refHandles_.begin())];
    }

    // The name of the table record of the kind a handle refers to; empty
    // for none.
    const std::string& NameOf(uint64_t h, TKind kind) const {
        static const std::string none;
        const auto it = entries_.find(h);
        if (it == entries_.end() || refs_[it->second].kind != kind)
            return none;
        return refs_[it->second].EntryName();
    }

    // The entity's table references as names; its children added.
    // The objects an entity or a block record owns: the owner's handle and
    // the object's place in refs_, by owner and then by handle.
    using TOwned = std::vector<std::pair<uint64_t, size_t>>;

    void Complete(TEntity& e, const TRef& r, const TOwned& owned, int depth) {
        e.layer = NameOf(r.layer, TKind::Layer);
        if (e.layer.empty())
            e.layer = "0";
        e.ltype = r.ltFlags == 0   ? "ByLayer"
                  : r.ltFlags == 1 ? "ByBlock"
                  : r.ltFlags == 2 ? "Continuous"
                                   : NameOf(r.ltype, TKind::Ltype);
        if (e.ltype.empty())
            e.ltype = "ByLayer";
        if ((r.kind == TKind::Text || r.kind == TKind::Attrib || r.kind == TKind::Attdef ||
             r.kind == TKind::Mtext) &&
            !r.refs.empty()) {
            const std::string s = NameOf(r.refs[0], TKind::Style);
            if (!s.empty())
                e.textStyle = s;
        }
        if ((r.kind == TKind::Insert || r.kind == TKind::Minsert || r.kind == TKind::Table) &&
            !r.refs.empty()) {
            const std::string name = NameOf(r.refs[0], TKind::BlockHeader);
            e.body.insert(e.body.begin(), TGroup{2, name});
        }
        if (kinds::IsDimension(r.kind) && r.refs.size() == 2) {
            e.body.insert(e.body.begin(), TGroup{3, NameOf(r.refs[0], TKind::Dimstyle)});
            e.body.insert(e.body.begin(), TGroup{2, NameOf(r.refs[1], TKind::BlockHeader)});
        }
        if (r.kind == TKind::Image && !r.refs.empty()) {
            const TRef* def = Find(r.refs[0]);
            e.body.insert(e.body.begin(), TGroup{1, def ? def->name : std::string()});
        }
        // Read without their groups, the kinds with a record go without
        // their handle too.
        if (typedGroups_ || !e.record)
            e.body.insert(e.body.begin(), TGroup{5, Hex(r.handle)});
        if (depth > 0)
            return;
        // Vertices of a polyline, attributes of an insert.
        auto it = std::lower_bound(owned.begin(), owned.end(), std::pair<uint64_t, size_t>(r.handle, 0));
        for (; it != owned.end() && it->first == r.handle; ++it) {
            TRef* c = &refs_[it->second];
            if (!(c->kind == TKind::Attrib || kinds::IsVertex(c->kind)))
                continue;
            // Each object has one owner: its data is taken, not copied.
            TEntity child = std::move(c->ent);
            Complete(child, *c, owned, depth + 1);
            e.children.push_back(std::move(child));
        }
    }

    // Anonymous blocks (dimensions' parts *D, hatches' *X, tables' *T, ...)
    // may all be stored under their bare prefix: each gets a name of its
    // own, the prefix and a number as a DXF file names them, so that the
    // inserts and dimensions that refer to one by its handle name it alone.
    // Names already unique stay.
    void AnonymousNames() {
        std::vector<uint64_t> records = blockRecords_;
        std::set<std::string> taken;
        auto upper = [](std::string s) {
            for (char& c : s)
                c = char(std::toupper((unsigned char)c));
            return s;
        };
        std::map<std::string, int> uses;
        for (const uint64_t h : records) {
            const TRef& r = *Find(h);
            taken.insert(upper(r.name));
            ++uses[upper(r.name)];
        }
        std::sort(records.begin(), records.end());
        int next = 1;
        for (const uint64_t h : records) {
            TRef& r = refs_[size_t(std::lower_bound(refHandles_.begin(), refHandles_.end(), h) -
                                   refHandles_.begin())];
            const std::string up = upper(r.name);
            const bool bare = r.name.size() == 2 && r.name[0] == '*';
            if (!(r.anonymous || (!r.name.empty() && r.name[0] == '*')) || up == "*MODEL_SPACE" ||
                up.rfind("*PAPER_SPACE", 0) == 0 || (!bare && uses[up] == 1))
                continue;
            std::string prefix = r.name.empty() ? std::string("*U") : r.name.substr(0, 2);
            std::string name;
            do
                name = prefix + std::to_string(next++);
            while (taken.count(upper(name)));
            taken.insert(upper(name));
            r.name = name;
        }
    }

    void Assemble() {
        TDrawing& d = out_.drawing;
        // The objects decoded are in handle order.
        // Objects owned by an entity or a block record, in handle order.
        TOwned owned;
        std::map<uint64_t, size_t> blockIndex; // block record to drawing.blocks
        uint64_t modelRecord = 0;
        d.model.reserve(refs_.size()); // entities are moved in once, not again as the list grows
        AnonymousNames();
        for (size_t i = 0; i < refs_.size(); ++i) {
            const TRef& r = refs_[i];
            const uint64_t h = r.handle;
            if (r.entity && r.mode == 0)
                owned.emplace_back(r.owner, i);
            switch (r.kind) {
            case TKind::BlockHeader: {
                std::string up = r.name;
                for (char& c : up)
                    c = char(std::toupper((unsigned char)c));
                if (up == "*MODEL_SPACE") {
                    modelRecord = h;
                } else if (up.rfind("*PAPER_SPACE", 0) != 0) {
                    TBlock b;
                    b.name = r.name;
                    std::copy(r.base, r.base + 3, b.base);
                    blockIndex[h] = d.blocks.size();
                    d.blocks.push_back(std::move(b));
                }
                break;
            }
            case TKind::Layer: {
                if (!r.table)
                    break;
                TLayer l = r.table->layerRec;
                const std::string lt = r.refs.empty() ? std::string() : NameOf(r.refs[0], TKind::Ltype);
                l.ltype = lt.empty() ? "Continuous" : lt;
                d.layers.push_back(std::move(l));
                out_.layerStates.push_back(r.table->layerState);
                break;
            }
            case TKind::Style:
                // Shape files of line types have no name and are no text style.
                if (r.table && !r.table->style.name.empty())
                    d.styles.push_back(r.table->style);
                break;
            case TKind::Ltype: {
                if (!r.table)
                    break;
                const std::string& name = r.table->ltypeRec.name;
                std::string up = name;
                for (char& c : up)
                    c = char(std::toupper((unsigned char)c));
                if (up != "BYLAYER" && up != "BYBLOCK")
                    d.ltypes.push_back(r.table->ltypeRec);
                break;
            }
            default:
                break;
            }
        }
        // By owner, each owner's objects in handle order.
        std::stable_sort(owned.begin(), owned.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (TRef& r : refs_) {
            if (!r.entity || r.kind == TKind::Block || r.kind == TKind::Endblk || r.kind == TKind::Seqend ||
                r.kind == TKind::Attrib || kinds::IsVertex(r.kind))
                continue;
            std::vector<TEntity>* into = nullptr;
            if (r.mode == 2 || (r.mode == 0 && r.owner == modelRecord && modelRecord))
                into = &d.model;
            else if (r.mode == 0) {
                const auto it = blockIndex.find(r.owner);
                if (it != blockIndex.end())
                    into = &d.blocks[it->second].entities;
            }
            if (!into)
                continue; // paper space, or owned by another object
            if (r.ent.type.empty() || !KindOf(r)) {
                if (r.kind != TKind::Viewport)
                    ++out_.skipped[r.ent.type.empty() ? "UNKNOWN" : r.ent.type];
                continue;
            }
            // Completed where it lies (its reference does not read it),
            // then moved once.
            TEntity& e = r.ent;
            Complete(e, r, owned, 0);
            into->push_back(std::move(e));
        }
    }
    static bool KindOf(const TRef& r) { return kinds::Kind(r.kind).read; }
};

} // namespace

bool DwgReleaseRead(std::string_view release) {
    return release == "AC1012" || release == "AC1014" || release == "AC1015" || release == "AC1018" ||
           release == "AC1021" || release == "AC1024" || release == "AC1027" || release == "AC1032" ||
           DwgOldRelease(release);
}

std::string DwgCodePageName(int cp) {
    if (cp >= 2 && cp <= 10)
        return "ISO-8859-" + std::to_string(cp - 1);
    switch (cp) {
    case 1:
        return "ASCII";
    case 11:
        return "CP437";
    case 12:
        return "CP850";
    case 13:
        return "CP852";
    case 14:
        return "CP855";
    case 15:
        return "CP857";
    case 16:
        return "CP860";
    case 17:
        return "CP861";
    case 18:
        return "CP863";
    case 19:
        return "CP864";
    case 20:
        return "CP865";
    case 21:
        return "CP869";
    case 22:
    case 38:
        return "CP932";
    case 24:
        return "BIG5";
    case 25:
    case 40:
        return "CP949";
    case 27:
        return "CP866";
    case 28:
        return "CP1250";
    case 29:
        return "CP1251";
    case 30:
        return "CP1252";
    case 31:
        return "GB2312";
    case 32:
        return "CP1253";
    case 33:
        return "CP1254";
    case 34:
        return "CP1255";
    case 35:
        return "CP1256";
    case 36:
        return "CP1257";
    case 37:
        return "CP874";
    case 39:
        return "CP936";
    case 41:
        return "CP950";
    case 44:
        return "CP1258";
    default:
        return {};
    }
}

TReadDrawing ReadDwg(std::string_view bytes, const TReadOptions& options) {
    // The releases before R13 have a layout of their own.
    if (DwgOldRelease(bytes.substr(0, 6)))
        return ReadOldDwg(bytes);
    return TReader(bytes, options).Read();
}

TReadDrawing ReadDwgFile(const std::string& file, const TReadOptions& options) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw EDwgReadError("DWG: ファイルを開けません: " + file);
    // The whole file in one read where its size is known.
    std::string bytes;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    if (size > 0 && in) {
        bytes.resize(size_t(size));
        in.read(bytes.data(), size);
        bytes.resize(size_t(in.gcount()));
    } else {
        in.clear();
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    if (in.bad())
        throw EDwgReadError("DWG: ファイルを読めません: " + file);
    return ReadDwg(bytes, options);
}

} // namespace kel::dwgfile
