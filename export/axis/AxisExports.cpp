/*
 * Exposes the alignment calculations as C functions. The calculating exports collect results in
 * locals, run the work inside CBoundary and then hand each block to the caller, or free it when
 * the caller passed no place for it. Shorter variants forward to the fullest one, so this
 * ownership rule is kept in one place. Truth values go out as -1 and 0.
 */
#include "export/axis/AxisExports.h"

#include "platform/sys/CBoundary.h"

namespace {

// Higher bytes are ignored: 0x100 reads as false, 0x101 as true.
bool Low(int32_t flag) noexcept {
    return (flag & 0xFF) != 0;
}

template <class T> T& Out(T* p, T& scratch) noexcept {
    return p ? *p : scratch;
}

} // namespace

extern "C" {

KEL_EXPORT void dovEnumOrvline2rEx2(int32_t Flag, const kel::TTeskSYU* Syu, const kel::TTeskHEI_BLOCK* Hei,
                                    double Sta1, double Sta2, double AddOffset, int32_t* Count,
                                    kel::TOrvLine2R** Lines, kel::TOrvLineElemRef** Refs) {
    // Starting from zero and null means the caller's outputs are defined even when the calculation
    // delivers nothing.
    int32_t n = 0;
    kel::TOrvLine2R* l = nullptr;
    kel::TOrvLineElemRef* r = nullptr;
    kel::CBoundaryVoid([&] { kel::EnumOrvline2rEx2(Low(Flag), Syu, Hei, Sta1, Sta2, AddOffset, n, l, r); });
    if (Count)
        *Count = n;
    // A block stored here belongs to the caller from now on and is released with dovFreeMem. Each
    // output is decided separately, so a caller may take the lines without the references.
    if (Lines)
        *Lines = l;
    else
        kel::FreeOrvMem(l);
    if (Refs)
        *Refs = r;
    else
        kel::FreeOrvMem(r);
}

KEL_EXPORT void dovEnumOrvline2rEx(int32_t Flag, const kel::TTeskSYU* Syu, const kel::TTeskHEI_BLOCK* Hei,
                                   double Sta1, double Sta2, double AddOffset, int32_t* Count,
                                   kel::TOrvLine2R** Lines) {
    // The null makes the full variant free the references itself.
    dovEnumOrvline2rEx2(Flag, Syu, Hei, Sta1, Sta2, AddOffset, Count, Lines, nullptr);
}

KEL_EXPORT void dovEnumOrvline2r(const kel::TTeskSYU* Syu, const kel::TTeskHEI_BLOCK* Hei, double Sta1,
                                 double Sta2, double AddOffset, int32_t* Count, kel::TOrvLine2R** Lines) {
    dovEnumOrvline2rEx(1, Syu, Hei, Sta1, Sta2, AddOffset, Count, Lines);
}

KEL_EXPORT void* dovGetMem(int32_t Size) {
    if (Size < 0)
        return nullptr;
    return kel::CBoundary(static_cast<void*>(nullptr), [&] { return kel::GetOrvMem(Size); });
}

KEL_EXPORT void* dovAllocMem(int32_t Size) {
    if (Size < 0)
        return nullptr;
    return kel::CBoundary(static_cast<void*>(nullptr), [&] { return kel::AllocOrvMem(Size); });
}

KEL_EXPORT void* dovReallocMem(void* P, int32_t NewSize) {
    // A refused size leaves P untouched, so the caller still owns the old block in spite of the
    // null result.
    if (NewSize < 0)
        return nullptr;
    return kel::CBoundary(static_cast<void*>(nullptr), [&] { return kel::ReallocOrvMem(P, NewSize); });
}

KEL_EXPORT int32_t dovFreeMem(void* P) {
    return kel::FreeOrvMem(P);
}

KEL_EXPORT void dovOrvLineToPolyLine(int32_t AxisMode, const kel::TOrvLine2R* Line, double Pitch,
                                     kel::TPolyLine** Poly) {
    kel::TPolyLine* p = nullptr;
    kel::CBoundaryVoid([&] {
        // A null Line skips the work, and *Poly becomes null.
        if (Line)
            kel::OrvLineToPolyLine(AxisMode, *Line, Pitch, p);
    });
    if (Poly)
        *Poly = p;
    else if (p) {
        // The points and the record are two blocks. The points go first, because their address is
        // held in the record; a caller that takes the polyline has to free both in the same order.
        kel::FreeOrvMem(p->lpPoint);
        kel::FreeOrvMem(p);
    }
}

KEL_EXPORT int32_t dovEllipseToPolyLine(kel::TEllipse* Ellipse) {
    // A null ellipse gives 0, the same answer as a conversion that reports false.
    return kel::CBoundary(int32_t(0), [&] { return Ellipse && kel::EllipseToPolyLine(*Ellipse) ? -1 : 0; });
}

KEL_EXPORT void dovEnumIpLine2(const kel::TTeskSYU* Syu, double Sta1, double Sta2, int32_t* Count,
                               kel::TIpLineSeg** Segments, kel::TIpLineKind** Kinds, int32_t Flag) {
    int32_t n = 0;
    kel::TIpLineSeg* s = nullptr;
    kel::TIpLineKind* k = nullptr;
    // The kel:: qualifier is essential, as the export has the same name as the function it wraps.
    kel::CBoundaryVoid([&] { kel::dovEnumIpLine2(Syu, Sta1, Sta2, n, s, k, Flag); });
    if (Count)
        *Count = n;
    if (Segments)
        *Segments = s;
    else
        kel::FreeOrvMem(s);
    if (Kinds)
        *Kinds = k;
    else
        kel::FreeOrvMem(k);
}

KEL_EXPORT void dovEnumIpLine(const kel::TTeskSYU* Syu, double Sta1, double Sta2, int32_t* Count,
                              kel::TIpLineSeg** Segments, int32_t Flag) {
    dovEnumIpLine2(Syu, Sta1, Sta2, Count, Segments, nullptr, Flag);
}

KEL_EXPORT void dovSetPieIAFlg(int32_t Flag) {
    kel::dovSetPieIAFlg(Low(Flag));
}

KEL_EXPORT int32_t dovGetPieIAFlg() {
    return kel::dovGetPieIAFlg() ? -1 : 0;
}

KEL_EXPORT void dovDivSyuline(int32_t AxisMode, int32_t MakeArcs, int32_t Count, const kel::TOrvLine2R* Lines,
                              int32_t* OutCount, kel::TPolyRec** OutRecs) {
    int32_t n = 0;
    kel::TPolyRec* r = nullptr;
    kel::CBoundaryVoid([&] {
        // Null Lines are accepted only with a Count of 0 or less; with a positive Count the call
        // is skipped and the result is 0 records and a null array.
        if (Lines || Count <= 0)
            kel::dovDivSyuline(AxisMode, Low(MakeArcs), Count, Lines, n, r);
    });
    if (OutCount)
        *OutCount = n;
    // Records are released by dovFreePolyRec, which needs their count too, not by the plain memory
    // call. A caller that omits OutCount lacks the number needed to free them.
    if (OutRecs)
        *OutRecs = r;
    else
        kel::dovFreePolyRec(n, r);
}

KEL_EXPORT int32_t dovFreePolyRec(int32_t Count, kel::TPolyRec** Recs) {
    // Recs is the address of the caller's pointer, so the variable filled through OutRecs can be
    // passed the same way.
    if (!Recs)
        return 0;
    return kel::dovFreePolyRec(Count, *Recs);
}

KEL_EXPORT void dovSetCutSyuline(int32_t Flag) {
    kel::dovSetCutSyuline(Low(Flag));
}

KEL_EXPORT int32_t dovGetCutSyuline() {
    return kel::dovGetCutSyuline() ? -1 : 0;
}
}
