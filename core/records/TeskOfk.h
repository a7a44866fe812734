#pragma once
// Road width records: a width block is a list of width areas along the
// stations; each area holds its component master, width rows, the
// planned-height rule, cross-slope rows and surface rows. Two-dimensional
// arrays are row-major: row r, component c at r * (component count) + c.
// The layout is shared with the alignment library, which reads it in place.
#include <cstddef>
#include <cstdint>

#include "core/records/TeskOfkMst.h"

namespace kel {

#pragma pack(push, 1)

// Component widths by station rows.
struct TTeskOFK_DATA_FK {
    std::int32_t nn;            // row count
    TTeskOFK_MST_BLOCK* MstBlk; // the area's components
    double* sta;                // nn row stations
    std::int32_t* Flg_S;
    double* Shift; // nn centre shifts, right positive
    std::int32_t* Flg_L;
    std::int32_t* Flg_R;
    double* FK_L; // nn x nL widths
    double* FK_R; // nn x nR widths
};
static_assert(sizeof(TTeskOFK_DATA_FK) == 68);

// Position of the planned height: dd (two doubles), FkNum (two Int32) or
// SelFk (two pairs of Int32) over the first 16 bytes, by the mode's low byte;
// clFlg at byte 16; All is the whole record as raw bytes.
struct TTeskOFK_DATA_PH2 {
    union {
        unsigned char All[32];
        struct {
            union {
                double dd[2];             // distance, left [0] and right [1]
                std::int32_t FkNum[2];    // width line number per side
                std::int32_t SelFk[2][2]; // two component numbers per side
            };
            std::uint8_t clFlg; // Boolean
        };
    };
};
static_assert(sizeof(TTeskOFK_DATA_PH2) == 32);
static_assert(offsetof(TTeskOFK_DATA_PH2, clFlg) == 16);

struct TTeskOFK_DATA_PH {
    std::int32_t Mode[2]; // left word, right word
    TTeskOFK_DATA_PH2 DATA;
};
static_assert(sizeof(TTeskOFK_DATA_PH) == 40);

// Cross slopes in percent by station rows.
struct TTeskOFK_DATA_SLP {
    std::int32_t nn;
    double* sta;
    std::int32_t* Flg_L;
    std::int32_t* Flg_R;
    double* Slp_L; // nn x nL
    double* Slp_R; // nn x nR
};
static_assert(sizeof(TTeskOFK_DATA_SLP) == 44);

// Surface width and height by station rows, a left/right pair per row.
struct TTeskOFK_DATA_SFD {
    std::int32_t nn;
    double* sta;
    std::int32_t* Flg_W;
    std::int32_t* Flg_H;
    double* Width;  // nn x 2
    double* Height; // nn x 2
};
static_assert(sizeof(TTeskOFK_DATA_SFD) == 44);

struct TTeskOFK_AREA {
    double sta; // start station of the area
    char Comment[40];
    TTeskOFK_DATA_FK FK;
    TTeskOFK_DATA_PH PH;
    TTeskOFK_DATA_SLP SLP;
    TTeskOFK_DATA_SFD SFD;
};
static_assert(sizeof(TTeskOFK_AREA) == 244);
static_assert(offsetof(TTeskOFK_AREA, FK) == 48);
static_assert(offsetof(TTeskOFK_AREA, PH) == 116);
static_assert(offsetof(TTeskOFK_AREA, SLP) == 156);
static_assert(offsetof(TTeskOFK_AREA, SFD) == 200);

struct TTeskOFK_BLOCK {
    char Comment[40];
    std::int32_t nn;     // area count
    TTeskOFK_AREA* AREA; // nn areas in ascending sta
};
static_assert(sizeof(TTeskOFK_BLOCK) == 52);

// The root of a route's width data: bnn blocks (named alternatives).
struct TTeskOFK {
    std::int32_t bnn;
    TTeskOFK_BLOCK* BLOCK;
};
static_assert(sizeof(TTeskOFK) == 12);

// One stored extension item of a block: an identifier and its payload.
struct TWRDataRec {
    std::int32_t nSize;   // payload bytes
    std::uint32_t nID;    // the item class's identifier
    std::uint8_t* lpData; // nSize bytes
};
static_assert(sizeof(TWRDataRec) == 16);

#pragma pack(pop)

} // namespace kel
