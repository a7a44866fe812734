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
// Every object of the map is decoded by its type into a record; entities
// are then gathered by their owners (model space, the block records, a
// polyline's vertices, an insert's attributes) in handle order.
#include "platform/dwgfile/DwgRead.h"
#include "platform/dwgfile/DwgFormat.h"
#include "platform/dwgfile/DwgOld.h"
#include "platform/dwgfile/DwgPages.h"
#include "platform/dwgfile/DwgReadCommon.h"

#include "platform/sys/Codec.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <set>
#include <unordered_map>

namespace kel::dwgfile {
namespace {

using readcommon::Deg;
using readcommon::Fail;
using readcommon::Hex;
using readcommon::Num;

// ---- the bit stream of one object or section

class TBits {
public:
    TBits(const uint8_t* data, size_t bytes, const char* where) : p_(data), end_(bytes * 8), where_(where) {}

    size_t Pos() const { return pos_; }
    size_t Left() const { return end_ - pos_; }
    void Seek(size_t bit) {
        if (bit > end_)
            Over();
        pos_ = bit;
    }
    // Limits the stream to its first bits (the data part of an object).
    void Limit(size_t bits) {
        if (bits < pos_)
            Over();
        if (bits < end_)
            end_ = bits;
    }
    void Need(size_t bits) const {
        if (bits > end_ - pos_)
            Over();
    }
    // A count of items each of at least minBits: refused when the bits left
    // cannot hold them.
    uint32_t Count(int64_t n, size_t minBits) const {
        if (n < 0 || (minBits > 0 && uint64_t(n) > (end_ - pos_) / minBits))
            Fail(std::string(where_) + ": 個数が残りのデータを超えています (" + std::to_string(n) + ")");
        return uint32_t(n);
    }

    bool B() {
        Need(1);
        const bool v = (p_[pos_ >> 3] >> (7 - (pos_ & 7))) & 1;
        ++pos_;
        return v;
    }
    unsigned BB() {
        const unsigned a = B();
        return (a << 1) | unsigned(B());
    }
    unsigned B3() {
        unsigned v = 0;
        for (int i = 0; i < 3 && B(); ++i)
            v = (v << 1) | 1;
        return v;
    }
    uint8_t RC() {
        Need(8);
        const size_t byte = pos_ >> 3, shift = pos_ & 7;
        uint8_t v;
        if (shift == 0)
            v = p_[byte];
        else
            v = uint8_t((p_[byte] << shift) | (p_[byte + 1] >> (8 - shift)));
        pos_ += 8;
        return v;
    }
    uint16_t RS() {
        const uint16_t lo = RC();
        return uint16_t(lo | (uint16_t(RC()) << 8));
    }
    uint32_t RL() {
        const uint32_t lo = RS();
        return lo | (uint32_t(RS()) << 16);
    }
    double RD() {
        uint64_t u = 0;
        for (int i = 0; i < 8; ++i)
            u |= uint64_t(RC()) << (8 * i);
        double v;
        std::memcpy(&v, &u, 8);
        return v;
    }
    int BS() {
        switch (BB()) {
        case 0:
            return int16_t(RS());
        case 1:
            return RC();
        case 2:
            return 0;
        default:
            return 256;
        }
    }
    int32_t BL() {
        switch (BB()) {
        case 0:
            return int32_t(RL());
        case 1:
            return RC();
        case 2:
            return 0;
        default:
            Fail(std::string(where_) + ": 不正な長整数です");
        }
    }
    double BD() {
        switch (BB()) {
        case 0:
            return RD();
        case 1:
            return 1;
        case 2:
            return 0;
        default:
            Fail(std::string(where_) + ": 不正な実数です");
        }
    }
    // A double given against a default: kept, 4 or 6 bytes patched, or whole.
    double DD(double def) {
        uint64_t u;
        std::memcpy(&u, &def, 8);
        switch (BB()) {
        case 0:
            return def;
        case 1:
            for (int i = 0; i < 4; ++i)
                u = (u & ~(uint64_t(0xFF) << (8 * i))) | (uint64_t(RC()) << (8 * i));
            break;
        case 2: {
            const uint64_t b4 = RC(), b5 = RC();
            u = (u & ~(uint64_t(0xFFFF) << 32)) | (b4 << 32) | (b5 << 40);
            for (int i = 0; i < 4; ++i)
                u = (u & ~(uint64_t(0xFF) << (8 * i))) | (uint64_t(RC()) << (8 * i));
            break;
        }
        default:
            return RD();
        }
        double v;
        std::memcpy(&v, &u, 8);
        return v;
    }
    void BD3(double* p) {
        for (int i = 0; i < 3; ++i)
            p[i] = BD();
    }
    void RD2(double* p) {
        p[0] = RD();
        p[1] = RD();
    }
    void BE(double* n, bool r2000) {
        if (r2000 && B()) {
            n[0] = n[1] = 0;
            n[2] = 1;
            return;
        }
        BD3(n);
    }
    double BT(bool r2000) {
        if (r2000 && B())
            return 0;
        return BD();
    }
    // From AC1021 the texts are UTF-16 in a string stream of their own.
    void Strings(TBits* s) { str_ = s; }
    bool HasStrings() const { return str_ != nullptr; }
    // A text: its length and the bytes of the code page, or from AC1021
    // the UTF-16 units of the string stream given as UTF-8.
    std::string T() {
        if (str_) {
            const int n = str_->BS();
            const uint32_t len = str_->Count(uint16_t(n), 16);
            std::u16string u(len, u'\0');
            for (uint32_t i = 0; i < len; ++i)
                u[i] = char16_t(str_->RS());
            return Utf16ToUtf8(u);
        }
        const int n = BS();
        const uint32_t len = Count(uint16_t(n), 8);
        std::string s(len, '\0');
        for (uint32_t i = 0; i < len; ++i)
            s[i] = char(RC());
        return s;
    }
    // A long of up to seven bytes, its byte count in three bits.
    uint64_t BLL() {
        const unsigned n = unsigned(B()) << 2 | BB();
        uint64_t v = 0;
        for (unsigned i = 0; i < n; ++i)
            v |= uint64_t(RC()) << (8 * i);
        return v;
    }
    // The object type of AC1024 and later: a byte, a byte above 0x1F0, or
    // a short.
    int BOT() {
        switch (BB()) {
        case 0:
            return RC();
        case 1:
            return RC() + 0x1F0;
        default:
            return RS();
        }
    }
    // A handle reference made absolute against the object's own handle.
    uint64_t H(uint64_t self = 0) {
        const uint8_t b = RC();
        const int code = b >> 4, n = b & 15;
        if (n > 8)
            Fail(std::string(where_) + ": 不正なハンドルです");
        uint64_t v = 0;
        for (int i = 0; i < n; ++i)
            v = (v << 8) | RC();
        switch (code) {
        case 6:
            return self + 1;
        case 8:
            return self - 1;
        case 10:
            return self + v;
        case 12:
            return self - v;
        default:
            return v;
        }
    }
    // A colour (index) of releases before AC1018.
    int CMC() { return BS(); }

private:
    [[noreturn]] void Over() const { Fail(std::string(where_) + ": データが途中で切れています"); }
    const uint8_t* p_;
    size_t end_, pos_ = 0;
    const char* where_;
    TBits* str_ = nullptr;
};

// The string stream of data ending at bit end (from AC1021): a bit at the
// end says whether there are texts, before it their size in bits (15 bits
// a word, the high word first); the texts come before the size. Returns
// where the data before the texts ends; sets up the stream.
size_t StringStream(TBits& data, TBits& strings, size_t end) {
    if (end < 1 || end <= data.Pos())
        Fail("文字列の位置が不正です");
    strings.Seek(end - 1);
    if (!strings.B())
        return end - 1;
    if (end < 17)
        Fail("文字列の大きさが不正です");
    size_t at = end - 17;
    strings.Seek(at);
    size_t size = strings.RS();
    if (size & 0x8000) {
        if (at < 16)
            Fail("文字列の大きさが不正です");
        at -= 16;
        strings.Seek(at);
        size = (size & 0x7FFF) | (size_t(strings.RS()) << 15);
    }
    if (size > at || at - size < data.Pos())
        Fail("文字列の大きさが不正です (" + std::to_string(size) + ")");
    strings.Seek(at - size);
    strings.Limit(at);
    data.Strings(&strings);
    return at - size;
}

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

struct TRef {
    int type = 0;
    uint64_t handle = 0;
    uint64_t owner = 0; // the owner of an entity not in model or paper space
    int mode = 2;       // entity: 0 owned, 1 paper space, 2 model space
    bool entity = false;
    uint64_t layer = 0, ltype = 0;
    int ltFlags = 0;            // 0 by layer, 1 by block, 2 continuous, 3 by handle
    TEntity ent;                // an entity's own data
    std::vector<uint64_t> refs; // the references of its kind, in order
    // Table records and block records
    std::string name;
    double base[3] = {0, 0, 0};
    bool anonymous = false;
    TLayer layerRec;
    TLayerState layerState;
    TStyle style;
    TLType ltypeRec;
    std::string dxf; // the DXF name of a class object
};

constexpr int kLwTable[24] = {0,  5,  9,  13, 15, 18,  20,  25,  30,  35,  40,  50,
                              53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211};

int16_t Weight(unsigned index) {
    if (index < 24)
        return int16_t(kLwTable[index]);
    if (index == 29)
        return -1;
    if (index == 30)
        return -2;
    return -3;
}

class TReader {
public:
    TReader(std::string_view bytes) : b_(reinterpret_cast<const uint8_t*>(bytes.data())), n_(bytes.size()) {}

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
        for (const auto& [handle, at] : map_)
            places.push_back(at);
        std::sort(places.begin(), places.end());
        auto inLostPage = [&](uint64_t from, uint64_t to) {
            for (const TLostPage& p : lost_)
                if (from < p.start + p.size && p.start < to)
                    return true;
            return false;
        };
        for (const auto& [handle, at] : map_) {
            if (inLostPage(at, at + 1)) {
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
    TReadDrawing out_;
    int rel_ = 0; // the release number: 1012 for AC1012 ...
    // R2000 and later, R2004 (paged, colour values, owned lists), R2007
    // (UTF-16 string stream), R2010 (handle stream size, short types), R2013
    bool r2000_ = false, r2004_ = false, r2007_ = false, r2010_ = false, r2013_ = false, r2018_ = false;
    std::map<std::string, std::string> sections_; // from AC1018: the sections the drawing needs
    std::vector<TLostPage> lost_;                 // damaged pages of the objects section
    size_t objectsSize_ = 0;                      // where objects may lie: the file or its objects section
    size_t headerAt_ = 0, headerSize_ = 0, classesAt_ = 0, classesSize_ = 0, mapAt_ = 0, mapSize_ = 0;
    std::map<uint64_t, size_t> map_;     // handle to file offset
    std::map<int, std::string> classes_; // class number to DXF name
    std::map<int, bool> classEntity_;    // class number: an entity
    std::unordered_map<uint64_t, TRef> objects_;
    std::vector<uint64_t> order_; // handles in map order

    uint32_t RL(size_t at) const { return readcommon::RL(b_, n_, at); }
    uint16_t RS(size_t at) const { return readcommon::RS(b_, n_, at); }
    void CheckRange(size_t at, size_t size, const char* what) const {
        if (at > n_ || size > n_ - at)
            Fail(std::string(what) + "がファイルの外を指しています");
    }

    std::string Text(std::string bytes) const {
        // Writers count a closing zero in the length.
        while (!bytes.empty() && bytes.back() == '\0')
            bytes.pop_back();
        // From AC1021 the texts are read as UTF-8 already.
        bool plain = true;
        for (const char c : bytes)
            if ((unsigned char)c >= 0x80)
                plain = r2007_;
        std::string s;
        if (plain) {
            s = bytes;
        } else {
            const std::string name = DwgCodePageName(out_.codePage);
            try {
                s = name.empty() ? FromAnsi(bytes) : ConvertEncoding(bytes, name, "UTF-8");
            } catch (const EKelError&) {
                s = FromAnsi(bytes);
            }
        }
        return DecodeDwgEscapes(std::move(s));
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
        if (r2013_)
            b.BLL(); // REQUIREDVERSIONS
        for (int i = 0; i < 4; ++i)
            b.BD();
        for (int i = 0; i < 4; ++i)
            b.T();
        b.BL();
        b.BL();
        if (!r2000_)
            b.BS();
        if (!r2004_)
            b.H(); // current viewport entity header
        const int bits = r2004_ ? 21 : r2000_ ? 20 : 26;
        for (int i = 0; i < bits; ++i)
            b.B();
        // PROXYGRAPHICS to TEXTQLTY, with the ones of R13 and R14 among them
        const int shorts = r2000_ ? 8 + 5 + 14 : 8 + 5 + 14 + 4;
        for (int i = 0; i < shorts; ++i) {
            b.BS();
            if (r2004_ && i == 7)
                for (int k = 0; k < 3; ++k)
                    b.BL();
        }
        const double lt = b.BD();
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
            classes_[number] = dxf;
            classEntity_[number] = id == 0x1F2;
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
                if (map_.emplace(h, size_t(loc)).second)
                    order_.push_back(h);
            }
            at += size + 2;
        }
    }
    int64_t MC(size_t& i, size_t end, bool isSigned) const {
        uint64_t v = 0;
        for (int shift = 0;; shift += 7) {
            if (i >= end || shift > 56)
                Fail("オブジェクトマップの数値が不正です");
            const uint8_t c = b_[i++];
            if (c & 0x80) {
                v |= uint64_t(c & 0x7F) << shift;
                continue;
            }
            if (isSigned) {
                v |= uint64_t(c & 0x3F) << shift;
                return (c & 0x40) ? -int64_t(v) : int64_t(v);
            }
            v |= uint64_t(c & 0x7F) << shift;
            return int64_t(v);
        }
    }

    // ---- objects

    const char* KindName(int type) const {
        switch (type) {
        case 1:
            return "TEXT";
        case 2:
            return "ATTRIB";
        case 3:
            return "ATTDEF";
        case 7:
            return "INSERT";
        case 8:
            return "MINSERT";
        case 10:
        case 11:
        case 12:
        case 13:
        case 14:
            return "VERTEX";
        case 15:
        case 16:
        case 29:
        case 30:
            return "POLYLINE";
        case 17:
            return "ARC";
        case 18:
            return "CIRCLE";
        case 19:
            return "LINE";
        case 20:
        case 21:
        case 22:
        case 23:
        case 24:
        case 25:
        case 26:
            return "DIMENSION";
        case 27:
            return "POINT";
        case 28:
            return "3DFACE";
        case 31:
            return "SOLID";
        case 32:
            return "TRACE";
        case 35:
            return "ELLIPSE";
        case 36:
            return "SPLINE";
        case 40:
            return "RAY";
        case 41:
            return "XLINE";
        case 44:
            return "MTEXT";
        case 45:
            return "LEADER";
        case 77:
            return "LWPOLYLINE";
        case 78:
            return "HATCH";
        default:
            return nullptr;
        }
    }
    // The fixed types of entities not read.
    static const char* OtherEntity(int type) {
        switch (type) {
        case 33:
            return "SHAPE";
        case 34:
            return "VIEWPORT";
        case 37:
            return "REGION";
        case 38:
            return "3DSOLID";
        case 39:
            return "BODY";
        case 43:
            return "OLEFRAME";
        case 46:
            return "TOLERANCE";
        case 47:
            return "MLINE";
        case 74:
            return "OLE2FRAME";
        case 498:
            return "ACAD_PROXY_ENTITY";
        default:
            return nullptr;
        }
    }

    void Object(uint64_t handle, size_t at) {
        // Modular short size; from AC1024 the size of the handle stream.
        size_t i = at;
        uint32_t size = 0;
        for (int shift = 0;; shift += 15) {
            if (i + 2 > n_ || shift > 30)
                Fail("オブジェクト " + Hex(handle) + " が途中で切れています");
            const uint16_t w = uint16_t(b_[i] | (b_[i + 1] << 8));
            i += 2;
            size |= uint32_t(w & 0x7FFF) << shift;
            if (!(w & 0x8000))
                break;
        }
        uint64_t handleBits = 0;
        if (r2010_) {
            const int64_t hs = MC(i, n_, false);
            handleBits = uint64_t(hs);
        }
        if (size > n_ - i || n_ - i - size < 2)
            Fail("オブジェクト " + Hex(handle) + " がファイルの外に及びます");
        if (DwgCrc(b_ + at, i - at + size, 0xC0C1) != RS(i + size))
            Fail("オブジェクト " + Hex(handle) + " のCRCが一致しません");
        const std::string where = "オブジェクト " + Hex(handle);
        if (handleBits > uint64_t(size) * 8)
            Fail(where + " のハンドルの大きさが不正です");
        TBits b(b_ + i, size, where.c_str());
        TBits strings(b_ + i, size, where.c_str());
        TRef r;
        size_t dataBits = 0;
        if (r2010_) {
            dataBits = size_t(uint64_t(size) * 8 - handleBits);
            r.type = b.BOT();
        } else {
            r.type = b.BS();
            if (r2000_)
                dataBits = b.RL();
        }
        // The data ends where the handles begin; from AC1021 its texts are
        // at its end.
        size_t dataEnd = dataBits;
        if (r2007_) {
            if (dataBits > size_t(size) * 8)
                Fail(where + " の大きさが不正です");
            dataEnd = StringStream(b, strings, dataBits);
        }
        r.handle = b.H();
        if (r.handle != handle)
            Fail(where + " のハンドルがオブジェクトマップと一致しません");
        // Extended data: skipped.
        for (;;) {
            const int n = b.BS();
            if (n == 0)
                break;
            b.H();
            b.Need(size_t(uint16_t(n)) * 8);
            b.Seek(b.Pos() + size_t(uint16_t(n)) * 8);
        }
        const char* kind = KindName(r.type);
        std::string classDxf;
        bool classEntity = false;
        if (r.type >= 500) {
            const auto it = classes_.find(r.type);
            if (it != classes_.end()) {
                classDxf = it->second;
                classEntity = classEntity_[r.type];
                if (classDxf == "LWPOLYLINE" || classDxf == "LWPLINE")
                    kind = "LWPOLYLINE";
                else if (classDxf == "HATCH")
                    kind = "HATCH";
                else if (classDxf == "IMAGE")
                    kind = "IMAGE";
                else if (classDxf == "ARC_DIMENSION" || classDxf == "LARGE_RADIAL_DIMENSION" ||
                         classDxf == "ACAD_TABLE")
                    kind = it->second.c_str(); // drawn by its block
            }
        }
        const bool entity = kind || OtherEntity(r.type) || classEntity || r.type == 4 || r.type == 5 ||
                            r.type == 6 || r.type == 498;
        r.entity = entity;
        r.dxf = classDxf;
        if (entity) {
            if (b.B()) { // a preview image
                const uint64_t n = r2010_ ? b.BLL() : b.RL();
                if (n > b.Left() / 8)
                    Fail(where + " の画像が途中で切れています");
                b.Seek(b.Pos() + size_t(n) * 8);
            }
            if (!r2000_)
                dataEnd = dataBits = b.RL();
            r.mode = int(b.BB());
            const uint32_t reactors = b.Count(b.BL(), 8);
            const bool noXdic = r2004_ && b.B();
            if (r2013_)
                b.B(); // binary data
            bool byLayerLt = false;
            if (!r2000_)
                byLayerLt = b.B();
            const bool noLinks = r2004_ || b.B();
            bool bookColour = false;
            if (r2004_) {
                // The colour index and its flags: a colour value follows,
                // a colour book's handle, a transparency.
                const int flags = b.BS();
                r.ent.color = uint32_t(flags & 0x1FF);
                if (flags & 0x8000)
                    r.ent.color = DirectColour(b.BL());
                if (flags & 0x2000)
                    b.BL();
                bookColour = flags & 0x4000;
            } else {
                r.ent.color = uint32_t(b.CMC());
            }
            r.ent.ltscale = b.BD();
            int plotFlags = 0, materialFlags = 0, styles = 0;
            if (r2000_) {
                r.ltFlags = int(b.BB());
                plotFlags = int(b.BB());
            } else {
                r.ltFlags = byLayerLt ? 0 : 3;
            }
            if (r2007_) {
                materialFlags = int(b.BB());
                b.RC(); // shadows
            }
            if (r2010_)
                for (int k = 0; k < 3; ++k)
                    styles += b.B();
            b.BS(); // invisibility
            if (r2000_)
                r.ent.lweight = Weight(b.RC());
            const size_t dataStart = b.Pos();
            // The handles first: they follow the data part.
            TBits h(b_ + i, size, where.c_str());
            h.Seek(dataBits);
            if (r.mode == 0)
                r.owner = h.H(handle);
            for (uint32_t k = 0; k < reactors; ++k)
                h.H(handle);
            if (!noXdic)
                h.H(handle); // extension dictionary
            if (!r2000_) {
                r.layer = h.H(handle);
                if (r.ltFlags == 3)
                    r.ltype = h.H(handle);
            }
            if (!noLinks) {
                h.H(handle);
                h.H(handle);
            }
            if (bookColour)
                h.H(handle);
            if (r2000_) {
                r.layer = h.H(handle);
                if (r.ltFlags == 3)
                    r.ltype = h.H(handle);
                if (materialFlags == 3)
                    h.H(handle);
                if (plotFlags == 3)
                    h.H(handle);
                for (int k = 0; k < styles; ++k)
                    h.H(handle);
            }
            b.Seek(dataStart);
            b.Limit(dataEnd);
            if (kind)
                EntityData(r, kind, b, h);
            else if (r.type == 4 || r.type == 5 || r.type == 6)
                r.ent.type = r.type == 4 ? "BLOCK" : r.type == 5 ? "ENDBLK" : "SEQEND";
            else
                r.ent.type =
                    classDxf.empty() ? (OtherEntity(r.type) ? OtherEntity(r.type) : "UNKNOWN") : classDxf;
        } else {
            if (!r2000_)
                dataEnd = dataBits = b.RL();
            const uint32_t reactors = b.Count(b.BL(), 8);
            const bool noXdic = r2004_ && b.B();
            if (r2013_)
                b.B(); // binary data
            const size_t dataStart = b.Pos();
            TBits h(b_ + i, size, where.c_str());
            h.Seek(dataBits);
            r.owner = h.H(handle);
            for (uint32_t k = 0; k < reactors; ++k)
                h.H(handle);
            if (!noXdic)
                h.H(handle); // extension dictionary
            b.Seek(dataStart);
            b.Limit(dataEnd);
            ObjectData(r, b, h);
        }
        objects_.emplace(handle, std::move(r));
    }

    // A colour value (its kind in the high byte, red, green, blue) as the
    // drawing's colour number: 0x3000000 and the colour, red lowest.
    static uint32_t DirectColour(uint32_t v) {
        if ((v >> 24) != 0xC2)
            return (v >> 24) == 0xC3 ? (v & 0xFF) : (v >> 24) == 0xC1 ? 0 : 256;
        return 0x3000000u | ((v >> 16) & 0xFF) | (v & 0xFF00) | ((v & 0xFF) << 16);
    }
    // The common part of a table record: its name.
    std::string EntryName(TBits& b) {
        std::string name = Text(b.T());
        b.B(); // 64-flag
        if (!r2007_)
            b.BS(); // xref index
        b.B();      // xref dependent
        return name;
    }

    void ObjectData(TRef& r, TBits& b, TBits& h) {
        switch (r.type) {
        case 49: { // block record
            r.name = EntryName(b);
            r.anonymous = b.B();
            b.B(); // has attributes
            b.B(); // xref
            b.B(); // overlaid
            if (r2000_)
                b.B(); // loaded
            if (r2004_)
                b.Count(b.BL(), 0); // owned entities
            b.BD3(r.base);
            break;
        }
        case 51: { // layer
            r.layerRec.name = EntryName(b);
            if (r2000_) {
                const int flags = b.BS();
                r.layerState.frozen = flags & 1;
                r.layerState.lweight = Weight(unsigned(flags >> 5) & 31);
            } else {
                r.layerState.frozen = b.B();
                b.B();
                b.B();
                b.B();
            }
            const int c = b.CMC();
            r.layerRec.off = c < 0;
            r.layerRec.color = uint32_t(std::abs(c));
            if (r2004_) {
                // The colour value, then the names of the colour and its book.
                const uint32_t v = b.BL();
                if ((v >> 24) == 0xC2)
                    r.layerRec.color = DirectColour(v);
                const int names = b.RC();
                if (names & 1)
                    b.T();
                if (names & 2)
                    b.T();
            }
            h.H(r.handle); // xref block
            if (r2000_)
                h.H(r.handle); // plot style
            if (r2007_)
                h.H(r.handle);               // material
            r.refs.push_back(h.H(r.handle)); // line type
            break;
        }
        case 53: { // text style
            r.style.name = EntryName(b);
            b.B();
            b.B();
            r.style.height = b.BD();
            r.style.width = b.BD();
            r.style.oblique = b.BD();
            b.RC();
            b.BD();
            r.style.font = Text(b.T());
            r.style.bigFont = Text(b.T());
            break;
        }
        case 57: { // line type
            r.ltypeRec.name = EntryName(b);
            r.ltypeRec.description = Text(b.T());
            b.BD();
            b.RC();
            const int n = b.RC();
            // Each element takes at least 2 + 2 + 64 + 64 + 2 + 2 + 2 bits.
            const uint32_t count = b.Count(n, 138);
            for (uint32_t k = 0; k < count; ++k) {
                r.ltypeRec.lengths.push_back(b.BD());
                b.BS();
                b.RD();
                b.RD();
                b.BD();
                b.BD();
                b.BS();
            }
            break;
        }
        case 69: // dimension style
            r.name = EntryName(b);
            break;
        default:
            if (r.dxf == "IMAGEDEF") {
                b.BL(); // class version
                double size[2];
                b.RD2(size);
                r.name = Text(b.T());
            }
            break;
        }
    }

    // ---- entities

    static void Put(TEntity& e, int code, double v) { e.body.emplace_back(code, std::isfinite(v) ? v : 0.0); }
    static void PutI(TEntity& e, int code, int64_t v) { e.body.emplace_back(code, double(v)); }
    static void Put3(TEntity& e, int code, const double* p) {
        Put(e, code, p[0]);
        Put(e, code + 10, p[1]);
        Put(e, code + 20, p[2]);
    }
    static void PutNormal(TEntity& e, const double* n) {
        if (!(n[0] == 0 && n[1] == 0 && n[2] == 1))
            Put3(e, 210, n);
    }
    static void PutThickness(TEntity& e, double t) {
        if (t != 0)
            Put(e, 39, t);
    }

    // TEXT, ATTRIB and ATTDEF: the text data.
    void TextData(TRef& r, TBits& b, TBits& h) {
        TEntity& e = r.ent;
        double p[3] = {0, 0, 0}, a[3] = {0, 0, 0}, n[3] = {0, 0, 1};
        double thickness = 0, oblique = 0, rot = 0, height = 0, width = 1;
        int gen = 0, hor = 0, ver = 0;
        bool aligned = true;
        std::string text;
        if (r2000_) {
            const uint8_t f = b.RC();
            if (!(f & 1))
                p[2] = b.RD();
            b.RD2(p);
            aligned = !(f & 2);
            if (aligned) {
                a[0] = b.DD(p[0]);
                a[1] = b.DD(p[1]);
                a[2] = p[2];
            }
            b.BE(n, true);
            thickness = b.BT(true);
            if (!(f & 4))
                oblique = b.RD();
            if (!(f & 8))
                rot = b.RD();
            height = b.RD();
            if (!(f & 0x10))
                width = b.RD();
            text = b.T();
            if (!(f & 0x20))
                gen = b.BS();
            if (!(f & 0x40))
                hor = b.BS();
            if (!(f & 0x80))
                ver = b.BS();
        } else {
            p[2] = a[2] = b.BD();
            b.RD2(p);
            b.RD2(a);
            b.BD3(n);
            thickness = b.BD();
            oblique = b.BD();
            rot = b.BD();
            height = b.BD();
            width = b.BD();
            text = b.T();
            gen = b.BS();
            hor = b.BS();
            ver = b.BS();
            aligned = hor != 0 || ver != 0;
        }
        Put3(e, 10, p);
        Put(e, 40, height);
        e.body.push_back({1, Text(text)});
        if (rot != 0)
            Put(e, 50, Deg(rot));
        if (width != 1)
            Put(e, 41, width);
        if (oblique != 0)
            Put(e, 51, Deg(oblique));
        if (gen != 0)
            PutI(e, 71, gen);
        if (hor != 0)
            PutI(e, 72, hor);
        if (aligned)
            Put3(e, 11, a);
        PutThickness(e, thickness);
        PutNormal(e, n);
        if (r.type == 2 || r.type == 3) {
            if (r2010_)
                b.RC(); // class version
            if (r2018_ && b.RC() > 1) {
                // An attribute of several lines (an MTEXT of its own): its
                // text as read, no tag.
                r.refs.push_back(h.H(r.handle));
                return;
            }
            e.body.push_back({2, Text(b.T())});
            b.BS(); // field length
            PutI(e, 70, b.RC());
            if (r2007_)
                b.B(); // position locked
            if (r.type == 3) {
                if (r2010_)
                    b.RC(); // class version
                e.body.push_back({3, Text(b.T())});
            }
        }
        if (ver != 0)
            PutI(e, r.type == 1 ? 73 : 74, ver);
        r.refs.push_back(h.H(r.handle)); // style
    }

    void EntityData(TRef& r, const char* kind, TBits& b, TBits& h) {
        TEntity& e = r.ent;
        e.type = kind;
        double n[3] = {0, 0, 1};
        const uint64_t self = r.handle;
        switch (r.type >= 500 ? -1 : r.type) {
        case 1:
        case 2:
        case 3:
            TextData(r, b, h);
            return;
        case 7:
        case 8:
            Insert(r, b, h);
            return;
        case 10: {
            const int flags = b.RC();
            double p[3];
            b.BD3(p);
            double sw = b.BD(), ew;
            if (sw < 0)
                ew = sw = -sw;
            else
                ew = b.BD();
            const double bulge = b.BD();
            Put3(e, 10, p);
            if (sw != 0)
                Put(e, 40, sw);
            if (ew != 0)
                Put(e, 41, ew);
            if (bulge != 0)
                Put(e, 42, bulge);
            PutI(e, 70, flags);
            return;
        }
        case 11:
        case 12:
        case 13: {
            const int flags = b.RC();
            double p[3];
            b.BD3(p);
            Put3(e, 10, p);
            PutI(e, 70, r.type == 11 ? (flags | 32) : r.type == 12 ? (flags | 64) : (flags | 192));
            return;
        }
        case 14: {
            int idx[4];
            for (int& k : idx)
                k = b.BS();
            PutI(e, 70, 128);
            for (int k = 0; k < 4; ++k)
                PutI(e, 71 + k, idx[k]);
            return;
        }
        case 15: {
            const int flags = b.BS();
            const int curve = b.BS();
            const double sw = b.BD(), ew = b.BD();
            const double thickness = b.BT(r2000_);
            const double elev = b.BD();
            b.BE(n, r2000_);
            PutI(e, 70, flags & ~(8 | 16 | 64));
            if (curve)
                PutI(e, 75, curve);
            const double z[3] = {0, 0, elev};
            Put3(e, 10, z);
            if (sw != 0)
                Put(e, 40, sw);
            if (ew != 0)
                Put(e, 41, ew);
            PutThickness(e, thickness);
            PutNormal(e, n);
            PolylineRefs(r, h);
            return;
        }
        case 16: {
            const int spline = b.RC();
            const int closed = b.RC();
            PutI(e, 70, 8 | (closed & 1) | (spline ? 4 : 0));
            PolylineRefs(r, h);
            return;
        }
        case 29: {
            const int nv = b.BS(), nf = b.BS();
            PutI(e, 70, 64);
            PutI(e, 71, nv);
            PutI(e, 72, nf);
            PolylineRefs(r, h);
            return;
        }
        case 30: {
            const int flags = b.BS();
            b.BS();
            const int m = b.BS(), nn = b.BS();
            PutI(e, 70, 16 | (flags & ~(8 | 64)));
            PutI(e, 71, m);
            PutI(e, 72, nn);
            PolylineRefs(r, h);
            return;
        }
        case 17:
        case 18: {
            double c[3];
            b.BD3(c);
            const double rad = b.BD();
            const double thickness = b.BT(r2000_);
            b.BE(n, r2000_);
            Put3(e, 10, c);
            Put(e, 40, rad);
            if (r.type == 17) {
                Put(e, 50, Deg(b.BD()));
                Put(e, 51, Deg(b.BD()));
            }
            PutThickness(e, thickness);
            PutNormal(e, n);
            return;
        }
        case 19: {
            double a[3] = {0, 0, 0}, c[3] = {0, 0, 0};
            double thickness;
            if (r2000_) {
                const bool z = b.B();
                a[0] = b.RD();
                c[0] = b.DD(a[0]);
                a[1] = b.RD();
                c[1] = b.DD(a[1]);
                if (!z) {
                    a[2] = b.RD();
                    c[2] = b.DD(a[2]);
                }
                thickness = b.BT(true);
                b.BE(n, true);
            } else {
                b.BD3(a);
                b.BD3(c);
                thickness = b.BD();
                b.BD3(n);
            }
            Put3(e, 10, a);
            Put3(e, 11, c);
            PutThickness(e, thickness);
            PutNormal(e, n);
            return;
        }
        case 20:
        case 21:
        case 22:
        case 23:
        case 24:
        case 25:
        case 26:
            Dimension(r, b, h);
            return;
        case 27: {
            double p[3];
            b.BD3(p);
            const double thickness = b.BT(r2000_);
            b.BE(n, r2000_);
            Put3(e, 10, p);
            PutThickness(e, thickness);
            PutNormal(e, n);
            return;
        }
        case 28: {
            double p[4][3] = {};
            int invisible = 0;
            if (r2000_) {
                const bool noFlags = b.B();
                const bool z = b.B();
                p[0][0] = b.RD();
                p[0][1] = b.RD();
                if (!z)
                    p[0][2] = b.RD();
                for (int k = 1; k < 4; ++k)
                    for (int c = 0; c < 3; ++c)
                        p[k][c] = b.DD(p[k - 1][c]);
                if (!noFlags)
                    invisible = b.BS();
            } else {
                for (auto& q : p)
                    b.BD3(q);
                invisible = b.BS();
            }
            for (int k = 0; k < 4; ++k)
                Put3(e, 10 + k, p[k]);
            if (invisible)
                PutI(e, 70, invisible);
            return;
        }
        case 31:
        case 32: {
            const double thickness = b.BT(r2000_);
            const double elev = b.BD();
            double p[4][3];
            for (auto& q : p) {
                b.RD2(q);
                q[2] = elev;
            }
            b.BE(n, r2000_);
            for (int k = 0; k < 4; ++k)
                Put3(e, 10 + k, p[k]);
            PutThickness(e, thickness);
            PutNormal(e, n);
            return;
        }
        case 35: {
            double c[3], m[3];
            b.BD3(c);
            b.BD3(m);
            b.BD3(n);
            Put3(e, 10, c);
            Put3(e, 11, m);
            PutNormal(e, n);
            Put(e, 40, b.BD());
            Put(e, 41, b.BD());
            Put(e, 42, b.BD());
            return;
        }
        case 36:
            Spline(r, b);
            return;
        case 40:
        case 41: {
            double p[3], v[3];
            b.BD3(p);
            b.BD3(v);
            Put3(e, 10, p);
            Put3(e, 11, v);
            return;
        }
        case 44: {
            double p[3], x[3];
            b.BD3(p);
            b.BD3(n);
            b.BD3(x);
            const double width = b.BD();
            if (r2007_)
                b.BD(); // height of the frame
            const double height = b.BD();
            const int attach = b.BS();
            const int dir = b.BS();
            b.BD();
            b.BD();
            const std::string text = Text(b.T());
            Put3(e, 10, p);
            Put3(e, 11, x);
            PutNormal(e, n);
            Put(e, 40, height);
            Put(e, 41, width);
            PutI(e, 71, attach);
            PutI(e, 72, dir);
            e.body.push_back({1, text});
            if (r2000_) {
                b.BS();
                Put(e, 44, b.BD());
            }
            r.refs.push_back(h.H(self)); // style
            return;
        }
        case 45: {
            b.B();
            b.BS();
            PutI(e, 72, b.BS());
            const uint32_t count = b.Count(b.BL(), 6);
            PutI(e, 76, count);
            for (uint32_t k = 0; k < count; ++k) {
                double p[3];
                b.BD3(p);
                Put3(e, 10, p);
            }
            return;
        }
        case 77:
        default:
            break;
        }
        if (e.type == "LWPOLYLINE")
            Lwpolyline(r, b);
        else if (IsDimension(e.type))
            Dimension(r, b, h);
        else if (e.type == "ACAD_TABLE")
            Insert(r, b, h);
        else if (e.type == "HATCH")
            Hatch(r, b);
        else if (e.type == "IMAGE")
            Image(r, b, h);
    }

    // An insert, or the head of a table (ACAD_TABLE: placed as an insert of
    // its block, its direction 11 before R2010).
    void Insert(TRef& r, TBits& b, TBits& h) {
        TEntity& e = r.ent;
        double n[3] = {0, 0, 1};
        const uint64_t self = r.handle;
        double p[3], s[3] = {1, 1, 1};
        b.BD3(p);
        if (r2000_) {
            switch (b.BB()) {
            case 0:
                s[0] = b.RD();
                s[1] = b.DD(s[0]);
                s[2] = b.DD(s[0]);
                break;
            case 1:
                s[1] = b.DD(1);
                s[2] = b.DD(1);
                break;
            case 2:
                s[0] = s[1] = s[2] = b.RD();
                break;
            default:
                break;
            }
        } else {
            b.BD3(s);
        }
        const double rot = b.BD();
        b.BD3(n);
        const bool atts = b.B();
        if (atts && r2004_)
            b.Count(b.BL(), 0); // owned attributes
        Put3(e, 10, p);
        if (s[0] != 1)
            Put(e, 41, s[0]);
        if (s[1] != 1)
            Put(e, 42, s[1]);
        if (s[2] != 1)
            Put(e, 43, s[2]);
        if (rot != 0)
            Put(e, 50, Deg(rot));
        PutNormal(e, n);
        if (r.type == 8) {
            PutI(e, 70, b.BS());
            PutI(e, 71, b.BS());
            Put(e, 44, b.BD());
            Put(e, 45, b.BD());
        }
        if (r.type >= 500 && !r2010_) {
            // Before R2010 the table's direction follows (from it other
            // fields come first; its block is placed unturned then).
            b.BS(); // the table's value flag
            double dir[3];
            b.BD3(dir);
            Put3(e, 11, dir);
        }
        r.refs.push_back(h.H(self)); // block record
        if (atts && r.type < 500)
            PutI(e, 66, 1);
    }

    static bool IsDimension(const std::string& type) {
        return type == "DIMENSION" || type == "ARC_DIMENSION" || type == "LARGE_RADIAL_DIMENSION";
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

    void Lwpolyline(TRef& r, TBits& b) {
        TEntity& e = r.ent;
        const int flags = b.BS();
        double width = 0, elev = 0, thickness = 0, n[3] = {0, 0, 1};
        if (flags & 4)
            width = b.BD();
        if (flags & 8)
            elev = b.BD();
        if (flags & 2)
            thickness = b.BD();
        if (flags & 1)
            b.BD3(n);
        const uint32_t np = b.Count(b.BL(), r2000_ ? 4 : 128);
        const uint32_t nb = flags & 16 ? b.Count(b.BL(), 2) : 0;
        const uint32_t ni = r2010_ && (flags & 1024) ? b.Count(b.BL(), 2) : 0;
        const uint32_t nw = flags & 32 ? b.Count(b.BL(), 4) : 0;
        std::vector<std::pair<double, double>> pts;
        pts.reserve(np);
        for (uint32_t k = 0; k < np; ++k) {
            double x, y;
            if (k == 0 || !r2000_) {
                x = b.RD();
                y = b.RD();
            } else {
                x = b.DD(pts.back().first);
                y = b.DD(pts.back().second);
            }
            pts.push_back({x, y});
        }
        std::vector<double> bulges(nb), sw(nw), ew(nw);
        for (double& v : bulges)
            v = b.BD();
        for (uint32_t k = 0; k < ni; ++k)
            b.BL(); // vertex ids
        for (uint32_t k = 0; k < nw; ++k) {
            sw[k] = b.BD();
            ew[k] = b.BD();
        }
        PutI(e, 90, np);
        PutI(e, 70, (flags & 512 ? 1 : 0) | (flags & 256 ? 128 : 0));
        if (flags & 4)
            Put(e, 43, width);
        if (elev != 0)
            Put(e, 38, elev);
        PutThickness(e, thickness);
        for (uint32_t k = 0; k < np; ++k) {
            Put(e, 10, pts[k].first);
            Put(e, 20, pts[k].second);
            if (k < nw && (sw[k] != 0 || ew[k] != 0)) {
                Put(e, 40, sw[k]);
                Put(e, 41, ew[k]);
            }
            if (k < nb && bulges[k] != 0)
                Put(e, 42, bulges[k]);
        }
        PutNormal(e, n);
    }

    void Hatch(TRef& r, TBits& b) {
        TEntity& e = r.ent;
        if (r2004_) {
            // The gradient: kind, angle, shift, tint and its colours.
            b.BL();
            b.BL();
            b.BD();
            b.BD();
            b.BL();
            b.BD();
            const uint32_t colours = b.Count(b.BL(), 2 + 2 + 2 + 8);
            for (uint32_t k = 0; k < colours; ++k) {
                b.BD();
                b.BS();
                b.BL();
                b.RC();
            }
            b.T();
        }
        const double elev = b.BD();
        double n[3];
        b.BD3(n);
        const std::string name = Text(b.T());
        const bool solid = b.B();
        const bool assoc = b.B();
        const double z[3] = {0, 0, elev};
        Put3(e, 10, z);
        PutNormal(e, n);
        e.body.push_back({2, name});
        PutI(e, 70, solid);
        PutI(e, 71, assoc);
        const uint32_t paths = b.Count(b.BL(), 8);
        PutI(e, 91, paths);
        for (uint32_t p = 0; p < paths; ++p) {
            const int flags = b.BL();
            PutI(e, 92, flags);
            if (flags & 2) {
                const bool bulges = b.B();
                const bool closed = b.B();
                const uint32_t count = b.Count(b.BL(), 128);
                PutI(e, 72, bulges);
                PutI(e, 73, closed);
                PutI(e, 93, count);
                for (uint32_t k = 0; k < count; ++k) {
                    double q[2];
                    b.RD2(q);
                    Put(e, 10, q[0]);
                    Put(e, 20, q[1]);
                    if (bulges)
                        Put(e, 42, b.BD());
                }
            } else {
                const uint32_t count = b.Count(b.BL(), 8);
                PutI(e, 93, count);
                for (uint32_t k = 0; k < count; ++k) {
                    const int type = b.RC();
                    PutI(e, 72, type);
                    double q[2], s[2];
                    switch (type) {
                    case 1:
                        b.RD2(q);
                        b.RD2(s);
                        Put(e, 10, q[0]);
                        Put(e, 20, q[1]);
                        Put(e, 11, s[0]);
                        Put(e, 21, s[1]);
                        break;
                    case 2: {
                        b.RD2(q);
                        Put(e, 10, q[0]);
                        Put(e, 20, q[1]);
                        Put(e, 40, b.BD());
                        Put(e, 50, Deg(b.BD()));
                        Put(e, 51, Deg(b.BD()));
                        PutI(e, 73, b.B());
                        break;
                    }
                    case 3: {
                        b.RD2(q);
                        b.RD2(s);
                        Put(e, 10, q[0]);
                        Put(e, 20, q[1]);
                        Put(e, 11, s[0]);
                        Put(e, 21, s[1]);
                        Put(e, 40, b.BD());
                        Put(e, 50, Deg(b.BD()));
                        Put(e, 51, Deg(b.BD()));
                        PutI(e, 73, b.B());
                        break;
                    }
                    case 4: {
                        PutI(e, 94, b.BL());
                        const bool rational = b.B();
                        PutI(e, 73, rational);
                        PutI(e, 74, b.B());
                        const uint32_t nk = b.Count(b.BL(), 2);
                        const uint32_t nc = b.Count(b.BL(), 128);
                        PutI(e, 95, nk);
                        PutI(e, 96, nc);
                        for (uint32_t k2 = 0; k2 < nk; ++k2)
                            Put(e, 40, b.BD());
                        for (uint32_t k2 = 0; k2 < nc; ++k2) {
                            b.RD2(q);
                            Put(e, 10, q[0]);
                            Put(e, 20, q[1]);
                            if (rational)
                                Put(e, 42, b.BD());
                        }
                        break;
                    }
                    default:
                        Fail("ハッチングの境界の種類が不正です (" + std::to_string(type) + ")");
                    }
                }
            }
            const uint32_t objs = b.Count(b.BL(), 0);
            PutI(e, 97, objs);
        }
    }

    // A spline is stored by its fit points (fit tolerance, end tangents,
    // points), by its control points (flags, tolerances, knots, points with
    // their weights), or from R2013 by both; fit data comes first. Before
    // R2013 the scenario names the form (2 fit points, 1 control points);
    // from it the spline's flags do (bit 0 fit data, knot parameter 15
    // control points only).
    void Spline(TRef& r, TBits& b) {
        TEntity& e = r.ent;
        int scenario = b.BL();
        int32_t knotParameter = 0; // 0 chord, 1 its square root, 2 uniform, 15 by the knots
        if (r2013_) {
            const int32_t flags = b.BL();
            knotParameter = b.BL();
            scenario = (flags & 1) ? 2 : 0;
            if (knotParameter == 15)
                scenario = 1;
        }
        if (scenario != 1 && scenario != 2)
            Fail("スプラインの種類が不正です (" + std::to_string(scenario) + ")");
        const int degree = b.BL();
        PutI(e, 71, degree);
        const bool fit = scenario == 2;
        double fitTolerance = 0, start[3] = {0, 0, 0}, end[3] = {0, 0, 0};
        uint32_t nf = 0;
        if (fit) {
            fitTolerance = b.BD();
            b.BD3(start);
            b.BD3(end);
            nf = b.Count(b.BL(), 6);
            // The DXF flags of a fit-point spline: planar, by fit points
            // (1024), and its knot spacing (32 chord, 64 square root, 128
            // uniform).
            PutI(e, 70, 8 | 1024 | (knotParameter == 1 ? 64 : knotParameter == 2 ? 128 : 32));
            PutI(e, 74, nf);
            Put(e, 44, fitTolerance);
            if (start[0] != 0 || start[1] != 0 || start[2] != 0)
                Put3(e, 12, start);
            if (end[0] != 0 || end[1] != 0 || end[2] != 0)
                Put3(e, 13, end);
            for (uint32_t k = 0; k < nf; ++k) {
                double p[3];
                b.BD3(p);
                Put3(e, 11, p);
            }
            return;
        }
        const bool rational = b.B();
        const bool closed = b.B();
        const bool periodic = b.B();
        b.BD();
        b.BD();
        const uint32_t nk = b.Count(b.BL(), 2);
        const uint32_t nc = b.Count(b.BL(), 6);
        const bool weights = b.B();
        PutI(e, 70, (closed ? 1 : 0) | (periodic ? 2 : 0) | (rational ? 4 : 0) | 8);
        PutI(e, 72, nk);
        PutI(e, 73, nc);
        for (uint32_t k = 0; k < nk; ++k)
            Put(e, 40, b.BD());
        std::vector<double> w;
        for (uint32_t k = 0; k < nc; ++k) {
            double p[3];
            b.BD3(p);
            Put3(e, 10, p);
            if (weights)
                w.push_back(b.BD());
        }
        for (double v : w)
            Put(e, 41, v);
    }

    void Dimension(TRef& r, TBits& b, TBits& h) {
        TEntity& e = r.ent;
        double n[3], mid[2];
        if (r2010_)
            b.RC(); // class version
        b.BD3(n);
        b.RD2(mid);
        const double elev = b.BD();
        b.RC();
        const std::string text = Text(b.T());
        const double textRot = b.BD();
        b.BD();
        double scale[3];
        b.BD3(scale);
        b.BD();
        if (r2000_) {
            b.BS();
            b.BS();
            b.BD();
            b.BD();
        }
        if (r2007_) {
            b.B();
            b.B(); // arrows flipped
            b.B();
        }
        double p12[2];
        b.RD2(p12);
        const double m[3] = {mid[0], mid[1], elev};
        Put3(e, 11, m);
        if (!text.empty())
            e.body.push_back({1, text});
        if (textRot != 0)
            Put(e, 53, Deg(textRot));
        PutNormal(e, n);
        PutI(e, 70,
             r.type == 21   ? 0
             : r.type == 22 ? 1
             : r.type == 23 ? 5
             : r.type == 24 ? 2
             : r.type == 25 ? 4
             : r.type == 26 ? 3
                            : 6);
        if (r.type >= 500) {
            // An arc or large radial dimension: its block draws it; its own
            // points are not needed.
        } else if (r.type == 21 || r.type == 22) {
            double p13[3], p14[3], p10[3];
            b.BD3(p13);
            b.BD3(p14);
            b.BD3(p10);
            Put3(e, 10, p10);
            Put3(e, 13, p13);
            Put3(e, 14, p14);
            b.BD();
            if (r.type == 21)
                Put(e, 50, Deg(b.BD()));
        } else {
            // The definition point and the others of the kind.
            double q[3];
            auto point = [&](int code) {
                b.BD3(q);
                Put3(e, code, q);
            };
            switch (r.type) {
            case 20:
                point(10);
                point(13);
                point(14);
                break;
            case 23:
                point(10);
                point(13);
                point(14);
                point(15);
                break;
            case 24: {
                double p16[2];
                b.RD2(p16);
                point(13);
                point(14);
                point(15);
                point(10);
                break;
            }
            default: // radius and diameter
                point(10);
                point(15);
                break;
            }
        }
        r.refs.push_back(h.H(r.handle)); // dimension style
        r.refs.push_back(h.H(r.handle)); // block of parts
    }

    void Image(TRef& r, TBits& b, TBits& h) {
        TEntity& e = r.ent;
        b.BL();
        double p[3], u[3], v[3], size[2];
        b.BD3(p);
        b.BD3(u);
        b.BD3(v);
        b.RD2(size);
        Put3(e, 10, p);
        Put3(e, 11, u);
        Put3(e, 12, v);
        Put(e, 13, size[0]);
        Put(e, 23, size[1]);
        r.refs.push_back(h.H(r.handle)); // image definition
    }

    // ---- the drawing

    const TRef* Find(uint64_t h) const {
        const auto it = objects_.find(h);
        return it == objects_.end() ? nullptr : &it->second;
    }

    std::string NameOf(uint64_t h, int type) const {
        const TRef* r = Find(h);
        if (!r || r->type != type)
            return {};
        return type == 51   ? r->layerRec.name
               : type == 53 ? r->style.name
               : type == 57 ? r->ltypeRec.name
                            : r->name;
    }

    // The entity's table references as names; its children added.
    void Complete(TEntity& e, const TRef& r, const std::multimap<uint64_t, uint64_t>& owned, int depth) {
        e.layer = NameOf(r.layer, 51);
        if (e.layer.empty())
            e.layer = "0";
        e.ltype = r.ltFlags == 0   ? "ByLayer"
                  : r.ltFlags == 1 ? "ByBlock"
                  : r.ltFlags == 2 ? "Continuous"
                                   : NameOf(r.ltype, 57);
        if (e.ltype.empty())
            e.ltype = "ByLayer";
        if ((r.type == 1 || r.type == 2 || r.type == 3 || r.type == 44) && !r.refs.empty()) {
            const std::string s = NameOf(r.refs[0], 53);
            if (!s.empty())
                e.textStyle = s;
        }
        if ((e.type == "INSERT" || e.type == "MINSERT" || e.type == "ACAD_TABLE") && !r.refs.empty()) {
            const std::string name = NameOf(r.refs[0], 49);
            e.body.insert(e.body.begin(), TGroup{2, name});
        }
        if (IsDimension(e.type) && r.refs.size() == 2) {
            e.body.insert(e.body.begin(), TGroup{3, NameOf(r.refs[0], 69)});
            e.body.insert(e.body.begin(), TGroup{2, NameOf(r.refs[1], 49)});
        }
        if (e.type == "IMAGE" && !r.refs.empty()) {
            const TRef* def = Find(r.refs[0]);
            e.body.insert(e.body.begin(), TGroup{1, def ? def->name : std::string()});
        }
        e.body.insert(e.body.begin(), TGroup{5, Hex(r.handle)});
        if (depth > 0)
            return;
        // Vertices of a polyline, attributes of an insert.
        const auto [lo, hi] = owned.equal_range(r.handle);
        for (auto it = lo; it != hi; ++it) {
            const auto found = objects_.find(it->second);
            TRef* c = found == objects_.end() ? nullptr : &found->second;
            if (!c || !(c->type == 2 || (c->type >= 10 && c->type <= 14)))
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
        std::vector<uint64_t> records;
        std::set<std::string> taken;
        auto upper = [](std::string s) {
            for (char& c : s)
                c = char(std::toupper((unsigned char)c));
            return s;
        };
        std::map<std::string, int> uses;
        for (const auto& [h, r] : objects_)
            if (r.type == 49) {
                records.push_back(h);
                taken.insert(upper(r.name));
                ++uses[upper(r.name)];
            }
        std::sort(records.begin(), records.end());
        int next = 1;
        for (const uint64_t h : records) {
            TRef& r = objects_.at(h);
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
        std::vector<uint64_t> handles(order_);
        std::sort(handles.begin(), handles.end());
        // Objects owned by an entity or a block record, in handle order.
        std::multimap<uint64_t, uint64_t> owned;
        std::map<uint64_t, size_t> blockIndex; // block record to drawing.blocks
        uint64_t modelRecord = 0;
        std::erase_if(handles, [&](uint64_t h) { return !objects_.count(h); });
        d.model.reserve(handles.size()); // entities are moved in once, not again as the list grows
        AnonymousNames();
        for (const uint64_t h : handles) {
            const TRef& r = objects_.at(h);
            if (r.entity && r.mode == 0)
                owned.emplace(r.owner, h);
            switch (r.type) {
            case 49: {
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
            case 51: {
                TLayer l = r.layerRec;
                const std::string lt = r.refs.empty() ? std::string() : NameOf(r.refs[0], 57);
                l.ltype = lt.empty() ? "Continuous" : lt;
                d.layers.push_back(std::move(l));
                out_.layerStates.push_back(r.layerState);
                break;
            }
            case 53:
                // Shape files of line types have no name and are no text style.
                if (!r.style.name.empty())
                    d.styles.push_back(r.style);
                break;
            case 57: {
                const std::string& name = r.ltypeRec.name;
                std::string up = name;
                for (char& c : up)
                    c = char(std::toupper((unsigned char)c));
                if (up != "BYLAYER" && up != "BYBLOCK")
                    d.ltypes.push_back(r.ltypeRec);
                break;
            }
            default:
                break;
            }
        }
        for (const uint64_t h : handles) {
            const TRef& r = objects_.at(h);
            if (!r.entity || r.type == 4 || r.type == 5 || r.type == 6 || r.type == 2 ||
                (r.type >= 10 && r.type <= 14))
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
                if (r.type != 34)
                    ++out_.skipped[r.ent.type.empty() ? "UNKNOWN" : r.ent.type];
                continue;
            }
            TEntity e = std::move(objects_.at(h).ent);
            Complete(e, r, owned, 0);
            into->push_back(std::move(e));
        }
    }
    bool KindOf(const TRef& r) const {
        if (r.type < 500)
            return KindName(r.type) != nullptr;
        return r.ent.type == "LWPOLYLINE" || r.ent.type == "HATCH" || r.ent.type == "IMAGE" ||
               r.ent.type == "ACAD_TABLE" || IsDimension(r.ent.type);
    }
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

TReadDrawing ReadDwg(std::string_view bytes) {
    // The releases before R13 have a layout of their own.
    if (DwgOldRelease(bytes.substr(0, 6)))
        return ReadOldDwg(bytes);
    return TReader(bytes).Read();
}

TReadDrawing ReadDwgFile(const std::string& file) {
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
    return ReadDwg(bytes);
}

} // namespace kel::dwgfile
