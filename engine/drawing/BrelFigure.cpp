#include "engine/drawing/BrelFigure.h"

#include "core/base/AnsiTextHelpers.h"
#include "engine/drawing/BSpline.h"
#include "engine/drawing/FigureRuns.h"
#include "engine/drawing/FreedFigures.h"
#include "engine/drawing/internal/UntypedFileIo.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>

namespace kel {

// ---------------------------------------------------------------------------
// Kind table

namespace {

const TBrelKindInfo kKinds[] = {
    {BREL_NULL, "BREL_NULL", false},
    {BREL_POINT, "BREL_POINT", true},
    {BREL_POINTZ, "BREL_POINTZ", true},
    {BREL_POINTCLOUD, "BREL_POINTCLOUD", true},
    {BREL_POINTCLOUD_DIV, "BREL_POINTCLOUD_DIV", false},
    {BREL_LINE, "BREL_LINE", true},
    {BREL_TYUPOINT, "BREL_TYUPOINT", false},
    {BREL_LINE2, "BREL_LINE2", true},
    {BREL_LINEOFFSET, "BREL_LINEOFFSET", true},
    {BREL_LINEDIM, "BREL_LINEDIM", true},
    {BREL_CIRCLE, "BREL_CIRCLE", true},
    {BREL_ELLIPSE, "BREL_ELLIPSE", true},
    {BREL_RECT, "BREL_RECT", true},
    {BREL_TEXT, "BREL_TEXT", true},
    {BREL_SXFTEXT, "BREL_SXFTEXT", true},
    {BREL_ORVLINE2R, "BREL_ORVLINE2R", true},
    {BREL_POLYLINE, "BREL_POLYLINE", true},
    {BREL_POLYLINELW, "BREL_POLYLINELW", false},
    {BREL_POLYLINE2, "BREL_POLYLINE2", true},
    {BREL_POLYLINE_DIV, "BREL_POLYLINE_DIV", false},
    {BREL_NURBS, "BREL_NURBS", true},
    {BREL_POLYGON, "BREL_POLYGON", true},
    {BREL_ROUTE, "BREL_ROUTE", true},
    {BREL_PARADIM, "BREL_PARADIM", true},
    {BREL_ROUTEDIM, "BREL_ROUTEDIM", true},
    {BREL_AXISLINE, "BREL_AXISLINE", true},
    {BREL_DANMEN, "BREL_DANMEN", true},
    {BREL_DIBDATA, "BREL_DIBDATA", true},
    {BREL_DIBFILE, "BREL_DIBFILE", false},
    {BREL_HATCHSOLID, "BREL_HATCHSOLID", true},
    {BREL_SFIGSHAPES, "BREL_SFIGSHAPES", true},
    {BREL_INSERTFILE, "BREL_INSERTFILE", true},
    {BREL_SET_POINT, "BREL_SET_POINT", true},
    {BREL_SET_LINE, "BREL_SET_LINE", true},
    {BREL_SET_TEXT, "BREL_SET_TEXT", true},
    {BREL_SET_ROUTE, "BREL_SET_ROUTE", true},
    {BREL_PAPERLINE, "BREL_PAPERLINE", true},
    {BREL_SET_NO, "BREL_SET_NO", false},
    {BREL_SET_BLOCK, "BREL_SET_BLOCK", true},
    {BREL_SET_LAYER, "BREL_SET_LAYER", true},
    {BREL_SET_VIEW, "BREL_SET_VIEW", true},
    {BREL_SET_HATA, "BREL_SET_HATA", true},
    {BREL_SET_DAN, "BREL_SET_DAN", true},
    {BREL_SET_ARROW, "BREL_SET_ARROW", true},
    {BREL_SET_DSTYLE, "BREL_SET_DSTYLE", true},
    {BREL_LUXDATA, "BREL_LUXDATA", true},
};

} // namespace

const TSystemLayerInfo kSystemLayers[9] = {
    {LU_HATA, "LU_HATA", 7},
    {LU_HICN_HTXT, "LU_HICN_HTXT", 1},
    {LU_LWCN_HTXT, "LU_LWCN_HTXT", 7},
    {LU_TIN_TRANS, "LU_TIN_TRANS", 171},
    {LU_HICN, "LU_HICN", 1},
    {LU_LWCN, "LU_LWCN", 7},
    {LU_TIN, "LU_TIN", 4},
    {LU_TIN_OUTER, "LU_TIN_OUTER", 33},
    {LU_YOUCHI, "LU_YOUCHI", 7},
};

const TBrelKindInfo* FindKindInfo(uint32_t code) noexcept {
    for (const auto& k : kKinds)
        if (k.Code == code)
            return &k;
    return nullptr;
}

const char* KindName(uint32_t code) noexcept {
    const TBrelKindInfo* k = FindKindInfo(code);
    return k ? k->Name : "Unknown";
}

const char* RouteKindCaption(int32_t kind) noexcept {
    switch (kind) {
    case 0:
        return "(中心線)";
    case 1:
        return "(平行線)";
    case 2:
        return "(幅員線)";
    case 10:
        return "(IP線)";
    case 11:
        return "(中間点)";
    case 12:
        return "(ラウンド測点)";
    default:
        return "";
    }
}

std::string FigureKindName(const THeader* h) {
    if (!h)
        return "(null pointer)";
    std::string name = KindName(h->nType);
    if (h->nType == BREL_ROUTE && h->lpData)
        name += RouteKindCaption(static_cast<const TBrelRoute*>(h->lpData)->nKind);
    return name;
}

// ---------------------------------------------------------------------------
// Helpers

namespace {

constexpr const char* kCorrupt = "図形データが壊れています";

int32_t ReadCount(TStream& S, int64_t bytesPerItem) {
    NeedBytes(S, 4);
    const int32_t n = ReadAs<int32_t>(S);
    if (n < 0)
        throw EReadError(kCorrupt);
    NeedBytes(S, static_cast<int64_t>(n) * bytesPerItem);
    return n;
}

// A new zero-terminated copy of the bytes of buf up to its first zero within n.
char* CopyZeroText(const uint8_t* buf, size_t n) {
    const size_t len = strnlen(reinterpret_cast<const char*>(buf), n);
    char* p = static_cast<char*>(BrelAllocMem(len + 1));
    std::memcpy(p, buf, len);
    return p;
}

size_t TextLen(const char* s) {
    return s ? std::strlen(s) : 0;
}

void WriteText0(TStream& S, const char* s) {
    const size_t n = TextLen(s);
    if (n)
        S.WriteBuffer(s, static_cast<int64_t>(n));
    WriteValue(S, uint8_t(0));
}

TByteDynArray ReadBytes(TStream& S, int64_t n) {
    NeedBytes(S, n);
    TByteDynArray b(static_cast<size_t>(n));
    if (n)
        S.ReadBuffer(b.data(), n);
    return b;
}

void Put32(TByteDynArray& out, int32_t v) {
    uint8_t b[4];
    std::memcpy(b, &v, 4);
    out.insert(out.end(), b, b + 4);
}

void PutBytes(TByteDynArray& out, const void* p, size_t n) {
    const uint8_t* b = static_cast<const uint8_t*>(p);
    out.insert(out.end(), b, b + n);
}

// Writes into a byte array through a memory stream.
template <class F> TByteDynArray ToBytes(F&& write) {
    TMemoryStream m;
    write(m);
    return m.Bytes();
}

} // namespace

void ReadRaw128(TStream& S, void* dest) {
    ReadRaw(S, dest, 128);
}

void WriteRaw128(TStream& S, const void* src) {
    S.WriteBuffer(src, 128);
}

// ---------------------------------------------------------------------------
// Point cloud

void TBrelPointCloud::ReadStm(TStream& S) {
    const int32_t n = ReadCount(S, TPointXColor::DataSize());
    TBrelPointCloud r;
    r.lpPoint = static_cast<TPointXColor*>(BrelAllocArray(static_cast<size_t>(n), sizeof(TPointXColor)));
    r.nN = n;
    for (int32_t i = 0; i < n; ++i) {
        TPointXColor p;
        p.ReadStm(S);
        p.bPlot = true;
        p.nAlign = 0;
        r.lpPoint[i] = p;
    }
    *this = r;
}

void TBrelPointCloud::WriteStm(TStream& S) const {
    WriteValue(S, PresentCount());
    for (int32_t i = 0; lpPoint && i < nN; ++i)
        if (lpPoint[i].bPlot)
            lpPoint[i].WriteStm(S);
}

void TBrelPointCloud::ReadSkip(TStream& S) {
    SkipBytes(S, static_cast<int64_t>(ReadCount(S, TPointXColor::DataSize())) * TPointXColor::DataSize());
}

int32_t TBrelPointCloud::PresentCount() const noexcept {
    int32_t n = 0;
    for (int32_t i = 0; lpPoint && i < nN; ++i)
        n += lpPoint[i].bPlot ? 1 : 0;
    return n;
}

void TBrelPointCloud::MakeWriteData(TByteDynArray& head, TByteDynArray& data) const {
    head.clear();
    Put32(head, PresentCount());
    data.clear();
    for (int32_t i = 0; lpPoint && i < nN; ++i)
        if (lpPoint[i].bPlot)
            PutBytes(data, &lpPoint[i], sizeof(TPointXColor));
}

void TBrelPointCloud::SetAllAllowZ(uint16_t value) noexcept {
    for (int32_t i = 0; lpPoint && i < nN; ++i)
        lpPoint[i].nAllowZ = value;
}

void TBrelPointCloud::ReadPointStm(TStream& S, int32_t index) {
    if (!lpPoint || index < 0 || index >= nN)
        throw ERangeError("点群の点番号が範囲外です");
    TPointXColor p = lpPoint[index];
    p.ReadStm(S);
    lpPoint[index] = p;
}

void TBrelPointCloud::WritePointStm(TStream& S, int32_t index) const {
    if (!lpPoint || index < 0 || index >= nN)
        throw ERangeError("点群の点番号が範囲外です");
    lpPoint[index].WriteStm(S);
}

void TBrelPointCloud::EnumPoints(bool onlyPresent,
                                 const std::function<void(int32_t, const TPointXColor&)>& receiver) const {
    for (int32_t i = 0; lpPoint && i < nN; ++i)
        if (!onlyPresent || lpPoint[i].bPlot)
            receiver(i, lpPoint[i]);
}

// ---------------------------------------------------------------------------
// TText

namespace {

constexpr int kSiteInfoSize = static_cast<int>(sizeof(TText_SiteInfo));

} // namespace

TByteDynArray TText::MakeTextEmbedData(const AnsiString& text, bool siteText, double siteSpace,
                                       uint8_t heightMode) {
    const AnsiString t(text.c_str()); // up to the first zero byte
    if (t.size() + kSiteInfoSize > 32767)
        throw EWriteError("文字列が長すぎて保存できません");
    TText_SiteInfo info;
    info.bSiteText = siteText ? 1 : 0;
    info.SiteSpace = siteSpace;
    info.StrHeightMode = heightMode;
    TByteDynArray data;
    PutBytes(data, t.data(), t.size());
    data.push_back(0);
    PutBytes(data, &info, sizeof info);
    return data;
}

void TText::MakeWriteData(TByteDynArray& head, TByteDynArray& data) const {
    data = MakeTextEmbedData(AnsiString(lpStr ? lpStr : ""), bSiteText, SiteSpace, StrHeightMode);
    const int16_t L = static_cast<int16_t>(data.size() - 1);
    head.clear();
    PutBytes(head, this, 52);
    PutBytes(head, &L, 2);
    const int16_t second = nLen[1];
    PutBytes(head, &second, 2);
    const double h = dHeight;
    PutBytes(head, &h, 8);
}

void TText::WriteStm(TStream& S) const {
    TByteDynArray head, data;
    MakeWriteData(head, data);
    S.WriteBuffer(head.data(), static_cast<int64_t>(head.size()));
    S.WriteBuffer(data.data(), static_cast<int64_t>(data.size()));
}

void TText::ReadStm(TStream& S) {
    NeedBytes(S, 64);
    TText r;
    ReadRaw(S, &r, 52);
    const int16_t L = ReadAs<int16_t>(S);
    r.nLen[1] = ReadAs<int16_t>(S);
    r.dHeight = ReadAs<double>(S);
    if (L < 0)
        throw EReadError(kCorrupt);
    const TByteDynArray data = ReadBytes(S, static_cast<int64_t>(L) + 1);
    const size_t len = strnlen(reinterpret_cast<const char*>(data.data()), data.size());
    r.nLen[0] = static_cast<int16_t>(len);
    if (len < static_cast<size_t>(L)) {
        // Site information follows the zero byte; bytes the form lacks read as 0.
        TText_SiteInfo info;
        const size_t avail = std::min<size_t>(sizeof info, data.size() - len - 1);
        std::memcpy(&info, data.data() + len + 1, avail);
        r.bSiteText = info.bSiteText != 0;
        r.SiteSpace = info.SiteSpace;
        r.StrHeightMode = info.StrHeightMode;
    }
    r.lpStr = CopyZeroText(data.data(), data.size());
    *this = r;
}

void TText::ReadSkip(TStream& S) {
    NeedBytes(S, 64);
    SkipBytes(S, 52);
    const int16_t L = ReadAs<int16_t>(S);
    SkipBytes(S, 10);
    if (L < 0)
        throw EReadError(kCorrupt);
    SkipBytes(S, static_cast<int64_t>(L) + 1);
}

KEL_UNTYPED_FILE_IO(TText)

// ---------------------------------------------------------------------------
// TOrvLine2R

void TOrvLine2R::ReadStm(TStream& S) {
    TOrvLine2R r;
    ReadRaw(S, &r, 104);
    *this = r;
}

void TOrvLine2R::WriteStm(TStream& S) const {
    S.WriteBuffer(this, 104);
}

void TOrvLine2R::ReadSkip(TStream& S) {
    SkipBytes(S, 104);
}

// ---------------------------------------------------------------------------
// TPolyline2

void TPolyline2::Free() noexcept {
    for (int32_t i = 0; lpText && i < snn; ++i)
        BrelFreeMem(lpText[i].lpStr);
    BrelFreeMem(lpText);
    lpText = nullptr;
    BrelFreeMem(lpPnt);
    lpPnt = nullptr;
    BrelFreeMem(PntBuf);
    PntBuf = nullptr;
    BrelFreeMem(TxtBuf);
    TxtBuf = nullptr;
    nn = 0;
    snn = 0;
}

void TPolyline2::ReadStm(TStream& S) {
    NeedBytes(S, 28);
    TPolyline2 r;
    r.nLineLayer = ReadAs<uint16_t>(S);
    r.nTextLayer = ReadAs<uint16_t>(S);
    const int32_t nn = std::max(ReadAs<int32_t>(S), 0);
    SkipBytes(S, 4);
    const int32_t snn = std::max(ReadAs<int32_t>(S), 0);
    SkipBytes(S, 12);
    NeedBytes(S, static_cast<int64_t>(nn) * 138 + static_cast<int64_t>(snn) * 36);
    try {
        if (nn > 0) {
            r.lpPnt = static_cast<TPolyPnt*>(BrelAllocArray(static_cast<size_t>(nn), sizeof(TPolyPnt)));
            r.nn = nn;
            ReadRaw(S, r.lpPnt, static_cast<int64_t>(nn) * 138);
        }
        if (snn > 0) {
            r.lpText = static_cast<TMText*>(BrelAllocArray(static_cast<size_t>(snn), sizeof(TMText)));
            r.snn = snn;
            for (int32_t i = 0; i < snn; ++i) {
                TMText t;
                ReadRaw(S, &t, 32);
                SkipBytes(S, 4);
                t.lpStr = nullptr;
                r.lpText[i] = t;
            }
            for (int32_t i = 0; i < snn; ++i) {
                const int32_t len = r.lpText[i].nn;
                if (len <= 0)
                    continue;
                NeedBytes(S, len);
                char* p = static_cast<char*>(BrelAllocMem(static_cast<size_t>(len) + 1));
                r.lpText[i].lpStr = p;
                S.ReadBuffer(p, len);
            }
        }
    } catch (...) {
        r.Free();
        throw;
    }
    *this = r;
}

void TPolyline2::WriteStm(TStream& S) const {
    const int32_t n = lpPnt ? std::max(nn, 0) : 0;
    const int32_t sn = lpText ? std::max(snn, 0) : 0;
    WriteValue(S, nLineLayer);
    WriteValue(S, nTextLayer);
    WriteValue(S, n);
    WriteValue(S, int32_t(0));
    WriteValue(S, sn);
    WriteReserved(S, 12);
    if (n > 0)
        S.WriteBuffer(lpPnt, static_cast<int64_t>(n) * 138);
    for (int32_t i = 0; i < sn; ++i) {
        S.WriteBuffer(&lpText[i], 32);
        WriteReserved(S, 4);
    }
    for (int32_t i = 0; i < sn; ++i) {
        const int32_t len = lpText[i].nn;
        if (len <= 0)
            continue;
        if (lpText[i].lpStr)
            S.WriteBuffer(lpText[i].lpStr, len);
        else
            WriteReserved(S, len);
    }
}

KEL_UNTYPED_FILE_IO(TPolyline2)

void TPolyline2::ReadSkip(TStream& S) {
    TPolyline2 scratch;
    scratch.ReadStm(S);
    scratch.Free();
}

// ---------------------------------------------------------------------------
// Construction line, offset line

void TBrelLine2::ReadStm(TStream& S) {
    ReadRaw(S, this, 36);
}
void TBrelLine2::WriteStm(TStream& S) const {
    S.WriteBuffer(this, 36);
}
void TBrelLine2::ReadSkip(TStream& S) {
    SkipBytes(S, 36);
}

void TBrelLineOffset::ReadStm(TStream& S) {
    ReadRaw(S, this, 68);
}
void TBrelLineOffset::WriteStm(TStream& S) const {
    S.WriteBuffer(this, 68);
}
void TBrelLineOffset::ReadSkip(TStream& S) {
    SkipBytes(S, 68);
}

// ---------------------------------------------------------------------------
// Linear dimension

void TBrelLineDim::MakeWriteData(TByteDynArray& head, TByteDynArray& data) const {
    const int32_t len = static_cast<int32_t>(TextLen(lpStr));
    head.clear();
    PutBytes(head, this, 104);
    Put32(head, len);
    data.clear();
    PutBytes(data, lpStr ? lpStr : "", static_cast<size_t>(len));
    data.push_back(0);
}

void TBrelLineDim::WriteStm(TStream& S) const {
    TByteDynArray head, data;
    MakeWriteData(head, data);
    S.WriteBuffer(head.data(), static_cast<int64_t>(head.size()));
    S.WriteBuffer(data.data(), static_cast<int64_t>(data.size()));
}

void TBrelLineDim::ReadStm(TStream& S) {
    TBrelLineDim r;
    ReadRaw(S, &r, 104);
    const int32_t len = ReadCount(S, 1);
    const TByteDynArray text = ReadBytes(S, static_cast<int64_t>(len) + 1);
    r.lpStr = CopyZeroText(text.data(), text.size());
    *this = r;
}

void TBrelLineDim::ReadSkip(TStream& S) {
    SkipBytes(S, 104);
    SkipBytes(S, static_cast<int64_t>(ReadCount(S, 1)) + 1);
}

// ---------------------------------------------------------------------------
// Axis line, route figure

void TBrelAxisLine::ReadStm(TStream& S) {
    TBrelAxisLine r;
    ReadRaw(S, &r, 56);
    SkipBytes(S, 4);
    r.lpWork = nullptr;
    *this = r;
}
void TBrelAxisLine::WriteStm(TStream& S) const {
    S.WriteBuffer(this, 56);
    WriteReserved(S, 4);
}
void TBrelAxisLine::ReadSkip(TStream& S) {
    SkipBytes(S, 60);
}

void TBrelRoute::ReadStm(TStream& S) {
    ReadRaw(S, this, 174);
}
void TBrelRoute::WriteStm(TStream& S) const {
    S.WriteBuffer(this, 174);
}
void TBrelRoute::ReadSkip(TStream& S) {
    SkipBytes(S, 174);
}

void TBrelRoute::GetArrowData(double& width, double& angle, double& interval, double& leaderLen) const {
    width = dArWidth;
    angle = dArAngle;
    interval = dArInterval;
    leaderLen = dArLeaderLen;
}

void TBrelRoute::SetArrowData(double width, double angle, double interval, double leaderLen) {
    dArWidth = width;
    dArAngle = angle;
    dArInterval = interval;
    dArLeaderLen = leaderLen;
}

bool TBrelRoute::HasSubFigures() const noexcept {
    const int32_t k = nKind;
    return k == 12 || (k >= 20 && k <= 25) || (k >= 30 && k <= 35);
}

// ---------------------------------------------------------------------------
// Flag dimension

namespace {

constexpr int kParaTail = 32 + 52 + 12; // eight values, two arrow states, three values
constexpr int kParaOldTail = 32 + 52;

void SetDefaultParaArrows(TBrelArrowState (&a)[2]) {
    for (auto& s : a)
        s.SetData(awTop, 1.0, 0.0, apNormal, 0.4);
}

} // namespace

void TBrelParaDim::SetOldDefaults() {
    const int32_t defaults[8] = {5000, -10, 5000, 10, 0, 0, 0, 0};
    std::memcpy(nBlock8, defaults, sizeof defaults);
    nValue[0] = nValue[1] = nValue[2] = 0;
    SetDefaultParaArrows(Arrow);
}

void TBrelParaDim::FreeStrings() noexcept {
    for (int i = 0; i < 4; ++i) {
        BrelFreeMem(lpStr[i]);
        lpStr[i] = nullptr;
    }
}

void TBrelParaDim::MakeWriteData(TByteDynArray& head, TByteDynArray& data) const {
    int32_t L[4];
    for (int i = 0; i < 4; ++i)
        L[i] = static_cast<int32_t>(TextLen(lpStr[i]));
    L[0] += kParaTail;
    head.clear();
    PutBytes(head, Param, sizeof Param);
    for (int32_t l : L)
        Put32(head, l);
    data = ToBytes([&](TStream& m) {
        WriteText0(m, lpStr[0]);
        m.WriteBuffer(nBlock8, 32);
        m.WriteBuffer(Arrow, 52);
        m.WriteBuffer(nValue, 12);
        for (int i = 1; i < 4; ++i)
            WriteText0(m, lpStr[i]);
    });
}

void TBrelParaDim::WriteStm(TStream& S) const {
    TByteDynArray head, data;
    MakeWriteData(head, data);
    S.WriteBuffer(head.data(), static_cast<int64_t>(head.size()));
    S.WriteBuffer(data.data(), static_cast<int64_t>(data.size()));
}

void TBrelParaDim::ReadStm(TStream& S) {
    NeedBytes(S, 160);
    TBrelParaDim r;
    ReadRaw(S, r.Param, 144);
    int32_t L[4];
    for (auto& l : L) {
        l = ReadAs<int32_t>(S);
        if (l < 0)
            throw EReadError(kCorrupt);
    }
    try {
        const TByteDynArray first = ReadBytes(S, static_cast<int64_t>(L[0]) + 1);
        const size_t len = strnlen(reinterpret_cast<const char*>(first.data()), first.size());
        r.lpStr[0] = CopyZeroText(first.data(), first.size());
        const uint8_t* tail = first.data() + len + 1;
        if (len == static_cast<size_t>(L[0])) {
            r.SetOldDefaults();
        } else if (len + kParaOldTail == static_cast<size_t>(L[0])) {
            std::memcpy(r.nBlock8, tail, 32);
            std::memcpy(r.Arrow, tail + 32, 52);
            r.nValue[0] = r.nValue[1] = r.nValue[2] = 0;
        } else if (len + kParaTail <= static_cast<size_t>(L[0])) {
            std::memcpy(r.nBlock8, tail, 32);
            std::memcpy(r.Arrow, tail + 32, 52);
            std::memcpy(r.nValue, tail + 84, 12);
        } else {
            throw EReadError(kCorrupt);
        }
        for (int i = 1; i < 4; ++i) {
            const TByteDynArray t = ReadBytes(S, static_cast<int64_t>(L[i]) + 1);
            r.lpStr[i] = CopyZeroText(t.data(), t.size());
        }
    } catch (...) {
        r.FreeStrings();
        throw;
    }
    *this = r;
}

void TBrelParaDim::ReadSkip(TStream& S) {
    NeedBytes(S, 160);
    SkipBytes(S, 144);
    int64_t total = 4;
    for (int i = 0; i < 4; ++i) {
        const int32_t l = ReadAs<int32_t>(S);
        if (l < 0)
            throw EReadError(kCorrupt);
        total += l;
    }
    SkipBytes(S, total);
}

// ---------------------------------------------------------------------------
// Cross-section mark

void TBrelDanmen::ReadStm(TStream& S) {
    TBrelDanmen r;
    ReadRaw(S, &r, 193);
    if (r.szName[0] == 0) {
        // The old form kept the name from offset 68 on; it may run to the end
        // of the record without a terminator.
        const uint8_t* raw = reinterpret_cast<const uint8_t*>(&r);
        const size_t avail = sizeof r - 68;
        char old[sizeof r - 68 + 1] = {};
        std::memcpy(old, raw + 68, strnlen(reinterpret_cast<const char*>(raw + 68), avail));
        StrLCopyMbcs(r.szName, old, sizeof r.szName - 1);
        std::memset(r.Reserved, 0, sizeof r.Reserved);
    }
    if (r.bArrow == 0) {
        r.bArrow = 1;
        r.Arrow[0].SetData(awBoth, 1.0, 30.0, apNormal, 0.0);
        r.Arrow[1].SetData(awTop, 1.0, 0.0, apNormal, 0.1);
    }
    *this = r;
}

void TBrelDanmen::WriteStm(TStream& S) const {
    S.WriteBuffer(this, 193);
}

void TBrelDanmen::ReadSkip(TStream& S) {
    SkipBytes(S, 193);
}

// ---------------------------------------------------------------------------
// B-spline

void TBrelNurbs::Free() noexcept {
    BrelFreeMem(lpCtrl);
    lpCtrl = nullptr;
    BrelFreeMem(lpPoint);
    lpPoint = nullptr;
    nCtrl = 0;
    nPoint = 0;
}

void TBrelNurbs::MakeWriteData(TByteDynArray& head, TByteDynArray& data) const {
    const int32_t n = lpCtrl ? std::max(nCtrl, 0) : 0;
    head.clear();
    Put32(head, nDegree);
    const double step = dStep;
    PutBytes(head, &step, 8);
    Put32(head, n);
    data.clear();
    if (n > 0)
        PutBytes(data, lpCtrl, sizeof(TPointX) * static_cast<size_t>(n));
}

void TBrelNurbs::WriteStm(TStream& S) const {
    TByteDynArray head, data;
    MakeWriteData(head, data);
    S.WriteBuffer(head.data(), static_cast<int64_t>(head.size()));
    S.WriteBuffer(data.data(), static_cast<int64_t>(data.size()));
}

void TBrelNurbs::ReadStm(TStream& S) {
    NeedBytes(S, 16);
    TBrelNurbs r{};
    r.nDegree = ReadAs<int32_t>(S);
    r.dStep = ReadAs<double>(S);
    const int32_t n = ReadCount(S, 24);
    if (n > 2 && !IsValidBSplineOrder(r.nDegree))
        throw EReadError("B-スプラインの階数が範囲外です");
    try {
        r.lpCtrl = static_cast<TPointX*>(BrelAllocArray(static_cast<size_t>(n), sizeof(TPointX)));
        r.nCtrl = n;
        ReadRaw(S, r.lpCtrl, static_cast<int64_t>(n) * 24);
        TPolyLine out;
        EvaluateBSpline(r.nDegree, r.dStep, n, r.lpCtrl, out);
        r.nPoint = out.nN;
        r.lpPoint = out.lpPoint;
    } catch (...) {
        r.Free();
        throw;
    }
    *this = r;
}

void TBrelNurbs::ReadSkip(TStream& S) {
    NeedBytes(S, 16);
    SkipBytes(S, 12);
    SkipBytes(S, static_cast<int64_t>(ReadCount(S, 24)) * 24);
}

// ---------------------------------------------------------------------------
// Solid hatch

void THatchSolid::Free() noexcept {
    FreePolyLine(Outer);
    for (int32_t i = 0; lpHole && i < nHole; ++i)
        FreePolyLine(lpHole[i]);
    BrelFreeMem(lpHole);
    lpHole = nullptr;
    nHole = 0;
}

void THatchSolid::ReadStm(TStream& S) {
    THatchSolid r;
    try {
        r.Outer.ReadStm(S);
        const int32_t n = ReadCount(S, 4);
        r.lpHole = static_cast<TPolyLine*>(BrelAllocArray(static_cast<size_t>(n), sizeof(TPolyLine)));
        for (int32_t i = 0; i < n; ++i) {
            TPolyLine hole;
            hole.ReadStm(S);
            r.lpHole[i] = hole;
            r.nHole = i + 1;
        }
    } catch (...) {
        r.Free();
        throw;
    }
    *this = r;
}

void THatchSolid::WriteStm(TStream& S) const {
    Outer.WriteStm(S);
    const int32_t n = lpHole ? std::max(nHole, 0) : 0;
    WriteValue(S, n);
    for (int32_t i = 0; i < n; ++i)
        lpHole[i].WriteStm(S);
}

void THatchSolid::ReadSkip(TStream& S) {
    TPolyLine::ReadSkip(S);
    const int32_t n = ReadCount(S, 4);
    for (int32_t i = 0; i < n; ++i)
        TPolyLine::ReadSkip(S);
}

// ---------------------------------------------------------------------------
// Stored figure header

void TDiskHeader::ReadStmV200(TStream& S) {
    ReadRaw(S, this, 28);
    AdsjutAllowZ();
}

void TDiskHeader::WriteStmV200(TStream& S) const {
    S.WriteBuffer(this, 28);
}

void TDiskHeader::ReadStm(TStream& S) {
    ReadStmV200(S);
    if (!IsStreamEnd(S)) {
        NeedBytes(S, 4);
        nSurface = ReadAs<int32_t>(S);
    }
}

void TDiskHeader::WriteStm(TStream& S) const {
    WriteStmV200(S);
    WriteValue(S, nSurface);
}

void TDiskHeader::AdsjutAllowZ() noexcept {
    if (nAllowZ & kAllowZEntered)
        nAllowZ &= ~int32_t(kAllowZNotEntered);
    else
        nAllowZ |= kAllowZNotEntered;
}

// ---------------------------------------------------------------------------
// THeader

void THeader::AssignToDisk(TDiskHeader& disk, int32_t blockNo) const {
    disk.nType = static_cast<int32_t>(nType);
    disk.nBlock = blockNo;
    disk.nLayer = nLayer;
    disk.nAttr = nAttr;
    disk.nColor = nColor;
    disk.nAllowZ = nAllowZ;
    disk.nGroupNo = nGroupNo;
    disk.nSurface = nSurface;
}

void THeader::CopyDiskHead(const TDiskHeader& disk) {
    nType = static_cast<uint32_t>(disk.nType);
    nAttr = static_cast<int16_t>(disk.nAttr & 0xFFFF);
    nColor = disk.nColor;
    nLayer = static_cast<uint16_t>(disk.nLayer & 0xFFFF);
    nGroupNo = disk.nGroupNo;
    nSurface = disk.nSurface;
    nAllowZ = static_cast<uint16_t>(disk.nAllowZ & 0xFFFF);
}

void THeader::CopyHead(const THeader& source, bool copySelection, bool copyHeight) {
    nAttr = source.nAttr;
    nColor = source.nColor;
    nLayer = source.nLayer;
    nGroupNo = source.nGroupNo;
    nSurface = source.nSurface;
    if (copySelection)
        nAlign = source.nAlign;
    if (copyHeight)
        nAllowZ = source.nAllowZ;
}

TBrelPointCloud* THeader::PointCloud() const noexcept {
    return nType == BREL_POINTCLOUD ? static_cast<TBrelPointCloud*>(lpData) : nullptr;
}

namespace {

// Point index of a point cloud for the operations that require a valid one.
TPointXColor& CloudPoint(const THeader& h, int32_t index) {
    TBrelPointCloud* pc = h.PointCloud();
    if (!pc || !pc->lpPoint || index < 0 || index >= pc->nN)
        throw ERangeError("点群の点番号が範囲外です");
    return pc->lpPoint[index];
}

} // namespace

void THeader::SetPlot(bool value, int32_t index) {
    if (index == -1)
        bPlot = value;
    else
        CloudPoint(*this, index).bPlot = value;
}

uint8_t THeader::GetAlign(int32_t index) const {
    return index == -1 ? nAlign : CloudPoint(*this, index).nAlign;
}

void THeader::SetAlign(uint8_t value, int32_t index) {
    if (index == -1)
        nAlign = value;
    else
        CloudPoint(*this, index).nAlign = value;
}

int32_t THeader::GetColor(int32_t index) const {
    return index == -1 ? nColor : CloudPoint(*this, index).nColor;
}

void THeader::SetColor(int32_t value, int32_t index) {
    if (index == -1)
        nColor = value;
    else
        CloudPoint(*this, index).nColor = value;
}

uint16_t THeader::GetAllowZ(int32_t index) const {
    const TBrelPointCloud* pc = PointCloud();
    if (pc && pc->lpPoint && index >= 0 && index < pc->nN)
        return pc->lpPoint[index].nAllowZ;
    return nAllowZ;
}

void THeader::SetAllowZ(uint16_t value, int32_t index) {
    TBrelPointCloud* pc = nType == BREL_POINTCLOUD ? static_cast<TBrelPointCloud*>(lpData) : nullptr;
    if (nType != BREL_POINTCLOUD) {
        nAllowZ = value;
    } else if (pc && pc->lpPoint && index >= 0 && index < pc->nN) {
        pc->lpPoint[index].nAllowZ = value;
    } else {
        nAllowZ = value;
        if (pc)
            pc->SetAllAllowZ(value);
    }
}

TBrelFillAttr THeader::GetFillFlg(int32_t surface) noexcept {
    if ((surface & 2) == 0)
        return mfNotFillAttr;
    return (surface & 4) == 0 ? mfOnFill : mfOffFill;
}

void THeader::SetFillFlg(TBrelFillAttr attr, int32_t& surface) noexcept {
    surface &= ~6;
    if (attr == mfOnFill)
        surface |= 2;
    else if (attr == mfOffFill)
        surface |= 6;
}

void THeader::SetFillAttr(TBrelFillAttr attr) noexcept {
    int32_t s = nSurface;
    SetFillFlg(attr, s);
    nSurface = s;
}

void THeader::SetLighting(bool on) noexcept {
    if (on)
        nSurface &= ~1;
    else
        nSurface |= 1;
}

// ---------------------------------------------------------------------------
// Ownership

namespace {

struct TDisposerEntry {
    uint32_t Kind;
    TFigureDataDisposer Disposer;
};
TDisposerEntry gDisposers[16] = {};

TFigureDataDisposer FindDisposer(uint32_t kind) noexcept {
    for (const auto& d : gDisposers)
        if (d.Disposer && d.Kind == kind)
            return d.Disposer;
    return nullptr;
}

} // namespace

void SetFigureDataDisposer(uint32_t kind, TFigureDataDisposer disposer) {
    for (auto& d : gDisposers)
        if (d.Disposer && d.Kind == kind) {
            d.Disposer = disposer;
            return;
        }
    for (auto& d : gDisposers)
        if (!d.Disposer) {
            d = {kind, disposer};
            return;
        }
    throw EListError("図形データの解放手続きが多すぎます");
}

void FreeFigureData(uint32_t kind, void* data) noexcept {
    if (!data)
        return;
    if (TFigureDataDisposer d = FindDisposer(kind)) {
        d(data);
        return;
    }
    switch (kind) {
    case BREL_POINTCLOUD:
        BrelFreeMem(static_cast<TBrelPointCloud*>(data)->lpPoint);
        break;
    case BREL_POLYLINE:
    case BREL_POLYGON:
        FreePolyLine(*static_cast<TPolyLine*>(data));
        break;
    case BREL_POLYLINE_DIV:
        // A piece points into its parent's points: only the record is its own.
        break;
    case BREL_POINTCLOUD_DIV:
        BrelFreeMem(static_cast<TBrelPointCloudDiv*>(data)->lpItems);
        break;
    case BREL_CIRCLE:
        FreePolyLine(static_cast<TCircle*>(data)->PlotPoly);
        break;
    case BREL_ELLIPSE:
        FreePolyLine(static_cast<TEllipse*>(data)->PlotPoly);
        break;
    case BREL_ORVLINE2R:
        FreePolyLine(static_cast<TOrvLine2R*>(data)->PlotPoly);
        break;
    case BREL_TEXT:
        BrelFreeMem(static_cast<TText*>(data)->lpStr);
        break;
    case BREL_POLYLINE2:
        static_cast<TPolyline2*>(data)->Free();
        break;
    case BREL_LINEDIM:
        BrelFreeMem(static_cast<TBrelLineDim*>(data)->lpStr);
        break;
    case BREL_PARADIM:
        static_cast<TBrelParaDim*>(data)->FreeStrings();
        break;
    case BREL_ROUTEDIM:
        static_cast<TRouteDim*>(data)->FreeString();
        break;
    case BREL_NURBS:
        static_cast<TBrelNurbs*>(data)->Free();
        break;
    case BREL_HATCHSOLID:
        static_cast<THatchSolid*>(data)->Free();
        break;
    case BREL_INSERTFILE:
    case BREL_SFIGSHAPES:
    case BREL_DIBDATA:
    case BREL_LUXDATA:
        // Objects of other subsystems: freed only by the disposer they register.
        return;
    default:
        break;
    }
    BrelFreeMem(data);
}

THeader* NewHeader() {
    return static_cast<THeader*>(BrelAllocMem(sizeof(THeader)));
}

void FreeHeaderContent(THeader& h) noexcept {
    THeader* sub = h.lpSubHeader;
    while (sub) {
        THeader* next = sub->lpNext;
        FreeHeader(sub);
        sub = next;
    }
    h.lpSubHeader = nullptr;
    BrelFreeMem(h.SFigLocList);
    h.SFigLocList = nullptr;
    h.SFigLocCount = 0;
    FreeFigureData(h.nType, h.lpData);
    h.lpData = nullptr;
}

namespace {
std::atomic<uint64_t> gFreedFigures{0};
} // namespace

uint64_t FreedFigureCount() noexcept {
    return gFreedFigures.load(std::memory_order_relaxed);
}

void FreeHeader(THeader* h) noexcept {
    if (!h)
        return;
    if (!h->bNotFree)
        gFreedFigures.fetch_add(1, std::memory_order_relaxed);
    // A figure of a run as it was made goes back in one step.
    int pieces = 0;
    if (!FindDisposer(h->nType) && figure_runs::FreeFigure(h, pieces)) {
        figure_runs::CountFreed(static_cast<uint64_t>(pieces));
        return;
    }
    FreeHeaderContent(*h);
    BrelFreeMem(h);
}

} // namespace kel
