/*
 * Keeps one road cross-section as an editable list of components and converts it to and from the
 * master record, a width-data block and a stream. The list runs from the left edge to the right
 * edge and a left count splits it at the centre line, so the list, its size and that count have to
 * change together. Side indexes count outward from the split. Copies between objects pass through
 * the stream form, while MakeOfkData passes through the master record and then adds signed
 * cross-falls. CalcSLPB builds such a width data temporarily to find how far the planned-height
 * position lies from the centre.
 */
#include "engine/section/OfkMstBlock2.h"

#include "alignment/Sorvan.h"
#include "core/base/Stream.h"
#include "core/base/TextHelpers.h"
#include "engine/section/MAInputInfo.h"
#include "engine/section/OfkData.h"
#include "engine/section/OfkHeap.h"
#include "engine/section/OfkMst.h"
#include "engine/section/OfkRecords.h"
#include "platform/sys/Codec.h"
#include "platform/sys/KelError.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kel {

namespace {
constexpr int kMaxComponents = 2 * kOfkMaxComponents;
const char* const kClassName = "TOfkMstBlock2";
} // namespace

void TOfkMstBlock2::TData::Clear() {
    SetAWRTP(AWRTP_SY);
    // Set outright, because SetAWRTP replaces a name only while it still matches the old kind.
    Name = GetFkTypeName(AWRTP_SY);
    HatFlg = 0;
    dd = 3.25;
    mh = 0;
    KK = 2.0;
    KKMax = 8.0;
}

void TOfkMstBlock2::TData::SetAWRTP(std::int32_t Value) {
    // The test needs the old kind, so it has to run before FAWRTP changes.
    if (GetFkTypeCode(Name) == FAWRTP)
        Name = GetFkTypeName(Value);
    FAWRTP = Value;
}

TOfkMstBlock2::TOfkMstBlock2() {
    clear();
}

void TOfkMstBlock2::clear() {
    // The copy buffer is left alone, so a component copied earlier can still be pasted after a
    // clear or a load.
    FData.clear();
    FDanName = "新自動生成マスタ";
    FCLShift = 0;
    FCount = 0;
    FLCount = 0;
    kel::Clear(FPHDATA);
}

void TOfkMstBlock2::InitData() {
    FCLShift = 0;
    // Going through zero drops the old components, so the six new ones start from the TData
    // defaults. It also lowers FLCount to 0, which is why the left count is set by hand
    // afterwards.
    SetSyLCount(0);
    SetSyLCount(6);
    FLCount = 3;
    const struct {
        const char* name;
        int kind;
        double dd;
    } side[] = {{"車線", AWRTP_SY, 3.0}, {"路肩", AWRTP_RO, 0.75}, {"歩道", AWRTP_EV, 3.0}};
    // The table is in side order, so the left side comes out mirrored: the list reads walkway,
    // shoulder, lane, lane, shoulder, walkway.
    for (int lr = 0; lr < 2; ++lr)
        for (int i = 0; i < 3; ++i) {
            TData& c = GetLrData(lr, i);
            c.FAWRTP = side[i].kind;
            c.Name = side[i].name;
            c.HatFlg = 0;
            c.dd = side[i].dd;
            c.mh = 0;
            c.KK = 2.0;
            c.KKMax = 6.0;
        }
}

void TOfkMstBlock2::InitSlp(int Flg, double DefSlp) {
    for (TData& c : FData) {
        const int k = c.FAWRTP;
        // Changes KK of the median, lane and shoulder kinds; other kinds and KKMax stay. Flg 1
        // gives 1.5, 0 gives 2.0, and other values give DefSlp.
        if (k == AWRTP_CT || k == AWRTP_CS || k == AWRTP_SY || k == AWRTP_RS || k == AWRTP_RO)
            c.KK = Flg == 1 ? 1.5 : (Flg == 0 ? 2.0 : DefSlp);
    }
}

void TOfkMstBlock2::SetSyLCount(int Value) {
    if (Value < 0)
        Value = 0;
    if (Value == FCount)
        return;
    FData.resize(static_cast<size_t>(Value));
    FCount = Value;
    // Shrinking cuts from the right edge, and the left side loses components once the right side
    // is used up: 3 left of 6 cut down to 2 gives 2 left and 0 right.
    FLCount = std::min(FLCount, Value);
}

TOfkMstBlock2::TData& TOfkMstBlock2::GetData(int idx) {
    if (idx < 0 || idx >= FCount)
        throw EListError("リストのインデックスが範囲を超えています (" + std::to_string(idx) + ")");
    return FData[static_cast<size_t>(idx)];
}

TOfkMstBlock2::TData& TOfkMstBlock2::GetLrData(int Lr, int idx) {
    // With FLCount 3, left index 0 is position 2 and right index 0 is position 3. The range check
    // covers the whole list, not the side, so callers keep idx below GetLrCount.
    return GetData(SidePos(Lr, idx));
}

void TOfkMstBlock2::Insert(int idx) {
    if (idx < 0 || idx > FCount)
        throw EListError("リストのインデックスが範囲を超えています (" + std::to_string(idx) + ")");
    FData.insert(FData.begin() + idx, TData());
    // Inserting exactly at FLCount adds to the right side: with 3 left components, Insert(3) makes
    // the new one the innermost on the right, while Insert(2) makes the left side 4 long.
    if (idx < FLCount)
        ++FLCount;
    ++FCount;
}

void TOfkMstBlock2::Delete(int idx) {
    // Called for its range check, which must pass before the iterator is formed.
    GetData(idx);
    FData.erase(FData.begin() + idx);
    if (idx < FLCount)
        --FLCount;
    --FCount;
}

void TOfkMstBlock2::Exchange(int idx1, int idx2) {
    std::swap(GetData(idx1), GetData(idx2));
}

void TOfkMstBlock2::CopyBuffer(int idx) {
    FCopyedData = GetData(idx);
}

void TOfkMstBlock2::PasteBuffer(int idx) {
    GetData(idx) = FCopyedData;
}

void TOfkMstBlock2::CopyLtoR() {
    const int l = FLCount;
    std::vector<TData> left(FData.begin(), FData.begin() + l);
    SetSyLCount(2 * l);
    // The left copy is in list order, so its last element is the one next to the centre and goes
    // to right index 0. FLCount is still l here, because resizing to 2 * l cannot lower it.
    for (int i = 0; i < l; ++i)
        GetLrData(1, i) = left[static_cast<size_t>(l - 1 - i)];
}

void TOfkMstBlock2::CopyRtoL() {
    const int r = RCount();
    // Copied out first, because assign replaces the list the values come from. Afterwards both
    // sides have r components, even if the left side was longer.
    std::vector<TData> right(FData.begin() + FLCount, FData.end());
    FData.assign(static_cast<size_t>(2 * r), TData());
    FCount = 2 * r;
    FLCount = r;
    for (int i = 0; i < r; ++i) {
        GetLrData(0, i) = right[static_cast<size_t>(i)];
        GetLrData(1, i) = right[static_cast<size_t>(i)];
    }
}

void TOfkMstBlock2::ExchangeLR() {
    const int l = FLCount, r = RCount();
    std::vector<TData> left(FData.begin(), FData.begin() + l), right(FData.begin() + l, FData.end());
    // The new left count has to be in place before the loops, since SidePos uses it to find both
    // sides. The list size stays, as r + l is still FCount.
    FLCount = r;
    for (int i = 0; i < r; ++i)
        GetLrData(0, i) = right[static_cast<size_t>(i)];
    for (int i = 0; i < l; ++i)
        GetLrData(1, i) = left[static_cast<size_t>(l - 1 - i)];
}

void TOfkMstBlock2::GetFkNameList(int lr, std::vector<std::string>& StrList) {
    StrList.clear();
    for (int i = 0; i < GetLrCount(lr); ++i)
        StrList.push_back(GetLrData(lr, i).Name);
}

int TOfkMstBlock2::GetSyList(int lr, std::vector<int>& SyList) {
    SyList.clear();
    // Collects side indexes counted from the centre, not list positions, and stops at the per-side
    // limit.
    for (int i = 0; i < GetLrCount(lr) && static_cast<int>(SyList.size()) < kOfkMaxComponents; ++i)
        if (GetLrData(lr, i).FAWRTP == AWRTP_SY)
            SyList.push_back(i);
    return static_cast<int>(SyList.size());
}

double TOfkMstBlock2::getSyaSlpMax() {
    for (int lr = 0; lr < 2; ++lr)
        for (int i = 0; i < GetLrCount(lr); ++i) {
            const TData& c = GetLrData(lr, i);
            // The first lane with a non-zero KKMax decides, going outward on the left side and
            // then on the right; it is not the largest of the lanes. Without such a lane the
            // result is 10.
            if (c.FAWRTP == AWRTP_SY && c.KKMax != 0)
                return c.KKMax;
        }
    return 10;
}

double TOfkMstBlock2::GetLrDx(int Lr, int) {
    double sum = 0;
    for (int i = 0; i < GetLrCount(Lr); ++i)
        sum += GetLrData(Lr, i).dd;
    return sum;
}

void TOfkMstBlock2::Assign(const TOfkMstBlock2& Source) {
    if (&Source == this)
        return;
    // The stream form carries what SaveToStream writes, so the copy buffer of the source does not
    // come along.
    TMemoryStream ms;
    Source.SaveToStream(ms);
    ms.SetPosition(0);
    LoadFromStream(ms);
}

void TOfkMstBlock2::Assign(const TTeskOFK_MST_BLOCK* Source) {
    clear();
    if (!Source)
        return;
    FDanName = BlockName(*Source);
    const int nL = std::clamp(Source->DATA[0].nl, 0, kOfkMaxComponents);
    const int nR = std::clamp(Source->DATA[1].nl, 0, kOfkMaxComponents);
    SetSyLCount(nL + nR);
    FLCount = nL;
    for (int lr = 0; lr < 2; ++lr) {
        const TTeskOFK_MST_DATA& d = Source->DATA[lr];
        for (int i = 0; i < (lr == 0 ? nL : nR); ++i) {
            // KK and KKMax are not set in this loop, so they keep the 2.0 and 8.0 of a fresh
            // TData.
            TData& c = GetLrData(lr, i);
            c.Name = ComponentName(d, i); // so that the kind setter keeps it
            c.FAWRTP = d.AWRTP ? d.AWRTP[i] : AWRTP_OH;
            // Byte 19 of a name cell holds the flag. The unsigned cast keeps a byte of 0xFF at 255
            // instead of -1.
            c.HatFlg = d.Name ? static_cast<std::uint8_t>(d.Name[i * kOfkNameCell + 19]) : 0;
            c.dd = d.dd ? d.dd[i] : 0.0;
            c.mh = d.mh ? d.mh[i] : 0.0;
        }
    }
}

void TOfkMstBlock2::Assign(TMAInputInfo& Source) {
    const TMASect& sect = Source.OrgSect();
    const int l = sect.LCount();
    // Checked before the first change, so the object is untouched when this throws.
    if (l > kOfkMaxComponents || sect.Count() - l > kOfkMaxComponents)
        throw ERangeError("TOfkMstBlock2: 構成要素の数が多すぎます");
    // Components already present keep their flag byte.
    FData.resize(static_cast<size_t>(sect.Count()));
    FCount = sect.Count();
    FLCount = l;
    for (int i = 0; i < FCount; ++i) {
        const TMAWidth& w = sect.Items(i);
        TData& c = FData[static_cast<size_t>(i)];
        c.Name = sect.GetszWName(i);
        c.FAWRTP = MasterKindOf(w.nAttr);
        c.dd = w.dWidth;
        c.mh = w.dMountUp;
        c.KK = w.dSlp_Line;
        c.KKMax = w.dSlp_Curve;
    }
}

void TOfkMstBlock2::AssigntTo(TTeskOFK_MST_BLOCK* Dest) const {
    if (!Dest)
        return;
    std::memset(Dest->DanName, 0, sizeof Dest->DanName);
    StrPLCopyAnsi(Dest->DanName, sizeof Dest->DanName, FDanName, 39);
    Dest->cl = FCLShift;
    for (int lr = 0; lr < 2; ++lr) {
        // Releases the arrays Dest already owns, so its pointers must be valid or null on entry.
        FreeData(Dest->DATA[lr]);
        // Side indexes start at the centre, so a side above the limit loses its outermost
        // components.
        const int n = std::min(GetLrCount(lr), kOfkMaxComponents);
        TTeskOFK_MST_DATA d{};
        d.nl = n;
        d.AWRTP = OfkAlloc<std::int32_t>(static_cast<size_t>(n));
        d.Name = OfkAlloc<char>(static_cast<size_t>(n) * kOfkNameCell);
        d.dd = OfkAlloc<double>(static_cast<size_t>(n));
        d.mh = OfkAlloc<double>(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            const TData& c = FData[static_cast<size_t>(SidePos(lr, i))];
            d.AWRTP[i] = c.FAWRTP;
            StrPLCopyAnsi(d.Name + i * kOfkNameCell, kOfkNameBytes + 1, c.Name);
            // Written after the name, so the name copy cannot overwrite the flag.
            d.Name[i * kOfkNameCell + 19] = static_cast<char>(c.HatFlg & 0xFF);
            d.dd[i] = c.dd;
            d.mh[i] = c.mh;
        }
        Dest->DATA[lr] = d;
    }
}

void TOfkMstBlock2::MakeOfkData(TOfkData& OfkData, int Bidx, int LrFlg, int opt3, int OPT4, bool Std) {
    if (Bidx < 0)
        return;
    if (OfkData.BlockCount() < Bidx + 1)
        OfkData.SetBlockCount(Bidx + 1);
    OfkData.SetAreaCounts(Bidx, 1);
    OfkData.SetFkCounts(Bidx, 0, 1);
    OfkData.SetSlpCounts(Bidx, 0, 1);
    TTeskOFK_MST_BLOCK* tmp = OfkAlloc<TTeskOFK_MST_BLOCK>(1);
    try {
        // The temporary record is freed on both paths. The master has to be in the width data
        // before the loop below, which takes its component counts from there.
        AssigntTo(tmp);
        OfkData.ChangeOfkMst(Bidx, 0, *tmp, false);
    } catch (...) {
        FreeOfkMstBlock(tmp);
        throw;
    }
    FreeOfkMstBlock(tmp);
    OfkData.GetAreaPtr(Bidx, 0)->PH = FPHDATA;
    for (int Lr = 0; Lr < 2; ++Lr)
        for (int idx = 0; idx < OfkData.MstFkNN(Bidx, 0, Lr); ++idx) {
            const TData& C = GetLrData(Lr, idx);
            const bool walk = C.FAWRTP == AWRTP_EV || C.FAWRTP == AWRTP_HG || C.FAWRTP == AWRTP_OH;
            const bool shoulder = C.FAWRTP == AWRTP_RO;
            double v;
            if (walk) {
                // Walkway kinds take the opposite sign to a normal roadway fall on the same side
                // and ignore the curve switches.
                v = Lr == 0 ? -C.KK : C.KK;
            } else if (Std && opt3 == 0) {
                // Opposite signs on the two sides are the two-way fall: KK 2.0 gives 2.0 on the
                // left and -2.0 on the right.
                v = Lr == 0 ? C.KK : -C.KK;
            } else {
                const double s = Std ? C.KK : C.KKMax;
                // A one-way fall has the same sign on both sides, positive for LrFlg below 0. With
                // OPT4 set to 1, the shoulder on one side keeps its two-way sign: for s 6.0 and
                // LrFlg -1 the lanes get 6.0 and the right shoulder -6.0.
                if (LrFlg < 0)
                    v = (OPT4 == 1 && shoulder && Lr == 1) ? -s : s;
                else
                    v = (OPT4 == 1 && shoulder && Lr == 0) ? s : -s;
            }
            OfkData.SetSlp_DATA(Bidx, 0, 0, Lr, idx, v);
        }
    OfkData.AdjustmentHata(Bidx, 0);
}

std::array<double, 2> TOfkMstBlock2::CalcSLPB(bool bInRoSoku) {
    double p[2] = {0, 0};
    {
        TOfkData tmp;
        MakeOfkData(tmp, 0, -1, 0, 0, true);
        for (int i = 0; i < 2; ++i)
            orvOfk_ph(i, tmp.GetBlocks(0), 0.0, &p[i]);
    }
    std::array<double, 2> out{};
    for (int lr = 0; lr < 2; ++lr) {
        double sum = 0;
        for (int i = 0; i < GetLrCount(lr); ++i) {
            const TData& c = GetLrData(lr, i);
            const int k = c.FAWRTP;
            // Adds widths outward from the centre until the first shoulder or walkway kind. For
            // 1.0 median, 0.5 strip, 3.5 lane and 0.5 shoulder strip the sum is 5.0, or 5.5 when
            // bInRoSoku lets the shoulder strip count.
            if (k == AWRTP_OH || k == AWRTP_HG || k == AWRTP_EV || k == AWRTP_RO ||
                (k == AWRTP_RS && !bInRoSoku))
                break;
            sum += c.dd;
        }
        out[static_cast<size_t>(lr)] = sum - std::fabs(p[lr]);
    }
    return out;
}

void TOfkMstBlock2::SaveToStream(TStream& S) const {
    WriteString(S, kClassName);
    WriteString(S, FDanName);
    WriteValue(S, FCLShift);
    WriteValue(S, static_cast<std::int32_t>(FCount));
    WriteValue(S, static_cast<std::int32_t>(FLCount));
    // Components go out left side first and from the centre outward, not in list order;
    // LoadFromStream has to follow the same order.
    for (int lr = 0; lr < 2; ++lr)
        for (int i = 0; i < GetLrCount(lr); ++i) {
            const TData& c = FData[static_cast<size_t>(SidePos(lr, i))];
            WriteValue(S, c.FAWRTP);
            WriteString(S, c.Name);
            WriteValue(S, c.HatFlg);
            WriteValue(S, c.dd);
            WriteValue(S, c.mh);
            WriteValue(S, c.KK);
            WriteValue(S, c.KKMax);
        }
    kel::SaveToStream(FPHDATA, S);
}

void TOfkMstBlock2::LoadFromStream(TStream& S) {
    clear();
    // The class name is read to move past it and is not compared.
    ReadString(S);
    std::string name = ReadString(S);
    double shift = 0;
    ReadValue(S, shift);
    std::int32_t count = 0, lcount = 0;
    ReadValue(S, count);
    ReadValue(S, lcount);
    // A component takes at least 44 bytes; the left count lies within the count.
    if (count < 0 || count > kMaxComponents || count * 44LL > BytesLeft(S) || lcount < 0 || lcount > count ||
        lcount > kOfkMaxComponents || count - lcount > kOfkMaxComponents)
        throw EReadError("TOfkMstBlock2: 構成要素の数が不正です");
    FDanName = name;
    FCLShift = shift;
    SetSyLCount(count);
    // Must be set before the loop, because SidePos depends on it.
    FLCount = lcount;
    for (int lr = 0; lr < 2; ++lr)
        for (int i = 0; i < GetLrCount(lr); ++i) {
            TData& c = FData[static_cast<size_t>(SidePos(lr, i))];
            ReadValue(S, c.FAWRTP);
            c.Name = ReadString(S);
            ReadValue(S, c.HatFlg);
            ReadValue(S, c.dd);
            ReadValue(S, c.mh);
            ReadValue(S, c.KK);
            ReadValue(S, c.KKMax);
        }
    // The planned-height record may be absent at the end of the stream; the defaults from clear()
    // then stay.
    if (!IsStreamEnd(S))
        kel::LoadFromStream(FPHDATA, S);
}

void TOfkMstBlock2::ReverseSta(double ssta, double esta) {
    FCLShift = -FCLShift;
    std::reverse(FData.begin(), FData.end());
    // Turning the list swaps the sides, so 3 left and 2 right become 2 left and 3 right. A
    // component keeps its distance index from the centre.
    FLCount = FCount - FLCount;
    kel::ReverseSta(FPHDATA, ssta, esta);
}

void TOfkMstBlock2::ShiftSta(double OldSta, double NewSta) {
    kel::ShiftSta(FPHDATA, OldSta, NewSta);
}

} // namespace kel
