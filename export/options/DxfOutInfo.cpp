#include "export/options/DxfOutInfo.h"

#include "core/values/ToleranceMath.h"
#include "export/options/EngineLink.h"
#include "platform/mathul/Mathul.h"
#include "platform/sys/CBoundary.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <utility>

namespace kel {

namespace {

constexpr double kPi = std::numbers::pi;

// The point At along direction Dir from (X0, Y0) and Across to its right,
// in the axis mode of the math library.
void Gbl(int32_t mode, double x0, double y0, double dir, double along, double across, double& x, double& y) {
    x = x0;
    y = y0;
    nubXY2Gbld(mode, x0, y0, dir, along, across, &x, &y);
}

void SetXY(TPointX& p, double x, double y) noexcept {
    p.dX = x;
    p.dY = y;
}

TPointX* NewCorners() {
    auto* p = static_cast<TPointX*>(std::calloc(4, sizeof(TPointX)));
    if (!p)
        throw std::bad_alloc();
    return p;
}

void RectCorners(const TDRect& r, TPointX* c) noexcept {
    SetXY(c[0], r[0].dX, r[0].dY);
    SetXY(c[1], r[1].dX, r[0].dY);
    SetXY(c[2], r[1].dX, r[1].dY);
    SetXY(c[3], r[0].dX, r[1].dY);
}

void SetAngle(TDxfOutInfo& g, double a) noexcept {
    g.dAngle = a;
    g.dCos = std::cos(a);
    g.dSin = std::sin(a);
}

// Sheet and placed blocks turn the rotation round: a rotated output draws
// them unrotated and the other way round.
void FlipRotation(TDxfOutInfo& g, const TDxfOutInfo& f, bool negate) noexcept {
    if (f.AngleFlg != 0) {
        g.AngleFlg = 0;
        SetAngle(g, 0);
    } else {
        g.AngleFlg = 1;
        SetAngle(g, negate ? -f.dAngle : f.dAngle);
    }
}

} // namespace

void TDxfOutInfo::AdjustSubClip(const TBlock& block) noexcept {
    if (block.EmptyClipRect())
        FreeSubClip(*this);
}

bool SameSheetFrames(const TDxfOutInfo& F) noexcept {
    // Copied out of the packed record, corner by corner.
    TPointX clip[4], field[4];
    std::memcpy(clip, reinterpret_cast<const char*>(&F) + offsetof(TDxfOutInfo, ClipRect), sizeof clip);
    std::memcpy(field, reinterpret_cast<const char*>(&F) + offsetof(TDxfOutInfo, FieldRect), sizeof field);
    for (int i = 0; i < 4; ++i)
        if (clip[i].dX != field[i].dX || clip[i].dY != field[i].dY)
            return false;
    return true;
}

TDxfOutInfo ZeroDxfOutInfo() noexcept {
    TDxfOutInfo f;
    std::memset(static_cast<void*>(&f), 0, sizeof f);
    return f;
}

void FreeSubClip(TDxfOutInfo& f) noexcept {
    std::free(f.SubClip);
    f.SubClip = nullptr;
}

// ---------------------------------------------------------------------------
// Coordinates

void FieldXY(const TDxfOutInfo* F, double X, double Y, double& OX, double& OY) noexcept {
    if (!F) {
        OX = X;
        OY = Y;
        return;
    }
    if (F->AngleFlg == 0 && F->MoveFlg == 0 && F->lBlkScale == 0) {
        OX = X;
        OY = F->RevY != 0 ? 2 * F->dCy - Y : Y;
        return;
    }
    double x, y;
    if (F->lBlkScale != 0) {
        x = X - F->dBlkX0;
        y = Y - F->dBlkY0;
        if (F->lBlkScale != F->lScale) {
            const double k = double(F->lScale) / double(F->lBlkScale);
            x *= k;
            y *= k;
        }
        if (F->RevY != 0)
            y = -y;
        if (F->dBlkAngle != 0) {
            const double rx = x * F->dBlkCos - y * F->dBlkSin, ry = x * F->dBlkSin + y * F->dBlkCos;
            x = rx;
            y = ry;
        }
        x += F->dXm;
        y += F->dYm;
    } else {
        x = X - F->dCx;
        y = F->RevY != 0 ? -(Y - F->dCy) : Y - F->dCy;
    }
    if (F->AngleFlg != 0) {
        const double rx = x * F->dCos - y * F->dSin, ry = x * F->dSin + y * F->dCos;
        x = rx;
        y = ry;
    }
    if (F->MoveFlg != 0) {
        OX = x;
        OY = y;
    } else {
        OX = x + F->dCx;
        OY = y + F->dCy;
    }
}

void FieldSwapXY(const TDxfOutInfo* F, double& X, double& Y) noexcept {
    if (F && F->bSurvey > 1)
        std::swap(X, Y);
}

void FieldTransformXY(const TDxfOutInfo* F, double X, double Y, double& OX, double& OY) noexcept {
    FieldXY(F, X, Y, OX, OY);
    FieldSwapXY(F, OX, OY);
}

double FieldUnitFactor(const TDxfOutInfo* F) noexcept {
    return F && F->UnitFlg != 0 ? 1000.0 : 1.0;
}

double FieldUnitLength(const TDxfOutInfo* F, double L) noexcept {
    return F && F->UnitFlg != 0 ? L * 1000.0 : L;
}

TPointX FieldPoint(const TDxfOutInfo* F, double X, double Y) noexcept {
    double x, y;
    FieldTransformXY(F, X, Y, x, y);
    return TPointX(FieldUnitLength(F, x), FieldUnitLength(F, y), 0);
}

TPointX FieldPoint3(const TDxfOutInfo* F, double X, double Y, double Z) noexcept {
    TPointX p = FieldPoint(F, X, Y);
    p.dZ = FieldUnitLength(F, Z);
    return p;
}

TPointX FieldPointX(const TDxfOutInfo* F, const TPointX& P) noexcept {
    return FieldPoint3(F, P.dX, P.dY, P.dZ);
}

void FieldInverseXY(const TDxfOutInfo* F, double OX, double OY, double& X, double& Y) noexcept {
    if (!F) {
        X = OX;
        Y = OY;
        return;
    }
    if (F->AngleFlg == 0 && F->MoveFlg == 0 && F->lBlkScale == 0) {
        X = OX;
        Y = F->RevY != 0 ? 2 * F->dCy - OY : OY;
        return;
    }
    double x = OX, y = OY;
    if (F->MoveFlg == 0) {
        x -= F->dCx;
        y -= F->dCy;
    }
    if (F->AngleFlg != 0) {
        const double rx = x * F->dCos + y * F->dSin, ry = -x * F->dSin + y * F->dCos;
        x = rx;
        y = ry;
    }
    if (F->lBlkScale != 0) {
        x -= F->dXm;
        y -= F->dYm;
        if (F->dBlkAngle != 0) {
            const double rx = x * F->dBlkCos + y * F->dBlkSin, ry = -x * F->dBlkSin + y * F->dBlkCos;
            x = rx;
            y = ry;
        }
        if (F->RevY != 0)
            y = -y;
        if (F->lBlkScale != F->lScale) {
            const double k = double(F->lScale) / double(F->lBlkScale);
            x /= k;
            y /= k;
        }
        X = x + F->dBlkX0;
        Y = y + F->dBlkY0;
    } else {
        if (F->RevY != 0)
            y = -y;
        X = x + F->dCx;
        Y = y + F->dCy;
    }
}

// ---------------------------------------------------------------------------
// Angles

double FieldOutAngle(const TDxfOutInfo* F, double A) noexcept {
    return F && F->bSurvey != 0 ? NormalizeRad(kPi / 2 - A) : NormalizeRad(A);
}

void FieldAngle(const TDxfOutInfo* F, double A, double& R, double& V) noexcept {
    if (!F) {
        R = V = A;
        return;
    }
    R = A + (F->AngleFlg != 0 ? F->dAngle : 0.0) + F->dBlkAngle;
    V = A + F->dAngle + F->dBlkAngle;
}

void FieldTextAngle(const TDxfOutInfo* F, double A, double& R, double& V) noexcept {
    if (F && F->RevY != 0) {
        R = 2 * kPi - A + (F->AngleFlg != 0 ? F->dAngle : 0.0);
        V = 2 * kPi - A + F->dAngle;
    } else {
        FieldAngle(F, A, R, V);
    }
    R = NormalizeRad(R);
    V = NormalizeRad(V);
}

void FieldDimAngle(const TDxfOutInfo* F, double A, double& R, double& V) noexcept {
    if (F && F->RevY != 0) {
        R = F->AngleFlg != 0 ? 2 * kPi - A : 2 * kPi - A - F->dAngle;
        V = A;
    } else {
        FieldAngle(F, A, R, V);
    }
    R = NormalizeRad(R);
    V = NormalizeRad(V);
}

// ---------------------------------------------------------------------------
// Sizes

namespace {
bool Placed(const TBlock* B) noexcept {
    return B && B->nSpMode != 0;
}
int32_t RevY(const TDxfOutInfo* F) noexcept {
    return F ? F->RevY : 0;
}
double ViewScale(const TDxfOutInfo* F) noexcept {
    return F ? double(F->lScale) : 1000.0;
}
} // namespace

double FieldFigureScale(const TDxfOutInfo* F, const TBlock* B) noexcept {
    if (Placed(B))
        return B->SpInfo.SpScale / 1000.0;
    if (RevY(F) != 0)
        return 1.0;
    return ViewScale(F) / 1000.0;
}

double FieldPaperLength(const TDxfOutInfo* F, const TBlock* B, double L) noexcept {
    if (Placed(B))
        return L * B->SpInfo.SpScale / 1000.0;
    if (RevY(F) != 0)
        return L;
    return L * ViewScale(F) / 1000.0;
}

double FieldLength(const TDxfOutInfo* F, const TBlock* B, double L) noexcept {
    if (Placed(B)) {
        if (B->SpInfo.SpScale > 0 && F && F->lBlkScale != 0)
            return L * double(F->lScale) / double(F->lBlkScale);
        return L;
    }
    if (RevY(F) == 1)
        return L * ViewScale(F) / 1000.0;
    return L;
}

double FieldLength2(const TDxfOutInfo* F, const TBlock* B, double L) noexcept {
    if (Placed(B)) {
        if (B->SpInfo.SpScale > 0)
            return L * ViewScale(F) / double(B->SpInfo.SpScale);
        return L;
    }
    if (B && RevY(F) == 1)
        return L * ViewScale(F) / 1000.0;
    return L;
}

double FieldCircleRadius(const TDxfOutInfo* F, const TBlock* B, const TCircle& C) noexcept {
    double k;
    if (Placed(B))
        k = (F ? double(F->lBlkScale) : 1000.0) / 1000.0;
    else if (RevY(F) != 0)
        k = 1.0;
    else
        k = ViewScale(F) / 1000.0;
    switch (C.nMode & 0xFFFF) {
    case 2:
    case 3:
        return C.dR * k;
    case 4:
    case 5:
        return C.dR * EngineScreenMMPerPixel() * k;
    default:
        return C.dR;
    }
}

double FieldLineWidth(const TDxfOutInfo* F, const TBlock* B, const TSetLine& S) noexcept {
    if ((S.LWMode & 0x400) != 0 || (S.LWMode & 0x100) != 0) {
        const double d = (S.LWMode & 0x400) != 0 ? 100.0 : 10.0;
        return FieldPaperLength(F, B, S.LineWeight / d);
    }
    return S.LineWeight >= 2 ? double(S.LineWeight) : 0.0;
}

// ---------------------------------------------------------------------------
// Block fields

void PlacedDrawableArea(int32_t a, const TBlockSpInfo& S, const TDiskSetPaper& P, TPointX* C) {
    const double k = S.SpScale / 1000.0;
    const double dir = -S.dSpAngle;
    double x, y;
    if (a == 2) {
        double m, l;
        if (P.nDirect == 1) {
            m = P.nWidth - P.nTop - P.nBottom;
            l = P.nHeight - P.nLeft - P.nRight;
        } else {
            m = P.nHeight - P.nTop - P.nBottom;
            l = P.nWidth - P.nLeft - P.nRight;
        }
        Gbl(a, S.dSpX0, S.dSpY0, dir, (S.dSpY - P.nTop) * k, -(S.dSpX - P.nLeft) * k, x, y);
        SetXY(C[0], x, y);
        Gbl(a, C[0].dX, C[0].dY, dir, 0, l * k, x, y);
        SetXY(C[1], x, y);
        Gbl(a, C[1].dX, C[1].dY, dir, -m * k, 0, x, y);
        SetXY(C[2], x, y);
        Gbl(a, C[2].dX, C[2].dY, dir, 0, -l * k, x, y);
        SetXY(C[3], x, y);
    } else {
        double m, l;
        if (a == 0 && P.nDirect == 0) {
            m = P.nWidth - P.nLeft - P.nRight;
            l = P.nHeight - P.nTop - P.nBottom;
        } else {
            m = P.nHeight - P.nLeft - P.nRight;
            l = P.nWidth - P.nTop - P.nBottom;
        }
        Gbl(a, S.dSpX0, S.dSpY0, dir, -(S.dSpX - P.nLeft) * k, -(S.dSpY - P.nTop) * k, x, y);
        SetXY(C[3], x, y);
        Gbl(a, C[3].dX, C[3].dY, dir, m * k, 0, x, y);
        SetXY(C[2], x, y);
        Gbl(a, C[2].dX, C[2].dY, dir, 0, l * k, x, y);
        SetXY(C[1], x, y);
        Gbl(a, C[1].dX, C[1].dY, dir, -m * k, 0, x, y);
        SetXY(C[0], x, y);
    }
}

namespace {

// A rectangle's first and second corners as x1, y1, x2, y2.
std::array<double, 4> RectBounds(const TDRect& r) noexcept {
    return {r[0].dX, r[0].dY, r[1].dX, r[1].dY};
}

// The paper's width and height as the sheet lies.
double SheetWidth(const TDiskSetPaper& P) noexcept {
    return P.nDirect != 0 ? P.nHeight : P.nWidth;
}
double SheetHeight(const TDiskSetPaper& P) noexcept {
    return P.nDirect != 0 ? P.nWidth : P.nHeight;
}

// An unplaced block drawn on the sheet: sheet millimetres from the drawable
// area's corner, clipped to that area (and to the block's rectangle).
void SheetBlockField(const TSetViewAngle& V, const TBlock& B, const TDxfOutInfo& F, TDxfOutInfo& G) {
    const TDiskSetPaper& P = V.PaperSize;
    const double W = SheetWidth(P), H = SheetHeight(P);
    const TDRect& r = B.dClpRect;
    const auto [x1, y1, x2, y2] = RectBounds(r);
    G.bSurvey = 0;
    G.RevY = 1;
    G.lScale = V.nScale;
    G.lBlkScale = 1000;
    G.dBlkX0 = G.dBlkY0 = G.dBlkAngle = 0;
    G.dBlkCos = 1;
    G.dBlkSin = 0;
    G.dCx = F.dCy;
    G.dCy = F.dCx;
    G.FieldFlg = 0;
    FlipRotation(G, F, false);
    const double w = W - P.nLeft - P.nRight, h = H - P.nTop - P.nBottom;
    for (auto& c : G.ClipRect)
        c = TPointX(0, 0, 0);
    SetXY(G.ClipRect[1], w, 0);
    SetXY(G.ClipRect[2], w, h);
    SetXY(G.ClipRect[3], 0, h);
    if (B.nClpMode == 1) {
        // The rectangle in sheet millimetres from the sheet's corner;
        // the block's figures are measured from the drawable area's.
        G.SubClip = NewCorners();
        SetXY(G.SubClip[0], x1 - P.nLeft, y1 - P.nBottom);
        SetXY(G.SubClip[1], x2 - P.nLeft, y1 - P.nBottom);
        SetXY(G.SubClip[2], x2 - P.nLeft, y2 - P.nBottom);
        SetXY(G.SubClip[3], x1 - P.nLeft, y2 - P.nBottom);
    } else if (B.nClpMode == 2) {
        G.SubClip = NewCorners();
        RectCorners(r, G.SubClip);
    }
}

// An unplaced block in the model: the view's scale, clipped to the block's
// rectangle in the model or on the sheet.
void ModelBlockField(const TSetViewAngle& V, const TBlock& B, const TDxfOutInfo& F, TDxfOutInfo& G) {
    const TDiskSetPaper& P = V.PaperSize;
    const double H = SheetHeight(P);
    const TDRect& r = B.dClpRect;
    const auto [x1, y1, x2, y2] = RectBounds(r);
    G.RevY = 0;
    G.lScale = V.nScale;
    G.lBlkScale = 0;
    G.dBlkAngle = G.dBlkX0 = G.dBlkY0 = 0;
    G.dBlkCos = 1;
    G.dBlkSin = 0;
    if (B.nClpMode == 1) {
        G.SubClip = NewCorners();
        RectCorners(r, G.SubClip);
    } else if (B.nClpMode == 2) {
        const double m = V.nScale / 1000.0;
        const int32_t a = F.bSurvey;
        const double dir = -V.dAngle;
        TPointX* c = G.SubClip = NewCorners();
        double x, y;
        Gbl(a, V.dX, V.dY, dir, (P.nBottom - V.dOrgY + H - P.nTop - P.nBottom - y2) * m,
            (P.nLeft - V.dOrgX + x1) * m, x, y);
        SetXY(c[0], x, y);
        Gbl(a, c[0].dX, c[0].dY, dir, (y2 - y1) * m, 0, x, y);
        SetXY(c[1], x, y);
        Gbl(a, c[1].dX, c[1].dY, dir, 0, (x2 - x1) * m, x, y);
        SetXY(c[2], x, y);
        Gbl(a, c[2].dX, c[2].dY, dir, -(y2 - y1) * m, 0, x, y);
        SetXY(c[3], x, y);
    }
}

// A placed block: its placement's scale and rotation, clipped to
// its drawable area (and to the block's rectangle).
void PlacedBlockField(const TSetViewAngle& V, const TBlock& B, const TDxfOutInfo& F, TDxfOutInfo& G) {
    const TDiskSetPaper& P = V.PaperSize;
    const double W = SheetWidth(P), H = SheetHeight(P);
    const TDRect& r = B.dClpRect;
    const auto [x1, y1, x2, y2] = RectBounds(r);
    const TBlockSpInfo& S = B.SpInfo;
    const bool sheet = B.nPlotMode != 0;
    G.RevY = 0;
    G.lScale = V.nScale;
    G.lBlkScale = S.SpScale;
    G.dBlkAngle = S.dSpAngle;
    G.dBlkCos = std::cos(S.dSpAngle);
    G.dBlkSin = std::sin(S.dSpAngle);
    G.dBlkX0 = S.dSpX0;
    G.dBlkY0 = S.dSpY0;
    G.FieldFlg = 0;
    if (sheet) {
        G.bSurvey = 0;
        G.dCx = F.dCy;
        G.dCy = F.dCx;
        FlipRotation(G, F, false);
    } else {
        G.bSurvey = 2;
        FlipRotation(G, F, true);
    }
    PlacedDrawableArea(G.bSurvey, S, P, G.ClipRect);
    if (B.nClpMode == 1) {
        G.SubClip = NewCorners();
        RectCorners(r, G.SubClip);
    } else if (B.nClpMode == 2) {
        TDiskSetPaper Q = P;
        Q.nLeft = x1;
        Q.nTop = y1;
        Q.nRight = W - x2;
        Q.nBottom = H - y2;
        G.SubClip = NewCorners();
        PlacedDrawableArea(sheet ? 0 : 2, S, Q, G.SubClip);
    }
}

// Where a placed block's origin goes, by the record's origin flag.
void PlacedBlockOrigin(const TSetViewAngle& V, const TBlockSpInfo& S, TDxfOutInfo& G) {
    const TDiskSetPaper& P = V.PaperSize;
    const double H = SheetHeight(P);
    const double o = V.nScale / 1000.0;
    if (G.OrgFlg == 0) {
        G.dXm = (S.dSpX - V.dOrgX) * o;
        G.dYm = (H - V.dOrgY - S.dSpY) * o;
    } else {
        G.MoveFlg = 1;
        if (G.OrgFlg == 1) {
            G.dCx = V.dX;
            G.dCy = V.dY;
            G.dXm = (S.dSpX - V.dOrgX) * o;
            G.dYm = (H - V.dOrgY - S.dSpY) * o;
        } else {
            double h, l;
            if ((P.nDirect == 0 && G.bSurvey == 0) || (P.nDirect == 1 && G.bSurvey == 2)) {
                h = P.nHeight;
                l = P.nWidth;
            } else {
                h = P.nWidth;
                l = P.nHeight;
            }
            const double W2 = SheetWidth(P);
            switch (G.OrgFlg & 0xF0) {
            case 0x10:
                G.dXm = S.dSpX;
                l = -V.dOrgX;
                break;
            case 0x30:
                G.dXm = -(W2 - S.dSpX);
                l = l - V.dOrgX;
                break;
            default:
                G.dXm = S.dSpX - (W2 - P.nLeft - P.nRight) / 2 - P.nLeft;
                l = -V.dOrgX;
                break;
            }
            switch (G.OrgFlg & 0xF00) {
            case 0x100:
                G.dYm = -S.dSpY;
                h = h - V.dOrgY;
                break;
            case 0x300:
                G.dYm = H - S.dSpY;
                h = -V.dOrgY;
                break;
            default:
                G.dYm = -S.dSpY + (H - P.nTop - P.nBottom) / 2 + P.nTop;
                h = h - V.dOrgY;
                break;
            }
            G.dXm *= o;
            G.dYm *= o;
            Gbl(G.bSurvey, V.dX, V.dY, -V.dAngle, h * o, l * o, G.dCx, G.dCy);
        }
    }
    if (G.bSurvey == 2)
        std::swap(G.dXm, G.dYm);
}

} // namespace

void MakeBlockFieldAlign(const TSetViewAngle& V, const TBlock& B, const TDxfOutInfo& F, TDxfOutInfo& G) {
    FreeSubClip(G);
    // Stands in for the caller's record: the copy never shares its corners.
    G = F;
    G.SubClip = nullptr;
    if (B.nSpMode == 0) {
        if (B.nPlotMode != 0)
            SheetBlockField(V, B, F, G);
        else
            ModelBlockField(V, B, F, G);
        G.AdjustSubClip(B);
        return;
    }
    PlacedBlockField(V, B, F, G);
    G.AdjustSubClip(B);
    PlacedBlockOrigin(V, B.SpInfo, G);
}

// ---------------------------------------------------------------------------
// Sheet field

bool PlotCtlToFieldAlign(const TPlotCtl* Plot, int32_t bSurvey, int32_t OrgFlg, int32_t ClipFlg,
                         int32_t AngleFlg, int32_t ArcFlg, TDxfOutInfo* Info) {
    if (!Plot || !Info || !Plot->lpViewAngle[0])
        return false;
    const TSetViewAngle& V = *Plot->lpViewAngle[0];
    const TDiskSetPaper& P = V.PaperSize;
    const double k = V.nScale / 1000.0;
    const double dir = -V.dAngle;
    TDxfOutInfo& f = *Info;
    f = ZeroDxfOutInfo();
    f.OrgFlg = OrgFlg;
    f.bSurvey = bSurvey;
    double g, h;
    if ((P.nDirect == 0 && bSurvey == 0) || (P.nDirect == 1 && bSurvey == 2)) {
        g = P.nWidth;
        h = P.nHeight;
    } else {
        g = P.nHeight;
        h = P.nWidth;
    }
    const double Wd = P.nDirect != 0 ? P.nHeight : P.nWidth;
    const double Hd = P.nDirect != 0 ? P.nWidth : P.nHeight;
    if (OrgFlg == 0 || OrgFlg == 1) {
        f.MoveFlg = OrgFlg;
        f.dCx = V.dX;
        f.dCy = V.dY;
        f.dXm = (P.nLeft - V.dOrgX) * k;
        f.dYm = (Hd - V.dOrgY - P.nTop) * k;
    } else {
        f.MoveFlg = 1;
        double m, o;
        switch (OrgFlg & 0xF0) {
        case 0x10:
            m = -V.dOrgX;
            f.dXm = P.nLeft;
            break;
        case 0x30:
            m = g - V.dOrgX;
            f.dXm = -(Wd - P.nLeft);
            break;
        default:
            m = (Wd - P.nLeft - P.nRight) / 2 + P.nLeft - V.dOrgX;
            f.dXm = P.nLeft - V.dOrgX;
            break;
        }
        switch (OrgFlg & 0xF00) {
        case 0x100:
            o = h - V.dOrgY;
            f.dYm = -P.nTop;
            break;
        case 0x300:
            o = -V.dOrgY;
            f.dYm = Hd - P.nTop;
            break;
        default:
            o = (Hd - P.nTop - P.nBottom) / 2 + P.nBottom - V.dOrgY;
            f.dYm = Hd - V.dOrgY - P.nTop;
            break;
        }
        f.dXm *= k;
        f.dYm *= k;
        Gbl(bSurvey, V.dX, V.dY, dir, o * k, m * k, f.dCx, f.dCy);
    }
    f.FieldFlg = 1;
    double x, y;
    Gbl(bSurvey, V.dX, V.dY, dir, -V.dOrgY * k, -V.dOrgX * k, x, y);
    f.FieldRect[0] = TPointX(x, y, 0);
    Gbl(bSurvey, x, y, dir, g * k, 0, x, y);
    f.FieldRect[1] = TPointX(x, y, 0);
    Gbl(bSurvey, x, y, dir, 0, h * k, x, y);
    f.FieldRect[2] = TPointX(x, y, 0);
    Gbl(bSurvey, x, y, dir, -g * k, 0, x, y);
    f.FieldRect[3] = TPointX(x, y, 0);
    f.AngleFlg = AngleFlg;
    SetAngle(f, V.dAngle);
    f.ClipFlg = ClipFlg;
    double a1, a2, c1, c2;
    if (bSurvey == 2) {
        a1 = P.nTop;
        a2 = P.nBottom;
        c1 = P.nLeft;
        c2 = P.nRight;
    } else {
        a1 = P.nLeft;
        a2 = P.nRight;
        c1 = P.nTop;
        c2 = P.nBottom;
    }
    Gbl(bSurvey, V.dX, V.dY, dir, (P.nBottom - V.dOrgY) * k, (P.nLeft - V.dOrgX) * k, x, y);
    f.ClipRect[0] = TPointX(x, y, 0);
    Gbl(bSurvey, x, y, dir, (g - a1 - a2) * k, 0, x, y);
    f.ClipRect[1] = TPointX(x, y, 0);
    Gbl(bSurvey, x, y, dir, 0, (h - c1 - c2) * k, x, y);
    f.ClipRect[2] = TPointX(x, y, 0);
    Gbl(bSurvey, x, y, dir, -(g - a1 - a2) * k, 0, x, y);
    f.ClipRect[3] = TPointX(x, y, 0);
    f.ArcFlg = ArcFlg;
    f.RevY = 0;
    f.lScale = V.nScale;
    f.lBlkScale = 0;
    f.dBlkAngle = 0;
    f.dBlkCos = 1.0;
    f.dBlkSin = 0;
    return true;
}

} // namespace kel

extern "C" KEL_EXPORT int32_t PlotCtlToFieldAlign(kel::TPlotCtl* lpPlot, int32_t bSurvey, int32_t OrgFlg,
                                                  int32_t ClipFlg, int32_t AngleFlg, int32_t ArcFlg,
                                                  kel::TDxfOutInfo* Info) {
    return kel::CBoundary(int32_t(0), [&] {
        return kel::PlotCtlToFieldAlign(lpPlot, bSurvey, OrgFlg, ClipFlg, AngleFlg, ArcFlg, Info) ? -1 : 0;
    });
}
