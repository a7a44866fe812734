/*
 * Keeps a list of cross-section templates, each with a left and a right side of components, and
 * reads, writes, edits and flags them. Loading fills a separate master and swaps it in, while
 * saving first repairs span flags that do not pair up. The blocks are plain records whose heap
 * arrays have no destructor, so dropping one must go through FreeData. Flags sit in the last byte
 * of each name cell, as four levels of a begin and an end bit. When building a block, set the
 * component counts first, then the data, then call InitHata, which derives the spans from the
 * kinds.
 */
#include "engine/section/OfkMst.h"

#include "core/base/FileCache.h"
#include "core/base/Stream.h"
#include "core/base/TextHelpers.h"
#include "engine/section/OfkHeap.h"
#include "platform/sys/Codec.h"
#include "platform/sys/KelError.h"
#include "platform/win/FileSystem.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>

namespace kel {

const char* const kOfkMstHeader = "[横断幅員マスターファイル]";

namespace {

// AWRTP_OH has no entry: the lookups below return it, or its texts, when the table has no match.
struct KindName {
    int code;
    const char* name;
    // Spelling of the constant as MakeInitText writes it into generated source text.
    const char* constant;
};
// In the order GetFkTypeCode compares them.
constexpr KindName kKinds[] = {
    {AWRTP_CT, "中央帯", "AWRTP_CT"},   {AWRTP_CS, "中央帯側帯", "AWRTP_CS"},
    {AWRTP_SY, "車線", "AWRTP_SY"},     {AWRTP_RS, "路肩側帯", "AWRTP_RS"},
    {AWRTP_SF, "ｻｰﾌｪｲｽ", "AWRTP_SF"},   {AWRTP_RO, "路肩部", "AWRTP_RO"},
    {AWRTP_EV, "環境施設", "AWRTP_EV"}, {AWRTP_HG, "保護路肩", "AWRTP_HG"},
};

// Text of a zero-ended ANSI field of at most n bytes, as UTF-8.
std::string FieldText(const char* field, size_t n) {
    // The length is bounded by the field, so a name that fills it without a terminating zero is
    // not read beyond its end.
    return FromAnsi(std::string_view(field, strnlen(field, n)));
}

// Minimum stream bytes of one stored master block (name, cl, two counts).
constexpr int64_t kMinBlockBytes = 40 + 8 + 4 + 4;
// Stream bytes of one component (kind, name cell, dd, mh).
constexpr int64_t kComponentBytes = 4 + kOfkNameCell + 8 + 8;

// Sets the component count of a side; count must not be negative, which the callers ensure. Kept
// components retain their values, and a count of 0 frees all four arrays.
void ResizeSide(TTeskOFK_MST_DATA& d, int count) {
    const size_t oldN = d.nl > 0 ? static_cast<size_t>(d.nl) : 0;
    const size_t newN = static_cast<size_t>(count);
    // Packed fields: work on copies of the pointers.
    std::int32_t* kinds = d.AWRTP;
    char* names = d.Name;
    double* dd = d.dd;
    double* mh = d.mh;
    OfkResize(kinds, oldN, newN);
    // Stored back at once after each resize: realloc may have released the old block, and the next
    // resize can throw.
    d.AWRTP = kinds;
    OfkResize(names, oldN * kOfkNameCell, newN * kOfkNameCell);
    d.Name = names;
    OfkResize(dd, oldN, newN);
    d.dd = dd;
    OfkResize(mh, oldN, newN);
    d.mh = mh;
    // The resize zero-fills new elements, but a new component has to start with the kind AWRTP_OH.
    for (size_t i = oldN; i < newN; ++i)
        kinds[i] = AWRTP_OH;
    d.nl = count;
}

// The stream holds the count, then four whole columns: all kinds, all name cells, all dd, all mh.
// A negative count is read as an empty side.
void ReadSide(TStream& S, TTeskOFK_MST_DATA& d, bool trimNames) {
    int32_t nl = 0;
    ReadValue(S, nl);
    if (nl < 0)
        nl = 0;
    if (nl > kOfkMaxComponents)
        throw EReadError("横断幅員マスター: 構成要素が多すぎます");
    // Checked before ResizeSide so that a damaged count fails here instead of allocating first.
    // The product is 64-bit because kComponentBytes is.
    if (nl * kComponentBytes > BytesLeft(S))
        throw EReadError("横断幅員マスター: データが不足しています");
    ResizeSide(d, nl);
    if (nl == 0)
        return;
    S.ReadBuffer(d.AWRTP, int64_t{nl} * 4);
    S.ReadBuffer(d.Name, int64_t{nl} * kOfkNameCell);
    S.ReadBuffer(d.dd, int64_t{nl} * 8);
    S.ReadBuffer(d.mh, int64_t{nl} * 8);
    if (trimNames)
        TrimSjisNames20(nl, d.Name);
}

// Writes the column layout that ReadSide expects. An empty side is its count alone, so its null
// arrays are not touched.
void WriteSide(TStream& S, const TTeskOFK_MST_DATA& d) {
    const int32_t nl = std::max(d.nl, 0);
    WriteValue(S, nl);
    if (nl == 0)
        return;
    S.WriteBuffer(d.AWRTP, int64_t{nl} * 4);
    S.WriteBuffer(d.Name, int64_t{nl} * kOfkNameCell);
    S.WriteBuffer(d.dd, int64_t{nl} * 8);
    S.WriteBuffer(d.mh, int64_t{nl} * 8);
}

// std::to_chars ignores the locale, so the decimal separator is a point everywhere: 3.5 gives
// 3.500.
std::string Fixed3(double v) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 3);
    return std::string(buf, r.ptr);
}

// Counts characters rather than bytes, which MakeInitText needs to pad Japanese names.
size_t CodePointCount(std::string_view utf8) {
    size_t n = 0;
    for (size_t i = 0; i < utf8.size(); ++n)
        NextUtf8CodePoint(utf8, i);
    return n;
}

// Folds A to Z only; all other bytes, including those of Japanese text, must match exactly.
bool SameTextIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

// Swaps the begin and end bit of every level of a flag byte.
std::uint8_t SwapLevelBits(std::uint8_t h) {
    // Begin bits are the even ones (0x55), end bits the odd ones (0xAA). 0x06, an end on level 0
    // and a begin on level 1, becomes 0x09, a begin on level 0 and an end on level 1.
    return static_cast<std::uint8_t>(((h & 0x55) << 1) | ((h & 0xAA) >> 1));
}

} // namespace

void ReadMstBlock(TStream& S, TTeskOFK_MST_BLOCK& b, bool trimNames) {
    S.ReadBuffer(b.DanName, sizeof b.DanName);
    // Read into a local because the field belongs to a packed record and cannot be bound to a
    // reference.
    double cl = 0;
    ReadValue(S, cl);
    b.cl = cl;
    ReadSide(S, b.DATA[0], trimNames);
    ReadSide(S, b.DATA[1], trimNames);
}

void WriteMstBlock(TStream& S, const TTeskOFK_MST_BLOCK& b) {
    S.WriteBuffer(b.DanName, sizeof b.DanName);
    WriteValue(S, b.cl);
    WriteSide(S, b.DATA[0]);
    WriteSide(S, b.DATA[1]);
}

// --- companions ---

void TrimSjisNames20(int n, char* cells) {
    if (!cells)
        return;
    // Cuts each name so that it ends before byte 18 without leaving half a double-byte character.
    // Byte 19, the flag byte, is not touched.
    for (int k = 0; k < n; ++k) {
        auto* c = reinterpret_cast<unsigned char*>(cells + k * kOfkNameCell);
        // 0x81 0x6A is the full-width closing parenthesis in Shift-JIS. Its second byte is about
        // to be cleared, so the one-byte parenthesis takes its place.
        if (c[17] == 0x81 && c[18] == 0x6A)
            c[17] = 0x29;
        const size_t len = strnlen(reinterpret_cast<const char*>(c), 19);
        if (len > 17) {
            // Walk from the start so that a trail byte is never taken for a lead byte.
            size_t i = 0;
            // Ends at 17 when a character starts at byte 17, or at 18 when byte 17 is the second
            // half of the one before. Only in the first case can byte 17 be a lead byte that loses
            // its trail byte, and then it is cleared.
            while (i < 17)
                i += IsAnsiLeadByte(c[i]) ? 2 : 1;
            if (i == 17 && IsAnsiLeadByte(c[17]))
                c[17] = 0;
        }
        c[18] = 0;
    }
}

// Releases the arrays but leaves nl as it is, so the caller must overwrite or drop the side before
// anything goes through it by count.
void FreeData(TTeskOFK_MST_DATA& side) noexcept {
    std::free(side.AWRTP);
    side.AWRTP = nullptr;
    std::free(side.Name);
    side.Name = nullptr;
    std::free(side.dd);
    side.dd = nullptr;
    std::free(side.mh);
    side.mh = nullptr;
}

void FreeData(TTeskOFK_MST_BLOCK& block) noexcept {
    FreeData(block.DATA[0]);
    FreeData(block.DATA[1]);
}

// The record itself is released with std::free, so it must come from the C heap. The caller's
// pointer is set to null, and a second call then returns false.
bool FreeOfkMstBlock(TTeskOFK_MST_BLOCK*& P) {
    if (!P)
        return false;
    FreeData(*P);
    std::free(P);
    P = nullptr;
    return true;
}

// Deep copy with all-or-nothing effect: Dest is released only after every array has been
// duplicated. If memory runs out, the partial copy is freed, Dest keeps its contents and the
// exception goes on to the caller.
bool CopyOfkMstBlock(TTeskOFK_MST_BLOCK& Dest, const TTeskOFK_MST_BLOCK& Src) {
    if (&Dest == &Src)
        return true;
    // Zeroed so that the handler can free it at any stage: arrays not yet duplicated are null
    // pointers.
    TTeskOFK_MST_BLOCK copy{};
    std::memcpy(copy.DanName, Src.DanName, sizeof copy.DanName);
    copy.cl = Src.cl;
    try {
        for (int lr = 0; lr < 2; ++lr) {
            const TTeskOFK_MST_DATA& s = Src.DATA[lr];
            TTeskOFK_MST_DATA& d = copy.DATA[lr];
            const size_t n = s.nl > 0 ? static_cast<size_t>(s.nl) : 0;
            d.nl = s.nl > 0 ? s.nl : 0;
            d.AWRTP = OfkDup(s.AWRTP, n);
            d.Name = OfkDup(s.Name, n * kOfkNameCell);
            d.dd = OfkDup(s.dd, n);
            d.mh = OfkDup(s.mh, n);
            if (n > 0 && (!d.AWRTP || !d.Name || !d.dd || !d.mh)) {
                // A source side with a count but missing arrays: keep the count, zero values.
                if (!d.AWRTP)
                    d.AWRTP = OfkAlloc<std::int32_t>(n);
                if (!d.Name)
                    d.Name = OfkAlloc<char>(n * kOfkNameCell);
                if (!d.dd)
                    d.dd = OfkAlloc<double>(n);
                if (!d.mh)
                    d.mh = OfkAlloc<double>(n);
            }
        }
    } catch (...) {
        FreeData(copy);
        throw;
    }
    FreeData(Dest);
    // A plain record assignment hands the arrays to Dest; copy must not be freed after this.
    Dest = copy;
    return true;
}

void SetName(TTeskOFK_MST_BLOCK& block, std::string_view name) {
    // Clears the old text first, so no rest of a longer name remains behind a shorter one in the
    // bytes that are saved.
    std::memset(block.DanName, 0, kOfkBlockNameBytes + 1);
    StrPLCopyAnsi(block.DanName, kOfkBlockNameBytes + 1, name);
}

std::string BlockName(const TTeskOFK_MST_BLOCK& block) {
    return FieldText(block.DanName, kOfkBlockNameBytes + 1);
}

std::string ComponentName(const TTeskOFK_MST_DATA& side, int n2) {
    if (n2 < 0 || n2 >= side.nl || !side.Name)
        return {};
    return FieldText(side.Name + n2 * kOfkNameCell, kOfkNameBytes + 1);
}

// Turns the section round. Indices count outwards from the centre on both sides, so exchanging the
// sides is enough and no array has to be reversed. The two numbers passed in are not used.
void ReverseSta(TTeskOFK_MST_BLOCK& block, double, double) {
    block.cl = -block.cl;
    std::swap(block.DATA[0], block.DATA[1]);
    auto& flag = reinterpret_cast<std::uint8_t&>(block.DanName[39]);
    // Values 1 and 2 in the low two bits of the block's own flag change places, and the upper bits
    // are cleared with them; 0 and 3 leave the byte alone.
    if ((flag & 3) == 1 || (flag & 3) == 2) {
        flag = (flag & 3) == 1 ? 2 : 1;
        block.DanName[38] = 0;
    }
    for (auto& side : block.DATA) {
        if (!side.Name)
            continue;
        for (int i = 0; i < side.nl; ++i) {
            char* cell = side.Name + i * kOfkNameCell;
            // Seen from the other direction a span begins where it used to end, so the two bits of
            // each level trade places.
            cell[19] = static_cast<char>(SwapLevelBits(static_cast<std::uint8_t>(cell[19])));
            cell[18] = 0;
        }
    }
}

// Finds the outermost component of side lr whose kind is in fkFlgs and returns its number in the
// form nMode asks for. No match gives index 0, the same as a match at component 0.
int SY_SERCH_HeiNO(const TTeskOFK_MST_BLOCK& block, int lr, int nMode, const std::vector<int>& fkFlgs) {
    if (lr < 0 || lr > 1)
        return 0;
    const TTeskOFK_MST_DATA& d = block.DATA[lr];
    int index = 0;
    for (int i = 0; i < d.nl && d.AWRTP; ++i)
        if (std::find(fkFlgs.begin(), fkFlgs.end(), d.AWRTP[i]) != fkFlgs.end())
            index = i;
    const int nLeft = block.DATA[0].nl;
    switch (nMode) {
    // Mode 1 numbers the boundaries from the left edge, starting at 0, and returns the outer one
    // of the component. Mode 2 numbers the components from the left edge, starting at 1. With 3
    // left components and index 1, mode 1 gives 1 on the left and 5 on the right, mode 2 gives 2
    // and 5.
    case 1:
        // Without left components the expression is -1, which is raised to 0.
        return std::max(lr == 0 ? nLeft - index - 1 : nLeft + index + 1, 0);
    case 2:
        return lr == 0 ? nLeft - index : nLeft + index + 1;
    default:
        return index;
    }
}

std::string GetFkTypeName(int code) {
    for (const KindName& k : kKinds)
        if (k.code == code)
            return k.name;
    return "その他";
}

int GetFkTypeCode(std::string_view name) {
    // Control characters and blanks around the text would defeat the exact comparison. Text that
    // matches no entry becomes AWRTP_OH.
    const std::string t = TrimCtl(name);
    for (const KindName& k : kKinds)
        if (t == k.name)
            return k.code;
    return AWRTP_OH;
}

std::string GetAwrtpName(int code) {
    for (const KindName& k : kKinds)
        if (k.code == code)
            return k.constant;
    return "AWRTP_OH";
}

// --- TOfkMstData ---

TOfkMstData::TOfkMstData() {
    // The whole field is written to the stream and compared by ModifiedFile, so the bytes behind
    // the header must be defined.
    std::memset(Fcomment, 0, sizeof Fcomment);
    StrPLCopyAnsi(Fcomment, sizeof Fcomment, kOfkMstHeader, 39);
}

TOfkMstData::TOfkMstData(TOfkMstData&& other) noexcept : FBLOCK(std::move(other.FBLOCK)) {
    std::memcpy(Fcomment, other.Fcomment, sizeof Fcomment);
    // The arrays now belong to this object; other must be empty or its destructor would free them
    // again.
    other.FBLOCK.clear();
}

TOfkMstData& TOfkMstData::operator=(TOfkMstData&& other) noexcept {
    if (this != &other) {
        // Frees this object's blocks first; the swap then leaves other with an empty list. The
        // self-test above keeps an object from freeing its own contents.
        SetBlockCount(0);
        FBLOCK.swap(other.FBLOCK);
        std::memcpy(Fcomment, other.Fcomment, sizeof Fcomment);
    }
    return *this;
}

TOfkMstData::~TOfkMstData() {
    SetBlockCount(0);
}

std::string TOfkMstData::GetDefaultFilename() {
    return GetMasterFolder() + "TeskOFK.MST";
}

// Blocks beyond the new count are freed before the vector forgets them; new ones start with zero
// counts and null arrays. Pointers and references obtained from Side or GetData may dangle
// afterwards.
void TOfkMstData::SetBlockCount(int Value) {
    if (Value < 1)
        Value = 0;
    const size_t n = static_cast<size_t>(Value);
    for (size_t i = n; i < FBLOCK.size(); ++i)
        FreeData(FBLOCK[i]);
    FBLOCK.resize(n, TTeskOFK_MST_BLOCK{});
}

TTeskOFK_MST_DATA* TOfkMstData::Side(int n1, int lr) {
    return (ValidBlock(n1) && lr >= 0 && lr <= 1) ? &FBLOCK[static_cast<size_t>(n1)].DATA[lr] : nullptr;
}

const TTeskOFK_MST_DATA* TOfkMstData::Side(int n1, int lr) const {
    return (ValidBlock(n1) && lr >= 0 && lr <= 1) ? &FBLOCK[static_cast<size_t>(n1)].DATA[lr] : nullptr;
}

bool TOfkMstData::ValidComponent(int n1, int n2, int lr) const {
    const TTeskOFK_MST_DATA* d = Side(n1, lr);
    return d && n2 >= 0 && n2 < d->nl;
}

// Unlike the other accessors, which fall back to a neutral value, this one must return a reference
// and so throws on a bad index.
TTeskOFK_MST_BLOCK& TOfkMstData::GetData(int n1) {
    if (!ValidBlock(n1))
        throw ERangeError("横断幅員マスター: ブロック番号 " + std::to_string(n1) + " は範囲外です");
    return FBLOCK[static_cast<size_t>(n1)];
}

void TOfkMstData::SaveToStream(TStream& Stream) {
    Stream.WriteBuffer(Fcomment, sizeof Fcomment);
    WriteValue(Stream, static_cast<int32_t>(BlockCount()));
    for (int i = 0; i < BlockCount(); ++i) {
        // CheckHata returns true when flags do not pair up. Repair is tried first because it keeps
        // the usable spans; only if that does not help are all flags derived anew. Saving can
        // therefore change the blocks.
        if (CheckHata(i)) {
            CheckHataError(i);
            if (CheckHata(i))
                InitHata(i, true);
        }
        WriteMstBlock(Stream, FBLOCK[static_cast<size_t>(i)]);
    }
}

void TOfkMstData::LoadFromStream(TStream& Stream) {
    // Everything is read into a second master, so an exception leaves the present contents alone.
    TOfkMstData fresh;
    Stream.ReadBuffer(fresh.Fcomment, sizeof fresh.Fcomment);
    int32_t count = 0;
    ReadValue(Stream, count);
    if (count < 0)
        count = 0;
    // Even an empty block takes 40 + 8 + 4 + 4 = 56 bytes, so a count of 2 needs at least 112
    // remaining bytes. This stops a damaged count before the vector is enlarged.
    if (count * kMinBlockBytes > BytesLeft(Stream))
        throw EReadError("横断幅員マスター: ブロック数がデータの大きさを超えています");
    fresh.SetBlockCount(count);
    for (int i = 0; i < count; ++i) {
        ReadMstBlock(Stream, fresh.FBLOCK[static_cast<size_t>(i)], true);
        // With false, only blocks that carry no component flags at all receive derived ones.
        fresh.InitHata(i, false);
    }
    std::memcpy(Fcomment, fresh.Fcomment, sizeof Fcomment);
    // The old blocks move into fresh and are freed with it on return.
    FBLOCK.swap(fresh.FBLOCK);
}

bool TOfkMstData::SaveToFile(const std::string& FileName) {
    const std::string name = FileName.empty() ? GetDefaultFilename() : FileName;
    bool ok = false;
    try {
        // Serialised in memory first, so a failure there happens before the file is written.
        TMemoryStream ms;
        SaveToStream(ms);
        ms.SaveToFile(name);
        ok = true;
    } catch (const std::exception&) {
        ok = false;
    }
    // An empty master is represented by having no file; the next LoadFromFile then builds the
    // templates again.
    if (BlockCount() == 0)
        std::remove(name.c_str());
    return ok;
}

bool TOfkMstData::LoadFromFile(const std::string& FileName) {
    const std::string name = FileName.empty() ? GetDefaultFilename() : FileName;
    // A missing file is no error: the list is filled with the built-in templates instead.
    if (!win::FileExists(name)) {
        SetBlockCount(0);
        InitStdTemplates();
        AddMetroExpresswayTemplates();
        AddRampAndForestTemplates();
        AddNexcoAndFarmTemplates();
        return true;
    }
    try {
        TMemoryStream ms;
        LoadFromCache(name, ms);
        ms.SetPosition(0);
        LoadFromStream(ms);
        return true;
    } catch (const std::exception&) {
        // LoadFromStream would have kept the former blocks; after a failed file load the list is
        // emptied instead.
        SetBlockCount(0);
        return false;
    }
}

bool TOfkMstData::ModifiedFile(const std::string& FileName) {
    const std::string name = FileName.empty() ? GetDefaultFilename() : FileName;
    // A missing file counts as modified. Otherwise the file is compared byte for byte with what a
    // save would write now, and that trial save may repair flags in this master.
    if (!win::FileExists(name))
        return true;
    TMemoryStream onDisk;
    onDisk.LoadFromFile(name);
    TMemoryStream mine;
    SaveToStream(mine);
    return onDisk.Bytes() != mine.Bytes();
}

// Writes Pascal statements that recreate each block: AddBlock, the counts, one SETFK_DATA per
// component and a final InitHata. Flags are not written out, since InitHata derives them from the
// kinds.
void TOfkMstData::MakeInitText(const std::string& FileName) {
    if (FileName.empty())
        return;
    std::string text;
    auto line = [&text](const std::string& s) { text += s + "\r\n"; };
    for (int i = 0; i < BlockCount(); ++i) {
        line("  ix := AddBlock('" + GetNames(i) + "');");
        line("  if(ix>=0)then");
        line("  begin");
        for (int lr = 0; lr < 2; ++lr) {
            const int n = GetFK_Counts(i, lr);
            line("    FK_Counts[  ix, " + std::to_string(lr) + "] := " + std::to_string(n) + ";");
            for (int k = 0; k < n; ++k) {
                const std::string name = GetFK_Names(i, k, lr);
                // Pads to 20 characters, not bytes, so that the numbers line up: a name of two
                // characters gets 18 blanks, one of 20 or more gets none.
                const long pad = 20 - static_cast<long>(CodePointCount(name));
                const std::string idx = (k < 10 ? " " : "") + std::to_string(k);
                line("    SETFK_DATA( ix, " + std::to_string(lr) + ", " + idx + ", " +
                     GetAwrtpName(GetFK_TP(i, k, lr)) + ", '" + name + "'," +
                     std::string(pad > 0 ? static_cast<size_t>(pad) : 0, ' ') + " " +
                     Fixed3(GetFK_DD(i, k, lr)) + ", " + Fixed3(GetFK_MH(i, k, lr)) + ");");
            }
        }
        line("    InitHata(   ix, True); //旗上げの初期化");
        line("  end;");
        line("  //-------------");
    }
    const AnsiString ansi = ToAnsi(text);
    TMemoryStream ms(ansi.data(), ansi.size());
    ms.SaveToFile(FileName);
}

bool TOfkMstData::BlockDelete(int nn) {
    if (!ValidBlock(nn))
        return false;
    // Erasing the record alone would leak its arrays.
    FreeData(FBLOCK[static_cast<size_t>(nn)]);
    FBLOCK.erase(FBLOCK.begin() + nn);
    return true;
}

bool TOfkMstData::BlockInsert(int nn) {
    if (!ValidBlock(nn))
        return false;
    FBLOCK.insert(FBLOCK.begin() + nn, TTeskOFK_MST_BLOCK{});
    return true;
}

bool TOfkMstData::BlockExchange(int n1, int n2) {
    if (!ValidBlock(n1) || !ValidBlock(n2))
        return false;
    // Exchanges the records with their pointers, so each array still has exactly one owner.
    std::swap(FBLOCK[static_cast<size_t>(n1)], FBLOCK[static_cast<size_t>(n2)]);
    return true;
}

bool TOfkMstData::BlockCopy(int SrcIndex, int DstIndex) {
    if (!ValidBlock(SrcIndex) || !ValidBlock(DstIndex))
        return false;
    // Copying a block onto itself is a no-op (the copy must not free its own source).
    return CopyOfkMstBlock(FBLOCK[static_cast<size_t>(DstIndex)], FBLOCK[static_cast<size_t>(SrcIndex)]);
}

int TOfkMstData::AddNewBlock(const TTeskOFK_MST_BLOCK& Blk) {
    // The copy shares the arrays of Blk. Growing the list may move the records but does not free
    // their arrays, so these pointers stay good while the values are copied.
    const TTeskOFK_MST_BLOCK src = Blk; // Blk may live in this master's array
    const int ix = BlockCount();
    SetBlockCount(ix + 1);
    SetNames(ix, BlockName(src));
    SetFK_CL(ix, src.cl);
    for (int lr = 0; lr < 2; ++lr) {
        const TTeskOFK_MST_DATA& s = src.DATA[lr];
        // SetFK_Counts ignores a count above the limit, which would leave the new side empty;
        // clamping keeps the first kOfkMaxComponents components instead.
        const int n = std::clamp(s.nl, 0, kOfkMaxComponents);
        SetFK_Counts(ix, lr, n);
        for (int k = 0; k < n; ++k) {
            SetFK_Names(ix, k, lr, ComponentName(s, k));
            if (s.AWRTP)
                SetFK_TP(ix, k, lr, s.AWRTP[k]);
            if (s.dd)
                SetFK_DD(ix, k, lr, s.dd[k]);
            if (s.mh)
                SetFK_MH(ix, k, lr, s.mh[k]);
            if (s.Name)
                SetFK_HATA(ix, k, lr, static_cast<std::uint8_t>(s.Name[k * kOfkNameCell + 19]));
        }
    }
    return ix;
}

int TOfkMstData::GetBlockNameList(std::vector<std::string>& List) const {
    List.clear();
    for (int i = 0; i < BlockCount(); ++i)
        List.push_back(GetNames(i));
    return BlockCount();
}

int TOfkMstData::AddBlock(const std::string& Name) {
    std::vector<std::string> names;
    GetBlockNameList(names);
    // Block names must be unique here, apart from the case of A to Z; a clash returns -1 and adds
    // nothing. AddNewBlock makes no such check.
    for (const std::string& n : names)
        if (SameTextIgnoringCase(n, Name))
            return -1;
    const int ix = BlockCount();
    SetBlockCount(ix + 1);
    SetNames(ix, Name);
    return ix;
}

void TOfkMstData::SETFK_DATA(int n1, int lr, int n2, int kind, const std::string& name, double dd,
                             double mh) {
    // A negative side writes the same component to both sides.
    if (lr < 0) {
        SETFK_DATA(n1, 0, n2, kind, name, dd, mh);
        SETFK_DATA(n1, 1, n2, kind, name, dd, mh);
        return;
    }
    if (!ValidComponent(n1, n2, lr))
        return;
    SetFK_TP(n1, n2, lr, kind);
    SetFK_Names(n1, n2, lr, name);
    SetFK_DD(n1, n2, lr, dd);
    SetFK_MH(n1, n2, lr, mh);
    // Flags set earlier are lost for this component, so InitHata belongs after the last call for a
    // block.
    SetFK_HATA(n1, n2, lr, 0);
}

std::string TOfkMstData::GetNames(int nn) const {
    return ValidBlock(nn) ? BlockName(FBLOCK[static_cast<size_t>(nn)]) : std::string();
}

void TOfkMstData::SetNames(int nn, const std::string& Name) {
    if (ValidBlock(nn))
        SetName(FBLOCK[static_cast<size_t>(nn)], Name);
}

double TOfkMstData::GetFK_CL(int nn) const {
    return ValidBlock(nn) ? FBLOCK[static_cast<size_t>(nn)].cl : 0.0;
}

void TOfkMstData::SetFK_CL(int nn, double cl) {
    if (ValidBlock(nn))
        FBLOCK[static_cast<size_t>(nn)].cl = cl;
}

int TOfkMstData::GetFK_Counts(int nn, int lr) const {
    const TTeskOFK_MST_DATA* d = Side(nn, lr);
    return d ? std::max(d->nl, 0) : 0;
}

void TOfkMstData::SetFK_Counts(int nn, int lr, int Count) {
    TTeskOFK_MST_DATA* d = Side(nn, lr);
    if (!d)
        return;
    if (Count < 0)
        Count = 0;
    // A count above the limit is ignored and the side keeps its components.
    if (Count > kOfkMaxComponents || Count == d->nl)
        return;
    ResizeSide(*d, Count);
}

std::string TOfkMstData::GetFK_Names(int n1, int n2, int lr) const {
    return ValidComponent(n1, n2, lr) ? ComponentName(*Side(n1, lr), n2) : std::string();
}

void TOfkMstData::SetFK_Names(int n1, int n2, int lr, const std::string& Name) {
    if (!ValidComponent(n1, n2, lr))
        return;
    char* cell = Side(n1, lr)->Name + n2 * kOfkNameCell;
    std::memset(cell, 0, kOfkNameBytes + 1);
    StrPLCopyAnsi(cell, kOfkNameBytes + 1, Name);
}

int TOfkMstData::GetFK_TP(int n1, int n2, int lr) const {
    return ValidComponent(n1, n2, lr) ? Side(n1, lr)->AWRTP[n2] : 0;
}

void TOfkMstData::SetFK_TP(int n1, int n2, int lr, int dat) {
    if (ValidComponent(n1, n2, lr))
        Side(n1, lr)->AWRTP[n2] = dat;
}

double TOfkMstData::GetFK_DD(int n1, int n2, int lr) const {
    return ValidComponent(n1, n2, lr) ? Side(n1, lr)->dd[n2] : 0.0;
}

void TOfkMstData::SetFK_DD(int n1, int n2, int lr, double dat) {
    if (ValidComponent(n1, n2, lr))
        Side(n1, lr)->dd[n2] = dat;
}

double TOfkMstData::GetFK_MH(int n1, int n2, int lr) const {
    return ValidComponent(n1, n2, lr) ? Side(n1, lr)->mh[n2] : 0.0;
}

void TOfkMstData::SetFK_MH(int n1, int n2, int lr, double dat) {
    if (ValidComponent(n1, n2, lr))
        Side(n1, lr)->mh[n2] = dat;
}

double TOfkMstData::GetFK_DX(int n1, int n2, int lr) const {
    if (!ValidComponent(n1, n2, lr))
        return 0.0;
    const TTeskOFK_MST_DATA& d = *Side(n1, lr);
    double sum = 0.0;
    // Distance from the centre line to the outer edge of component n2. An AWRTP_SF component
    // leaves out its own width but counts for those outside it. With widths 1.0, 3.5, 0.5
    // (AWRTP_SF) and 0.75, component 2 gives 4.5 and component 3 gives 5.75.
    for (int i = 0; i <= n2; ++i)
        if (!(i == n2 && d.AWRTP[i] == AWRTP_SF))
            sum += d.dd[i];
    return sum;
}

// --- flags ---

std::uint8_t TOfkMstData::GetFK_HATA(int n1, int n2, int lr) const {
    // A negative side stands for the flag byte of the block itself.
    if (lr < 0)
        return ValidBlock(n1) ? static_cast<std::uint8_t>(FBLOCK[static_cast<size_t>(n1)].DanName[39]) : 0;
    if (!ValidComponent(n1, n2, lr))
        return 0;
    return static_cast<std::uint8_t>(Side(n1, lr)->Name[n2 * kOfkNameCell + 19]);
}

void TOfkMstData::SetFK_HATA(int n1, int n2, int lr, std::uint8_t Value) {
    if (lr < 0) {
        if (!ValidBlock(n1))
            return;
        TTeskOFK_MST_BLOCK& b = FBLOCK[static_cast<size_t>(n1)];
        b.DanName[39] = static_cast<char>(Value);
        b.DanName[38] = 0;
        return;
    }
    if (!ValidComponent(n1, n2, lr))
        return;
    char* cell = Side(n1, lr)->Name + n2 * kOfkNameCell;
    cell[19] = static_cast<char>(Value);
    // Zero ahead of the flag byte, so that the name text cannot run into it.
    cell[18] = 0;
}

std::uint8_t TOfkMstData::GetFK_HATA2(int n1, int n2, int lr, int lv) const {
    if (lv < 0 || lv > 3)
        return 0;
    // Each level takes two bits, 1 for begin and 2 for end. For 0x24, level 1 yields 1 and level 2
    // yields 2.
    return static_cast<std::uint8_t>((GetFK_HATA(n1, n2, lr) >> (2 * lv)) & 3);
}

void TOfkMstData::SetFK_HATA2(int n1, int n2, int lr, int lv, std::uint8_t Value) {
    if (lv < 0 || lv > 3 || !ValidComponent(n1, n2, lr))
        return;
    const std::uint8_t h = GetFK_HATA(n1, n2, lr);
    const std::uint8_t mask = static_cast<std::uint8_t>(3 << (2 * lv));
    SetFK_HATA(n1, n2, lr, static_cast<std::uint8_t>((h & ~mask) | ((Value & 3) << (2 * lv))));
}

namespace {
// The component right of boundary b (its begin bits belong to b) and the one
// left of it (its end bits), as (side, index); index -1 when none.
std::pair<int, int> RightOf(int b) {
    // Boundary 0 is the centre line, negative ones lie to its left, and the section runs from -nL
    // to nR. Boundary -2 has left component 1 on its right and left component 2 on its left.
    return b < 0 ? std::pair{0, -b - 1} : std::pair{1, b};
}
std::pair<int, int> LeftOf(int b) {
    return b <= 0 ? std::pair{0, -b} : std::pair{1, b - 1};
}
} // namespace

std::uint8_t TOfkMstData::GetFK_HataEx(int n1, int n2) const {
    // Views the flags by boundary instead of by component: 1 means a span begins here, 2 that one
    // ends here, 3 both. Beyond an outer edge there is no component, and its share reads as 0.
    const auto [rl, ri] = RightOf(n2);
    const auto [ll, li] = LeftOf(n2);
    return static_cast<std::uint8_t>((GetFK_HATA(n1, ri, rl) & 0x55) | (GetFK_HATA(n1, li, ll) & 0xAA));
}

void TOfkMstData::SetFK_HataEx(int n1, int n2, std::uint8_t Value) {
    const auto [rl, ri] = RightOf(n2);
    const auto [ll, li] = LeftOf(n2);
    // Each neighbour gives up only the bits of this boundary; its other bits belong to the
    // boundary on its far side. Bits meant for a missing neighbour are dropped, so 3 at the left
    // edge stores just the begin.
    if (ValidComponent(n1, ri, rl))
        SetFK_HATA(n1, ri, rl, static_cast<std::uint8_t>((GetFK_HATA(n1, ri, rl) & 0xAA) | (Value & 0x55)));
    if (ValidComponent(n1, li, ll))
        SetFK_HATA(n1, li, ll, static_cast<std::uint8_t>((GetFK_HATA(n1, li, ll) & 0x55) | (Value & 0xAA)));
}

std::uint8_t TOfkMstData::GetFK_HataEx2(int n1, int n2, int lv) const {
    if (lv < 0 || lv > 3)
        return 0;
    return static_cast<std::uint8_t>((GetFK_HataEx(n1, n2) >> (2 * lv)) & 3);
}

void TOfkMstData::SetFK_HataEx2(int n1, int n2, int lv, std::uint8_t Value) {
    if (lv < 0 || lv > 3)
        return;
    const std::uint8_t mask = static_cast<std::uint8_t>(3 << (2 * lv));
    SetFK_HataEx(n1, n2,
                 static_cast<std::uint8_t>((GetFK_HataEx(n1, n2) & ~mask) | ((Value & 3) << (2 * lv))));
}

int TOfkMstData::GetFK_TPEx(int n1, int position) const {
    // Positions count components from the centre without a 0: -1 is left component 0, 1 is right
    // component 0. Position 0 and places beyond the edges give kind 0.
    if (position < 0)
        return GetFK_TP(n1, -position - 1, 0);
    if (position > 0)
        return GetFK_TP(n1, position - 1, 1);
    return 0;
}

namespace {
// Components of a block in walk order: the left side outermost first, then the right side.
template <class F> void WalkComponents(int nL, int nR, F f) {
    for (int i = nL - 1; i >= 0; --i)
        f(0, i);
    for (int i = 0; i < nR; ++i)
        f(1, i);
}
} // namespace

// Returns true when the flags are wrong. On each level, walking from left to right, begins and
// ends must alternate, starting with a begin; a component may carry both and then forms a span
// alone.
bool TOfkMstData::CheckHata(int n1) const {
    const int nL = GetFK_Counts(n1, 0), nR = GetFK_Counts(n1, 1);
    for (int lv = 0; lv < 4; ++lv) {
        bool open = false, bad = false;
        int begins = 0, ends = 0;
        WalkComponents(nL, nR, [&](int lr, int i) {
            const std::uint8_t h = GetFK_HATA2(n1, i, lr, lv);
            if (h & 1) {
                if (open)
                    bad = true;
                open = true;
                ++begins;
            }
            if (h & 2) {
                if (!open)
                    bad = true;
                open = false;
                ++ends;
            }
        });
        // The count comparison catches a span that is still open at the right edge.
        if (bad || begins != ends)
            return true;
    }
    return false;
}

// Repairs each level on its own by clearing bits and never adds a span. Position 2k stands for the
// begin bit of the k-th component in walk order, 2k + 1 for its end bit.
void TOfkMstData::CheckHataError(int n1) {
    const int nL = GetFK_Counts(n1, 0), nR = GetFK_Counts(n1, 1);
    std::vector<std::pair<int, int>> order;
    WalkComponents(nL, nR, [&](int lr, int i) { order.emplace_back(lr, i); });
    const size_t positions = order.size() * 2; // begin then end of each component
    for (int lv = 0; lv < 4; ++lv) {
        auto bitOf = [&](size_t p) { return static_cast<std::uint8_t>(1 << (2 * lv + (p & 1))); };
        auto isSet = [&](size_t p) {
            const auto [lr, i] = order[p / 2];
            return (GetFK_HATA(n1, i, lr) & bitOf(p)) != 0;
        };
        auto setBit = [&](size_t p, bool on) {
            const auto [lr, i] = order[p / 2];
            const std::uint8_t h = GetFK_HATA(n1, i, lr);
            SetFK_HATA(n1, i, lr, static_cast<std::uint8_t>(on ? (h | bitOf(p)) : (h & ~bitOf(p))));
        };
        std::vector<bool> marked(positions, false);
        for (size_t p = 0; p < positions; ++p) {
            if (marked[p] || !isSet(p)) {
                marked[p] = true;
                continue;
            }
            // A begin is paired with the next end, and all further begins on the way are cleared.
            // Begins at positions 0 and 2 with an end at 5 leave the span from 0 to 5.
            if ((p & 1) == 0) {
                bool found = false;
                for (size_t q = p; q < positions; ++q) {
                    // Marks the stretch as handled, so the outer loop does not take its closing
                    // end for one without a begin.
                    marked[q] = true;
                    if ((q & 1) == 0) {
                        if (isSet(q))
                            setBit(q, false);
                    } else if (isSet(q)) {
                        found = true;
                        break;
                    }
                }
                // The scan cleared this begin as well; it comes back only if an end was found.
                if (found)
                    setBit(p, true);
            } else {
                // An end reached here has no open begin before it.
                setBit(p, false);
            }
            marked[p] = true;
        }
    }
}

// Finds the boundaries that enclose the section without its outer AWRTP_HG components. With left
// kinds AWRTP_SY, AWRTP_HG from the centre outwards, s goes from -2 to -1.
void TOfkMstData::OuterLimits(int n1, int& s, int& e) const {
    const int nL = GetFK_Counts(n1, 0), nR = GetFK_Counts(n1, 1);
    s = -nL;
    while (s < 0 && GetFK_TPEx(n1, s) == AWRTP_HG)
        ++s;
    e = nR;
    while (e > 0 && GetFK_TPEx(n1, e) == AWRTP_HG)
        --e;
    // A left side that is empty or wholly AWRTP_HG does not end the search: it goes on across the
    // centre into the other side. If all components are AWRTP_HG, s ends up to the right of e.
    if (s == 0)
        while (GetFK_TPEx(n1, s + 1) == AWRTP_HG)
            ++s;
    if (e == 0)
        while (GetFK_TPEx(n1, e - 1) == AWRTP_HG)
            --e;
}

bool TOfkMstData::InitHata(int n1, bool InitFlg) {
    if (!ValidBlock(n1))
        return false;
    const int nL = GetFK_Counts(n1, 0), nR = GetFK_Counts(n1, 1);
    // Without InitFlg a block that has a flag at any boundary is left alone and false is returned.
    if (!InitFlg)
        for (int b = -nL; b <= nR; ++b)
            if (GetFK_HataEx(n1, b) != 0)
                return false;
    for (int b = -nL; b <= nR; ++b)
        SetFK_HataEx(n1, b, 0);
    ResetHata1(n1, 0);
    ResetHata2(n1, 1);
    ResetHata3(n1, 2);
    // Runs after all three levels are set: spans that level 1 also shows are taken out of levels 0
    // and 2.
    RemoveDuplicates(n1, 0, 1);
    RemoveDuplicates(n1, 2, 1);
    return true;
}

void TOfkMstData::ResetHata1(int n1, int Lv) {
    int s = 0, e = 0;
    OuterLimits(n1, s, e);
    if (s >= e)
        return;
    SetFK_HataEx2(n1, s, Lv, 1);
    SetFK_HataEx2(n1, e, Lv, 2);
    // Starts with one span per component: at each inner boundary one ends and the next begins. The
    // loop below then joins some of them.
    for (int b = s + 1; b < e; ++b)
        SetFK_HataEx2(n1, b, Lv, 3);
    for (int b = s + 1; b < e; ++b) {
        bool join = false;
        if (b == 0) {
            // The two AWRTP_CT components that meet at the centre line share one span.
            join = GetFK_TPEx(n1, -1) == AWRTP_CT && GetFK_TPEx(n1, 1) == AWRTP_CT;
        } else if (GetFK_TPEx(n1, b) == AWRTP_SF) {
            // Position b is the component just inside boundary b. If it is AWRTP_SF and the next
            // one outwards is AWRTP_SF or AWRTP_RO, they are joined.
            const int outside = GetFK_TPEx(n1, b < 0 ? b - 1 : b + 1);
            join = outside == AWRTP_SF || outside == AWRTP_RO;
        }
        if (join)
            SetFK_HataEx2(n1, b, Lv, 0);
    }
}

namespace {
// Kinds with the same group number are joined into one span on level 1; -1 matches nothing.
int KindGroup(int kind) {
    switch (kind) {
    case AWRTP_CT:
    case AWRTP_CS:
        return 0;
    case AWRTP_SY:
        return 1;
    case AWRTP_RS:
    case AWRTP_SF:
    case AWRTP_RO:
        return 2;
    case AWRTP_HG:
        return 3;
    case AWRTP_EV:
    case AWRTP_OH:
        return 4;
    default:
        return -1;
    }
}
} // namespace

void TOfkMstData::ResetHata2(int n1, int Lv) {
    const int nL = GetFK_Counts(n1, 0), nR = GetFK_Counts(n1, 1);
    // This level covers the full width, including the outer AWRTP_HG components that the other two
    // levels leave out.
    SetFK_HataEx2(n1, -nL, Lv, static_cast<std::uint8_t>(GetFK_HataEx2(n1, -nL, Lv) | 1));
    SetFK_HataEx2(n1, nR, Lv, static_cast<std::uint8_t>(GetFK_HataEx2(n1, nR, Lv) | 2));
    for (int b = -nL + 1; b < nR; ++b)
        SetFK_HataEx2(n1, b, Lv, 3);
    for (int b = -nL + 1; b < nR; ++b) {
        // The two positions beside boundary b.
        const int before = b < 0 ? b - 1 : (b == 0 ? -1 : b);
        const int after = b < 0 ? b : (b == 0 ? 1 : b + 1);
        const int k1 = GetFK_TPEx(n1, before), k2 = GetFK_TPEx(n1, after);
        // AWRTP_HG stays a span of its own, even beside another AWRTP_HG.
        if (k1 == AWRTP_HG || k2 == AWRTP_HG)
            continue;
        const int g1 = KindGroup(k1), g2 = KindGroup(k2);
        if (g1 >= 0 && g1 == g2)
            SetFK_HataEx2(n1, b, Lv, 0);
    }
}

void TOfkMstData::ResetHata3(int n1, int Lv) {
    int s = 0, e = 0;
    OuterLimits(n1, s, e);
    // This level holds the overall width as one span between the outer limits.
    SetFK_HataEx2(n1, s, Lv, 1);
    SetFK_HataEx2(n1, e, Lv, 2);
}

void TOfkMstData::RemoveDuplicates(int n1, int Lv1, int Lv2) {
    // Both lists are taken before any flag changes, so removing one span cannot alter how the
    // others are read.
    const THataIndex a = GetHataIndex(n1, Lv1);
    const THataIndex b = GetHataIndex(n1, Lv2);
    for (const Integer2& r : a) {
        if (std::find(b.begin(), b.end(), r) == b.end())
            continue;
        // Only the begin bit goes at the first boundary and only the end bit at the second,
        // because neighbouring spans may share them. Removing (-2, -1) beside (-1, 1) turns
        // boundary -1 from 3 into 1.
        SetFK_HataEx2(n1, r.first, Lv1, static_cast<std::uint8_t>(GetFK_HataEx2(n1, r.first, Lv1) & 2));
        SetFK_HataEx2(n1, r.second, Lv1, static_cast<std::uint8_t>(GetFK_HataEx2(n1, r.second, Lv1) & 1));
    }
}

bool TOfkMstData::SerchHataEx(int n1, int lv, int& ix, int& jx) const {
    const int nR = GetFK_Counts(n1, 1);
    // ix is the boundary to start from and returns the begin found; jx receives the nearest end to
    // its right. jx is set only on success, but ix may have moved even when false is returned.
    int b = ix;
    while (b <= nR && !(GetFK_HataEx2(n1, b, lv) & 1))
        ++b;
    if (b > nR)
        return false;
    ix = b;
    for (int c = ix + 1; c <= nR; ++c)
        if (GetFK_HataEx2(n1, c, lv) & 2) {
            jx = c;
            return true;
        }
    return false;
}

THataIndex TOfkMstData::GetHataIndex(int n1, int lv) const {
    THataIndex out;
    const int nL = GetFK_Counts(n1, 0), nR = GetFK_Counts(n1, 1);
    int ix = -nL, jx = 0;
    while (static_cast<int>(out.size()) < nL + nR && SerchHataEx(n1, lv, ix, jx)) {
        out.emplace_back(ix, jx);
        // Continues at the end just found rather than behind it, since the next span may begin on
        // the same boundary.
        ix = jx;
    }
    return out;
}

} // namespace kel
