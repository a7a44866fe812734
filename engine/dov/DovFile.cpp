// The drawing file: header, framing, record readers and writers of every
// version, the load loop, the save and the file queries.
#include "engine/dov/DovFile.h"

#include "core/base/DebugOutput.h"
#include "engine/dov/BrelInsertFile.h"
#include "engine/dov/DovRoute.h"
#include "engine/dov/RouteExpand.h"
#include "engine/drawing/AlignElemSampling.h"
#include "engine/drawing/BrelBuild.h"
#include "engine/drawing/BrelFind.h"
#include "engine/drawing/BrelSettings.h"
#include "engine/drawing/FigureCopy.h"
#include "engine/drawing/FigureOutline.h"
#include "engine/drawing/PointCloudMerge.h"
#include "platform/sys/Codec.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <type_traits>
#include <unistd.h>
#include <unordered_map>

namespace kel {

namespace {

// ---------------------------------------------------------------------------
// Versions and framing.

constexpr uint32_t kV130 = 0x10030, kV202 = 0x20002, kV301 = 0x30001;
// Versions keep the major number in the high 16 bits and the minor number, as hexadecimal digits,
// in the low ones. From this value on, headers and bodies each carry a length before them, which
// is what lets unknown records be skipped.
constexpr uint32_t kFramed = 0x30000;

// A setting other than 0 or 1 counts as 2, the current form. The writers here ask for it anew at
// each record, so it has to stay the same from the header to the last record of a save.
int32_t WriteSetting() noexcept {
    const int32_t s = brelGetDOVFileVer();
    return (s == 0 || s == 1) ? s : 2;
}

uint32_t VersionOfSetting(int32_t s) noexcept {
    return s == 0 ? kV130 : s == 1 ? kV202 : kV301;
}

} // namespace

// The length is checked against what the stream has left before it is used. The reader gets a
// window of that size, and afterwards the stream is put at the end of the frame however much was
// read: with a length of 40 and a reader taking 28, the last 12 bytes are passed over. That is how
// longer records from newer writers remain readable.
void ReadDovFrame(TStream& S, const TBlockStreamProc& proc) {
    uint32_t len = 0;
    S.ReadBuffer(&len, 4);
    if (int64_t(len) > BytesLeft(S))
        throw EReadError("ブロックの長さがストリームを越えています");
    const int64_t pos = S.Position();
    // The window looks straight into the stream's memory and copies nothing. The pointer
    // arithmetic relies on the length check above.
    if (auto* ms = dynamic_cast<TMemoryStream*>(&S)) {
        // A window straight over the memory of the stream.
        TStreamWrapper_Memory w;
        w.BeginRead(ms->Memory() + pos, len, len);
        proc(w);
    } else {
        TStreamWrapper w;
        w.BeginRead(S, len);
        proc(w);
    }
    S.SetPosition(pos + len);
}

void SkipDovFrame(TStream& S) {
    ReadDovFrame(S, [](TStream&) {});
}

// The content is written straight to the stream (no window in between): a
// 0 placeholder, the content, then the length patched in place.
void WriteDovFrame(TStream& S, const TBlockStreamProc& proc) {
    // The stream has to allow seeking, and proc must leave it at the end of what it wrote, since
    // the length is worked out from that position. Starting at 100 with 20 bytes of content, the
    // end is 124, 20 is written at 100, and the stream returns to 124 for the next record.
    const int64_t p0 = S.Position();
    const uint32_t zero = 0;
    S.WriteBuffer(&zero, 4);
    if (proc)
        proc(S);
    const int64_t p1 = S.Position();
    const int64_t length = p1 - p0 - 4;
    // The length field is unsigned 32-bit, and a larger body would be stored with a cut-off
    // length. A negative value means that proc went back before its own start.
    if (length < 0 || length > int64_t(UINT32_MAX))
        throw EWriteError("ブロックが長すぎます");
    const uint32_t len = uint32_t(length);
    S.SetPosition(p0);
    S.WriteBuffer(&len, 4);
    S.SetPosition(p1);
}

namespace {

void ReadFrame(TStream& S, const TBlockStreamProc& proc) {
    ReadDovFrame(S, proc);
}
void SkipFrame(TStream& S) {
    SkipDovFrame(S);
}

std::vector<uint8_t> ReadFrameBytes(TStream& S) {
    std::vector<uint8_t> out;
    ReadFrame(S, [&](TStream& W) {
        // The buffer is sized by the window, whose length ReadDovFrame has already checked, so a
        // damaged length cannot ask for more memory than the stream has bytes.
        out.resize(size_t(BytesLeft(W)));
        if (!out.empty())
            W.ReadBuffer(out.data(), int64_t(out.size()));
    });
    return out;
}

void WriteFrame(TStream& S, const TBlockStreamProc& proc) {
    WriteDovFrame(S, proc);
}

// brelReadStm: framed from 3.0, else the legacy reader (or the reader) raw.
void ReadPart(TStream& S, uint32_t V, const TBlockStreamProc& reader,
              const TBlockStreamProc& legacy = nullptr) {
    // The choice follows the version of the file being read. A kind without a legacy reader has
    // the same layout in old files and just lacks the length before it.
    if (V >= kFramed)
        ReadFrame(S, reader);
    else if (legacy)
        legacy(S);
    else
        reader(S);
}

// brelWriteStm: unframed for settings 0 and 1 (legacy writer if any).
void WritePart(TStream& S, const TBlockStreamProc& writer, const TBlockStreamProc& legacy = nullptr) {
    // Writing goes by the setting, not by the version the drawing was loaded from. The two forms
    // must match what ReadPart expects for the version that BuildDovHeader puts in the header.
    if (WriteSetting() != 2) {
        if (legacy)
            legacy(S);
        else
            writer(S);
    } else
        WriteFrame(S, writer);
}

// ---------------------------------------------------------------------------
// Little helpers on byte images of legacy records.

template <class T> T Get(const uint8_t* b, size_t off) {
    T v;
    std::memcpy(&v, b + off, sizeof v);
    return v;
}
template <class T> void Put(uint8_t* b, size_t off, T v) {
    std::memcpy(b + off, &v, sizeof v);
}
uint16_t Word100(double v) {
    // Lengths and angles are kept as rounded hundredths in 16 bits and read back by dividing by
    // 100: 1.234 becomes 123 and returns as 1.23. Values of zero or less become 0, and 700 would
    // be 70000 and is held at 65535.
    const double w = std::trunc(v * 100 + 0.5);
    return w <= 0 ? 0 : w >= 65535 ? 65535 : uint16_t(w);
}
int32_t TruncI32(double v) {
    // The test is written as a negation so that a NaN, which fails each comparison, also gives 0.
    // Converting a value outside the range to int32_t would be undefined.
    if (!(v > -2147483648.0 && v < 2147483648.0))
        return 0;
    return int32_t(v);
}

// Copies a name into a fixed field: at most size - 1 bytes, never ending in
// the lead byte of a double-byte character.
void CopyName(char* dst, size_t size, const char* src, size_t srcSize) {
    // The field is cleared first, so the copy ends in zeros and no old bytes reach a file. For the
    // same reason source and target must not overlap. srcSize bounds the search in a source field
    // that has no closing zero.
    std::memset(dst, 0, size);
    const size_t n = strnlen(src, srcSize);
    const size_t k = AnsiPrefixLength(std::string_view(src, n), size - 1);
    std::memcpy(dst, src, k);
}

// The older block records: version 1 (100 bytes, a 32-byte name, no
// placement fields) and version 2 (372 bytes, a 256-byte name); the fields
// after the name follow in the same order, clip rectangle and placement as
// singles, the state flags written with bits 0 and 1 and the SXF state
// (bits 28 to 31: the block-name check passes over such blocks, so a state
// lost in the save would rename the block at the next load).
void GetLegacyBlock(const uint8_t* b, bool v1, TDiskSetBlock& d) {
    // After the name the offsets count from o. In version 1 that is 36, which puts the state flags
    // at 88; in version 2 it is 260, which puts them at 312 and ends them at 316, where the 40
    // bytes of placement begin. The later fields are not aligned, hence the access through Get.
    const size_t nameSize = v1 ? 32 : 256, o = 4 + nameSize;
    d.nBlock = Get<int32_t>(b, 0);
    CopyName(d.szName, 256, reinterpret_cast<const char*>(b + 4), nameSize);
    d.nPlotMode = Get<int32_t>(b, o);
    d.nClpMode = Get<int32_t>(b, o + 4);
    for (int i = 0; i < 4; ++i)
        d.dClpRect[i] = Get<float>(b, o + 8 + 4 * i);
    d.nSpMode = Get<int32_t>(b, o + 24);
    d.SpInfo.SpScale = Get<int32_t>(b, o + 28);
    d.SpInfo.dSpX = Get<float>(b, o + 32);
    d.SpInfo.dSpY = Get<float>(b, o + 36);
    d.SpInfo.dSpX0 = Get<float>(b, o + 40);
    d.SpInfo.dSpY0 = Get<float>(b, o + 44);
    d.SpInfo.dSpAngle = Get<float>(b, o + 48);
    d.nStateFlg = Get<uint32_t>(b, o + 52);
    if (v1)
        d.SFigParam = {0, 0, 0, 1.0, 1.0};
    else {
        std::memcpy(&d.SFigParam, b + 316, 40);
        d.bMoveBlock = b[356];
        d.ParentBlock = Get<int32_t>(b, 357);
        d.bSingleMove = b[361];
    }
    TDiskSetBlock::AdjustName(d.szName, sizeof d.szName);
}

void PutLegacyBlock(uint8_t* b, bool v1, const TDiskSetBlock& d) {
    // The mirror of GetLegacyBlock, with the same offsets. The caller hands in a cleared buffer,
    // so the bytes that no field covers are stored as zero. The doubles are narrowed to singles
    // and lose digits in the old versions.
    const size_t nameSize = v1 ? 32 : 256, o = 4 + nameSize;
    Put<int32_t>(b, 0, d.nBlock);
    CopyName(reinterpret_cast<char*>(b + 4), nameSize, d.szName, 256);
    Put<int32_t>(b, o, d.nPlotMode);
    Put<int32_t>(b, o + 4, d.nClpMode);
    for (int i = 0; i < 4; ++i)
        Put<float>(b, o + 8 + 4 * i, float(d.dClpRect[i]));
    Put<int32_t>(b, o + 24, d.nSpMode);
    Put<int32_t>(b, o + 28, d.SpInfo.SpScale);
    const double sp[5] = {d.SpInfo.dSpX, d.SpInfo.dSpY, d.SpInfo.dSpX0, d.SpInfo.dSpY0, d.SpInfo.dSpAngle};
    for (int i = 0; i < 5; ++i)
        Put<float>(b, o + 32 + 4 * i, float(sp[i]));
    // Just the two lowest bits and the SXF state survive: flags of 0x60000007 are stored as
    // 0x60000003.
    Put<uint32_t>(b, o + 52, d.nStateFlg & (3u | 0xF0000000u));
    if (!v1) {
        std::memcpy(b + 316, &d.SFigParam, 40);
        b[356] = d.bMoveBlock;
        Put<int32_t>(b, 357, d.ParentBlock);
        b[361] = d.bSingleMove;
    }
}

// ---------------------------------------------------------------------------
// Held bodies.

void FreeCompositeFigure(void* data) {
    // Composite figures and inserted drawings are C++ objects made with new, so they go through
    // delete. The plain records come from BrelAllocMem and must go back through BrelFreeMem; the
    // two must not be mixed.
    delete static_cast<TSFigShapes*>(data);
}

// A raster figure is two allocations, the small record and the held body it points to. The body
// goes first, while the record can still be read for its address.
void FreeHeldRaster(void* data) {
    auto* d = static_cast<TDibData*>(data);
    BrelFreeMem(d->Dibz);
    BrelFreeMem(d);
}

void FreeInsertFile(void* data) {
    delete static_cast<TBrelInsertFile*>(data);
}

// A raster figure's copy holds its own copy of the held body.
void* CopyHeldRaster(const void* data) {
    const auto* s = static_cast<const TDibData*>(data);
    auto* d = static_cast<TDibData*>(BrelAllocMem(sizeof(TDibData)));
    // Dibz is set to null before the body is copied, and the record is freed if that copy runs out
    // of memory, so a failed copy leaves nothing behind.
    d->nSizeX = s->nSizeX;
    d->Dibz = nullptr;
    if (const auto* body = static_cast<const THeldBody*>(s->Dibz)) {
        try {
            d->Dibz = NewHeldBody(body->Data(), body->Size);
        } catch (...) {
            BrelFreeMem(d);
            throw;
        }
    }
    return d;
}

// What the drawing layer asks of this module, in one place: how its figure
// data is freed and copied (drawings merged into others take their route
// records along) and how the drawing model's questions about drawing files
// (the _File finds) read their files.
void EnsureDrawingFileProcs() {
    // The initialiser of a function-local static runs once, even when several threads arrive
    // together, so this can be called freely at each entry of the module.
    static const bool done = [] {
        SetFigureDataDisposer(BREL_SFIGSHAPES, FreeCompositeFigure);
        SetFigureDataDisposer(BREL_INSERTFILE, FreeInsertFile);
        SetFigureDataDisposer(BREL_DIBDATA, FreeHeldRaster);
        SetFigureDataCopier(BREL_DIBDATA, CopyHeldRaster);
        SetFigureDataDisposer(BREL_SET_ROUTE, FreeRouteEntry);
        SetFigureDataCopier(BREL_SET_ROUTE, CopyRouteEntry);
        SetDrawingInfoReader(&brelInfoRead);
        return true;
    }();
    (void)done;
}
// Drawings built in memory own their route records and inserted drawings
// from the start, before any file is read or written: installed when the
// module is linked, and again (once) at the module's entries.
const bool gDrawingFileProcsSet = (EnsureDrawingFileProcs(), true);

// ---------------------------------------------------------------------------
// The write registry.

struct TDwaDovProcessedInfo {
    // Each flag tells that its header bit needs no more attention on this stream. With them the
    // header is read back at most once for a raster and once for another figure, not once a
    // record.
    bool ProcessedShapeFlg = false;
    bool ProcessedRstFlg = false;
    int64_t HeaderPos = -1; // where the header was written (-1: not known)
};
// The key is the address of the stream, so an entry has to be dropped with brelEndWriteStm before
// that stream is destroyed.
std::map<TStream*, TDwaDovProcessedInfo>& Registry() {
    static std::map<TStream*, TDwaDovProcessedInfo> r;
    return r;
}

uint8_t SavedShapeFlags(TPlotCtl& p);

void BuildDovHeader(uint8_t* buf, const char* title, TPlotCtl* plot) {
    // The header is a packed byte image: shape flags at 16, spline division count at 17, a double
    // at 23, the flags marker at 31, the version text at 32 and the title at 48. GetDovShapeFlags,
    // ReadDovHeader and LoadDrawingStream use the same offsets. Without a drawing the division
    // count is 20.
    std::memset(buf, 0, kDovHeaderSize);
    if (plot) {
        buf[16] = SavedShapeFlags(*plot);
        Put<int32_t>(buf, 17, plot->SpDivCount());
        Put<double>(buf, 23, plot->SpSimplyCapa());
    } else {
        Put<int32_t>(buf, 17, 20);
        Put<double>(buf, 23, 0.0);
    }
    buf[31] = 1;
    std::memcpy(buf, kDovMagic, sizeof kDovMagic - 1);
    const std::string ver = DovVersionText(VersionOfSetting(WriteSetting()));
    // At most 15 bytes go into the version field, so the byte before the title stays zero and ends
    // the text.
    std::memcpy(buf + 32, ver.data(), std::min<size_t>(ver.size(), 15));
    if (title)
        CopyName(reinterpret_cast<char*>(buf + 48), 80, title, 4096);
}

// Sets a shape-flag bit in the header of a stream being written, at the
// position the header was written, restoring the stream position.
void PatchHeaderFlag(TStream& S, int64_t headerPos, uint8_t bit) {
    // The call falls between a record's header and its body, so the position has to come back
    // exactly or the body would land in the file header. The guard swallows errors because an
    // exception leaving a destructor during unwinding would end the program.
    const int64_t pos = S.Position();
    struct Restore {
        TStream& S;
        int64_t pos;
        ~Restore() {
            try {
                S.SetPosition(pos);
            } catch (...) {
            }
        }
    } restore{S, pos};
    // Nothing is changed unless a whole header lies at that position and begins with the magic. A
    // stream that holds bare records therefore stays as it is.
    if (headerPos < 0 || headerPos + kDovHeaderSize > S.Size())
        return;
    uint8_t buf[kDovHeaderSize];
    S.SetPosition(headerPos);
    if (S.Read(buf, kDovHeaderSize) != kDovHeaderSize)
        return;
    if (std::memcmp(buf, kDovMagic, sizeof kDovMagic) != 0 || (buf[16] & bit))
        return;
    buf[16] |= bit;
    S.SetPosition(headerPos);
    S.WriteBuffer(buf, kDovHeaderSize);
}

void MarkFigureWritten(TStream& S, uint32_t type) {
    if (type == 0 || type >= BREL_TABLE_CODES)
        return;
    auto it = Registry().find(&S);
    // A stream with no entry is one to which records are added without the header having been
    // written through it, as brelPlotDataWrite does. Its header is then looked for at position 0.
    if (it == Registry().end())
        it = Registry().emplace(&S, TDwaDovProcessedInfo{false, false, 0}).first;
    TDwaDovProcessedInfo& info = it->second;
    if (type == BREL_DIBDATA) {
        // A raster sets bit 2 and other kinds set bit 1. After a header built from a drawing the
        // registry already knows which of the two bits are set, and those are not patched again.
        if (info.ProcessedRstFlg)
            return;
        info.ProcessedRstFlg = true;
        PatchHeaderFlag(S, info.HeaderPos, 2);
    } else {
        if (info.ProcessedShapeFlg)
            return;
        info.ProcessedShapeFlg = true;
        PatchHeaderFlag(S, info.HeaderPos, 1);
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Header.

AnsiString TDovFileHeader::Title() const {
    // The field ends with a zero in files written here, but the search is bounded at 79 bytes in
    // case another file has none.
    const char* t = reinterpret_cast<const char*>(Bytes + 48);
    return AnsiString(std::string_view(t, strnlen(t, 79)));
}

// The numbers are printed as hexadecimal digits, so the coded value reads like the version:
// 0x10030 gives "Ver 1.30" and 0x20002 gives "Ver 2.02". ParseDovVersion is the inverse.
std::string DovVersionText(uint32_t version) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "Ver %x.%.2x", version >> 16, version & 0xFFFF);
    return buf;
}

int64_t ParseDovVersion(std::string_view text) {
    // The major number stands between the blank and the point, the minor one after it: "Ver 2.02"
    // gives 2 and 02, together 0x20002. Text without a blank or without a point gives -1, which
    // the wider result type keeps apart from every real version.
    const size_t blank = text.find(' ');
    const size_t point = text.find('.');
    if (blank == std::string_view::npos || point == std::string_view::npos)
        return -1;
    auto hex = [&](std::string_view part) -> int64_t {
        // Four hexadecimal digits fill 16 bits, so neither part can spill into the other when they
        // are put together.
        if (part.empty() || part.size() > 4)
            throw EConvertError("'" + std::string(part) + "' は有効な整数値ではありません");
        int64_t v = 0;
        for (char c : part) {
            int d;
            if (c >= '0' && c <= '9')
                d = c - '0';
            else if (c >= 'a' && c <= 'f')
                d = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                d = c - 'A' + 10;
            else
                throw EConvertError("'" + std::string(part) + "' は有効な整数値ではありません");
            v = v * 16 + d;
        }
        return v;
    };
    if (point < blank)
        throw EConvertError("'" + std::string(text) + "' は有効な整数値ではありません");
    const int64_t major = hex(text.substr(blank + 1, point - blank - 1));
    const int64_t minor = hex(text.substr(point + 1));
    return (major << 16) | minor;
}

// The newest version that can be read follows the file-version setting as well: with setting 1,
// ReadDovHeader refuses a file of 3.01, and with setting 0 it refuses one of 2.02.
uint32_t DovMaxVersion() noexcept {
    return VersionOfSetting(WriteSetting());
}

uint32_t ReadDovHeader(TStream& S, TDovFileHeader& header) {
    // A file shorter than the header: another file, or a drawing cut short.
    const int64_t left = S.Size() - S.Position();
    if (left < int64_t(kDovHeaderSize)) {
        // What there is gets read and compared, so that the two errors can differ: a short file
        // that starts with the magic is a drawing cut off, another one is no drawing at all.
        const int64_t n = std::max<int64_t>(left, 0);
        S.ReadBuffer(header.Bytes, n);
        if (n < int64_t(sizeof kDovMagic - 1) ||
            std::memcmp(header.Bytes, kDovMagic, sizeof kDovMagic - 1) != 0)
            throw EInOutError("DOVファイルではありません");
        throw EReadError("DOVファイルが途中で切れています");
    }
    S.ReadBuffer(header.Bytes, kDovHeaderSize);
    const char* vt = reinterpret_cast<const char*>(header.Bytes + 32);
    const int64_t version = ParseDovVersion(std::string_view(vt, strnlen(vt, 16)));
    // The first test asks that the magic be followed directly by a zero, so a longer text that
    // merely starts the same way is refused.
    if (strnlen(reinterpret_cast<const char*>(header.Bytes), 16) != sizeof kDovMagic - 1 ||
        std::memcmp(header.Bytes, kDovMagic, sizeof kDovMagic - 1) != 0 || version == -1)
        throw EInOutError("DOVファイルではありません");
    if (uint32_t(version) < 0x10001)
        throw EInOutError("このバージョンDOVファイルは読めません：開発中 βバージョン");
    if (uint32_t(version) > DovMaxVersion())
        throw EInOutError("このバージョンDOVファイルは読めません：未知のバージョン");
    // From 3.0 a frame follows the fixed header; brelWriteStmDovHeader writes it empty. Passing
    // over it leaves the stream at the first record.
    if (uint32_t(version) >= kFramed)
        SkipFrame(S);
    return uint32_t(version);
}

// ---------------------------------------------------------------------------
// Held bodies.

TDiskSetBlock DiskBlockOf(const TBlock& b) {
    // The stored form of a block holds its settings alone; the figures are separate records that
    // name the block by number. The record starts cleared, and CopyName clears the rest of the
    // name field.
    TDiskSetBlock d{};
    d.nBlock = b.nBlock;
    CopyName(d.szName, 256, b.szName, 256);
    d.nPlotMode = b.nPlotMode;
    d.nClpMode = b.nClpMode;
    std::memcpy(d.dClpRect, &b.dClpRect, sizeof d.dClpRect);
    d.nSpMode = b.nSpMode;
    d.SpInfo = b.SpInfo;
    d.nStateFlg = b.nStateFlg;
    d.SFigParam = b.SFigParam;
    d.bMoveBlock = b.bMoveBlock;
    d.ParentBlock = b.ParentBlock;
    d.bSingleMove = b.bSingleMove;
    return d;
}

namespace {

// A new empty figure (bPlot set) at the end of the block's chain, the edit
// not yet noted.
THeader* LinkNewFigure(TBlock* b) {
    // Noting the edit is left to the caller, so that a load which appends many figures can note
    // them all with one call at its end.
    THeader* h = NewHeader();
    h->bPlot = true;
    LinkAtChainEnd(b, h);
    return h;
}

} // namespace

THeader* AppendNewFigure(TBlock* b) {
    THeader* h = LinkNewFigure(b);
    NoteChainEdit();
    return h;
}

THeldBody* NewHeldBody(const void* data, uint32_t size) {
    EnsureDrawingFileProcs();
    // Size and bytes share one allocation, with the bytes behind the struct, so a single
    // BrelFreeMem releases both. A null data pointer leaves the room in place without filling it.
    auto* h = static_cast<THeldBody*>(BrelAllocMem(sizeof(THeldBody) + size));
    h->Size = size;
    if (size && data)
        std::memcpy(h->Data(), data, size);
    return h;
}

const THeldBody* FigureHeldBody(const THeader& h) noexcept {
    if (!h.lpData)
        return nullptr;
    // Null stands both for a kind that holds no body and for a raster that has none yet; WriteHeld
    // turns a null body into an empty frame.
    switch (h.nType) {
    case BREL_DIBDATA:
        return static_cast<const THeldBody*>(static_cast<const TDibData*>(h.lpData)->Dibz);
    default:
        return nullptr;
    }
}

// ---------------------------------------------------------------------------
// Defaults and small drawing operations.

namespace {

TBlock* AddBlockMem(TPlotCtl& p, int32_t no, const char* name, int32_t plotMode) {
    bool noList = false;
    TBlock* b = nullptr;
    // The block list answers first. The chain is searched just when there is no list, which noList
    // reports; with a list in use, a number it lacks means that the block does not exist.
    if (!p.FindBlockList(no, noList, b) || !b)
        b = noList ? FindBlockByNo(&p, no) : nullptr;
    if (!b) {
        b = NewBlock();
        b->nBlock = no;
        // The new block goes at the end of the chain and, when a list is in use, into that list,
        // so that the next lookup finds it. A block that already exists keeps its place and its
        // figures and takes the new name and plot mode.
        if (p.lpLastBlock)
            p.lpLastBlock->lpNext = b;
        else
            p.lpTopBlock = b;
        p.lpLastBlock = b;
        NoteChainEdit();
        if (!noList)
            p.AddBlockList(no, b);
    }
    CopyName(b->szName, sizeof b->szName, name, 256);
    b->nPlotMode = plotMode;
    return b;
}

// The tables sit at 4-byte offsets of the packed drawing record: slots are
// used as expressions on the record itself, never bound to references.
#define KEL_SLOT_RECORD(T, slot)                                                                             \
    (IsTableRecord(slot) ? static_cast<T*>(slot)                                                             \
                         : static_cast<T*>((slot) = static_cast<T*>(BrelAllocMem(sizeof(T)))))

void AddLayerMem(TPlotCtl& p, int32_t no, const char* name, int32_t color) {
    // A layer that was already there keeps its colour and visibility, as read from a file, and
    // gets its number and name again. The number must lie inside the layer table; it is not
    // checked here.
    const bool created = !IsTableRecord(p.lpLayer[no]);
    TSetLayer* l = KEL_SLOT_RECORD(TSetLayer, p.lpLayer[no]);
    l->nNo = no;
    CopyName(l->szName, sizeof l->szName, name, 259);
    if (created) {
        l->nColor = color;
        l->bVisible = -1;
    }
}

// This runs before the records of a file are read, since a figure whose block is unknown stops the
// load, and once more through AddDefaultTables after the last record. The second pass restores
// these names and plot modes if a record changed them.
void FixedBlocksAndLayers(TPlotCtl& p) {
    AddBlockMem(p, 0, "SYSTEM", 0);
    AddBlockMem(p, 1, "SYSTEM_MM", 1);
    AddBlockMem(p, 2, "Lu", 0);
    AddLayerMem(p, 0, "SYSLAYER", 7);
    AddLayerMem(p, 1, "SYSLAYER_RST", 7);
}

} // namespace

void AddDefaultTables(TPlotCtl& p) {
    // On a load this comes after the file's own tables, so line styles 0 to 4 and text styles 0
    // and 1 take these values whatever the file said. Entries above them stay as read. Records
    // already in a slot are filled in place and not allocated anew.
    FixedBlocksAndLayers(p);
    struct LineDef {
        const char* name;
        int32_t cnt;
        double len[6];
    };
    static const LineDef lines[5] = {{"SOLID", 0, {}},
                                     {"DASH", 2, {6.0, 1.5}},
                                     {"DASHDOT", 4, {12.0, 1.5, 3.5, 1.5}},
                                     {"DASHDOTDOT", 6, {12.0, 1.5, 3.5, 1.5, 3.5, 1.5}},
                                     {"DOT", 2, {0.25, 1.5}}};
    for (int i = 0; i < 5; ++i) {
        TSetLine* l = KEL_SLOT_RECORD(TSetLine, p.lpLine[i]);
        l->nNo = i;
        CopyName(l->szName, sizeof l->szName, lines[i].name, 32);
        l->LWMode = 0;
        l->PtnCnt = lines[i].cnt;
        l->LineWeight = 1;
        // The record has ten pattern lengths and the table above gives six, so the last four are
        // set to 0. DASHDOT uses four of them: 12, 1.5, 3.5 and 1.5.
        for (int k = 0; k < 10; ++k)
            l->PtnLen[k] = k < 6 ? lines[i].len[k] : 0;
    }
    // "ＭＳ ゴシック", "ＭＳ 明朝" in the system code page.
    const AnsiString gothic = ToAnsi("ＭＳ ゴシック"), mincho = ToAnsi("ＭＳ 明朝");
    const AnsiString* faces[2] = {&gothic, &mincho};
    for (int i = 0; i < 2; ++i) {
        TSetText* t = KEL_SLOT_RECORD(TSetText, p.lpText[i]);
        std::memset(t, 0, sizeof *t);
        t->nNo = i;
        CopyName(t->szName, sizeof t->szName, faces[i]->c_str(), faces[i]->size());
        t->fHeight = 3.5f;
        t->fWidth = 3.5f;
        t->fBlank = 0;
    }
    for (const TSystemLayerInfo& s : kSystemLayers)
        AddLayerMem(p, s.Number, s.Name, s.Color);
}

bool InitDrawingDefaults(TPlotCtl* plot) {
    if (!plot)
        return false;
    InitPlotCtl(*plot);
    AddDefaultTables(*plot);
    return true;
}

namespace {

// The shape flags one figure gives: 1 a figure of any type, 2 a raster,
// 4 on a mesh layer.
uint8_t FigureShapeFlags(const THeader& h) {
    // The bits add up: a raster on a mesh layer gives 1, 2 and 4, together 7. GetDovShapeFlags
    // applies the same rule to record headers in a file, and the two have to agree.
    uint8_t flags = 0;
    if (h.nType != 0)
        flags |= 1;
    if (h.nType == BREL_DIBDATA)
        flags |= 2;
    if (h.nLayer == LU_TIN_TRANS || h.nLayer == LU_TIN)
        flags |= 4;
    return flags;
}

} // namespace

uint8_t GetDrawingShapeFlags(const TPlotCtl& p) {
    uint8_t flags = 0;
    for (const TBlock* b = p.lpTopBlock; b; b = b->lpNext)
        for (const THeader* h = b->lpTop; h; h = h->lpNext) {
            flags |= FigureShapeFlags(*h);
            if (flags == 7)
                return flags;
        }
    return flags;
}

// ---------------------------------------------------------------------------
// Record readers.

namespace {

using TTypeReader = void (*)(TStream& S, TPlotCtl* plot, const TDiskHeader& head, uint32_t V);

THeader* CurrentFigure(TPlotCtl& p) {
    return p.lpCurBlock ? p.lpCurBlock->lpCurrent : nullptr;
}

void AttachFigureData(TPlotCtl& p, const TDiskHeader& head, void* data) {
    // The figure must already exist: ReadTypedRecord links an empty one and makes it current
    // before it calls the reader. From here on the figure owns the data, and a reader must not
    // free it any more.
    THeader* h = CurrentFigure(p);
    h->CopyDiskHead(head);
    h->bPlot = true;
    h->lpData = data;
}

// Reads a figure body into the freshly allocated r, which `release` frees when
// the read fails or when there is no drawing to take it; otherwise r becomes
// the current figure's data. Gives whether r was attached.
bool ReadBodyInto(TStream& S, TPlotCtl* p, const TDiskHeader& head, uint32_t V, void* r,
                  const std::function<void(void*)>& release, const TBlockStreamProc& reader,
                  const TBlockStreamProc& legacy = nullptr) {
    try {
        ReadPart(S, V, reader, legacy);
    } catch (...) {
        release(r);
        throw;
    }
    // The body has been read even though nobody takes it, because reading is the only way past an
    // unframed record. Readers called with a null drawing do just that and drop the result.
    if (!p) {
        release(r);
        return false;
    }
    AttachFigureData(*p, head, r);
    return true;
}

void FreeRaw(void* r) {
    BrelFreeMem(r);
}

template <uint32_t Kind> void FreeKind(void* r) {
    FreeFigureData(Kind, r);
}

template <class T, uint32_t Kind>
void ReadSimple(TStream& S, TPlotCtl* p, const TDiskHeader& head, uint32_t V) {
    T* r = static_cast<T*>(BrelAllocMem(sizeof(T)));
    // The constructor runs in memory from BrelAllocMem, so that fields ReadStm does not set have
    // their defaults. Release goes through the disposer for the kind, which matches that
    // allocation.
    new (r) T();
    if (!ReadBodyInto(S, p, head, V, r, FreeKind<Kind>, [&](TStream& W) { r->ReadStm(W); }))
        return;
    if constexpr (Kind == BREL_LINE2 || Kind == BREL_LINEDIM || Kind == BREL_AXISLINE)
        CurrentFigure(*p)->UnknownRect = 1;
    if constexpr (Kind == BREL_PARADIM || Kind == BREL_DANMEN)
        CurrentFigure(*p)->UnknownRect = 0;
}

void ReadPolygon(TStream& S, TPlotCtl* p, const TDiskHeader& head, uint32_t V) {
    auto* r = static_cast<TPolyLine*>(BrelAllocMem(sizeof(TPolyLine)));
    ReadBodyInto(S, p, head, V, r, FreeKind<BREL_POLYGON>, [&](TStream& W) { r->ReadPolygonStm(W); });
}

// A fixed-size body kept as bytes (BREL_SXFTEXT: 336 bytes).
void ReadSxfText(TStream& S, TPlotCtl* p, const TDiskHeader& head, uint32_t V) {
    auto* r = static_cast<uint8_t*>(BrelAllocMem(336));
    ReadBodyInto(S, p, head, V, r, FreeRaw, [&](TStream& W) {
        W.ReadBuffer(r, 336);
        // The text starts at offset 12, so its last byte is at 268. Setting it to zero ends a text
        // that fills the whole field.
        r[12 + 256] = 0; // the text field of 257 bytes
    });
}

// An alignment element is divided into the points it is drawn with as soon
// as it is read (in the block's mirrored plot mode when it has one).
void ReadOrvLine(TStream& S, TPlotCtl* p, const TDiskHeader& head, uint32_t V) {
    auto* r = static_cast<TOrvLine2R*>(BrelAllocMem(sizeof(TOrvLine2R)));
    if (!ReadBodyInto(
            S, p, head, V, r, FreeKind<BREL_ORVLINE2R>, [&](TStream& W) { r->ReadStm(W); },
            [&](TStream& W) {
                // The older record is 108 bytes long, of which the first 100 match the current
                // record; WriteOrvLine2R stores the other 8 as zeros. Even so, all 108 must be
                // read to reach the next record.
                uint8_t b[108];
                W.ReadBuffer(b, 108);
                std::memcpy(static_cast<void*>(r), b, 100);
            }))
        return;
    // Drawn points at a station step of 0.5; none when the element is unusable.
    TransCurveToPoints(r->PlotPoly, p->lpCurBlock, *r, 0.5);
}

void ReadRoute(TStream& S, TPlotCtl* p, const TDiskHeader& head, uint32_t V) {
    auto* r = static_cast<TBrelRoute*>(BrelAllocMem(sizeof(TBrelRoute)));
    const bool attached = ReadBodyInto(
        S, p, head, V, r, FreeRaw, [&](TStream& W) { r->ReadStm(W); },
        [&](TStream& W) {
            uint8_t b[140];
            W.ReadBuffer(b, 140);
            std::memcpy(static_cast<void*>(r), b, 124);
            r->nReserved = Get<int32_t>(b, 124);
            r->dD = Get<double>(b, 128);
            r->bRailroad = b[124];
            // The three arrow sizes are stored in hundredths, so 250 gives 2.5. The leader length
            // is not stored at all and is derived as three times the width, here 7.5.
            r->dArWidth = Get<uint16_t>(b, 125) / 100.0;
            r->dArAngle = Get<uint16_t>(b, 127) / 100.0;
            r->dArInterval = Get<uint16_t>(b, 129) / 100.0;
            r->ArrMode = b[131];
            r->nBaseKNo = Get<int16_t>(b, 132);
            r->dArLeaderLen = 3 * r->dArWidth;
        });
    if (attached)
        ExpandPlotRoute(p, CurrentFigure(*p));
}

// Zero-terminated text of n bytes (n checked against the stream).
char* ReadText(TStream& S, int64_t n, std::vector<uint8_t>& buf) {
    // The length is tested before the buffer is sized, so a damaged count ends in an error and not
    // in a huge allocation. The extra byte keeps the text closed by a zero. The pointer given back
    // belongs to buf and lasts as long as buf is left alone.
    if (n < 0 || n > BytesLeft(S))
        throw EReadError("文字列の長さが不正です");
    buf.assign(size_t(n) + 1, 0);
    if (n)
        S.ReadBuffer(buf.data(), n);
    return reinterpret_cast<char*>(buf.data());
}

void ReadRouteDim(TStream& S, TPlotCtl* p, const TDiskHeader& head, uint32_t V) {
    auto* r = static_cast<TRouteDim*>(BrelAllocMem(sizeof(TRouteDim)));
    new (r) TRouteDim();
    ReadBodyInto(
        S, p, head, V, r, FreeKind<BREL_ROUTEDIM>, [&](TStream& W) { r->ReadStm(W); },
        [&](TStream& W) {
            uint8_t b[76];
            W.ReadBuffer(b, 76);
            r->nKno = Get<int32_t>(b, 0);
            r->dSta = Get<double>(b, 4);
            r->nAttr2[0] = Get<int16_t>(b, 12);
            r->nAttr2[1] = Get<int16_t>(b, 14);
            r->dX = Get<double>(b, 16);
            r->dY = Get<double>(b, 24);
            r->dLen = Get<double>(b, 32);
            r->dD = Get<double>(b, 40);
            r->dAngle = Get<double>(b, 48);
            r->dSc = Get<double>(b, 56);
            r->ssFlg = Get<int32_t>(b, 64);
            // The first length covers more than the text, because WriteLegacyRouteDim stores the
            // text length plus 33. For "AB" it is 35 and 36 bytes are read: the text, its zero, 32
            // bytes of settings and one spare zero. The text itself is found by its zero.
            const int32_t l1 = Get<int32_t>(b, 68), l2 = Get<int32_t>(b, 72);
            std::vector<uint8_t> t1, t2;
            ReadText(W, int64_t(l1) + 1, t1);
            const size_t len1 = strnlen(reinterpret_cast<char*>(t1.data()), size_t(l1) + 1);
            // The railroad settings after the first text's NUL: taken when
            // their meaningful 11 bytes are there, the rest of the 32 as zero.
            const int64_t after = int64_t(l1) - int64_t(len1);
            if (after >= 11) {
                // With "AB" there are 33 bytes after the text, of which 32 are copied. Starting
                // from a cleared array lets a record with just the first 11 bytes give zeros for
                // the rest.
                uint8_t rr[32] = {};
                std::memcpy(rr, t1.data() + len1 + 1, size_t(std::min<int64_t>(after, 32)));
                r->RRInfo.bRailroad = rr[0];
                r->RRInfo.nArrowType = rr[1];
                r->RRInfo.ArrMode = rr[2];
                r->RRInfo.FdArWidth = Get<uint16_t>(rr, 4) / 100.0;
                r->RRInfo.FdArAngle = Get<uint16_t>(rr, 6) / 100.0;
                r->RRInfo.FdArInterval = Get<uint16_t>(rr, 8) / 100.0;
                r->RRInfo.HataTxtMode = rr[10];
                r->RRInfo.FdArLeaderLen = 3 * r->RRInfo.FdArWidth;
            }
            ReadText(W, int64_t(l2) + 1, t2);
            r->szStr1 = BrelStrAlloc(AnsiString(std::string_view(reinterpret_cast<char*>(t1.data()), len1)));
            r->szStr2 = BrelStrAlloc(AnsiString(reinterpret_cast<char*>(t2.data())));
        });
}

// Always framed bodies held as bytes.
template <uint32_t Kind> void ReadHeld(TStream& S, TPlotCtl* p, const TDiskHeader& head, uint32_t) {
    std::vector<uint8_t> bytes = ReadFrameBytes(S);
    if (!p)
        return;
    // The frame was read before the drawing was tested, so the stream has moved on in either case.
    // The bytes are kept as they are, without being decoded, and WriteHeld puts them back in the
    // same form.
    THeldBody* held = NewHeldBody(bytes.data(), uint32_t(bytes.size()));
    if constexpr (Kind == BREL_DIBDATA) {
        auto* d = static_cast<TDibData*>(BrelAllocMem(sizeof(TDibData)));
        d->Dibz = held;
        AttachFigureData(*p, head, d);
    } else
        AttachFigureData(*p, head, held);
}

// A composite figure, framed in every version; a body that does not read
// refuses the drawing.
void ReadCompositeFigure(TStream& S, TPlotCtl* p, const TDiskHeader& head, uint32_t) {
    if (!p) {
        SkipFrame(S);
        return;
    }
    EnsureDrawingFileProcs();
    // The pointer keeps the object until the figure has taken it; a read that throws deletes it on
    // the way out. Release comes after the attach, so the object has an owner at each moment.
    auto obj = std::make_unique<TSFigShapes>(AnsiString(), 0);
    ReadFrame(S, [&](TStream& W) { obj->LoadFromStream(W); });
    AttachFigureData(*p, head, obj.get());
    obj.release();
}

// The inserted-drawing object, framed in every version.
void ReadInsertFile(TStream& S, TPlotCtl* p, const TDiskHeader& head, uint32_t) {
    if (!p) {
        SkipFrame(S);
        return;
    }
    // The object belongs to this function until it is attached, and a failed read deletes it.
    // Afterwards the disposer installed for this kind, FreeInsertFile, deletes it with its figure.
    auto* obj = new TBrelInsertFile();
    try {
        ReadFrame(S, [&](TStream& W) { obj->LoadFromStream(W); });
    } catch (...) {
        delete obj;
        throw;
    }
    AttachFigureData(*p, head, obj);
}

// Mesh content read without a mesh object, kept per drawing so that saving
// the drawing again without one writes it back unchanged. Drawings load and
// save on several threads, so the map is guarded.
using TCarriedBodies = std::vector<std::vector<uint8_t>>;
std::mutex gCarriedMeshLock;
std::unordered_map<const TPlotCtl*, TCarriedBodies> gCarriedMesh;

void DropCarriedMesh(TPlotCtl* p) {
    // The map is keyed by the address of the drawing. The entry has to go when the drawing is
    // reset, or the next content loaded at that address would be saved with the old mesh.
    std::lock_guard<std::mutex> g(gCarriedMeshLock);
    gCarriedMesh.erase(p);
}

void CarryMesh(const TPlotCtl* p, std::vector<uint8_t> bytes) {
    // The observer is registered once, with the first mesh that is kept. The bodies of one drawing
    // are added in the order of their records, which is also the order SaveCore writes them in.
    static const bool observed = [] {
        AddPlotCtlResetObserver(DropCarriedMesh);
        return true;
    }();
    (void)observed;
    std::lock_guard<std::mutex> g(gCarriedMeshLock);
    gCarriedMesh[p].push_back(std::move(bytes));
}

TCarriedBodies CarriedMeshOf(const TPlotCtl* p) {
    // The bodies are copied out under the lock, so the save can write them slowly without holding
    // up other threads or being disturbed by a reset elsewhere.
    std::lock_guard<std::mutex> g(gCarriedMeshLock);
    auto it = gCarriedMesh.find(p);
    return it == gCarriedMesh.end() ? TCarriedBodies() : it->second;
}

std::atomic<const TLuxProcs*> gLuxProcs{nullptr};

const TLuxProcs* LuxProcs() {
    // A set of procedures counts as present when it can both load and save through a stream.
    // Callers therefore test the result for null and need not look at the single entries.
    const TLuxProcs* procs = gLuxProcs.load();
    return procs && procs->LoadFromStream && procs->SaveToStream ? procs : nullptr;
}

void ReadLux(TStream& S, TPlotCtl* p, const TDiskHeader&, uint32_t) {
    std::vector<uint8_t> bytes = ReadFrameBytes(S);
    if (!p)
        return;
    // The mark says that the file had mesh content, and dwaFileToMem2W_Mesh_NoUpdate then leaves
    // the side file alone. What follows depends on the caller: a mesh object with procedures loads
    // the bytes, one without procedures drops them, and with no mesh object they are carried for
    // the next save.
    p->SetReadState(0, true);
    TLuxFile* lux = p->LuxTemp();
    const TLuxProcs* procs = LuxProcs();
    if (lux && procs) {
        TMemoryStream m(bytes);
        procs->LoadFromStream(*lux, m);
    } else if (!lux)
        CarryMesh(p, std::move(bytes));
}

// Memory-only figure kinds: a header and no body.
void ReadNoBody(TStream&, TPlotCtl* p, const TDiskHeader& head, uint32_t) {
    if (p)
        AttachFigureData(*p, head, nullptr);
}

// --- tables ---------------------------------------------------------------

// Stores a numbered entry: out of range it is dropped; an entry in the slot
// is freed first; a view also becomes the current view (slot 0).
#define KEL_STORE_NUMBERED(p, Field, r, kind, view)                                                          \
    do {                                                                                                     \
        const int32_t no_ = (r)->nNo;                                                                        \
        constexpr int32_t n_ = int32_t(sizeof((p)->Field) / sizeof((p)->Field[0]));                          \
        if (no_ < ((view) ? 1 : 0) || no_ >= n_) {                                                           \
            FreeFigureData(kind, r);                                                                         \
            break;                                                                                           \
        }                                                                                                    \
        if (IsTableRecord((p)->Field[no_])) {                                                                \
            if ((view) && (p)->Field[0] == (p)->Field[no_])                                                  \
                (p)->Field[0] = nullptr;                                                                     \
            FreeFigureData(kind, (p)->Field[no_]);                                                           \
        }                                                                                                    \
        (p)->Field[no_] = r;                                                                                 \
        if (view)                                                                                            \
            (p)->Field[0] = r;                                                                               \
    } while (0)

// Fixed name fields end in a zero byte whatever the file held.
template <class T> void TerminateName(T& r) {
    // Only these three table records are ended here. The test is made at compile time, so that the
    // template also builds for records that have no szName.
    if constexpr (std::is_same_v<T, TSetLine> || std::is_same_v<T, TSetText> || std::is_same_v<T, TSetPoint>)
        r.szName[sizeof r.szName - 1] = 0;
}

// The Legacy argument is pasted into the body of the function, so the lambdas passed below can use
// its locals r and V; these names cannot be changed on one side alone. An entry is freed when the
// read fails, when there is no drawing, or when its number is out of range, and otherwise belongs
// to its slot.
#define KEL_TABLE_READER(Name, T, Kind, Field, View, Legacy)                                                 \
    void Name(TStream& S, TPlotCtl* p, const TDiskHeader&, uint32_t V) {                                     \
        T* r = static_cast<T*>(BrelAllocMem(sizeof(T)));                                                     \
        try {                                                                                                \
            ReadPart(                                                                                        \
                S, V, [&](TStream& W) { r->ReadStm(W); }, Legacy);                                           \
        } catch (...) {                                                                                      \
            BrelFreeMem(r);                                                                                  \
            throw;                                                                                           \
        }                                                                                                    \
        TerminateName(*r);                                                                                   \
        if (!p)                                                                                              \
            return BrelFreeMem(r);                                                                           \
        KEL_STORE_NUMBERED(p, Field, r, Kind, View);                                                         \
    }

KEL_TABLE_READER(ReadSetPoint, TSetPoint, BREL_SET_POINT, lpPoint, false, nullptr)
KEL_TABLE_READER(ReadSetText, TSetText, BREL_SET_TEXT, lpText, false, nullptr)
KEL_TABLE_READER(ReadSetHata, TSetHata, BREL_SET_HATA, lpHataInfo, false, nullptr)
KEL_TABLE_READER(ReadSetDan, TSetDan, BREL_SET_DAN, lpDanInfo, false, nullptr)
KEL_TABLE_READER(ReadSetDStyle, TSetDStyle, BREL_SET_DSTYLE, lpDStyle, false, nullptr)

// Older table records, converted into a cleared current record.
void LegacyLine(TSetLine& r, TStream& W) {
    uint8_t b[68];
    W.ReadBuffer(b, 68);
    r.nNo = Get<int32_t>(b, 0);
    CopyName(r.szName, 32, reinterpret_cast<const char*>(b + 4), 32);
    // The low byte is the pattern and the rest are the weight bits. A style of 0x102 gives LWMode
    // 0x100 and pattern 2, hence four lengths: dash, gap, second dash, gap. All six lengths are
    // filled, and PtnCnt tells how many count.
    const int32_t style = Get<int32_t>(b, 36);
    r.LWMode = style & ~0xFF;
    const int kind = style & 0xFF;
    r.PtnCnt = (kind == 1 || kind == 4) ? 2 : kind == 2 ? 4 : kind == 3 ? 6 : 0;
    r.LineWeight = TruncI32(Get<float>(b, 44));
    const double dash = Get<float>(b, 48), gap = Get<float>(b, 52), dash2 = Get<float>(b, 56);
    const double pat[6] = {dash, gap, dash2, gap, dash2, gap};
    for (int i = 0; i < 6; ++i)
        r.PtnLen[i] = pat[i];
}

void LegacyView(TSetViewAngle& r, TStream& W) {
    // The record is packed: the doubles begin at 116 and are not aligned to 8, so they are copied
    // out through Get. The last one, the angle, ends exactly at 156.
    uint8_t b[156];
    W.ReadBuffer(b, 156);
    r.nNo = Get<int32_t>(b, 0);
    CopyName(r.AngleName, 80, reinterpret_cast<const char*>(b + 4), 80);
    r.PaperSize.nHeight = Get<int32_t>(b, 84);
    r.PaperSize.nWidth = Get<int32_t>(b, 88);
    r.PaperSize.nTop = Get<int32_t>(b, 92);
    r.PaperSize.nBottom = Get<int32_t>(b, 96);
    r.PaperSize.nLeft = Get<int32_t>(b, 100);
    r.PaperSize.nRight = Get<int32_t>(b, 104);
    r.PaperSize.nDirect = Get<int32_t>(b, 108);
    r.nScale = Get<int32_t>(b, 112);
    r.dOrgX = Get<double>(b, 116);
    r.dOrgY = Get<double>(b, 124);
    r.dX = Get<double>(b, 132);
    r.dY = Get<double>(b, 140);
    r.dAngle = Get<double>(b, 148);
}

void LegacyArrow(TSetArrow& r, TStream& W) {
    uint8_t b[12];
    W.ReadBuffer(b, 12);
    r.nNo = Get<int32_t>(b, 0);
    // The three sizes are hundredths, width at 6, distance at 8 and angle at 10, so a width of 150
    // gives 1.5. SetData takes them in another order than the record stores them.
    r.Arrow.SetData(TBrelArrowWing(b[5]), Get<uint16_t>(b, 6) / 100.0, Get<uint16_t>(b, 10) / 100.0,
                    TBrelArrowPtn(b[4]), Get<uint16_t>(b, 8) / 100.0);
}

void LegacyLayer(TSetLayer& r, TStream& W, uint32_t V) {
    // Up to 2.01 a layer has a 32-byte name and takes 48 bytes. From 2.02 the record holds the
    // first 276 bytes of the current one, copied as a whole, and its 259-byte name is ended by
    // hand in case the file left it open.
    if (V <= 0x20001) {
        uint8_t b[48];
        W.ReadBuffer(b, 48);
        r.nNo = Get<int32_t>(b, 0);
        CopyName(r.szName, 259, reinterpret_cast<const char*>(b + 4), 32);
        r.nColor = Get<int32_t>(b, 36);
        r.nLineNo = Get<int32_t>(b, 40);
        r.bVisible = Get<int32_t>(b, 44);
    } else {
        uint8_t b[276];
        W.ReadBuffer(b, 276);
        std::memcpy(static_cast<void*>(&r), b, 276);
        r.szName[258] = 0;
    }
}

// Version 1 files use the 68-byte record; version 2 files already have the current record, merely
// without a length before it. WriteBody chooses in the same way, with the old writer for setting 0
// alone.
KEL_TABLE_READER(ReadSetLine, TSetLine, BREL_SET_LINE, lpLine, false, [&](TStream& W) {
    if (V <= 0x1FFFF)
        LegacyLine(*r, W);
    else
        r->ReadStm(W);
})
KEL_TABLE_READER(ReadSetView, TSetViewAngle, BREL_SET_VIEW, lpViewAngle, true,
                 [&](TStream& W) { LegacyView(*r, W); })
KEL_TABLE_READER(ReadSetArrow, TSetArrow, BREL_SET_ARROW, lpArrow, false,
                 [&](TStream& W) { LegacyArrow(*r, W); })
KEL_TABLE_READER(ReadSetLayer, TSetLayer, BREL_SET_LAYER, lpLayer, false,
                 [&](TStream& W) { LegacyLayer(*r, W, V); })

void ReadSetBlock(TStream& S, TPlotCtl* p, const TDiskHeader&, uint32_t V) {
    TDiskSetBlock d{};
    if (V < kFramed) {
        // The version decides how many bytes the record takes, 100 or 372, and nothing in the
        // stream confirms it. A wrong choice would put each later record out of step.
        const bool v1 = V <= 0x1FFFF;
        uint8_t b[372];
        S.ReadBuffer(b, v1 ? 100 : 372);
        GetLegacyBlock(b, v1, d);
    } else
        ReadFrame(S, [&](TStream& W) { d.ReadStm(W); });
    if (!p)
        return;
    d.szName[255] = 0;
    // A number already in the drawing updates that block, which is the usual case for the fixed
    // blocks 0 to 2. The block becomes the current one, so figures that name it right afterwards
    // find it without a search.
    TBlock* b = AddBlockMem(*p, d.nBlock, d.szName, d.nPlotMode);
    b->AssignDisk(d);
    p->lpCurBlock = b;
}

void ReadPaperLine(TStream& S, TPlotCtl* p, const TDiskHeader&, uint32_t V) {
    TPaperLine pl{};
    ReadPart(S, V, [&](TStream& W) { pl.ReadStm(W); });
    if (p)
        p->PaperLine = pl;
}

// Route entries: an entry whose number is in use replaces the old one with
// all its records; out-of-range numbers are dropped.
void ReadSetRoute(TStream& S, TPlotCtl* p, const TDiskHeader&, uint32_t V) {
    TSetRoute* r = NewRouteEntry();
    try {
        ReadPart(
            S, V, [&](TStream& W) { TSetRouteHelper::ReadStm(*r, W); },
            [&](TStream& W) { ReadLegacyRouteEntry(*r, W); });
    } catch (...) {
        FreeRouteEntry(r);
        throw;
    }
    if (!p)
        return FreeRouteEntry(r);
    KEL_STORE_NUMBERED(p, lpRoute, r, BREL_SET_ROUTE, false);
}

void ReadSetNo(TStream&, TPlotCtl*, const TDiskHeader&, uint32_t) {
    // ReadTypedRecord passes this kind of error straight on, so a drawing with such a record is
    // refused as a whole, also in an information-only read.
    throw EInOutError("禁則領域は未対応です");
}

struct TReaderRow {
    uint32_t Code;
    TTypeReader Reader;
};

const TReaderRow kReaders[] = {
    {BREL_POINT, ReadSimple<TPointX, BREL_POINT>},
    {BREL_POINTZ, ReadSimple<TPointX, BREL_POINTZ>},
    {BREL_POINTCLOUD, ReadSimple<TBrelPointCloud, BREL_POINTCLOUD>},
    {BREL_POINTCLOUD_DIV, ReadNoBody},
    {BREL_LINE, ReadSimple<TLine, BREL_LINE>},
    {BREL_LINE2, ReadSimple<TBrelLine2, BREL_LINE2>},
    {BREL_LINEOFFSET, ReadSimple<TBrelLineOffset, BREL_LINEOFFSET>},
    {BREL_LINEDIM, ReadSimple<TBrelLineDim, BREL_LINEDIM>},
    {BREL_CIRCLE, ReadSimple<TCircle, BREL_CIRCLE>},
    {BREL_ELLIPSE, ReadSimple<TEllipse, BREL_ELLIPSE>},
    {BREL_RECT, ReadSimple<TRectX, BREL_RECT>},
    {BREL_TEXT, ReadSimple<TText, BREL_TEXT>},
    {BREL_SXFTEXT, ReadSxfText},
    {BREL_ORVLINE2R, ReadOrvLine},
    {BREL_POLYLINE, ReadSimple<TPolyLine, BREL_POLYLINE>},
    {BREL_POLYLINE2, ReadSimple<TPolyline2, BREL_POLYLINE2>},
    {BREL_POLYLINE_DIV, ReadNoBody},
    {BREL_NURBS, ReadSimple<TBrelNurbs, BREL_NURBS>},
    {BREL_POLYGON, ReadPolygon},
    {BREL_ROUTE, ReadRoute},
    {BREL_PARADIM, ReadSimple<TBrelParaDim, BREL_PARADIM>},
    {BREL_ROUTEDIM, ReadRouteDim},
    {BREL_AXISLINE, ReadSimple<TBrelAxisLine, BREL_AXISLINE>},
    {BREL_DANMEN, ReadSimple<TBrelDanmen, BREL_DANMEN>},
    {BREL_DIBDATA, ReadHeld<BREL_DIBDATA>},
    {BREL_DIBFILE, ReadNoBody},
    {BREL_HATCHSOLID, ReadSimple<THatchSolid, BREL_HATCHSOLID>},
    {BREL_SFIGSHAPES, ReadCompositeFigure},
    {BREL_INSERTFILE, ReadInsertFile},
    {BREL_LUXDATA, ReadLux},
    {BREL_SET_POINT, ReadSetPoint},
    {BREL_SET_LINE, ReadSetLine},
    {BREL_SET_TEXT, ReadSetText},
    {BREL_SET_ROUTE, ReadSetRoute},
    {BREL_PAPERLINE, ReadPaperLine},
    {BREL_SET_NO, ReadSetNo},
    {BREL_SET_BLOCK, ReadSetBlock},
    {BREL_SET_LAYER, ReadSetLayer},
    {BREL_SET_VIEW, ReadSetView},
    {BREL_SET_HATA, ReadSetHata},
    {BREL_SET_DAN, ReadSetDan},
    {BREL_SET_ARROW, ReadSetArrow},
    {BREL_SET_DSTYLE, ReadSetDStyle},
};

// The readers by code in a small table looked up once per record: a slot
// holds the one code placed there, or tells that several fall on it, which
// are then looked up among all rows.
struct TReaderTable {
    static constexpr uint32_t kSlots = 1024;
    struct TSlot {
        uint32_t Code = 0;
        TTypeReader Reader = nullptr;
        bool Shared = false;
    };
    TSlot Slots[kSlots];
    std::unordered_map<uint32_t, TTypeReader> All;
    static uint32_t SlotOf(uint32_t code) noexcept {
        // The parts of the code are mixed and the lowest ten bits kept, giving a slot from 0 to
        // 1023. Different codes may share a slot; the table allows for that, so the mixing affects
        // speed and not the result.
        return ((code >> 16) ^ (code >> 24) * 0x41 ^ (code & 0xFFFF) * 0x9D) & (kSlots - 1);
    }
    TReaderTable() {
        for (const TReaderRow& r : kReaders) {
            All.emplace(r.Code, r.Reader);
            TSlot& s = Slots[SlotOf(r.Code)];
            // The first code to reach a slot stays there, and a different one that follows merely
            // marks the slot as shared. The full map gets every row, so a code that lost its slot
            // can still be found.
            if (!s.Reader && !s.Shared)
                s = {r.Code, r.Reader, false};
            else if (s.Code != r.Code)
                s.Shared = true;
        }
    }
    TTypeReader Find(uint32_t code) const {
        const TSlot& s = Slots[SlotOf(code)];
        // A match in the slot answers at once. An empty slot, or one with another code that is not
        // shared, proves the code unknown without a look into the map.
        if (s.Reader && s.Code == code)
            return s.Reader;
        if (!s.Shared)
            return nullptr;
        const auto it = All.find(code);
        return it == All.end() ? nullptr : it->second;
    }
};

TTypeReader GetRecordReader(uint32_t code) {
    static const TReaderTable readers;
    return readers.Find(code);
}

bool IsBodiless(uint32_t code) {
    return code == BREL_POINTCLOUD_DIV || code == BREL_POLYLINE_DIV || code == BREL_DIBFILE;
}

TDiskHeader ReadRecordHeader(TStream& S, uint32_t V) {
    TDiskHeader h;
    if (V >= kFramed) {
        // One block of 28 or more bytes: seven fields, nSurface when 4 more
        // bytes follow, the rest skipped.
        uint32_t len = 0;
        S.ReadBuffer(&len, 4);
        if (int64_t(len) > BytesLeft(S) || len < 28)
            throw EReadError("レコードヘッダーが不正です");
        int32_t f[8] = {};
        // A header of 28 bytes gives seven fields and leaves nSurface at 0. With a length of 40,
        // 32 bytes are read and 8 passed over, so later versions can add fields at the end.
        const uint32_t take = len >= 32 ? 32 : 28;
        S.ReadBuffer(f, take);
        if (len > take)
            S.Seek(int64_t(len - take), soCurrent);
        h.nType = f[0];
        h.nBlock = f[1];
        h.nLayer = f[2];
        h.nAttr = f[3];
        h.nColor = f[4];
        h.nAllowZ = f[5];
        h.nGroupNo = f[6];
        h.nSurface = f[7];
    } else {
        // Early files have shorter headers: five fields up to 0x1000F, six up to 0x1001F, then
        // seven. The array starts cleared, so the fields a version lacks come out as 0.
        const int n = V <= 0x1000F ? 5 : V <= 0x1001F ? 6 : 7;
        int32_t f[7] = {};
        S.ReadBuffer(f, 4 * n);
        h.nType = f[0];
        h.nBlock = f[1];
        h.nLayer = f[2];
        h.nAttr = f[3];
        h.nColor = f[4];
        h.nAllowZ = f[5];
        h.nGroupNo = f[6];
    }
    h.AdsjutAllowZ();
    return h;
}

std::u16string ErrText(const std::exception& e) {
    return Utf8ToUtf16(e.what());
}

} // namespace

namespace {

// The figure a record was read into: linked at the end of its block's
// chain after the figure before it.
struct TAppended {
    TBlock* Block = nullptr;
    THeader* Figure = nullptr;
    THeader* Before = nullptr;
};

// One record read; type: the kind its header gives. noteEach: a figure
// appended is noted as a chain edit at once (else the caller notes its run
// of appends).
TbrelReadFuncResult ReadTypedRecord(TStream& S, TPlotCtl& plot, TBrelReadSkipRec& options, uint32_t& type,
                                    TAppended* appended = nullptr, bool noteEach = true) {
    TbrelReadFuncResult res;
    const uint32_t V = plot.dwVer;
    const TDiskHeader head = ReadRecordHeader(S, V);
    type = uint32_t(head.nType);
    const TTypeReader reader = GetRecordReader(type);
    // The callback sees the header before a block is looked up or a figure made. When it answers
    // false the record counts as read, though its body is still in the stream, and FContinue tells
    // the caller to stop there.
    if (options.FProc) {
        options.FContinue = options.FProc(head);
        if (!options.FContinue) {
            res.IsOk = true;
            return res;
        }
    } else
        options.FContinue = true;
    // Codes below BREL_TABLE_CODES are figures that belong to a block; the others are tables and
    // settings. Skipping data applies to figures alone, so an information-only read still gets the
    // full tables.
    const bool figure = type < BREL_TABLE_CODES;
    const bool old = V < kFramed;
    if (old && !reader) {
        // An unframed body of an unknown kind cannot be skipped.
        res.ErrMes = u"未知の図形種別です";
        return res;
    }
    if (reader && figure) {
        // Neighbouring records often name the same block, so the current one is tried before the
        // list. An unknown block leaves IsOk false without a text, which LoadDrawingStream turns
        // into an error with the record's position.
        bool noList = false;
        TBlock* b = nullptr;
        if (plot.lpCurBlock && plot.lpCurBlock->nBlock == head.nBlock)
            b = plot.lpCurBlock;
        else if (!plot.FindBlockList(head.nBlock, noList, b) || !b)
            b = noList ? FindBlockByNo(&plot, head.nBlock) : nullptr;
        if (!b)
            return res;
        plot.lpCurBlock = b;
        // The last figure is remembered before the new one is linked, because the chain only
        // points forward. The figure has to be in place before the reader runs, as the readers
        // attach their data to the current figure.
        THeader* const before = b->lpLast;
        b->lpCurrent = noteEach ? AppendNewFigure(b) : LinkNewFigure(b);
        if (appended)
            *appended = {b, b->lpCurrent, before};
        if (type == BREL_DIBDATA)
            plot.flRst = true;
    }
    try {
        // With data skipped, an unframed body still goes through its reader, with no drawing to
        // take it, since nothing else tells where it ends. A framed one is jumped over. The kinds
        // without a body have no frame in the stream, and skipping one would swallow the next
        // record.
        if (figure && options.FSkipData) {
            if (old)
                reader(S, nullptr, head, V);
            else if (!IsBodiless(type))
                SkipFrame(S);
        } else if (reader) {
            if (V >= kFramed && IsBodiless(type))
                ReadNoBody(S, &plot, head, V);
            else
                reader(S, &plot, head, V);
        } else
            SkipFrame(S);
        res.IsOk = true;
    } catch (const EInOutError&) {
        // This error ends the load with its own text. The other errors of the library are turned
        // into a message, to which LoadDrawingStream adds the position in the file.
        throw;
    } catch (const EKelError& e) {
        res.ErrMes = ErrText(e);
    }
    return res;
}

} // namespace

TbrelReadFuncResult ReadFigureRecord(TStream& S, TPlotCtl& plot, TBrelReadSkipRec& options) {
    uint32_t type = 0;
    return ReadTypedRecord(S, plot, options, type);
}

void LoadDrawingStream(TPlotCtl& plot, TLuxFile* lux, TStream& S, TBrelReadSkipRec& options) {
    EnsureDrawingFileProcs();
    // The old content goes before the header is even read, so a refused file leaves the drawing
    // empty and not as it was before.
    FreePlotCtl(&plot);
    (void)lux; // the mesh object is cleared by its owner; its records are skipped
    // ReadLux reaches the mesh object through this pointer. It is borrowed from the caller for the
    // length of the load and is taken off again on both ways out.
    plot.SetLuxTemp(lux);
    plot.CreateBlockList();
    try {
        TDovFileHeader header;
        // During the load dwVer is the version of the file, because ReadTypedRecord picks the
        // layouts by it. It is set to the version of drawings in memory at the end.
        plot.dwVer = ReadDovHeader(S, header);
        const AnsiString title = header.Title();
        std::memcpy(plot.lpTitle, title.c_str(), title.size());
        plot.SetSpDivCount(Get<int32_t>(header.Bytes, 17));
        plot.SetSpSimplyCapa(Get<double>(header.Bytes, 23));
        plot.SpDivCount();
        plot.SpSimplyCapa();
        FixedBlocksAndLayers(plot);
        int64_t composites = 0; // composite figures' records read
        // Files before 3.01 stored loose 3D points one by one: each is
        // gathered into its layer's cloud as it is read (no record gives a
        // figure read before it sub-figures).
        const bool merge = !options.FSkipData && plot.dwVer < kV301;
        TPointCloudGather clouds(&plot);
        while (!IsStreamEnd(S)) {
            // The start of the record is kept for the error text, which gives it in hexadecimal: a
            // record at byte 4096 that fails is reported as 1000.
            const int64_t at = S.Position();
            uint32_t type = 0;
            TAppended added;
            TbrelReadFuncResult r = ReadTypedRecord(S, plot, options, type, merge ? &added : nullptr, false);
            composites += type == BREL_SFIGSHAPES;
            // A stop asked for by the callback is a normal end. The default tables and the steps
            // after the loop still run on what was read so far.
            if (!options.FContinue)
                break;
            if (!r.IsOk) {
                char buf[64];
                std::snprintf(buf, sizeof buf, "図形読み込み失敗(ERROR:%x)", unsigned(at));
                throw EInOutError(std::string(buf) + " - " + Utf16ToUtf8(r.ErrMes));
            }
            // The figure is handed on only while it is still the last of its chain, since the
            // figure noted before it is valid just for that position.
            if (added.Figure && added.Block->lpLast == added.Figure)
                clouds.Take(added.Block, added.Figure, added.Before);
        }
        // The figures appended, noted once.
        NoteChainEdit();
        if (merge)
            clouds.Finish();
        AddDefaultTables(plot);
        // No block holds two composite figures unless two were read.
        if (composites >= 2)
            SplitSFigBlocks(plot);
        // The order of these last steps matters: splitting comes before the expansion, because the
        // expansion takes state and placement from the block that holds a composite figure, so
        // each figure needs a block to itself.
        brelCheckBlockName(&plot, nullptr, 0);
        ExpandPaperSFig(plot);
    } catch (...) {
        // A failure at whatever record empties the drawing before the error goes on, so callers do
        // not see one that is half loaded. The borrowed mesh pointer is taken off first.
        plot.SetLuxTemp(nullptr);
        FreePlotCtl(&plot);
        throw;
    }
    plot.SetLuxTemp(nullptr);
    plot.FreeBlockList();
    plot.ShowBitFlg |= 0x0F;
    plot.dwVer = kPlotCtlVersion;
    if (!options.FNoIds)
        brelIDAttach(&plot);
}

// ---------------------------------------------------------------------------
// Composite figures.

namespace {
std::atomic<TExpandSFigPlacement> gExpandSFig{nullptr};

} // namespace

void SetExpandSFigPlacement(TExpandSFigPlacement proc) noexcept {
    gExpandSFig = proc;
}

TExpandSFigPlacement GetExpandSFigPlacement() noexcept {
    return gExpandSFig.load();
}

void ExpandPaperSFig(TPlotCtl& plot) {
    ClearSfigLocParams(&plot);
    // A division count outside 5 to 20 is replaced by 20 and not by the nearer limit: 4 and 21
    // both give 20, while 12 stays.
    if (plot.nSpDivCount < 5 || plot.nSpDivCount > 20)
        plot.nSpDivCount = 20;
    SetSplineDivision(plot.nSpDivCount);
    TSFigShapesList list;
    std::vector<TPaperSheetInfo> sheets;
    brelGetSFigList2(&plot, &list, &sheets);
    const TExpandSFigPlacement expand = GetExpandSFigPlacement();
    // Without a sheet block or without an installed expansion procedure the composite figures stay
    // in the drawing in their stored form, and nothing is drawn from them here.
    if (sheets.empty() || !expand)
        return;
    const auto t0 = std::chrono::steady_clock::now();
    for (const TPaperSheetInfo& s : sheets) {
        // The same list serves all sheets, so its table is cleared before each one and no sheet
        // works with entries left by the sheet before.
        list.ClearTable();
        expand(&plot, list, s.PapIdx, s.lpPapBlock, s.SfigLoc, false);
    }
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0);
    DebugWrite("ExpandPaperSFig:" + std::to_string(ms.count()) + "[ms]");
}

void SplitSFigBlocks(TPlotCtl& plot) {
    int32_t highest = 0;
    // The blocks are gathered before the first split, because the loop below adds blocks to the
    // drawing; the new ones hold a single figure and need no visit. The highest number is found in
    // the same pass.
    std::vector<TBlock*> blocks;
    for (TBlock* b = plot.lpTopBlock; b; b = b->lpNext) {
        highest = std::max(highest, b->nBlock);
        blocks.push_back(b);
    }
    TBlock* const current = plot.lpCurBlock;
    for (TBlock* b : blocks) {
        std::vector<THeader*> figures;
        for (THeader* h = b->lpTop; h; h = h->lpNext)
            if (h->nType == BREL_SFIGSHAPES && h->lpData)
                figures.push_back(h);
        if (figures.size() < 2)
            continue;
        figures.pop_back(); // the old block keeps the last one
        for (THeader* h : figures) {
            // New blocks are numbered after the highest one, leaving out 100 to 4999: after 7
            // comes 8, after 99 comes 5000, then 5001. The highest number is moved along so that
            // no number is given twice.
            int32_t no = highest + 1;
            if (no >= 100 && no < 5000)
                no = 5000;
            highest = no;
            const auto* f = static_cast<const TSFigShapes*>(h->lpData);
            TDiskSetBlock d{};
            d.nBlock = no;
            CopyName(d.szName, 256, f->Name().view().data(), f->Name().view().size());
            // The low four bits of the figure's flags become the block's SXF state, which
            // GatherSFigShapes looks for in the same place; 6 gives 0x60000000, a sheet block.
            d.nStateFlg = uint32_t(f->Flg() & 0xF) << 28;
            d.SFigParam = {0, 0, 0, 1.0, 1.0};
            // The new block is reached through lpCurBlock, so its number is compared to make sure
            // that the call really made this block current and that no other block gets its chain
            // replaced below.
            if (!brelAddBlockEx_mem(&plot, &d) || !plot.lpCurBlock || plot.lpCurBlock->nBlock != no)
                throw EKelError("ブロックを追加できません");
            TBlock* nb = plot.lpCurBlock;
            // Unlink the figure from its block and make it the new block's.
            THeader* prev = nullptr;
            for (THeader* x = b->lpTop; x && x != h; x = x->lpNext)
                prev = x;
            (prev ? prev->lpNext : b->lpTop) = h->lpNext;
            if (b->lpLast == h)
                b->lpLast = prev;
            if (b->lpCurrent == h)
                b->lpCurrent = prev;
            h->lpNext = nullptr;
            h->lpParent = nb;
            nb->lpTop = nb->lpLast = nb->lpCurrent = h;
            NoteChainEdit();
        }
    }
    plot.lpCurBlock = current;
}

bool GetOrgSxfInfo(const THeader* h, int32_t& kind, int32_t& id) noexcept {
    // Figures that did not come from a composite figure give false, and the two outputs are then
    // left as the caller had them.
    if (!h || !h->OrgSxfShape)
        return false;
    kind = h->OrgSxfShape->FType;
    id = h->OrgSxfID;
    return true;
}

void RemoveSxfExpansion(TPlotCtl& plot) {
    // First every figure list of the stored shapes, so that no list keeps a
    // figure freed below.
    for (TBlock* b = plot.lpTopBlock; b; b = b->lpNext)
        for (THeader* h = b->lpTop; h; h = h->lpNext) {
            // Two kinds of figures lead to the lists: the stored composite figures through their
            // own shapes, and the expanded figures through the shape they came from. Both ways are
            // followed, so that a shape reachable by just one of them is cleared too.
            if (h->nType == BREL_SFIGSHAPES && h->lpData) {
                const auto* f = static_cast<const TSFigShapes*>(h->lpData);
                for (int32_t i = 0; i < f->Count(); ++i)
                    if (TSFigShape* s = f->GetItems(i); s->SxfHeaderList)
                        s->SxfHeaderList->clear();
            } else if (h->OrgSxfShape && h->OrgSxfShape->SxfHeaderList)
                h->OrgSxfShape->SxfHeaderList->clear();
        }
    // The second pass builds each chain anew from the figures that stay, in their old order. The
    // next figure is read before the current one is freed, and the link of each kept figure is cut
    // so that the last one ends the chain.
    for (TBlock* b = plot.lpTopBlock; b; b = b->lpNext) {
        THeader* first = nullptr;
        THeader* last = nullptr;
        THeader* h = b->lpTop;
        while (h) {
            THeader* next = h->lpNext;
            if (h->OrgSxfShape) {
                FreeHeader(h);
            } else {
                h->lpNext = nullptr;
                (last ? last->lpNext : first) = h;
                last = h;
            }
            h = next;
        }
        b->lpTop = first;
        b->lpLast = last;
        b->lpCurrent = last;
    }
    NoteChainEdit();
}

// ---------------------------------------------------------------------------
// Writing records.

namespace {

void WriteLegacyBlock(TStream& S, const TDiskSetBlock& d, int setting) {
    // The buffer is cleared to its full size and filled by PutLegacyBlock, then 100 bytes are
    // written for setting 0 and 372 for setting 1. The bytes behind the last field therefore go
    // out as zeros.
    uint8_t b[372] = {};
    PutLegacyBlock(b, setting == 0, d);
    S.WriteBuffer(b, setting == 0 ? 100 : 372);
}

void WriteLegacyLayer(TStream& S, const TSetLayer& l, int setting) {
    if (setting == 0) {
        uint8_t b[48] = {};
        Put<int32_t>(b, 0, l.nNo);
        CopyName(reinterpret_cast<char*>(b + 4), 32, l.szName, 259);
        Put<int32_t>(b, 36, l.nColor);
        Put<int32_t>(b, 40, l.nLineNo);
        Put<int32_t>(b, 44, l.bVisible);
        S.WriteBuffer(b, 48);
    } else {
        uint8_t b[276];
        // The record is copied whole and its name then written again through CopyName, so that
        // leftovers behind the closing zero of the name do not get into the file.
        std::memcpy(b, &l, 276);
        CopyName(reinterpret_cast<char*>(b + 4), 259, l.szName, 259);
        S.WriteBuffer(b, 276);
    }
}

void WriteLegacyLine(TStream& S, const TSetLine& l) {
    uint8_t b[68] = {};
    Put<int32_t>(b, 0, l.nNo);
    CopyName(reinterpret_cast<char*>(b + 4), 32, l.szName, 32);
    // The count of pattern lengths is brought back to a pattern kind, the reverse of LegacyLine:
    // fewer than 2 give 0, then 1 for up to 3, 2 for up to 5, and 3 from 6 on.
    const int kind = l.PtnCnt < 2 ? 0 : l.PtnCnt < 4 ? 1 : l.PtnCnt < 6 ? 2 : 3;
    int32_t style = kind;
    double weight = 0;
    if (l.LWMode & 0x100) {
        style |= 0x100;
        weight = l.LineWeight;
    }
    // The old record does not know bit 0x400. Its weight is divided by ten and stored under bit
    // 0x100, so a weight of 30 goes out as 3. A weight that ends below 1 is raised to 1 further
    // down.
    if (l.LWMode & 0x400) {
        style |= 0x100;
        weight = l.LineWeight / 10;
    }
    if (l.LWMode & 0x200)
        style |= 0x200;
    if (weight <= 1.0)
        weight = 1.0;
    Put<int32_t>(b, 36, style);
    Put<float>(b, 44, float(weight));
    Put<float>(b, 48, float(l.PtnLen[0]));
    Put<float>(b, 52, float(l.PtnLen[1]));
    Put<float>(b, 56, float(l.PtnLen[2]));
    S.WriteBuffer(b, 68);
}

void WriteLegacyView(TStream& S, const TSetViewAngle& v) {
    uint8_t b[156] = {};
    Put<int32_t>(b, 0, v.nNo);
    CopyName(reinterpret_cast<char*>(b + 4), 80, v.AngleName, 80);
    // Paper sizes are whole numbers in the old record and lose their fraction: 297.6 is stored as
    // 297. The origin, offset and angle keep their full precision.
    const double paper[6] = {v.PaperSize.nHeight, v.PaperSize.nWidth, v.PaperSize.nTop,
                             v.PaperSize.nBottom, v.PaperSize.nLeft,  v.PaperSize.nRight};
    for (int i = 0; i < 6; ++i)
        Put<int32_t>(b, 84 + 4 * i, TruncI32(paper[i]));
    Put<int32_t>(b, 108, v.PaperSize.nDirect);
    Put<int32_t>(b, 112, v.nScale);
    const double d[5] = {v.dOrgX, v.dOrgY, v.dX, v.dY, v.dAngle};
    for (int i = 0; i < 5; ++i)
        Put<double>(b, 116 + 8 * i, d[i]);
    S.WriteBuffer(b, 156);
}

void WriteLegacyArrow(TStream& S, const TSetArrow& a) {
    uint8_t b[12] = {};
    Put<int32_t>(b, 0, a.nNo);
    b[4] = a.Arrow.nPtn;
    b[5] = a.Arrow.lFlg;
    Put<uint16_t>(b, 6, Word100(a.Arrow.FdWidth));
    Put<uint16_t>(b, 8, Word100(a.Arrow.FdDist));
    Put<uint16_t>(b, 10, Word100(a.Arrow.FdAngle));
    S.WriteBuffer(b, 12);
}

void WriteLegacyRoute(TStream& S, const TBrelRoute& r) {
    uint8_t b[140] = {};
    std::memcpy(b, &r, 124);
    // The order of these writes is part of the format: the railroad fields below lie over bytes
    // that nReserved and dD cover as well, so they must go last to arrive whole. The legacy branch
    // of ReadRoute reads them at the same offsets.
    Put<int32_t>(b, 124, r.nReserved);
    Put<double>(b, 128, r.dD);
    b[124] = r.bRailroad;
    Put<uint16_t>(b, 125, Word100(r.dArWidth));
    Put<uint16_t>(b, 127, Word100(r.dArAngle));
    Put<uint16_t>(b, 129, Word100(r.dArInterval));
    b[131] = r.ArrMode;
    Put<int16_t>(b, 132, int16_t(r.nBaseKNo));
    S.WriteBuffer(b, 140);
}

void WriteLegacyRouteDim(TStream& S, const TRouteDim& r) {
    // A missing string counts as an empty one. The lengths are checked because they are stored as
    // signed 32-bit numbers, the first one with 33 added.
    const size_t n1 = r.szStr1 ? std::strlen(r.szStr1) : 0, n2 = r.szStr2 ? std::strlen(r.szStr2) : 0;
    if (n1 + 33 > 0x7FFFFFFF || n2 > 0x7FFFFFFF)
        throw EWriteError("文字列が長すぎます");
    uint8_t b[76] = {};
    Put<int32_t>(b, 0, r.nKno);
    Put<double>(b, 4, r.dSta);
    Put<int16_t>(b, 12, int16_t(r.nAttr2[0]));
    Put<int16_t>(b, 14, int16_t(r.nAttr2[1]));
    const double d[6] = {r.dX, r.dY, r.dLen, r.dD, r.dAngle, r.dSc};
    for (int i = 0; i < 6; ++i)
        Put<double>(b, 16 + 8 * i, d[i]);
    Put<int32_t>(b, 64, r.ssFlg);
    Put<int32_t>(b, 68, int32_t(n1 + 33));
    Put<int32_t>(b, 72, int32_t(n2));
    S.WriteBuffer(b, 76);
    // One byte more than the stored length is written, as ReadRouteDim expects. The cleared buffer
    // supplies the zero after the text and the gaps between the settings, which start right behind
    // that zero.
    std::vector<uint8_t> t1(n1 + 34, 0);
    if (n1)
        std::memcpy(t1.data(), r.szStr1, n1);
    uint8_t* rr = t1.data() + n1 + 1;
    rr[0] = r.RRInfo.bRailroad;
    rr[1] = r.RRInfo.nArrowType;
    rr[2] = r.RRInfo.ArrMode;
    Put<uint16_t>(rr, 4, Word100(r.RRInfo.FdArWidth));
    Put<uint16_t>(rr, 6, Word100(r.RRInfo.FdArAngle));
    Put<uint16_t>(rr, 8, Word100(r.RRInfo.FdArInterval));
    rr[10] = r.RRInfo.HataTxtMode;
    S.WriteBuffer(t1.data(), int64_t(t1.size()));
    std::vector<uint8_t> t2(n2 + 1, 0);
    if (n2)
        std::memcpy(t2.data(), r.szStr2, n2);
    S.WriteBuffer(t2.data(), int64_t(t2.size()));
}

void WriteHeld(TStream& S, const THeldBody* held) {
    // Held bodies are framed under every setting, because ReadHeld reads a frame in every version.
    // A null or empty body gives a frame of length 0, which still keeps the records in step.
    WriteFrame(S, [&](TStream& W) {
        if (held && held->Size)
            W.WriteBuffer(held->Data(), held->Size);
    });
}

// A 2D route line: the current record, or the older layouts' 108 bytes.
void WriteOrvLine2R(TStream& S, const void* d1) {
    auto* o = static_cast<const TOrvLine2R*>(d1);
    WritePart(
        S, [&](TStream& W) { o->WriteStm(W); },
        [&](TStream& W) {
            uint8_t b[108] = {};
            std::memcpy(b, o, 100);
            W.WriteBuffer(b, 108);
        });
}

// A point cloud: its count and its points; false for a negative count.
bool WritePointCloud(TStream& S, const void* d1, const void* d2) {
    const int32_t n = *static_cast<const int32_t*>(d1);
    if (n < 0)
        return false;
    auto* pts = static_cast<const TPointXColor*>(d2);
    WritePart(S, [&](TStream& W) {
        W.WriteBuffer(&n, 4);
        for (int32_t i = 0; i < n; ++i)
            pts[i].WriteStm(W);
    });
    return true;
}

// A polyline, polygon or NURBS curve: its head and its points; false for a
// negative count.
bool WritePolyFigure(TStream& S, uint32_t type, const void* d1, const void* d2) {
    // The count is the last field of the head: at offset 12 of 16 bytes for a NURBS curve, and the
    // whole 4 bytes for the other two. Each point takes 24 bytes, so a polyline of 3 points has a
    // body of 76.
    const size_t headSize = type == BREL_NURBS ? 16 : 4;
    const int32_t n = Get<int32_t>(static_cast<const uint8_t*>(d1), headSize - 4);
    if (n < 0)
        return false;
    WritePart(S, [&](TStream& W) {
        W.WriteBuffer(d1, int64_t(headSize));
        if (n)
            W.WriteBuffer(d2, int64_t(n) * 24);
    });
    return true;
}

// A text: its record and its string with the zero; false for a length the
// string does not have.
bool WriteTextBody(TStream& S, const void* d1, const void* d2) {
    // The length at offset 52 may be greater than the text up to its first zero, since
    // brelMakeTextEmbedData puts further data behind it. What is required is a zero within the
    // length plus one bytes that are written.
    const int16_t len = Get<int16_t>(static_cast<const uint8_t*>(d1), 52);
    if (len < 0 || strnlen(static_cast<const char*>(d2), size_t(len) + 1) > size_t(len))
        return false;
    WritePart(S, [&](TStream& W) {
        W.WriteBuffer(d1, 64);
        W.WriteBuffer(d2, int64_t(len) + 1);
    });
    return true;
}

// A line dimension: its record and its text; false for a negative length.
bool WriteLineDim(TStream& S, const void* d1, const void* d2) {
    // The length of the text is the last field of the 108-byte record. One byte more is written
    // for the closing zero, so the caller's buffer must hold that many.
    const int32_t len = Get<int32_t>(static_cast<const uint8_t*>(d1), 104);
    if (len < 0)
        return false;
    WritePart(S, [&](TStream& W) {
        W.WriteBuffer(d1, 108);
        W.WriteBuffer(d2, int64_t(len) + 1);
    });
    return true;
}

// A parallel dimension: its record and its four texts; false for a negative
// length.
bool WriteParaDim(TStream& S, const void* d1, const void* d2) {
    // The four lengths stand at 144 to 156, and each text is followed by its zero: lengths of 2,
    // 0, 0 and 3 make 9 bytes. The 64-bit sum cannot overflow on four 32-bit lengths.
    int64_t total = 0;
    for (int i = 0; i < 4; ++i) {
        const int32_t l = Get<int32_t>(static_cast<const uint8_t*>(d1), 144 + 4 * i);
        if (l < 0)
            return false;
        total += int64_t(l) + 1;
    }
    WritePart(S, [&](TStream& W) {
        W.WriteBuffer(d1, 160);
        W.WriteBuffer(d2, total);
    });
    return true;
}

// The body of a record from the caller's buffers; false for a record the
// chosen version cannot hold.
bool WriteBody(TStream& S, uint32_t type, const void* d1, const void* d2, int setting) {
    // For kinds whose layout never changed: the same record is written with or without a length
    // before it. The result of the whole function matters to brelPlotDataWriteStm, which takes the
    // record's header back out of the stream when it is false.
    auto rec = [&](auto* typed) { WritePart(S, [&](TStream& W) { typed->WriteStm(W); }); };
    // Current record for 3.x, the older layout's writer for 1.30 and 2.02.
    auto recOr = [&](auto* typed, auto legacy) {
        WritePart(
            S, [&](TStream& W) { typed->WriteStm(W); }, [&](TStream& W) { legacy(W, *typed); });
    };
    switch (type) {
    case BREL_POINT:
    case BREL_POINTZ:
        rec(static_cast<const TPointX*>(d1));
        return true;
    case BREL_LINE:
        rec(static_cast<const TLine*>(d1));
        return true;
    case BREL_TYUPOINT:
        WritePart(S, [&](TStream& W) { W.WriteBuffer(d1, 32); });
        return true;
    case BREL_LINE2:
        rec(static_cast<const TBrelLine2*>(d1));
        return true;
    case BREL_LINEOFFSET:
        rec(static_cast<const TBrelLineOffset*>(d1));
        return true;
    case BREL_RECT:
        rec(static_cast<const TRectX*>(d1));
        return true;
    case BREL_CIRCLE:
        rec(static_cast<const TCircle*>(d1));
        return true;
    case BREL_ELLIPSE:
        rec(static_cast<const TEllipse*>(d1));
        return true;
    case BREL_SXFTEXT:
        WritePart(S, [&](TStream& W) { W.WriteBuffer(d1, 336); });
        return true;
    case BREL_AXISLINE:
        rec(static_cast<const TBrelAxisLine*>(d1));
        return true;
    case BREL_DANMEN:
        rec(static_cast<const TBrelDanmen*>(d1));
        return true;
    case BREL_POLYLINE2:
        rec(static_cast<const TPolyline2*>(d1));
        return true;
    case BREL_HATCHSOLID:
        rec(static_cast<const THatchSolid*>(d1));
        return true;
    case BREL_ORVLINE2R:
        WriteOrvLine2R(S, d1);
        return true;
    case BREL_ROUTE:
        recOr(static_cast<const TBrelRoute*>(d1), WriteLegacyRoute);
        return true;
    case BREL_ROUTEDIM:
        recOr(static_cast<const TRouteDim*>(d1), WriteLegacyRouteDim);
        return true;
    case BREL_POINTCLOUD:
        return WritePointCloud(S, d1, d2);
    case BREL_POLYLINE:
    case BREL_POLYGON:
    case BREL_NURBS:
        return WritePolyFigure(S, type, d1, d2);
    case BREL_TEXT:
        return WriteTextBody(S, d1, d2);
    case BREL_LINEDIM:
        return WriteLineDim(S, d1, d2);
    case BREL_PARADIM:
        return WriteParaDim(S, d1, d2);
    case BREL_DIBDATA:
        WriteHeld(S, static_cast<const THeldBody*>(d1));
        return true;
    case BREL_SFIGSHAPES:
        WriteFrame(S, [&](TStream& W) {
            if (d1)
                static_cast<const TSFigShapes*>(d1)->SaveToStream(W);
        });
        return true;
    case BREL_LUXDATA: {
        // The mesh object arrives through a const pointer and the procedure takes it without
        // const, hence the cast. The procedures are present here, because Refused has already
        // turned the record away when they are not.
        auto* lux = static_cast<TLuxFile*>(const_cast<void*>(d1));
        const TLuxProcs* procs = LuxProcs();
        WriteFrame(S, [&](TStream& W) { procs->SaveToStream(*lux, W); });
        return true;
    }
    case BREL_INSERTFILE: {
        auto* obj = static_cast<const TBrelInsertFile*>(d1);
        WriteFrame(S, [&](TStream& W) { obj->SaveToStream(W); });
        return true;
    }
    case BREL_SET_POINT:
        rec(static_cast<const TSetPoint*>(d1));
        return true;
    case BREL_SET_TEXT:
        rec(static_cast<const TSetText*>(d1));
        return true;
    case BREL_SET_HATA:
        rec(static_cast<const TSetHata*>(d1));
        return true;
    case BREL_SET_DAN:
        rec(static_cast<const TSetDan*>(d1));
        return true;
    case BREL_SET_DSTYLE:
        rec(static_cast<const TSetDStyle*>(d1));
        return true;
    case BREL_PAPERLINE:
        rec(static_cast<const TPaperLine*>(d1));
        return true;
    case BREL_SET_NO:
        WritePart(S, [&](TStream& W) { W.WriteBuffer(d1, 36); });
        return true;
    case BREL_SET_LINE: {
        auto* l = static_cast<const TSetLine*>(d1);
        // Setting 1 already uses the current line record, unframed, so just setting 0 needs the
        // older form; ReadSetLine draws the same border between version 1 and version 2.
        if (setting == 0)
            WriteLegacyLine(S, *l);
        else
            rec(l);
        return true;
    }
    case BREL_SET_VIEW:
        recOr(static_cast<const TSetViewAngle*>(d1), WriteLegacyView);
        return true;
    case BREL_SET_ARROW:
        recOr(static_cast<const TSetArrow*>(d1), WriteLegacyArrow);
        return true;
    case BREL_SET_LAYER:
        recOr(static_cast<const TSetLayer*>(d1),
              [&](TStream& W, const TSetLayer& x) { WriteLegacyLayer(W, x, setting); });
        return true;
    case BREL_SET_BLOCK:
        recOr(static_cast<const TDiskSetBlock*>(d1),
              [&](TStream& W, const TDiskSetBlock& x) { WriteLegacyBlock(W, x, setting); });
        return true;
    case BREL_SET_ROUTE: {
        auto* r = static_cast<const TSetRoute*>(d1);
        WritePart(
            S, [&](TStream& W) { TSetRouteHelper::WriteStm(*r, W); },
            [&](TStream& W) { WriteLegacyRouteEntry(*r, W); });
        return true;
    }
    default:
        return false;
    }
}

// Set when a record failed with an input/output error (not a refusal).
bool gWriteFailed = false;
// Set when a record failed because memory ran out: the save raises that.
bool gMemoryRanOut = false;
// The same for the last record written.
bool gLastWriteFailed = false;

bool Refused(uint32_t type, int setting) {
    // A refusal is no failure: the record is left out and the save goes on. It is decided before
    // the header of the record is written, so nothing has to be taken back.
    if (setting == 0 && (type == BREL_ELLIPSE || type == BREL_SXFTEXT || type == BREL_HATCHSOLID ||
                         type == BREL_SFIGSHAPES || type == BREL_INSERTFILE))
        return true;
    // Mesh content is written by the mesh object's procedures.
    if (type == BREL_LUXDATA && !LuxProcs())
        return true;
    // Records that older files could not skip.
    if (setting != 2 && type == BREL_TYUPOINT)
        return true;
    return false;
}

bool HasBody(uint32_t type) {
    // The kinds listed have a header and nothing after it. Codes without a reader have no body
    // either, except BREL_TYUPOINT, which can be written although no reader is registered for it.
    switch (type) {
    case BREL_POINTCLOUD_DIV:
    case BREL_POLYLINE_DIV:
    case BREL_DIBFILE:
        return false;
    default:
        return GetRecordReader(type) != nullptr || type == BREL_TYUPOINT;
    }
}

} // namespace

namespace {

// The shape flags of the figures a save of the drawing writes under the
// file-version setting (the save passes over figures without a layer or a
// kind the version cannot hold), so that the header of the file tells what
// the file holds and a load of it writes the same header again.
uint8_t SavedShapeFlags(TPlotCtl& p) {
    const int setting = WriteSetting();
    uint8_t flags = 0;
    for (TBlock* b = p.lpTopBlock; b; b = b->lpNext)
        for (THeader* h = b->lpTop; h; h = h->lpNext) {
            const uint32_t type = h->nType;
            // These tests follow the choices SaveCore and brelMemDataWriteStm make when they
            // write. A change to what a save leaves out has to be made here as well, or the header
            // would announce figures that the file does not hold.
            if (type == 0 || !brelExistHeader(&p, h) || h->OrgSxfShape || Refused(type, setting) ||
                (!GetRecordReader(type) && type != BREL_TYUPOINT) || (HasBody(type) && !h->lpData))
                continue;
            // A point cloud with no point present is not written, so it must not set a flag.
            if (type == BREL_POINTCLOUD && !static_cast<const TBrelPointCloud*>(h->lpData)->AnyPresent())
                continue;
            flags |= FigureShapeFlags(*h); // a type other than 0 here
            if (flags == 7)
                return flags;
        }
    return flags;
}

} // namespace

// Installed once, before drawings are read or written.
void SetLuxProcs(const TLuxProcs& Procs) {
    // The procedures are copied into a static record, so the caller's own may go out of scope.
    // Readers get the address of that copy, and installing again replaces its content in place.
    static TLuxProcs stored;
    stored = Procs;
    gLuxProcs.store(&stored);
}

const TLuxProcs* InstalledLuxProcs() {
    // Stricter than LuxProcs: the file and clearing procedures must be there too. Code that deals
    // with the side file asks this one, code that only moves mesh records through streams asks the
    // other.
    const TLuxProcs* procs = LuxProcs();
    return procs && procs->LoadFromFile && procs->Clear && procs->EmptyData ? procs : nullptr;
}

} // namespace kel

using namespace kel;

// ---------------------------------------------------------------------------
// Record writer exports.

bool brelPlotDataWriteStm(TStream& S, const TDiskHeader* head, const void* lpData1, const void* lpData2) {
    // The flag is reset for each record. After a false result, LastRecordWriteFailed tells an
    // input/output error or lack of memory from a record that was merely refused.
    gLastWriteFailed = false;
    if (!head)
        return false;
    const uint32_t type = uint32_t(head->nType);
    // Each figure of the expansion comes back through this function as a record of its own. A
    // polyline is split into the address of its count and its points, the two buffers that
    // WritePolyFigure expects.
    if (type == BREL_SYULINE) {
        // The request is not stored: the figures it expands to are.
        if (lpData1)
            EnumSyuLine(*head, *static_cast<const TSyuLineRequest*>(lpData1),
                        [&](const TDiskHeader& h, void* d1, void* d2) {
                            if (h.nType == int32_t(BREL_POLYLINE))
                                brelPlotDataWriteStm(S, &h, &static_cast<TPolyLine*>(d1)->nN, d2);
                            else
                                brelPlotDataWriteStm(S, &h, d1, nullptr);
                        });
        return false;
    }
    const int setting = WriteSetting();
    if (Refused(type, setting))
        return false;
    const bool body = HasBody(type);
    // A body-carrying kind needs its buffer; unknown kinds are refused, as a
    // header without a body would desynchronise any reader.
    if (!GetRecordReader(type) && type != BREL_TYUPOINT)
        return false;
    if (body && !lpData1)
        return false;
    // The start is kept for taking back a record whose body turns out not to be writable after its
    // header has gone out.
    const int64_t start = S.Position();
    try {
        if (setting == 2) {
            // The framed header block: its length and the eight fields.
            int32_t f[9] = {32,           head->nType,   head->nBlock,   head->nLayer,  head->nAttr,
                            head->nColor, head->nAllowZ, head->nGroupNo, head->nSurface};
            S.WriteBuffer(f, sizeof f);
        } else
            head->WriteStmV200(S);
        MarkFigureWritten(S, type);
        if (body && !WriteBody(S, type, lpData1, lpData2, setting)) {
            // Cutting the stream at the start removes the header that is already written; a header
            // without its body would make readers take the next record for the body. Since
            // everything behind the start goes, records have to be written at the end of the
            // stream.
            S.SetPosition(start);
            S.SetSize(start);
            return false;
        }
    } catch (const std::bad_alloc&) {
        // Running out of memory is caught ahead of the general case, of which it is a special
        // form, and noted by itself so that SaveCore can raise it again as what it was. No box is
        // shown for it.
        gWriteFailed = true;
        gLastWriteFailed = true;
        gMemoryRanOut = true;
        return false;
    } catch (const std::exception&) {
        gWriteFailed = true;
        gLastWriteFailed = true;
        ShowErrorMessageA(AnsiString("File I/O ERROR"));
        return false;
    }
    return true;
}

bool kel::LastRecordWriteFailed() noexcept {
    return gLastWriteFailed;
}

bool brelMemDataWriteStm(TStream& S, std::int32_t blockNo, THeader* h) {
    if (!h)
        return false;
    try {
        TDiskHeader disk;
        // The number of the block comes from the caller and goes into the stored header, so a
        // figure can be written under another block than the one it hangs in.
        h->AssignToDisk(disk, blockNo);
        TByteDynArray head, data;
        switch (h->nType) {
        case BREL_POINTCLOUD: {
            auto* pc = static_cast<TBrelPointCloud*>(h->lpData);
            // An empty cloud counts as written, though no record goes out. SavedShapeFlags leaves
            // such a cloud out by the same test.
            if (!pc || !pc->AnyPresent())
                return true;
            pc->MakeWriteData(head, data);
            return brelPlotDataWriteStm(S, &disk, head.data(), data.data());
        }
        case BREL_POLYLINE:
        case BREL_POLYGON: {
            // The count and the points straight from the record (a polygon's
            // closing point is not part of its count).
            auto* pl = static_cast<TPolyLine*>(h->lpData);
            if (!pl)
                return false;
            // A polyline without a point array, or with a negative count, is stored with 0 points,
            // so the writer does not follow a null pointer.
            const int32_t n = pl->lpPoint ? std::max(pl->nN, 0) : 0;
            return brelPlotDataWriteStm(S, &disk, &n, pl->lpPoint);
        }
        case BREL_NURBS:
            static_cast<TBrelNurbs*>(h->lpData)->MakeWriteData(head, data);
            return brelPlotDataWriteStm(S, &disk, head.data(), data.data());
        case BREL_TEXT:
            static_cast<TText*>(h->lpData)->MakeWriteData(head, data);
            return brelPlotDataWriteStm(S, &disk, head.data(), data.data());
        case BREL_LINEDIM:
            static_cast<TBrelLineDim*>(h->lpData)->MakeWriteData(head, data);
            return brelPlotDataWriteStm(S, &disk, head.data(), data.data());
        case BREL_PARADIM:
            static_cast<TBrelParaDim*>(h->lpData)->MakeWriteData(head, data);
            return brelPlotDataWriteStm(S, &disk, head.data(), data.data());
        case BREL_ROUTE: {
            auto* r = static_cast<TBrelRoute*>(h->lpData);
            // A route with sub-figures of its own is stored as those figures, the ones marked
            // bPlot, and not as a route. The call stands before "&& ok", so a failure of one does
            // not keep the rest from being written.
            if (r && r->HasSubFigures()) {
                bool ok = true;
                for (THeader* sub = h->lpSubHeader; sub; sub = sub->lpNext)
                    if (sub->bPlot)
                        ok = brelMemDataWriteStm(S, blockNo, sub) && ok;
                return ok;
            }
            return brelPlotDataWriteStm(S, &disk, r, nullptr);
        }
        case BREL_DIBDATA:
            return brelPlotDataWriteStm(S, &disk, FigureHeldBody(*h), nullptr);
        case BREL_POINTCLOUD_DIV:
        case BREL_POLYLINE_DIV:
        case BREL_DIBFILE:
        case BREL_LUXDATA:
            // These kinds live in memory, or, like the mesh, are written by SaveCore itself. They
            // count as done so that the save does not report them as lost.
            return true;
        default:
            // Table codes are written from the drawing's tables, not from figures, and a figure
            // without data has nothing to store. Both count as success.
            if (IsTableCode(h->nType) || !h->lpData)
                return true;
            return brelPlotDataWriteStm(S, &disk, h->lpData, nullptr);
        }
    } catch (const std::bad_alloc&) {
        gMemoryRanOut = true;
        return false;
    } catch (...) {
        return false;
    }
}

bool brelWriteStmDovHeader(TStream& S, const char* title, TPlotCtl* plot) {
    try {
        uint8_t buf[kDovHeaderSize];
        BuildDovHeader(buf, title, plot);
        const int64_t pos = S.Position();
        S.WriteBuffer(buf, kDovHeaderSize);
        // The entry takes over the flags the header already has and the place where it stands, so
        // that figures written later can add a missing bit. Assigning also replaces an entry left
        // by an earlier header on the same stream.
        Registry()[&S] = TDwaDovProcessedInfo{(buf[16] & 1) != 0, (buf[16] & 2) != 0, pos};
        // The 3.x form has a frame behind the header, written empty here. ReadDovHeader skips it,
        // so leaving it out would make the reader swallow the first record.
        if (WriteSetting() == 2)
            WriteFrame(S, [](TStream&) {});
        return true;
    } catch (const std::bad_alloc&) {
        gMemoryRanOut = true;
        return false;
    } catch (...) {
        return false;
    }
}

void brelEndWriteStm(TStream& S) {
    // Erasing a stream that has no entry does nothing, so this can be called after writing records
    // alone or after a header that failed.
    Registry().erase(&S);
}

// ---------------------------------------------------------------------------
// Save.

namespace {

#define KEL_WRITE_TABLE(S, code, p, Field, from, ok)                                                         \
    for (int i_ = (from); i_ < int(sizeof((p).Field) / sizeof((p).Field[0])); ++i_)                          \
        if (IsTableRecord((p).Field[i_])) {                                                                  \
            TDiskHeader h_;                                                                                  \
            h_.nType = int32_t(code);                                                                        \
            ok = brelPlotDataWriteStm(S, &h_, (p).Field[i_], nullptr) && ok;                                 \
        }

void SaveCore(TStream& S, TPlotCtl& p, TLuxFile* lux, bool& recordsOk) {
    // The mesh object is attached for the length of the save. The guard below takes it off again
    // on each way out, drops the stream's registry entry and clears the current block and figures
    // that the walk over the drawing has set.
    p.SetLuxTemp(lux);
    struct Detach {
        TPlotCtl& p;
        TStream& S;
        ~Detach() {
            p.SetLuxTemp(nullptr);
            brelEndWriteStm(S);
            p.lpCurBlock = nullptr;
            for (TBlock* b = p.lpTopBlock; b; b = b->lpNext)
                b->lpCurrent = nullptr;
        }
    } detach{p, S};
    // Composite figures see the drawing while they are written, so that
    // shapes on layers the drawing does not define are left out: each
    // given it as the walk writing the figures reaches it (a composite
    // figure's shapes are its own, no other figure writes them), until the
    // save ends.
    struct RefComposites {
        TPlotCtl& p;
        std::vector<TSFigShapes*> figures;
        // The figures are remembered as they are given the drawing, so the destructor can take the
        // pointer back from exactly those, also when the save breaks off in the middle.
        void Take(const THeader& h) {
            if (h.nType == BREL_SFIGSHAPES && h.lpData) {
                figures.push_back(static_cast<TSFigShapes*>(h.lpData));
                figures.back()->SetRefPlotCtl(&p);
            }
        }
        ~RefComposites() {
            for (TSFigShapes* f : figures)
                f->SetRefPlotCtl(nullptr);
        }
    } refComposites{p, {}};
    // A save nested in another (an embedded drawing) keeps the outer save's
    // record of failures: its own failure reaches the outer one as an error.
    struct KeepOuterFailure {
        // The two flags are globals, and the inner save clears them for itself. On its way out the
        // outer write failure is put back as it was, while lack of memory stays set if either save
        // met it.
        bool outer = gWriteFailed, outerMemory = gMemoryRanOut;
        ~KeepOuterFailure() {
            gWriteFailed = outer;
            gMemoryRanOut = outerMemory || gMemoryRanOut;
        }
    } keep;
    gWriteFailed = false;
    gMemoryRanOut = false;
    char title[80];
    CopyName(title, 80, p.lpTitle, 80);
    if (!brelWriteStmDovHeader(S, title, &p)) {
        if (gMemoryRanOut)
            throw std::bad_alloc();
        throw EWriteError("ヘッダーを書き込めません");
    }
    bool ok = true;
    // The views start at slot 1, because slot 0 only points to the current view, which has a slot
    // of its own; starting at 0 would store that view twice.
    KEL_WRITE_TABLE(S, BREL_SET_VIEW, p, lpViewAngle, 1, ok)
    // The attached mesh object's content; without one no record is written
    // (an empty one would replace the side file's data).
    if (lux && LuxProcs()) {
        TDiskHeader h;
        h.nType = int32_t(BREL_LUXDATA);
        ok = brelPlotDataWriteStm(S, &h, lux, nullptr) && ok;
    }
    // All blocks go out before the first figure, since a load stops at a figure whose block it
    // does not know. Reading the file in this order also rebuilds the chain of blocks in the same
    // order.
    for (TBlock* b = p.lpTopBlock; b; b = b->lpNext) {
        const TDiskSetBlock d = DiskBlockOf(*b);
        TDiskHeader h;
        h.nType = int32_t(BREL_SET_BLOCK);
        ok = brelPlotDataWriteStm(S, &h, &d, nullptr) && ok;
    }
    KEL_WRITE_TABLE(S, BREL_SET_LAYER, p, lpLayer, 0, ok)
    KEL_WRITE_TABLE(S, BREL_SET_POINT, p, lpPoint, 0, ok)
    KEL_WRITE_TABLE(S, BREL_SET_TEXT, p, lpText, 0, ok)
    KEL_WRITE_TABLE(S, BREL_SET_LINE, p, lpLine, 0, ok)
    KEL_WRITE_TABLE(S, BREL_SET_ARROW, p, lpArrow, 0, ok)
    KEL_WRITE_TABLE(S, BREL_SET_DSTYLE, p, lpDStyle, 0, ok)
    KEL_WRITE_TABLE(S, BREL_SET_HATA, p, lpHataInfo, 0, ok)
    KEL_WRITE_TABLE(S, BREL_SET_DAN, p, lpDanInfo, 0, ok)
    KEL_WRITE_TABLE(S, BREL_SET_ROUTE, p, lpRoute, 0, ok) {
        TDiskHeader h;
        h.nType = int32_t(BREL_PAPERLINE);
        ok = brelPlotDataWriteStm(S, &h, &p.PaperLine, nullptr) && ok;
    }
    // Mesh content carried from the load when no mesh object takes part
    // (held in the 3.x form only).
    if (!lux && WriteSetting() == 2) {
        // These records are put together by hand and not through brelPlotDataWriteStm, which
        // refuses mesh records when no mesh procedures are installed. The header is the same
        // 36-byte block, a length of 32 and eight fields, with just the type set.
        for (const auto& body : CarriedMeshOf(&p)) {
            const int32_t f[9] = {32, int32_t(BREL_LUXDATA), 0, 0, 0, 0, 0, 0, 0};
            S.WriteBuffer(f, sizeof f);
            WriteFrame(S, [&](TStream& W) {
                if (!body.empty())
                    W.WriteBuffer(body.data(), int64_t(body.size()));
            });
        }
    }
    for (TBlock* b = p.lpTopBlock; b; b = b->lpNext) {
        // The current block and figure follow the walk, so code called for a figure can tell from
        // the drawing where the save stands.
        p.lpCurBlock = b;
        for (THeader* h = b->lpTop; h; h = h->lpNext) {
            b->lpCurrent = h;
            refComposites.Take(*h);
            // Figures that came from a composite figure are left out, because the composite figure
            // itself is stored and a load expands it again; storing both would double them.
            // Figures that brelExistHeader turns down are passed over as well.
            if (!brelExistHeader(&p, h) || h->OrgSxfShape)
                continue;
            ok = brelMemDataWriteStm(S, b->nBlock, h) && ok;
        }
    }
    // A refused record merely clears this result and the save still succeeds. Lack of memory and
    // write errors are raised below, memory first, so that the caller learns the real cause.
    recordsOk = ok;
    // A record lost to an input/output error fails the whole save.
    if (gMemoryRanOut)
        throw std::bad_alloc();
    if (gWriteFailed)
        throw EWriteError("図形を書き込めません");
}

} // namespace

namespace kel {

void SaveDrawingToStream(TStream& S, TPlotCtl& plot, TLuxFile* lux) {
    // recordsOk takes the note of refused records and ends here: a drawing saved to an older
    // version without the kinds it cannot hold is a completed save. Failures come out as
    // exceptions.
    bool recordsOk = true;
    SaveCore(S, plot, lux, recordsOk);
}

} // namespace kel

bool brelSaveToStream(TStream& S, TPlotCtl* plot, TLuxFile* lux) {
    if (!plot)
        return false;
    // Every error becomes false here, while brelLoadFromStream lets the errors of the load through
    // to its caller and gives false for a missing drawing alone.
    try {
        SaveDrawingToStream(S, *plot, lux);
        return true;
    } catch (...) {
        return false;
    }
}

bool brelLoadFromStream(TPlotCtl* plot, TLuxFile* lux, TStream& S) {
    if (!plot)
        return false;
    TBrelReadSkipRec options;
    LoadDrawingStream(*plot, lux, S, options);
    return true;
}

KEL_EXPORT void brelSetExpandSFigPlacement(kel::TExpandSFigPlacement proc) {
    kel::SetExpandSFigPlacement(proc);
}

KEL_EXPORT kel::TExpandSFigPlacement brelGetExpandSFigPlacement() {
    return kel::GetExpandSFigPlacement();
}
