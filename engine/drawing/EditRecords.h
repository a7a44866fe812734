#pragma once
// Records shared by the drawing edit window and its tools: a mouse hit in
// drawing coordinates, the snap switches, the undo step kinds, a figure's
// end points and their connections, a line style with its text form, and
// TDivRects, a 128 x 128 bucket grid over the end points of a set of
// figures with which neighbouring line ends are found quickly.
#include "engine/drawing/BrelPoint.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kel {

struct THeader;
using PHeader = THeader*;

#pragma pack(push, 1)

struct TLineStyle {
    std::int32_t nStyle;
    std::int32_t nColor;
};
static_assert(sizeof(TLineStyle) == 8);

struct TLuLineStyle {
    double dValue;
    TLineStyle LStyle;
};
static_assert(sizeof(TLuLineStyle) == 16);

struct THitXYD {
    std::uint32_t _Shift;      // keyboard and mouse shift state
    std::int32_t iOrgX, iOrgY; // window pixels
    double mm_x, mm_y;         // paper millimetres
    double dX, dY, dZ;         // drawing coordinates
    double dS, dL;             // station and offset
    std::int32_t SnapFlg;      // what the hit snapped to
};
static_assert(sizeof(THitXYD) == 72);

struct THitInfo {
    THitXYD HitXYD;
    PHeader HitShape;
    std::int32_t Cord;
    std::int32_t iTanFlg;
};
static_assert(sizeof(THitInfo) == 88);

struct TTanRec {
    PHeader lpHead;
    TPointX dPnt;
    double dSS;
    double dLen;
    std::int32_t iFlg;
};
static_assert(sizeof(TTanRec) == 52);

struct TSnapRec {
    union {
        struct {
            bool bSnap;     // snapping on
            bool bSnapOnly; // snapped points only
            bool bTanten;   // end points
            bool bKouten;   // intersections
            bool bCP;       // control points
            bool bTouroku;  // registered points
            bool bEnshin;   // circle centres
            bool bPointZ;   // points with heights
        };
        std::uint8_t data[64];
    };
};
static_assert(sizeof(TSnapRec) == 64);

struct TConnInfo;
// One end's connection: the end index in the other record, the squared
// distance to it and the other record (null while none is known).
struct TConnEntry {
    std::int32_t Index;
    double Dist2;
    TConnInfo* Other;
};
static_assert(sizeof(TConnEntry) == 20);

struct TConnInfo {
    PHeader lpHead;
    TPointX TanPnt[2]; // start and end point
    TConnEntry Conn[2];
};
static_assert(sizeof(TConnInfo) == 96);

#pragma pack(pop)

// TRectX (the cell rectangles) is the drawing's rectangle of BrelPoint.h.
static_assert(sizeof(TRectX) == 40);

enum TUndoEvent : std::uint8_t {
    ueViewPos,
    ueLayer,
    ueDelete,
    ueMovePnt,
    ueText,
    ueProp,
    ueSelect,
    ueHVLine,
    ueMesh,
    ueHeights,
    ueContour,
    ueOffsetCopyInfo,
    ueNone,
};

// Fired when a reference button is pressed (true) or released.
using TRefBtnEvent = std::function<void(bool bDown)>;

// "\"%.5f\", \"%d\", \"%d\"" of dValue, nColor and nStyle.
std::string LineStyleToText(const TLuLineStyle& S);
// Reads the three comma-separated (optionally quoted) items back; a missing
// item raises EListError, a malformed one EConvertError.
void ParseLineStyleText(const std::string& Text, TLuLineStyle& S);

class TDivRects {
public:
    static constexpr int kDiv = 128;
    // One registered end: its index (0 start, 1 end) and its record.
    struct TEntry {
        std::int32_t Index;
        TConnInfo* Info;
    };

    TDivRects();
    TDivRects(const TDivRects&) = delete;
    TDivRects& operator=(const TDivRects&) = delete;

    // Widens the extent by both end points and keeps the record (not owned).
    void AddPoint(TConnInfo* Pnt);
    // False without records or with an extent below 1e-8 * 128 in both X and
    // Y; otherwise sizes the cells and registers both ends of every record
    // (a second call registers them again).
    bool DivisionArea();
    void GetPos(double dX, double dY, int& x, int& y) const;
    const std::vector<TEntry>& GetDivRect(int x, int y) const { return FDivRect[Cell(x, y)]; }
    std::vector<TEntry>& GetDivRectP(int x, int y) { return FDivRect[Cell(x, y)]; }
    const TRectX& GetDivRectPos(int x, int y) const { return FDivRectPos[Cell(x, y)]; }
    double PitchX() const { return FPitchX; }
    double PitchY() const { return FPitchY; }
    int Count() const { return int(FList.size()); }
    const TPointX& Min() const { return FMin; }
    const TPointX& Max() const { return FMax; }

private:
    static size_t Cell(int x, int y) {
        return size_t(std::clamp(y, 0, kDiv - 1)) * kDiv + size_t(std::clamp(x, 0, kDiv - 1));
    }

    TPointX FMin, FMax;
    double FPitchX = 0, FPitchY = 0;
    std::vector<TConnInfo*> FList;
    std::vector<std::vector<TEntry>> FDivRect; // [y * 128 + x]
    std::vector<TRectX> FDivRectPos;
};

} // namespace kel
