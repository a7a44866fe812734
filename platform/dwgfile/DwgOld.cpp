// The DWG reader of the releases before R13 (DwgOld.h). The file is read as
//   0x00  release code (6 bytes)
//   0x14  ENTITIES start and end, BLOCKS start and size, EXTRAS start and
//         size (the sizes carry the section's bit, 0x40000000 or 0x80000000)
//   0x2C  the descriptors of the BLOCK, LAYER, STYLE, LTYPE and VIEW tables:
//         entry size, entry count, flags, address
//   0x132 LTSCALE among the header variables
// Table entries: a flag byte, a 32-byte name, from R11 a use count (the
// entry's size tells), then the entry's fields at fixed places (from R11 a
// CRC closes it). Entities as DwgOld.h describes them; addresses of blocks
// and jumps are relative to the BLOCKS or EXTRAS section when they carry
// its bit.
#include "platform/dwgfile/DwgOld.h"
#include "platform/dwgfile/DwgFields.h"
#include "platform/dwgfile/DwgFile.h"
#include "platform/dwgfile/DwgReadCommon.h"

#include "platform/sys/Codec.h"

#include <cmath>
#include <cstring>
#include <map>

namespace kel::dwgfile {
namespace {

using fields::Put;
using fields::PutI;
using readcommon::Deg;
using readcommon::Fail;
using readcommon::Hex;

// A text of the file: ASCII as it is, other bytes in the system's code
// page, as the DXF files of these releases are read, the characters it
// lacks given by their \U+XXXX escapes.
std::string Text(std::string_view bytes) {
    for (const char c : bytes)
        if ((unsigned char)c >= 0x80)
            return DecodeDwgEscapes(FromAnsi(bytes));
    return DecodeDwgEscapes(std::string(bytes));
}

// The entity kinds by type number.
enum : int {
    kLine = 1,
    kPoint = 2,
    kCircle = 3,
    kShape = 4,
    kRepeat = 5,
    kEndRep = 6,
    kText = 7,
    kArc = 8,
    kTrace = 9,
    kSolid = 11,
    kBlock = 12,
    kEndBlk = 13,
    kInsert = 14,
    kAttDef = 15,
    kAttrib = 16,
    kSeqEnd = 17,
    kJump = 18,
    kPolyline = 19,
    kVertex = 20,
    kLine3D = 21,
    kFace3D = 22,
    kDimension = 23,
};

const char* KindName(int type) {
    static const char* const kNames[] = {
        nullptr, "LINE",     "POINT",  "CIRCLE", "SHAPE",  "REPEAT",    "ENDREP",  "TEXT",   "ARC",
        "TRACE", "LOAD",     "SOLID",  "BLOCK",  "ENDBLK", "INSERT",    "ATTDEF",  "ATTRIB", "SEQEND",
        "JUMP",  "POLYLINE", "VERTEX", "3DLINE", "3DFACE", "DIMENSION", "VIEWPORT"};
    return type > 0 && type < int(std::size(kNames)) ? kNames[type] : nullptr;
}

// An entity's fields ran past its end.
struct TOverrun {};

// Little-endian reads of one entity's bytes, bounded by its end.
class TCursor {
public:
    TCursor(const uint8_t* b, size_t at, size_t end) : b_(b), at_(at), end_(end) {}
    size_t Left() const { return end_ - at_; }
    const uint8_t* Take(size_t n) {
        if (n > end_ - at_)
            throw TOverrun();
        const uint8_t* p = b_ + at_;
        at_ += n;
        return p;
    }
    uint8_t RC() { return *Take(1); }
    uint16_t RS() {
        const uint8_t* p = Take(2);
        return uint16_t(p[0] | (p[1] << 8));
    }
    uint32_t RL() {
        const uint8_t* p = Take(4);
        return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
    }
    double RD() {
        double v;
        std::memcpy(&v, Take(8), 8);
        return v;
    }
    // A text: its byte count and bytes.
    std::string T() {
        const uint16_t n = RS();
        const uint8_t* p = Take(n);
        std::string_view s(reinterpret_cast<const char*>(p), n);
        if (const size_t z = s.find('\0'); z != std::string_view::npos)
            s = s.substr(0, z);
        return Text(s);
    }

private:
    const uint8_t* b_;
    size_t at_, end_;
};

// A section of the file: [begin, end).
struct TSect {
    size_t begin = 0, end = 0;
    bool Holds(size_t at) const { return at >= begin && at <= end && end > begin; }
};

// A table's descriptor in the header.
struct TTable {
    size_t size = 0, count = 0, at = 0;
};

// One entity as read: its type, flag byte and fields.
struct TRaw {
    int type = 0;
    uint8_t flag = 0;
    TEntity ent;
};

class TOldReader {
public:
    explicit TOldReader(std::string_view bytes)
        : b_(reinterpret_cast<const uint8_t*>(bytes.data())), n_(bytes.size()) {}

    TReadDrawing Read() {
        if (n_ >= 6 &&
            std::string_view(reinterpret_cast<const char*>(b_), 6) == std::string_view("AC1.40", 6))
            return ReadR1();
        Header();
        Tables();
        // A legitimate file reads each entity once; a jump or a block
        // address leading back cannot make the reading longer than that.
        budget_ = int64_t(n_ / 4) + 64;
        for (size_t i = 0; i < blockNames_.size(); ++i)
            Block(i);
        if (ents_.end > ents_.begin)
            out_.drawing.model = Gather(Walk(ents_.begin, false));
        return std::move(out_);
    }

private:
    const uint8_t* b_;
    size_t n_;
    TReadDrawing out_;
    int rel_ = 0;         // 1, 2 for AC1.x, AC2.x; 1001 for AC1001 ...
    bool threeD_ = false; // from R10: lines, points, faces and dimensions in 3D
    bool crc_ = false;    // from R11: entities end in a CRC, line types are words
    TSect ents_, blocks_, extras_;
    std::vector<std::string> layerNames_, ltypeNames_, styleNames_, blockNames_;
    std::vector<size_t> blockAt_;
    std::vector<bool> blockErased_; // an entry the drawing erased: its block is not read
    int64_t budget_ = 0;

    uint32_t RL(size_t at) const { return readcommon::RL(b_, n_, at); }
    uint16_t RS(size_t at) const { return readcommon::RS(b_, n_, at); }
    double RD(size_t at) const {
        if (at + 8 > n_)
            Fail("ファイルが途中で切れています");
        double v;
        std::memcpy(&v, b_ + at, 8);
        return v;
    }
    // A name of a table entry: up to 32 bytes, closed by a zero.
    std::string Name(size_t at, size_t room = 32) const {
        const char* p = reinterpret_cast<const char*>(b_ + at);
        return Text(std::string_view(p, strnlen(p, room)));
    }

    TSect Section(uint32_t at, uint32_t size, const char* what) const {
        TSect s{at, size_t(at) + (size & 0x3FFFFFFF)};
        if (s.begin > n_ || s.end > n_ || s.end < s.begin)
            Fail(std::string(what) + "がファイルの外を指しています");
        return s;
    }

    void Header() {
        if (n_ < 0x13A)
            Fail("ファイルが短すぎます");
        const std::string_view code(reinterpret_cast<const char*>(b_), 6);
        if (!DwgOldRelease(code))
            Fail("このバージョンの図面は読み込めません");
        out_.release = std::string(code.substr(0, code.find('\0')));
        rel_ = code[3] == '.' ? code[2] - '0' : std::atoi(out_.release.c_str() + 2);
        threeD_ = rel_ >= 1006;
        crc_ = rel_ >= 1009;
        const uint32_t es = RL(0x14), ee = RL(0x18);
        if (ee < es)
            Fail("図形セクションの範囲が不正です");
        ents_ = Section(es, ee - es, "図形セクション");
        blocks_ = Section(RL(0x1C), RL(0x20), "ブロックセクション");
        extras_ = Section(RL(0x24), RL(0x28), "追加図形セクション");
        const double lts = RD(0x132);
        out_.ltscale = std::isfinite(lts) && lts > 0 ? lts : 1;
    }

    TTable Table(int i, size_t least, const char* what) const {
        const size_t at = 0x2C + size_t(i) * 10;
        TTable t{RS(at), RS(at + 2), RL(at + 6)};
        if (t.count == 0)
            return {}; // its address means nothing then
        if (t.size < least)
            Fail(std::string(what) + "の大きさが不正です");
        if (t.at > n_ || t.count * t.size > n_ - t.at)
            Fail(std::string(what) + "がファイルの外を指しています");
        return t;
    }

    void Tables() {
        // The use count a release adds after the name shows in the entry's size.
        const TTable lt = Table(3, 187, "線種テーブル");
        for (size_t i = 0; i < lt.count; ++i) {
            const size_t at = lt.at + i * lt.size, f = at + 33 + (lt.size >= 191 ? 2 : 0);
            TLType l;
            l.name = Name(at + 1);
            l.description = Name(f, 48);
            const size_t n = std::min<size_t>(b_[f + 49], 12);
            for (size_t k = 0; k < n; ++k)
                l.lengths.push_back(RD(f + 58 + 8 * k));
            ltypeNames_.push_back(l.name);
            out_.drawing.ltypes.push_back(std::move(l));
        }
        const TTable la = Table(1, 37, "画層テーブル");
        for (size_t i = 0; i < la.count; ++i) {
            const size_t at = la.at + i * la.size, f = at + 33 + (la.size >= 41 ? 2 : 0);
            TLayer l;
            l.name = Name(at + 1);
            const int16_t colour = int16_t(RS(f));
            l.color = uint32_t(std::abs(int(colour)));
            l.off = colour < 0;
            const uint16_t ltype = RS(f + 2);
            l.ltype = ltype < ltypeNames_.size() ? ltypeNames_[ltype] : "CONTINUOUS";
            layerNames_.push_back(l.name);
            out_.drawing.layers.push_back(std::move(l));
            out_.layerStates.push_back({(b_[at] & 1) != 0, -1});
        }
        const TTable st = Table(2, 130, "文字スタイルテーブル");
        const size_t extra = st.size - std::min<size_t>(st.size, 130);
        const bool bigFont = extra >= 64;
        for (size_t i = 0; i < st.count; ++i) {
            const size_t at = st.at + i * st.size, f = at + 33 + (extra - (bigFont ? 64 : 0) >= 4 ? 2 : 0);
            TStyle s;
            s.name = Name(at + 1);
            s.height = RD(f);
            s.width = RD(f + 8);
            s.oblique = RD(f + 16);
            s.font = Name(f + 33, 64);
            if (bigFont)
                s.bigFont = Name(f + 97, 64);
            styleNames_.push_back(s.name);
            out_.drawing.styles.push_back(std::move(s));
        }
        const TTable bl = Table(0, 37, "ブロックテーブル");
        for (size_t i = 0; i < bl.count; ++i) {
            const size_t at = bl.at + i * bl.size;
            std::string name = Name(at + 1);
            // An anonymous block keeps its bare prefix; the table index makes it one of its own.
            if ((b_[at] & 1) && name.size() <= 2 && name.rfind('*', 0) == 0)
                name += std::to_string(i);
            blockNames_.push_back(std::move(name));
            blockAt_.push_back(RL(at + 33 + (bl.size >= 41 ? 2 : 0)) & 0x3FFFFFFF);
            blockErased_.push_back((b_[at] & 0x80) != 0);
        }
    }

    const std::string& BlockName(uint16_t i) const {
        static const std::string none;
        return i < blockNames_.size() ? blockNames_[i] : none;
    }

    // Where a jump leads: into the section whose bit it carries, else the file.
    size_t Target(uint32_t a) const {
        if (a & 0x40000000)
            return blocks_.begin + (a & 0x3FFFFFFF);
        if (a & 0x80000000)
            return extras_.begin + (a & 0x3FFFFFFF);
        return a;
    }
    // The section holding an entity at `at`.
    TSect SectionAt(size_t at) const {
        for (const TSect& s : {ents_, extras_, blocks_})
            if (s.Holds(at))
                return s;
        Fail("図形の位置がセクションの外を指しています");
    }

    // The entities from `at` on, following jumps, to the end of the section
    // they are in or, in a block, to its ENDBLK.
    std::vector<TRaw> Walk(size_t at, bool block) {
        std::vector<TRaw> out;
        for (;;) {
            const TSect s = SectionAt(at);
            if (at >= s.end)
                break;
            if (--budget_ < 0)
                Fail("図形の並びが循環しています");
            if (s.end - at < 4)
                Fail("図形が途中で切れています");
            const uint8_t type = b_[at];
            const size_t len = RS(at + 2);
            if (len < 8 || len > s.end - at)
                Fail("図形の長さが不正です (位置 " + std::to_string(at) + ")");
            if (type == kJump) {
                at = Target(RL(at + 4));
                continue;
            }
            if (!(type & 0x80)) {
                TRaw r;
                r.type = type;
                r.flag = b_[at + 1];
                if (type == kEndBlk && block)
                    break;
                if (!CrcHolds(at, len))
                    Undecoded(at, "の CRC が一致しません");
                else if (Entity(at, len, r))
                    out.push_back(std::move(r));
            }
            at += len;
        }
        return out;
    }

    // A block entry that cannot be read is left out and told; the
    // drawing's other blocks and entities are read.
    void Block(size_t i) {
        if (blockErased_[i]) {
            out_.notes.push_back("削除済みのブロック " + blockNames_[i] + " を読み飛ばしました");
            return;
        }
        const size_t at = blocks_.begin + blockAt_[i];
        if (!blocks_.Holds(at) || at >= blocks_.end) {
            out_.notes.push_back("ブロック " + blockNames_[i] +
                                 " の位置がブロックセクションの外を指しているため読み飛ばしました");
            return;
        }
        if (b_[at] == (kBlock | 0x80))
            return; // a block deleted, its entry left in the table
        if (b_[at] != kBlock) {
            out_.notes.push_back("ブロック " + blockNames_[i] + " の始まりがないため読み飛ばしました");
            return;
        }
        std::vector<TRaw> raws = Walk(at, true);
        TBlock b;
        b.name = blockNames_[i];
        if (!raws.empty() && raws.front().type == kBlock) {
            for (const TGroup& g : raws.front().ent.body)
                if (g.code == 10 || g.code == 20 || g.code == 30)
                    b.base[g.code / 10 - 1] = g.Number();
            raws.erase(raws.begin());
        }
        b.entities = Gather(std::move(raws));
        out_.drawing.blocks.push_back(std::move(b));
    }

    // The attributes of an insert and the vertices of a polyline become its
    // children; the SEQEND closing them goes.
    static std::vector<TEntity> Gather(std::vector<TRaw> raws) {
        std::vector<TEntity> out;
        int open = 0; // the kind of the children the last entity takes
        for (TRaw& r : raws) {
            if (r.type == kSeqEnd) {
                open = 0;
                continue;
            }
            if (open && r.type == open) {
                out.back().children.push_back(std::move(r.ent));
                continue;
            }
            open = r.type == kInsert && (r.flag & 0x80) ? kAttrib : r.type == kPolyline ? kVertex : 0;
            out.push_back(std::move(r.ent));
        }
        return out;
    }

    // From R11 an entity ends in the CRC of its bytes.
    bool CrcHolds(size_t at, size_t len) const {
        return !crc_ || len < 10 || DwgCrc(b_ + at, len - 2, 0xC0C1) == RS(at + len - 2);
    }
    // An entity left out, counted, the first one told.
    void Undecoded(size_t at, const char* why) {
        if (out_.undecoded++ == 0) {
            const char* kind = KindName(b_[at]);
            out_.firstUndecoded = std::string("図形 ") + (kind ? kind : "TYPE " + std::to_string(b_[at])) +
                                  " (位置 " + std::to_string(at) + ") " + why;
        }
    }

    // The fields of the entity at `at`; false for a kind not read (counted
    // as skipped) or fields overrunning the entity (counted as undecoded).
    bool Entity(size_t at, size_t len, TRaw& r) {
        const char* kind = KindName(r.type);
        if (!kind || r.type == 10) {
            ++out_.skipped[kind ? kind : "TYPE " + std::to_string(r.type)];
            return false;
        }
        const size_t end = at + len - (crc_ && len >= 10 ? 2 : 0);
        try {
            Fields(TCursor(b_, at + 4, end), r, kind);
            return true;
        } catch (const TOverrun&) {
            Undecoded(at, "のデータが長さを超えています");
            return false;
        }
    }

    void Fields(TCursor c, TRaw& r, const char* kind) {
        TEntity& e = r.ent;
        e.type = kind;
        const int t = r.type;
        const uint8_t f = r.flag;
        const uint16_t layer = c.RS(), opts = c.RS();
        e.layer = layer < layerNames_.size() ? layerNames_[layer] : "0";
        e.ltype = "ByLayer";
        e.textStyle = styleNames_.empty() ? "STANDARD" : styleNames_[0];
        if (f & 1)
            e.color = c.RC();
        if (f & 2) {
            const unsigned lt = crc_ ? c.RS() : c.RC();
            const unsigned byBlock = crc_ ? 0x7FFE : 0xFF;
            e.ltype = lt == byBlock ? "ByBlock" : lt < ltypeNames_.size() ? ltypeNames_[lt] : "ByLayer";
        }
        // From R10 lines, points, faces and dimensions are 3D unless flagged 2D;
        // every other kind lies at its elevation.
        const bool spatial = threeD_ && (t == kLine || t == kPoint || t == kFace3D || t == kDimension);
        const bool z3 = spatial && !(f & 4);
        double elev = 0;
        if ((f & 4) && !spatial)
            elev = c.RD();
        double thick = 0;
        if (f & 8)
            thick = c.RD();
        if (threeD_ && (f & 0x20)) {
            // The handle: its byte count (at most 8) and its bytes, high first.
            const uint8_t n = c.RC();
            if (n > 8)
                throw TOverrun();
            const uint8_t* p = c.Take(n);
            uint64_t h = 0;
            for (uint8_t k = 0; k < n; ++k)
                h = h << 8 | p[k];
            e.body.push_back({5, Hex(h)});
        }
        auto pt = [&](int code, bool z) {
            const double x = c.RD(), y = c.RD();
            Put(e, code, x);
            Put(e, code + 10, y);
            Put(e, code + 20, z ? c.RD() : elev);
        };
        auto p2 = [&](int code) { pt(code, false); };
        auto p = [&](int code) { pt(code, z3); };
        auto rd = [&](int code) { Put(e, code, c.RD()); };
        auto deg = [&](int code) { Put(e, code, Deg(c.RD())); };
        auto rc = [&](int code) { PutI(e, code, c.RC()); };
        auto rs = [&](int code) { PutI(e, code, c.RS()); };
        switch (t) {
        case kLine:
            p(10);
            p(11);
            break;
        case kPoint:
            p(10);
            break;
        case kCircle:
            p2(10);
            rd(40);
            break;
        case kShape:
            p2(10);
            rd(40);
            c.RC(); // the shape's number in its file
            if (opts & 1)
                deg(50);
            break;
        case kEndRep:
            rs(70);
            rs(71);
            rd(40);
            rd(41);
            break;
        case kText: {
            p2(10);
            rd(40);
            e.body.push_back({1, c.T()});
            if (opts & 1)
                deg(50);
            if (opts & 2)
                rd(41);
            if (opts & 4)
                deg(51);
            if (opts & 8)
                Style(e, c.RC());
            if (opts & 0x10)
                rc(71);
            if (opts & 0x20)
                rc(72);
            if (opts & 0x40)
                p2(11);
            if (opts & 0x80)
                rc(73);
            break;
        }
        case kArc:
            p2(10);
            rd(40);
            deg(50);
            deg(51);
            break;
        case kTrace:
        case kSolid:
            for (int k = 0; k < 4; ++k)
                p2(10 + k);
            break;
        case kBlock:
            p2(10);
            break;
        case kInsert: {
            const uint16_t block = c.RS();
            if (f & 0x80)
                PutI(e, 66, 1);
            e.body.push_back({2, BlockName(block)});
            p2(10);
            if (opts & 1)
                rd(41);
            if (opts & 2)
                rd(42);
            if (opts & 4)
                deg(50);
            if (opts & 8)
                rd(43);
            if (opts & 0x10)
                rs(70);
            if (opts & 0x20)
                rs(71);
            if (opts & 0x40)
                rd(44);
            if (opts & 0x80)
                rd(45);
            break;
        }
        case kAttDef:
        case kAttrib: {
            p2(10);
            rd(40);
            e.body.push_back({1, c.T()});
            if (t == kAttDef)
                e.body.push_back({3, c.T()});
            e.body.push_back({2, c.T()});
            rc(70);
            if (opts & 1)
                rc(73);
            if (opts & 2)
                deg(50);
            if (opts & 4)
                rd(41);
            if (opts & 8)
                deg(51);
            if (opts & 0x10)
                Style(e, c.RC());
            if (opts & 0x20)
                rc(71);
            if (opts & 0x40)
                rc(72);
            if (opts & 0x80)
                p2(11);
            if (opts & 0x100)
                rc(74);
            break;
        }
        case kPolyline:
            if (f & 0x80)
                PutI(e, 66, 1);
            Put(e, 10, 0);
            Put(e, 20, 0);
            Put(e, 30, elev);
            if (opts & 1)
                rc(70);
            if (opts & 2)
                rd(40);
            if (opts & 4)
                rd(41);
            for (int k = 0; k < 5; ++k)
                if (opts & (8 << k))
                    rs(71 + k);
            break;
        case kVertex:
            p2(10);
            if (opts & 1)
                rd(40);
            if (opts & 2)
                rd(41);
            if (opts & 4)
                rd(42);
            if (opts & 8)
                rc(70);
            if (opts & 0x10)
                deg(50);
            break;
        case kLine3D:
        case kFace3D: {
            // Before R10 the corners' heights follow the corners, each flagged.
            const int corners = t == kLine3D ? 2 : 4;
            double q[4][3];
            for (int k = 0; k < corners; ++k) {
                q[k][0] = c.RD();
                q[k][1] = c.RD();
                q[k][2] = z3 ? c.RD() : elev;
            }
            if (!z3)
                for (int k = 0; k < corners; ++k)
                    if (opts & (1 << k))
                        q[k][2] = c.RD();
            for (int k = 0; k < corners; ++k) {
                Put(e, 10 + k, q[k][0]);
                Put(e, 20 + k, q[k][1]);
                Put(e, 30 + k, q[k][2]);
            }
            if (z3 && t == kFace3D && (opts & 1))
                rc(70);
            break;
        }
        case kDimension: {
            e.body.push_back({2, BlockName(c.RS())});
            p(10);
            // The text's and the clone's points lie in the dimension's plane;
            // the text's is always there, then the type, the text and each
            // defining point by its bit.
            if (opts & 1)
                p2(12);
            p2(11);
            if (opts & 2)
                rc(70);
            if (opts & 4)
                e.body.push_back({1, c.T()});
            if (opts & 8)
                p(13);
            if (opts & 0x10)
                p(14);
            if (opts & 0x20)
                p(15);
            if (opts & 0x40)
                p(16);
            if (opts & 0x80)
                rd(40);
            if (opts & 0x100)
                deg(50);
            break;
        }
        default: // REPEAT, ENDBLK; a VIEWPORT (its fields not read) goes to the conversion as the DXF file's
                 // would
            break;
        }
        if (thick != 0)
            Put(e, 39, thick);
    }

    // R1.x: no tables and no sections. The header holds the end of the
    // entities (0x24) and their count (0x28); the entities follow it from
    // 0x202, each a type word, a layer number and the fields of its kind,
    // without a length, blocks inline between a BLOCK and its ENDBLK. A
    // layer is named by its number; the drawing has one text style and one
    // line type. An entity of a kind not known, or one running past the
    // end, ends the reading: what was read is kept, the rest counted.
    TReadDrawing ReadR1() {
        static constexpr size_t kFirst = 0x202;
        if (n_ < kFirst)
            Fail("ファイルが短すぎます");
        out_.release = "AC1.40";
        const size_t end = RL(0x24);
        const size_t count = RS(0x28);
        if (end < kFirst || end > n_)
            Fail("図形セクションの範囲が不正です");
        std::map<int, bool> layers = {{0, true}};
        TBlock* block = nullptr;
        TCursor c(b_, kFirst, end);
        for (size_t i = 0; i < count; ++i) {
            if (c.Left() == 0) {
                R1Lost(count - i, "図形の数より先に図形セクションが終わっています");
                break;
            }
            const size_t at = end - c.Left();
            TEntity e;
            int kind = 0;
            bool keep = false;
            try {
                const uint16_t type = c.RS();
                const uint16_t layer = c.RS();
                kind = type & 0x7F;
                // A deleted entity's fields are there all the same.
                keep = R1Fields(c, kind, e) && !(type & 0x80);
                e.layer = std::to_string(layer);
                if (keep)
                    layers[layer] = true;
            } catch (const TOverrun&) {
                R1Lost(count - i,
                       "図形 (位置 " + std::to_string(at) + ") のデータが図形セクションを超えています");
                break;
            } catch (const EDwgReadError& x) {
                R1Lost(count - i, std::string(x.what()).substr(5) + " (位置 " + std::to_string(at) + ")");
                break;
            }
            if (!keep)
                continue;
            if (kind == kBlock) {
                TBlock b;
                b.name = e.body.front().value;
                for (const TGroup& g : e.body)
                    if (g.code == 10 || g.code == 20)
                        b.base[g.code / 10 - 1] = g.Number();
                out_.drawing.blocks.push_back(std::move(b));
                block = &out_.drawing.blocks.back();
            } else if (kind == kEndBlk) {
                block = nullptr;
            } else {
                (block ? block->entities : out_.drawing.model).push_back(std::move(e));
            }
        }
        for (const auto& [number, used] : layers) {
            TLayer l;
            l.name = std::to_string(number);
            out_.drawing.layers.push_back(l);
            out_.layerStates.push_back({false, -1});
        }
        out_.drawing.ltypes.push_back({"CONTINUOUS", "Solid line", {}});
        TStyle st;
        st.name = "STANDARD";
        st.font = "txt";
        out_.drawing.styles.push_back(st);
        return std::move(out_);
    }

    void R1Lost(size_t left, const std::string& why) {
        out_.undecoded += int64_t(left);
        if (out_.firstUndecoded.empty())
            out_.firstUndecoded = why;
    }

    // The fields of an R1.x entity of the kind after its type and layer;
    // false for one not drawn (a load, a temporary entity of the editor).
    bool R1Fields(TCursor& c, int kind, TEntity& e) {
        const char* name = KindName(kind);
        e.type = name ? name : "";
        e.ltype = "ByLayer";
        e.textStyle = "STANDARD";
        auto xy = [&](int code) {
            Put(e, code, c.RD());
            Put(e, code + 10, c.RD());
            Put(e, code + 20, 0.0);
        };
        auto rd = [&](int code) { Put(e, code, c.RD()); };
        auto deg = [&](int code) { Put(e, code, Deg(c.RD())); };
        auto text = [&](int code) { e.body.push_back({code, c.T()}); };
        switch (kind) {
        case kLine:
            xy(10);
            xy(11);
            return true;
        case kPoint:
            xy(10);
            return true;
        case kCircle:
            xy(10);
            rd(40);
            return true;
        case kArc:
            xy(10);
            rd(40);
            deg(50);
            deg(51);
            return true;
        case kShape:
            xy(10);
            rd(40);
            deg(50);
            c.RS(); // the shape's number in its file
            return true;
        case kText:
            xy(10);
            rd(40);
            deg(50);
            text(1);
            return true;
        case kTrace:
        case kSolid:
            for (int k = 0; k < 4; ++k)
                xy(10 + k);
            return true;
        case kRepeat:
        case kEndBlk:
            return true;
        case kEndRep:
            PutI(e, 70, c.RS());
            PutI(e, 71, c.RS());
            rd(40);
            rd(41);
            return true;
        case kBlock:
            text(2);
            xy(10);
            return true;
        case kInsert:
            text(2);
            xy(10);
            rd(41);
            rd(42);
            deg(50);
            return true;
        case 10: // LOAD: the shape file's name
            c.T();
            ++out_.skipped["LOAD"];
            return false;
        case 0x7F: // drawn by the editor and left behind: a line's two points
            c.Take(32);
            return false;
        default:
            Fail("図形の種類が不明です (" + std::to_string(kind) + ")");
        }
    }

    void Style(TEntity& e, unsigned i) const {
        if (i < styleNames_.size())
            e.textStyle = styleNames_[i];
    }
};

} // namespace

bool DwgOldRelease(std::string_view r) {
    auto digit = [&](size_t i) { return i < r.size() && r[i] >= '0' && r[i] <= '9'; };
    if (r.size() < 5 || r[0] != 'A' || r[1] != 'C')
        return false;
    // AC1.2, AC1.40, AC1.50, AC2.10, AC2.21 ...
    if ((r[2] == '1' || r[2] == '2') && r[3] == '.' && digit(4))
        return true;
    // AC1001 to AC1009
    return r.size() >= 6 && r.substr(2, 3) == "100" && r[5] >= '1' && r[5] <= '9';
}

TReadDrawing ReadOldDwg(std::string_view bytes) {
    return TOldReader(bytes).Read();
}

} // namespace kel::dwgfile
