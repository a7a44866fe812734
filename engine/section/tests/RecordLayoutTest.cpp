// Byte layouts of the design-data records shared by files, the alignment
// library, the math library and their callers. Each record is checked field
// by field against its documented widths: the expected offset of a field is
// the sum of the widths before it, so a missing filler, a wrong type width or
// a swapped pair shows up at the first field it moves. Where the layout
// names an offset explicitly, the running sum is checked against it as well.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "alignment/SorvanSolve.h"
#include "core/records/TeskHei.h"
#include "core/records/TeskJsf.h"
#include "core/records/TeskNose.h"
#include "core/records/TeskOfk.h"
#include "core/records/TeskOfkMst.h"
#include "core/records/TeskSyu.h"
#include "platform/mathul/Mathul.h"

namespace kel {
namespace {

// Marks a field whose offset the layout does not state. Real offsets are never negative, which is
// why the stated column is signed.
constexpr long kImplied = -1;

// One line of a layout table. It sets what the compiler made of the declaration beside what the
// layout documents, so that either side can be found wrong.
struct FieldRow {
    const char* name;
    // The compiler's view, filled in by KEL_FIELD and never typed by hand.
    std::size_t offset; // offsetof in the declaration
    std::size_t size;   // sizeof of the declared member
    // The running sum in ExpectPacked is built from this number and not from the size of the
    // member.
    std::size_t width;  // documented width
    long stated;        // documented offset, or kImplied
};

// A record with its fields in declaration order. The order matters because each expected offset is
// the sum of the widths before it.
struct RecordCase {
    const char* name;
    std::size_t size;  // sizeof of the declaration
    // Compared with the sum of the field widths as well as with sizeof, so a forgotten table line
    // is noticed too.
    std::size_t total; // documented size
    std::vector<FieldRow> fields;
};

// Turns the member name into text for failure messages and takes offset and size from the type, so
// no object is needed.
#define KEL_FIELD(T, m, width, stated)                                                                       \
    FieldRow {                                                                                               \
#m, offsetof(T, m), sizeof(T::m), (width), (stated)                                                  \
    }
// The variable arguments carry the field list, whose commas would otherwise end the macro's
// parameter list.
#define KEL_RECORD(T, total, ...)                                                                            \
    RecordCase {                                                                                             \
#T, sizeof(T), (total), {                                                                            \
            __VA_ARGS__                                                                                      \
        }                                                                                                    \
    }

// Fields follow each other without gaps and fill the record exactly.
void ExpectPacked(const RecordCase& rc) {
    // Names the record in each failure reported from here on.
    SCOPED_TRACE(rc.name);
    // Moves through the documented layout. Fields at 0, 40 and 44 with widths 40, 4 and 8 leave it
    // at 52 for the next one.
    std::size_t at = 0;
    for (const FieldRow& f : rc.fields) {
        const std::string where = std::string(rc.name) + "." + f.name;
        // A filler inserted by the compiler shows up here, at the first field it pushes along.
        EXPECT_EQ(f.offset, at) << where;
        EXPECT_EQ(f.size, f.width) << where;
        // This compares the table with itself: a typing error in a width or in a stated offset is
        // reported as "(table)", apart from errors in the declaration.
        if (f.stated != kImplied) {
            EXPECT_EQ(static_cast<long>(at), f.stated) << where << " (table)";
        }
        // Adding the documented width keeps the expected offsets right even after a field of the
        // wrong size, so later messages still refer to the documented positions.
        at += f.width;
    }
    EXPECT_EQ(at, rc.total) << rc.name << " fields";
    // Padding behind the last field moves no offset, so the record size has to be checked
    // separately.
    EXPECT_EQ(rc.size, rc.total) << rc.name << " size";
}

// The checks below do not stop at the first failure, so one run reports on all records of the
// list.
void ExpectAllPacked(const std::vector<RecordCase>& cases) {
    for (const RecordCase& rc : cases)
        ExpectPacked(rc);
}

// Members that share bytes with others: each at its documented offset and
// with its documented width.
struct Overlay {
    // Type and member joined as written in the table, for example with an array index, to tell the
    // rows of one record apart.
    const char* name;
    // The first pair comes from the compiler and the second from the layout. The running sum
    // cannot serve here, since overlaid members do not follow one another.
    std::size_t offset, size, stated, width;
};
// The documented offset comes before the width here, the reverse of KEL_FIELD. Both are plain
// numbers, so the compiler would not notice an exchange.
#define KEL_OVERLAY(T, m, stated, width)                                                                     \
    Overlay {                                                                                                \
#T "." #m, offsetof(T, m), sizeof(T::m), (stated), (width)                                           \
    }

void ExpectOverlays(const std::vector<Overlay>& rows) {
    for (const Overlay& r : rows) {
        EXPECT_EQ(r.offset, r.stated) << r.name;
        EXPECT_EQ(r.size, r.width) << r.name;
    }
}

// TTeskHEI_DATA places lsta1 at 44, which is no multiple of 8; natural alignment would move it to
// 48. The offsets left open follow from the sum: 52 for d1 and 60 for lsta2, which leads to the
// stated 68 for d2. TTeskJSF_BLOCK goes on for 20 bytes after its file image: 8 for Data, 4 for
// snn and 8 for SHIFT.
TEST(RecordLayout, OffsetLineAndVerticalAlignmentRecords) {
    ExpectAllPacked({
        KEL_RECORD(TTeskHEI_DATA, 76, KEL_FIELD(TTeskHEI_DATA, comment, 40, 0),
                   KEL_FIELD(TTeskHEI_DATA, mode, 4, 40), KEL_FIELD(TTeskHEI_DATA, lsta1, 8, 44),
                   KEL_FIELD(TTeskHEI_DATA, d1, 8, kImplied), KEL_FIELD(TTeskHEI_DATA, lsta2, 8, kImplied),
                   KEL_FIELD(TTeskHEI_DATA, d2, 8, 68)),
        KEL_RECORD(TTeskHEI_BLOCK, 72, KEL_FIELD(TTeskHEI_BLOCK, Comment, 40, 0),
                   KEL_FIELD(TTeskHEI_BLOCK, Flg, 4, 40), KEL_FIELD(TTeskHEI_BLOCK, Ssta, 8, 44),
                   KEL_FIELD(TTeskHEI_BLOCK, Esta, 8, 52), KEL_FIELD(TTeskHEI_BLOCK, NN, 4, 60),
                   KEL_FIELD(TTeskHEI_BLOCK, DATA, 8, 64)),
        KEL_RECORD(TTeskJSF_DATA, 48, KEL_FIELD(TTeskJSF_DATA, sta, 8, 0),
                   KEL_FIELD(TTeskJSF_DATA, hyoko, 8, kImplied), KEL_FIELD(TTeskJSF_DATA, vcl, 8, kImplied),
                   KEL_FIELD(TTeskJSF_DATA, vcr, 8, kImplied), KEL_FIELD(TTeskJSF_DATA, slope, 8, kImplied),
                   KEL_FIELD(TTeskJSF_DATA, InpFlg, 8, kImplied)),
        KEL_RECORD(TTeskJSF_SHIFT, 16, KEL_FIELD(TTeskJSF_SHIFT, sta, 8, 0),
                   KEL_FIELD(TTeskJSF_SHIFT, hs, 8, 8)),
        // The file image of a block is the record up to nn (112 bytes).
        KEL_RECORD(TTeskJSF_BLOCK, 132, KEL_FIELD(TTeskJSF_BLOCK, Title, 80, 0),
                   KEL_FIELD(TTeskJSF_BLOCK, kflg, 4, 80), KEL_FIELD(TTeskJSF_BLOCK, flg, 4, 84),
                   KEL_FIELD(TTeskJSF_BLOCK, ssta, 8, 88), KEL_FIELD(TTeskJSF_BLOCK, esta, 8, 96),
                   KEL_FIELD(TTeskJSF_BLOCK, vflg, 4, 104), KEL_FIELD(TTeskJSF_BLOCK, nn, 4, 108),
                   KEL_FIELD(TTeskJSF_BLOCK, Data, 8, 112), KEL_FIELD(TTeskJSF_BLOCK, snn, 4, 120),
                   KEL_FIELD(TTeskJSF_BLOCK, SHIFT, 8, 124)),
    });
}

// The outer records depend on the inner ones. In TTeskOFK_AREA the parts take 68, 40, 44 and 44
// bytes after the first 48, which gives 244, so a change in one part also moves the parts behind
// it. The 72 bytes of DATA in the master block are two sides of 36. The 8-byte widths of the array
// pointers hold for a 64-bit build.
TEST(RecordLayout, WidthMasterAndWidthRecords) {
    ExpectAllPacked({
        KEL_RECORD(TTeskOFK_MST_DATA, 36, KEL_FIELD(TTeskOFK_MST_DATA, nl, 4, 0),
                   KEL_FIELD(TTeskOFK_MST_DATA, AWRTP, 8, 4), KEL_FIELD(TTeskOFK_MST_DATA, Name, 8, kImplied),
                   KEL_FIELD(TTeskOFK_MST_DATA, dd, 8, kImplied),
                   KEL_FIELD(TTeskOFK_MST_DATA, mh, 8, kImplied)),
        KEL_RECORD(TTeskOFK_MST_BLOCK, 120, KEL_FIELD(TTeskOFK_MST_BLOCK, DanName, 40, 0),
                   KEL_FIELD(TTeskOFK_MST_BLOCK, cl, 8, 40), KEL_FIELD(TTeskOFK_MST_BLOCK, DATA, 72, 48)),
        KEL_RECORD(TTeskOFK_DATA_FK, 68, KEL_FIELD(TTeskOFK_DATA_FK, nn, 4, 0),
                   KEL_FIELD(TTeskOFK_DATA_FK, MstBlk, 8, 4), KEL_FIELD(TTeskOFK_DATA_FK, sta, 8, 12),
                   KEL_FIELD(TTeskOFK_DATA_FK, Flg_S, 8, 20), KEL_FIELD(TTeskOFK_DATA_FK, Shift, 8, 28),
                   KEL_FIELD(TTeskOFK_DATA_FK, Flg_L, 8, 36), KEL_FIELD(TTeskOFK_DATA_FK, Flg_R, 8, 44),
                   KEL_FIELD(TTeskOFK_DATA_FK, FK_L, 8, 52), KEL_FIELD(TTeskOFK_DATA_FK, FK_R, 8, 60)),
        KEL_RECORD(TTeskOFK_DATA_PH, 40, KEL_FIELD(TTeskOFK_DATA_PH, Mode, 8, 0),
                   KEL_FIELD(TTeskOFK_DATA_PH, DATA, 32, 8)),
        KEL_RECORD(TTeskOFK_DATA_SLP, 44, KEL_FIELD(TTeskOFK_DATA_SLP, nn, 4, 0),
                   KEL_FIELD(TTeskOFK_DATA_SLP, sta, 8, 4), KEL_FIELD(TTeskOFK_DATA_SLP, Flg_L, 8, 12),
                   KEL_FIELD(TTeskOFK_DATA_SLP, Flg_R, 8, 20), KEL_FIELD(TTeskOFK_DATA_SLP, Slp_L, 8, 28),
                   KEL_FIELD(TTeskOFK_DATA_SLP, Slp_R, 8, 36)),
        KEL_RECORD(TTeskOFK_DATA_SFD, 44, KEL_FIELD(TTeskOFK_DATA_SFD, nn, 4, 0),
                   KEL_FIELD(TTeskOFK_DATA_SFD, sta, 8, 4), KEL_FIELD(TTeskOFK_DATA_SFD, Flg_W, 8, 12),
                   KEL_FIELD(TTeskOFK_DATA_SFD, Flg_H, 8, 20),
                   KEL_FIELD(TTeskOFK_DATA_SFD, Width, 8, kImplied),
                   KEL_FIELD(TTeskOFK_DATA_SFD, Height, 8, kImplied)),
        KEL_RECORD(TTeskOFK_AREA, 244, KEL_FIELD(TTeskOFK_AREA, sta, 8, 0),
                   KEL_FIELD(TTeskOFK_AREA, Comment, 40, 8), KEL_FIELD(TTeskOFK_AREA, FK, 68, 48),
                   KEL_FIELD(TTeskOFK_AREA, PH, 40, 116), KEL_FIELD(TTeskOFK_AREA, SLP, 44, 156),
                   KEL_FIELD(TTeskOFK_AREA, SFD, 44, 200)),
        KEL_RECORD(TTeskOFK_BLOCK, 52, KEL_FIELD(TTeskOFK_BLOCK, Comment, 40, 0),
                   KEL_FIELD(TTeskOFK_BLOCK, nn, 4, 40), KEL_FIELD(TTeskOFK_BLOCK, AREA, 8, 44)),
    });
    // The right side of a master block follows the left one.
    EXPECT_EQ(offsetof(TTeskOFK_MST_BLOCK, DATA[1]), 84u);
}

// The planned-height position overlays three forms on its first 16 bytes,
// with the Boolean at byte 16 and the raw view over all 32.
TEST(RecordLayout, PlannedHeightPositionOverlays) {
    // Since the forms overlap, writing one changes the others: FkNum covers the same 8 bytes as
    // the first pair of SelFk and as dd[0]. The flag at byte 16 lies behind all three forms and
    // keeps its value when they are written.
    ExpectOverlays({
        KEL_OVERLAY(TTeskOFK_DATA_PH2, All, 0, 32),
        KEL_OVERLAY(TTeskOFK_DATA_PH2, dd, 0, 16),
        KEL_OVERLAY(TTeskOFK_DATA_PH2, dd[1], 8, 8),
        KEL_OVERLAY(TTeskOFK_DATA_PH2, FkNum, 0, 8),
        KEL_OVERLAY(TTeskOFK_DATA_PH2, FkNum[1], 4, 4),
        KEL_OVERLAY(TTeskOFK_DATA_PH2, SelFk, 0, 16),
        KEL_OVERLAY(TTeskOFK_DATA_PH2, SelFk[1], 8, 8),
        KEL_OVERLAY(TTeskOFK_DATA_PH2, clFlg, 16, 1),
    });
    // The named forms end at byte 17, so it is the raw view that sets the size.
    EXPECT_EQ(sizeof(TTeskOFK_DATA_PH2), 32u);

    // Values stored as raw bytes read back through the named forms.
    TTeskOFK_DATA_PH2 ph{};
    const double right = 2.75;
    // Bytes 8 to 15 are the second double, so this sets dd[1] and leaves dd[0] at zero.
    std::memcpy(ph.All + 8, &right, sizeof right);
    ph.All[16] = 1;
    // The fields are copied to locals first, because the assertions bind references to their
    // arguments and the fields of a packed record may be unaligned.
    const double dd1 = ph.dd[1];
    const int flag = ph.clFlg;
    EXPECT_EQ(dd1, 2.75);
    EXPECT_EQ(flag, 1);

    // Four different values show which element each byte group belongs to. SelFk reads them as {1,
    // 2} and {3, 5}, side by side and then by position, and FkNum[1] sees the same 2 as
    // SelFk[0][1].
    const std::int32_t sel[4] = {1, 2, 3, 5};
    // These 16 bytes replace the doubles stored above, which is why dd was read before this point.
    std::memcpy(ph.All, sel, sizeof sel);
    const std::int32_t l1 = ph.SelFk[0][1], r0 = ph.SelFk[1][0], r1 = ph.SelFk[1][1];
    const std::int32_t k1 = ph.FkNum[1];
    EXPECT_EQ(l1, 2);
    EXPECT_EQ(r0, 3);
    EXPECT_EQ(r1, 5);
    EXPECT_EQ(k1, 2);
}

// TTeskSYU has many one-byte fields, so from byte 121 on several 8-byte fields start at odd
// offsets. The filler DummyZ2 brings the sum to a stated place again: 235 + 397 = 632 for
// inputflg. A new field taken from the filler must shorten it by the same width, or nn, data, bnn
// and break_ move. TTeskSYU_DATA has 40 bytes up to sr and then 24 doubles, 40 + 192 = 232.
// TTeskSYU_BREAK ends in a single byte, which gives the odd size 37.
TEST(RecordLayout, AlignmentRecordAndRows) {
    ExpectAllPacked({
        KEL_RECORD(TTeskSYU_SYUNAME, 14, KEL_FIELD(TTeskSYU_SYUNAME, AutoRename, 1, 0),
                   KEL_FIELD(TTeskSYU_SYUNAME, NameType, 1, 1), KEL_FIELD(TTeskSYU_SYUNAME, StartIPNo, 4, 2),
                   KEL_FIELD(TTeskSYU_SYUNAME, KetaIPNo, 1, 6), KEL_FIELD(TTeskSYU_SYUNAME, Header, 6, 7),
                   KEL_FIELD(TTeskSYU_SYUNAME, HideIpNo, 1, 13)),
        KEL_RECORD(TTeskSYU, 660, KEL_FIELD(TTeskSYU, comment, 80, 0), KEL_FIELD(TTeskSYU, syubetu, 4, 80),
                   KEL_FIELD(TTeskSYU, kmh, 4, 84), KEL_FIELD(TTeskSYU, soksyu1, 4, 88),
                   KEL_FIELD(TTeskSYU, soksyu2, 4, 92), KEL_FIELD(TTeskSYU, sokpit, 4, 96),
                   KEL_FIELD(TTeskSYU, curve, 4, 100), KEL_FIELD(TTeskSYU, ssta, 8, 104),
                   KEL_FIELD(TTeskSYU, esta, 8, 112), KEL_FIELD(TTeskSYU, Dummy, 1, 120),
                   KEL_FIELD(TTeskSYU, V50HEAD, 8, 121), KEL_FIELD(TTeskSYU, SyuNameRule, 14, 129),
                   KEL_FIELD(TTeskSYU, V55HEAD, 8, 143), KEL_FIELD(TTeskSYU, SyuSub, 20, 151),
                   KEL_FIELD(TTeskSYU, AxisType, 4, 171), KEL_FIELD(TTeskSYU, AxisName, 40, 175),
                   KEL_FIELD(TTeskSYU, AXISNO, 1, 215), KEL_FIELD(TTeskSYU, V101Flg, 1, 216),
                   KEL_FIELD(TTeskSYU, ExtInputFlg, 1, 217),
                   KEL_FIELD(TTeskSYU, SyuNameRule_HideSubNo, 1, 218),
                   KEL_FIELD(TTeskSYU, __ExtendedData__, 8, 219), KEL_FIELD(TTeskSYU, TrafficVolume, 4, 227),
                   KEL_FIELD(TTeskSYU, differTPIndex, 4, 231), KEL_FIELD(TTeskSYU, DummyZ2, 397, 235),
                   KEL_FIELD(TTeskSYU, inputflg, 4, 632), KEL_FIELD(TTeskSYU, nn, 4, 636),
                   KEL_FIELD(TTeskSYU, data, 8, 640), KEL_FIELD(TTeskSYU, bnn, 4, 648),
                   KEL_FIELD(TTeskSYU, break_, 8, 652)),
        KEL_RECORD(TTeskSYU_DATA, 232, KEL_FIELD(TTeskSYU_DATA, sokmei, 20, 0),
                   KEL_FIELD(TTeskSYU_DATA, sta, 8, 20), KEL_FIELD(TTeskSYU_DATA, len, 8, 28),
                   KEL_FIELD(TTeskSYU_DATA, curve, 4, 36), KEL_FIELD(TTeskSYU_DATA, sr, 8, 40),
                   KEL_FIELD(TTeskSYU_DATA, para, 8, 48), KEL_FIELD(TTeskSYU_DATA, er, 8, 56),
                   KEL_FIELD(TTeskSYU_DATA, xa, 8, 64), KEL_FIELD(TTeskSYU_DATA, x1, 8, 72),
                   KEL_FIELD(TTeskSYU_DATA, y1, 8, 80), KEL_FIELD(TTeskSYU_DATA, s1, 8, 88),
                   KEL_FIELD(TTeskSYU_DATA, x2, 8, 96), KEL_FIELD(TTeskSYU_DATA, y2, 8, 104),
                   KEL_FIELD(TTeskSYU_DATA, s2, 8, 112), KEL_FIELD(TTeskSYU_DATA, xm1, 8, 120),
                   KEL_FIELD(TTeskSYU_DATA, ym1, 8, 128), KEL_FIELD(TTeskSYU_DATA, xm2, 8, 136),
                   KEL_FIELD(TTeskSYU_DATA, ym2, 8, 144), KEL_FIELD(TTeskSYU_DATA, lstart, 8, 152),
                   KEL_FIELD(TTeskSYU_DATA, lend, 8, 160), KEL_FIELD(TTeskSYU_DATA, d1, 8, 168),
                   KEL_FIELD(TTeskSYU_DATA, d2, 8, 176), KEL_FIELD(TTeskSYU_DATA, xs, 8, 184),
                   KEL_FIELD(TTeskSYU_DATA, ys, 8, 192), KEL_FIELD(TTeskSYU_DATA, ss, 8, 200),
                   KEL_FIELD(TTeskSYU_DATA, xe, 8, 208), KEL_FIELD(TTeskSYU_DATA, ye, 8, 216),
                   KEL_FIELD(TTeskSYU_DATA, se, 8, 224)),
        KEL_RECORD(TTeskSYU_BREAK, 37, KEL_FIELD(TTeskSYU_BREAK, name, 20, 0),
                   KEL_FIELD(TTeskSYU_BREAK, bsta1, 8, 20), KEL_FIELD(TTeskSYU_BREAK, bsta2, 8, 28),
                   KEL_FIELD(TTeskSYU_BREAK, correct, 1, 36)),
        KEL_RECORD(TTeskXYD, 92, KEL_FIELD(TTeskXYD, sta, 8, 0), KEL_FIELD(TTeskXYD, nn, 4, 8),
                   KEL_FIELD(TTeskXYD, xc, 8, 12), KEL_FIELD(TTeskXYD, yc, 8, 20),
                   KEL_FIELD(TTeskXYD, sc, 8, 28), KEL_FIELD(TTeskXYD, rx, 8, 36),
                   KEL_FIELD(TTeskXYD, dd, 8, 44), KEL_FIELD(TTeskXYD, sx, 8, 52),
                   KEL_FIELD(TTeskXYD, xx, 8, 60), KEL_FIELD(TTeskXYD, yy, 8, 68),
                   KEL_FIELD(TTeskXYD, ss, 8, 76), KEL_FIELD(TTeskXYD, dx, 8, 84)),
    });
}

// Sizes alone would not protect these records. TTeskFIX comes to 16 bytes with or without packing,
// while TTeskKAT_DATA, 4 + 8 * 8 = 68, would grow to 72 if its first double were aligned. In
// TTeskFIX_DATA each of the first two mode fields puts the doubles behind it on a different
// footing: x1 starts at 36 and ll at 96. For TIpdCurve just the outer extent of c is checked, 4 +
// 240 = 244, and nothing about the forms inside it.
TEST(RecordLayout, ElementListAndFixedElementInputs) {
    ExpectAllPacked({
        KEL_RECORD(TTeskKAT, 64, KEL_FIELD(TTeskKAT, curve, 4, 0), KEL_FIELD(TTeskKAT, mode, 4, 4),
                   KEL_FIELD(TTeskKAT, xx, 8, 8), KEL_FIELD(TTeskKAT, yy, 8, 16),
                   KEL_FIELD(TTeskKAT, hou, 4, 24), KEL_FIELD(TTeskKAT, ss, 8, 28),
                   KEL_FIELD(TTeskKAT, xp, 8, 36), KEL_FIELD(TTeskKAT, yp, 8, 44),
                   KEL_FIELD(TTeskKAT, nn, 4, 52), KEL_FIELD(TTeskKAT, data, 8, 56)),
        KEL_RECORD(TTeskKAT_DATA, 68, KEL_FIELD(TTeskKAT_DATA, curve, 4, 0),
                   KEL_FIELD(TTeskKAT_DATA, xx, 8, 4), KEL_FIELD(TTeskKAT_DATA, yy, 8, 12),
                   KEL_FIELD(TTeskKAT_DATA, sr, 8, 20), KEL_FIELD(TTeskKAT_DATA, para, 8, 28),
                   KEL_FIELD(TTeskKAT_DATA, er, 8, 36), KEL_FIELD(TTeskKAT_DATA, ll, 8, 44),
                   KEL_FIELD(TTeskKAT_DATA, d1, 8, 52), KEL_FIELD(TTeskKAT_DATA, d2, 8, 60)),
        KEL_RECORD(TTeskFIX, 16, KEL_FIELD(TTeskFIX, curve, 4, 0), KEL_FIELD(TTeskFIX, nn, 4, 4),
                   KEL_FIELD(TTeskFIX, data, 8, 8)),
        KEL_RECORD(TTeskFIX_DATA, 108, KEL_FIELD(TTeskFIX_DATA, al1, 8, 0),
                   KEL_FIELD(TTeskFIX_DATA, rr, 8, 8), KEL_FIELD(TTeskFIX_DATA, al2, 8, 16),
                   KEL_FIELD(TTeskFIX_DATA, tl, 8, 24), KEL_FIELD(TTeskFIX_DATA, mode1, 4, 32),
                   KEL_FIELD(TTeskFIX_DATA, x1, 8, 36), KEL_FIELD(TTeskFIX_DATA, y1, 8, 44),
                   KEL_FIELD(TTeskFIX_DATA, s1, 8, 52), KEL_FIELD(TTeskFIX_DATA, x2, 8, 60),
                   KEL_FIELD(TTeskFIX_DATA, y2, 8, 68), KEL_FIELD(TTeskFIX_DATA, xm, 8, 76),
                   KEL_FIELD(TTeskFIX_DATA, ym, 8, 84), KEL_FIELD(TTeskFIX_DATA, mode2, 4, 92),
                   KEL_FIELD(TTeskFIX_DATA, ll, 8, 96), KEL_FIELD(TTeskFIX_DATA, mode3, 4, 104)),
        KEL_RECORD(TIpdPoint, 28, KEL_FIELD(TIpdPoint, X, 8, 0), KEL_FIELD(TIpdPoint, Y, 8, 8),
                   KEL_FIELD(TIpdPoint, DirFlg, 4, 16), KEL_FIELD(TIpdPoint, Dir, 8, 20)),
        KEL_RECORD(TIpdCurve, 244, KEL_FIELD(TIpdCurve, Kind, 4, 0), KEL_FIELD(TIpdCurve, c, 240, 4)),
    });
}

// The list header is nine 4-byte integers and a row pointer, 36 + 8 = 44. In a row, the fields of
// 16 bytes begin at 132 with xx1 and yy1. After tlcl at 164, eleven more follow from 172, and 172
// + 11 * 16 = 348 is where the closing block of 160 bytes starts. The total of 508 therefore
// depends on each of these widths.
TEST(RecordLayout, IpLineList) {
    ExpectAllPacked({
        KEL_RECORD(TTeskIPL2, 44, KEL_FIELD(TTeskIPL2, sip, 4, 0), KEL_FIELD(TTeskIPL2, eip, 4, 4),
                   KEL_FIELD(TTeskIPL2, osip, 4, 8), KEL_FIELD(TTeskIPL2, oeip, 4, 12),
                   KEL_FIELD(TTeskIPL2, oip, 4, 16), KEL_FIELD(TTeskIPL2, type1, 4, 20),
                   KEL_FIELD(TTeskIPL2, type2, 4, 24), KEL_FIELD(TTeskIPL2, ipnn, 4, 28),
                   KEL_FIELD(TTeskIPL2, srp, 4, 32), KEL_FIELD(TTeskIPL2, DATA, 8, 36)),
        KEL_RECORD(TTeskIPL2_DATA, 508, KEL_FIELD(TTeskIPL2_DATA, sno, 4, 0),
                   KEL_FIELD(TTeskIPL2_DATA, eno, 4, 4), KEL_FIELD(TTeskIPL2_DATA, xx, 8, 8),
                   KEL_FIELD(TTeskIPL2_DATA, yy, 8, 16), KEL_FIELD(TTeskIPL2_DATA, ia, 8, 24),
                   KEL_FIELD(TTeskIPL2_DATA, spsta, 8, 32), KEL_FIELD(TTeskIPL2_DATA, spx, 8, 40),
                   KEL_FIELD(TTeskIPL2_DATA, spy, 8, 48), KEL_FIELD(TTeskIPL2_DATA, sps, 8, 56),
                   KEL_FIELD(TTeskIPL2_DATA, sl, 8, 64), KEL_FIELD(TTeskIPL2_DATA, cl, 8, 72),
                   KEL_FIELD(TTeskIPL2_DATA, t1, 8, 80), KEL_FIELD(TTeskIPL2_DATA, t2, 8, 88),
                   KEL_FIELD(TTeskIPL2_DATA, type1, 4, 96), KEL_FIELD(TTeskIPL2_DATA, z1, 8, 100),
                   KEL_FIELD(TTeskIPL2_DATA, z2, 8, 108), KEL_FIELD(TTeskIPL2_DATA, no, 4, 116),
                   KEL_FIELD(TTeskIPL2_DATA, fl_hankou, 4, 120), KEL_FIELD(TTeskIPL2_DATA, fl_ia, 4, 124),
                   KEL_FIELD(TTeskIPL2_DATA, fl_2PI, 4, 128), KEL_FIELD(TTeskIPL2_DATA, xx1, 16, 132),
                   KEL_FIELD(TTeskIPL2_DATA, yy1, 16, 148), KEL_FIELD(TTeskIPL2_DATA, tlcl, 8, 164),
                   KEL_FIELD(TTeskIPL2_DATA, spsta2, 16, 172), KEL_FIELD(TTeskIPL2_DATA, spx2, 16, 188),
                   KEL_FIELD(TTeskIPL2_DATA, spy2, 16, 204), KEL_FIELD(TTeskIPL2_DATA, sps2, 16, 220),
                   KEL_FIELD(TTeskIPL2_DATA, sl2, 16, 236), KEL_FIELD(TTeskIPL2_DATA, ipLen, 16, 252),
                   KEL_FIELD(TTeskIPL2_DATA, ipSS, 16, 268), KEL_FIELD(TTeskIPL2_DATA, BPEPxx, 16, 284),
                   KEL_FIELD(TTeskIPL2_DATA, BPEPyy, 16, 300), KEL_FIELD(TTeskIPL2_DATA, BPEPss, 16, 316),
                   KEL_FIELD(TTeskIPL2_DATA, BPEPsta, 16, 332), KEL_FIELD(TTeskIPL2_DATA, zzzzzz, 160, 348)),
    });
}

// The two inner records are checked by themselves as well, and their totals must equal the widths
// used for them in TTeskNOSE: 256 for NoseData and 372 for ParaData. The outer sum is 324 + 256 +
// 372 = 952. In TNOSE_PARA three integers come before 360 bytes, which is the room of ten items of
// 36 bytes. If the item size changes, all three records change.
TEST(RecordLayout, RampNoseRecord) {
    ExpectAllPacked({
        KEL_RECORD(TTeskNOSE, 952, KEL_FIELD(TTeskNOSE, Mode1, 4, 0), KEL_FIELD(TTeskNOSE, Mode2, 4, 4),
                   KEL_FIELD(TTeskNOSE, ninSta, 8, 8), KEL_FIELD(TTeskNOSE, ninDX, 8, 16),
                   KEL_FIELD(TTeskNOSE, ModeSS, 4, 24), KEL_FIELD(TTeskNOSE, ModeSta, 8, 28),
                   KEL_FIELD(TTeskNOSE, Reserve, 32, 36), KEL_FIELD(TTeskNOSE, SyuFile, 256, 68),
                   KEL_FIELD(TTeskNOSE, NoseData, 256, 324), KEL_FIELD(TTeskNOSE, ParaData, 372, 580)),
        KEL_RECORD(TNOSE_DATA, 256, KEL_FIELD(TNOSE_DATA, TypeK, 4, 0),
                   KEL_FIELD(TNOSE_DATA, NpDistRFlg, 4, 4), KEL_FIELD(TNOSE_DATA, BpDirect, 4, 8),
                   KEL_FIELD(TNOSE_DATA, BpSta, 8, 12), KEL_FIELD(TNOSE_DATA, BpDist, 8, 20),
                   KEL_FIELD(TNOSE_DATA, BpXC, 8, 28), KEL_FIELD(TNOSE_DATA, BpYC, 8, 36),
                   KEL_FIELD(TNOSE_DATA, BpSC, 8, 44), KEL_FIELD(TNOSE_DATA, BpXD, 8, 52),
                   KEL_FIELD(TNOSE_DATA, BpYD, 8, 60), KEL_FIELD(TNOSE_DATA, EpType, 4, 68),
                   KEL_FIELD(TNOSE_DATA, EpSta, 8, 72), KEL_FIELD(TNOSE_DATA, EpDist, 8, 80),
                   KEL_FIELD(TNOSE_DATA, EpSS, 8, 88), KEL_FIELD(TNOSE_DATA, EpXC, 8, 96),
                   KEL_FIELD(TNOSE_DATA, EpYC, 8, 104), KEL_FIELD(TNOSE_DATA, EpSC, 8, 112),
                   KEL_FIELD(TNOSE_DATA, EpXD, 8, 120), KEL_FIELD(TNOSE_DATA, EpYD, 8, 128),
                   KEL_FIELD(TNOSE_DATA, NpSta, 8, 136), KEL_FIELD(TNOSE_DATA, NpDistC, 8, 144),
                   KEL_FIELD(TNOSE_DATA, NpDistR, 8, 152), KEL_FIELD(TNOSE_DATA, NpXC, 8, 160),
                   KEL_FIELD(TNOSE_DATA, NpYC, 8, 168), KEL_FIELD(TNOSE_DATA, NpSC, 8, 176),
                   KEL_FIELD(TNOSE_DATA, NpXD, 8, 184), KEL_FIELD(TNOSE_DATA, NpYD, 8, 192),
                   KEL_FIELD(TNOSE_DATA, BpStaR, 8, 200), KEL_FIELD(TNOSE_DATA, EpStaR, 8, 208),
                   KEL_FIELD(TNOSE_DATA, NpStaR, 8, 216), KEL_FIELD(TNOSE_DATA, NpXR, 8, 224),
                   KEL_FIELD(TNOSE_DATA, NpYR, 8, 232), KEL_FIELD(TNOSE_DATA, NpSR, 8, 240),
                   KEL_FIELD(TNOSE_DATA, NpDR, 8, 248)),
        KEL_RECORD(TNOSE_PARA, 372, KEL_FIELD(TNOSE_PARA, nEp, 4, 0), KEL_FIELD(TNOSE_PARA, nNp, 4, 4),
                   KEL_FIELD(TNOSE_PARA, nn, 4, 8), KEL_FIELD(TNOSE_PARA, Para, 360, 12)),
        KEL_RECORD(TNOSE_PARA_ITEM, 36, KEL_FIELD(TNOSE_PARA_ITEM, Reserved, 4, 0),
                   KEL_FIELD(TNOSE_PARA_ITEM, sr, 8, 4), KEL_FIELD(TNOSE_PARA_ITEM, para, 8, 12),
                   KEL_FIELD(TNOSE_PARA_ITEM, er, 8, 20), KEL_FIELD(TNOSE_PARA_ITEM, ll, 8, 28)),
    });
}

// TELEINd and TTeskFIX_DATA are both 108 bytes long and agree up to mode2 at 92, but then differ:
// here modeL is at 96 and ll at 100, while the other has ll at 96 and an integer at the end.
// Copying one over the other by size would mix up the last fields. THEIKOUd ends in an integer
// after four doubles, so natural alignment would pad it from 36 to 40; the offsets would not show
// that, but the size check does.
TEST(RecordLayout, MathLibraryRecords) {
    ExpectAllPacked({
        KEL_RECORD(
            TSENKEId, 100, KEL_FIELD(TSENKEId, mode, 4, 0), KEL_FIELD(TSENKEId, x1, 8, 4),
            KEL_FIELD(TSENKEId, y1, 8, 12), KEL_FIELD(TSENKEId, s1, 8, 20), KEL_FIELD(TSENKEId, rs, 8, 28),
            KEL_FIELD(TSENKEId, para, 8, 36), KEL_FIELD(TSENKEId, re, 8, 44), KEL_FIELD(TSENKEId, len, 8, 52),
            KEL_FIELD(TSENKEId, x2, 8, 60), KEL_FIELD(TSENKEId, y2, 8, 68), KEL_FIELD(TSENKEId, s2, 8, 76),
            KEL_FIELD(TSENKEId, xm, 8, 84), KEL_FIELD(TSENKEId, ym, 8, 92)),
        KEL_RECORD(THEIKOUd, 36, KEL_FIELD(THEIKOUd, l1, 8, 0), KEL_FIELD(THEIKOUd, d1, 8, 8),
                   KEL_FIELD(THEIKOUd, l2, 8, 16), KEL_FIELD(THEIKOUd, d2, 8, 24),
                   KEL_FIELD(THEIKOUd, KfkMode, 4, 32)),
        KEL_RECORD(
            TELEINd, 108, KEL_FIELD(TELEINd, para1, 8, 0), KEL_FIELD(TELEINd, rr, 8, 8),
            KEL_FIELD(TELEINd, para2, 8, 16), KEL_FIELD(TELEINd, tl, 8, 24), KEL_FIELD(TELEINd, mode1, 4, 32),
            KEL_FIELD(TELEINd, x1, 8, 36), KEL_FIELD(TELEINd, y1, 8, 44), KEL_FIELD(TELEINd, s1, 8, 52),
            KEL_FIELD(TELEINd, x2, 8, 60), KEL_FIELD(TELEINd, y2, 8, 68), KEL_FIELD(TELEINd, xm, 8, 76),
            KEL_FIELD(TELEINd, ym, 8, 84), KEL_FIELD(TELEINd, mode2, 4, 92), KEL_FIELD(TELEINd, modeL, 4, 96),
            KEL_FIELD(TELEINd, ll, 8, 100)),
    });
}

// Arrays of rows are laid out back to back at the record size, as the files
// and the callers' row arrays hold them.
TEST(RecordLayout, RowArraysHaveNoPadding) {
    // The measured distance between two neighbouring rows beside the documented record size.
    struct Stride {
        const char* name;
        std::size_t stride, size;
    };
    // The rows stay uninitialised because their addresses are used and their contents are never
    // read.
    TTeskSYU_DATA syu[2];
    TTeskSYU_BREAK brk[2];
    TTeskHEI_DATA hei[2];
    TTeskOFK_AREA area[2];
    TNOSE_PARA_ITEM para[2];
    // Subtracting character pointers gives the distance in bytes. Subtracting row pointers would
    // always give 1 here.
    auto gap = [](const void* a, const void* b) {
        return static_cast<std::size_t>(static_cast<const char*>(b) - static_cast<const char*>(a));
    };
    // The sizes are written out again instead of using sizeof, since an array's stride always
    // equals sizeof and the comparison would prove nothing. TTeskOFK_MST_DATA is measured inside
    // its real owner, between the left side at 48 and the right side at 84.
    const Stride rows[] = {
        {"TTeskSYU_DATA", gap(&syu[0], &syu[1]), 232},
        {"TTeskSYU_BREAK", gap(&brk[0], &brk[1]), 37},
        {"TTeskHEI_DATA", gap(&hei[0], &hei[1]), 76},
        {"TTeskOFK_AREA", gap(&area[0], &area[1]), 244},
        {"TNOSE_PARA_ITEM", gap(&para[0], &para[1]), 36},
        {"TTeskOFK_MST_DATA", offsetof(TTeskOFK_MST_BLOCK, DATA[1]) - offsetof(TTeskOFK_MST_BLOCK, DATA[0]),
         36},
    };
    for (const Stride& r : rows)
        EXPECT_EQ(r.stride, r.size) << r.name;
}

// The second views of the row fields read and write the very same bytes.
TEST(RecordLayout, SecondViewsShareTheirBytes) {
    // Each offset repeats that of the first name in the tables above, for example 636 for both nn
    // and _nn. If a record is changed, both places need the new number.
    ExpectOverlays({
        KEL_OVERLAY(TTeskSYU, _nn, 636, 4),
        KEL_OVERLAY(TTeskSYU, datax, 640, 8),
        KEL_OVERLAY(TTeskSYU, _bnn, 648, 4),
        KEL_OVERLAY(TTeskSYU, breakx, 652, 8),
        KEL_OVERLAY(TTeskKAT, dataX, 56, 8),
        KEL_OVERLAY(TTeskFIX, dataX, 8, 8),
        KEL_OVERLAY(TTeskIPL2, DATAX, 36, 8),
    });

    // The values go into the last row of each array, so reading them through the second view also
    // depends on the row size: rows[2] starts 2 * 232 = 464 bytes in. The other rows are zero, and
    // a wrong stride would not find 42.5.
    TTeskSYU_DATA rows[3]{};
    TTeskSYU_BREAK breaks[2]{};
    rows[2].sta = 42.5;
    breaks[1].bsta2 = 7.25;

    TTeskSYU syu{};
    syu.nn = 3;
    // The record just points at the local arrays, which live until the end of the test. Nothing is
    // copied, so the reads below reach these very rows.
    syu.data = rows;
    syu.bnn = 2;
    syu.break_ = breaks;
    const std::int32_t nn = syu._nn, bnn = syu._bnn;
    // The second view points to a whole array of unknown length, so it is dereferenced before it
    // is indexed. Without the inner step the index would have to skip whole arrays of unknown
    // size, which does not compile.
    const double sta = (*syu.datax)[2].sta, bsta2 = (*syu.breakx)[1].bsta2;
    EXPECT_EQ(nn, 3);
    EXPECT_EQ(bnn, 2);
    EXPECT_EQ(sta, 42.5);
    EXPECT_EQ(bsta2, 7.25);

    TTeskFIX_DATA fixRows[2]{};
    TTeskFIX fix{};
    // This goes the other way round, writing through the second view and reading through the
    // first. The cast is needed because an array turns into a pointer to its first row and not
    // into a pointer to an array.
    fix.dataX = reinterpret_cast<TTeskFIX_DATA(*)[]>(fixRows);
    // The pointer is copied to a local for the same reason as the numbers above: the assertion
    // takes references.
    const TTeskFIX_DATA* fixData = fix.data;
    EXPECT_EQ(fixData, fixRows);

    TTeskKAT_DATA katRows[2]{};
    TTeskKAT kat{};
    kat.data = katRows;
    // Comparing the address of row 1 checks both the shared pointer and the row size of 68 bytes,
    // without reading a field.
    const TTeskKAT_DATA* katSecond = &(*kat.dataX)[1];
    EXPECT_EQ(katSecond, &katRows[1]);

    TTeskIPL2_DATA iplRows[1]{};
    TTeskIPL2 ipl{};
    ipl.DATA = iplRows;
    // With a single row this shows that both names hold the same address. The stride of these rows
    // is not exercised here.
    const TTeskIPL2_DATA* iplFirst = &(*ipl.DATAX)[0];
    EXPECT_EQ(iplFirst, &iplRows[0]);
}

} // namespace
} // namespace kel
