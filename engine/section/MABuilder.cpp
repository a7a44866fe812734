// Building a standard cross-section from a road class, its slope groups and
// its conversion into a width-master block.
#include "core/base/TextHelpers.h"
#include "engine/section/MAInputInfo.h"
#include "engine/section/MASect.h"
#include "engine/section/OfkHeap.h"
#include "engine/section/OfkMst.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kel {

namespace {

// What is known of one component attribute: its name, its kind in the width master, and its
// default slopes on straights and in curves.
struct KindRow {
    int attr;
    const char* name;
    int master;
    double line, curve;
};
// An attribute is a group base (256, 512, 768, 1024 or 1280) plus a bit position.
// BuildSectFromCustomInfo computes attributes from mask bits this way, so renumbering a row breaks
// the masks.
constexpr KindRow kKinds[] = {
    {256, "中央分離帯", 1, 2.0, 6.0}, {257, "中央帯側帯", 1, 2.0, 6.0},
    {512, "車線", 16, 2.0, 6.0},      {768, "路肩側帯", 17, 2.0, 6.0},
    {769, "サーフェイス", 18, 0, 0},  {770, "路肩", 32, 2.0, 6.0},
    {1024, "水路", 48, 0, 0},         {1025, "縁石", 48, 0, 0},
    {1026, "植樹帯", 48, 0, 0},       {1027, "自転車道", 48, 2.0, 2.0},
    {1028, "歩道", 48, 2.0, 2.0},     {1029, "自転車歩行者道", 48, 2.0, 2.0},
    {1280, "保護路肩", 64, 0, 0},
};

const KindRow* FindKind(int attr) {
    for (const KindRow& k : kKinds)
        if (k.attr == attr)
            return &k;
    return nullptr;
}

// Standard widths of ordinary roads by class; pairs are (road size 0, 1).
struct ClassRow {
    // Type in the high four bits, grade in the low four.
    int code;
    // Median, median strip, lane and shoulder strip widths, then shoulder widths by direction type
    // (0, 1, 2) and side, then the widths of attributes 1026 to 1029. A shoulder of 0 can mean
    // that the class has none for that direction type; StdWidth then falls back.
    double ct, cs, sy[2], rs[2], ro0[2], ro1R[2], ro2L[2], ro2R[2], ev1026, ev1027, ev1028, ev1029;
};
constexpr ClassRow kClasses[] = {
    {0x00, 2.25, 0.75, {3.5, 3.5}, {0.75, 0.25}, {2.5, 1.25}, {1.25, 0.75}, {0, 0}, {0, 0}, 0, 0, 0, 0},
    {0x01,
     2.25,
     0.75,
     {3.5, 3.5},
     {0.75, 0.25},
     {2.5, 1.25},
     {1.25, 0.75},
     {2.5, 1.25},
     {1.25, 0.75},
     0,
     0,
     0,
     0},
    {0x02, 1.5, 0.5, {3.5, 3.25}, {0.5, 0.25}, {1.75, 1}, {0.75, 0.5}, {2.5, 1.25}, {0.75, 0.5}, 0, 0, 0, 0},
    {0x03, 1.5, 0.5, {3.25, 3}, {0.5, 0.25}, {1.75, 1}, {0.75, 0.5}, {2.5, 1.25}, {0.75, 0.5}, 0, 0, 0, 0},
    {0x10, 1.125, 0.5, {3.5, 3.25}, {0.5, 0.25}, {1.25, 1}, {0.75, 0.5}, {0, 0}, {0, 0}, 0, 0, 0, 0},
    {0x11, 0.875, 0.5, {3.25, 3}, {0.5, 0.25}, {1.25, 1}, {0.75, 0.5}, {0, 0}, {0, 0}, 0, 0, 0, 0},
    {0x20, 0.875, 0.25, {3.5, 3}, {0.25, 0.25}, {1.25, 0.75}, {0.5, 0.5}, {0, 0}, {0, 0}, 1.5, 2, 2, 3},
    {0x21, 0.875, 0.25, {3.25, 2.75}, {0.25, 0.25}, {0.75, 0.5}, {0.5, 0.5}, {0, 0}, {0, 0}, 1.5, 2, 2, 3},
    {0x22, 0.875, 0.25, {3, 2.75}, {0.25, 0.25}, {0.75, 0.5}, {0.5, 0.5}, {0, 0}, {0, 0}, 1.5, 2, 2, 3},
    {0x23, 0.875, 0.25, {2.75, 2.75}, {0.25, 0.25}, {0.75, 0.5}, {0.5, 0.5}, {0, 0}, {0, 0}, 1.5, 2, 2, 3},
    {0x24, 0.875, 0.25, {2, 2}, {0.25, 0.25}, {0.5, 0}, {0.5, 0}, {0, 0}, {0, 0}, 1.5, 2, 2, 3},
    {0x30, 0.5, 0.25, {3.25, 2.75}, {0.25, 0.25}, {0.5, 0.5}, {0.5, 0.5}, {0, 0}, {0, 0}, 1.5, 2, 3.5, 4},
    {0x31, 0.5, 0.25, {3, 2.75}, {0.25, 0.25}, {0.5, 0.5}, {0.5, 0.5}, {0, 0}, {0, 0}, 1.5, 2, 3.5, 4},
    {0x32, 0.5, 0.25, {3, 2.75}, {0.25, 0.25}, {0.5, 0.5}, {0.5, 0.5}, {0, 0}, {0, 0}, 1.5, 2, 2, 3},
    {0x33, 0.5, 0.25, {2, 2}, {0.25, 0.25}, {0.5, 0}, {0.5, 0}, {0, 0}, {0, 0}, 1.5, 2, 2, 3},
};

// Ramps A to D by direction type 0 / 1 / 2.
struct RampRow {
    // Indexed by direction type. The lane widths for type 2 are already halved (1.75 of 3.5),
    // whereas OrdinaryWidth halves its own.
    double ct[3], cs[3], sy[3], rs[3], roL[3], roR[3];
};
// The row number is the low four bits of the road class.
constexpr RampRow kRamps[4] = {
    {{1.25, 0, 0}, {0.75, 0, 0}, {3.5, 3.5, 1.75}, {0.5, 0.5, 0.5}, {0.75, 0.75, 2.5}, {0.75, 0.75, 1}},
    {{1, 0, 0}, {0.5, 0, 0}, {3.25, 3.25, 1.625}, {0.25, 0.25, 0.25}, {0.75, 0.75, 1.5}, {0.75, 0.75, 0.75}},
    {{1, 0, 0}, {0.5, 0, 0}, {3.25, 3.25, 1.625}, {0.25, 0.25, 0.25}, {0.5, 0.5, 1.25}, {0.5, 0.5, 0.75}},
    {{0.75, 0, 0}, {0.25, 0, 0}, {3.25, 3.25, 1.625}, {0.25, 0.25, 0.25}, {0.5, 0.5, 1}, {0.5, 0.5, 0.5}},
};

// Returns -1 for an unknown class, size or attribute and 0 for a known component without a
// standard width. StdWidth relies on the difference.
double OrdinaryWidth(int rsFlg, int size, int drType, int attr, TLRFlg side) {
    const int type = rsFlg >> 4, grade = rsFlg & 0x0F;
    // Grades above 5 and types above 4 name no class (the row arithmetic
    // would read another class or run past the table).
    if (type > 3 || grade > 4)
        return -1;
    const ClassRow* row = nullptr;
    for (const ClassRow& r : kClasses)
        if (r.code == rsFlg)
            row = &r;
    if (!row || size < 0 || size > 1)
        return -1;
    switch (attr) {
    case 256:
        return row->ct;
    case 257:
        return row->cs;
    case 512:
        // Direction type 2 takes half a lane on each side: 3.5 gives 1.75.
        return drType == 2 ? row->sy[size] / 2 : row->sy[size];
    case 768:
        return row->rs[size];
    case 770:
        // Type 0 has one shoulder width for both sides, type 1 changes only the right one, and
        // type 2 has its own for each side.
        if (drType <= 0)
            return row->ro0[size];
        if (drType == 1)
            return side == lfL ? row->ro0[size] : row->ro1R[size];
        return side == lfL ? row->ro2L[size] : row->ro2R[size];
    case 769:
    case 1024:
    case 1025:
    case 1280:
        return 0;
    case 1026:
        return row->ev1026;
    case 1027:
        return row->ev1027;
    case 1028:
        return row->ev1028;
    case 1029:
        return row->ev1029;
    default:
        return -1;
    }
}

} // namespace

std::string GetWidthKindName(int nAttr) {
    const KindRow* k = FindKind(nAttr);
    return k ? k->name : "その他";
}

// An attribute without a row maps to AWRTP_OH, so the result is always usable as a master kind.
int MasterKindOf(int nAttr) {
    const KindRow* k = FindKind(nAttr);
    return k ? k->master : AWRTP_OH;
}

double DefaultSlpLine(int nAttr) {
    const KindRow* k = FindKind(nAttr);
    return k ? k->line : 0.0;
}

double DefaultSlpCurve(int nAttr) {
    const KindRow* k = FindKind(nAttr);
    return k ? k->curve : 0.0;
}

// Sets the default component masks for a road class, the same on both sides. Chk bits 0 to 4
// switch on median, lanes, shoulder, roadside and protective shoulder; the other masks pick
// attributes within a group. For 0x20, Chk 0x0E, ChkRo 0x04 and ChkEv 0x20 give a lane, a shoulder
// and attribute 1029.
void InitCustomInfo(TMASetupCustomInfo& Info, int aRsFlg) {
    const int type = aRsFlg & 0xF0;
    std::uint8_t chk, ct, ro, ev;
    std::int32_t sha;
    if (type == 0x00 || type == 0x10) {
        chk = 0x07, ct = 0x03, ro = 0x07, ev = 0x00, sha = 2;
    } else if (type == 0x20) {
        chk = 0x0E, ct = 0x00, ro = 0x04, ev = 0x20, sha = 1;
    } else if (type == 0x30) {
        chk = 0x0E, ct = 0x00, ro = 0x04, ev = aRsFlg == 0x30 ? 0x1C : 0x20, sha = 1;
    } else if (type == 0xE0) {
        chk = 0x06, ct = 0x00, ro = 0x05, ev = 0x00, sha = 1;
    } else {
        // An unlisted type leaves the whole record as it was, rsFlg included.
        return;
    }
    Info.rsFlg = static_cast<std::uint8_t>(aRsFlg);
    for (int lr = 0; lr < 2; ++lr) {
        Info.Chk[lr] = chk;
        Info.ChkCt[lr] = ct;
        Info.ChkRo[lr] = ro;
        Info.ChkEv[lr] = ev;
        Info.NumSha[lr] = sha;
    }
}

// Standard width of one component. Classes from 0xE0 on are ramps, for which rType plays no part;
// the rest go through OrdinaryWidth.
double StdWidth(int rsFlg, int rType, int drType, int nAttr, TLRFlg side) {
    if (rsFlg >= 0xE0) {
        const int std = rsFlg & 0x0F;
        if (std > 3 || drType < 0 || drType > 2)
            return -1;
        const RampRow& r = kRamps[std];
        switch (nAttr) {
        case 256:
            return r.ct[drType];
        case 257:
            return r.cs[drType];
        case 512:
            return r.sy[drType];
        case 768:
            return r.rs[drType];
        case 770:
            return side == lfL ? r.roL[drType] : r.roR[drType];
        default:
            // Known kinds that ramps have no width for give 0, and unknown attributes give -1.
            return FindKind(nAttr) ? 0.0 : -1.0;
        }
    }
    // Only an exact 0 starts the fallback, so -1 passes straight through. For class 0x10, size 0,
    // direction type 2, both shoulders are 0; type 1 then supplies 1.25 on the left and 0.75 on
    // the right.
    double w = OrdinaryWidth(rsFlg, rType, drType, nAttr, side);
    // A shoulder a direction type lacks falls back to the type below.
    for (int t = drType - 1; w == 0 && nAttr == 770 && t >= 0 && (drType == 1 || drType == 2); --t)
        w = OrdinaryWidth(rsFlg, rType, t, nAttr, side);
    return w;
}

// Lists the components across the road from the left edge to the right edge. The left half
// therefore tests its mask bits from high to low and the right half from low to high, which makes
// them mirror images. Sect should come in empty, since anything already in it would be counted to
// the left side.
void BuildSectFromCustomInfo(TMASect* Sect, const TMASetupCustomInfo& Info, int rType, int drType) {
    if (!Sect)
        throw ESetSectRaise("SetSectFormRefInfo失敗");
    const int code = Info.rsFlg;
    auto add = [&](int attr, TLRFlg side) {
        TMAWidth w{};
        StrPLCopyAnsi(w.szWName, sizeof w.szWName, GetWidthKindName(attr), 39);
        w.dWidth = StdWidth(code, rType, drType, attr, side);
        w.nAttr = attr;
        const int ix = Sect->Add(w);
        // A shoulder or median with its strip beside it is the rest of the standard width.
        if (attr == kMaShoulder && (Info.ChkRo[side] & 1))
            Sect->SetdWidth(ix, std::fabs(w.dWidth - StdWidth(code, rType, drType, kMaShoulderStrip, side)));
        // Class 0x00 has a median of 2.25 and a strip of 0.75, so the median itself becomes 1.5
        // and the two together keep the standard width.
        if (attr == kMaMedian && (Info.ChkCt[side] & 2))
            Sect->SetdWidth(ix, std::fabs(w.dWidth - StdWidth(code, rType, drType, kMaMedianStrip, side)));
    };
    auto lanes = [&](TLRFlg side) {
        const int n = Info.NumSha[side]; // a copy: the record is packed
        // A negative lane count adds nothing, and a large one stops at the limit.
        for (int i = 0; i < std::clamp(n, 0, kOfkMaxComponents); ++i)
            add(kMaLane, side);
    };
    const TLRFlg L = lfL, R = lfR;
    if (Info.Chk[L] & 0x10)
        add(kMaProtective, L);
    if (Info.Chk[L] & 0x08)
        for (int bit = 5; bit >= 0; --bit)
            if (Info.ChkEv[L] & (1 << bit))
                add(1024 + bit, L);
    if (Info.Chk[L] & 0x04)
        for (int bit = 2; bit >= 0; --bit)
            if (Info.ChkRo[L] & (1 << bit))
                add(768 + bit, L);
    if (Info.Chk[L] & 0x02)
        lanes(L);
    if (Info.Chk[L] & 0x01)
        for (int bit = 1; bit >= 0; --bit)
            if (Info.ChkCt[L] & (1 << bit))
                add(256 + bit, L);
    // Must stand exactly between the halves: everything added so far is the left side, and the
    // next component is the first on the right of the centre.
    Sect->SetLCount(Sect->Count());
    if (Info.Chk[R] & 0x01)
        for (int bit = 0; bit <= 1; ++bit)
            if (Info.ChkCt[R] & (1 << bit))
                add(256 + bit, R);
    if (Info.Chk[R] & 0x02)
        lanes(R);
    if (Info.Chk[R] & 0x04)
        for (int bit = 0; bit <= 2; ++bit)
            if (Info.ChkRo[R] & (1 << bit))
                add(768 + bit, R);
    if (Info.Chk[R] & 0x08)
        for (int bit = 0; bit <= 5; ++bit)
            if (Info.ChkEv[R] & (1 << bit))
                add(1024 + bit, R);
    if (Info.Chk[R] & 0x10)
        add(kMaProtective, R);
    // A second pass, run once the left and right split is set, because the name suffix depends on
    // the side's mask.
    for (int i = 0; i < Sect->Count(); ++i) {
        const int attr = Sect->GetnAttr(i);
        const TLRFlg side = Sect->GetLrFlg(i);
        std::string name = GetWidthKindName(attr);
        // The same condition under which add subtracted the strip, so name and width stay
        // consistent.
        if (attr == kMaShoulder && (Info.ChkRo[side] & 1))
            name += "(側帯を除く)";
        Sect->SetszWName(i, name);
        Sect->SetdSlpLine(i, DefaultSlpLine(attr));
        Sect->SetdSlpCurve(i, DefaultSlpCurve(attr));
    }
}

// Keeps the pointer without copying the section, so the section must outlive its use here. A null
// section just empties the groups.
void TMASlp::InitSlp(TMASect* AWList, bool bRewrite) {
    FWList = AWList;
    FRewrite = bRewrite;
    MakeSlpData();
}

// Groups components that share one slope, separately for each side. For a left side of shoulder,
// surface, shoulder strip, two lanes, median strip and median, the shoulder group holds index 0
// and the lane group 2 to 6, while the surface at 1 belongs to none.
void TMASlp::MakeSlpData() {
    ClearGroups();
    if (!FWList)
        return;
    for (int i = 0; i < FWList->Count(); ++i) {
        const TMAWidth& w = FWList->Items(i);
        const TLRFlg s = FWList->GetLrFlg(i);
        const int attr = w.nAttr;
        if (attr == kMaSurface)
            continue;
        auto group = [&](std::int32_t* slot, const char* name) -> TMASlpRec& {
            // A slot of 0 or more names the side's existing group; without a slot, a new group is
            // made for each call.
            if (slot && *slot >= 0)
                return FItems[static_cast<size_t>(*slot)];
            TMASlpRec& g = AddGroup();
            g.nLRFlg = s;
            // The slopes come from the component that opens the group; later members add only
            // their index.
            g.dSlp_line = w.dSlp_Line;
            g.dSlp_Curve = w.dSlp_Curve;
            g.szName = name ? std::string(name) : FWList->GetszWName(i);
            if (slot)
                *slot = Count() - 1;
            return g;
        };
        // Everything from the median to the shoulder strip shares one lane slope. Kinds that are
        // neither these nor the shoulder each get a group under their own name.
        if (attr == kMaMedian || attr == kMaMedianStrip || attr == kMaLane || attr == kMaShoulderStrip)
            group(&ShaIdx[s], "車線").IdxList.push_back(i);
        else if (attr == kMaShoulder)
            group(&RoIdx[s], "路肩部").IdxList.push_back(i);
        else
            group(nullptr, nullptr).IdxList.push_back(i);
    }
    UseSlope = usLine;
}

void TMASect::ConvToOfkMst(TTeskOFK_MST_BLOCK& Mst, const std::string& szOfkName, bool& bSfd, double& SfdW_L,
                           double& SfdH_L, double& SfdW_R, double& SfdH_R) const {
    // The arrays of the old block are released before memset wipes their pointers; in the other
    // order they would leak. Mst must therefore arrive zeroed or validly filled, never
    // uninitialised.
    FreeData(Mst);
    std::memset(&Mst, 0, sizeof Mst);
    bSfd = false;
    SfdW_L = SfdH_L = SfdW_R = SfdH_R = 0;
    StrPLCopyAnsi(Mst.DanName, 39 + 1, szOfkName, 39);
    Mst.DanName[39] = 0;
    for (int lr = 0; lr < 2; ++lr) {
        const TLRFlg side = lr == 0 ? lfL : lfR;
        // Counting starts at the centre, so components beyond the limit are lost at the outer
        // edge.
        const int n = std::min(SideCount(side), kOfkMaxComponents);
        TTeskOFK_MST_DATA d{};
        d.nl = n;
        d.AWRTP = OfkAlloc<std::int32_t>(static_cast<size_t>(n));
        // One block of fixed-size cells, with the name of component i at i * kOfkNameCell.
        d.Name = OfkAlloc<char>(static_cast<size_t>(n) * kOfkNameCell);
        d.dd = OfkAlloc<double>(static_cast<size_t>(n));
        d.mh = OfkAlloc<double>(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            // The master counts outwards from the centre on both sides, so the left half is read
            // backwards: with three left components, i = 0, 1, 2 reads 2, 1, 0 on the left and 3,
            // 4, 5 on the right.
            const int li = side == lfL ? FLCount - 1 - i : FLCount + i;
            const TMAWidth& w = Items(li);
            // Names keep to the cell's 18 bytes so that byte 18 stays 0.
            StrPLCopyAnsi(d.Name + i * kOfkNameCell, kOfkNameBytes + 1, GetszWName(li));
            d.AWRTP[i] = MasterKindOf(w.nAttr);
            // A surface keeps its entry in the kind and name arrays, but its width and height go
            // to the out parameters of its side. With several on one side, the outermost wins.
            if (d.AWRTP[i] == AWRTP_SF) {
                bSfd = true;
                (lr == 0 ? SfdW_L : SfdW_R) = w.dWidth;
                (lr == 0 ? SfdH_L : SfdH_R) = w.dMountUp;
            } else {
                d.dd[i] = w.dWidth;
                d.mh[i] = w.dMountUp;
            }
        }
        // Copies the pointers, not the arrays, so Mst now owns them and FreeData has to release
        // them.
        Mst.DATA[lr] = d;
    }
}

// The order matters: the class fills CustomInfo, which defines the section, whose components then
// form the slope groups. The section is built for direction type 2.
void TMAInputInfo::InitData(std::uint8_t arsFlg, std::uint8_t aRtype) {
    rsFlg = arsFlg;
    rType = aRtype;
    SetWidthFlg(tsAuto);
    InitCustomInfo(CustomInfo, rsFlg);
    Idx = 0;
    FOrgSect->Clear();
    CreateSect(CustomInfo, FOrgSect.get(), rType, 2);
    // Has to follow CreateSect, as the groups store indexes into the finished component list. Any
    // later rebuild of FOrgSect needs the groups made again.
    FOrgSlp->InitSlp(FOrgSect.get(), false);
}

} // namespace kel
