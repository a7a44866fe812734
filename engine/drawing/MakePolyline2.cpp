/*
 * Records pen steps and texts in two growing arrays of one figure record, without working out the
 * positions that relative steps lead to. Each step takes a slot from NewPoint, which stamps the
 * current attributes, and then fills in the fields for its Mode. The first step has to be an
 * absolute move, because the others demand an earlier point. The builder owns both arrays and each
 * text string until InitPoly frees them; CopyData gives the caller a separate record, while Addr
 * exposes the builder's own.
 */
#include "engine/drawing/MakePolyline2.h"

#include "engine/drawing/FigureCopy.h"

#include "core/base/PlotTextHelpers.h"
#include "core/values/ToleranceMath.h"
#include "platform/sys/Codec.h"
#include "platform/sys/KelError.h"

#include <cmath>
#include <cstring>

namespace kel {

namespace {

constexpr int32_t kGrowStep = 64;

// The array with room for one more item (the record's fields are packed:
// passed by value).
template <class T> T* Grow(T* items, int32_t count, int32_t& cap) {
    if (count < cap)
        return items;
    // Capacity rises in fixed steps: 0, 64, 128 and so on. The old array is freed and cap updated
    // only after the new one is filled, so an allocation that throws leaves both as they were.
    int32_t newCap = cap + kGrowStep;
    auto* grown = static_cast<T*>(BrelAllocArray(static_cast<size_t>(newCap), sizeof(T)));
    if (items && count > 0)
        std::memcpy(static_cast<void*>(grown), items, sizeof(T) * static_cast<size_t>(count));
    BrelFreeMem(items);
    cap = newCap;
    return grown;
}

} // namespace

void TMakePolyline2::InitPoly() noexcept {
    // The strings are freed before the array that holds their pointers.
    for (int32_t i = 0; FPoly.lpText && i < FPoly.snn; ++i)
        BrelFreeMem(FPoly.lpText[i].lpStr);
    BrelFreeMem(FPoly.lpText);
    BrelFreeMem(FPoly.lpPnt);
    // Clearing the pointers and counts lets the builder be filled again and keeps the destructor
    // from freeing the same memory twice.
    FPoly = TPolyline2{};
    FPntCap = 0;
    FTxtCap = 0;
}

// The returned reference holds only until the next step, because Grow may move the array. The
// check comes before any change, so a refused step adds nothing.
TPolyPnt& TMakePolyline2::NewPoint(bool requirePrevious) {
    if (requirePrevious && FPoly.nn < 1)
        throw EKelError("1点目はMoveTo以外指定できません");
    FPoly.lpPnt = Grow(FPoly.lpPnt, FPoly.nn, FPntCap);
    TPolyPnt& p = FPoly.lpPnt[FPoly.nn++];
    p.nAttr = static_cast<uint16_t>(LineNo);
    p.nColor = static_cast<uint16_t>(ColorNo);
    p.stArrowNo = static_cast<uint16_t>(stArrow);
    p.edArrowNo = static_cast<uint16_t>(edArrow);
    p.Edit.EditFlg = EditFlg;
    return p;
}

void TMakePolyline2::CheckShiftAngle(double angle) const {
    if (SMode == 3 && angle >= M_PI)
        throw EKelError("SMode=2の場合、180度以上のシフト角は使用できません");
}

void TMakePolyline2::MoveTo_Z(double dX, double dY, double dZ, double dS) {
    TPolyPnt& p = NewPoint(false);
    p.Mode = 0;
    // Flgs is 0 for the moves and 1 for the lines, whatever the Mode.
    p.Flgs = 0;
    p.Pnt.dX = dX;
    p.Pnt.dY = dY;
    p.Pnt.dZ = dZ;
    p.Pnt.dS = dS;
}

void TMakePolyline2::LineTo_Z(double dX, double dY, double dZ) {
    TPolyPnt& p = NewPoint(true);
    p.Mode = 0;
    p.Flgs = 1;
    p.Pnt.dX = dX;
    p.Pnt.dY = dY;
    p.Pnt.dZ = dZ;
    p.Pnt.dS = 0;
}

// Stores the index itself; no coordinates are looked up here.
void TMakePolyline2::MoveTo_Idx(int32_t pntIdx) {
    TPolyPnt& p = NewPoint(true);
    p.Mode = 2;
    p.Flgs = 0;
    p.PntIdx = pntIdx;
}

void TMakePolyline2::LineTo_Idx(int32_t pntIdx) {
    TPolyPnt& p = NewPoint(true);
    p.Mode = 2;
    p.Flgs = 1;
    p.PntIdx = pntIdx;
}

void TMakePolyline2::MoveTo_SL(double dS, double dL) {
    TPolyPnt& p = NewPoint(true);
    p.Mode = 1;
    p.Flgs = 0;
    // The angle is stored as given, whereas the line steps normalize it first.
    p.Step.SRec = {SMode, dS};
    p.Step.LRec = {LMode, dL};
}

void TMakePolyline2::LineTo_SL(double dS, double dL) {
    TPolyPnt& p = NewPoint(true);
    p.Mode = 1;
    p.Flgs = 1;
    p.Edit.EditIdx = EditIdx;
    double a = NormalizeRad(dS);
    p.Step.SRec = {SMode, a};
    CheckShiftAngle(a);
    p.Step.LRec = {LMode, dL};
}

void TMakePolyline2::LineTo_SDL(double dS, double dD, double dL) {
    TPolyPnt& p = NewPoint(true);
    p.Mode = 3;
    p.Flgs = 1;
    double a = NormalizeRad(dS);
    p.Step2.SRec1 = {SMode, a};
    CheckShiftAngle(a);
    // The first length always has mode 0; LMode applies only to the second.
    p.Step2.LRec1 = {0, dD};
    p.Step2.LRec2 = {LMode, dL};
}

void TMakePolyline2::TextOut(int32_t idx, double hPos, double vPos, double dS, const char* ansiText,
                             double dHeight) {
    if (!ansiText || !*ansiText)
        return;
    const size_t len = std::strlen(ansiText);
    auto* str = static_cast<char*>(BrelAllocMem(len + 1));
    std::memcpy(str, ansiText, len);
    // Until the record holds str, nothing else would free it, so a failed growth must release it
    // here. The count rises only once the slot exists.
    try {
        FPoly.lpText = Grow(FPoly.lpText, FPoly.snn, FTxtCap);
    } catch (...) {
        BrelFreeMem(str);
        throw;
    }
    TMText& t = FPoly.lpText[FPoly.snn++];
    t = TMText{};
    t.nAttr = static_cast<uint16_t>(TextNo);
    t.nColor = static_cast<uint16_t>(ColorNo);
    t.nMode = static_cast<uint8_t>(TextAngle);
    t.nSMode = static_cast<uint8_t>(TextSFit);
    t.nBase = StrBase;
    t.nSection = idx;
    // Positions and height are stored as rounded integers: hPos 1.5 becomes 150 hundredths, vPos
    // 2.26 becomes 23 tenths.
    t.HPos = static_cast<uint16_t>(static_cast<int64_t>(std::trunc(hPos * 100 + 0.5)));
    t.VPos = static_cast<int16_t>(static_cast<int64_t>(std::trunc(vPos * 10 + 0.5)));
    t.dS = dS;
    t.dHeight = static_cast<uint16_t>(static_cast<int64_t>(std::trunc(dHeight * 100 + 0.5)));
    t.nn = static_cast<int32_t>(len);
    t.lpStr = str;
    // Runs last because it changes the base and angle already stored: the origin is reversed and
    // the text turned by half a circle.
    if (RevText) {
        t.nBase = ReverseTextOrigin(t.nBase);
        t.dS = NormalizeRad(t.dS + M_PI);
    }
}

void TMakePolyline2::TextOutUtf8(int32_t idx, double hPos, double vPos, double dS, const std::string& text,
                                 double dHeight) {
    // The converted string only has to live through the call, since TextOut copies it.
    AnsiString a = ToAnsi(text);
    TextOut(idx, hPos, vPos, dS, a.c_str(), dHeight);
}

void TMakePolyline2::CopyData(TPolyline2*& dst) const {
    // A shallow copy that shares the arrays and lets this const method fill in the layers; it
    // frees nothing when it goes out of scope.
    TPolyline2 view = FPoly;
    view.nLineLayer = LineLayer;
    view.nTextLayer = TextLayer;
    dst = static_cast<TPolyline2*>(CopyFigureData(BREL_POLYLINE2, &view));
}

// The layers are written in at this call, so a later change to LineLayer or TextLayer shows only
// after calling it again. The caller must not free the result.
TPolyline2* TMakePolyline2::Addr() noexcept {
    FPoly.nLineLayer = LineLayer;
    FPoly.nTextLayer = TextLayer;
    return &FPoly;
}

} // namespace kel
