/*
 * Turns an alignment record into its byte image and back, for files, embedded streams, byte
 * vectors and deep copies. Every reading goes through TeskSYU_ReadStream_Core, which builds a new
 * record, fills it section by section in stream order and normalises it before handing it out;
 * every writing goes through TeskSYU_WriteStream. The two must change together, since neither the
 * rows nor the breaks carry any marker and only the counts in the head tell where a section ends.
 * Records are plain C memory owned by the caller and released with TeskSYU_Free.
 */
#include "engine/roaddata/AraFile.h"

#include "core/base/DebugOutput.h"
#include "core/base/TextHelpers.h"
#include "core/values/DebugMemo.h"
#include "core/values/TeskSyuExt.h"
#include "engine/roaddata/internal/RoadDataCommon.h"
#include "platform/sys/Codec.h"
#include "platform/win/FileSystem.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace kel {

using namespace roaddata;

namespace {

// Starts and ends with a zero byte, so it has to be written and compared by length, not as a C
// string.
constexpr uint8_t kHeader[8] = {0x00, 'A', 'R', 'A', '0', '7', '0', 0x00};
constexpr char kV50[8] = {'<', 'A', 'R', 'A', 'V', '5', '0', '>'};
constexpr char kV55[8] = {'<', 'A', 'R', 'A', 'V', '5', '5', '>'};

// Copies raw bytes in memory order, so T must be a plain value type.
template <class T> T Rd(TStream& S) {
    T v{};
    S.ReadBuffer(&v, sizeof(T));
    return v;
}
template <class T> void Wr(TStream& S, T v) {
    S.WriteBuffer(&v, sizeof(T));
}

uint8_t* Bytes(TTeskSYU& r) {
    return reinterpret_cast<uint8_t*>(&r);
}
const uint8_t* Bytes(const TTeskSYU& r) {
    return reinterpret_cast<const uint8_t*>(&r);
}

// The head on disk is the record's first 652 bytes with the three reference
// slots (8, 4 and 4 bytes on disk; 8 each in memory) left empty.
void ReadHead(TStream& S, TTeskSYU& r) {
    uint8_t buf[652];
    S.ReadBuffer(buf, sizeof(buf));
    // Disk bytes 219..226, 640..643 and 648..651 are skipped, so whatever an image holds there
    // never becomes a pointer; r keeps its own values, which are null in a record from
    // TeskSYU_New.
    std::memcpy(Bytes(r), buf, 219);
    std::memcpy(Bytes(r) + 227, buf + 227, 632 - 227);
    std::memcpy(Bytes(r) + 632, buf + 632, 8); // inputflg, nn
    // From here on the two layouts differ: the slot before bnn takes 4 bytes on disk but 8 in
    // memory, so bnn sits at 644 in the image and at 648 in the record.
    std::memcpy(Bytes(r) + 648, buf + 644, 4); // bnn
}

// The pieces cover the buffer without a gap: 219 + 8 + 405 + 8 + 4 + 4 + 4 = 652. Zeroing the
// reference slots keeps memory addresses out of the image, so equal contents give equal bytes.
void WriteHead(TStream& S, const TTeskSYU& r) {
    uint8_t buf[652];
    std::memcpy(buf, Bytes(r), 219); // comment .. SyuNameRule_HideSubNo
    std::memset(buf + 219, 0, 8);
    std::memcpy(buf + 227, Bytes(r) + 227, 632 - 227);
    std::memcpy(buf + 632, Bytes(r) + 632, 8); // inputflg, nn
    std::memset(buf + 640, 0, 4);
    std::memcpy(buf + 644, Bytes(r) + 648, 4); // bnn
    std::memset(buf + 648, 0, 4);
    S.WriteBuffer(buf, sizeof(buf));
}

void SetAxisName(TTeskSYU& r, const char* text) {
    std::memset(r.AxisName, 0, sizeof(r.AxisName));
    AnsiString a = ToAnsi(text);
    // Cut to one byte less than the field, so that the cleared last byte still ends the text.
    std::memcpy(r.AxisName, a.data(), std::min<size_t>(a.size(), sizeof(r.AxisName) - 1));
}

// The coordinate system as a reading holds it: a zone outside 1..19 is
// zone 9, a known datum carries its name, an unknown one is none. The
// writer writes it so too, so that writing what was read gives its bytes.
void NormaliseAxis(TTeskSYU& r) {
    const uint8_t axisNo = r.AXISNO;
    if (axisNo < 1 || axisNo > 19)
        r.AXISNO = 9;
    switch (r.AxisType) {
    case 1:
        SetAxisName(r, "JGD2000");
        break;
    case 4:
        SetAxisName(r, "JGD2011");
        break;
    case 5:
        SetAxisName(r, "JGD2024");
        break;
    case 2:
        SetAxisName(r, "日本測地系");
        break;
    // Type 3 keeps the name stored in the record; the other known types overwrite it.
    case 3:
        break;
    default:
        r.AxisType = 0;
        break;
    }
}

// The mark checks come first because InitAraV55 resets AxisType and AxisName; NormaliseAxis then
// works on the final values. A record that already has a mark keeps its fields for that part.
void Normalise(TTeskSYU& r, const std::string& FileName) {
    if (!IsAraV50(r))
        InitAraV50(r);
    if (!IsAraV55(r))
        InitAraV55(r);
    NormaliseAxis(r);
    // Every image this system writes carries the 1.01 mark, so an image read
    // is held as one: its extended-input flag counts only with the .PAR
    // beside it, whatever mark it came with, and saving and reading it again
    // gives the record this reading gave.
    r.V101Flg = 1;
    if (r.ExtInputFlg == 1 && !win::FileExists(win::ChangeFileExt(FileName, ".PAR")))
        r.ExtInputFlg = 0;
}

} // namespace

bool IsAraV50(const TTeskSYU& Rec) {
    return std::memcmp(Rec.V50HEAD, kV50, 8) == 0;
}
bool IsAraV55(const TTeskSYU& Rec) {
    return std::memcmp(Rec.V55HEAD, kV55, 8) == 0;
}

// Gives a record without the V50 mark its naming defaults. The rule is cleared as a whole first,
// so the fields not set below are zero.
void InitAraV50(TTeskSYU& Rec) {
    std::memset(&Rec.SyuNameRule, 0, sizeof(TTeskSYU_SYUNAME));
    Rec.Dummy = 0;
    std::memcpy(Rec.V50HEAD, kV50, 8);
    Rec.SyuNameRule.StartIPNo = 1;
    Rec.SyuNameRule.KetaIPNo = 1;
    Rec.SyuNameRule.AutoRename = 0;
    Rec.SyuNameRule.HideIpNo = 0;
    if (HostProductCode() == 214) {
        Rec.SyuNameRule.NameType = 1;
        Rec.SyuNameRule.HideIpNo = 1;
    }
}

void InitAraV55(TTeskSYU& Rec) {
    std::memcpy(Rec.V55HEAD, kV55, 8);
    std::memset(Bytes(Rec) + offsetof(TTeskSYU, SyuSub), 0, sizeof(Rec.SyuSub));
    Rec.AxisType = 0;
    std::memset(Rec.AxisName, 0, sizeof(Rec.AxisName));
    std::memset(Rec.DummyZ2, 0, sizeof(Rec.DummyZ2));
}

// Allocated with calloc, so it must be released with std::free and not delete. The zeroed pointers
// and counts let TeskSYU_Free run on a record that is only partly read.
TTeskSYU* TeskSYU_New() {
    auto* r = static_cast<TTeskSYU*>(std::calloc(1, sizeof(TTeskSYU)));
    if (!r)
        throw std::bad_alloc();
    return r;
}

void TeskSYU_Free(TTeskSYU*& Rec) noexcept {
    if (!Rec)
        return;
    TTeskSYU_ClearData(*Rec);
    std::free(Rec);
    Rec = nullptr;
}

int64_t TeskSYU_CheckSize(const TTeskSYU& Rec) {
    // 660 is the 8-byte header plus the 652-byte head; a break takes 36 bytes plus its 1-byte
    // flag. With 3 rows and 2 breaks this gives 660 + 696 + 74 = 1430. The extension block is not
    // counted.
    return 660 + 232 * int64_t(Rec.nn) + 37 * int64_t(Rec.bnn);
}

bool TeskSYU_ReadStream_Core(TStream& Stream, TTeskSYU*& Rec, const std::string& FileName) {
    // The old record goes before anything is read, so a failed reading leaves Rec null, not with
    // its former contents.
    TeskSYU_Free(Rec);
    TTeskSYU* r = nullptr;
    try {
        r = TeskSYU_New();
        const int64_t start = Stream.Position();
        uint8_t head[8] = {};
        Stream.ReadBuffer(head, 8);
        // The version digits are left out of this test: an image marked "080" counts as having a
        // header and is refused below, while one without the frame is reread from its start as a
        // bare head.
        const bool hasHeader =
            head[0] == 0 && head[1] == 'A' && head[2] == 'R' && head[3] == 'A' && head[7] == 0;
        if (!hasHeader) {
            Stream.SetPosition(start);
        } else if (head[4] != '0' || head[5] != '7' || head[6] != '0') {
            DebugMemoOutput(std::string(kAraUnknownVersionText) + FileName + ")");
            TeskSYU_Free(r);
            return false;
        }
        ReadHead(Stream, *r);
        const int32_t nn = r->nn, bnn = r->bnn;
        // The counts stay zero until their arrays are attached, so that the release in the catch
        // block never meets a count without its rows.
        r->nn = 0;
        r->bnn = 0;
        if (nn < 0 || bnn < 0)
            throw EReadError("負の件数");
        TTeskSYU_DATA* rows = ReadRows<TTeskSYU_DATA>(Stream, nn);
        r->data = rows;
        r->nn = nn;
        // Checked before allocating, so a damaged count cannot ask for a huge array. The product
        // is 64-bit because 100,000,000 breaks would already exceed 32 bits.
        if (int64_t(bnn) * 36 > BytesLeft(Stream))
            throw EReadError("ストリームの読み込みエラー");
        TTeskSYU_BREAK* brk = AllocRows<TTeskSYU_BREAK>(bnn);
        r->break_ = brk;
        r->bnn = bnn;
        for (int32_t i = 0; i < bnn; ++i)
            Stream.ReadBuffer(&brk[i], 36);
        // An image may end right after the breaks, or after their flags; the parts that follow are
        // read only if bytes remain. The flags form a run of their own behind all break rows, not
        // one beside each row.
        if (!IsStreamEnd(Stream)) {
            if (int64_t(bnn) > BytesLeft(Stream))
                throw EReadError("ストリームの読み込みエラー");
            for (int32_t i = 0; i < bnn; ++i)
                brk[i].correct = Rd<uint8_t>(Stream);
        }
        r->__ExtendedData__ = nullptr;
        if (!IsStreamEnd(Stream)) {
            TTeskSYU_ExtendedData& ext = TTeskSYU_GetExtendedData(*r);
            ReadBlock(Stream, [&](TStream& B) { ext.LoadFromStream(B); });
            std::string& other = ext.StartStaInfo().FOtherAraFileName;
            // If the project has an entry for the stored file name, the name held by that entry
            // takes its place.
            if (TDataFileCtl* ctl = ProjectEntryOf(other); ctl && ctl->lpName)
                other = Utf16ToUtf8(ctl->lpName);
        }
        Normalise(*r, FileName);
        DebugWrite("TeskSYU_ReadStream: 読込成功 " + FileName);
        Rec = r;
        return true;
    } catch (...) {
        DebugWrite("TeskSYU_ReadStream: 読込失敗 " + FileName);
        TeskSYU_Free(r);
        return false;
    }
}

bool TeskSYU_ReadStream(TStream& Stream, TTeskSYU*& Rec, const std::string& FileName) {
    return TeskSYU_ReadStream_Core(Stream, Rec, FileName);
}

bool ReadAraStream(TStream& Stream, TTeskSYU*& Rec, const std::string& Source) {
    return TeskSYU_ReadStream_Core(Stream, Rec, Source);
}

bool WriteAraStream(TStream& Stream, TTeskSYU& Rec) {
    return TeskSYU_WriteStream(Stream, Rec);
}

bool AraRecordFromBytes(const uint8_t* Bytes, size_t Size, TTeskSYU*& Rec) {
    TMemoryStream ms(Bytes, Size);
    return ReadAraStream(ms, Rec);
}

std::vector<uint8_t> AraRecordToBytes(TTeskSYU& Rec) {
    TMemoryStream ms;
    if (!WriteAraStream(ms, Rec))
        return {};
    return ms.Bytes();
}

// The marks are set in the caller's record even if a later write fails. Because the image carries
// them, a reading keeps the naming and axis fields as written and does not apply the InitAraV50
// and InitAraV55 defaults.
bool TeskSYU_WriteStream(TStream& Stream, TTeskSYU& Rec) {
    try {
        std::memcpy(Rec.V50HEAD, kV50, 8);
        std::memcpy(Rec.V55HEAD, kV55, 8);
        Rec.V101Flg = 1;
        // A count without its array is written as 0, so the head never announces rows that do not
        // follow.
        const int32_t nn = Rec.nn > 0 && Rec.data ? Rec.nn : 0;
        const int32_t bnn = Rec.bnn > 0 && Rec.break_ ? Rec.bnn : 0;
        Stream.WriteBuffer(kHeader, 8);
        // A shallow copy that shares the arrays and must not be freed; it lets the counts and axis
        // be adjusted without touching the caller's record.
        TTeskSYU head = Rec;
        head.nn = nn;
        head.bnn = bnn;
        NormaliseAxis(head);
        WriteHead(Stream, head);
        if (nn > 0)
            Stream.WriteBuffer(Rec.data, int64_t(nn) * sizeof(TTeskSYU_DATA));
        TTeskSYU_BREAK* brk = Rec.break_;
        for (int32_t i = 0; i < bnn; ++i)
            Stream.WriteBuffer(&brk[i], 36);
        for (int32_t i = 0; i < bnn; ++i)
            Wr<uint8_t>(Stream, brk[i].correct);
        // A record without extension data writes the empty one; writing
        // never attaches one to the caller's record.
        const TTeskSYU_ExtendedData none;
        const TTeskSYU_ExtendedData* have = TTeskSYU_ExtendedDataOf(Rec);
        const TTeskSYU_ExtendedData& ext = have ? *have : none;
        WriteBlock(Stream, [&](TStream& B) { ext.SaveToStream(B); });
        return true;
    } catch (...) {
        DebugWrite(kAraWriteFailedText);
        return false;
    }
}

bool TeskSYU_ReadFile(const std::string& FileName, TTeskSYU*& Rec) {
    const std::string name = win::ChangeFileExt(FileName, ".ARA");
    try {
        auto size = win::FileSizeOf(name);
        if (!win::FileExists(name) || !size || *size == 0)
            return false;
        TMemoryStream ms;
        LoadWholeFile(name, ms);
        const bool ok = TeskSYU_ReadStream(ms, Rec, name);
        if (ok && Rec) {
            // A different size is only logged and does not reject the file, since an extension
            // block makes the image longer than this figure.
            if (int64_t(*size) != TeskSYU_CheckSize(*Rec))
                DebugWrite("TeskSYU_CheckSize: " + std::to_string(*size) + " / " +
                           std::to_string(TeskSYU_CheckSize(*Rec)));
            // The text of the project entry, where there is one, replaces the comment stored in
            // the file.
            if (TDataFileCtl* ctl = ProjectEntryOf(name); ctl && ctl->lpText) {
                std::memset(Rec->comment, 0, sizeof(Rec->comment));
                StrPLCopyAnsi(Rec->comment, sizeof(Rec->comment), Utf16ToUtf8(ctl->lpText), 78);
            }
        }
        return ok;
    } catch (...) {
        return false;
    }
}

// The image is built in memory first, so a failure while composing it leaves an existing file as
// it was.
bool TeskSYU_WriteFile(const std::string& FileName, TTeskSYU& Rec) {
    TMemoryStream ms;
    const bool ok = TeskSYU_WriteStream(ms, Rec);
    if (!ok)
        return false;
    if (!SaveImage(ms, win::ChangeFileExt(FileName, ".ARA"))) {
        DebugWrite(kAraWriteFailedText);
        return false;
    }
    return true;
}

// Source must not be the record held in Dest, which is released first. The result is what a
// reading of the image gives, normalised, and not a byte copy; Source itself receives the version
// marks.
void TeskSYU_Copy(TTeskSYU* Source, TTeskSYU*& Dest) {
    TeskSYU_Free(Dest);
    if (!Source)
        return;
    TMemoryStream ms;
    if (!TeskSYU_WriteStream(ms, *Source))
        return;
    // Writing left the position at the end, and the reader starts wherever the stream stands.
    ms.SetPosition(0);
    TeskSYU_ReadStream(ms, Dest, std::string());
}

std::string AraFileNameOf(int Index, const std::string& FileName) {
    if (FileName.empty())
        return std::string();
    const char* ext = nullptr;
    switch (Index) {
    case 0:
        ext = ".ARA";
        break;
    case 1:
        ext = ".KAT";
        break;
    case 2:
        ext = ".ZAH";
        break;
    case 3:
        ext = ".IPD";
        break;
    case 4:
        ext = ".FIX";
        break;
    case 5:
        ext = ".AR1";
        break;
    case 6:
        ext = ".AR2";
        break;
    case 7:
    case 8:
        ext = ".ARG";
        break;
    case 13:
        ext = ".ORE";
        break;
    default:
        return FileName;
    }
    return win::ChangeFileExt(FileName, ext);
}

} // namespace kel
