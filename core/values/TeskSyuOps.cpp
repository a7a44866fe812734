/*
 * Edits alignment records in place and handles the lifetime and stream form of their dynamic
 * parts. The record-level functions get a usable row count from RowCount and then apply a
 * row-level function or a small step to each row. Stations and geometry are changed separately, so
 * moving a record completely takes several calls. ReadFixFile joins the loading and freeing
 * functions so that the caller's record is replaced only after a full read.
 */
#include "core/values/TeskSyuOps.h"

#include "core/base/FileCache.h"
#include "core/values/MathulBinding.h"
#include "core/values/TeskSyuExt.h"
#include "platform/win/FileSystem.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace kel {

namespace {

// Gives 0 for a null array or a count that is not positive, so the loops and std::reverse calls
// below need no checks of their own.
int RowCount(std::int32_t n, const void* rows) {
    return rows && n > 0 ? n : 0;
}

// Packed fields are copied through locals: no reference or pointer binds
// to a misaligned member.
#define KEL_TRANS_POINT(r, x, y, M)                                                                          \
    do {                                                                                                     \
        double px_ = (r).x, py_ = (r).y;                                                                     \
        (M).TransXY(px_, py_);                                                                               \
        (r).x = px_;                                                                                         \
        (r).y = py_;                                                                                         \
    } while (0)
// Angles go through TransAngle, not TransXY, because a direction has no position to move.
#define KEL_TRANS_DIR(r, s, M)                                                                               \
    do {                                                                                                     \
        double a_ = (r).s;                                                                                   \
        (M).TransAngle(a_);                                                                                  \
        (r).s = a_;                                                                                          \
    } while (0)

} // namespace

// Mirrors the break about the middle of a and b. With a = 0 and b = 500 a break 100/120 becomes
// 380/400: the exchange keeps the smaller station first, as it was before.
void TTeskSYU_BREAK_ReverseSta(TTeskSYU_BREAK& B, double a, double b) noexcept {
    double s1 = B.bsta1, s2 = B.bsta2;
    nubSwapd(&s1, &s2);
    B.bsta1 = a + b - s1;
    B.bsta2 = a + b - s2;
}

// Moves the break so that station a lands on b: with a = 100 and b = 250 both stations grow by
// 150.
void TTeskSYU_BREAK_ShiftSta(TTeskSYU_BREAK& B, double a, double b) noexcept {
    const double d = b - a;
    B.bsta1 = B.bsta1 + d;
    B.bsta2 = B.bsta2 + d;
}

void TTeskSYU_ReverseSta(TTeskSYU& Syu, double a, double b) noexcept {
    const int n = RowCount(Syu.bnn, Syu.break_);
    // Mirroring turns ascending stations into descending ones, so the rows are reversed as well to
    // keep their order.
    std::reverse(Syu.break_, Syu.break_ + n);
    for (int i = 0; i < n; ++i)
        TTeskSYU_BREAK_ReverseSta(Syu.break_[i], a, b);
}

void TTeskSYU_ShiftSta(TTeskSYU& Syu, double a, double b) noexcept {
    const int n = RowCount(Syu.bnn, Syu.break_);
    for (int i = 0; i < n; ++i)
        TTeskSYU_BREAK_ShiftSta(Syu.break_[i], a, b);
}

// Works on the main points only. To move the breaks by the same amount, call TTeskSYU_ShiftSta
// with the same a and b.
void TTeskSYU_ShiftSyuDataSta(TTeskSYU& Syu, double a, double b) noexcept {
    const double d = b - a;
    Syu.ssta = Syu.ssta + d;
    Syu.esta = Syu.esta + d;
    const int n = RowCount(Syu.nn, Syu.data);
    for (int i = 0; i < n; ++i)
        Syu.data[i].sta = Syu.data[i].sta + d;
}

// Running the rows backwards swaps the roles of the two ends and flips the sign of sr and er: a
// row with sr = 50 and er = -30 becomes sr = 30 and er = -50.
void TTeskKAT_ReverseData(TTeskKAT& Kat) noexcept {
    const int n = RowCount(Kat.nn, Kat.data);
    std::reverse(Kat.data, Kat.data + n);
    for (int i = 0; i < n; ++i) {
        const double sr = Kat.data[i].sr, er = Kat.data[i].er;
        Kat.data[i].sr = -er;
        Kat.data[i].er = -sr;
    }
}

void TTeskSYU_DATA_TransformBy(TTeskSYU_DATA& D, const TMatrixd& M) {
    KEL_TRANS_POINT(D, x1, y1, M);
    KEL_TRANS_POINT(D, x2, y2, M);
    KEL_TRANS_POINT(D, xm1, ym1, M);
    KEL_TRANS_POINT(D, xm2, ym2, M);
    KEL_TRANS_POINT(D, xs, ys, M);
    KEL_TRANS_POINT(D, xe, ye, M);
    KEL_TRANS_DIR(D, s1, M);
    KEL_TRANS_DIR(D, s2, M);
    KEL_TRANS_DIR(D, ss, M);
    KEL_TRANS_DIR(D, se, M);
}

void TTeskSYU_TransformBy(TTeskSYU& Syu, const TMatrixd& M) {
    const int n = RowCount(Syu.nn, Syu.data);
    for (int i = 0; i < n; ++i)
        TTeskSYU_DATA_TransformBy(Syu.data[i], M);
}

void TTeskKAT_DATA_TransformBy(TTeskKAT_DATA& D, const TMatrixd& M) {
    KEL_TRANS_POINT(D, xx, yy, M);
}

void TTeskKAT_TransformBy(TTeskKAT& Kat, const TMatrixd& M) {
    const int n = RowCount(Kat.nn, Kat.data);
    for (int i = 0; i < n; ++i)
        TTeskKAT_DATA_TransformBy(Kat.data[i], M);
}

void TTeskFIX_DATA_TransformBy(TTeskFIX_DATA& D, const TMatrixd& M) {
    KEL_TRANS_POINT(D, x1, y1, M);
    // In this mode s1 is not treated as a direction, so turning the geometry must leave its value
    // alone.
    if (D.mode1 != 5)
        KEL_TRANS_DIR(D, s1, M);
    KEL_TRANS_POINT(D, x2, y2, M);
    KEL_TRANS_POINT(D, xm, ym, M);
}

void TTeskFIX_TransformBy(TTeskFIX& Fix, const TMatrixd& M) {
    const int n = RowCount(Fix.nn, Fix.data);
    for (int i = 0; i < n; ++i)
        TTeskFIX_DATA_TransformBy(Fix.data[i], M);
}

void TTeskSYU_FreeExtendedData(TTeskSYU& Syu) noexcept {
    delete TTeskSYU_ExtendedDataOf(Syu);
    Syu.__ExtendedData__ = nullptr;
}

// Leaves curve as it is. The null pointer and zero count make a second call harmless.
void TTeskFIX_Clear(TTeskFIX& Fix) noexcept {
    std::free(Fix.data);
    Fix.data = nullptr;
    Fix.nn = 0;
}

void FreeFixRecord(TTeskFIX*& Fix) noexcept {
    if (!Fix)
        return;
    TTeskFIX_Clear(*Fix);
    delete Fix;
    Fix = nullptr;
}

bool FreeJsfBlock(TTeskJSF_BLOCK*& Block) noexcept {
    if (!Block)
        return false;
    // The count, not the pointer, decides whether an array is freed, so nn and snn must still
    // describe the arrays when this is called.
    if (Block->nn > 0)
        std::free(Block->Data);
    if (Block->snn > 0)
        std::free(Block->SHIFT);
    delete Block;
    Block = nullptr;
    return true;
}

void TTeskFIX_SaveToStream(const TTeskFIX& Fix, TStream& S) {
    // The normalized count is written, not nn itself, so a record without rows gives a header that
    // the loader accepts.
    const std::int32_t n = RowCount(Fix.nn, Fix.data);
    WriteValue(S, std::int32_t(Fix.curve));
    WriteValue(S, n);
    // Fills the place of a slot that the loader reads and ignores; leaving it out would shift the
    // rows by four bytes.
    WriteValue(S, std::uint32_t(0));
    if (n > 0)
        S.WriteBuffer(Fix.data, std::int64_t(n) * std::int64_t(sizeof(TTeskFIX_DATA)));
}

void TTeskFIX_LoadFromStream(TTeskFIX& Fix, TStream& S) {
    std::int32_t curve = 0, n = 0;
    std::uint32_t slot = 0;
    ReadValue(S, curve);
    ReadValue(S, n);
    ReadValue(S, slot);
    if (n < 0)
        throw EReadError("固定要素の件数が負です");
    // Computed in 64 bits, since a large count times the row size does not fit in 32. Checking it
    // against the bytes left keeps a damaged count from causing a huge allocation.
    const std::int64_t bytes = std::int64_t(n) * std::int64_t(sizeof(TTeskFIX_DATA));
    if (bytes > BytesLeft(S))
        throw EReadError("ストリームの読み込みエラー");
    TTeskFIX_DATA* rows = nullptr;
    if (n > 0) {
        // Must come from the C heap, because TTeskFIX_Clear releases the rows with std::free.
        rows = static_cast<TTeskFIX_DATA*>(std::calloc(size_t(n), sizeof(TTeskFIX_DATA)));
        if (!rows)
            throw EReadError("メモリが不足しています");
        try {
            S.ReadBuffer(rows, bytes);
        } catch (...) {
            std::free(rows);
            throw;
        }
    }
    // From here on nothing reads from the stream, so the old rows can go.
    TTeskFIX_Clear(Fix);
    Fix.curve = curve;
    Fix.nn = n;
    Fix.data = rows;
}

int ReadFixFile(const std::string& BaseFileName, TTeskFIX*& Fix) {
    const std::string name = win::ChangeFileExt(BaseFileName, ".FIX");
    if (!win::FileExists(name))
        return 0;
    // Zero-initialized, so FreeFixRecord can release it even when loading fails before any rows
    // are set.
    auto* rec = new TTeskFIX{};
    try {
        TMemoryStream ms;
        LoadFromCache(name, ms);
        ms.SetPosition(0);
        TTeskFIX_LoadFromStream(*rec, ms);
    } catch (...) {
        FreeFixRecord(rec);
        return 0;
    }
    // Fix must be null or a record made with new, because the earlier one is deleted here.
    FreeFixRecord(Fix);
    Fix = rec;
    return 1;
}

// The factor is 180/π, so sc is held in radians and printed in degrees.
std::string TTeskXYD_ToString(const TTeskXYD& X) {
    return "TTeskXYD…Sta=" + FixedText(X.sta, 6) + " idx=" + std::to_string(X.nn) +
           " xc=" + FixedText(X.xc, 6) + " yc=" + FixedText(X.yc, 6) +
           " sc=" + FixedText(X.sc * 57.29577951308232, 6);
}

} // namespace kel
