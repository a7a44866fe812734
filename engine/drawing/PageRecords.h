#pragma once
// The records of an edit window's pages: the paper of a view in millimetres
// and in pixels at 100 % and at the zoom, and one page of a window (file
// name and comment), and the rule of an area selection.
#include "platform/sys/AnsiString.h"

#include <cstdint>

namespace kel {

enum TAreaSelectMode { amCross, amConnotation };

struct TVvSize {
    int32_t dpi, iZoom;
    double dSizeW, dSizeH, dLeft, dTop, dRight, dBottom, dWakuW, dWakuH, iSizeWd, iSizeHd;
    int32_t iSizeW, iSizeH, iLeft, iTop, iWakuW, iWakuH, iSizeZW, iSizeZH, iLeftZ, iTopZ, iWakuZW, iWakuZH;
};
// Two integers, ten doubles and twelve integers with no padding: the
// record hosts pass by pointer.
static_assert(sizeof(TVvSize) == 136);

#pragma pack(push, 1)
struct TDovFileList {
    char lpFileName[260];
    char lpComment[80];

    // Clears all 340 bytes, then at most 259 bytes of the file name and 79
    // of the comment (system code page, never cutting a double-byte character).
    void SetData(const AnsiString& fileName, const AnsiString& comment);
};
static_assert(sizeof(TDovFileList) == 340);
#pragma pack(pop)

} // namespace kel
