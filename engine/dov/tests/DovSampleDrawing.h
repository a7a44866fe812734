#pragma once
// A drawing with every table and a figure of most kinds, for the drawing
// file's tests, its fuzz target's seeds and its benchmark.
#include "engine/dov/BrelInsertFile.h"
#include "engine/dov/DovFile.h"
#include "engine/dov/DovRoute.h"
#include "engine/dov/tests/DovRecord.h"
#include "engine/roaddata/AraFile.h"
#include "engine/section/OfkData.h"

#include <cstdlib>
#include <cstring>

namespace kel::dovtest {

inline TBlock* AddBlock(TPlotCtl& p, int32_t no, const char* name) {
    TBlock* b = NewBlock();
    b->nBlock = no;
    std::strncpy(b->szName, name, sizeof b->szName - 1);
    b->SFigParam.ratio_x = b->SFigParam.ratio_y = 1;
    if (p.lpLastBlock)
        p.lpLastBlock->lpNext = b;
    else
        p.lpTopBlock = b;
    p.lpLastBlock = b;
    return b;
}

inline THeader* AppendFigure(TPlotCtl& p, int32_t blockNo, uint32_t type, void* data, uint16_t layer = 0) {
    THeader* h = AppendNewFigure(FindBlockByNo(&p, blockNo));
    h->nType = type;
    h->lpData = data;
    h->nLayer = layer;
    h->nAllowZ = 1;
    h->nColor = 3;
    return h;
}

inline TPolyLine* NewPolyLine(int32_t n, double base) {
    auto* pl = NewRecord<TPolyLine>();
    AllocPolyLine(*pl, n);
    for (int32_t i = 0; i < n; ++i)
        pl->lpPoint[i] = TPointX(base + i, base + 2 * i, 0.5 * i);
    return pl;
}

inline TText* NewText(const char* s) {
    auto* t = NewRecord<TText>();
    t->lpStr = BrelStrAlloc(AnsiString(s));
    t->nLen[0] = int16_t(std::strlen(s));
    t->dHeight = 2.5;
    t->dX = 7;
    return t;
}

// The width image of one block, one area, one component a side and one
// row of widths and slopes, read by the width records' own reader.
inline TTeskOFK* NewSampleOfk() {
    TMemoryStream m;
    auto i32 = [&](int32_t v) { m.WriteBuffer(&v, 4); };
    auto f64 = [&](double v) { m.WriteBuffer(&v, 8); };
    auto name = [&](const char* t, size_t n) {
        std::vector<char> b(n, 0);
        std::memcpy(b.data(), t, std::strlen(t));
        m.WriteBuffer(b.data(), int64_t(n));
    };
    i32(1); // blocks
    name("W1", 40);
    i32(1); // areas
    f64(0); // area station
    name("A1", 40);
    i32(1);         // width rows
    name("D1", 40); // master block
    f64(0.5);
    for (int side = 0; side < 2; ++side) {
        i32(1);
        i32(1); // kind
        name("C", 20);
        f64(3.25); // standard width
        f64(0);
    }
    f64(0); // row station
    i32(0); // Flg_S
    f64(0); // shift
    i32(1); // Flg_L, Flg_R
    i32(1);
    f64(3.5); // FK_L, FK_R
    f64(2.75);
    i32(3); // planned height
    i32(3);
    for (int k = 0; k < 32; ++k)
        m.WriteBuffer("\0", 1);
    i32(1); // slope rows
    f64(0);
    i32(0);
    i32(0);
    f64(-2);
    f64(-2);
    i32(0); // surface rows
    m.SetPosition(0);
    TTeskOFK* r = nullptr;
    TeskOFK_ReadStream(m, r, nullptr);
    return r;
}

// A route entry with an alignment of one straight element and a break, an
// offset line of one item and the widths above.
inline TSetRoute* NewSampleRoute(int32_t no) {
    TSetRoute* r = NewRouteEntry();
    r->nNo = no;
    TTeskSYU* syu = TeskSYU_New();
    std::strcpy(syu->comment, "R1");
    syu->esta = 100;
    syu->AXISNO = 9; // the plane coordinate system the reader gives a record without one
    syu->nn = 2;
    syu->data = static_cast<TTeskSYU_DATA*>(std::calloc(2, sizeof(TTeskSYU_DATA)));
    syu->data[0].curve = 1;
    syu->data[0].len = 100;
    syu->data[0].x2 = 100;
    syu->data[1].sta = 100;
    syu->data[1].x1 = 100;
    syu->data[1].curve = kSyuEndKind;
    syu->bnn = 1;
    syu->break_ = static_cast<TTeskSYU_BREAK*>(std::calloc(1, sizeof(TTeskSYU_BREAK)));
    std::strcpy(syu->break_[0].name, "B1");
    syu->break_[0].bsta1 = 50;
    syu->break_[0].bsta2 = 60;
    r->Syu = syu;
    auto* hei = static_cast<TTeskHEI*>(std::calloc(1, sizeof(TTeskHEI)));
    std::strcpy(hei->SystemName, "HEI");
    hei->hnn = 1;
    hei->Block = static_cast<TTeskHEI_BLOCK*>(std::calloc(1, sizeof(TTeskHEI_BLOCK)));
    std::strcpy(hei->Block[0].Comment, "L1");
    hei->Block[0].NN = 1;
    hei->Block[0].DATA = static_cast<TTeskHEI_DATA*>(std::calloc(1, sizeof(TTeskHEI_DATA)));
    hei->Block[0].DATA[0].lsta2 = 100;
    hei->Block[0].DATA[0].d1 = 3;
    hei->Block[0].DATA[0].d2 = 3;
    r->Hei = hei;
    r->OFK = NewSampleOfk();
    return r;
}

// Block 3 "B3" with a line on the TIN layer, a polyline and a text; block
// 0 with a point and a circle; view 4; the default tables. With rich, a
// block 5 with the further kinds and entries in every other table.
inline void BuildSampleDrawing(TPlotCtl& p, bool rich) {
    InitDrawingDefaults(&p);
    std::strcpy(p.lpTitle, "title");
    AddBlock(p, 3, "B3");
    auto* v = NewRecord<TSetViewAngle>();
    v->nNo = 4;
    std::strcpy(v->AngleName, "view4");
    v->PaperSize.nWidth = 297;
    v->PaperSize.nHeight = 210;
    v->nScale = 500;
    v->dOrgX = 12.5;
    p.lpViewAngle[4] = v;
    p.lpViewAngle[0] = v;
    auto* pt = NewRecord<TPointX>();
    *pt = TPointX(1, 2, 3);
    AppendFigure(p, 0, BREL_POINT, pt);
    auto* ln = NewRecord<TLine>();
    ln->dX2 = 10;
    AppendFigure(p, 3, BREL_LINE, ln, LU_TIN);
    AppendFigure(p, 3, BREL_POLYLINE, NewPolyLine(3, 0));
    AppendFigure(p, 3, BREL_TEXT, NewText("abc"));
    auto* c = NewRecord<TCircle>();
    c->dR = 5;
    c->dS2 = 6.25;
    AppendFigure(p, 0, BREL_CIRCLE, c);
    if (!rich)
        return;
    AddBlock(p, 5, "B5")->nClpMode = 1;
    AppendFigure(p, 5, BREL_POLYGON, NewPolyLine(4, 1));
    auto* rect = NewRecord<TRectX>();
    rect->dX2 = 3;
    AppendFigure(p, 5, BREL_RECT, rect);
    auto* l2 = NewRecord<TBrelLine2>();
    l2->nMode = 1;
    AppendFigure(p, 5, BREL_LINE2, l2);
    auto* lo = NewRecord<TBrelLineOffset>();
    lo->dLen1 = 2;
    AppendFigure(p, 5, BREL_LINEOFFSET, lo);
    auto* ld = NewRecord<TBrelLineDim>();
    ld->lpStr = BrelStrAlloc(AnsiString("12.5"));
    ld->dDimDist = 3;
    AppendFigure(p, 5, BREL_LINEDIM, ld);
    auto* ax = NewRecord<TBrelAxisLine>();
    ax->dPitch = 100;
    AppendFigure(p, 5, BREL_AXISLINE, ax);
    auto* orv = NewRecord<TOrvLine2R>();
    orv->dSta2 = 50;
    orv->dR1 = 120;
    AppendFigure(p, 5, BREL_ORVLINE2R, orv);
    auto* route = NewRecord<TBrelRoute>();
    route->nKNo = 9; // the route entry of the drawing
    route->nKind = 0;
    route->dSta2 = 100;
    route->dArWidth = 1.25;
    route->dArLeaderLen = 3.75;
    AppendFigure(p, 5, BREL_ROUTE, route);
    auto* rd = NewRecord<TRouteDim>();
    rd->szStr1 = BrelStrAlloc(AnsiString("No.1"));
    rd->szStr2 = BrelStrAlloc(AnsiString("+5.0"));
    rd->RRInfo.FdArWidth = 1.5;
    rd->RRInfo.FdArLeaderLen = 4.5;
    AppendFigure(p, 5, BREL_ROUTEDIM, rd);
    auto* pd = NewRecord<TBrelParaDim>();
    pd->Param[0] = 2;
    for (int i = 0; i < 4; ++i)
        pd->lpStr[i] = BrelStrAlloc(AnsiString(i == 0 ? "para" : "x"));
    AppendFigure(p, 5, BREL_PARADIM, pd);
    auto* dn = NewRecord<TBrelDanmen>();
    dn->nOne = 1;
    std::strcpy(dn->szName, "No.3");
    dn->bArrow = 1;
    AppendFigure(p, 5, BREL_DANMEN, dn);
    auto* pc = NewRecord<TBrelPointCloud>();
    pc->nN = 3;
    pc->lpPoint = static_cast<TPointXColor*>(BrelAllocMem(3 * sizeof(TPointXColor)));
    for (int i = 0; i < 3; ++i) {
        pc->lpPoint[i].Pnt = TPointX(i, i, i);
        pc->lpPoint[i].bPlot = true;
        pc->lpPoint[i].nAllowZ = 2;
    }
    AppendFigure(p, 5, BREL_POINTCLOUD, pc);
    auto* el = NewRecord<TEllipse>();
    el->dR1 = 4;
    el->dR2 = 2;
    AppendFigure(p, 5, BREL_ELLIPSE, el);
    auto* hs = NewRecord<THatchSolid>();
    TPolyLine* outer = NewPolyLine(3, 4);
    hs->Outer = *outer;
    BrelFreeMem(outer);
    AppendFigure(p, 5, BREL_HATCHSOLID, hs);
    auto* dib = static_cast<TDibData*>(BrelAllocMem(sizeof(TDibData)));
    dib->Dibz = NewHeldBody("raster-bytes", 12);
    AppendFigure(p, 5, BREL_DIBDATA, dib);
    // A composite figure of a line and a placement of another figure.
    auto* sfig = new TSFigShapes(AnsiString("sfig"), 2);
    const TLine_Struct sxfLine{0, 7, 1, 1, 0, 0, 10, 5};
    sfig->AddShape("LINE", &sxfLine, nullptr);
    TSfigloc_Struct place{};
    place.layer = -1;
    SetSxfText(place.name, "part");
    place.ratio_x = place.ratio_y = 1;
    sfig->AddShape("SFIG_LOCATE", &place, nullptr);
    AppendFigure(p, 5, BREL_SFIGSHAPES, sfig);
    // An embedded drawing and one named by its file (not loaded here).
    auto* embedded = new TBrelInsertFile();
    TPlotCtl* inner = NewPlotCtl();
    BuildSampleDrawing(*inner, false);
    embedded->SetlpPlot(inner);
    TMemoryStream copy;
    embedded->SaveToStream(copy); // owned from here on: read back below
    copy.SetPosition(0);
    embedded->LoadFromStream(copy);
    DeletePlotCtl(inner);
    embedded->SetFileOrg(TPointX(1, 2, 0));
    AppendFigure(p, 5, BREL_INSERTFILE, embedded);
    auto* named = new TBrelInsertFile();
    named->SetFileName(u"other.dov");
    AppendFigure(p, 5, BREL_INSERTFILE, named);
    auto* pts = NewRecord<TSetPoint>();
    pts->nNo = 2;
    std::strcpy(pts->szName, "P2");
    p.lpPoint[2] = pts;
    auto* ar = NewRecord<TSetArrow>();
    ar->nNo = 1;
    ar->Arrow.FdWidth = 2.5;
    ar->Arrow.lFlg = 2;
    p.lpArrow[1] = ar;
    auto* ds = NewRecord<TSetDStyle>();
    ds->nNo = 3;
    ds->dExtLen = 2;
    p.lpDStyle[3] = ds;
    auto* ha = NewRecord<TSetHata>();
    ha->nNo = 4;
    p.lpHataInfo[4] = ha;
    auto* da = NewRecord<TSetDan>();
    da->nNo = 6;
    p.lpDanInfo[6] = da;
    auto* ly = NewRecord<TSetLayer>();
    ly->nNo = 77;
    std::strcpy(ly->szName, "L77");
    ly->nColor = 5;
    ly->bVisible = -1;
    p.lpLayer[77] = ly;
    p.lpRoute[9] = NewSampleRoute(9);
    p.PaperLine.InPaperLine.nColorNo = 3;
}

} // namespace kel::dovtest
