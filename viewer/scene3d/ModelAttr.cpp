/*
 * Packs the attribute record of a model face into one 32-bit group number, unpacks it, answers
 * what kind of face it describes, and gives the record its stream form and hash. Mode selects the
 * bit layout. GetGroupNo and SetGroupNo both walk that layout from the lowest bit up, so a change
 * of width or order in one must be matched in the other. The fields keep only their low bits, so a
 * group number need not restore the full record.
 */
#include "viewer/scene3d/ModelAttr.h"

#include "core/base/Stream.h"
#include "platform/sys/KelError.h"

#include <algorithm>
#include <vector>

namespace kel {

namespace {

// Attribute codes of the Mode 6 layout, by 1-based position.
constexpr std::int32_t kAttrCodes[10] = {1, 19, 16, 17, 18, 32, 48, 64, 240, -1};

// Turns a wide attribute into its 1-based place in the table so that it fits in 4 bits: 19 becomes
// 2 and -1 becomes 10. A value that is not in the table becomes 0.
std::int32_t AttrCode(std::int32_t v) {
    for (int i = 0; i < 10; ++i)
        if (kAttrCodes[i] == v)
            return i + 1;
    return 0;
}

// Fields are laid down from bit 0 upward in call order. Widths must stay below 32 and a layout
// must not pass 32 bits in total, because a shift by 32 is undefined.
class TBitPacker {
public:
    void Put(std::int32_t value, int width) {
        // The mask keeps a negative or too wide value out of the neighbouring fields: -1 put with
        // width 6 is stored as 63.
        const std::uint32_t mask = (1u << width) - 1u;
        FValue |= (static_cast<std::uint32_t>(value) & mask) << FBit;
        FBit += width;
    }
    std::int32_t Value() const { return static_cast<std::int32_t>(FValue); }

private:
    std::uint32_t FValue = 0;
    int FBit = 0;
};

// Each Get moves past the bits it returns, so the calls must follow the order of the Puts. Results
// are not sign-extended: a -1 stored in 6 bits is read as 63.
class TBitReader {
public:
    explicit TBitReader(std::int32_t v) : FValue(static_cast<std::uint32_t>(v)) {}
    std::int32_t Get(int width) {
        const std::uint32_t mask = (1u << width) - 1u;
        const std::uint32_t v = (FValue >> FBit) & mask;
        FBit += width;
        return static_cast<std::int32_t>(v);
    }

private:
    std::uint32_t FValue;
    int FBit = 0;
};

} // namespace

std::int32_t ModelGroupNo(std::int32_t id, std::int32_t modelType) {
    if (id != -1)
        return 1;
    // These two values must be tested before the family mask, which they match as well: 0x2400000
    // & 0x0F000000 is 0x02000000, which would give 4.
    if (modelType == 0x2400000 || modelType == 0x2500000)
        return 5;
    if ((modelType & 0x0F000000) == 0x02000000)
        return 4;
    if (modelType == 0x1A00000)
        return 2;
    if (modelType == 0x1900000)
        return 3;
    return 6;
}

std::int32_t TModelAttr_Rec::GetGroupNo() const {
    TBitPacker p;
    p.Put(Mode, 4);
    switch (Mode) {
    case 1:
    case 2:
    case 3:
        p.Put(ID, 6);
        // A road marking stores 63 in the place of Ofk and leaves the fields above it zero. Mode 1
        // with ID 2 gives 1 + (2 << 4) + (63 << 15) = 2064417.
        if (RoadMark) {
            p.Put(0, 5);
            p.Put(63, 6);
        } else {
            p.Put(Area, 5);
            p.Put(Ofk, 6);
            p.Put(RmpID, 6);
            p.Put(RmpSE, 2);
            p.Put(MountUp, 3);
        }
        break;
    case 4:
        p.Put(ID, 6);
        p.Put(Area, 4);
        p.Put(Kind, 2);
        p.Put(Attr, 8);
        p.Put(Idx1, 4);
        p.Put(Idx2, 4);
        break;
    case 5:
        p.Put(ID, 6);
        p.Put(Area, 4);
        p.Put(Kind, 4);
        p.Put(Attr, 8);
        p.Put(Idx1, 6);
        break;
    case 6:
        p.Put(ID, 5);
        p.Put(Ofk, 6);
        p.Put(MountUp, 1);
        p.Put(AttrCode(Attr), 4);
        p.Put(AttrCode(Attr2), 4);
        p.Put(Kind, 5);
        // The fields before this one take 29 bits, so just the class from 1 to 6 is stored in the
        // last 3.
        p.Put(ModelGroupNo(ID, ModelType), 3);
        break;
    case 8:
        p.Put(EarthType, 4);
        p.Put(NrKdnType, 4);
        break;
    default:
        break;
    }
    return p.Value();
}

void TModelAttr_Rec::SetGroupNo(std::int32_t Value) {
    Clear();
    TBitReader r(Value);
    Mode = r.Get(4);
    // Reverses AttrCode for 1 to 10; 0 and 11 to 15 pass through unchanged.
    auto code = [](std::int32_t c) { return c >= 1 && c <= 10 ? kAttrCodes[c - 1] : c; };
    switch (Mode) {
    case 1:
    case 2:
    case 3:
        ID = r.Get(6);
        Area = r.Get(5);
        Ofk = r.Get(6);
        RmpID = r.Get(6);
        RmpSE = r.Get(2);
        MountUp = r.Get(3);
        // The 63 is the only trace of a marking in the number, so Mode is set to 1 whichever of 1
        // to 3 was packed, and Ofk stays 63.
        if (Ofk == 63) {
            Mode = 1;
            RoadMark = 1;
        }
        break;
    case 4:
        ID = r.Get(6);
        Area = r.Get(4);
        Kind = r.Get(2);
        Attr = r.Get(8);
        Idx1 = r.Get(4);
        Idx2 = r.Get(4);
        break;
    case 5:
        ID = r.Get(6);
        Area = r.Get(4);
        Kind = r.Get(4);
        Attr = r.Get(8);
        Idx1 = r.Get(4);
        Idx2 = r.Get(2);
        break;
    case 6:
        ID = r.Get(5);
        Ofk = r.Get(6);
        MountUp = r.Get(1);
        Attr = code(r.Get(4));
        Attr2 = code(r.Get(4));
        Kind = r.Get(5);
        ModelType = r.Get(3);
        break;
    case 8:
        EarthType = r.Get(4);
        NrKdnType = r.Get(4);
        break;
    default:
        break;
    }
}

std::string TModelAttr_Rec::DebugMemo() const {
    std::string s;
    for (std::int32_t v : {Mode, ID, Area, Ofk, RmpID, RmpSE, MountUp, Kind, Attr, Attr2, ModelType}) {
        s += std::to_string(v);
        s += ',';
    }
    s += RoadMark ? "-1" : "0";
    return s;
}

// Modes 4 and 5 count as enabled only with a non-zero Attr; for other modes a non-zero Mode is
// enough.
bool TModelAttr_Rec::GetIsEnabled() const {
    return (Mode == 4 || Mode == 5) ? Attr != 0 : Mode != 0;
}

bool TModelAttr_Rec::GetIsRoadMark() const {
    return (Mode >= 1 && Mode <= 3) || Mode == 6 ? RoadMark != 0 : false;
}

bool TModelAttr_Rec::GetIsLandXml() const {
    return (Mode >= 1 && Mode <= 3) || Mode == 6;
}

bool TModelAttr_Rec::GetIsOdnCalc() const {
    return Mode >= 1 && Mode <= 6 && !GetIsRoadMark();
}

bool TModelAttr_Rec::GetIsStructRomen() const {
    if (Mode != 4 && Mode != 5)
        return false;
    // For Kind 1 only bits 4 to 7 of Attr are compared, so 0x10 to 0x1F all match.
    return (Kind == 1 && (Attr & 0xF0) == 0x10) || (Kind == 2 && (Attr == 0x31 || Attr == 0x32)) ||
           (Kind == 6 && (Attr == 0x60 || Attr == 0x70));
}

void TModelAttr_Rec::SaveToStream(TStream& S) const {
    WriteValue(S, std::int32_t{0});
    WriteValue(S, std::int32_t{61});
    S.WriteBuffer(this, 61);
}

void TModelAttr_Rec::LoadFromStream(TStream& S) {
    std::int32_t version = 0, n = 0;
    ReadValue(S, version);
    ReadValue(S, n);
    if (n < 0 || BytesLeft(S) < n)
        throw EReadError("TModelAttr_Rec: byte count beyond the data");
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(n));
    if (n > 0)
        S.ReadBuffer(bytes.data(), n);
    // Fewer than 61 bytes leave the defaults in the remaining fields. Bytes beyond 61 are still
    // consumed above, which keeps the stream at the next item. A failed read leaves this record
    // unchanged.
    TModelAttr_Rec fresh;
    if (!bytes.empty())
        std::memcpy(&fresh, bytes.data(), std::min<std::size_t>(bytes.size(), 61));
    *this = fresh;
}

// Hashing raw bytes agrees with operator==, which compares the same bytes; the packed layout has
// no padding to disturb either. RoadMark values 1 and 255 are both true but make different keys.
std::size_t TModelAttrHash::operator()(const TModelAttr_Rec& r) const noexcept {
    const auto* p = reinterpret_cast<const unsigned char*>(&r);
    std::size_t h = 1469598103934665603ull;
    for (std::size_t i = 0; i < sizeof r; ++i)
        h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

} // namespace kel
