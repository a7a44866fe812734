#pragma once
// TMakePolyline2 builds a line-with-texts figure (TPolyline2) step by step
// like a pen: absolute points, direction-and-length steps, two-part steps,
// references to earlier vertices, and texts attached to sections. Each step
// and text takes the builder's current attributes. CopyData hands out an
// independent copy for a drawing.
#include "engine/drawing/BrelFigure.h"

#include <cstdint>
#include <string>

namespace kel {

class TMakePolyline2 {
public:
    TMakePolyline2() = default;
    TMakePolyline2(const TMakePolyline2&) = delete;
    TMakePolyline2& operator=(const TMakePolyline2&) = delete;
    ~TMakePolyline2() { InitPoly(); }

    // Frees the vertices and texts; the attributes stay.
    void InitPoly() noexcept;

    void MoveTo(double dX, double dY, double dS) { MoveTo_Z(dX, dY, 0, dS); }
    void MoveTo_Z(double dX, double dY, double dZ, double dS);
    void LineTo(double dX, double dY) { LineTo_Z(dX, dY, 0); }
    void LineTo_Z(double dX, double dY, double dZ);
    void MoveTo_Idx(int32_t pntIdx);
    void LineTo_Idx(int32_t pntIdx);
    void MoveTo_SL(double dS, double dL);
    void LineTo_SL(double dS, double dL);
    void LineTo_SDL(double dS, double dD, double dL);
    // Texts in the system code page; UTF-8 text is converted first.
    void TextOut(int32_t idx, double hPos, double vPos, double dS, const char* ansiText, double dHeight);
    void TextOutUtf8(int32_t idx, double hPos, double vPos, double dS, const std::string& text,
                     double dHeight);

    // A new, independent record from the engine's allocator.
    void CopyData(TPolyline2*& dst) const;
    // The builder's own record (layers written in), valid until the next change.
    TPolyline2* Addr() noexcept;

    int32_t SMode = 0, LMode = 0, ColorNo = 0, LineNo = 0, StrBase = 0;
    int32_t TextSFit = 0, TextAngle = 0, TextNo = 0, edArrow = 0, stArrow = 0;
    uint16_t TextLayer = 0, LineLayer = 0;
    uint8_t EditFlg = 0, EditIdx = 0;
    bool RevText = false;

    int32_t PntCapacity() const noexcept { return FPntCap; }

private:
    TPolyPnt& NewPoint(bool requirePrevious);
    void CheckShiftAngle(double angle) const;

    TPolyline2 FPoly{};
    int32_t FPntCap = 0;
    int32_t FTxtCap = 0;
};

} // namespace kel
