// Route table entries: the records a drawing carries for its routes, in the
// framed 3.x body and in the embedded sub-records of older files.
#include "engine/dov/DovRoute.h"

#include "core/values/TeskSyuExt.h"
#include "engine/dov/DovFile.h"
#include "engine/drawing/FigureCopy.h"
#include "engine/roaddata/AraFile.h"
#include "engine/roaddata/HeiData.h"
#include "engine/section/OfkData.h"
#include "engine/section/OfkRecords.h"
#include "platform/sys/CBoundary.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace kel {

namespace {

// The alignment record from its comment up to inputflg, as the embedded
// sub-record stores it; the extension-data pointer inside is a zero slot.
constexpr size_t kSyuFixedPart = offsetof(TTeskSYU, nn);
// The slot lies within the fixed part, so both reading and writing must clear it there. The
// assertion on 636 below stops the build if the record's layout shifts, because those bytes are
// stored as they lie in memory.
constexpr size_t kSyuExtSlot = offsetof(TTeskSYU, __ExtendedData__);
static_assert(kSyuFixedPart == 636);

// The flag takes four bytes, and any value but 0 or 1 is refused, so a stream read from the wrong
// position tends to fail here instead of yielding a bogus record.
bool ReadPresence(TStream& S) {
    int32_t flag = 0;
    S.ReadBuffer(&flag, 4);
    if (flag != 0 && flag != 1)
        throw EReadError("埋め込みデータの有無が不正です");
    return flag == 1;
}

void WritePresence(TStream& S, bool present) {
    const int32_t flag = present ? 1 : 0;
    S.WriteBuffer(&flag, 4);
}

// A count followed by rows of rowSize bytes that must lie within the stream.
int32_t ReadRowCount(TStream& S, int64_t rowSize) {
    // The product is taken in 64 bits: 30,000,000 rows of 100 bytes make 3,000,000,000, which
    // would overflow 32 bits but here simply compares as too long. The check comes before any
    // allocation, so a damaged count cannot demand a huge block. Zero passes.
    int32_t n = 0;
    S.ReadBuffer(&n, 4);
    if (n < 0 || int64_t(n) * rowSize > BytesLeft(S))
        throw EReadError("埋め込みデータの件数が不正です");
    return n;
}

// The rows start zeroed, so pointers inside a partly read record are null when it is freed. Null
// means no rows, while running out of memory raises std::bad_alloc, so callers need not test for
// it.
template <class T> T* CallocRows(int32_t n) {
    if (n <= 0)
        return nullptr;
    void* p = std::calloc(size_t(n), sizeof(T));
    if (!p)
        throw std::bad_alloc();
    return static_cast<T*>(p);
}

template <class T> T* CallocRecord() {
    return CallocRows<T>(1);
}

// The owners write into a stream and answer false on failure.
void Require(bool ok) {
    if (!ok)
        throw EWriteError("路線データを書き込めません");
}

// The three frames come in a fixed order: alignment, parallel lines, widths. Each record is hung
// on the entry as soon as it exists, so that ReadGuarded can free it when a later frame fails.
void ReadFramedRecords(TSetRoute& r, TStream& S) {
    ReadDovFrame(S, [&](TStream& W) {
        TTeskSYU* syu = nullptr;
        if (!ReadAraStream(W, syu))
            throw EReadError("路線の線形データが読めません");
        r.Syu = syu;
    });
    ReadDovFrame(S, [&](TStream& W) {
        r.Hei = CallocRecord<TTeskHEI>();
        THeiData data;
        // The record belongs to the entry and is only lent to data. It is detached before the
        // result is tested, so the failure path lets go of it too.
        data.SetShareData(r.Hei);
        const bool ok = data.LoadFromStream(W);
        data.SetShareData(nullptr);
        if (!ok)
            throw EReadError("路線の平行線データが読めません");
    });
    ReadDovFrame(S, [&](TStream& W) {
        r.OFK = CallocRecord<TTeskOFK>();
        TOfkData data;
        data.SetShareData(r.OFK);
        data.LoadFromStream(W);
        data.SetShareData(nullptr);
    });
}

// Frees the records of an entry and zeroes their pointers (the entry's
// fields sit at 4-byte offsets: they are copied, never bound to references).
void FreeRouteRecords(TSetRoute& r) noexcept {
    TTeskSYU* syu = r.Syu;
    TTeskHEI* hei = r.Hei;
    TTeskOFK* ofk = r.OFK;
    TeskSYU_Free(syu);
    TeskHEI_Free(hei);
    TeskOFK_Free(ofk);
    r.Syu = nullptr;
    r.Hei = nullptr;
    r.OFK = nullptr;
}

// Taking the array by reference gives its size at compile time: for an 80-byte field index 79 is
// overwritten. A name that filled the whole field loses its last byte.
template <size_t N> void Terminate(char (&field)[N]) {
    field[N - 1] = 0;
}

// Every fixed name field of the records read ends in a zero byte.
void TerminateNames(TSetRoute& r) {
    if (TTeskSYU* syu = r.Syu) {
        Terminate(syu->comment);
        Terminate(syu->AxisName);
        // The array pointer is tested along with the count here and in the loops below, so a count
        // without its array is passed over.
        for (int32_t i = 0; syu->data && i < syu->nn; ++i)
            Terminate(syu->data[i].sokmei);
        for (int32_t i = 0; syu->break_ && i < syu->bnn; ++i)
            Terminate(syu->break_[i].name);
    }
    if (TTeskHEI* hei = r.Hei) {
        Terminate(hei->SystemName);
        for (int32_t b = 0; hei->Block && b < hei->hnn; ++b) {
            TTeskHEI_BLOCK& blk = hei->Block[b];
            Terminate(blk.Comment);
            for (int32_t i = 0; blk.DATA && i < blk.NN; ++i)
                Terminate(blk.DATA[i].comment);
        }
    }
    if (TTeskOFK* ofk = r.OFK)
        for (int32_t b = 0; ofk->BLOCK && b < ofk->bnn; ++b) {
            TTeskOFK_BLOCK& blk = ofk->BLOCK[b];
            Terminate(blk.Comment);
            for (int32_t a = 0; blk.AREA && a < blk.nn; ++a) {
                TTeskOFK_AREA& area = blk.AREA[a];
                Terminate(area.Comment);
                // The component name cells are the width records' own (their
                // reader ends each name and keeps a mark in the last byte).
                if (TTeskOFK_MST_BLOCK* m = area.FK.MstBlk)
                    Terminate(m->DanName);
            }
        }
}

// Whatever read throws, the records attached so far are freed and the error passes on; names are
// terminated only after a complete read. The entry's three pointers must be null on entry, since
// reading overwrites them without freeing and the failure path frees whatever they hold.
template <class F> void ReadGuarded(TSetRoute& r, F read) {
    try {
        read();
    } catch (...) {
        FreeRouteRecords(r);
        throw;
    }
    TerminateNames(r);
}

} // namespace

// ---------------------------------------------------------------------------
// Current body.

void TSetRouteHelper::ReadStm(TSetRoute& r, TStream& S) {
    ReadGuarded(r, [&] {
        S.ReadBuffer(&r.nNo, 4);
        ReadFramedRecords(r, S);
    });
}

// This form has no presence flags, so a missing record is written as an empty one. An entry
// without parallel lines or widths therefore comes back with allocated records instead of null
// pointers.
void TSetRouteHelper::WriteStm(const TSetRoute& r, TStream& S) {
    S.WriteBuffer(&r.nNo, 4);
    WriteDovFrame(S, [&](TStream& W) {
        if (r.Syu) {
            Require(WriteAraStream(W, *r.Syu));
            return;
        }
        TTeskSYU* zero = TeskSYU_New();
        const bool ok = WriteAraStream(W, *zero);
        TeskSYU_Free(zero);
        Require(ok);
    });
    WriteDovFrame(S, [&](TStream& W) {
        THeiData data;
        // Without a lent record, data writes its own initial content, which keeps the frame in
        // place for the reader.
        if (r.Hei)
            data.SetShareData(r.Hei);
        const bool ok = data.SaveToStream(W);
        data.SetShareData(nullptr);
        Require(ok);
    });
    WriteDovFrame(S, [&](TStream& W) {
        TOfkData data;
        if (r.OFK)
            data.SetShareData(r.OFK);
        data.SaveToStream(W);
        data.SetShareData(nullptr);
    });
}

// ---------------------------------------------------------------------------
// Older body and the embedded sub-records.

void ReadLegacyRouteEntry(TSetRoute& r, TStream& S) {
    // Each sub-record carries its own presence flag, so a pointer may stay null here. The order
    // must match WriteLegacyRouteEntry, as nothing in the stream names the sub-records.
    ReadGuarded(r, [&] {
        S.ReadBuffer(&r.nNo, 4);
        r.Syu = ReadEmbeddedSyu(S);
        r.Hei = ReadEmbeddedHei(S);
        r.OFK = ReadEmbeddedOfk(S);
        // The 20 bytes are read only to bring the stream to the end of the entry; their values are
        // dropped, and the writer puts zeros there.
        uint8_t tail[12 + 8];
        S.ReadBuffer(tail, sizeof tail); // JSF, NIN, HAB and the reserved bytes
    });
}

// An entry without any records takes 36 bytes: 4 for the number, three flags of 4 and the tail of
// 20.
void WriteLegacyRouteEntry(const TSetRoute& r, TStream& S) {
    S.WriteBuffer(&r.nNo, 4);
    WriteEmbeddedSyu(S, r.Syu);
    WriteEmbeddedHei(S, r.Hei);
    WriteEmbeddedOfk(S, r.OFK);
    const uint8_t tail[12 + 8] = {};
    S.WriteBuffer(tail, sizeof tail);
}

// After the flag come the 636 fixed bytes, then nn with its rows, then bnn with its rows.
TTeskSYU* ReadEmbeddedSyu(TStream& S) {
    if (!ReadPresence(S))
        return nullptr;
    uint8_t fixed[kSyuFixedPart];
    S.ReadBuffer(fixed, sizeof fixed);
    // Whatever the file holds in this slot is no address in this process; left in place, it would
    // be followed when the record is used or freed.
    std::memset(fixed + kSyuExtSlot, 0, sizeof(void*));
    TTeskSYU* r = TeskSYU_New();
    try {
        std::memcpy(static_cast<void*>(r), fixed, sizeof fixed);
        const int32_t nn = ReadRowCount(S, sizeof(TTeskSYU_DATA));
        r->data = CallocRows<TTeskSYU_DATA>(nn);
        // The count is set only once the array exists, so a failed allocation never leaves the
        // record claiming rows it lacks.
        r->nn = nn;
        if (nn)
            S.ReadBuffer(r->data, int64_t(nn) * int64_t(sizeof(TTeskSYU_DATA)));
        const int32_t bnn = ReadRowCount(S, sizeof(TTeskSYU_BREAK));
        r->break_ = CallocRows<TTeskSYU_BREAK>(bnn);
        r->bnn = bnn;
        if (bnn)
            S.ReadBuffer(r->break_, int64_t(bnn) * int64_t(sizeof(TTeskSYU_BREAK)));
    } catch (...) {
        TeskSYU_Free(r);
        throw;
    }
    return r;
}

// Extension data is not carried in this form: its pointer is blanked and nothing else of it is
// written.
void WriteEmbeddedSyu(TStream& S, const TTeskSYU* syu) {
    WritePresence(S, syu != nullptr);
    if (!syu)
        return;
    uint8_t fixed[kSyuFixedPart];
    // The slot is cleared in a copy, so the caller's record keeps its extension data.
    std::memcpy(fixed, syu, sizeof fixed);
    std::memset(fixed + kSyuExtSlot, 0, sizeof(void*));
    S.WriteBuffer(fixed, sizeof fixed);
    // The counts written are those of the rows that follow: nn = 5 with a null data pointer is
    // stored as 0, otherwise the reader would take the next bytes for rows.
    const int32_t nn = syu->nn > 0 && syu->data ? syu->nn : 0;
    const int32_t bnn = syu->bnn > 0 && syu->break_ ? syu->bnn : 0;
    S.WriteBuffer(&nn, 4);
    if (nn)
        S.WriteBuffer(syu->data, int64_t(nn) * int64_t(sizeof(TTeskSYU_DATA)));
    S.WriteBuffer(&bnn, 4);
    if (bnn)
        S.WriteBuffer(syu->break_, int64_t(bnn) * int64_t(sizeof(TTeskSYU_BREAK)));
}

TTeskHEI* ReadEmbeddedHei(TStream& S) {
    if (!ReadPresence(S))
        return nullptr;
    TTeskHEI* r = nullptr;
    if (!TeskHEI_ReadStream(S, r))
        throw EReadError("平行線データが読めません");
    return r;
}

// A null record is stored as the flag 0 alone, which ReadEmbeddedHei turns back into null.
void WriteEmbeddedHei(TStream& S, const TTeskHEI* hei) {
    WritePresence(S, hei != nullptr);
    if (hei)
        Require(TeskHEI_WriteStream(S, hei));
}

TTeskOFK* ReadEmbeddedOfk(TStream& S) {
    if (!ReadPresence(S))
        return nullptr;
    TTeskOFK* r = nullptr;
    TeskOFK_ReadStream(S, r, nullptr);
    return r;
}

void WriteEmbeddedOfk(TStream& S, const TTeskOFK* ofk) {
    WritePresence(S, ofk != nullptr);
    if (!ofk)
        return;
    // The count and blocks written here are what TeskOFK_ReadStream takes in after the flag, so
    // the two must change together. A count without a block array is stored as 0.
    const int32_t bnn = ofk->bnn > 0 && ofk->BLOCK ? ofk->bnn : 0;
    S.WriteBuffer(&bnn, 4);
    for (int32_t i = 0; i < bnn; ++i)
        SaveToStream(ofk->BLOCK[i], S);
}

// ---------------------------------------------------------------------------
// Entries.

TSetRoute* NewRouteEntry() {
    // Pairs with BrelFreeMem in FreeRouteEntry. CopyRouteEntry relies on the record pointers
    // starting as null, since it may free an entry that is only partly filled.
    return static_cast<TSetRoute*>(BrelAllocMem(sizeof(TSetRoute)));
}

void FreeRouteEntry(void* entry) noexcept {
    auto* r = static_cast<TSetRoute*>(entry);
    if (!r)
        return;
    FreeRouteRecords(*r);
    BrelFreeMem(r);
}

namespace {

// A block of count rows of size bytes copied into a new malloc block (the
// alignment record's arrays are freed with free); null for no rows.
void* CopyRows(const void* rows, int32_t count, size_t size) {
    if (!rows || count <= 0)
        return nullptr;
    void* out = std::malloc(size_t(count) * size);
    if (!out)
        throw std::bad_alloc();
    std::memcpy(out, rows, size_t(count) * size);
    return out;
}

// Copies the fixed fields in one go and then gives the copy arrays and extension data of its own.
TTeskSYU* CopySyu(const TTeskSYU& src) {
    TTeskSYU* c = TeskSYU_New();
    try {
        std::memcpy(static_cast<void*>(c), &src, sizeof(TTeskSYU));
        // The byte copy has just duplicated the source's pointers. They must be cleared before
        // anything can throw, or the catch below would free arrays that still belong to src.
        c->__ExtendedData__ = nullptr;
        c->data = nullptr;
        c->break_ = nullptr;
        c->nn = 0;
        c->bnn = 0;
        c->data = static_cast<TTeskSYU_DATA*>(CopyRows(src.data, src.nn, sizeof(TTeskSYU_DATA)));
        // CopyRows gives null for no rows, and the count follows it, so a source with a count but
        // no array becomes a consistent empty copy.
        c->nn = c->data ? src.nn : 0;
        c->break_ = static_cast<TTeskSYU_BREAK*>(CopyRows(src.break_, src.bnn, sizeof(TTeskSYU_BREAK)));
        c->bnn = c->break_ ? src.bnn : 0;
        TTeskSYU_CopyExtendedData(src, *c);
    } catch (...) {
        TeskSYU_Free(c);
        throw;
    }
    return c;
}

// Offset lines and widths through their stream forms.
TTeskHEI* CopyHei(const TTeskHEI& src) {
    TMemoryStream m;
    Require(TeskHEI_WriteStream(m, &src));
    // Writing leaves the position at the end, so it must go back to the start or the read would
    // find nothing.
    m.SetPosition(0);
    TTeskHEI* c = nullptr;
    if (!TeskHEI_ReadStream(m, c))
        throw EReadError("平行線データを複製できません");
    return c;
}

TTeskOFK* CopyOfk(const TTeskOFK& src) {
    TMemoryStream m;
    // The embedded form begins with the presence flag, which ReadEmbeddedOfk expects, so these two
    // must be used as a pair.
    WriteEmbeddedOfk(m, &src);
    m.SetPosition(0);
    return ReadEmbeddedOfk(m);
}

} // namespace

// A deep copy: the new entry shares no record with the source and is freed with FreeRouteEntry.
// Null gives null; on failure the records copied so far are freed and the error passes on.
void* CopyRouteEntry(const void* entry) {
    const auto* src = static_cast<const TSetRoute*>(entry);
    if (!src)
        return nullptr;
    TSetRoute* c = NewRouteEntry();
    try {
        c->nNo = src->nNo;
        std::memcpy(c->dummy, src->dummy, sizeof c->dummy);
        if (const TTeskSYU* syu = src->Syu)
            c->Syu = CopySyu(*syu);
        if (const TTeskHEI* hei = src->Hei)
            c->Hei = CopyHei(*hei);
        if (const TTeskOFK* ofk = src->OFK)
            c->OFK = CopyOfk(*ofk);
    } catch (...) {
        FreeRouteEntry(c);
        throw;
    }
    return c;
}

// With hnn = 3 the indexes 0 to 2 are valid; anything else, or a missing record, gives null. The
// pointer leads into the entry's own array and is valid only as long as that record lives.
TTeskHEI_BLOCK* GetRouteHeiBlock(const TSetRoute* r, int32_t index) noexcept {
    if (!r || !r->Hei || !r->Hei->Block || index < 0 || index >= r->Hei->hnn)
        return nullptr;
    return r->Hei->Block + index;
}

TTeskOFK_BLOCK* GetRouteOfkBlock(const TSetRoute* r, int32_t index) noexcept {
    if (!r || !r->OFK || !r->OFK->BLOCK || index < 0 || index >= r->OFK->bnn)
        return nullptr;
    return r->OFK->BLOCK + index;
}

} // namespace kel

using namespace kel;

namespace {

// Turns exceptions into false for the exported functions below. Bytes written before a failure are
// not taken back, so after false the file may hold part of a record.
template <class F> bool WriteToCallerFile(std::FILE* f, F write) {
    if (!f)
        return false;
    try {
        TDwaStream_FILE s(f);
        write(s);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

// A null record is no error: the flag 0 is written and the result is true. The same holds for the
// two functions below.
bool brelWriteSyu(std::FILE* f, const TTeskSYU* syu) {
    return kel::CBoundary(
        false, [&]() -> bool { return WriteToCallerFile(f, [&](TStream& s) { WriteEmbeddedSyu(s, syu); }); });
}
bool brelWriteHei(std::FILE* f, const TTeskHEI* hei) {
    return kel::CBoundary(
        false, [&]() -> bool { return WriteToCallerFile(f, [&](TStream& s) { WriteEmbeddedHei(s, hei); }); });
}
bool brelWriteOfk(std::FILE* f, const TTeskOFK* ofk) {
    return kel::CBoundary(
        false, [&]() -> bool { return WriteToCallerFile(f, [&](TStream& s) { WriteEmbeddedOfk(s, ofk); }); });
}
