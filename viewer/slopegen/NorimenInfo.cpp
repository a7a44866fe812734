#include "viewer/slopegen/NorimenInfo.h"

#include "core/base/ByteView.h"
#include "core/base/ProjectLib.h"
#include "core/base/Stream.h"
#include "core/records/TeskSyu.h"
#include "engine/roaddata/Tesksk20.h"
#include "platform/sys/Codec.h"
#include "platform/sys/KelError.h"
#include "viewer/slopegen/OrvODNNorimen20.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <memory>

namespace kel {

void ReadBlockChecked(TStream& S, const std::function<void(TStream&)>& Proc) {
    const int64_t at = S.Position();
    std::uint32_t len = 0;
    ReadValue(S, len);
    if (static_cast<int64_t>(len) > BytesLeft(S))
        throw EReadError("block of " + std::to_string(len) + " bytes beyond the data");
    S.SetPosition(at);
    ReadBlock(S, Proc);
}

namespace {

// One buffer per nesting depth of buffered blocks, kept between blocks: a
// side writes and reads a buffered block per layer line, and a fresh buffer
// for each was most of the cost. The writer and the reader have their own.
class TBlockBuffers {
public:
    // The buffer of the next depth, emptied; the depth is left with the
    // returned guard.
    struct TDepth {
        TBlockBuffers& B;
        std::unique_ptr<TMemoryStream>& M;
        TDepth(TBlockBuffers& ABuffers, std::unique_ptr<TMemoryStream>& AM) : B(ABuffers), M(AM) {}
        TDepth(const TDepth&) = delete;
        TDepth& operator=(const TDepth&) = delete;
        ~TDepth() {
            --B.FDepth;
            // A large buffer is not kept: blocks of whole sides are rare.
            if (M->Bytes().capacity() > (std::size_t(4) << 20))
                M = std::make_unique<TMemoryStream>();
        }
    };
    // A reader's buffer keeps its bytes, so that sizing it for the next
    // block fills only the room it grows by.
    TDepth Enter(bool AKeepBytes = false) {
        if (FBuffers.size() <= FDepth)
            FBuffers.push_back(std::make_unique<TMemoryStream>());
        std::unique_ptr<TMemoryStream>& slot = FBuffers[FDepth++];
        if (AKeepBytes)
            slot->SetPosition(0);
        else
            slot->Clear();
        return TDepth{*this, slot};
    }

private:
    std::deque<std::unique_ptr<TMemoryStream>> FBuffers; // references stay valid as it grows
    std::size_t FDepth = 0;
};

} // namespace

void WriteBlockBuffered(TStream& S, const std::function<void(TStream&)>& Proc) {
    thread_local TBlockBuffers buffers;
    const TBlockBuffers::TDepth at = buffers.Enter();
    TMemoryStream& m = *at.M;
    Proc(m);
    const std::vector<std::uint8_t>& b = m.Bytes();
    if (b.size() > std::numeric_limits<std::uint32_t>::max())
        throw EWriteError("Stream write error: block longer than 4 GiB");
    WriteValue(S, static_cast<std::uint32_t>(b.size()));
    if (!b.empty())
        S.WriteBuffer(b.data(), static_cast<int64_t>(b.size()));
}

void ReadBlockBuffered(TStream& S, const std::function<void(TStream&)>& Proc) {
    std::uint32_t len = 0;
    ReadValue(S, len);
    if (static_cast<int64_t>(len) > BytesLeft(S))
        throw EReadError("block of " + std::to_string(len) + " bytes beyond the data");
    if (const uint8_t* p = BytesInPlace(S)) {
        // Bytes in memory already: read in place.
        const int64_t pos = S.Position();
        TByteViewStream v(p, len);
        S.SetPosition(pos + len);
        Proc(v);
        return;
    }
    thread_local TBlockBuffers buffers;
    const TBlockBuffers::TDepth at = buffers.Enter(true);
    TMemoryStream& m = *at.M;
    m.SetSize(len);
    if (len > 0)
        S.ReadBuffer(m.Memory(), len);
    Proc(m);
}

void CheckPointStations(const TAOExPointsList& AList) {
    for (int i = 0; i < AList.Count(); ++i) {
        const TAOExPoints& e = *AList.Items(i);
        bool ok = std::isfinite(e.SSta()) && std::isfinite(e.ESta());
        for (int k = 0; ok && k < e.Count(); ++k)
            ok = std::isfinite(e.Items(k)->dSta);
        if (!ok)
            throw EReadError("edge " + std::to_string(i) + " with a station that is not finite");
    }
}

double ReadFiniteDouble(TStream& S, const char* What) {
    double v = 0;
    ReadValue(S, v);
    if (!std::isfinite(v))
        throw EReadError(std::string(What) + " is not a finite number");
    return v;
}

namespace {

bool ReadBool(TStream& S) {
    return ReadBoolean(S);
}

bool SameNameNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x < 0x80)
            x = static_cast<unsigned char>(std::tolower(x));
        if (y < 0x80)
            y = static_cast<unsigned char>(std::tolower(y));
        if (x != y)
            return false;
    }
    return true;
}

} // namespace

// --- margins ---

TOrvODNYoyuData& TOrvODNYoyuList::Items(int i) {
    if (i < 0 || i >= Count())
        throw EListError("TOrvODNYoyuList: index " + std::to_string(i) + " out of range");
    return FList[static_cast<std::size_t>(i)];
}

const TOrvODNYoyuData& TOrvODNYoyuList::Items(int i) const {
    return const_cast<TOrvODNYoyuList*>(this)->Items(i);
}

int TOrvODNYoyuList::AddData(double AHeight, double AWidth) {
    FList.push_back({AHeight, AWidth});
    return Count() - 1;
}

int TOrvODNYoyuList::AddData() {
    const TOrvODNYoyuData last = Items(Count() - 1);
    return AddData(last.FHeight + 5.0, last.FWidth);
}

void TOrvODNYoyuList::InsData(int idx) {
    if (idx >= 0 && idx < Count()) {
        const TOrvODNYoyuData row = FList[static_cast<std::size_t>(idx)];
        FList.insert(FList.begin() + idx, row);
    } else {
        AddData();
    }
}

void TOrvODNYoyuList::Delete(int idx) {
    if (idx >= 0 && idx < Count())
        FList.erase(FList.begin() + idx);
}

void TOrvODNYoyuList::Assign(const TOrvODNYoyuList& ASrc) {
    FList = ASrc.FList;
}

void TOrvODNYoyuList::SaveToStream(TStream& S) const {
    WriteValue(S, static_cast<std::int32_t>(Count()));
    for (const TOrvODNYoyuData& d : FList) {
        WriteValue(S, d.FHeight);
        WriteValue(S, d.FWidth);
    }
}

void TOrvODNYoyuList::LoadFromStream(TStream& S) {
    Clear();
    std::int32_t n = 0;
    ReadValue(S, n);
    if (n < 0 || n > BytesLeft(S) / 16)
        throw EReadError("margin row count " + std::to_string(n) + " beyond the data");
    std::vector<TOrvODNYoyuData> rows(static_cast<std::size_t>(n));
    for (TOrvODNYoyuData& d : rows) {
        ReadValue(S, d.FHeight);
        ReadValue(S, d.FWidth);
    }
    FList.swap(rows);
}

// --- generation parameters ---

void TOrvODNnorimenInfo::initData() {
    FIsHogoRound = true;
    FHogoRoundLen = 1.0;
    FIsLRCommon = FIsLRCommonPtn = FIsLRCommonNone = true;
    for (int lr = 0; lr < 2; ++lr) {
        std::array<TOrvODNYoyuList, 2>& y = lr == 0 ? FYoyuL : FYoyuR;
        y[0].Clear();
        y[0].AddData(0, 0.5);
        y[1].Clear();
        y[1].AddData(0, 0.5);
        y[1].AddData(5, 1.0);
    }
    FIsYoyuL = {true, true};
    FIsYoyuR = {true, true};
    FIsAll = true;
    FSta1 = FSta2 = 0;
    FLPit = 20;
    FRLen = {30, 150, 300, 750, 3000};
    FRPit = {1, 2, 4, 5, 10};
    FNinIndex = -1;
    FRmpDirectType = TDirectType::dtLine;
    FGenkyouDD1 = -200.0;
    FGenkyouDD2 = 200.0;
}

void TOrvODNnorimenInfo::SaveToStream(TStream& S) const {
    WriteValue(S, kVersion);
    WriteValue(S, std::uint8_t{0});
    WriteValue(S, 0.0);
    WriteValue(S, std::uint8_t{0});
    WriteBoolean(S, FIsHogoRound);
    WriteValue(S, FHogoRoundLen);
    for (int k = 0; k < 2; ++k) {
        WriteBlock(S, [&](TStream& B) { FYoyuL[static_cast<std::size_t>(k)].SaveToStream(B); });
        WriteBlock(S, [&](TStream& B) { FYoyuR[static_cast<std::size_t>(k)].SaveToStream(B); });
        WriteBoolean(S, FIsYoyuL[static_cast<std::size_t>(k)]);
        WriteBoolean(S, FIsYoyuR[static_cast<std::size_t>(k)]);
    }
    WriteBoolean(S, FIsLRCommon);
    WriteBoolean(S, FIsLRCommonPtn);
    WriteBoolean(S, FIsAll);
    WriteValue(S, FSta1);
    WriteValue(S, FSta2);
    WriteValue(S, FLPit);
    for (double v : FRLen)
        WriteValue(S, v);
    for (double v : FRPit)
        WriteValue(S, v);
    WriteValue(S, FNinIndex);
    WriteValue(S, static_cast<std::uint8_t>(FRmpDirectType));
    WriteBoolean(S, FIsLRCommonNone);
    WriteValue(S, FGenkyouDD1);
    WriteValue(S, FGenkyouDD2);
}

void TOrvODNnorimenInfo::LoadFromStream(TStream& S) {
    initData();
    std::int32_t version = 0;
    ReadValue(S, version);
    std::uint8_t b = 0;
    double d = 0;
    ReadValue(S, b);
    ReadValue(S, d);
    ReadValue(S, b);
    FIsHogoRound = ReadBool(S);
    ReadValue(S, FHogoRoundLen);
    for (int k = 0; k < 2; ++k) {
        ReadBlockChecked(S, [&](TStream& B) { FYoyuL[static_cast<std::size_t>(k)].LoadFromStream(B); });
        ReadBlockChecked(S, [&](TStream& B) { FYoyuR[static_cast<std::size_t>(k)].LoadFromStream(B); });
        FIsYoyuL[static_cast<std::size_t>(k)] = ReadBool(S);
        FIsYoyuR[static_cast<std::size_t>(k)] = ReadBool(S);
    }
    if (!IsStreamEnd(S)) {
        FIsLRCommon = ReadBool(S);
        FIsLRCommonPtn = ReadBool(S);
    }
    if (!IsStreamEnd(S)) {
        FIsAll = ReadBool(S);
        FSta1 = ReadFiniteDouble(S, "start station");
        FSta2 = ReadFiniteDouble(S, "end station");
        std::array<double, 11> pit{};
        for (double& v : pit)
            ReadValue(S, v);
        if (version >= kVersion) {
            FLPit = pit[0];
            for (std::size_t i = 0; i < 5; ++i) {
                FRLen[i] = pit[1 + i];
                FRPit[i] = pit[6 + i];
            }
        }
    }
    if (!IsStreamEnd(S))
        ReadValue(S, FNinIndex);
    if (!IsStreamEnd(S)) {
        ReadValue(S, b);
        if (b > 1)
            throw EReadError("ramp direction rule " + std::to_string(b) + " unknown");
        FRmpDirectType = static_cast<TDirectType>(b);
    }
    if (!IsStreamEnd(S))
        FIsLRCommonNone = ReadBool(S);
    if (!IsStreamEnd(S)) {
        ReadValue(S, FGenkyouDD1);
        ReadValue(S, FGenkyouDD2);
    }
}

void TOrvODNnorimenInfo::Assign(const TOrvODNnorimenInfo& ASrc) {
    if (&ASrc == this)
        return;
    TMemoryStream m;
    ASrc.SaveToStream(m);
    m.SetPosition(0);
    LoadFromStream(m);
    FLandXmlPit = ASrc.FLandXmlPit;
}

TOrvODNYoyuList& TOrvODNnorimenInfo::GetYoyuLR(int lr, int mk) {
    const std::size_t k = mk == 0 ? 0 : 1;
    return lr == 0 ? FYoyuL[k] : FYoyuR[k];
}

bool TOrvODNnorimenInfo::GetIsYoyuLR(int lr, int mk) const {
    const std::size_t k = mk == 0 ? 0 : 1;
    return lr == 0 ? FIsYoyuL[k] : FIsYoyuR[k];
}

void TOrvODNnorimenInfo::SetIsYoyuLR(int lr, int mk, bool Value) {
    const std::size_t k = mk == 0 ? 0 : 1;
    (lr == 0 ? FIsYoyuL[k] : FIsYoyuR[k]) = Value;
}

void TOrvODNnorimenInfo::SetIsYoyu(int mk, bool Value) {
    SetIsYoyuLR(0, mk, Value);
    SetIsYoyuLR(1, mk, Value);
}

double TOrvODNnorimenInfo::GetYoyuHaba(double AHeight) const {
    const TOrvODNYoyuList& l = FYoyuL[AHeight >= 0 ? 0 : 1];
    const double h = std::fabs(AHeight);
    double w = l.Items(0).FWidth;
    for (int i = 1; i < l.Count(); ++i) {
        if (l.Items(i).FHeight > h)
            break;
        w = l.Items(i).FWidth;
    }
    return w;
}

void TOrvODNnorimenInfo::DataCopyYoyu(const TOrvODNnorimenInfo& AInfo) {
    FIsYoyuL = AInfo.FIsYoyuL;
    FIsYoyuR = AInfo.FIsYoyuR;
    for (std::size_t k = 0; k < 2; ++k) {
        FYoyuL[k].Assign(AInfo.FYoyuL[k]);
        FYoyuR[k].Assign(AInfo.FYoyuR[k]);
    }
}

int TOrvODNnorimenInfo::HogoRoundIdx() const {
    for (int i = 0; i < 3; ++i)
        if (kHogoRoundChoices[i] == FHogoRoundLen)
            return i;
    return 0;
}

void TOrvODNnorimenInfo::SetHogoRoundIdx(int i) {
    if (i >= 0 && i < 3)
        FHogoRoundLen = kHogoRoundChoices[i];
}

void TOrvODNnorimenInfo::GetSta(const TTeskSYU* SyuData, double& dSta1, double& dSta2, bool bLimit) const {
    dSta1 = FSta1;
    dSta2 = FSta2;
    if (FIsAll && SyuData) {
        dSta1 = SyuData->ssta;
        dSta2 = SyuData->esta;
    } else if (bLimit && SyuData) {
        if (dSta1 > dSta2)
            std::swap(dSta1, dSta2);
        if (!(dSta2 < SyuData->ssta) && !(dSta1 > SyuData->esta)) {
            dSta1 = std::max(dSta1, SyuData->ssta);
            dSta2 = std::min(dSta2, SyuData->esta);
        } else {
            dSta1 = SyuData->ssta;
            dSta2 = SyuData->esta;
        }
    }
}

void TOrvODNnorimenInfo::SetSk20Pit(TSk20SyuPit_Rec* lpRec) const {
    if (!lpRec)
        return;
    lpRec->Init(FLPit);
    if (FLandXmlPit)
        return;
    for (std::size_t i = 0; i < 5; ++i)
        lpRec->Add(FRLen[i], FRPit[i]);
}

void TOrvODNnorimenInfo::SetNosePit(double APit) {
    FLPit = APit;
    FRPit.fill(APit);
}

void TOrvODNnorimenInfo::setNormalPit(const TOrvODNnorimenList* ANorimen) {
    if (!ANorimen)
        return;
    const TOrvODNnorimenInfo& s = ANorimen->ConfigInfo();
    FLPit = s.FLPit;
    FRLen = s.FRLen;
    FRPit = s.FRPit;
    FNinIndex = s.FNinIndex;
}

void TOrvODNnorimenInfo::ReverseSta(double ssta, double esta) {
    for (std::size_t k = 0; k < 2; ++k) {
        TOrvODNYoyuList t;
        t.Assign(FYoyuL[k]);
        FYoyuL[k].Assign(FYoyuR[k]);
        FYoyuR[k].Assign(t);
        std::swap(FIsYoyuL[k], FIsYoyuR[k]);
    }
    if (FSta1 != FSta2) {
        const double a = ssta + esta - FSta2;
        const double b = ssta + esta - FSta1;
        FSta1 = a;
        FSta2 = b;
    }
}

void TOrvODNnorimenInfo::ShiftSta(double OldSta, double NewSta) {
    if (FSta1 != FSta2) {
        FSta1 += NewSta - OldSta;
        FSta2 += NewSta - OldSta;
    }
}

// --- reference files ---

std::string TOrvODNnorimenRefData::FileName() const {
    return FromAnsi(FFileName);
}

void TOrvODNnorimenRefData::SetFileName(const std::string& AName) {
    FFileName = ToAnsi(AName);
}

const std::string& TOrvODNnorimenRefData::Comment() {
    if (FComment.empty()) {
        const TDataFileCtl* ctl = GetProjectFileDataCtl(FileName());
        if (ctl && ctl->lpText)
            FComment = Utf16ToUtf8(std::u16string_view(ctl->lpText));
    }
    return FComment;
}

void TOrvODNnorimenRefData::SaveToStream(TStream& S) const {
    WriteValue(S, FDataType);
    WriteString(S, FFileName);
    WriteBoolean(S, FIsVisible);
}

void TOrvODNnorimenRefData::LoadFromStream(TStream& S) {
    ReadValue(S, FDataType);
    ReadValue(S, FFileName);
    FIsVisible = ReadBool(S);
    const TDataFileCtl* ctl = GetProjectFileDataCtl(FileName());
    if (ctl) {
        if (ctl->lpName)
            SetFileName(Utf16ToUtf8(std::u16string_view(ctl->lpName)));
        FComment = ctl->lpText ? Utf16ToUtf8(std::u16string_view(ctl->lpText)) : std::string();
        FIsExistTirpList = true;
    } else {
        FIsExistTirpList = false;
        FComment.clear();
    }
}

void TOrvODNnorimenRefData::AssignTo(TOrvODNnorimenRefData& Dest) const {
    Dest.FDataType = FDataType;
    Dest.FFileName = FFileName;
    Dest.FIsVisible = FIsVisible;
    Dest.FComment.clear();
}

TOrvODNnorimenRefData& TOrvODNnorimenRefList::Items(int i) const {
    if (i < 0 || i >= Count())
        throw EListError("TOrvODNnorimenRefList: index " + std::to_string(i) + " out of range");
    return *FList[static_cast<std::size_t>(i)];
}

void TOrvODNnorimenRefList::Assign(const TOrvODNnorimenRefList& ASrc) {
    if (&ASrc == this)
        return;
    std::vector<std::unique_ptr<TOrvODNnorimenRefData>> l;
    for (const auto& e : ASrc.FList) {
        auto d = std::make_unique<TOrvODNnorimenRefData>();
        e->AssignTo(*d);
        l.push_back(std::move(d));
    }
    FList.swap(l);
    FIsInitData = ASrc.FIsInitData;
}

int TOrvODNnorimenRefList::AddFile(const std::string& AFileName, std::int32_t ADataFile, bool IsVisible) {
    FIsInitData = true;
    const int idx = IndexOfName(AFileName);
    if (idx >= 0)
        return idx;
    auto d = std::make_unique<TOrvODNnorimenRefData>();
    d->SetFileName(AFileName);
    d->FDataType = ADataFile;
    d->FIsVisible = IsVisible;
    FList.push_back(std::move(d));
    return Count() - 1;
}

void TOrvODNnorimenRefList::AddRefList(const TOrvODNnorimenRefList& ASrc) {
    for (const auto& e : ASrc.FList)
        AddFile(e->FileName(), e->FDataType, e->FIsVisible);
}

int TOrvODNnorimenRefList::IndexOfName(const std::string& AFileName) const {
    for (int i = 0; i < Count(); ++i)
        if (SameNameNoCase(FList[static_cast<std::size_t>(i)]->FileName(), AFileName))
            return i;
    return -1;
}

void TOrvODNnorimenRefList::GetFileNames(std::vector<std::string>& AFiles, std::int32_t ADataFile) const {
    AFiles.clear();
    for (const auto& e : FList)
        if (e->FIsVisible && (ADataFile < 0 || e->FDataType == ADataFile))
            AFiles.push_back(e->FileName());
}

void TOrvODNnorimenRefList::SaveToStream(TStream& S) const {
    WriteBoolean(S, FIsInitData);
    WriteValue(S, static_cast<std::int32_t>(Count()));
    for (const auto& e : FList)
        WriteBlock(S, [&](TStream& B) { e->SaveToStream(B); });
}

void TOrvODNnorimenRefList::LoadFromStream(TStream& S) {
    Clear();
    FIsInitData = ReadBool(S);
    std::int32_t n = 0;
    ReadValue(S, n);
    // An entry block holds at least its length, the type, the name count and the flag.
    if (n < 0 || n > BytesLeft(S) / 13)
        throw EReadError("reference count " + std::to_string(n) + " beyond the data");
    std::vector<std::unique_ptr<TOrvODNnorimenRefData>> l;
    for (std::int32_t i = 0; i < n; ++i) {
        auto d = std::make_unique<TOrvODNnorimenRefData>();
        ReadBlockChecked(S, [&](TStream& B) { d->LoadFromStream(B); });
        if (d->FIsExistTirpList)
            l.push_back(std::move(d));
    }
    FList.swap(l);
}

// --- shoulder-protection rounding ---

TaoRoundingData& TaoRoundingList::Items(int i) const {
    if (i < 0 || i >= Count())
        throw EListError("TaoRoundingList: index " + std::to_string(i) + " out of range");
    return *FList[static_cast<std::size_t>(i)];
}

void TaoRoundingList::Delete(int i) {
    if (i >= 0 && i < Count())
        FList.erase(FList.begin() + i);
}

void TaoRoundingList::SetLen(double v) {
    FLen = v;
    for (auto& r : FList)
        r->FLen = v;
}

int TaoRoundingList::AddData(double ASta1, double ASta2, std::int32_t Amk) {
    auto r = std::make_unique<TaoRoundingData>();
    r->Fmk = Amk;
    r->FSta1 = ASta1;
    r->FSta2 = ASta2;
    r->FLen = FLen;
    FList.push_back(std::move(r));
    return Count() - 1;
}

void TaoRoundingList::SortList() {
    std::stable_sort(FList.begin(), FList.end(),
                     [](const auto& a, const auto& b) { return a->FSta1 < b->FSta1; });
}

void TaoRoundingList::Assign(const TaoRoundingList& ASrc) {
    if (&ASrc == this)
        return;
    TMemoryStream m;
    ASrc.SaveToStream(m);
    m.SetPosition(0);
    LoadFromStream(m);
}

void TaoRoundingList::SaveToStream(TStream& S) const {
    WriteValue(S, static_cast<std::int32_t>(Count()));
    WriteBoolean(S, FIsEnabled);
    WriteValue(S, FLen);
    for (const auto& r : FList)
        WriteBlock(S, [&](TStream& B) {
            WriteValue(B, r->Fmk);
            WriteValue(B, r->FSta1);
            WriteValue(B, r->FSta2);
            WriteValue(B, r->FLen);
        });
}

void TaoRoundingList::LoadFromStream(TStream& S) {
    Clear();
    std::int32_t n = 0;
    ReadValue(S, n);
    const bool enabled = ReadBool(S);
    double len = 0;
    ReadValue(S, len);
    if (n < 0 || n > BytesLeft(S) / 32)
        throw EReadError("rounding range count " + std::to_string(n) + " beyond the data");
    std::vector<std::unique_ptr<TaoRoundingData>> l;
    for (std::int32_t i = 0; i < n; ++i) {
        auto r = std::make_unique<TaoRoundingData>();
        ReadBlockChecked(S, [&](TStream& B) {
            ReadValue(B, r->Fmk);
            if (r->Fmk < -1 || r->Fmk > 1)
                throw EReadError("rounding earth kind " + std::to_string(r->Fmk) + " unknown");
            r->FSta1 = ReadFiniteDouble(B, "rounding start station");
            r->FSta2 = ReadFiniteDouble(B, "rounding end station");
            ReadValue(B, r->FLen);
        });
        l.push_back(std::move(r));
    }
    FIsEnabled = enabled;
    FLen = len;
    FList.swap(l);
}

bool TaoRoundingList::GetRoundInfo(double ASta, int AMk, TaoRoundingInfo& StRec,
                                   TaoRoundingInfo& EdRec) const {
    StRec = TaoRoundingInfo{};
    EdRec = TaoRoundingInfo{};
    if (!FIsEnabled)
        return false;
    bool hasBefore = false, hasAfter = false;
    double before[2] = {0, 0}, after[2] = {0, 0};
    for (const auto& r : FList) {
        if (r->Fmk == AMk || !(r->StSta() <= ASta && ASta <= r->EdSta()))
            continue;
        if (r->FSta1 <= ASta && ASta <= r->FSta2) {
            StRec = {r->FSta1, true};
            EdRec = {r->FSta2, true};
            return true;
        }
        if (ASta < r->FSta1) {
            if (!hasBefore || r->StSta() <= before[0]) {
                before[0] = r->StSta();
                before[1] = r->FSta1;
                hasBefore = true;
            }
        } else if (!hasAfter || after[1] <= r->EdSta()) {
            after[0] = r->FSta2;
            after[1] = r->EdSta();
            hasAfter = true;
        }
    }
    if (hasBefore && hasAfter) {
        StRec = {after[0], true};
        EdRec = {before[1], true};
    } else if (hasBefore) {
        StRec = {before[0], false};
        EdRec = {before[1], true};
    } else if (hasAfter) {
        StRec = {after[0], true};
        EdRec = {after[1], false};
    }
    return StRec.IsEnabled || EdRec.IsEnabled;
}

} // namespace kel
