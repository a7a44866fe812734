// Station-line data: fields, Clear, the stream form of every class and the
// copy through the stream.
#include "viewer/routecache/A20Data.h"

#include "platform/sys/Codec.h"

#include <cstring>
#include <typeinfo>

namespace kel {

namespace {

void ReadU8Bool(TStream& S, bool& v) {
    std::uint8_t b = 0;
    ReadValue(S, b);
    v = b != 0;
}
void WriteU8Bool(TStream& S, bool v) {
    WriteValue(S, static_cast<std::uint8_t>(v ? 1 : 0));
}

void ReadRev(TStream& S, TA20RevFlg& f) {
    std::uint8_t b = 0;
    ReadValue(S, b);
    f = b == rvFalse ? rvFalse : (b == rvTrue ? rvTrue : rvParent);
}

// A string list: Int32 count, then strings; each read back ends at its first NUL.
void ReadStringList(TStream& S, std::vector<std::string>& out) {
    std::int32_t n = 0;
    ReadValue(S, n);
    if (n < 0 || static_cast<std::int64_t>(n) * 4 > BytesLeft(S))
        throw EReadError("string list: count exceeds the data");
    std::vector<std::string> fresh;
    fresh.reserve(static_cast<size_t>(n));
    for (std::int32_t i = 0; i < n; ++i) {
        AnsiString a = ReadAnsiString(S);
        std::string bytes(a.view());
        const size_t nul = bytes.find('\0');
        if (nul != std::string::npos)
            bytes.resize(nul);
        fresh.push_back(FromAnsi(AnsiString(bytes)));
    }
    out.swap(fresh);
}
void WriteStringList(TStream& S, const std::vector<std::string>& l) {
    WriteValue(S, static_cast<std::int32_t>(l.size()));
    for (const auto& s : l)
        WriteString(S, s);
}

// Points are byte-aligned records: read through locals.
void ReadPointX(TStream& S, TPointX& p) {
    double x = 0, y = 0, z = 0;
    ReadValue(S, x);
    ReadValue(S, y);
    ReadValue(S, z);
    p = TPointX{x, y, z};
}
void WritePointX(TStream& S, const TPointX& p) {
    WriteValue(S, p.dX);
    WriteValue(S, p.dY);
    WriteValue(S, p.dZ);
}

void ReadPoints(TStream& S, std::vector<TPointX>& out) {
    std::int32_t n = 0;
    ReadValue(S, n);
    if (n < 0 || static_cast<std::int64_t>(n) * 24 > BytesLeft(S))
        throw EReadError("points: count exceeds the data");
    std::vector<TPointX> fresh(static_cast<size_t>(n));
    for (auto& p : fresh)
        ReadPointX(S, p);
    out.swap(fresh);
}
void WritePoints(TStream& S, const std::vector<TPointX>& pts) {
    WriteValue(S, static_cast<std::int32_t>(pts.size()));
    for (const auto& p : pts)
        WritePointX(S, p);
}

void ReadFloatLine(TStream& S, TFloatLine& l) {
    ReadValue(S, l.sx);
    ReadValue(S, l.sy);
    ReadValue(S, l.ex);
    ReadValue(S, l.ey);
}
void WriteFloatLine(TStream& S, const TFloatLine& l) {
    WriteValue(S, l.sx);
    WriteValue(S, l.sy);
    WriteValue(S, l.ex);
    WriteValue(S, l.ey);
}

// The frame bytes: Int32 length L, then L bytes into a memory stream.
std::unique_ptr<TMemoryStream> ReadFrame(TStream& S) {
    std::int32_t n = 0;
    ReadValue(S, n);
    if (n < 0 || static_cast<std::int64_t>(n) > BytesLeft(S))
        throw EReadError("frame length exceeds the data");
    std::vector<std::uint8_t> bytes(static_cast<size_t>(n));
    if (n > 0)
        S.ReadBuffer(bytes.data(), n);
    return std::make_unique<TMemoryStream>(std::move(bytes));
}

std::string AssignError(const char* src, const char* dst) {
    std::string f = kA20AssignErrorFmt;
    std::string out;
    bool first = true;
    for (size_t i = 0; i < f.size(); ++i)
        if (f[i] == '%' && i + 1 < f.size() && f[i + 1] == 's') {
            out += first ? src : dst;
            first = false;
            ++i;
        } else {
            out += f[i];
        }
    return out;
}

} // namespace

// --- reverse chain

bool ReadRevFlg(TA20RevFlg& field, bool hasParent, bool parentValue) {
    if (field == rvParent)
        return hasParent && parentValue;
    const bool v = field == rvTrue;
    if (hasParent && parentValue == v)
        field = rvParent;
    return v;
}

void WriteRevFlg(TA20RevFlg& field, bool hasParent, bool parentValue, bool value) {
    if (hasParent && value == parentValue)
        field = rvParent;
    else
        field = value ? rvTrue : rvFalse;
}

// --- bases

void TA20Persistent::LoadFromStreamEx(TStream& S) {
    auto body = ReadFrame(S);
    LoadFromStream(*body);
}

// Written in place: the length is patched once the record is written.
void TA20Persistent::SaveToStreamEx(TStream& S) const {
    WriteBlock(S, [this](TStream& w) { SaveToStream(w); });
}

void TA20Persistent::LoadFromFp(std::FILE* fp) {
    std::int32_t n = 0;
    if (!fp || std::fread(&n, 4, 1, fp) != 1)
        throw EInOutError("読込みに失敗しました");
    if (n < 0)
        throw EInOutError("読込みに失敗しました");
    // Read in pieces so a damaged length cannot ask for more than the file holds.
    std::vector<std::uint8_t> bytes;
    std::uint8_t buf[65536];
    std::int64_t left = n;
    while (left > 0) {
        const size_t want = static_cast<size_t>(std::min<std::int64_t>(left, sizeof buf));
        if (std::fread(buf, 1, want, fp) != want)
            throw EInOutError("読込みに失敗しました");
        bytes.insert(bytes.end(), buf, buf + want);
        left -= static_cast<std::int64_t>(want);
    }
    TMemoryStream ms(std::move(bytes));
    LoadFromStream(ms);
}

void TA20Persistent::SaveToFp(std::FILE* fp) const {
    TMemoryStream body;
    SaveToStream(body);
    const auto& b = body.Bytes();
    const std::int32_t n = static_cast<std::int32_t>(b.size());
    if (!fp || std::fwrite(&n, 4, 1, fp) != 1 ||
        (n > 0 && std::fwrite(b.data(), 1, b.size(), fp) != b.size()))
        throw EInOutError("書込みに失敗しました");
}

void TA20Persistent::Assign(const TA20Persistent* Source) {
    if (!Source || !AcceptsSource(*Source))
        throw EConvertError(AssignError(Source ? Source->ClassName() : "nil", ClassName()));
    if (Source == this)
        return;
    TMemoryStream ms;
    Source->SaveToStream(ms);
    ms.SetPosition(0);
    LoadFromStream(ms);
}

void TA20List::LoadFromStreamEx(TStream& S) {
    auto body = ReadFrame(S);
    LoadFromStream(*body);
}

void TA20List::SaveToStreamEx(TStream& S) const {
    WriteBlock(S, [this](TStream& w) { SaveToStream(w); });
}

void TA20List::Assign(const TA20List* Source) {
    if (!Source || !AcceptsSource(*Source))
        throw EConvertError(AssignError(Source ? Source->ClassName() : "nil", ClassName()));
    if (Source == this)
        return;
    TMemoryStream ms;
    Source->SaveToStream(ms);
    ms.SetPosition(0);
    LoadFromStream(ms);
}

#define KEL_A20_ACCEPTS(Cls, Base)                                                                           \
    bool Cls::AcceptsSource(const Base& s) const {                                                           \
        return dynamic_cast<const Cls*>(&s) != nullptr;                                                      \
    }
KEL_A20_ACCEPTS(TA20PointData, TA20Persistent)
KEL_A20_ACCEPTS(TA20PointBlock, TA20Persistent)
KEL_A20_ACCEPTS(TA20TextData, TA20Persistent)
KEL_A20_ACCEPTS(TA20StaLineData, TA20Persistent)
KEL_A20_ACCEPTS(TA20ExtData, TA20Persistent)
KEL_A20_ACCEPTS(TA20ExtList, TA20Persistent)
KEL_A20_ACCEPTS(TA20ExtLineDATA, TA20Persistent)
KEL_A20_ACCEPTS(TA20MAIN, TA20Persistent)
KEL_A20_ACCEPTS(TA20Data, TA20Persistent)
KEL_A20_ACCEPTS(TA20PointList, TA20List)
KEL_A20_ACCEPTS(TA20TextLIST, TA20List)
KEL_A20_ACCEPTS(TA20StaLineList, TA20List)
KEL_A20_ACCEPTS(TA20ExtLineList, TA20List)
#undef KEL_A20_ACCEPTS

// --- points

void TA20PointData::Clear() {
    FEnabled = false;
    FPointX = TPointX{0, 0, 0};
    FSS = 0;
    FAWRTP = -1;
}

void TA20PointData::LoadFromStream(TStream& S) {
    ReadU8Bool(S, FEnabled);
    ReadPointX(S, FPointX);
    ReadValue(S, FSS);
    ReadValue(S, FAWRTP);
    if (!IsStreamEnd(S))
        ReadValue(S, FDL);
}

void TA20PointData::SaveToStream(TStream& S) const {
    WriteU8Bool(S, FEnabled);
    WritePointX(S, FPointX);
    WriteValue(S, FSS);
    WriteValue(S, FAWRTP);
    WriteValue(S, FDL);
}

void TA20PointList::LoadFromStream(TStream&) {
    throw EKelError(kA20PointListError);
}
void TA20PointList::SaveToStream(TStream&) const {
    throw EKelError(kA20PointListError);
}
TA20PointData* TA20PointList::Get(int i) const {
    if (i < 0 || i >= Count())
        throw EListError("リストのインデックスが範囲を超えています (" + std::to_string(i) + ")");
    return FItems[static_cast<size_t>(i)].get();
}
void TA20PointList::SetCount(int n) {
    if (n < 0)
        n = 0;
    if (n < Count()) {
        FItems.resize(static_cast<size_t>(n));
        return;
    }
    while (Count() < n)
        FItems.push_back(std::make_unique<TA20PointData>());
}
void TA20PointList::Insert(int i, std::unique_ptr<TA20PointData> p) {
    FItems.insert(FItems.begin() + i, std::move(p));
}

TA20PointBlock::TA20PointBlock() = default;

void TA20PointBlock::Clear() {
    FClPoint.Clear();
    FPoint[0].Clear();
    FPoint[1].Clear();
}

void TA20PointBlock::LoadFromStream(TStream& S) {
    FClPoint.LoadFromStreamEx(S);
    for (int lr = 0; lr < 2; ++lr) {
        std::int32_t n = 0;
        ReadValue(S, n);
        if (n < 0 || static_cast<std::int64_t>(n) * 4 > BytesLeft(S))
            throw EReadError("TA20PointBlock: point count exceeds the data");
        std::vector<std::unique_ptr<TA20PointData>> fresh;
        fresh.reserve(static_cast<size_t>(n));
        for (std::int32_t i = 0; i < n; ++i) {
            fresh.push_back(std::make_unique<TA20PointData>());
            fresh.back()->LoadFromStreamEx(S);
        }
        FPoint[lr].Items().swap(fresh);
    }
}

void TA20PointBlock::SaveToStream(TStream& S) const {
    FClPoint.SaveToStreamEx(S);
    for (int lr = 0; lr < 2; ++lr) {
        WriteValue(S, static_cast<std::int32_t>(FPoint[lr].Count()));
        for (int i = 0; i < FPoint[lr].Count(); ++i)
            FPoint[lr].Get(i)->SaveToStreamEx(S);
    }
}

static int CheckSide(int lr) {
    if (lr != 0 && lr != 1)
        throw ERangeError("side " + std::to_string(lr) + " out of range");
    return lr;
}

int TA20PointBlock::GetCount(int lr) const {
    return FPoint[CheckSide(lr)].Count();
}
void TA20PointBlock::SetCount(int lr, int Value) {
    FPoint[CheckSide(lr)].SetCount(Value);
}
TA20PointData* TA20PointBlock::ReadPoint(int lr, int idx) const {
    return FPoint[CheckSide(lr)].Get(idx);
}

// --- texts

TA20TextData::TA20TextData(TA20TextLIST* aOwner) : FOwner(aOwner) {
    Clear();
}

void TA20TextData::Clear() {
    FEnabled = false;
    FVisible = true;
    FGroupNo = 0;
    FType1 = plmSta;
    FLno = 0;
    Fss = FValue = FMojiSize = 0;
    FbMoveText = false;
    FbPlotLine = false;
    FBaseData = TA20MojiBASE{};
    FMoveData = TA20MojiBASE{};
}

void TA20TextData::LoadFromStream(TStream& S) {
    ReadU8Bool(S, FEnabled);
    ReadValue(S, FGroupNo);
    std::uint8_t t = 0;
    ReadValue(S, t);
    FType1 = t <= plmName ? static_cast<plMojiType1>(t) : plmSta;
    ReadValue(S, FLno);
    ReadValue(S, FBaseData.XX);
    ReadValue(S, FBaseData.YY);
    ReadValue(S, Fss);
    ReadValue(S, FValue);
    ReadValue(S, FBaseData.SSM);
    ReadString(S, FBaseData.Text);
    ReadValue(S, FBaseData.dMvX);
    ReadValue(S, FBaseData.dMvY);
    ReadValue(S, FBaseData.nBase);
    ReadValue(S, FMojiSize);
    ReadU8Bool(S, FbMoveText);
    ReadValue(S, FMoveData.XX);
    ReadValue(S, FMoveData.YY);
    ReadValue(S, FMoveData.SSM);
    ReadValue(S, FMoveData.dMvX);
    ReadValue(S, FMoveData.dMvY);
    ReadValue(S, FMoveData.nBase);
    ReadString(S, FMoveData.Text);
    ReadFloatLine(S, FPlotLine);
    ReadU8Bool(S, FbPlotLine);
    if (!IsStreamEnd(S))
        ReadU8Bool(S, FVisible);
}

void TA20TextData::SaveToStream(TStream& S) const {
    WriteU8Bool(S, FEnabled);
    WriteValue(S, FGroupNo);
    WriteValue(S, static_cast<std::uint8_t>(FType1));
    WriteValue(S, FLno);
    WriteValue(S, FBaseData.XX);
    WriteValue(S, FBaseData.YY);
    WriteValue(S, Fss);
    WriteValue(S, FValue);
    WriteValue(S, FBaseData.SSM);
    WriteString(S, FBaseData.Text);
    WriteValue(S, FBaseData.dMvX);
    WriteValue(S, FBaseData.dMvY);
    WriteValue(S, FBaseData.nBase);
    WriteValue(S, FMojiSize);
    WriteU8Bool(S, FbMoveText);
    WriteValue(S, FMoveData.XX);
    WriteValue(S, FMoveData.YY);
    WriteValue(S, FMoveData.SSM);
    WriteValue(S, FMoveData.dMvX);
    WriteValue(S, FMoveData.dMvY);
    WriteValue(S, FMoveData.nBase);
    WriteString(S, FMoveData.Text);
    WriteFloatLine(S, FPlotLine);
    WriteU8Bool(S, FbPlotLine);
    WriteU8Bool(S, FVisible);
}

bool TA20TextData::bRevFlg() const {
    return FOwner ? FOwner->bRevFlg() : false;
}

TA20TextLIST::TA20TextLIST(TA20StaLineData* aLine) : TA20OwnedList(aLine), FLine(aLine) {}
TA20TextLIST::TA20TextLIST(TA20ExtLineDATA* aExtLine) : TA20OwnedList(aExtLine), FExtLine(aExtLine) {}

void TA20TextLIST::LoadFromStream(TStream& S) {
    LoadItems(S);
}
void TA20TextLIST::SaveToStream(TStream& S) const {
    SaveItems(S);
}

bool TA20TextLIST::bRevFlg() const {
    return FLine ? FLine->bRevFlg() : false;
}

// --- station lines

TA20StaLineData::TA20StaLineData(TA20StaLineList* aOwner) : FOwner(aOwner), FTextList(this) {
    Clear();
}

TA20StaLineData::~TA20StaLineData() {
    FTextList.Clear();
}

int TA20StaLineData::CheckXYIndex(int i) {
    if (i < -3 || i > 3)
        throw ERangeError("XYFlg index " + std::to_string(i) + " out of -3..3");
    return i + 3;
}

void TA20StaLineData::Clear() {
    FReVFlg = rvParent;
    FbEnabled = false;
    FSta = Fss = Fdss = 0;
    FCaption.clear();
    for (auto& p : FXYFlg)
        p = TPointDFlg{};
    FPointData.Clear();
    FTextList.Clear();
}

void TA20StaLineData::LoadFromStream(TStream& S) {
    Clear();
    ReadValue(S, FSta);
    ReadU8Bool(S, FbEnabled);
    ReadString(S, FCaption);
    ReadValue(S, Fss);
    for (auto& p : FXYFlg) {
        ReadU8Bool(S, p.Flg);
        ReadValue(S, p.dX);
        ReadValue(S, p.dY);
    }
    FTextList.LoadFromStreamEx(S);
    ReadRev(S, FReVFlg);
    ReadValue(S, FGroupNo);
    ReadU8Bool(S, FbClFlg);
    FPointData.LoadFromStreamEx(S);
    ReadPoints(S, FExPointData[0]);
    ReadPoints(S, FExPointData[1]);
    if (!IsStreamEnd(S))
        ReadValue(S, Fdss);
}

void TA20StaLineData::SaveToStream(TStream& S) const {
    WriteValue(S, FSta);
    WriteU8Bool(S, FbEnabled);
    WriteString(S, FCaption);
    WriteValue(S, Fss);
    for (const auto& p : FXYFlg) {
        WriteU8Bool(S, p.Flg);
        WriteValue(S, p.dX);
        WriteValue(S, p.dY);
    }
    FTextList.SaveToStreamEx(S);
    WriteValue(S, static_cast<std::uint8_t>(FReVFlg));
    WriteValue(S, FGroupNo);
    WriteU8Bool(S, FbClFlg);
    FPointData.SaveToStreamEx(S);
    WritePoints(S, FExPointData[0]);
    WritePoints(S, FExPointData[1]);
    WriteValue(S, Fdss);
}

bool TA20StaLineData::bRevFlg() const {
    const TA20Data* d = FOwner ? FOwner->Owner() : nullptr;
    TA20RevFlg f = FReVFlg;
    const bool v = ReadRevFlg(f, d != nullptr, d ? d->bRevFlg() : false);
    const_cast<TA20StaLineData*>(this)->FReVFlg = f;
    return v;
}

void TA20StaLineData::SetbRevFlg(bool v) {
    const TA20Data* d = FOwner ? FOwner->Owner() : nullptr;
    WriteRevFlg(FReVFlg, d != nullptr, d ? d->bRevFlg() : false, v);
}

TA20StaLineList::TA20StaLineList(TA20Data* aOwner) : TA20OwnedList(aOwner) {}

void TA20StaLineList::LoadFromStream(TStream& S) {
    LoadItems(S);
}
void TA20StaLineList::SaveToStream(TStream& S) const {
    SaveItems(S);
}

// Put may leave the list out of order, so the station is searched linearly;
// a new line goes before the first line of a higher station, which keeps an
// ordered list ordered.
TA20StaLineData* TA20StaLineList::GetData(double asta) {
    size_t pos = FItems.size();
    for (size_t i = 0; i < FItems.size(); ++i) {
        const double d = FItems[i]->FSta - asta;
        if (std::fabs(d) < 0.5e-6)
            return FItems[i].get();
        if (pos == FItems.size() && d > 0)
            pos = i;
    }
    auto line = std::make_unique<TA20StaLineData>(this);
    line->FSta = asta;
    TA20StaLineData* p = line.get();
    FItems.insert(FItems.begin() + static_cast<std::ptrdiff_t>(pos), std::move(line));
    return p;
}

void TA20StaLineList::MakeIndex() {
    std::int32_t n = 0;
    for (auto& l : FItems)
        if (l->FbEnabled)
            l->FStaNo = n++;
}

void TA20StaLineList::ClearFlg() {
    for (auto& l : FItems)
        l->FbEnabled = false;
}

void TA20StaLineList::ClearTextData() {
    for (auto& l : FItems)
        l->FTextList.Clear();
}

// --- station ranges

TA20ExtData::~TA20ExtData() {
    auto regs = FRegisters;
    for (TExtBlockList* r : regs)
        r->Forget(this);
}

void TA20ExtData::Clear() {
    FComment.clear();
    Fssta = Festa = 0;
    FPit = 10;
    FBlockNo = 0;
    FDX = FDY = 0;
}

void TA20ExtData::LoadFromStream(TStream& S) {
    ReadString(S, FComment);
    ReadValue(S, Fssta);
    ReadValue(S, Festa);
    ReadValue(S, FPit);
    ReadValue(S, FBlockNo);
    ReadValue(S, FDX);
    ReadValue(S, FDY);
}

void TA20ExtData::SaveToStream(TStream& S) const {
    WriteString(S, FComment);
    WriteValue(S, Fssta);
    WriteValue(S, Festa);
    WriteValue(S, FPit);
    WriteValue(S, FBlockNo);
    WriteValue(S, FDX);
    WriteValue(S, FDY);
}

TA20ExtList::TA20ExtList() {
    Clear();
}

void TA20ExtList::Clear() {
    FDefPit = 10;
    FData.clear();
}

void TA20ExtList::SetCount(int n) {
    if (n < 0)
        n = 0;
    if (n < Count()) {
        FData.resize(static_cast<size_t>(n));
        return;
    }
    while (Count() < n)
        FData.push_back(std::make_unique<TA20ExtData>());
}

void TA20ExtList::LoadFromStream(TStream& S) {
    ReadValue(S, FDefPit);
    std::int32_t n = 0;
    ReadValue(S, n);
    if (n < 0 || static_cast<std::int64_t>(n) * 4 > BytesLeft(S))
        throw EReadError("TA20ExtList: count exceeds the data");
    SetCount(n);
    for (auto& d : FData)
        d->LoadFromStreamEx(S);
}

void TA20ExtList::SaveToStream(TStream& S) const {
    WriteValue(S, FDefPit);
    WriteValue(S, static_cast<std::int32_t>(FData.size()));
    for (const auto& d : FData)
        d->SaveToStreamEx(S);
}

int TA20ExtList::InPos(double sta) const {
    for (size_t i = 0; i < FData.size(); ++i)
        if (FData[i]->Fssta <= sta && sta <= FData[i]->Festa)
            return static_cast<int>(i);
    return -1;
}

// --- extension lines

TA20ExtLineDATA::TA20ExtLineDATA(TA20ExtLineList* aOwner) : FOwner(aOwner), FTextList(this) {}

void TA20ExtLineDATA::Clear() {
    FLineMode = 0;
    FLineData = TFloatLine{};
    FXY0Point = TPointX{0, 0, 0};
    FTextList.Clear();
}

void TA20ExtLineDATA::LoadFromStream(TStream& S) {
    try {
        std::uint8_t m = 0;
        ReadValue(S, m);
        FLineMode = m <= 1 ? m : 0;
        ReadFloatLine(S, FLineData);
        ReadPointX(S, FXY0Point);
        std::vector<TPointX> pts;
        ReadPoints(S, pts);
        _FPointList.Points() = std::move(pts);
        FTextList.LoadFromStreamEx(S);
    } catch (const std::exception&) {
        Clear();
    }
}

void TA20ExtLineDATA::SaveToStream(TStream& S) const {
    WriteValue(S, FLineMode);
    WriteFloatLine(S, FLineData);
    WritePointX(S, FXY0Point);
    WritePoints(S, _FPointList.Points());
    FTextList.SaveToStreamEx(S);
}

TA20ExtLineList::TA20ExtLineList(TA20MAIN* aOwner) : TA20OwnedList(aOwner) {}

void TA20ExtLineList::LoadFromStream(TStream& S) {
    LoadItems(S);
}
void TA20ExtLineList::SaveToStream(TStream& S) const {
    SaveItems(S);
}

TA20ExtLineDATA* TA20ExtLineList::Add() {
    FItems.push_back(std::make_unique<TA20ExtLineDATA>(nullptr));
    return FItems.back().get();
}

// --- settings

TA20MAIN::TA20MAIN()
    : FGroupNoList(std::make_unique<TGroupNoList>()), FExtBlockList(std::make_unique<TExtBlockList>()),
      FA20ExtLineList(std::make_unique<TA20ExtLineList>(this)) {
    FTExtSIZE[7] = TA20MAIN_TEXTSIZE_ITEM{};
    Clear();
}

TA20MAIN::~TA20MAIN() {
    Clear();
}

void TA20MAIN::Clear() {
    FHaiti.bFlg = 1;
    FHaiti.Scale = 0;
    FHaiti.xx = FHaiti.yy = FHaiti.angle = 0;
    FHaiti.PaperW = 297;
    FHaiti.PaperH = 210;
    FbReVFlg = false;
    FbHideVisble = false;
    static const TA20MAIN_TEXTSIZE_ITEM defaults[7] = {{5.0, 0, 1.0}, {5.0, 0, 10.0}, {5.0, 0, 1.0},
                                                       {2.5, 0, 0},   {2.5, -0.5, 0}, {2.5, 0.5, 0},
                                                       {2.5, 0, 7.0}};
    for (int i = 0; i < 7; ++i)
        FTExtSIZE[i] = defaults[i];
    FGenFiles.clear();
    FGroupNoList->Clear();
    FExtBlockList->Clear();
    FA20ExtLineList->Clear();
    FwkZoom = 0;
    FwkPit[0] = 10;
    FwkPit[1] = 5;
    FwkpitFlg = 0;
    InitPit();
}

void TA20MAIN::InitPit() {
    FPit[0] = FwkPit[0];
    FPit[1] = FwkPit[1];
    FpitFlg = FwkpitFlg;
}

void TA20MAIN::LoadFromStream(TStream& S) {
    Clear();
    for (auto& t : FTExtSIZE) {
        ReadValue(S, t.TextSize);
        ReadValue(S, t.OffsetX);
        ReadValue(S, t.OffsetY);
    }
    {
        // The packed record is read through locals (no references to its members).
        std::uint8_t flg = 0;
        std::int32_t scale = 0;
        double v[5] = {};
        ReadValue(S, flg);
        ReadValue(S, scale);
        for (double& x : v)
            ReadValue(S, x);
        FHaiti.bFlg = flg;
        FHaiti.Scale = scale;
        FHaiti.xx = v[0];
        FHaiti.yy = v[1];
        FHaiti.angle = v[2];
        FHaiti.PaperW = v[3];
        FHaiti.PaperH = v[4];
    }
    ReadStringList(S, FGenFiles);
    ReadU8Bool(S, FbReVFlg);
    if (IsStreamEnd(S))
        return;
    FA20ExtLineList->LoadFromStreamEx(S);
    if (IsStreamEnd(S))
        return;
    ReadValue(S, FwkZoom);
    {
        double x = 0, y = 0;
        ReadValue(S, x);
        ReadValue(S, y);
        FwkCenter = TPointD(x, y);
    }
    if (IsStreamEnd(S))
        return;
    ReadValue(S, FPit[0]);
    ReadValue(S, FPit[1]);
    ReadValue(S, FpitFlg);
    if (IsStreamEnd(S))
        return;
    ReadValue(S, FwkPit[0]);
    ReadValue(S, FwkPit[1]);
    ReadValue(S, FwkpitFlg);
}

void TA20MAIN::SaveToStream(TStream& S) const {
    for (const auto& t : FTExtSIZE) {
        WriteValue(S, t.TextSize);
        WriteValue(S, t.OffsetX);
        WriteValue(S, t.OffsetY);
    }
    {
        const TTeskARP_Haiti h = FHaiti;
        const std::uint8_t flg = h.bFlg;
        const std::int32_t scale = h.Scale;
        const double v[5] = {h.xx, h.yy, h.angle, h.PaperW, h.PaperH};
        WriteValue(S, flg);
        WriteValue(S, scale);
        for (double x : v)
            WriteValue(S, x);
    }
    WriteStringList(S, FGenFiles);
    WriteU8Bool(S, FbReVFlg);
    FA20ExtLineList->SaveToStreamEx(S);
    WriteValue(S, FwkZoom);
    WriteValue(S, FwkCenter.dX);
    WriteValue(S, FwkCenter.dY);
    WriteValue(S, FPit[0]);
    WriteValue(S, FPit[1]);
    WriteValue(S, FpitFlg);
    WriteValue(S, FwkPit[0]);
    WriteValue(S, FwkPit[1]);
    WriteValue(S, FwkpitFlg);
}

// --- the data of one alignment

TA20Data::TA20Data(TA20MAIN* aOwner) : FOwner(aOwner), FStaLineList(this) {}

void TA20Data::Clear() {
    FRevFlg = rvParent;
    FExtData.Clear();
    FStaLineList.Clear();
}

void TA20Data::LoadFromStream(TStream& S) {
    FExtData.LoadFromStreamEx(S);
    FStaLineList.LoadFromStreamEx(S);
    ReadRev(S, FRevFlg);
}

void TA20Data::SaveToStream(TStream& S) const {
    FExtData.SaveToStreamEx(S);
    FStaLineList.SaveToStreamEx(S);
    WriteValue(S, static_cast<std::uint8_t>(FRevFlg));
}

bool TA20Data::bRevFlg() const {
    TA20RevFlg f = FRevFlg;
    const bool v = ReadRevFlg(f, FOwner != nullptr, FOwner ? FOwner->FbReVFlg : false);
    const_cast<TA20Data*>(this)->FRevFlg = f;
    return v;
}

void TA20Data::SetbRevFlg(bool v) {
    WriteRevFlg(FRevFlg, FOwner != nullptr, FOwner ? FOwner->FbReVFlg : false, v);
}

} // namespace kel
