// Table registrations of the canvas: views, blocks, layers, styles, arrow
// states, dimension styles, routes, flag and section styles.
#include "core/base/AnsiTextHelpers.h"
#include "engine/canvas/DovCanvas.h"
#include "engine/drawing/BrelBuild.h"
#include "engine/roaddata/AraFile.h"
#include "engine/roaddata/HeiData.h"
#include "engine/section/OfkData.h"
#include "engine/section/OfkRecords.h"
#include "platform/sys/Codec.h"

#include <cmath>
#include <cstring>

namespace kel {

namespace {

// The width data beside the alignment (.AWR); none for a missing or
// damaged file.
void* ReadRouteWidth(const std::string& FileName) {
    TTeskOFK* p = nullptr;
    try {
        if (TeskOFK_Load(FileName, p))
            return p;
    } catch (const std::exception&) {
    }
    return nullptr;
}

void FreeRouteWidth(void* Data) {
    TTeskOFK* p = static_cast<TTeskOFK*>(Data);
    TeskOFK_Free(p);
}

TReadRouteWidthProc& WidthReader() {
    static TReadRouteWidthProc r = ReadRouteWidth;
    return r;
}
TFreeRouteWidthProc& WidthRelease() {
    static TFreeRouteWidthProc r = FreeRouteWidth;
    return r;
}

// The record of table slot no of a memory drawing, allocated when empty
// (element access in place: the drawing record is packed).
#define KEL_SLOT(T, plot, Field, count, no)                                                                  \
    ([&]() -> T* {                                                                                           \
        if ((no) < 0 || (no) >= (count))                                                                     \
            throw EDovCanvasException("指定の番号は登録できません");                                         \
        if (!IsTableRecord((plot)->Field[(no)]))                                                             \
            (plot)->Field[(no)] = static_cast<T*>(BrelAllocMem(sizeof(T)));                                  \
        return (plot)->Field[(no)];                                                                          \
    }())

void CopyField(char* dst, size_t size, const char* src) {
    std::memset(dst, 0, size);
    if (src)
        StrLCopyMbcs(dst, src, size - 1);
}

// A block name: at most 255 bytes, 254 when the 255th begins a double-byte
// character.
void CopyBlockName(char (&dst)[256], const char* src) {
    std::memset(dst, 0, sizeof dst);
    if (!src)
        return;
    size_t n = std::strlen(src);
    if (n > 255) {
        n = 255;
        // Walk the characters so that a trail byte is never taken for a lead.
        size_t i = 0;
        while (i < 255) {
            const int len = Cp932CharLength(static_cast<unsigned char>(src[i]));
            if (i + len > 255)
                break;
            i += len;
        }
        n = i;
    }
    std::memcpy(dst, src, n);
}

} // namespace

void SetRouteWidthReader(TReadRouteWidthProc reader, TFreeRouteWidthProc release) {
    if (!reader || !release) {
        reader = ReadRouteWidth;
        release = FreeRouteWidth;
    }
    WidthReader() = std::move(reader);
    WidthRelease() = std::move(release);
}

// --- views

void TDovCanvas::addViewAngle(int32_t nNo, int32_t nScale, const char* lpName, double dX0, double dY0,
                              double dX, double dY, double angle, const TDiskSetPaper* Paper) {
    TSetViewAngle v{};
    v.nNo = nNo;
    CopyField(v.AngleName, 80, lpName);
    if (Paper)
        v.PaperSize = *Paper;
    v.nScale = nScale;
    v.dOrgX = dX0;
    v.dOrgY = dY0;
    v.dX = dX;
    v.dY = dY;
    v.dAngle = angle;
    if (FMemFlg) {
        if (nNo < 1 || nNo >= kViewCount)
            throw EDovCanvasException("指定の番号は登録できません\r\n(TViewAngleCache)");
        FViewCache.Add(nNo, &v, -1);
        *KEL_SLOT(TSetViewAngle, FlpPlot, lpViewAngle, kViewCount, nNo) = v;
    } else {
        FViewCache.Add(nNo, &v, -1);
        SetDiskHeader(BREL_SET_VIEW);
        WriteRecord(&v, nullptr);
    }
}

void TDovCanvas::addViewAngle(int32_t nNo, int32_t nScale, const char16_t* lpName, double dX0, double dY0,
                              double dX, double dY, double angle, const TDiskSetPaper* Paper) {
    addViewAngle(nNo, nScale, CanvasAnsi(lpName).c_str(), dX0, dY0, dX, dY, angle, Paper);
}
void TDovCanvas::addViewAngle(int32_t nNo, int32_t nScale, const AnsiString& lpName, double dX0, double dY0,
                              double dX, double dY, double angle, const TDiskSetPaper* Paper) {
    addViewAngle(nNo, nScale, lpName.c_str(), dX0, dY0, dX, dY, angle, Paper);
}
void TDovCanvas::addViewAngle(int32_t nNo, int32_t nScale, const std::u16string& lpName, double dX0,
                              double dY0, double dX, double dY, double angle, const TDiskSetPaper* Paper) {
    addViewAngle(nNo, nScale, CanvasAnsi(lpName).c_str(), dX0, dY0, dX, dY, angle, Paper);
}

void TDovCanvas::addViewAngle(int32_t nScale, double dX, double dY, double angle,
                              const TDiskSetPaper* Paper) {
    const TDiskSetPaper p = Paper ? *Paper : TDiskSetPaper{};
    const double W = p.nDirect != 0 ? p.nHeight : p.nWidth;
    const double H = p.nDirect != 0 ? p.nWidth : p.nHeight;
    const double x0 = (W - p.nLeft - p.nRight) / 2 + p.nLeft;
    const double y0 = (H - p.nTop - p.nBottom) / 2 + p.nBottom;
    addViewAngle(1, nScale, "VIEW", x0, y0, dX, dY, angle, &p);
}

// --- blocks

void TDovCanvas::addBlock(int32_t nNo, const char* lpName, int32_t nPlotMode) {
    addBlockClp(nNo, lpName, nPlotMode, 0, 0, 0, 0, 0);
}
void TDovCanvas::addBlock(int32_t nNo, const char16_t* lpName, int32_t nPlotMode) {
    addBlock(nNo, CanvasAnsi(lpName).c_str(), nPlotMode);
}
void TDovCanvas::addBlock(int32_t nNo, const AnsiString& lpName, int32_t nPlotMode) {
    addBlock(nNo, lpName.c_str(), nPlotMode);
}
void TDovCanvas::addBlock(int32_t nNo, const std::u16string& lpName, int32_t nPlotMode) {
    addBlock(nNo, CanvasAnsi(lpName).c_str(), nPlotMode);
}

void TDovCanvas::addBlockClp(int32_t nNo, const char* lpName, int32_t nPlotMode, int32_t nClpMode, double dX1,
                             double dY1, double dX2, double dY2) {
    addBlockEx(nNo, lpName, nPlotMode, nClpMode, dX1, dY1, dX2, dY2, nullptr, false, 0, false);
}

void TDovCanvas::addBlockSp(int32_t nNo, const char* lpName, int32_t nPlotMode,
                            const TBlockSpInfo* lpSpInfo) {
    addBlockEx(nNo, lpName, nPlotMode, 0, 0, 0, 0, 0, lpSpInfo, false, 0, false);
    ADDBlockNoTBL(nNo);
}

void TDovCanvas::addBlockEx(int32_t nNo, const char* lpName, int32_t nPlotMode, int32_t nClpMode, double dX1,
                            double dY1, double dX2, double dY2, const TBlockSpInfo* lpSpInfo, bool MoveBlock,
                            int32_t ParentNo, bool SingleMove) {
    TDiskSetBlock d{};
    d.nBlock = nNo;
    CopyBlockName(d.szName, lpName);
    d.nPlotMode = nPlotMode;
    d.nClpMode = nClpMode & 0xFFFF;
    d.dClpRect[0] = dX1;
    d.dClpRect[1] = dY1;
    d.dClpRect[2] = dX2;
    d.dClpRect[3] = dY2;
    if (lpSpInfo) {
        d.nSpMode = 1;
        d.SpInfo = *lpSpInfo;
    }
    uint32_t state = static_cast<uint32_t>(BlockState);
    if (MoveFigMode & (1u << mmVert))
        state |= 0x10;
    if (MoveFigMode & (1u << mmHorz))
        state |= 0x20;
    if (MoveFigMode & (1u << mmVertBottom))
        state |= 0x40;
    switch ((static_cast<uint32_t>(nClpMode) >> 16) & 0xF) {
    case 1:
        state |= 0x1000000;
        break;
    case 2:
        state |= 0x2000000;
        break;
    case 3:
        state |= 0x3000000;
        break;
    default:
        break;
    }
    d.nStateFlg = state;
    d.SFigParam = SFigParam;
    d.bMoveBlock = MoveBlock ? 1 : 0;
    d.ParentBlock = ParentNo;
    d.bSingleMove = SingleMove ? 1 : 0;
    FBlockCache.Add(nNo, &d, -1);
    if (FMemFlg) {
        if (!brelAddBlockEx_mem(FlpPlot, &d))
            throw EDovCanvasException("ブロックを登録できません");
    } else {
        SetDiskHeader(BREL_SET_BLOCK);
        WriteRecord(&d, nullptr);
    }
}

// --- layers

void TDovCanvas::addLayerNo(int32_t ANo, const char* szName, int32_t Col, int32_t LineNo_, bool Visible,
                            bool AllowAutoScale, bool bPointCloud, int32_t nClassID) {
    TSetLayer l{};
    l.nNo = ANo;
    CopyField(l.szName, 259, szName);
    l.bNoAutoScale = AllowAutoScale ? 0 : 1;
    l.nColor = std::abs(Col);
    l.nLineNo = std::abs(LineNo_);
    l.bVisible = Visible ? -1 : 0;
    l.bPointCloud = bPointCloud ? 1 : 0;
    l.nClassID = nClassID;
    TLayerInfo info;
    info.Name = AnsiString(std::string(l.szName));
    info.ColorNo = l.nColor;
    info.LineNo = l.nLineNo;
    info.bPlot = Visible;
    info.bNoAutoScale = !AllowAutoScale;
    info.bPointCloud = bPointCloud;
    info.nClassID = nClassID;
    if (FMemFlg) {
        if (ANo < 0 || ANo > FLayerCache.ItemMax())
            FLayerCache.Add(ANo, &info, -1); // raises
        // The layer as its record in a file gives it.
        if (ANo < kLayerCount)
            brelAddSetLayer(FlpPlot, ANo, &l);
        FLayerCache.Add(ANo, &info, -1);
    } else {
        // The record goes out first; a number the cache refuses raises after it.
        SetDiskHeader(BREL_SET_LAYER);
        WriteRecord(&l, nullptr);
        FLayerCache.Add(ANo, &info, -1);
    }
}

void TDovCanvas::addLayerNo(int32_t ANo, const char16_t* szName, int32_t Col, int32_t LineNo_, bool Visible,
                            bool AllowAutoScale, bool bPointCloud, int32_t nClassID) {
    addLayerNo(ANo, CanvasAnsi(szName).c_str(), Col, LineNo_, Visible, AllowAutoScale, bPointCloud, nClassID);
}
void TDovCanvas::addLayerNo(int32_t ANo, const AnsiString& szName, int32_t Col, int32_t LineNo_, bool Visible,
                            bool AllowAutoScale, bool bPointCloud, int32_t nClassID) {
    addLayerNo(ANo, szName.c_str(), Col, LineNo_, Visible, AllowAutoScale, bPointCloud, nClassID);
}
void TDovCanvas::addLayerNo(int32_t ANo, const std::u16string& szName, int32_t Col, int32_t LineNo_,
                            bool Visible, bool AllowAutoScale, bool bPointCloud, int32_t nClassID) {
    addLayerNo(ANo, CanvasAnsi(szName).c_str(), Col, LineNo_, Visible, AllowAutoScale, bPointCloud, nClassID);
}

int32_t TDovCanvas::addLayer(const char* szName, int32_t Col, int32_t LineNo_, bool Visible,
                             bool AllowAutoScale) {
    const AnsiString name(std::string(szName ? szName : ""));
    const int32_t found = FLayerCache.SearchName(name);
    if (found >= 0)
        return found;
    const int32_t n = FLayerCache.BlankNo(0);
    if (n < 0)
        return -1;
    TSetLayer l{};
    l.nNo = n;
    CopyField(l.szName, 259, szName);
    l.bNoAutoScale = AllowAutoScale ? 0 : 1;
    l.nColor = std::abs(Col);
    l.nLineNo = std::abs(LineNo_);
    l.bVisible = Visible ? -1 : 0;
    TLayerInfo info;
    info.Name = AnsiString(std::string(l.szName));
    info.ColorNo = l.nColor;
    info.LineNo = l.nLineNo;
    info.bPlot = Visible;
    info.bNoAutoScale = !AllowAutoScale;
    if (FMemFlg) {
        if (n < kLayerCount)
            brelAddSetLayer(FlpPlot, n, &l);
    } else {
        SetDiskHeader(BREL_SET_LAYER);
        WriteRecord(&l, nullptr);
    }
    FLayerCache.Add(n, &info, -1);
    return n;
}

int32_t TDovCanvas::addLayer(const char16_t* szName, int32_t Col, int32_t LineNo_, bool Visible,
                             bool AllowAutoScale) {
    return addLayer(CanvasAnsi(szName).c_str(), Col, LineNo_, Visible, AllowAutoScale);
}
int32_t TDovCanvas::addLayer(const AnsiString& szName, int32_t Col, int32_t LineNo_, bool Visible,
                             bool AllowAutoScale) {
    return addLayer(szName.c_str(), Col, LineNo_, Visible, AllowAutoScale);
}
int32_t TDovCanvas::addLayer(const std::u16string& szName, int32_t Col, int32_t LineNo_, bool Visible,
                             bool AllowAutoScale) {
    return addLayer(CanvasAnsi(szName).c_str(), Col, LineNo_, Visible, AllowAutoScale);
}
int32_t TDovCanvas::addLayer(const char* szName, int32_t col, int32_t nLineNo) {
    return addLayer(szName, std::abs(col), std::abs(nLineNo), col >= 0, true);
}
int32_t TDovCanvas::addLayer(const char16_t* szName, int32_t col, int32_t nLineNo) {
    return addLayer(CanvasAnsi(szName).c_str(), col, nLineNo);
}
int32_t TDovCanvas::addLayer(const AnsiString& szName, int32_t col, int32_t nLineNo) {
    return addLayer(szName.c_str(), col, nLineNo);
}
int32_t TDovCanvas::addLayer(const std::u16string& szName, int32_t col, int32_t nLineNo) {
    return addLayer(CanvasAnsi(szName).c_str(), col, nLineNo);
}

// --- styles

void TDovCanvas::addPointStyle(int32_t nNo, const char* szName, int32_t nPtn, float fSize) {
    CheckMemoryNotSupported();
    uint8_t rec[44] = {};
    std::memcpy(rec, &nNo, 4);
    char name[32] = {};
    CopyField(name, 32, szName);
    std::memcpy(rec + 4, name, 32);
    std::memcpy(rec + 36, &nPtn, 4);
    std::memcpy(rec + 40, &fSize, 4);
    SetDiskHeader(BREL_SET_POINT);
    WriteRecord(rec, nullptr);
}

void TDovCanvas::addTextStyle(int32_t nNo, const char* szName, float fHeight, float fWidth, float fBlank) {
    TSetText t{};
    t.nNo = nNo;
    CopyField(t.szName, 32, szName);
    t.fHeight = fHeight;
    t.fWidth = fWidth;
    t.fBlank = fBlank;
    FFontCache.Add(nNo, &t, -1);
    if (FMemFlg) {
        *KEL_SLOT(TSetText, FlpPlot, lpText, kStyleCount, nNo) = t;
    } else {
        SetDiskHeader(BREL_SET_TEXT);
        WriteRecord(&t, nullptr);
    }
}
void TDovCanvas::addTextStyle(int32_t nNo, const char16_t* szName, float fHeight, float fWidth,
                              float fBlank) {
    addTextStyle(nNo, CanvasAnsi(szName).c_str(), fHeight, fWidth, fBlank);
}
void TDovCanvas::addTextStyle(int32_t nNo, const AnsiString& szName, float fHeight, float fWidth,
                              float fBlank) {
    addTextStyle(nNo, szName.c_str(), fHeight, fWidth, fBlank);
}
void TDovCanvas::addTextStyle(int32_t nNo, const std::u16string& szName, float fHeight, float fWidth,
                              float fBlank) {
    addTextStyle(nNo, CanvasAnsi(szName).c_str(), fHeight, fWidth, fBlank);
}

void TDovCanvas::addSXFLineStyle(int32_t nNo, const char* szName, int32_t LWMode, int32_t LineWeight,
                                 int32_t PtnCnt, const double* PtnLen, int32_t nStyle) {
    TSetLine l{};
    SXFLineStyleToSetLine(&l, nNo, szName, LWMode, LineWeight, PtnCnt, PtnLen);
    FLineCache.Add(nNo, &l, nStyle);
    if (FMemFlg) {
        TSetLine* slot = KEL_SLOT(TSetLine, FlpPlot, lpLine, kStyleCount, nNo);
        // A replaced record keeps lengths beyond the new count as they were.
        TSetLine old = *slot;
        *slot = l;
        for (int i = std::max<int32_t>(l.PtnCnt, 0); i < 10; ++i)
            slot->PtnLen[i] = old.PtnLen[i];
    } else {
        SetDiskHeader(BREL_SET_LINE);
        WriteRecord(&l, nullptr);
    }
}

void TDovCanvas::addSXFLineStyle(int32_t nNo, const char* szName, int32_t LWMode, int32_t LineWeight,
                                 const std::vector<double>& PtnLen, int32_t nStyle) {
    const int32_t n = static_cast<int32_t>(std::min<size_t>(PtnLen.size(), 10));
    addSXFLineStyle(nNo, szName, LWMode, LineWeight, n, PtnLen.data(), nStyle);
}

void TDovCanvas::addLineStyle(int32_t nNo, const char* szName, int32_t nPtn1, int32_t /*nPtn2*/, double fSize,
                              double fLine, double fBlank, double fDot, double /*fYaLen*/,
                              double /*fYaWidth*/) {
    const double pattern[10] = {fLine, fBlank, fDot, fBlank, fDot, fBlank, 0, 0, 0, 0};
    const int32_t lwMode = nPtn1 & ~0xFF;
    int32_t cnt = 0;
    switch (nPtn1 & 0xFF) {
    case 1:
        cnt = 2;
        break;
    case 2:
        cnt = 4;
        break;
    case 3:
        cnt = 6;
        break;
    case 4:
        cnt = 2;
        break;
    default:
        cnt = 0;
        break;
    }
    const double w = std::trunc(fSize);
    const int32_t weight = (w >= -2147483648.0 && w <= 2147483647.0) ? static_cast<int32_t>(w) : 0;
    addSXFLineStyle(nNo, szName, lwMode, weight, cnt, pattern, -1);
}

// --- arrows and dimension styles

void TDovCanvas::AddArrowState(int32_t nNo, const TBrelArrowState& AArrowState) {
    if (nNo < 10)
        throw EDovCanvasException("登録番号は10以降を使用して下さい");
    TSetArrow a{};
    a.nNo = nNo;
    a.Arrow = AArrowState;
    FArrowCache.Add(nNo, &a, -1);
    if (FMemFlg) {
        *KEL_SLOT(TSetArrow, FlpPlot, lpArrow, kStyleCount, nNo) = a;
    } else {
        SetDiskHeader(BREL_SET_ARROW);
        WriteRecord(&a, nullptr);
    }
}

void TDovCanvas::AddArrowState(int32_t nNo, TBrelArrowWing lFlg, double dWidth, double dAngle,
                               TBrelArrowPtn APtn, double dDist) {
    TBrelArrowState s;
    s.SetData(lFlg, dWidth, dAngle, APtn, dDist);
    AddArrowState(nNo, s);
}

int32_t TDovCanvas::AddArrowState(TBrelArrowWing lFlg, double dWidth, double dAngle, TBrelArrowPtn APtn,
                                  double dDist) {
    const int32_t found = FArrowCache.Find(lFlg, dWidth, dAngle, APtn, dDist);
    if (found >= 0)
        return found;
    const int32_t n = FArrowCache.BlankNo(10);
    AddArrowState(n, lFlg, dWidth, dAngle, APtn, dDist);
    return n;
}

void TDovCanvas::AddDimStyle(int32_t nNo, int32_t nArrow1, int32_t nArrow2, double dBlank, double dExt,
                             int32_t TextAttr) {
    if (nNo < 10)
        throw EDovCanvasException("登録番号は10以降を使用して下さい");
    TSetDStyle d{};
    d.nNo = nNo;
    d.nArrowNo1 = nArrow1;
    d.nArrowNo2 = nArrow2;
    d.dBlank = dBlank;
    d.dExtLen = dExt;
    d.nTextNo = TextAttr;
    FDStyleCache.Add(nNo, &d, -1);
    if (FMemFlg) {
        *KEL_SLOT(TSetDStyle, FlpPlot, lpDStyle, kStyleCount, nNo) = d;
    } else {
        SetDiskHeader(BREL_SET_DSTYLE);
        WriteRecord(&d, nullptr);
    }
}

// --- routes

void TDovCanvas::addRoute(int32_t nNo, const char* FileName, TAddRouteOpts Options,
                          const TEditSetRouteProc& RProc, uintptr_t Param) {
    const std::string path = FromAnsi(std::string_view(FileName ? FileName : ""));
    TSetRoute r{};
    r.nNo = nNo;
    TTeskSYU* syu = nullptr;
    if (!path.empty() && !TeskSYU_ReadFile(path, syu))
        syu = nullptr;
    r.Syu = syu;
    TTeskHEI* hei = nullptr;
    if ((Options & (1u << roHei)) && !path.empty() && !TeskHEI_ReadFile(path, hei))
        hei = nullptr;
    r.Hei = hei;
    if ((Options & (1u << roOfk)) && WidthReader() && !path.empty())
        r.OFK = static_cast<TTeskOFK*>(WidthReader()(path));
    // The record is 4-byte packed: its pointers are released through copies.
    auto release = [&] {
        TTeskSYU* s_ = r.Syu;
        TTeskHEI* h_ = r.Hei;
        void* o_ = r.OFK;
        if (s_)
            TeskSYU_Free(s_);
        if (h_)
            TeskHEI_Free(h_);
        if (o_ && WidthRelease())
            WidthRelease()(o_);
        r.Syu = nullptr;
        r.Hei = nullptr;
        r.OFK = nullptr;
    };
    try {
        if (RProc)
            RProc(&r, Param);
        if (FMemFlg) {
            if (nNo < 0 || nNo >= kRouteCount)
                throw EDovCanvasException("指定の番号は登録できません");
            if (brelAddSetRoute(FlpPlot, nNo, &r) < 0)
                throw EDovCanvasException("指定の番号は登録できません");
        } else {
            SetDiskHeader(BREL_SET_ROUTE);
            WriteRecord(&r, nullptr);
            release();
        }
    } catch (...) {
        release();
        throw;
    }
}

void TDovCanvas::addRoute(int32_t nNo, const char* FileName, bool HeiFlg, bool OfkFlg, bool JsfFlg,
                          const TEditSetRouteProc& RProc, uintptr_t Param) {
    TAddRouteOpts o = 0;
    if (HeiFlg)
        o |= 1u << roHei;
    if (OfkFlg)
        o |= 1u << roOfk;
    if (JsfFlg)
        o |= 1u << roJsf;
    addRoute(nNo, FileName, o, RProc, Param);
}

void TDovCanvas::addRoute2(int32_t, const char*, bool, bool, bool, bool, bool) {
    throw EDovCanvasException("未実装のメソッド(addRoute2)");
}

// --- flag and section styles

void TDovCanvas::addHataInfo(int32_t nNo, int32_t nSSModeSta, int32_t nSSModeStr, int32_t nVirMode,
                             double dBaseSta, double dLen1, double dLen2) {
    TSetHata h{};
    h.nNo = nNo;
    h.nStaMode = nSSModeSta;
    h.nTextMode = nSSModeStr;
    h.nVirtualMode = nVirMode;
    h.dBaseSta = dBaseSta;
    h.dLen1 = dLen1;
    h.dLen2 = dLen2;
    if (FMemFlg) {
        *KEL_SLOT(TSetHata, FlpPlot, lpHataInfo, kStyleCount, nNo) = h;
    } else {
        SetDiskHeader(BREL_SET_HATA);
        WriteRecord(&h, nullptr);
    }
}

void TDovCanvas::addDanInfo(int32_t nNo, int32_t Sketa, int32_t MType, double dBlank, double dLen1,
                            double dLen2) {
    TSetDan d{};
    d.nNo = nNo;
    d.dBlank = dBlank;
    d.dLen1 = dLen1;
    d.dLen2 = dLen2;
    d.nMarkType = MType;
    d.nKeta = Sketa;
    if (FMemFlg) {
        *KEL_SLOT(TSetDan, FlpPlot, lpDanInfo, kStyleCount, nNo) = d;
    } else {
        SetDiskHeader(BREL_SET_DAN);
        WriteRecord(&d, nullptr);
    }
}

// --- move blocks

void TDovCanvas::addMBlock_Core(int32_t nNo, const char* lpName, int32_t nPlotMode,
                                const TBlockSpInfo* lpSpInfo, const TBlock_ClipInfo* lpClpInfo) {
    addMoveChildBlock_Core(nNo, 0, lpName, nPlotMode, true, lpSpInfo, lpClpInfo);
}
void TDovCanvas::addMBlock(int32_t nNo, const char* lpName, int32_t nPlotMode) {
    addMBlock_Core(nNo, lpName, nPlotMode, nullptr, nullptr);
}
void TDovCanvas::addMBlockClp(int32_t nNo, const char* lpName, int32_t nPlotMode,
                              const TBlock_ClipInfo* lpClpInfo) {
    addMBlock_Core(nNo, lpName, nPlotMode, nullptr, lpClpInfo);
}
void TDovCanvas::addMBlockSp(int32_t nNo, const char* lpName, int32_t nPlotMode,
                             const TBlockSpInfo* lpSpInfo) {
    addMBlock_Core(nNo, lpName, nPlotMode, lpSpInfo, nullptr);
}
void TDovCanvas::addMoveChildBlock_Core(int32_t nNo, int32_t ParentNo, const char* lpName, int32_t nPlotMode,
                                        bool bSingleMove, const TBlockSpInfo* lpSpInfo,
                                        const TBlock_ClipInfo* lpClpInfo) {
    const TBlock_ClipInfo clip = lpClpInfo ? *lpClpInfo : TBlock_ClipInfo{};
    addBlockEx(nNo, lpName, nPlotMode, clip.nClpMode, clip.dX1, clip.dY1, clip.dX2, clip.dY2, lpSpInfo, true,
               ParentNo, bSingleMove);
    ADDBlockNoTBL(nNo);
}
void TDovCanvas::addChildMBlock(int32_t nNo, int32_t ParentNo, const char* lpName, int32_t nPlotMode,
                                bool bSingleMove) {
    addMoveChildBlock_Core(nNo, ParentNo, lpName, nPlotMode, bSingleMove, nullptr, nullptr);
}
void TDovCanvas::addMoveChildBlockClp(int32_t nNo, int32_t ParentNo, const char* lpName, int32_t nPlotMode,
                                      bool bSingleMove, const TBlock_ClipInfo* lpClpInfo) {
    addMoveChildBlock_Core(nNo, ParentNo, lpName, nPlotMode, bSingleMove, nullptr, lpClpInfo);
}
void TDovCanvas::addMoveChildBlockSp(int32_t nNo, int32_t ParentNo, const char* lpName, int32_t nPlotMode,
                                     bool bSingleMove, const TBlockSpInfo* lpSpInfo) {
    addMoveChildBlock_Core(nNo, ParentNo, lpName, nPlotMode, bSingleMove, lpSpInfo, nullptr);
}

} // namespace kel
