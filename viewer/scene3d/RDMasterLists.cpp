/*
 * Reads, writes, compares and fills with defaults the lists that make up a road master. Most lists
 * keep names and fixed-layout records in two parallel vectors and share the template's stream
 * code; colour sets, which contain strings, and layer sets, which are objects of their own, bring
 * their own. Loading also upgrades older data: missing colour slots and layers are filled in, the
 * old L9 line is replaced, and barrier lists without a header are still read. Signature turns an
 * entry into bytes, name first, so that two masters can be compared entry by entry. Names and
 * records must keep the same length and order, so every change touches both.
 */
#include "viewer/scene3d/RDMasterLists.h"

#include "core/base/Stream.h"
#include "platform/sys/Codec.h"
#include "platform/sys/KelError.h"

#include <cmath>
#include <cstring>
#include <type_traits>

namespace kel {

namespace {

// Packed records go byte for byte; a record with strings has its own stream.
template <class Rec> void WriteRec(TStream& S, const Rec& r) {
    // The test is made at compile time, so the template also compiles for the colour record with
    // its strings; that type would throw here, which is why TMstColorList overrides the stream
    // methods and Signature.
    if constexpr (std::is_trivially_copyable_v<Rec>)
        S.WriteBuffer(&r, sizeof(Rec));
    else
        throw EKelError("record without byte layout");
}
template <class Rec> void ReadRec(TStream& S, Rec& r) {
    if constexpr (std::is_trivially_copyable_v<Rec>)
        S.ReadBuffer(&r, sizeof(Rec));
    else
        throw EKelError("record without byte layout");
}

// An entry count, each entry taking at least minBytes.
std::int32_t ReadEntryCount(TStream& S, std::int64_t minBytes) {
    std::int32_t n = 0;
    ReadValue(S, n);
    // The product is formed in 64 bits so a large count cannot overflow. With 32 bytes an entry, a
    // count of 1000 is refused unless 32000 bytes are left, before any entry is read.
    if (n < 0 || static_cast<std::int64_t>(n) * minBytes > BytesLeft(S))
        throw EReadError("マスタの件数が不正です");
    return n;
}

void SigString(TStream& S, const std::string& s) {
    WriteString(S, s);
}

std::vector<std::uint8_t> Bytes(TMemoryStream& m) {
    return m.Bytes();
}

struct TDefColor {
    const char* Name;
    std::int32_t Color;
};
// The slot number identifies an entry, not its name: "中央帯" stands in slots 0, 24, 27 and 28.
// Stored colours are kept by slot, so the order must not change.
const TDefColor kDefColors[30] = {
    {"中央帯", 0xB2B2B2},
    {"車線", 0x505050},
    {"路肩側帯", 0xB2B2B2},
    {"サーフェイス", 0xB2B2B2},
    {"路肩部", 0x505050},
    {"環境施設", 0xB2B2B2},
    {"保護路肩", 0x407FC0},
    {"その他", 0xB2B2B2},
    {"法面", 0xBEBEBE},
    {"小段", 0xBEBEBE},
    {"横断現況", 0x64C800},
    {"法面１(切土)", 0x0080FF},
    {"小段１(切土)", 0xBEBEBE},
    {"法面２(切土)", 0x0080FF},
    {"小段２(切土)", 0xBEBEBE},
    {"法面１(盛土)", 0x008000},
    {"小段１(盛土)", 0xBEBEBE},
    {"法面２(盛土)", 0x008000},
    {"小段２(盛土)", 0xBEBEBE},
    {"マクラギ", 0xB2B2B2},
    {"レール", 0x323256},
    {"施工基面", 0x505050},
    {"橋梁", 0xD3D3D3},
    {"トンネル", 0xD3D3D3},
    {"中央帯", 0xFFFF00},
    {"法面(切土)(指定勾配未満)", 0xD3D3D3},
    {"法面(盛土)(指定勾配未満)", 0xD3D3D3},
    {"中央帯", 0x00FF00},
    {"中央帯", 0xFFFF00},
    {"ボックス", 0xD3D3D3},
};

TOneWLine Line(TWLineStyle st, std::int32_t color, double w, double l1 = 0, double l2 = 0) {
    TOneWLine l;
    l.LStyle = st;
    l.Color = color;
    l.Weight = w;
    l.Len1 = l1;
    l.Len2 = l2;
    return l;
}

// Style and colour must match exactly; the lengths are doubles and may differ by 1e-9, so rounding
// does not hide a match.
bool SameLine(const TOneWLine& a, const TOneWLine& b) {
    return a.LStyle == b.LStyle && a.Color == b.Color && std::fabs(a.Weight - b.Weight) <= 1e-9 &&
           std::fabs(a.Len1 - b.Len1) <= 1e-9 && std::fabs(a.Len2 - b.Len2) <= 1e-9;
}

// Read as the entry count of a list without header, this value would be about 1.38 billion, so the
// two layouts cannot be confused in practice.
constexpr std::uint32_t kBarrMagic = 0x52524142; // "BARR"

} // namespace

template <class Rec> void TMstRecList<Rec>::Check(std::int32_t i) const {
    if (i < 0 || i >= Count())
        throw EListError("リストのインデックスが範囲を超えています (" + std::to_string(i) + ")");
}

// The checked access to the name also guards the record behind it, as both vectors have the same
// length. Equality is byte for byte, so doubles that differ only by rounding count as different.
template <class Rec> std::vector<std::uint8_t> TMstRecList<Rec>::Signature(std::int32_t i) const {
    TMemoryStream m;
    SigString(m, FNames.at(static_cast<std::size_t>(i)));
    WriteRec(m, FRecs[static_cast<std::size_t>(i)]);
    return Bytes(m);
}

template <class Rec> void TMstRecList<Rec>::SaveToStream(TStream& S) const {
    WriteValue(S, Count());
    for (std::size_t i = 0; i < FRecs.size(); ++i) {
        WriteString(S, FNames[i]);
        WriteRec(S, FRecs[i]);
    }
}

template <class Rec> void TMstRecList<Rec>::LoadFromStream(TStream& S) {
    // Clears this list before reading, so a failure does not bring the old entries back; TRDMST
    // guards against that by loading into a fresh master.
    Clear();
    std::int32_t n = 0;
    ReadValue(S, n);
    if (n < 0)
        throw EReadError("マスタの件数が不正です");
    // Entry by entry, each checked against the bytes left: a list whose
    // stream breaks off keeps the entries read before (the zebra list goes
    // on from them).
    for (std::int32_t i = 0; i < n; ++i) {
        // The 4 is the length field in front of the name, so this is the smallest size an entry
        // can have, with an empty name.
        if (BytesLeft(S) < 4 + static_cast<std::int64_t>(sizeof(Rec)))
            throw EReadError("マスタの件数が不正です");
        std::string name = ReadString(S);
        Rec r;
        ReadRec(S, r);
        // Both parts are read before either is stored, so a read error cannot leave a name without
        // its record.
        FNames.push_back(std::move(name));
        FRecs.push_back(r);
    }
}

// The member templates are defined in this source file, so each record type used elsewhere has to
// be instantiated here.
template class TMstRecList<TRDCrolor>;
template class TMstRecList<TWLineInfo>;
template class TMstRecList<TMstGuard>;
template class TMstRecList<TRDBarrier>;
template class TMstRecList<TRDSign>;
template class TMstRecList<TRDRamp>;

// ---- colour sets

void TMstColorList::GetDefColorItem(int slot, std::string& name, std::int32_t& color) {
    // A slot outside the table is moved to the nearest end: -1 gives slot 0 and 42 gives slot 29.
    const TDefColor& d = kDefColors[std::clamp(slot, 0, 29)];
    name = d.Name;
    color = d.Color;
}

void TMstColorList::InitSubData(std::int32_t nIdx) {
    TRDCrolor& c = *GetItem(nIdx);
    c.Count = 30;
    for (int i = 0; i < 30; ++i)
        GetDefColorItem(i, c.Name[static_cast<std::size_t>(i)], c.Color[static_cast<std::size_t>(i)]);
    c.Nori2_Kiri = 2;
    c.Nori2_Mori = 2;
    c.SetDefSlp();
}

void TMstColorList::InitData() {
    // Appends without clearing; TRDMST::InitData empties the list beforehand.
    Add("Kel標準値", false);
    InitSubData(Count() - 1);
}

// Copies everything but Count, which CopyFrom sets itself.
void TMstColorList::CopyRec(TRDCrolor& lpDist, const TRDCrolor& lpSrc) {
    lpDist.Name = lpSrc.Name;
    lpDist.Color = lpSrc.Color;
    lpDist.Nori2_Kiri = lpSrc.Nori2_Kiri;
    lpDist.Nori2_Mori = lpSrc.Nori2_Mori;
    lpDist.dSlpKiri = lpSrc.dSlpKiri;
    lpDist.dSlpMori = lpSrc.dSlpMori;
}

void TMstColorList::CopyFrom(const TMstListBase& From, std::int32_t b, std::int32_t c) {
    // The cast is unchecked, so From must be a colour list. CopyMstItem ensures this by fetching
    // both lists with the same tag.
    const TRDCrolor& src = *static_cast<const TMstColorList&>(From).GetItem(b);
    TRDCrolor& dst = *GetItem(c);
    dst.Count = src.Count;
    CopyRec(dst, src);
}

static void WriteColorBody(TStream& S, const TRDCrolor& c, bool slopes) {
    WriteValue(S, c.Count);
    // All 100 slots are written whatever Count says, so the reader needs no count to find the
    // fields behind them.
    for (std::size_t i = 0; i < 100; ++i) {
        WriteString(S, c.Name[i]);
        WriteValue(S, c.Color[i]);
    }
    WriteValue(S, c.Nori2_Kiri);
    WriteValue(S, c.Nori2_Mori);
    if (slopes) {
        WriteValue(S, c.dSlpKiri);
        WriteValue(S, c.dSlpMori);
    }
    WriteReserved(S, 206);
}

std::vector<std::uint8_t> TMstColorList::Signature(std::int32_t i) const {
    TMemoryStream m;
    SigString(m, FNames.at(static_cast<std::size_t>(i)));
    // The slopes are left out, so colour sets that differ only in slope count as equal when
    // masters are compared, although CopyFrom does copy them.
    WriteColorBody(m, *GetItem(i), false);
    return Bytes(m);
}

void TMstColorList::SaveToStream(TStream& S) const {
    WriteValue(S, Count());
    for (std::size_t i = 0; i < FRecs.size(); ++i) {
        WriteString(S, FNames[i]);
        WriteColorBody(S, FRecs[i], true);
    }
}

void TMstColorList::LoadFromStream(TStream& S) {
    Clear();
    // Name length, Count, 100 x (length, colour), two bytes, two doubles, reserve.
    const std::int32_t n = ReadEntryCount(S, 4 + 4 + 800 + 2 + 16 + 206);
    // The smallest entry adds up to 1032 bytes, so a count of 10 has already been checked against
    // 10320 remaining bytes.
    for (std::int32_t k = 0; k < n; ++k) {
        std::string name = ReadString(S);
        TRDCrolor c;
        ReadValue(S, c.Count);
        for (std::size_t i = 0; i < 100; ++i) {
            c.Name[i] = ReadString(S);
            ReadValue(S, c.Color[i]);
        }
        ReadValue(S, c.Nori2_Kiri);
        ReadValue(S, c.Nori2_Mori);
        ReadValue(S, c.dSlpKiri);
        ReadValue(S, c.dSlpMori);
        ReadReserved(S, 206);
        // The stored count tells how many slots the writer knew. Slots from there up to 29 take
        // the default name and colour; a negative count is treated as 0, and a count above 30 is
        // lowered to 30.
        const std::int32_t stored = c.Count;
        for (int i = std::max(stored, 0); i < 30; ++i)
            GetDefColorItem(i, c.Name[static_cast<std::size_t>(i)], c.Color[static_cast<std::size_t>(i)]);
        c.Count = 30;
        // A set with 11 slots had one colour for all slopes (slot 8) and one for all berms (slot
        // 9). These are carried over to the separate cut and fill slots, 11 to 18, in place of the
        // defaults just filled in.
        if (stored == 11) {
            for (std::size_t i : {11u, 13u, 15u, 17u})
                c.Color[i] = c.Color[8];
            for (std::size_t i : {12u, 14u, 16u, 18u})
                c.Color[i] = c.Color[9];
        }
        // Names come from the table even for stored slots; the table colour goes into a dummy, so
        // the colours read from the stream stay.
        std::int32_t dc = 0;
        for (int i = 0; i < 30; ++i)
            GetDefColorItem(i, c.Name[static_cast<std::size_t>(i)], dc), (void)dc;
        // Only an exact 0 is replaced; other values, negative ones included, are kept as read.
        if (c.dSlpKiri == 0.0)
            c.dSlpKiri = 1.0;
        if (c.dSlpMori == 0.0)
            c.dSlpMori = 1.0;
        FNames.push_back(std::move(name));
        FRecs.push_back(std::move(c));
    }
}

// ---- lane lines

void TWLineList::InitData() {
    Clear();
    const std::int32_t W = 0xFFFFFF, Y = 0x00B2FF;
    const TOneWLine none0 = Line(wsNone, 0, 0), none15 = Line(wsNone, 0, 0.15),
                    none10 = Line(wsNone, 0, 0.10);
    // Takes the lines in the order inner, outer, centre, and writes them into the entry just
    // appended, which Last() returns.
    auto add = [&](const char* n, TOneWLine in, TOneWLine out, TOneWLine cent) {
        Add(n, false);
        TWLineInfo& w = *Last();
        w.LData[wpIn] = in;
        w.LData[wpOut] = out;
        w.LData[wpCent] = cent;
    };
    add("L1", none0, none0, Line(wsSolid, W, 0.15));
    add("L2", none0, none0, Line(wsSolid, Y, 0.15));
    add("L3", Line(wsSolid, W, 0.15), Line(wsSolid, W, 0.15), none15);
    add("L4", Line(wsSolid, Y, 0.15), Line(wsSolid, Y, 0.15), none15);
    add("L5", Line(wsSolid, W, 0.15), Line(wsSolid, W, 0.20), none10);
    add("L6", none0, none0, Line(wsDash, W, 0.15, 3.0, 3.0));
    add("L7", none0, none0, Line(wsDash, W, 0.15, 2.0, 3.0));
    add("L8", none0, none0, Line(wsDash, Y, 0.15, 3.0, 3.0));
    // The superseded L9 form; FixL9 turns it into the current one.
    add("L9", Line(wsDash, W, 0.15, 3.0, 3.0), Line(wsSolid, W, 0.15), none15);
    add("L10", none0, none0, Line(wsDash, W, 0.45, 2.0, 3.0));
    add("L11", none0, none0, Line(wsSolid, W, 0.45));
    // Run here as well as after loading, so the built-in L9 and one upgraded from a stream have
    // the same form and give the same signature.
    FixL9();
}

void TWLineList::FixL9() {
    const std::int32_t W = 0xFFFFFF;
    for (std::size_t i = 0; i < FRecs.size(); ++i) {
        // The name is compared with case, and all three lines must still have the old values, so
        // an L9 edited by the user is left alone. A second run changes nothing, because the outer
        // line is then dashed and no longer matches.
        if (FNames[i] != "L9")
            continue;
        TWLineInfo& w = FRecs[i];
        const TOneWLine out = w.LData[wpOut], cent = w.LData[wpCent], in = w.LData[wpIn];
        if (SameLine(out, Line(wsSolid, W, 0.15)) && SameLine(cent, Line(wsNone, 0, 0.15)) &&
            SameLine(in, Line(wsDash, W, 0.15, 3.0, 3.0))) {
            w.LData[wpIn] = Line(wsSolid, W, 0.15);
            w.LData[wpOut] = Line(wsDash, W, 0.15, 3.0, 3.0);
            w.LData[wpCent] = Line(wsNone, 0, 0.15);
        }
    }
}

void TWLineList::LoadFromStream(TStream& S) {
    TMstRecList<TWLineInfo>::LoadFromStream(S);
    FixL9();
}

// ---- guardrails, barriers

void TMstGuardList::InitData() {
    Clear();
    auto add = [&](const char* n, TGuardType t, std::int32_t c, double p, double h, std::int32_t dp) {
        Add(n, false);
        TMstGuard g;
        g.GType = t;
        g.GColor = c;
        g.GPitch = p;
        g.GHeight = h;
        g.DPitch = dp;
        g.DColor = 0x00B2FF;
        *Last() = g;
    };
    add("ガードレール", gtRail, 0xFFFFFF, 4.0, 0.7, 3);
    add("ガードパイプ", gtPipe, 0xFFFFFF, 3.0, 0.825, 0);
    add("ガードケーブル", gtCable, 0x000080, 7.0, 1.0, 0);
}

void TMstBarrierList::InitData() {
    Clear();
    auto add = [&](const char* n, double lh, double r, double len) {
        Add(n, false);
        TRDBarrier b;
        b.Color = 0xB2B2B2;
        b.LHeight = lh;
        b.ArcR = r;
        b.ArcLen = len;
        b.HPitch = 0.5;
        b.VPitch = 4.0;
        *Last() = b;
    };
    add("遮音壁(直のみ)", 5.3, 0, 0);
    add("遮音壁(直+円)", 3.3, 3.0, 3.0);
}

void TMstBarrierList::SaveToStream(TStream& S) const {
    // The 12-byte header, magic and two version numbers, stands in front of the usual list layout;
    // LoadFromStream uses it to tell this form from the older one.
    WriteValue(S, kBarrMagic);
    WriteValue(S, std::int32_t{0});
    WriteValue(S, std::int32_t{0});
    TMstRecList<TRDBarrier>::SaveToStream(S);
}

void TMstBarrierList::LoadFromStream(TStream& S) {
    Clear();
    const int64_t at = S.Position();
    // A stream shorter than 12 bytes cannot carry the header. In the older layout that still
    // allows an empty list, which is just a 4-byte count.
    if (BytesLeft(S) >= 12) {
        std::uint32_t magic = 0;
        std::int32_t major = 0, minor = 0;
        ReadValue(S, magic);
        ReadValue(S, major);
        ReadValue(S, minor);
        if (magic == kBarrMagic) {
            // Another major number is refused, while the minor number is read and ignored, so a
            // layout change that old readers cannot follow must raise the major one.
            if (major != 0)
                throw ERDUnknownVersion("TMstBarrierList : Unknown version");
            TMstRecList<TRDBarrier>::LoadFromStream(S);
            return;
        }
    }
    // The 12 bytes looked at belong to the count and the first entry of the older layout, so
    // reading starts again from the beginning.
    S.SetPosition(at);
    // An entry has at least 4 bytes of name length and 28 bytes of record: a 4-byte colour and
    // three 8-byte doubles.
    const std::int32_t n = ReadEntryCount(S, 4 + 28);
    for (std::int32_t i = 0; i < n; ++i) {
        std::string name = ReadString(S);
        TRDBarrier b;
        ReadValue(S, b.Color);
        double v = 0;
        ReadValue(S, v), b.LHeight = v;
        ReadValue(S, v), b.ArcR = v;
        ReadValue(S, v), b.ArcLen = v;
        // The older layout has no pitches; these are the same values that InitData gives the
        // built-in barriers.
        b.HPitch = 0.5;
        b.VPitch = 4.0;
        FNames.push_back(std::move(name));
        FRecs.push_back(b);
    }
}

// ---- sign posts

TRDSign TMstSignList::NewRec() const {
    TRDSign s;
    s.Sr[0] = 0.114;
    s.Scolor = 0xFFFFFF;
    s.nn = 1;
    s.skh[0] = 1.8;
    s.sflg[0][0] = 1;
    s.sww[0][0] = 0.6, s.sww[0][1] = 0.6;
    s.shh[0][0] = 0.6, s.shh[0][1] = 0.2;
    return s;
}

void TMstSignList::InitData() {
    Clear();
    struct TBoard {
        double skh, shw, w, h;
    };
    // Each board fills one index j of the arrays, and nn is the number of boards. Only the first
    // cell of a board is flagged; the second gets a size but no flag. The record is built from
    // scratch here and does not start from NewRec.
    auto add = [&](const char* n, int type, double sr0, double sr1, std::initializer_list<TBoard> boards) {
        Add(n, false);
        TRDSign s;
        s.stype = type;
        s.Sr[0] = sr0;
        s.Sr[1] = sr1;
        s.Scolor = type == 3 ? 0xC0C0C0 : 0xFFFFFF;
        s.nn = static_cast<std::int32_t>(boards.size());
        int j = 0;
        for (const TBoard& b : boards) {
            s.skh[j] = b.skh;
            s.shw[j] = b.shw;
            s.sflg[j][0] = 1;
            s.sww[j][0] = b.w, s.sww[j][1] = b.w;
            s.shh[j][0] = b.h, s.shh[j][1] = 0.2;
            ++j;
        }
        *Last() = s;
    };
    add("単柱", 0, 0.061, 0, {{1.8, 0, 0.6, 0.6}});
    add("単柱(複数)", 0, 0.061, 0, {{1.8, 0, 0.6, 0.6}, {2.7, 0, 0.6, 0.6}});
    add("Ｆ型(片持ち1)", 1, 0.216, 0.165, {{5.0, 1.0, 2.79, 2.61}});
    add("Ｆ型(片持ち1(複数))", 1, 0.216, 0.165, {{5.0, 1.0, 2.79, 2.61}, {5.0, 4.5, 2.79, 2.61}});
    // The second board has the negative shw of the first, 1.0 and -1.0, which sets the T types
    // apart from the F types with two boards at 1.0 and 4.5.
    add("Ｔ型(片持ち1)", 1, 0.216, 0.165, {{5.0, 1.0, 2.79, 2.61}, {5.0, -1.0, 2.79, 2.61}});
    add("Ｆ型(片持ち2)", 2, 0.319, 0.165, {{5.0, 1.0, 2.79, 2.61}});
    add("Ｆ型(片持ち2(複数))", 2, 0.319, 0.165, {{5.0, 1.0, 2.79, 2.61}, {5.0, 4.5, 2.79, 2.61}});
    add("Ｔ型(片持ち2)", 2, 0.319, 0.165, {{5.0, 1.0, 2.79, 2.61}, {5.0, -1.0, 2.79, 2.61}});
    // Only the first board has a skh, the others have 0; their shw values are 2.82 apart (1.5,
    // 4.32, 7.14).
    add("門型", 3, 0.55, 0.2, {{5.0, 1.5, 1.32, 1.8}, {0, 4.32, 1.32, 1.8}, {0, 7.14, 1.32, 1.8}});
}

// ---- zebra markings

void TMstRampList::InitDataSet(TRDRamp* Data) {
    // A null pointer is accepted and does nothing.
    if (!Data)
        return;
    TRDRamp r;
    r.Color = 0xFFFFFF;
    r.wd0 = 0.75;
    r.wd1 = 0.75;
    r.wd2 = 0.15;
    r.wd3 = 0.45;
    r.wd4 = 1.0;
    r.sit = 0.7853981633974483;
    r.ld2 = 2.0;
    r.ld3 = 3.0;
    r.ld4 = 2.0;
    *Data = r;
}

TRDRamp TMstRampList::NewRec() const {
    TRDRamp r;
    InitDataSet(&r);
    return r;
}

void TMstRampList::InitData() {
    // Appends without clearing, and TRDMST::LoadFromStream relies on it: after a broken chunk "Z"
    // follows the entries that could be read.
    Add("Z", false);
}

// ---- SXF layer sets (kept as read)

namespace {

struct TDefLayer {
    const char* Label;
    const char* Pattern;
};
// The position is the layer index in every set, stored ones included, so new layers belong at the
// end. The patterns are stored with their %d unreplaced.
constexpr TDefLayer kDefLayers[kSxfLayerEntries] = {
    {"路面", "L_ROAD_%d"},      {"車線標示ライン", "L_LINE_%d"},
    {"法面(切土)", "L_CUT_%d"}, {"法面(盛土)", "L_FILL_%d"},
    {"横断現況", "L_GEN_%d"},   {"ガードレール", "L_GUARD_%d"},
    {"遮音壁", "L_BARRIER_%d"}, {"固定設置物", "L_ETC_%d"},
    {"標識", "L_SIGN_%d"},      {"ランプ分合流部", "L_RAMP_%d"},
    {"橋梁", "L_BRD_%d"},       {"トンネル", "L_TNL_%d"},
    {"ボックス", "L_BOX_%d"},
};

// Each set carries at least its entry count.
constexpr std::int64_t kMinSetBytes = 4;

} // namespace

// An index outside the table returns false and leaves both strings untouched.
bool GetDefLayerName(std::int32_t Index, std::string& Label, std::string& Pattern) {
    if (Index < 0 || Index >= kSxfLayerEntries)
        return false;
    Label = kDefLayers[Index].Label;
    Pattern = kDefLayers[Index].Pattern;
    return true;
}

void SetDefLayer(TCSXFSetLAYERS& Set, std::int32_t Index) {
    std::string label, pattern;
    if (!GetDefLayerName(Index, label, pattern))
        return;
    Set.SetLname(Index, ToAnsi(label));
    Set.SetLineName(Index, ToAnsi(pattern));
    Set.SetMode(Index, 4);
}

void InitDefLayers(TCSXFSetLAYERS& Set) {
    Set.Clear();
    // The count is set before the layers are filled, as LoadFromStream also does, so that
    // SetDefLayer writes to entries that exist.
    Set.SetCount(kSxfLayerEntries);
    Set.SetCaption(AnsiString());
    for (std::int32_t i = 0; i < kSxfLayerEntries; ++i)
        SetDefLayer(Set, i);
}

void TSxfLayersList::Check(std::int32_t i) const {
    if (i < 0 || i >= Count())
        throw EListError("リストのインデックスが範囲を超えています (" + std::to_string(i) + ")");
}

void TSxfLayersList::InitData() {
    Clear();
    Add("Kel標準値", false);
    InitDefLayers(*FSets.back());
}

std::int32_t TSxfLayersList::Add(const std::string& S, bool flg) {
    // With flg the name is made unique among those already listed; without it duplicates are
    // possible. The new set stays without default layers until InitDefLayers is called for it.
    FNames.push_back(flg ? MakeUniqueName(S, FNames) : S);
    FSets.push_back(std::make_unique<TCSXFSetLAYERS>());
    return Count() - 1;
}

void TSxfLayersList::Insert(std::int32_t nIdx, const std::string& S) {
    // Unlike Delete and Exchange, a position out of range does not throw: -5 inserts at the front,
    // and one beyond the end appends.
    const auto at = static_cast<std::ptrdiff_t>(std::clamp<std::int32_t>(nIdx, 0, Count()));
    FNames.insert(FNames.begin() + at, S);
    FSets.insert(FSets.begin() + at, std::make_unique<TCSXFSetLAYERS>());
}

void TSxfLayersList::Delete(std::int32_t nIndex) {
    Check(nIndex);
    FNames.erase(FNames.begin() + nIndex);
    FSets.erase(FSets.begin() + nIndex);
}

void TSxfLayersList::Exchange(std::int32_t nIndex1, std::int32_t nIndex2) {
    // Both indexes are checked before the first swap, so an error cannot leave names and sets out
    // of step.
    Check(nIndex1);
    Check(nIndex2);
    std::swap(FNames[static_cast<std::size_t>(nIndex1)], FNames[static_cast<std::size_t>(nIndex2)]);
    std::swap(FSets[static_cast<std::size_t>(nIndex1)], FSets[static_cast<std::size_t>(nIndex2)]);
}

// Gives a changeable set even from a const list, since the sets are held by pointer; const
// protects only the order and number of entries.
TCSXFSetLAYERS& TSxfLayersList::GetItems(std::int32_t nIdx) const {
    Check(nIdx);
    return *FSets[static_cast<std::size_t>(nIdx)];
}

void TSxfLayersList::SaveToStream(TStream& S) const {
    WriteValue(S, Count());
    for (std::size_t i = 0; i < FSets.size(); ++i) {
        WriteString(S, FNames[i]);
        FSets[i]->SaveToStream(S);
    }
}

void TSxfLayersList::LoadFromStream(TStream& S) {
    // Everything is read into a local list and swapped in at the end, so an error leaves this list
    // unchanged, unlike the record lists, which clear first.
    TSxfLayersList fresh;
    const std::int32_t n = ReadEntryCount(S, 4 + kMinSetBytes);
    for (std::int32_t i = 0; i < n; ++i) {
        std::string name = ReadString(S);
        auto set = std::make_unique<TCSXFSetLAYERS>();
        set->LoadFromStream(S);
        fresh.FNames.push_back(std::move(name));
        fresh.FSets.push_back(std::move(set));
    }
    for (auto& set : fresh.FSets) {
        const std::int32_t stored = set->Count();
        if (stored == kSxfLayerEntries)
            continue;
        set->SetCount(kSxfLayerEntries);
        // Stored layers are kept and only the missing ones get defaults: a set stored with 10
        // layers is filled from index 10, "橋梁", on.
        for (std::int32_t k = std::max(stored, 0); k < kSxfLayerEntries; ++k)
            SetDefLayer(*set, k);
    }
    FNames.swap(fresh.FNames);
    FSets.swap(fresh.FSets);
}

// Only the name, the number of layers and their line names are compared. Sets that differ just in
// caption, labels, modes, or line styles and widths count as equal.
std::vector<std::uint8_t> TSxfLayersList::Signature(std::int32_t i) const {
    const TCSXFSetLAYERS& set = GetItems(i);
    TMemoryStream m;
    SigString(m, FNames[static_cast<std::size_t>(i)]);
    WriteValue(m, set.Count());
    for (std::int32_t k = 0; k < set.Count(); ++k)
        WriteString(m, set.GetLineName(k));
    return Bytes(m);
}

void TSxfLayersList::CopyFrom(const TMstListBase& From, std::int32_t b, std::int32_t c) {
    // A list of another type or an index out of range does nothing. The entry's name is not copied
    // here; CopyMstItem does that.
    const auto* f = dynamic_cast<const TSxfLayersList*>(&From);
    if (!f || b < 0 || b >= f->Count() || c < 0 || c >= Count())
        return;
    f->GetItems(b).AssignTo(GetItems(c));
}

void TSxfLayersList::UpdateUserDefine(const TSXFLineStyles& UserLineStyles,
                                      const TSXFLineWidths& UserLineWidths) {
    // Overwrites the styles and widths of the sets present now; a set added or loaded later needs
    // another call.
    for (auto& set : FSets) {
        set->LineStyles = UserLineStyles;
        set->LineWidths = UserLineWidths;
    }
}

} // namespace kel
