// Figure operations of the canvas: each builds one record from its
// arguments and the current state and appends it to the target.
#include "core/base/AnsiTextHelpers.h"
#include "engine/canvas/DovCanvas.h"
#include "engine/dov/ArcDivision.h"
#include "engine/dov/BrelInsertFile.h"
#include "engine/drawing/MakePolyline2.h"
#include "platform/sys/Codec.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>

namespace kel {

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

template <class T> T* NewRecord(const T& value) {
    auto* r = static_cast<T*>(BrelAllocMem(sizeof(T)));
    *r = value;
    return r;
}

// The record of a figure and its data taken into the drawing in memory as
// a load of the file's record would take it.
void AppendAsRead(TPlotCtl& p, const TDiskHeader& head, const void* d1, const void* d2) {
    // The version the records are written in now, as a file's header gives it.
    static const uint32_t written = [] {
        TMemoryStream m;
        brelWriteStmDovHeader(m, "", nullptr);
        m.SetPosition(0);
        TDovFileHeader h;
        return ReadDovHeader(m, h);
    }();
    TMemoryStream m;
    if (!brelPlotDataWriteStm(m, &head, d1, d2) && LastRecordWriteFailed())
        throw EInOutError("File I/O ERROR");
    m.SetPosition(0);
    const uint32_t version = p.dwVer;
    p.dwVer = written;
    TBrelReadSkipRec o;
    TbrelReadFuncResult r;
    try {
        r = ReadFigureRecord(m, p, o);
    } catch (...) {
        p.dwVer = version;
        throw;
    }
    p.dwVer = version;
    if (!r.IsOk)
        throw EInOutError(Utf16ToUtf8(r.ErrMes));
}

} // namespace

// The AllowZ word of a 3D operation, set back to 0 however the operation ends.
struct TAllowZScope {
    uint16_t& word;
    TAllowZScope(uint16_t& w, bool disableCalcH) : word(w) { word = disableCalcH ? 32769 : 1; }
    ~TAllowZScope() { word = 0; }
};

// ---------------------------------------------------------------------------
// Points and lines

void TDovCanvas::PlotLimPoint(double dX, double dY) {
    CheckMemoryNotSupported();
    const TPointX p = ConvOCSToWCS(dX, dY, 0);
    SetDiskHeader(BREL_POINT);
    WriteRecord(&p, nullptr);
}

void TDovCanvas::PlotPoint(double dX, double dY) {
    PlotArc(dX, dY, 0.5, 0, kTwoPi, 0x10002);
}

void TDovCanvas::PlotPointZ(double dX, double dY, double dZ, uint16_t AAllowZ) {
    TAllowZScope z(FAllowZ, DisableCalcH);
    if (AAllowZ != 0)
        FAllowZ = AAllowZ;
    const TPointX p = ConvOCSToWCS(dX, dY, dZ);
    SetDiskHeader(BREL_POINTZ);
    if (FMemFlg) {
        THeader* h = AppendMemory(nullptr);
        h->lpData = NewRecord(p);
    } else
        WriteRecord(&p, nullptr);
}

void TDovCanvas::PlotPointCloudZ(TPointXColor* lpPoints, int32_t Count) {
    if (Count <= 0 || !lpPoints)
        return;
    TAllowZScope z(FAllowZ, DisableCalcH);
    for (int32_t i = 0; i < Count; ++i)
        lpPoints[i].nAllowZ = FAllowZ;
    SetDiskHeader(BREL_POINTCLOUD);
    if (FMemFlg) {
        THeader* h = AppendMemory(nullptr);
        auto* pc = static_cast<TBrelPointCloud*>(BrelAllocMem(sizeof(TBrelPointCloud)));
        h->lpData = pc;
        pc->lpPoint = static_cast<TPointXColor*>(BrelAllocArray(size_t(Count), sizeof(TPointXColor)));
        pc->nN = Count;
        for (int32_t i = 0; i < Count; ++i) {
            pc->lpPoint[i] = lpPoints[i];
            pc->lpPoint[i].bPlot = true;
            pc->lpPoint[i].nAlign = 0;
        }
    } else
        WriteRecord(&Count, lpPoints);
}

void TDovCanvas::PlotLine(double dX1, double dY1, double dX2, double dY2) {
    if (dX1 == dX2 && dY1 == dY2)
        return;
    AddLine(dX1, dY1, 0, dX2, dY2, 0);
}

void TDovCanvas::PlotLineZ(double dX1, double dY1, double dZ1, double dX2, double dY2, double dZ2) {
    TAllowZScope z(FAllowZ, DisableCalcH);
    AddLine(dX1, dY1, dZ1, dX2, dY2, dZ2);
}

void TDovCanvas::AddLine(double dX1, double dY1, double dZ1, double dX2, double dY2, double dZ2) {
    const TPointX a = ConvOCSToWCS(dX1, dY1, dZ1), b = ConvOCSToWCS(dX2, dY2, dZ2);
    const TLine l{a.dX, a.dY, a.dZ, b.dX, b.dY, b.dZ};
    SetDiskHeader(BREL_LINE);
    if (FMemFlg) {
        THeader* h = AppendMemory(nullptr);
        h->lpData = NewRecord(l);
    } else
        WriteRecord(&l, nullptr);
}

void TDovCanvas::PlotLineTo(double dX, double dY, double dS) {
    AddLine2(dX, dY, dS, 1);
}

void TDovCanvas::PlotLineHalf(double dX, double dY, double dS) {
    AddLine2(dX, dY, dS, 0);
}

void TDovCanvas::AddLine2(double dX, double dY, double dS, int32_t mode) {
    const TPointX p = ConvOCSToWCS(dX, dY, 0);
    TBrelLine2 r;
    r.dX = p.dX;
    r.dY = p.dY;
    r.dZ = 0;
    r.dS = dS;
    r.nMode = mode;
    SetDiskHeader(BREL_LINE2);
    if (FMemFlg) {
        THeader* h = AppendMemory(nullptr);
        h->lpData = NewRecord(r);
        h->UnknownRect = 1;
    } else
        WriteRecord(&r, nullptr);
}

void TDovCanvas::PlotLineOffset(double dX1, double dY1, double dX2, double dY2, uint16_t wFlg, double dLen1,
                                double dLen2) {
    TBrelLineOffset r{};
    r.nFlg[0] = r.nFlg[1] = static_cast<int16_t>(wFlg);
    r.Line = TLine{dX1, dY1, 0, dX2, dY2, 0};
    r.dLen1 = dLen1;
    r.dLen2 = dLen2;
    SetDiskHeader(BREL_LINEOFFSET);
    if (FMemFlg) {
        THeader* h = AppendMemory(nullptr);
        h->lpData = NewRecord(r);
    } else
        WriteRecord(&r, nullptr);
}

// ---------------------------------------------------------------------------
// Arcs, ellipses, rectangles

void TDovCanvas::PlotArc(double dX, double dY, double dR, double dS1, double dS2, int32_t nMode) {
    if (!(std::fabs(dR) >= 1e-8))
        return;
    AddCircle(dX, dY, 0, dR, dS1, dS2, nMode);
}

void TDovCanvas::PlotArcZ(double dX, double dY, double dZ, double dR, double dS1, double dS2, int32_t nMode) {
    if (!(std::fabs(dR) >= 1e-8))
        return;
    TAllowZScope z(FAllowZ, DisableCalcH);
    AddCircle(dX, dY, dZ, dR, dS1, dS2, nMode);
}

void TDovCanvas::AddCircle(double dX, double dY, double dZ, double dR, double dS1, double dS2,
                           int32_t nMode) {
    const TPointX c = ConvOCSToWCS(dX, dY, dZ);
    MirrorArc(dS1, dS2);
    TCircle r;
    r.dX = c.dX;
    r.dY = c.dY;
    r.dZ = c.dZ;
    r.dR = std::fabs(dR);
    r.dS1 = dS1;
    r.dS2 = dS2;
    r.nMode = nMode;
    SetDiskHeader(BREL_CIRCLE);
    if (FMemFlg) {
        THeader* h = AppendMemory(nullptr);
        h->lpData = NewRecord(r);
    } else
        WriteRecord(&r, nullptr);
}

void TDovCanvas::PlotEllipse(double dX, double dY, double dR1, double dR2, double dS1, double dS2,
                             double dRad, int32_t nMode) {
    if (!(std::fabs(dR1) >= 1e-8) || !(std::fabs(dR2) >= 1e-8))
        return;
    AddEllipse(dX, dY, 0, dR1, dR2, dS1, dS2, dRad, nMode);
}

void TDovCanvas::PlotEllipseZ(double dX, double dY, double dZ, double dR1, double dR2, double dS1, double dS2,
                              double dRad, int32_t nMode) {
    if (!(std::fabs(dR1) >= 1e-8) || !(std::fabs(dR2) >= 1e-8))
        return;
    TAllowZScope z(FAllowZ, DisableCalcH);
    AddEllipse(dX, dY, dZ, dR1, dR2, dS1, dS2, dRad, nMode);
}

void TDovCanvas::AddEllipse(double dX, double dY, double dZ, double dR1, double dR2, double dS1, double dS2,
                            double dRad, int32_t nMode) {
    const TPointX c = ConvOCSToWCS(dX, dY, dZ);
    MirrorArc(dS1, dS2);
    TEllipse r;
    r.dX = c.dX;
    r.dY = c.dY;
    r.dZ = c.dZ;
    r.dR1 = std::fabs(dR1);
    r.dR2 = std::fabs(dR2);
    r.dRad = dRad;
    r.dS1 = dS1;
    r.dS2 = dS2;
    r.nMode = nMode;
    SetDiskHeader(BREL_ELLIPSE);
    if (FMemFlg) {
        THeader* h = AppendMemory(nullptr);
        h->lpData = NewRecord(r);
    } else
        WriteRecord(&r, nullptr);
}

void TDovCanvas::PlotRect(double dX1, double dY1, double dX2, double dY2) {
    const TPointX a = ConvOCSToWCS(dX1, dY1, 0), b = ConvOCSToWCS(dX2, dY2, 0);
    TRectX r;
    r.dX1 = a.dX;
    r.dY1 = a.dY;
    r.dX2 = b.dX;
    r.dY2 = b.dY;
    r.dZ = 0;
    SetDiskHeader(BREL_RECT);
    if (FMemFlg) {
        THeader* h = AppendMemory(nullptr);
        h->lpData = NewRecord(r);
    } else
        WriteRecord(&r, nullptr);
}

// ---------------------------------------------------------------------------
// Texts

void TDovCanvas::PlotText(double dX, double dY, double dS, double dHeight, const char* szStr) {
    PlotTextZ(dX, dY, 0, dS, dHeight, szStr);
}
void TDovCanvas::PlotText(double dX, double dY, double dS, double dHeight, const char16_t* szStr) {
    PlotTextZ(dX, dY, 0, dS, dHeight, szStr);
}
void TDovCanvas::PlotText(double dX, double dY, double dS, double dHeight, const AnsiString& szStr) {
    PlotTextZ(dX, dY, 0, dS, dHeight, szStr);
}
void TDovCanvas::PlotText(double dX, double dY, double dS, double dHeight, const std::u16string& szStr) {
    PlotTextZ(dX, dY, 0, dS, dHeight, szStr);
}

void TDovCanvas::PlotTextZ(double dX, double dY, double dZ, double dS, double dHeight, const char* szStr) {
    PlotTextMMZ(dX, dY, dZ, dS, 0, 0, dHeight, 0, szStr);
}
void TDovCanvas::PlotTextZ(double dX, double dY, double dZ, double dS, double dHeight,
                           const char16_t* szStr) {
    PlotTextZ(dX, dY, dZ, dS, dHeight, CanvasAnsi(szStr).c_str());
}
void TDovCanvas::PlotTextZ(double dX, double dY, double dZ, double dS, double dHeight,
                           const AnsiString& szStr) {
    PlotTextZ(dX, dY, dZ, dS, dHeight, szStr.c_str());
}
void TDovCanvas::PlotTextZ(double dX, double dY, double dZ, double dS, double dHeight,
                           const std::u16string& szStr) {
    PlotTextZ(dX, dY, dZ, dS, dHeight, szStr.c_str());
}

void TDovCanvas::PlotTextMM(double dX, double dY, double dS, double dMvX, double dMvY, double dHeight,
                            int32_t nSSMode, const char* szStr) {
    PlotTextMMZ(dX, dY, 0, dS, dMvX, dMvY, dHeight, nSSMode, szStr);
}
void TDovCanvas::PlotTextMM(double dX, double dY, double dS, double dMvX, double dMvY, double dHeight,
                            int32_t nSSMode, const char16_t* szStr) {
    PlotTextMMZ(dX, dY, 0, dS, dMvX, dMvY, dHeight, nSSMode, szStr);
}
void TDovCanvas::PlotTextMM(double dX, double dY, double dS, double dMvX, double dMvY, double dHeight,
                            int32_t nSSMode, const AnsiString& szStr) {
    PlotTextMMZ(dX, dY, 0, dS, dMvX, dMvY, dHeight, nSSMode, szStr);
}
void TDovCanvas::PlotTextMM(double dX, double dY, double dS, double dMvX, double dMvY, double dHeight,
                            int32_t nSSMode, const std::u16string& szStr) {
    PlotTextMMZ(dX, dY, 0, dS, dMvX, dMvY, dHeight, nSSMode, szStr);
}

void TDovCanvas::PlotTextMMZ(double dX, double dY, double dZ, double dS, double dMvX, double dMvY,
                             double dHeight, int32_t nSSMode, const char* szStr) {
    const char* s = szStr ? szStr : "";
    const size_t len = std::strlen(s);
    if (len > 0x7FFF)
        throw EWriteError("文字列が長すぎます");
    const TPointX p = ConvOCSToWCS(dX, dY, dZ);
    TText t;
    t.nBase = StrBase;
    t.dX = p.dX;
    t.dY = p.dY;
    t.dZ = p.dZ;
    t.dS = dS;
    t.dMvX = dMvX;
    t.dMvY = dMvY;
    t.nLen[0] = static_cast<int16_t>(len);
    t.nLen[1] = static_cast<int16_t>((StrMode & 1) + 2 * (nSSMode & 1));
    t.dHeight = dHeight;
    t.bSiteText = false;
    t.SiteSpace = 0;
    t.StrHeightMode = StrHeightMode;
    double ang = t.dS;
    int32_t base = t.nBase;
    MirrorText(ang, base);
    t.dS = ang;
    t.nBase = base;
    SetDiskHeader(BREL_TEXT);
    if (FMemFlg) {
        THeader* h = AppendMemory(nullptr);
        t.lpStr = DupDrawingStr(s);
        h->lpData = NewRecord(t);
    } else {
        // The stream form is built from a borrowed text.
        t.lpStr = const_cast<char*>(s);
        TByteDynArray head, data;
        t.MakeWriteData(head, data);
        t.lpStr = nullptr;
        WriteRecord(head.data(), data.data());
    }
}
void TDovCanvas::PlotTextMMZ(double dX, double dY, double dZ, double dS, double dMvX, double dMvY,
                             double dHeight, int32_t nSSMode, const char16_t* szStr) {
    PlotTextMMZ(dX, dY, dZ, dS, dMvX, dMvY, dHeight, nSSMode, CanvasAnsi(szStr).c_str());
}
void TDovCanvas::PlotTextMMZ(double dX, double dY, double dZ, double dS, double dMvX, double dMvY,
                             double dHeight, int32_t nSSMode, const AnsiString& szStr) {
    PlotTextMMZ(dX, dY, dZ, dS, dMvX, dMvY, dHeight, nSSMode, szStr.c_str());
}
void TDovCanvas::PlotTextMMZ(double dX, double dY, double dZ, double dS, double dMvX, double dMvY,
                             double dHeight, int32_t nSSMode, const std::u16string& szStr) {
    PlotTextMMZ(dX, dY, dZ, dS, dMvX, dMvY, dHeight, nSSMode, szStr.c_str());
}

void TDovCanvas::PlotSxfText(const void* lpSxfText) {
    if (!lpSxfText)
        return;
    SetDiskHeader(BREL_SXFTEXT);
    if (FMemFlg) {
        THeader* h = AppendMemory(nullptr);
        auto* r = static_cast<uint8_t*>(BrelAllocMem(336));
        std::memcpy(r, lpSxfText, 336);
        h->lpData = r;
    } else
        WriteRecord(lpSxfText, nullptr);
}

// ---------------------------------------------------------------------------
// Alignment elements

void TDovCanvas::PlotOrvLine(int32_t nCurve, double dX, double dY, double dS, double dR1, double dPara,
                             double dR2, double dL1, double dD1, double dL2, double dD2, double dSta1,
                             double dSta2) {
    TOrvLine2R r;
    r.nCurve = nCurve;
    r.dX = dX;
    r.dY = dY;
    r.dS = dS;
    r.dR1 = dR1;
    r.dPara = dPara;
    r.dR2 = dR2;
    r.dL1 = dL1;
    r.dD1 = dD1;
    r.dL2 = dL2;
    r.dD2 = dD2;
    r.dSta1 = dSta1;
    r.dSta2 = dSta2;
    r.KFKMODE = 0;
    SetDiskHeader(BREL_ORVLINE2R);
    if (FMemFlg) {
        THeader* h = AppendMemory(nullptr);
        auto* rec = NewRecord(r);
        h->lpData = rec;
        // The element divided into its drawable points.
        TPolyLine poly;
        brelOrvLine2RToPolyLine(2, rec, 0.5, &poly);
        rec->PlotPoly = poly;
    } else
        WriteRecord(&r, nullptr);
}

void TDovCanvas::PlotOrvLine(const TSENKEId* lpSen, const THEIKOUd* lpHei, double dSta1, double dSta2) {
    if (!lpSen)
        return;
    const double para = lpSen->mode == 3 ? lpSen->para : lpSen->len;
    PlotOrvLine(lpSen->mode, lpSen->x1, lpSen->y1, lpSen->s1, lpSen->rs, para, lpSen->re,
                lpHei ? lpHei->l1 : 0, lpHei ? lpHei->d1 : 0, lpHei ? lpHei->l2 : 0, lpHei ? lpHei->d2 : 0,
                dSta1, dSta2);
}
void TDovCanvas::PlotOrvLine(const TSENKEId* lpSen) {
    if (!lpSen)
        return;
    PlotOrvLine(lpSen, nullptr, 0, lpSen->len);
}
void TDovCanvas::PlotOrvLine(const TSENKEId* lpSen, double dSta1, double dSta2) {
    PlotOrvLine(lpSen, nullptr, dSta1, dSta2);
}
void TDovCanvas::PlotOrvLine(const TSENKEId* lpSen, const THEIKOUd* lpHei) {
    if (!lpSen)
        return;
    PlotOrvLine(lpSen, lpHei, 0, lpSen->len);
}

// ---------------------------------------------------------------------------
// Arrows and ticks

void TDovCanvas::PlotArrow(int32_t ArrowNo, double dX, double dY, double dS) {
    TMakePolyline2 b;
    b.LineLayer = static_cast<uint16_t>(LineLayerNo & 0xFFFF);
    b.ColorNo = Color;
    b.LineNo = LineNo;
    b.MoveTo(dX, dY, dS);
    b.SMode = 1;
    b.edArrow = ArrowNo;
    b.LineTo_SL(0, 0);
    PlotPolyLine2(b.Addr());
}

void TDovCanvas::PlotArrowLine(int32_t stArrowNo, int32_t edArrowNo, double dX1, double dY1, double dX2,
                               double dY2) {
    TMakePolyline2 b;
    b.LineLayer = static_cast<uint16_t>(LineLayerNo & 0xFFFF);
    b.ColorNo = Color;
    b.LineNo = LineNo;
    b.stArrow = stArrowNo;
    b.edArrow = edArrowNo;
    b.MoveTo(dX1, dY1, 0);
    b.LineTo(dX2, dY2);
    PlotPolyLine2(b.Addr());
}

void TDovCanvas::PlotTyuPoint(double dX, double dY, double dS, double dL) {
    if (dL == 0)
        return;
    TMakePolyline2 b;
    b.LineLayer = static_cast<uint16_t>(LineLayerNo & 0xFFFF);
    b.ColorNo = Color;
    b.LineNo = LineNo;
    b.InitPoly();
    b.LMode = 1;
    b.TextLayer = static_cast<uint16_t>(TextLayerNo & 0xFFFF);
    b.SMode = 0;
    b.MoveTo(dX, dY, dS);
    b.SMode = 1;
    b.MoveTo_SL(-std::numbers::pi / 2, -dL / 2);
    b.LineTo_SL(0, dL);
    PlotPolyLine2(b.Addr());
}

// ---------------------------------------------------------------------------
// Polylines, polygons, curves

void TDovCanvas::PlotPolyLine(int32_t nN, const TPointX* lpPoint) {
    if (nN <= 0 || !lpPoint)
        return;
    SetDiskHeader(BREL_POLYLINE);
    if (FMemFlg) {
        THeader* h = AppendMemory(nullptr);
        auto* pl = static_cast<TPolyLine*>(BrelAllocMem(sizeof(TPolyLine)));
        h->lpData = pl;
        pl->lpPoint = static_cast<TPointX*>(BrelAllocArray(size_t(nN), sizeof(TPointX)));
        pl->nN = nN;
        ConvPoints(nN, lpPoint, pl->lpPoint);
    } else {
        TPointX* buf = ScratchPoints(nN);
        ConvPoints(nN, lpPoint, buf);
        WriteRecord(&nN, buf);
    }
}

void TDovCanvas::PlotPolygon(int32_t nN, const TPointX* lpPoint) {
    if (nN <= 0 || !lpPoint)
        return;
    SetDiskHeader(BREL_POLYGON);
    if (FMemFlg) {
        THeader* h = AppendMemory(nullptr);
        auto* pl = static_cast<TPolyLine*>(BrelAllocMem(sizeof(TPolyLine)));
        h->lpData = pl;
        pl->lpPoint = static_cast<TPointX*>(BrelAllocArray(size_t(nN) + 1, sizeof(TPointX)));
        pl->nN = nN;
        ConvPoints(nN, lpPoint, pl->lpPoint);
        pl->lpPoint[nN] = pl->lpPoint[0];
    } else {
        TPointX* buf = ScratchPoints(nN);
        ConvPoints(nN, lpPoint, buf);
        WriteRecord(&nN, buf);
    }
}

void TDovCanvas::PlotPolyLine(const TMakePolyline& PolyObj) {
    if (PolyObj.Count() < 1)
        return;
    PlotPolyLine(PolyObj.Count(), PolyObj.Addr());
}

void TDovCanvas::PlotPolygon(const TMakePolyline& PolyObj) {
    if (PolyObj.Count() < 1)
        return;
    PlotPolygon(PolyObj.Count(), PolyObj.Addr());
}

void TDovCanvas::PlotPolyLineZ(int32_t nN, const TPointX* lpPoint) {
    TAllowZScope z(FAllowZ, DisableCalcH);
    PlotPolyLine(nN, lpPoint);
}

void TDovCanvas::PlotPolygonZ(int32_t nN, const TPointX* lpPoint) {
    TAllowZScope z(FAllowZ, DisableCalcH);
    PlotPolygon(nN, lpPoint);
}

void TDovCanvas::PlotPolyLineZ(const TMakePolyline& PolyObj) {
    if (PolyObj.Count() < 1)
        return;
    PlotPolyLineZ(PolyObj.Count(), PolyObj.Addr());
}

void TDovCanvas::PlotPolygonZ(const TMakePolyline& PolyObj) {
    int32_t n = PolyObj.Count();
    if (n < 1)
        return;
    if (n > 1 && PolyObj.GetPoint(n - 1) == PolyObj.GetPoint(0))
        --n;
    PlotPolygonZ(n, PolyObj.Addr());
}

void TDovCanvas::PlotNurbsCurve(int32_t nN, const TPointX* lpPoint) {
    if (nN <= 0 || !lpPoint)
        return;
    CheckMemoryNotSupported();
    TPointX* buf = ScratchPoints(nN);
    ConvPoints(nN, lpPoint, buf);
    uint8_t head[16];
    const int32_t order = 4;
    const double step = 0.05;
    std::memcpy(head, &order, 4);
    std::memcpy(head + 4, &step, 8);
    std::memcpy(head + 12, &nN, 4);
    SetDiskHeader(BREL_NURBS);
    WriteRecord(head, buf);
}

void TDovCanvas::PlotPolyLine2(const TPolyline2* lpPoly) {
    if (!lpPoly || lpPoly->nn <= 0)
        return;
    SetDiskHeader(BREL_POLYLINE2);
    if (FMemFlg) {
        TMemoryStream m;
        lpPoly->WriteStm(m);
        m.SetPosition(0);
        THeader* h = AppendMemory(nullptr);
        auto* r = static_cast<TPolyline2*>(BrelAllocMem(sizeof(TPolyline2)));
        h->lpData = r;
        r->ReadStm(m);
    } else
        WriteRecord(lpPoly, nullptr);
}

// ---------------------------------------------------------------------------
// Rasters, composite figures, inserted files

void TDovCanvas::PlotDib(const THeldBody* Dibz) {
    if (!Dibz)
        return;
    SetDiskHeader(BREL_DIBDATA);
    if (FMemFlg)
        AppendAsRead(*FlpPlot, DiskHeader, Dibz, nullptr);
    else
        WriteRecord(Dibz, nullptr);
}

void TDovCanvas::PlotSFig(const TSFigShapes* SFigShape) {
    CheckMemoryNotSupported();
    if (!SFigShape)
        return;
    SetDiskHeader(BREL_SFIGSHAPES);
    WriteRecord(SFigShape, nullptr);
}

void TDovCanvas::PlotInsertFile(const TBrelUCS& AUCS, const std::u16string& AFileName,
                                const TPointX& AFileOrg) {
    auto obj = std::make_unique<TBrelInsertFile>();
    obj->SetFileName(AFileName);
    obj->SetFileOrg(AFileOrg);
    TBrelUCS& u = obj->UCS();
    u.Assign(AUCS);
    // The placement in world coordinates: each axis converted as a point.
    auto conv = [&](const TPointX& q) { return ConvOCSToWCS(q.dX, q.dY, q.dZ); };
    const TPointX ins = conv(AUCS.InsPnt()), x = conv(AUCS.XAxis()), y = conv(AUCS.YAxis()),
                  z = conv(AUCS.ZAxis());
    u.SetInsPnt(ins);
    u.SetXAxis(x);
    u.SetYAxis(y);
    u.SetZAxis(z);
    SetDiskHeader(BREL_INSERTFILE);
    if (FMemFlg)
        AppendMemory(obj.release());
    else
        WriteRecord(obj.get(), nullptr);
}

// ---------------------------------------------------------------------------
// Axis lines and paper frames

void TDovCanvas::PlotAxisLine(int32_t nAttr1, int32_t nAttr2, int32_t nColor1, int32_t nColor2,
                              int32_t nTxtAttr, double dLen1, double dLen2, double dPitch, double dHeight,
                              std::span<const uint8_t> nPlotFlg) {
    TBrelAxisLine r;
    r.nAttr1 = nAttr1;
    r.nAttr2 = nAttr2;
    r.nColor1 = nColor1;
    r.nColor2 = nColor2;
    r.dLen1 = dLen1;
    r.dLen2 = dLen2;
    r.dPitch = dPitch;
    r.nTxtAttr = nTxtAttr;
    r.dHeight = dHeight;
    // Four flags; a shorter array gives 0 for the missing ones.
    uint8_t flags[4] = {0, 0, 0, 0};
    for (size_t i = 0; i < 4 && i < nPlotFlg.size(); ++i)
        flags[i] = nPlotFlg[i];
    std::memcpy(&r.Keta, flags, 4);
    SetDiskHeader(BREL_AXISLINE);
    if (FMemFlg) {
        THeader* h = AppendMemory(nullptr);
        h->lpData = NewRecord(r);
        h->UnknownRect = 1;
    } else
        WriteRecord(&r, nullptr);
}

namespace {
TPaperLine MakePaperLine(bool waku, bool paper, int32_t layer, int32_t outPen, int32_t inPen, int32_t color2,
                         int32_t color) {
    TPaperLine r{};
    r.OutPaperLine = TLineState{paper ? 1 : 0, layer, outPen, color2};
    r.InPaperLine = TLineState{waku ? 1 : 0, layer, inPen, color};
    return r;
}
} // namespace

void TDovCanvas::PlotPaperLine(bool nWakuFlg, bool nPaperFlg) {
    StorePaperLine(MakePaperLine(nWakuFlg, nPaperFlg, 0, 0, 0, Color2, Color));
}
void TDovCanvas::PlotPaperLineEx(bool nWakuFlg, bool nPaperFlg) {
    StorePaperLine(MakePaperLine(nWakuFlg, nPaperFlg, LayerNo(), LineNo, LineNo, Color2, Color));
}
void TDovCanvas::PlotPaperLineEx2(bool nWakuFlg, bool nPaperFlg) {
    StorePaperLine(MakePaperLine(nWakuFlg, nPaperFlg, LayerNo(), LineNo2, LineNo, Color2, Color));
}

void TDovCanvas::StorePaperLine(const TPaperLine& r) {
    if (FMemFlg) {
        if (FlpPlot)
            FlpPlot->PaperLine = r;
        return;
    }
    SetDiskHeader(BREL_PAPERLINE);
    WriteRecord(&r, nullptr);
}

// ---------------------------------------------------------------------------
// Line dimensions

void TDovCanvas::AddLineDim(int32_t kind, double dX1, double dY1, double dX2, double dY2, double dDimDist,
                            double TextHeight, const char* text) {
    const char* s = text ? text : "";
    TBrelLineDim r;
    r.nDimStyle = DimNo;
    r.nDirMode = kind;
    r.nStyle = static_cast<int32_t>(DimInvalidFlg);
    r.Line = TLine{dX1, dY1, 0, dX2, dY2, 0};
    r.nReserved = 0;
    r.dDimDist = dDimDist;
    r.dStyle = DimSlideAngle;
    r.dHeight = TextHeight;
    r.nStyles[0] = Color;
    r.nStyles[1] = TextLayerNo;
    r.nStyles[2] = DimText_Horz;
    r.nStyles[3] = DimText_Vert;
    SetDiskHeader(BREL_LINEDIM);
    if (FMemFlg) {
        THeader* h = AppendMemory(nullptr);
        r.lpStr = DupDrawingStr(s);
        h->lpData = NewRecord(r);
        h->UnknownRect = 1;
    } else {
        r.lpStr = const_cast<char*>(s);
        TByteDynArray head, data;
        r.MakeWriteData(head, data);
        r.lpStr = nullptr;
        WriteRecord(head.data(), data.data());
    }
}

#define KEL_LINEDIM_FAMILY(Name, Kind)                                                                       \
    void TDovCanvas::Name(double dX1, double dY1, double dX2, double dY2, double dDimDist,                   \
                          double TextHeight, const char* lpText) {                                           \
        AddLineDim(Kind, dX1, dY1, dX2, dY2, dDimDist, TextHeight, lpText);                                  \
    }                                                                                                        \
    void TDovCanvas::Name(double dX1, double dY1, double dX2, double dY2, double dDimDist,                   \
                          double TextHeight, const char16_t* lpText) {                                       \
        Name(dX1, dY1, dX2, dY2, dDimDist, TextHeight, CanvasAnsi(lpText).c_str());                          \
    }                                                                                                        \
    void TDovCanvas::Name(double dX1, double dY1, double dX2, double dY2, double dDimDist,                   \
                          double TextHeight, const AnsiString& lpText) {                                     \
        Name(dX1, dY1, dX2, dY2, dDimDist, TextHeight, lpText.c_str());                                      \
    }                                                                                                        \
    void TDovCanvas::Name(double dX1, double dY1, double dX2, double dY2, double dDimDist,                   \
                          double TextHeight, const std::u16string& lpText) {                                 \
        Name(dX1, dY1, dX2, dY2, dDimDist, TextHeight, lpText.c_str());                                      \
    }

KEL_LINEDIM_FAMILY(PlotLineDimension, 0)
KEL_LINEDIM_FAMILY(PlotLineDimension_Horz, 1)
KEL_LINEDIM_FAMILY(PlotLineDimension_Vert, 2)
#undef KEL_LINEDIM_FAMILY

// ---------------------------------------------------------------------------
// Solid fills

void TDovCanvas::PlotHatchSolid(const TMakePolyline& OutPoly) {
    SetDiskHeader(BREL_HATCHSOLID);
    const int32_t n = OutPoly.Count();
    if (FMemFlg) {
        THeader* h = AppendMemory(nullptr);
        auto* r = static_cast<THatchSolid*>(BrelAllocMem(sizeof(THatchSolid)));
        h->lpData = r;
        if (n > 0) {
            r->Outer.lpPoint = static_cast<TPointX*>(BrelAllocArray(size_t(n), sizeof(TPointX)));
            std::memcpy(r->Outer.lpPoint, OutPoly.Addr(), sizeof(TPointX) * size_t(n));
        }
        r->Outer.nN = n;
    } else {
        THatchSolid r;
        r.Outer.nN = n;
        r.Outer.lpPoint = const_cast<TPointX*>(OutPoly.Addr());
        try {
            WriteRecord(&r, nullptr);
        } catch (...) {
            r.Outer.lpPoint = nullptr;
            throw;
        }
        r.Outer.lpPoint = nullptr;
        r.Outer.nN = 0;
    }
}

} // namespace kel
