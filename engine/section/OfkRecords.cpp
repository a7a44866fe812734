/*
 * Manages the heap-owning records of the width data: stations with component widths, cross-falls
 * and paired width and height rows, grouped into areas and blocks. The records are plain structs,
 * so struct assignment hands over pointers, and deep copies are made by saving to a memory stream
 * and loading back. Loaders empty the target, build a fresh record aside and hand it over once it
 * is complete. Arrays are row by row, with as many columns as the area's master block has
 * components on that side, so the master must be there before the rows can be read or indexed. The
 * rest answers width and fall queries and shifts or reverses stations.
 */
#include "engine/section/OfkRecords.h"

#include "core/base/DebugOutput.h"
#include "core/base/Stream.h"
#include "core/base/TextHelpers.h"
#include "engine/section/OfkHeap.h"
#include "engine/section/OfkMst.h"
#include "platform/mathul/Mathul.h"
#include "platform/sys/KelError.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <mutex>

namespace kel {

namespace {

// Guards the handler behind NoticeHandler(), which SetOfkNoticeHandler and OfkNotice use from
// whatever thread calls them.
std::mutex gNoticeMutex;
TOfkNotice& NoticeHandler() {
    // A function-local static is built on first use, so it is ready even for a call made during
    // static initialisation.
    static TOfkNotice handler;
    return handler;
}

// Turns a negative record count into 0, so it cannot become a huge size_t.
size_t Count(std::int32_t n) {
    return n > 0 ? static_cast<size_t>(n) : 0;
}

// n elements of T read from S into a fresh array, after checking that the
// stream holds them.
template <class T> T* ReadArray(TStream& S, size_t n) {
    // An empty array is a null pointer, so code that walks these arrays has to accept null.
    if (n == 0)
        return nullptr;
    // Dividing the bytes left avoids an overflow that n * sizeof(T) could have, and a false count
    // fails before memory is requested.
    if (n > static_cast<size_t>(BytesLeft(S)) / sizeof(T))
        throw EReadError("横断幅員データ: データが不足しています");
    T* p = OfkAlloc<T>(n);
    try {
        S.ReadBuffer(p, static_cast<int64_t>(n * sizeof(T)));
    } catch (...) {
        std::free(p);
        throw;
    }
    return p;
}

// n elements of p (zeros where p is missing).
template <class T> void WriteArray(TStream& S, const T* p, size_t n) {
    if (n == 0)
        return;
    if (p) {
        S.WriteBuffer(p, static_cast<int64_t>(n * sizeof(T)));
        return;
    }
    // Zeros keep the byte layout the same as for a present array, so the reader needs no marker
    // for a missing one.
    const T zero{};
    for (size_t i = 0; i < n; ++i)
        S.WriteBuffer(&zero, sizeof(T));
}

std::int32_t ReadCount(TStream& S) {
    std::int32_t n = 0;
    ReadValue(S, n);
    // Rejects a negative count from a stream, where Count would quietly take it as 0.
    if (n < 0)
        throw EReadError("横断幅員データ: 件数が不正です");
    return n;
}

double ReadDouble(TStream& S) {
    double v = 0;
    ReadValue(S, v);
    return v;
}

// Stream copy: save src, read it back into dst.
template <class R, class Save, class Load> void StreamCopy(R& dst, const R& src, Save save, Load load) {
    // Gives dst arrays of its own. The load step clears dst first, so dst must be a valid or
    // zeroed record.
    TMemoryStream ms;
    save(src, ms);
    ms.SetPosition(0);
    load(dst, ms);
}

std::string FormatG(double v) {
    char buf[64];
    // Without a precision argument this writes the shortest text that reads back to the same
    // double, such as 3.25, and does not depend on the locale.
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general);
    return std::string(buf, r.ptr);
}

} // namespace

TOfkNotice SetOfkNoticeHandler(TOfkNotice handler) {
    std::lock_guard lock(gNoticeMutex);
    // The old handler is handed back so that the caller can restore it later.
    TOfkNotice old = std::move(NoticeHandler());
    NoticeHandler() = std::move(handler);
    return old;
}

void OfkNotice(const std::string& text) {
    TOfkNotice h;
    {
        std::lock_guard lock(gNoticeMutex);
        // Copied under the lock and called after it is released. A handler may then call OfkNotice
        // or SetOfkNoticeHandler itself without blocking on the mutex.
        h = NoticeHandler();
    }
    if (h)
        h(text);
    else
        DebugWrite(text);
}

// --- FK ---

void FreeData(TTeskOFK_DATA_FK& fk) {
    // Frees the master and the arrays and nulls the pointers, but leaves nn as it is; Clear also
    // resets the count.
    TTeskOFK_MST_BLOCK* m = fk.MstBlk;
    FreeOfkMstBlock(m);
    fk.MstBlk = nullptr;
    std::free(fk.sta);
    fk.sta = nullptr;
    std::free(fk.Flg_S);
    fk.Flg_S = nullptr;
    std::free(fk.Shift);
    fk.Shift = nullptr;
    std::free(fk.Flg_L);
    fk.Flg_L = nullptr;
    std::free(fk.Flg_R);
    fk.Flg_R = nullptr;
    std::free(fk.FK_L);
    fk.FK_L = nullptr;
    std::free(fk.FK_R);
    fk.FK_R = nullptr;
}

void Clear(TTeskOFK_DATA_FK& fk) {
    FreeData(fk);
    fk.nn = 0;
}

void SaveToStream(const TTeskOFK_DATA_FK& fk, TStream& S) {
    const size_t nn = Count(fk.nn);
    WriteValue(S, static_cast<std::int32_t>(nn));
    const TTeskOFK_MST_BLOCK* m = fk.MstBlk;
    // A missing master is written as an empty one, so the layout does not change. Both side counts
    // are then 0 and no per-component data follows.
    const TTeskOFK_MST_BLOCK empty{};
    WriteMstBlock(S, m ? *m : empty);
    const size_t nL = m ? Count(m->DATA[0].nl) : 0;
    const size_t nR = m ? Count(m->DATA[1].nl) : 0;
    WriteArray(S, static_cast<const double*>(fk.sta), nn);
    WriteArray(S, static_cast<const std::int32_t*>(fk.Flg_S), nn);
    WriteArray(S, static_cast<const double*>(fk.Shift), nn);
    WriteArray(S, static_cast<const std::int32_t*>(fk.Flg_L), nn * nL);
    WriteArray(S, static_cast<const std::int32_t*>(fk.Flg_R), nn * nR);
    WriteArray(S, static_cast<const double*>(fk.FK_L), nn * nL);
    WriteArray(S, static_cast<const double*>(fk.FK_R), nn * nR);
}

void LoadFromStream(TTeskOFK_DATA_FK& fk, TStream& S) {
    // The target is emptied before reading, so a failed load leaves it empty and not with its
    // former content.
    Clear(fk);
    TTeskOFK_DATA_FK fresh{};
    try {
        const size_t nn = static_cast<size_t>(ReadCount(S));
        fresh.MstBlk = OfkAlloc<TTeskOFK_MST_BLOCK>(1);
        // The master comes before the arrays because its side counts give their column numbers.
        ReadMstBlock(S, *fresh.MstBlk, false);
        const size_t nL = Count(fresh.MstBlk->DATA[0].nl);
        const size_t nR = Count(fresh.MstBlk->DATA[1].nl);
        // A row takes 20 bytes for station, shift flag and shift, plus 12 per component for flag
        // and width. With 3 left and 2 right components that is 80 bytes, so 800 bytes left allow
        // at most 10 rows.
        if (nn > static_cast<size_t>(BytesLeft(S)) / (20 + 12 * (nL + nR)))
            throw EReadError("横断幅員データ: 行数がデータの大きさを超えています");
        fresh.nn = static_cast<std::int32_t>(nn);
        fresh.sta = ReadArray<double>(S, nn);
        fresh.Flg_S = ReadArray<std::int32_t>(S, nn);
        fresh.Shift = ReadArray<double>(S, nn);
        fresh.Flg_L = ReadArray<std::int32_t>(S, nn * nL);
        fresh.Flg_R = ReadArray<std::int32_t>(S, nn * nR);
        fresh.FK_L = ReadArray<double>(S, nn * nL);
        fresh.FK_R = ReadArray<double>(S, nn * nR);
    } catch (...) {
        Clear(fresh);
        throw;
    }
    // Hands the arrays over by pointer. fresh has no destructor that frees them, so it must not be
    // cleared after this.
    fk = fresh;
}

void Assign(TTeskOFK_DATA_FK& dst, const TTeskOFK_DATA_FK& src) {
    if (&dst == &src)
        return;
    // A stream round trip would give dst an empty master where src has none, so this case clears
    // dst instead.
    if (!src.MstBlk) {
        Clear(dst);
        return;
    }
    TTeskOFK_DATA_FK copy{};
    StreamCopy(
        copy, src, [](const TTeskOFK_DATA_FK& r, TStream& s) { SaveToStream(r, s); },
        [](TTeskOFK_DATA_FK& r, TStream& s) { LoadFromStream(r, s); });
    // dst is released after the copy has succeeded, so an exception before this point leaves it
    // unchanged.
    Clear(dst);
    dst = copy;
}

// --- PH ---

void Clear(TTeskOFK_DATA_PH& ph) {
    ph.Mode[0] = 3;
    ph.Mode[1] = 3;
    // Wipes the whole data part, so clFlg has to be set after it. Mode 3 with clFlg 1 is the state
    // for which IsInsertFH is true.
    std::memset(ph.DATA.All, 0, sizeof ph.DATA.All);
    ph.DATA.clFlg = 1;
}

void SaveToStream(const TTeskOFK_DATA_PH& ph, TStream& S) {
    // The record holds no pointers to follow, so its bytes are written as they lie in memory; a
    // change to the struct changes the stream format.
    S.WriteBuffer(&ph, sizeof ph);
}

void LoadFromStream(TTeskOFK_DATA_PH& ph, TStream& S) {
    Clear(ph);
    TTeskOFK_DATA_PH fresh;
    // Read into a local first, so a short stream leaves ph at the defaults and not half filled.
    S.ReadBuffer(&fresh, sizeof fresh);
    ph = fresh;
}

void Assign(TTeskOFK_DATA_PH& dst, const TTeskOFK_DATA_PH& src) {
    dst = src;
}

int Mode1(const TTeskOFK_DATA_PH& ph) {
    // Mode[0] packs two values: the low byte is the reference and the part above it the side. 259
    // is 3 + 256, which gives Mode1 3 and Mode2 1.
    return ph.Mode[0] & 0xFF;
}
int Mode2(const TTeskOFK_DATA_PH& ph) {
    return ph.Mode[0] >> 8;
}

std::string Mode1_Str(const TTeskOFK_DATA_PH& ph) {
    switch (Mode1(ph)) {
    case 1:
        return "幅員線";
    case 2:
        return "幅員区間の中央";
    case 3:
        return "センターラインからの離れ";
    default:
        return "幅員中心からの離れ";
    }
}

std::string Mode2_Str(const TTeskOFK_DATA_PH& ph) {
    switch (Mode2(ph)) {
    case 1:
        return "左側";
    case 2:
        return "右側";
    default:
        return "左右";
    }
}

bool IsInsertFH(const TTeskOFK_DATA_PH& ph) {
    // True for an offset from the centre line that applies to both sides, with clFlg set.
    return Mode1(ph) == 3 && Mode2(ph) == 0 && ph.DATA.clFlg != 0;
}

// --- SLP ---

void Clear(TTeskOFK_DATA_SLP& slp) {
    std::free(slp.sta);
    slp.sta = nullptr;
    std::free(slp.Flg_L);
    slp.Flg_L = nullptr;
    std::free(slp.Flg_R);
    slp.Flg_R = nullptr;
    std::free(slp.Slp_L);
    slp.Slp_L = nullptr;
    std::free(slp.Slp_R);
    slp.Slp_R = nullptr;
    slp.nn = 0;
}

void SaveToStream(const TTeskOFK_DATA_SLP& slp, TStream& S, int nL, int nR) {
    // The record does not know its column counts; the caller passes the side counts of the area's
    // master, and loading needs the same numbers.
    const size_t nn = Count(slp.nn), l = Count(nL), r = Count(nR);
    WriteValue(S, static_cast<std::int32_t>(nn));
    WriteArray(S, static_cast<const double*>(slp.sta), nn);
    WriteArray(S, static_cast<const std::int32_t*>(slp.Flg_L), nn * l);
    WriteArray(S, static_cast<const std::int32_t*>(slp.Flg_R), nn * r);
    WriteArray(S, static_cast<const double*>(slp.Slp_L), nn * l);
    WriteArray(S, static_cast<const double*>(slp.Slp_R), nn * r);
}

void LoadFromStream(TTeskOFK_DATA_SLP& slp, TStream& S, int nL, int nR) {
    Clear(slp);
    TTeskOFK_DATA_SLP fresh{};
    try {
        const size_t nn = static_cast<size_t>(ReadCount(S)), l = Count(nL), r = Count(nR);
        // A row takes 8 bytes for the station and 12 per component for flag and fall: 68 bytes for
        // 3 left and 2 right components. The check also bounds the products nn * l and nn * r
        // below.
        if (nn > static_cast<size_t>(BytesLeft(S)) / (8 + 12 * (l + r)))
            throw EReadError("横断幅員データ: 行数がデータの大きさを超えています");
        fresh.nn = static_cast<std::int32_t>(nn);
        fresh.sta = ReadArray<double>(S, nn);
        fresh.Flg_L = ReadArray<std::int32_t>(S, nn * l);
        fresh.Flg_R = ReadArray<std::int32_t>(S, nn * r);
        fresh.Slp_L = ReadArray<double>(S, nn * l);
        fresh.Slp_R = ReadArray<double>(S, nn * r);
    } catch (...) {
        Clear(fresh);
        throw;
    }
    slp = fresh;
}

void Assign(TTeskOFK_DATA_SLP& dst, const TTeskOFK_DATA_SLP& src, int nL, int nR) {
    if (&dst == &src)
        return;
    TMemoryStream ms;
    // The source is fully saved before the load clears dst.
    SaveToStream(src, ms, nL, nR);
    ms.SetPosition(0);
    LoadFromStream(dst, ms, nL, nR);
}

// --- SFD ---

void Clear(TTeskOFK_DATA_SFD& sfd) {
    std::free(sfd.sta);
    sfd.sta = nullptr;
    std::free(sfd.Flg_W);
    sfd.Flg_W = nullptr;
    std::free(sfd.Flg_H);
    sfd.Flg_H = nullptr;
    std::free(sfd.Width);
    sfd.Width = nullptr;
    std::free(sfd.Height);
    sfd.Height = nullptr;
    sfd.nn = 0;
}

void SaveToStream(const TTeskOFK_DATA_SFD& sfd, TStream& S) {
    // Rows of this record have a fixed pair of values, left then right, so no master counts are
    // needed.
    const size_t nn = Count(sfd.nn);
    WriteValue(S, static_cast<std::int32_t>(nn));
    WriteArray(S, static_cast<const double*>(sfd.sta), nn);
    WriteArray(S, static_cast<const std::int32_t*>(sfd.Flg_W), nn * 2);
    WriteArray(S, static_cast<const std::int32_t*>(sfd.Flg_H), nn * 2);
    WriteArray(S, static_cast<const double*>(sfd.Width), nn * 2);
    WriteArray(S, static_cast<const double*>(sfd.Height), nn * 2);
}

void LoadFromStream(TTeskOFK_DATA_SFD& sfd, TStream& S) {
    Clear(sfd);
    TTeskOFK_DATA_SFD fresh{};
    try {
        const size_t nn = static_cast<size_t>(ReadCount(S));
        // 8 bytes of station and 48 for the pairs: two flag pairs of 8 bytes and two double pairs
        // of 16.
        if (nn > static_cast<size_t>(BytesLeft(S)) / (8 + 48))
            throw EReadError("横断幅員データ: 行数がデータの大きさを超えています");
        fresh.nn = static_cast<std::int32_t>(nn);
        fresh.sta = ReadArray<double>(S, nn);
        fresh.Flg_W = ReadArray<std::int32_t>(S, nn * 2);
        fresh.Flg_H = ReadArray<std::int32_t>(S, nn * 2);
        fresh.Width = ReadArray<double>(S, nn * 2);
        fresh.Height = ReadArray<double>(S, nn * 2);
    } catch (...) {
        Clear(fresh);
        throw;
    }
    sfd = fresh;
}

void Assign(TTeskOFK_DATA_SFD& dst, const TTeskOFK_DATA_SFD& src) {
    if (&dst == &src)
        return;
    TMemoryStream ms;
    SaveToStream(src, ms);
    ms.SetPosition(0);
    LoadFromStream(dst, ms);
}

// --- areas ---

int AreaNL(const TTeskOFK_AREA& area) {
    const TTeskOFK_MST_BLOCK* m = area.FK.MstBlk;
    // These counts are the column numbers of the width and fall arrays; a missing master or a
    // negative count gives 0.
    return m ? std::max(m->DATA[0].nl, 0) : 0;
}

int AreaNR(const TTeskOFK_AREA& area) {
    const TTeskOFK_MST_BLOCK* m = area.FK.MstBlk;
    return m ? std::max(m->DATA[1].nl, 0) : 0;
}

void FreeData(TTeskOFK_AREA& area) {
    // Leaves the station and the comment in place, which Clear(area) resets too.
    FreeData(area.FK);
    Clear(area.PH);
    Clear(area.SLP);
    Clear(area.SFD);
}

void Clear(TTeskOFK_AREA& area) {
    area.sta = 0;
    std::memset(area.Comment, 0, sizeof area.Comment);
    Clear(area.FK);
    Clear(area.PH);
    Clear(area.SLP);
    Clear(area.SFD);
}

void SetComment(TTeskOFK_AREA& area, std::string_view text) {
    // Zeroing the full field removes the tail of a longer old text. The raw bytes are saved, and
    // Compare would otherwise see a difference between equal comments.
    std::memset(area.Comment, 0, sizeof area.Comment);
    StrPLCopyAnsi(area.Comment, sizeof area.Comment, text, 39);
}

void SaveToStream(const TTeskOFK_AREA& area, TStream& S) {
    WriteValue(S, area.sta);
    S.WriteBuffer(area.Comment, sizeof area.Comment);
    // The widths go before the cross-falls, because the loader takes the column counts for the
    // falls from the master stored with the widths.
    SaveToStream(area.FK, S);
    SaveToStream(area.PH, S);
    SaveToStream(area.SLP, S, AreaNL(area), AreaNR(area));
    SaveToStream(area.SFD, S);
}

void LoadFromStream(TTeskOFK_AREA& area, TStream& S) {
    Clear(area);
    TTeskOFK_AREA fresh{};
    // The planned-height record's defaults are not all zero, so zero initialisation is not enough
    // for it.
    Clear(fresh.PH);
    try {
        fresh.sta = ReadDouble(S);
        S.ReadBuffer(fresh.Comment, sizeof fresh.Comment);
        LoadFromStream(fresh.FK, S);
        LoadFromStream(fresh.PH, S);
        LoadFromStream(fresh.SLP, S, AreaNL(fresh), AreaNR(fresh));
        LoadFromStream(fresh.SFD, S);
    } catch (...) {
        Clear(fresh);
        throw;
    }
    area = fresh;
}

void Assign(TTeskOFK_AREA& dst, const TTeskOFK_AREA& src) {
    if (&dst == &src)
        return;
    // Without a master the station and comment are carried over, while the rows and the
    // planned-height record of dst end up cleared.
    if (!src.FK.MstBlk) {
        const double sta = src.sta;
        char comment[40];
        std::memcpy(comment, src.Comment, sizeof comment);
        Clear(dst);
        dst.sta = sta;
        std::memcpy(dst.Comment, comment, sizeof comment);
        return;
    }
    TTeskOFK_AREA copy{};
    StreamCopy(
        copy, src, [](const TTeskOFK_AREA& r, TStream& s) { SaveToStream(r, s); },
        [](TTeskOFK_AREA& r, TStream& s) { LoadFromStream(r, s); });
    Clear(dst);
    dst = copy;
}

void DumpSLP(const TTeskOFK_AREA& area, int row) {
    const TTeskOFK_DATA_SLP& slp = area.SLP;
    if (row < 0 || row >= slp.nn)
        return;
    // Values of a row start at row * nL: for row 2 and 3 left components, component 1 is at
    // element 7.
    const int nL = AreaNL(area), nR = AreaNR(area);
    std::string text = "Sta=" + FormatG(slp.sta[row]) + "\n" + "Slp_L=";
    for (int i = 0; i < nL && slp.Slp_L; ++i)
        text += FormatG(slp.Slp_L[row * nL + i]) + ", ";
    text += "\nSlp_R=";
    for (int i = 0; i < nR && slp.Slp_R; ++i)
        text += FormatG(slp.Slp_R[row * nR + i]) + ", ";
    OfkNotice(text);
}

// --- blocks ---

void FreeData(TTeskOFK_BLOCK& block) {
    TTeskOFK_AREA* areas = block.AREA;
    // The areas own arrays of their own, so they are released before the array that holds them. nn
    // keeps its value here; Clear sets it to 0.
    for (size_t i = 0; i < Count(block.nn) && areas; ++i)
        FreeData(areas[i]);
    std::free(areas);
    block.AREA = nullptr;
}

void Clear(TTeskOFK_BLOCK& block) {
    std::memset(block.Comment, 0, sizeof block.Comment);
    TTeskOFK_AREA* areas = block.AREA;
    for (size_t i = 0; i < Count(block.nn) && areas; ++i)
        Clear(areas[i]);
    std::free(areas);
    block.AREA = nullptr;
    block.nn = 0;
}

void SetComment(TTeskOFK_BLOCK& block, std::string_view text) {
    std::memset(block.Comment, 0, 39);
    StrPLCopyAnsi(block.Comment, 39, text, 38);
}

void SaveToStream(const TTeskOFK_BLOCK& block, TStream& S) {
    S.WriteBuffer(block.Comment, sizeof block.Comment);
    // A block without an area array is written with 0 areas, whatever nn says.
    const size_t nn = block.AREA ? Count(block.nn) : 0;
    WriteValue(S, static_cast<std::int32_t>(nn));
    for (size_t i = 0; i < nn; ++i)
        SaveToStream(block.AREA[i], S);
}

void LoadFromStream(TTeskOFK_BLOCK& block, TStream& S) {
    Clear(block);
    TTeskOFK_BLOCK fresh{};
    try {
        S.ReadBuffer(fresh.Comment, sizeof fresh.Comment);
        const size_t nn = static_cast<size_t>(ReadCount(S));
        // An area takes at least its station, name, row count, master block,
        // position and three more counts.
        constexpr size_t kMinArea = 8 + 40 + 4 + 56 + 40 + 4 + 4;
        // The smallest area is 156 bytes, so 1000 bytes left allow at most 6 areas.
        if (nn > static_cast<size_t>(BytesLeft(S)) / kMinArea)
            throw EReadError("横断幅員データ: 区間数がデータの大きさを超えています");
        fresh.AREA = OfkAlloc<TTeskOFK_AREA>(nn);
        // Set before the areas are read, so that Clear in the catch branch reaches the areas
        // already loaded.
        fresh.nn = static_cast<std::int32_t>(nn);
        for (size_t i = 0; i < nn; ++i)
            Clear(fresh.AREA[i].PH);
        for (size_t i = 0; i < nn; ++i)
            LoadFromStream(fresh.AREA[i], S);
    } catch (...) {
        Clear(fresh);
        throw;
    }
    block = fresh;
}

void Assign(TTeskOFK_BLOCK& dst, const TTeskOFK_BLOCK& src) {
    if (&dst == &src)
        return;
    TTeskOFK_BLOCK copy{};
    StreamCopy(
        copy, src, [](const TTeskOFK_BLOCK& r, TStream& s) { SaveToStream(r, s); },
        [](TTeskOFK_BLOCK& r, TStream& s) { LoadFromStream(r, s); });
    Clear(dst);
    dst = copy;
}

bool Compare(const TTeskOFK_BLOCK& a, const TTeskOFK_BLOCK& b) {
    // Equality means equal saved bytes. A missing array therefore equals one full of zeros, while
    // 0.0 and -0.0 in a row count as different.
    TMemoryStream sa, sb;
    SaveToStream(a, sa);
    SaveToStream(b, sb);
    return sa.Bytes() == sb.Bytes();
}

bool TeskOFK_Free(TTeskOFK*& P) {
    // P is set to null at the end, so a second call returns false and frees nothing.
    if (!P)
        return false;
    TTeskOFK_BLOCK* blocks = P->BLOCK;
    for (size_t i = 0; i < Count(P->bnn) && blocks; ++i)
        Clear(blocks[i]);
    std::free(blocks);
    std::free(P);
    P = nullptr;
    return true;
}

void OfkAreaStaRange(const TTeskSYU& Syu, const TTeskOFK_BLOCK& block, int AreaIdx, double range[2]) {
    const double ssta = Syu.ssta, esta = Syu.esta;
    const int n = block.AREA ? block.nn : 0;
    // The first area starts at ssta and the last ends at esta, whatever stations are stored. With
    // ssta 0, esta 100 and areas at 0, 40 and 70, index 1 gives 40 to 70 and index 2 gives 70 to
    // 100. An index outside the block gives the full range.
    const double s = (AreaIdx <= 0 || AreaIdx >= n) ? ssta : double(block.AREA[AreaIdx].sta);
    const double e = (AreaIdx + 1 < n && AreaIdx >= 0) ? double(block.AREA[AreaIdx + 1].sta) : esta;
    // The limits are sorted first, because std::clamp needs its low bound not above the high one,
    // and ssta may be the larger.
    range[0] = std::clamp(s, std::min(ssta, esta), std::max(ssta, esta));
    range[1] = std::clamp(e, std::min(ssta, esta), std::max(ssta, esta));
}

void FkIndexToSide(const TTeskOFK_MST_BLOCK& block, int breakIndex, int& side, int& index) {
    // Break points are numbered from the left edge, and number L is the centre line. With L 3,
    // break 0 is left component 2, break 2 is left component 0, and break 4 is right component 0.
    const int L = std::max(block.DATA[0].nl, 0);
    if (breakIndex == L) {
        side = -1;
        index = 0;
    } else if (breakIndex < L) {
        side = 0;
        index = L - breakIndex - 1;
    } else {
        side = 1;
        index = breakIndex - L - 1;
    }
}

// --- queries ---

int GetAreaNo(const TTeskOFK_BLOCK& block, double Sta) {
    const int n = block.AREA ? block.nn : 0;
    if (n <= 0)
        return -1;
    // Needs areas in ascending station order. Starting at 1 puts stations before the first area
    // into area 0, and a station on a boundary belongs to the later area: with areas at 0, 40 and
    // 70, 40 gives 1 and 500 gives 2.
    for (int i = 1; i < n; ++i)
        if (Sta < block.AREA[i].sta)
            return i - 1;
    return n - 1;
}

std::pair<double, double> GetAreaSta(const TTeskOFK_BLOCK& block, int Idx, double ssta, double esta,
                                     double Epsilon) {
    const int n = block.AREA ? block.nn : 0;
    if (Idx < 0 || Idx >= n)
        throw EAbort();
    const double start = Idx == 0 ? ssta : block.AREA[Idx].sta;
    // Epsilon keeps the end short of the next area's start, so GetAreaNo still finds this area
    // there; the last area ends at esta itself. With a next start of 70 and Epsilon 0.01 the end
    // is 69.99.
    const double end = Idx == n - 1 ? esta : block.AREA[Idx + 1].sta - Epsilon;
    return {start, end};
}

namespace {
bool ValidRow(const TTeskOFK_DATA_FK& fk, int StaNo) {
    return StaNo >= 0 && StaNo < fk.nn;
}
const TTeskOFK_MST_DATA* MstSide(const TTeskOFK_MST_BLOCK* m, int lr) {
    return (m && lr >= 0 && lr <= 1) ? &m->DATA[lr] : nullptr;
}
double RowWidth(const TTeskOFK_DATA_FK& fk, int StaNo, int lr, int k) {
    const TTeskOFK_MST_DATA* d = MstSide(fk.MstBlk, lr);
    const double* w = lr == 0 ? fk.FK_L : fk.FK_R;
    // A missing array and an index out of range both count as width 0, so callers can add or
    // compare without checks of their own.
    if (!d || !w || k < 0 || k >= d->nl || !ValidRow(fk, StaNo))
        return 0.0;
    return w[static_cast<size_t>(StaNo) * static_cast<size_t>(d->nl) + static_cast<size_t>(k)];
}
// Largest width of a single component in one station row whose kind satisfies pred; 0 when there
// is no match.
template <class Pred> double MaxRowWidth(const TTeskOFK_DATA_FK& fk, int StaNo, Pred pred) {
    double best = 0.0;
    const TTeskOFK_MST_BLOCK* m = fk.MstBlk;
    if (!m || !ValidRow(fk, StaNo))
        return 0.0;
    for (int lr = 0; lr < 2; ++lr)
        for (int k = 0; k < m->DATA[lr].nl; ++k)
            if (pred(m->DATA[lr].AWRTP[k]))
                best = std::max(best, RowWidth(fk, StaNo, lr, k));
    return best;
}
// The same search over the standard widths of the master, which do not depend on a station.
template <class Pred> double MaxMstWidth(const TTeskOFK_DATA_FK& fk, Pred pred) {
    double best = 0.0;
    const TTeskOFK_MST_BLOCK* m = fk.MstBlk;
    if (!m)
        return 0.0;
    for (int lr = 0; lr < 2; ++lr)
        for (int k = 0; k < m->DATA[lr].nl; ++k)
            if (pred(m->DATA[lr].AWRTP[k]))
                best = std::max(best, m->DATA[lr].dd[k]);
    return best;
}
} // namespace

double GetShift(const TTeskOFK_DATA_FK& fk, int StaNo) {
    return (ValidRow(fk, StaNo) && fk.Shift) ? fk.Shift[StaNo] : 0.0;
}

double GetFK_DD(const TTeskOFK_DATA_FK& fk, int StaNo, int LR, int DataNo) {
    return RowWidth(fk, StaNo, LR, DataNo);
}

double GetFK_WW(const TTeskOFK_DATA_FK& fk, int StaNo, int LR, int DataNo) {
    // Gives the signed position of the component's outer edge, left being negative. With shift 0.5
    // and widths 3.0 and 0.75, component 1 ends at -3.25 on the left and 4.25 on the right. An
    // invalid row gives 0, and an invalid side or component gives the bare shift.
    double w = GetShift(fk, StaNo);
    const TTeskOFK_MST_DATA* d = MstSide(fk.MstBlk, LR);
    if (!d || DataNo < 0 || DataNo >= d->nl || !ValidRow(fk, StaNo))
        return w;
    double sum = 0.0;
    for (int k = 0; k <= DataNo; ++k)
        sum += RowWidth(fk, StaNo, LR, k);
    return LR == 0 ? w - sum : w + sum;
}

double GetFk_Total(const TTeskOFK_DATA_FK& fk, int StaNo) {
    const TTeskOFK_MST_BLOCK* m = fk.MstBlk;
    if (!m)
        return 0.0;
    double sum = 0.0;
    for (int lr = 0; lr < 2; ++lr)
        for (int k = 0; k < m->DATA[lr].nl; ++k)
            if (m->DATA[lr].AWRTP[k] != AWRTP_HG)
                sum += RowWidth(fk, StaNo, lr, k);
    return sum;
}

double GetMst_Total(const TTeskOFK_DATA_FK& fk) {
    const TTeskOFK_MST_BLOCK* m = fk.MstBlk;
    if (!m)
        return 0.0;
    double sum = 0.0;
    for (int lr = 0; lr < 2; ++lr)
        for (int k = 0; k < m->DATA[lr].nl; ++k)
            if (m->DATA[lr].AWRTP[k] != AWRTP_HG)
                sum += m->DATA[lr].dd[k];
    return sum;
}

double GetMaxFk_Roadway(const TTeskOFK_DATA_FK& fk, int StaNo) {
    // This is the widest single lane of the row, not the sum of the lanes.
    return MaxRowWidth(fk, StaNo, IsRoadwayKind);
}
double GetMaxFk_Walkway(const TTeskOFK_DATA_FK& fk, int StaNo) {
    return MaxRowWidth(fk, StaNo, IsWalkwayKind);
}
double GetMaxMst_Roadway(const TTeskOFK_DATA_FK& fk) {
    return MaxMstWidth(fk, IsRoadwayKind);
}
double GetMaxMst_Walkway(const TTeskOFK_DATA_FK& fk) {
    return MaxMstWidth(fk, IsWalkwayKind);
}

int MaxFkIndex(const TTeskOFK_DATA_FK& fk, int lr, bool IsHogoInclude) {
    const TTeskOFK_MST_BLOCK* m = fk.MstBlk;
    const int nL = m ? std::max(m->DATA[0].nl, 0) : 0;
    const int nR = m ? std::max(m->DATA[1].nl, 0) : 0;
    // The result is a break number from the left edge, as FkIndexToSide takes it: 0 is the left
    // edge and nL + nR the right edge.
    const int whole = lr == 0 ? 0 : nL + nR;
    if (IsHogoInclude || !m || lr < 0 || lr > 1)
        return whole;
    const TTeskOFK_MST_DATA& d = m->DATA[lr];
    int skipped = 0;
    // Walks inward from the outer edge and stops at the first component that is neither
    // surface-down nor protective shoulder. With five components per side and one protective
    // shoulder outermost, the left result is 1 and the right one 9. A surface-down entry further
    // in is not skipped.
    for (int k = d.nl - 1; k >= 0; --k) {
        const int kind = d.AWRTP[k];
        if (kind != AWRTP_SF && kind != AWRTP_HG)
            return lr == 0 ? skipped : nL + nR - skipped;
        ++skipped;
    }
    return whole;
}

namespace {
double SlpValue(const TTeskOFK_DATA_SLP& slp, const TTeskOFK_MST_BLOCK* m, int StaNo, int lr, int k) {
    // Callers check the master and the row number first; here a missing array alone is handled, as
    // fall 0.
    const double* v = lr == 0 ? slp.Slp_L : slp.Slp_R;
    const int n = m->DATA[lr].nl;
    return v ? v[static_cast<size_t>(StaNo) * static_cast<size_t>(n) + static_cast<size_t>(k)] : 0.0;
}
} // namespace

double GetMaxSlp(const TTeskOFK_DATA_SLP& slp, const TTeskOFK_MST_BLOCK* MstBlk, int StaNo) {
    if (!MstBlk || StaNo < 0 || StaNo >= slp.nn)
        return 0.0;
    double best = 0.0;
    for (int lr = 0; lr < 2; ++lr)
        for (int k = 0; k < MstBlk->DATA[lr].nl; ++k)
            if (MstBlk->DATA[lr].AWRTP[k] == AWRTP_SY)
                best = std::max(best, std::fabs(SlpValue(slp, MstBlk, StaNo, lr, k)));
    return best;
}

bool IsKataSlp(const TTeskOFK_DATA_SLP& slp, const TTeskOFK_MST_BLOCK* MstBlk, int StaNo) {
    if (!MstBlk || StaNo < 0 || StaNo >= slp.nn)
        return false;
    // One-way fall means that no two lanes have opposite signs and at least one is not zero: 6 and
    // 6 or 0 and 2 qualify, 2 and -2 do not.
    bool any = false, neg = false, zero = false, pos = false;
    for (int lr = 0; lr < 2; ++lr)
        for (int k = 0; k < MstBlk->DATA[lr].nl; ++k) {
            if (MstBlk->DATA[lr].AWRTP[k] != AWRTP_SY)
                continue;
            any = true;
            const double v = SlpValue(slp, MstBlk, StaNo, lr, k);
            (v < 0 ? neg : (v > 0 ? pos : zero)) = true;
        }
    if (!any)
        return false;
    if (neg && pos)
        return false;
    return neg || pos; // all zero: no fall
}

bool IsRoadwayKind(int kind) {
    return kind == AWRTP_SY;
}
bool IsWalkwayKind(int kind) {
    // The same three kinds that MakeOfkData treats as walkway when it picks the sign of a
    // cross-fall; keep both in step.
    return kind == AWRTP_EV || kind == AWRTP_HG || kind == AWRTP_OH;
}

int CompareDoubles(double a, double b) {
    // An exact comparison without tolerance, so values that differ by a rounding error are not
    // equal.
    const double d = a - b;
    if (d == 0)
        return 0;
    return d < 0 ? -1 : 1;
}

// --- station transforms ---

namespace {
void AddTo(double* p, size_t n, double d) {
    for (size_t i = 0; p && i < n; ++i)
        p[i] += d;
}
void Mirror(double* p, size_t n, double ssta, double esta) {
    for (size_t i = 0; p && i < n; ++i)
        p[i] = ssta + esta - p[i];
}
void Negate(double* p, size_t n) {
    for (size_t i = 0; p && i < n; ++i)
        p[i] = -p[i];
}
} // namespace

void ShiftSta(TTeskOFK_DATA_FK& fk, double OldSta, double NewSta) {
    // The difference is what counts: OldSta 100 and NewSta 250 add 150 to each station.
    AddTo(fk.sta, Count(fk.nn), NewSta - OldSta);
}
void ShiftSta(TTeskOFK_DATA_SLP& slp, double OldSta, double NewSta) {
    AddTo(slp.sta, Count(slp.nn), NewSta - OldSta);
}
void ShiftSta(TTeskOFK_DATA_SFD& sfd, double OldSta, double NewSta) {
    AddTo(sfd.sta, Count(sfd.nn), NewSta - OldSta);
}

void ShiftSta(TTeskOFK_AREA& area, double OldSta, double NewSta) {
    // The area's own start moves by the same amount as the rows inside it, which keeps them within
    // the area.
    area.sta = area.sta + (NewSta - OldSta);
    ShiftSta(area.FK, OldSta, NewSta);
    ShiftSta(area.PH, OldSta, NewSta);
    ShiftSta(area.SLP, OldSta, NewSta);
    ShiftSta(area.SFD, OldSta, NewSta);
}

void ShiftSta(TTeskOFK_BLOCK& block, double OldSta, double NewSta) {
    for (size_t i = 0; block.AREA && i < Count(block.nn); ++i)
        ShiftSta(block.AREA[i], OldSta, NewSta);
}

void ReverseSta(TTeskOFK_DATA_FK& fk, double ssta, double esta, int LNN, int RNN) {
    const size_t nn = Count(fk.nn), l = Count(LNN), r = Count(RNN);
    RowsReverse(static_cast<double*>(fk.sta), nn, 1);
    RowsReverse(static_cast<std::int32_t*>(fk.Flg_S), nn, 1);
    RowsReverse(static_cast<double*>(fk.Shift), nn, 1);
    // Row reversal uses the column counts from before the sides are exchanged, so it has to come
    // before the pointer swap. The order inside a row stays, because components are counted from
    // the centre on both sides.
    RowsReverse(static_cast<std::int32_t*>(fk.Flg_L), nn, l);
    RowsReverse(static_cast<double*>(fk.FK_L), nn, l);
    RowsReverse(static_cast<std::int32_t*>(fk.Flg_R), nn, r);
    RowsReverse(static_cast<double*>(fk.FK_R), nn, r);
    if (TTeskOFK_MST_BLOCK* m = fk.MstBlk)
        ReverseSta(*m, ssta, esta);
    std::int32_t* f = fk.Flg_L;
    fk.Flg_L = fk.Flg_R;
    fk.Flg_R = f;
    double* w = fk.FK_L;
    fk.FK_L = fk.FK_R;
    fk.FK_R = w;
    Mirror(fk.sta, nn, ssta, esta);
    // Left and right trade places when the direction turns, so an offset from the centre line
    // changes sign.
    Negate(fk.Shift, nn);
}

void ReverseSta(TTeskOFK_DATA_SLP& slp, double ssta, double esta, int LNN, int RNN) {
    const size_t nn = Count(slp.nn), l = Count(LNN), r = Count(RNN);
    RowsReverse(static_cast<double*>(slp.sta), nn, 1);
    RowsReverse(static_cast<std::int32_t*>(slp.Flg_L), nn, l);
    RowsReverse(static_cast<double*>(slp.Slp_L), nn, l);
    RowsReverse(static_cast<std::int32_t*>(slp.Flg_R), nn, r);
    RowsReverse(static_cast<double*>(slp.Slp_R), nn, r);
    Mirror(slp.sta, nn, ssta, esta);
    // Negated before the swap, while l and r still match their arrays. A two-way fall of 2 left
    // and -2 right comes out unchanged, whereas a one-way fall of 6 and 6 becomes -6 and -6.
    Negate(slp.Slp_L, nn * l);
    Negate(slp.Slp_R, nn * r);
    std::int32_t* f = slp.Flg_L;
    slp.Flg_L = slp.Flg_R;
    slp.Flg_R = f;
    double* v = slp.Slp_L;
    slp.Slp_L = slp.Slp_R;
    slp.Slp_R = v;
}

void ReverseSta(TTeskOFK_DATA_SFD& sfd, double ssta, double esta) {
    const size_t nn = Count(sfd.nn);
    RowsReverse(static_cast<double*>(sfd.sta), nn, 1);
    RowsReverse(static_cast<std::int32_t*>(sfd.Flg_W), nn, 2);
    RowsReverse(static_cast<std::int32_t*>(sfd.Flg_H), nn, 2);
    RowsReverse(static_cast<double*>(sfd.Width), nn, 2);
    RowsReverse(static_cast<double*>(sfd.Height), nn, 2);
    Mirror(sfd.sta, nn, ssta, esta);
    // The left and right values of a row are neighbours, so they are exchanged in place. Widths
    // and heights keep their sign.
    for (size_t i = 0; i < nn; ++i) {
        if (std::int32_t* p = sfd.Flg_W)
            std::swap(p[2 * i], p[2 * i + 1]);
        if (std::int32_t* p = sfd.Flg_H)
            std::swap(p[2 * i], p[2 * i + 1]);
        if (double* p = sfd.Width)
            std::swap(p[2 * i], p[2 * i + 1]);
        if (double* p = sfd.Height)
            std::swap(p[2 * i], p[2 * i + 1]);
    }
}

void ReverseSta(TTeskOFK_DATA_PH& ph, double, double) {
    TTeskOFK_DATA_PH2& d = ph.DATA;
    // The reference mode decides which pair of side values is in use, and that pair is exchanged;
    // the others stay.
    switch (Mode1(ph)) {
    case 1: {
        const std::int32_t t = d.FkNum[0];
        d.FkNum[0] = d.FkNum[1];
        d.FkNum[1] = t;
        break;
    }
    case 2: {
        for (int k = 0; k < 2; ++k) {
            const std::int32_t t = d.SelFk[0][k];
            d.SelFk[0][k] = d.SelFk[1][k];
            d.SelFk[1][k] = t;
        }
        break;
    }
    default: {
        const double t = d.dd[0];
        d.dd[0] = d.dd[1];
        d.dd[1] = t;
        break;
    }
    }
    // Sides 1 and 2 trade places in the upper part of the mode: 259, which is 3 + 256, becomes
    // 515, which is 3 + 512. A setting for both sides needs no change.
    const int m1 = Mode1(ph);
    switch (Mode2(ph)) {
    case 1:
        ph.Mode[0] = m1 + 512;
        break;
    case 2:
        ph.Mode[0] = m1 + 256;
        break;
    default:
        break;
    }
}

void ReverseSta(TTeskOFK_AREA& area, double ssta, double esta) {
    // Taken before the first call, because reversing the widths also reverses the master, while
    // the cross-fall rows still have the old column counts. The area's start is left to the block
    // version, which knows the neighbouring areas.
    const int nL = AreaNL(area), nR = AreaNR(area);
    ReverseSta(area.FK, ssta, esta, nL, nR);
    ReverseSta(area.PH, ssta, esta);
    ReverseSta(area.SLP, ssta, esta, nL, nR);
    ReverseSta(area.SFD, ssta, esta);
}

void ReverseSta(TTeskOFK_BLOCK& block, double ssta, double esta) {
    TTeskOFK_AREA* a = block.AREA;
    const size_t n = a ? Count(block.nn) : 0;
    // Each area first gets its end, since the end becomes the start once the direction turns;
    // going forward reads the next start before it is overwritten. For 0 to 100 with areas at 0,
    // 40 and 70 the ends 40, 70 and 100 are reversed and mirrored to 0, 30 and 60.
    for (size_t i = 0; i < n; ++i)
        a[i].sta = (i + 1 < n) ? double(a[i + 1].sta) : esta;
    // Swaps whole structs, so the arrays move along with their area by pointer.
    std::reverse(a, a + n);
    for (size_t i = 0; i < n; ++i) {
        a[i].sta = ssta + esta - a[i].sta;
        ReverseSta(a[i], ssta, esta);
    }
}

} // namespace kel
