/*
 * Turns a polyline whose vertices may be absolute points, steps by length and angle, or copies of
 * earlier vertices into plain positions, and places its texts along the sections. A second stage
 * reads the expanded buffers from the polyline record and lists its visible lines and its texts,
 * so the expansion must be stored there beforehand. The variant taking a header finally replaces
 * colour and pen numbers in the parts it has added. Buffers and list entries pass to the caller;
 * the two clearing functions release the lists.
 */
#include "engine/drawing/Polyline2Expand.h"

#include "core/base/PlotTextHelpers.h"
#include "core/values/ToleranceMath.h"
#include "engine/drawing/BrelColor.h"
#include "platform/mathul/Mathul.h"
#include "platform/sys/CBoundary.h"

#include <cmath>
#include <cstring>
#include <memory>

namespace kel {

namespace {

// Measuring a direction and stepping along it must use the same axis mode, or a measured direction
// would not lead back to its point.
constexpr int32_t kAxisMode = 2;

// Values fixed for one expansion, taken from the block or the arguments before the first vertex is
// handled.
struct TExpandFrame {
    double P = 0; // paper angle
    double B = 0; // base angle
    double K = 0; // paper millimetres to ground units
    // Chooses which half of the circle counts as backwards in angle modes 4 and 5.
    bool Horizontal = false;
};

// Mode 1 lengths are paper millimetres: at scale 500, K is 0.5 and 20 mm become 10 ground units.
// Other modes are taken as ground units already.
double LengthOf(const TMLength& r, const TExpandFrame& f) {
    return r.nMode == 1 ? r.dLength * f.K : r.dLength;
}

// The step's direction; may negate L and set the reverse mark.
double AngleOf(const TMAngle& a, double theta, double& L, bool& reversed, const TExpandFrame& f) {
    // Mode 0 is an absolute angle, modes 1 and 3 turn from the previous direction theta, and mode
    // 2 is an angle on paper, brought back by the paper angle.
    switch (a.nMode) {
    case 0:
        return a.dAngle;
    case 1:
    case 3:
        return theta + a.dAngle;
    case 2:
        return a.dAngle - f.P;
    case 4:
    // The direction is always the base angle; the previous direction only decides the sign of L.
    // With P 0, B π/2 and theta 3π/2, q lies between π and 2π, so in mode 4 a length of 10 becomes
    // -10 and reversed is set. Mode 5 turns the sign once more, giving +10 and no mark.
    case 5: {
        double r = NormalizeRad(f.B - f.P);
        // Drops any sign the stored length had, so that the tests below alone decide it.
        L = std::fabs(L);
        double q = NormalizeRad(theta + f.P);
        bool neg = f.Horizontal ? (q > M_PI / 2 && q < 3 * M_PI / 2) : (q > M_PI && q < 2 * M_PI);
        if (neg)
            L = -L;
        if (a.nMode == 5)
            L = -L;
        if (L < 0)
            reversed = true;
        return r;
    }
    default:
        return a.dAngle;
    }
}

// Checks the indices that the expansion later uses unchecked. A copy may refer only to an earlier
// vertex, which is already expanded by then, so a first vertex of mode 2 is refused. Text section
// s lies between vertices s and s + 1: four vertices allow sections 0 to 2, and fewer than two
// vertices allow no text.
bool Valid(const TPolyline2& poly) {
    if (poly.nn < 0 || (poly.nn > 0 && !poly.lpPnt) || poly.snn < 0 || (poly.snn > 0 && !poly.lpText))
        return false;
    for (int32_t i = 0; i < poly.nn; ++i)
        if (poly.lpPnt[i].Mode == 2 && (poly.lpPnt[i].PntIdx < 0 || poly.lpPnt[i].PntIdx >= i))
            return false;
    for (int32_t k = 0; k < poly.snn; ++k)
        if (poly.lpText[k].nSection < 0 || poly.lpText[k].nSection > poly.nn - 2)
            return false;
    return true;
}

} // namespace

// Capacity grows 16, 32, 64 and so on. The fields change only after the new array is filled, so a
// throw while allocating leaves the list as it was.
void AppendPtrList(TBrelPtrList& list, void* item) {
    if (list.Count >= list.Capacity) {
        int32_t cap = list.Capacity < 16 ? 16 : list.Capacity * 2;
        auto* grown = static_cast<void**>(BrelAllocArray(static_cast<size_t>(cap), sizeof(void*)));
        if (list.Items && list.Count > 0)
            std::memcpy(grown, list.Items, sizeof(void*) * static_cast<size_t>(list.Count));
        BrelFreeMem(list.Items);
        list.Items = grown;
        list.Capacity = cap;
    }
    list.Items[list.Count++] = item;
}

namespace {

void Append(TBrelPtrList& list, void* item) {
    AppendPtrList(list, item);
}

// Falls back to 0 when there is no plot or its first view angle entry is not a table record.
double FirstViewAngle(const TPlotCtl* p) {
    return p && IsTableRecord(p->lpViewAngle[0]) ? p->lpViewAngle[0]->dAngle : 0.0;
}

} // namespace

} // namespace kel

using namespace kel;

namespace {

// Turns the colour and pen numbers of the parts listed from firstLine and
// firstText into the colours and pens they are drawn with, as the polyline's
// line and text layers give them. The parts keep their numbers when that
// fails.
void ResolvePartColors(TPlotCtl* p, const THeader& header, const TPolyline2& poly, TBrelPtrList* lines,
                       int32_t firstLine, TBrelPtrList* texts, int32_t firstText) noexcept {
    try {
        // Type and layer are changed on a copy, because the colour lookup takes them from a header
        // and the figure's own header must stay as it is.
        THeader copy = header;
        copy.nType = BREL_LINE;
        copy.nLayer = poly.nLineLayer;
        for (int32_t i = firstLine; lines && i < lines->Count; ++i) {
            auto* r = static_cast<TPolyline2_Line*>(lines->Items[i]);
            TColorRef color = 0;
            int32_t pen = 0;
            ResolveHeaderColor(p, &copy, r->Color, r->LineNo, color, pen);
            r->Color = static_cast<int32_t>(color);
            r->LineNo = pen;
        }
        copy.nType = BREL_TEXT;
        copy.nLayer = poly.nTextLayer;
        for (int32_t i = firstText; texts && i < texts->Count; ++i) {
            auto* r = static_cast<TPolyline2_Text*>(texts->Items[i]);
            r->Color = brelColorNoToRef(p, &copy, static_cast<int32_t>(r->Color));
        }
    } catch (...) {
    }
}

} // namespace

extern "C" {

// Returns the number of texts, or -1 with both outputs left alone when the input is refused. On
// success the caller owns two new buffers, which exist even for a polyline without vertices or
// texts.
KEL_EXPORT std::int32_t brelPoly2ToPolyListCore(std::int32_t scale, double viewAngle, TBlock* block,
                                                TPolyline2* poly, TPolyPnt** pntBuf, TMText_buf** txtBuf) {
    return kel::CBoundary(-1, [&]() -> std::int32_t {
        if (!poly || !pntBuf || !txtBuf || !Valid(*poly))
            return -1;
        TExpandFrame f;
        // A block with nSpMode set brings its own angle and replaces the scale argument too. The
        // plot mode still decides the base angle below, whichever branch is taken here.
        if (block && block->nSpMode != 0) {
            f.P = block->SpInfo.dSpAngle;
            scale = block->SpInfo.SpScale;
        } else if (block && block->nPlotMode == 1) {
            f.P = 0;
        } else {
            f.P = viewAngle;
        }
        f.Horizontal = block && block->nPlotMode == 1;
        f.B = f.Horizontal ? 0 : M_PI / 2;
        f.K = scale / 1000.0;

        const int32_t nn = poly->nn;
        // Both buffers are held by owners with BrelFreeMem until the end, so a throw in between
        // frees them. At least one element is requested, which avoids an allocation of size zero.
        std::unique_ptr<TPolyPnt, void (*)(void*)> pnt(
            static_cast<TPolyPnt*>(BrelAllocArray(static_cast<size_t>(nn > 0 ? nn : 1), sizeof(TPolyPnt))),
            BrelFreeMem);
        std::unique_ptr<TMText_buf, void (*)(void*)> txt(
            static_cast<TMText_buf*>(
                BrelAllocArray(static_cast<size_t>(poly->snn > 0 ? poly->snn : 1), sizeof(TMText_buf))),
            BrelFreeMem);
        TPolyPnt* out = pnt.get();
        double x = 0, y = 0, theta = 0;
        if (nn > 0) {
            // The first vertex is taken as stored, whatever its mode; its dS is the direction from
            // which a relative second step turns.
            out[0] = poly->lpPnt[0];
            x = out[0].Pnt.dX;
            y = out[0].Pnt.dY;
            theta = out[0].Pnt.dS;
        }
        for (int32_t i = 1; i < nn; ++i) {
            const TPolyPnt& src = poly->lpPnt[i];
            TPolyPnt& c = out[i];
            c = src;
            // Expanded vertices read as absolute points. The default case below puts the source's
            // mode back.
            c.Mode = 0;
            bool reversed = false;
            // Moves the running position by L in direction d and records the result. lead is the
            // distance before the part that carries texts, and section is the length over which
            // their HPos is spread.
            auto step = [&](double L, double d, double lead, double section) {
                nubXY2Gbld(kAxisMode, x, y, d, L, 0, &x, &y);
                theta = d;
                c.Pnt.dX = x;
                c.Pnt.dY = y;
                c.Pnt.dZ = 0;
                c.Pnt.dS = d;
                c.Pnt.dL = L;
                c.Pnt.tmpL1 = lead;
                c.Pnt.tmpL2 = section;
                c.Edit.RevFlg = reversed ? 1 : 0;
            };
            switch (src.Mode) {
            // Direction and length are measured from the running position, so a later relative
            // step or a text can use them as if the vertex had been stepped to.
            case 0: {
                double d = 0, L = 0;
                nubDirectiond(kAxisMode, x, y, src.Pnt.dX, src.Pnt.dY, &d, &L);
                x = src.Pnt.dX;
                y = src.Pnt.dY;
                theta = d;
                c.Pnt.dS = d;
                c.Pnt.dL = L;
                c.Pnt.tmpL1 = 0;
                c.Pnt.tmpL2 = L;
                c.Edit.RevFlg = 0;
                break;
            }
            case 1: {
                double L = LengthOf(src.Step.LRec, f);
                double d = AngleOf(src.Step.SRec, theta, L, reversed, f);
                step(L, d, 0, L);
                break;
            }
            case 2: {
                // Position, direction, lengths and reverse mark come from the earlier vertex,
                // while the drawing attributes restored below are this vertex's own. The next
                // relative step turns from the copied direction.
                c = out[src.PntIdx];
                c.nAttr = src.nAttr;
                c.nColor = src.nColor;
                c.stArrowNo = src.stArrowNo;
                c.edArrowNo = src.edArrowNo;
                c.Flgs = src.Flgs;
                c.Edit.EditFlg = src.Edit.EditFlg;
                x = c.Pnt.dX;
                y = c.Pnt.dY;
                theta = c.Pnt.dS;
                break;
            }
            case 3: {
                // The step covers both lengths in one move, but texts are spread over the second
                // one only, beginning after L1.
                double L1 = LengthOf(src.Step2.LRec1, f);
                double L2 = LengthOf(src.Step2.LRec2, f);
                double L = L1 + L2;
                double d = AngleOf(src.Step2.SRec1, theta, L, reversed, f);
                step(L, d, L1, L2);
                break;
            }
            default:
                // Position and direction are not advanced, so the next step starts from the vertex
                // before this one.
                c = src;
                break;
            }
        }
        for (int32_t k = 0; k < poly->snn; ++k) {
            const TMText& t = poly->lpText[k];
            const TPolyPnt& from = out[t.nSection];
            const TPolyPnt& to = out[t.nSection + 1];
            TMText_buf& b = txt.get()[k];
            // With nSMode 0 the text angle is relative to its section; otherwise it is used as
            // given.
            b.dS = t.nSMode != 0 ? t.dS : t.dS + to.Pnt.dS;
            // Heights are stored in hundredths: 250 gives 2.5.
            b.dHeight = t.dHeight / 100.0;
            b.StrBase = to.Edit.RevFlg ? FlipTextOriginV(t.nBase) : t.nBase;
            // HPos counts ten-thousandths of the section: 5000 on a length of 40 without lead
            // gives 20. After a mode 1 step with L -10 it gives -5, which still falls between the
            // two vertices.
            double along = to.Pnt.tmpL1 + to.Pnt.tmpL2 * t.HPos / 10000.0;
            // VPos is in tenths of a paper millimetre: 15 at scale 500 gives 1.5 * 0.5 = 0.75
            // ground units.
            double across = t.VPos / 10.0 * f.K;
            nubXY2Gbld(kAxisMode, from.Pnt.dX, from.Pnt.dY, to.Pnt.dS, along, across, &b.dX, &b.dY);
        }
        // The buffers may be fields of a 4-byte aligned record.
        TPolyPnt* pntOut = pnt.release();
        // Ownership is given up only here, after the last step that could throw.
        TMText_buf* txtOut = txt.release();
        std::memcpy(static_cast<void*>(pntBuf), &pntOut, sizeof pntOut);
        std::memcpy(static_cast<void*>(txtBuf), &txtOut, sizeof txtOut);
        return poly->snn;
    });
}

// Does not store the buffers in the polyline itself; they go where pntBuf and txtBuf point. The
// parent block's settings may override both the scale and the plot's view angle.
KEL_EXPORT std::int32_t brelPoly2ToPolyList(TPlotCtl* p, std::int32_t scale, THeader* header,
                                            TPolyPnt** pntBuf, TMText_buf** txtBuf) {
    return kel::CBoundary(-1, [&]() -> std::int32_t {
        if (!header || header->nType != BREL_POLYLINE2 || !header->lpData)
            return -1;
        return brelPoly2ToPolyListCore(scale, FirstViewAngle(p), header->lpParent,
                                       static_cast<TPolyline2*>(header->lpData), pntBuf, txtBuf);
    });
}

// Either list may be null and is then skipped. Parts are appended behind existing entries, and
// those added before a failure stay in the list.
KEL_EXPORT bool brelGetShape_PlotPolyLine2Core(double viewAngle, TPolyline2* poly, TBrelPtrList* lines,
                                               TBrelPtrList* texts) {
    return kel::CBoundary(false, [&]() -> bool {
        if (!poly || (poly->nn > 0 && !poly->PntBuf) || (poly->snn > 0 && (!poly->TxtBuf || !poly->lpText)))
            return false;
        if (lines)
            for (int32_t i = 1; i < poly->nn; ++i) {
                // Line i runs from vertex i - 1 to vertex i and is ruled by the end vertex, both
                // for its visibility (bit 0 of Flgs) and for its attributes. The flags of vertex 0
                // are therefore not consulted.
                const TPolyPnt& v = poly->PntBuf[i];
                if ((v.Flgs & 1) == 0)
                    continue;
                auto* r = static_cast<TPolyline2_Line*>(BrelAllocMem(sizeof(TPolyline2_Line)));
                r->Index = i;
                r->EditFlg = v.Edit.EditFlg;
                r->Color = v.nColor;
                r->LineNo = v.nAttr;
                r->StX = poly->PntBuf[i - 1].Pnt.dX;
                r->StY = poly->PntBuf[i - 1].Pnt.dY;
                r->EdX = v.Pnt.dX;
                r->EdY = v.Pnt.dY;
                r->dS = v.Pnt.dS;
                r->stArrowNo = v.stArrowNo;
                r->edArrowNo = v.edArrowNo;
                r->EditIdx = v.Edit.EditIdx;
                // The record belongs to the list only once Append has succeeded; until then it
                // must be freed here.
                try {
                    Append(*lines, r);
                } catch (...) {
                    BrelFreeMem(r);
                    throw;
                }
            }
        if (texts)
            for (int32_t k = 0; k < poly->snn; ++k) {
                const TMText& t = poly->lpText[k];
                const TMText_buf& b = poly->TxtBuf[k];
                double a = b.dS;
                int32_t base = b.StrBase;
                // The lowest set bit wins. Bit 0 takes the view angle out of the text angle; bits
                // 1 and 2 turn the text by half a circle, depending on its angle on paper, and
                // swap its origin so that it keeps its place. With bit 1, view angle 0 and a =
                // 3π/2, the result is 5π/2: it is not brought back below 2π.
                if (t.nMode & 1) {
                    a -= viewAngle;
                } else if (t.nMode & 2) {
                    if (NormalizeRad(a + viewAngle) > M_PI) {
                        base = ReverseTextOrigin(base);
                        a += M_PI;
                    }
                } else if (t.nMode & 4) {
                    if (NormalizeRad(a + viewAngle) <= M_PI) {
                        base = ReverseTextOrigin(base);
                        a += M_PI;
                    }
                }
                auto* r = static_cast<TPolyline2_Text*>(BrelAllocMem(sizeof(TPolyline2_Text)));
                r->TextIndex = k;
                r->Color = t.nColor;
                r->TextNo = t.nAttr;
                r->dx = b.dX;
                r->dy = b.dY;
                r->ds = a;
                r->dHeight = b.dHeight;
                r->StrBase = base;
                try {
                    // A missing string or a count of zero or less gives an empty text. The closing
                    // zero byte is not written here, and the cleanup may read Text before it is
                    // set, so both depend on BrelAllocMem returning zeroed memory.
                    int32_t n = t.nn > 0 && t.lpStr ? t.nn : 0;
                    r->Text = static_cast<char*>(BrelAllocMem(static_cast<size_t>(n) + 1));
                    if (n > 0)
                        std::memcpy(r->Text, t.lpStr, static_cast<size_t>(n));
                    Append(*texts, r);
                } catch (...) {
                    BrelFreeMem(r->Text);
                    BrelFreeMem(r);
                    throw;
                }
            }
        return true;
    });
}

KEL_EXPORT bool brelGetShape_PlotPolyLine2(TPlotCtl* p, THeader* header, TBrelPtrList* lines,
                                           TBrelPtrList* texts) {
    return kel::CBoundary(false, [&]() -> bool {
        if (!header || header->nType != BREL_POLYLINE2 || !header->lpData)
            return false;
        auto* poly = static_cast<TPolyline2*>(header->lpData);
        // Remembers where the new parts begin. Entries from earlier calls already hold resolved
        // colours, which must not be looked up again as numbers.
        const int32_t firstLine = lines ? lines->Count : 0;
        const int32_t firstText = texts ? texts->Count : 0;
        if (!brelGetShape_PlotPolyLine2Core(FirstViewAngle(p), poly, lines, texts))
            return false;
        ResolvePartColors(p, *header, *poly, lines, firstLine, texts, firstText);
        return true;
    });
}

// The list record itself stays with the caller and is reset to empty, so clearing it twice does no
// harm.
KEL_EXPORT void brelClearLineList(TBrelPtrList* list) {
    kel::CBoundaryVoid([&] {
        if (!list)
            return;
        for (int32_t i = 0; list->Items && i < list->Count; ++i)
            BrelFreeMem(list->Items[i]);
        BrelFreeMem(list->Items);
        *list = TBrelPtrList{};
    });
}

// Lists of texts need this function rather than brelClearLineList, which would leave their strings
// allocated.
KEL_EXPORT void brelClearTextList(TBrelPtrList* list) {
    kel::CBoundaryVoid([&] {
        if (!list)
            return;
        for (int32_t i = 0; list->Items && i < list->Count; ++i) {
            auto* r = static_cast<TPolyline2_Text*>(list->Items[i]);
            // The string must go before the record that holds its address.
            if (r)
                BrelFreeMem(r->Text);
            BrelFreeMem(r);
        }
        BrelFreeMem(list->Items);
        *list = TBrelPtrList{};
    });
}

} // extern "C"
