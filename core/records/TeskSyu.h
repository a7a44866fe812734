#pragma once
// The alignment record and the records that travel with it. All are packed
// byte layouts shared with the design data files and the library's callers.
// Coordinates are in surveying order (X north, Y east); lengths in metres,
// directions in radians, stations in metres along the alignment.
#include <cstddef>
#include <cstdint>

namespace kel {

#pragma pack(push, 1)

struct TTeskSYU_SYUNAME {
    std::uint8_t AutoRename;
    std::uint8_t NameType;
    std::int32_t StartIPNo;
    std::uint8_t KetaIPNo;
    char Header[6];
    std::uint8_t HideIpNo;
};
static_assert(sizeof(TTeskSYU_SYUNAME) == 14);

// One main point and the element that starts there.
struct TTeskSYU_DATA {
    char sokmei[20];
    double sta;         // station of the main point
    double len;         // element length; negative: measured against its direction
    std::int32_t curve; // 1 straight, 2 arc, other transition kinds, 65535 end point
    double sr;          // radius at the start (signed, 0 straight)
    double para;        // transition parameter
    double er;          // radius at the end
    double xa;
    double x1, y1, s1; // start point and direction
    double x2, y2, s2; // end point and direction
    double xm1, ym1;   // centre of the start radius
    double xm2, ym2;   // centre of the end radius
    double lstart, lend;
    double d1, d2;
    double xs, ys, ss, xe, ye, se;
};
static_assert(sizeof(TTeskSYU_DATA) == 232);
static_assert(offsetof(TTeskSYU_DATA, sta) == 20);
static_assert(offsetof(TTeskSYU_DATA, curve) == 36);
static_assert(offsetof(TTeskSYU_DATA, x1) == 72);
static_assert(offsetof(TTeskSYU_DATA, xm1) == 120);
static_assert(offsetof(TTeskSYU_DATA, lstart) == 152);
static_assert(offsetof(TTeskSYU_DATA, xs) == 184);

struct TTeskSYU_BREAK {
    char name[20];
    double bsta1; // station behind the break
    double bsta2; // station ahead of the break
    std::uint8_t correct;
};
static_assert(sizeof(TTeskSYU_BREAK) == 37);

struct TTeskSYU {
    char comment[80];
    std::int32_t syubetu;
    std::int32_t kmh;
    std::int32_t soksyu1;
    std::int32_t soksyu2;
    std::int32_t sokpit;
    std::int32_t curve; // transition-curve kind of the alignment
    double ssta;        // station of the first main point
    double esta;        // station of the end point
    std::uint8_t Dummy;
    char V50HEAD[8];
    TTeskSYU_SYUNAME SyuNameRule;
    char V55HEAD[8];
    std::int32_t SyuSub[5];
    std::int32_t AxisType;
    char AxisName[40];
    std::uint8_t AXISNO;
    std::uint8_t V101Flg;
    std::uint8_t ExtInputFlg;
    std::uint8_t SyuNameRule_HideSubNo;
    void* __ExtendedData__; // never touched by the library
    std::int32_t TrafficVolume;
    std::int32_t differTPIndex;
    std::uint8_t DummyZ2[397];
    std::int32_t inputflg;
    // nn .. break_ have a second view (_nn, datax, _bnn, breakx) over the
    // same bytes that types the row pointers as arrays.
    union {
        std::int32_t nn; // number of rows in data
        std::int32_t _nn;
    };
    union {
        TTeskSYU_DATA* data; // main-point rows
        TTeskSYU_DATA (*datax)[];
    };
    union {
        std::int32_t bnn; // number of station breaks
        std::int32_t _bnn;
    };
    union {
        TTeskSYU_BREAK* break_; // the station breaks ("break" is a keyword here)
        TTeskSYU_BREAK (*breakx)[];
    };
};
static_assert(sizeof(TTeskSYU) == 660);
static_assert(offsetof(TTeskSYU, curve) == 100);
static_assert(offsetof(TTeskSYU, ssta) == 104);
static_assert(offsetof(TTeskSYU, SyuNameRule) == 129);
static_assert(offsetof(TTeskSYU, AXISNO) == 215);
static_assert(offsetof(TTeskSYU, __ExtendedData__) == 219);
static_assert(offsetof(TTeskSYU, DummyZ2) == 235);
static_assert(offsetof(TTeskSYU, inputflg) == 632);
static_assert(offsetof(TTeskSYU, nn) == 636);
static_assert(offsetof(TTeskSYU, data) == 640);
static_assert(offsetof(TTeskSYU, bnn) == 648);
static_assert(offsetof(TTeskSYU, break_) == 652);

// One evaluated station.
struct TTeskXYD {
    double sta;        // station evaluated (after the snap)
    std::int32_t nn;   // element index
    double xc, yc, sc; // centre-line point and direction
    double rx;
    double dd;         // offset at the station
    double sx;         // direction of the skew ray
    double xx, yy, ss; // offset point and direction
    double dx;         // offset given to the skew evaluation
};
static_assert(sizeof(TTeskXYD) == 92);
static_assert(offsetof(TTeskXYD, xc) == 12);
static_assert(offsetof(TTeskXYD, xx) == 60);
static_assert(offsetof(TTeskXYD, dx) == 84);

struct TTeskKAT_DATA {
    std::int32_t curve;
    double xx, yy, sr, para, er, ll, d1, d2;
};
static_assert(sizeof(TTeskKAT_DATA) == 68);

struct TTeskKAT {
    std::int32_t curve;
    std::int32_t mode;
    double xx, yy;
    std::int32_t hou;
    double ss;
    double xp, yp;
    std::int32_t nn;
    union {
        TTeskKAT_DATA* data;
        TTeskKAT_DATA (*dataX)[]; // the same rows typed as an array
    };
};
static_assert(sizeof(TTeskKAT) == 64);
static_assert(offsetof(TTeskKAT, data) == 56);

struct TTeskFIX_DATA {
    double al1, rr, al2, tl;
    std::int32_t mode1;
    double x1, y1, s1, x2, y2, xm, ym;
    std::int32_t mode2;
    double ll;
    std::int32_t mode3;
};
static_assert(sizeof(TTeskFIX_DATA) == 108);

struct TTeskFIX {
    std::int32_t curve;
    std::int32_t nn;
    union {
        TTeskFIX_DATA* data;
        TTeskFIX_DATA (*dataX)[]; // the same rows typed as an array
    };
};
static_assert(sizeof(TTeskFIX) == 16);
static_assert(offsetof(TTeskFIX, data) == 8);

// One IP of an IP line list.
struct TTeskIPL2_DATA {
    std::int32_t sno; // first element row of the curve
    std::int32_t eno; // row after the last element
    double xx, yy;    // IP
    double ia;        // intersection angle
    double spsta, spx, spy, sps;
    double sl;
    double cl;          // curve length
    double t1, t2;      // tangent lengths
    std::int32_t type1; // composition code
    double z1, z2;
    std::int32_t no;
    std::int32_t fl_hankou;
    std::int32_t fl_ia;
    std::int32_t fl_2PI; // -1 true, 0 false
    double xx1[2], yy1[2];
    double tlcl;
    double spsta2[2], spx2[2], spy2[2], sps2[2];
    double sl2[2];
    double ipLen[2], ipSS[2];
    double BPEPxx[2], BPEPyy[2], BPEPss[2], BPEPsta[2];
    double zzzzzz[20];
};
static_assert(sizeof(TTeskIPL2_DATA) == 508);
static_assert(offsetof(TTeskIPL2_DATA, type1) == 96);
static_assert(offsetof(TTeskIPL2_DATA, fl_2PI) == 128);
static_assert(offsetof(TTeskIPL2_DATA, xx1) == 132);
static_assert(offsetof(TTeskIPL2_DATA, BPEPxx) == 284);
static_assert(offsetof(TTeskIPL2_DATA, zzzzzz) == 348);

struct TTeskIPL2 {
    std::int32_t sip, eip, osip, oeip, oip, type1, type2, ipnn, srp;
    union {
        TTeskIPL2_DATA* DATA;
        TTeskIPL2_DATA (*DATAX)[]; // the same rows typed as an array
    };
};
static_assert(sizeof(TTeskIPL2) == 44);
static_assert(offsetof(TTeskIPL2, DATA) == 36);

#pragma pack(pop)

// Element kind of the end-point row.
constexpr std::int32_t kSyuEndKind = 65535;

} // namespace kel
