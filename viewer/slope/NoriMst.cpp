/*
 * Keeps two lists of slope blocks, 0 for cut and 1 for fill, and turns them to and from one binary
 * form. The two SaveToStream methods define that form, and copying, comparing and searching are
 * built on it, so a field that is not stored, such as inter, plays no part in a comparison and has
 * to be carried over separately. The stream readers fill local objects first and move them in at
 * the end, which keeps the old content when a read throws. Fnorisuu mirrors the two list sizes and
 * is refreshed by the methods here that add, remove or resize blocks.
 */
#include "viewer/slope/NoriMst.h"

#include "core/base/DebugOutput.h"
#include "core/base/FileCache.h"
#include "core/base/Stream.h"
#include "core/values/StaText.h"
#include "platform/sys/Codec.h"
#include "platform/win/FileSystem.h"
#include "platform/win/SafeFile.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace kel {

namespace {

// Bytes of a block before its tiers: 4+40+4+4+4+4+4+8+92 = 164. The old form lacks zkeino and the
// 4 bytes after it, which gives 156. Both must follow the block reader, since the master's reader
// limits its block counts by them.
constexpr std::int64_t kHeadSize = 164, kOldHeadSize = 156;
// A current tier is 32 bytes of values and 84 of shape, 116 together; an old tier has the 32 bytes
// alone.
constexpr std::int64_t kTierSize = sizeof(TNoriMstData) + sizeof(TKeiD), kOldTierSize = sizeof(TNoriMstData);

// Zero-fills the field before copying, so equal names give equal bytes and no remains of a longer
// name upset the byte comparisons. At most 39 bytes are copied, which leaves a terminating zero in
// the 40-byte field.
void StoreName(char (&Field)[40], const std::string& Utf8) {
    std::memset(Field, 0, sizeof Field);
    const AnsiString a = ToAnsi(Utf8);
    const std::size_t n = AnsiPrefixLength(a.view(), 39);
    std::memcpy(Field, a.c_str(), n);
}

// The length is bounded by the field, so a name read from a file that fills all 40 bytes without a
// zero still ends in time.
std::string NameOf(const char (&Field)[40]) {
    const std::size_t n = strnlen(Field, sizeof Field);
    return FromAnsi(std::string_view(Field, n));
}

TKeiD OldShape() {
    TKeiD k;
    k.KW[2] = 1.5;
    return k;
}

std::string FormatG(double g) {
    return FloatToStrDec(g, 1);
}

} // namespace

// Heights 0 to 2 count downwards and 3 to 4 upwards: KH = {0.1, 0.2, 0, 0.5, 0} gives H = -0.3 +
// 0.5 = 0.2.
void SumKodan(const double (&KW)[5], const double (&KH)[5], double& W, double& H) {
    W = KW[0] + KW[1] + KW[2] + KW[3] + KW[4];
    H = -KH[0] - KH[1] - KH[2] + KH[3] + KH[4];
}

// Same sums as the array form, with 0 and 0 for a null shape. The fields are read one by one
// because TKeiD is packed and its arrays must not be bound to references.
void SumKodan(const TKeiD* Shape, double& W, double& H) {
    if (!Shape) {
        W = H = 0;
        return;
    }
    W = H = 0;
    for (int k = 0; k < 5; ++k) {
        W += Shape->KW[k];
        H += k < 3 ? -Shape->KH[k] : Shape->KH[k];
    }
}

// --- blocks ---

void TNoriMstDataHead::SetTierCount(std::int32_t n) {
    // A negative count is taken as 0. Both vectors and dansuu change together, since the writer
    // goes by dansuu and the shapes are matched to the tiers by index.
    n = std::max(n, 0);
    data.resize(static_cast<std::size_t>(n));
    keijo.resize(static_cast<std::size_t>(n));
    dansuu = n;
}

void TNoriMstDataHead::SaveToStream(TStream& S) const {
    WriteValue(S, noriflg);
    S.WriteBuffer(noriName, sizeof noriName);
    WriteValue(S, noriban);
    WriteValue(S, dansuu);
    WriteValue(S, std::int32_t{0});
    WriteValue(S, zkeino);
    WriteValue(S, std::int32_t{0});
    WriteValue(S, yoyuu);
    WriteReserved(S, 92);
    // Stand in for tiers or shapes when a vector is shorter than dansuu, so the record still holds
    // the number of tiers its head announces and the next block starts where a reader expects it.
    const TNoriMstData zeroTier{};
    const TKeiD zeroShape{};
    for (std::int32_t i = 0; i < dansuu; ++i) {
        const auto k = static_cast<std::size_t>(i);
        S.WriteBuffer(k < data.size() ? &data[k] : &zeroTier, sizeof(TNoriMstData));
        S.WriteBuffer(k < keijo.size() ? &keijo[k] : &zeroShape, sizeof(TKeiD));
    }
}

void TNoriMstDataHead::LoadFromStream(TStream& S, std::int32_t Version) {
    // The default of -1 falls outside 0 to 20 and so selects the current form.
    const bool old = Version >= 0 && Version <= 20;
    // Everything is read into a local block; an exception on the way leaves this one as it was.
    TNoriMstDataHead b;
    ReadValue(S, b.noriflg);
    S.ReadBuffer(b.noriName, sizeof b.noriName);
    ReadValue(S, b.noriban);
    ReadValue(S, b.dansuu);
    ReadSkip(S, 4);
    if (!old) {
        ReadValue(S, b.zkeino);
        ReadSkip(S, 4);
    }
    ReadValue(S, b.yoyuu);
    ReadSkip(S, 92);
    const std::int64_t tier = old ? kOldTierSize : kTierSize;
    // Dividing the bytes left, instead of multiplying the count, cannot overflow and stops a
    // damaged count before it sizes the vectors. With 300 bytes left, the current form admits at
    // most 2 tiers of 116.
    if (b.dansuu < 0 || b.dansuu > BytesLeft(S) / tier)
        throw EReadError("TNoriMst: tier count " + std::to_string(b.dansuu) + " beyond the data");
    b.data.resize(static_cast<std::size_t>(b.dansuu));
    b.keijo.resize(static_cast<std::size_t>(b.dansuu));
    for (std::size_t i = 0; i < b.data.size(); ++i) {
        S.ReadBuffer(&b.data[i], sizeof(TNoriMstData));
        if (old) {
            b.keijo[i] = OldShape();
            b.data[i].kodanW = 1.5;
            b.data[i].kodanH = 0;
        } else {
            S.ReadBuffer(&b.keijo[i], sizeof(TKeiD));
        }
    }
    // A block without tiers still gets one zero tier in memory, so data[0] exists after a load.
    // dansuu stays 0, so saving writes no tier for it.
    if (b.data.empty()) {
        b.data.resize(1);
        b.keijo.resize(1);
    }
    // inter is not in the stream; without this line the move below would reset it to 0.
    b.inter = inter;
    *this = std::move(b);
}

// Compares what would be stored, so name, numbers and margin count as well as the tiers, while a
// difference in inter goes unnoticed.
bool TNoriMstDataHead::CompareData(const TNoriMstDataHead& Other) const {
    TMemoryStream a, b;
    SaveToStream(a);
    Other.SaveToStream(b);
    return a.Bytes() == b.Bytes();
}

// --- the master ---

TNoriMst::TNoriMst() {
    InitData();
    LoadFromFile();
}

TNoriMst::TNoriMst(TBuiltIn) {
    InitData();
}

TNoriMst::TNoriMst(const TNoriMst& Other) {
    Assign(Other);
}

TNoriMst& TNoriMst::operator=(const TNoriMst& Other) {
    // Assign on the object itself would reload the blocks with inter 0 and have no source left to
    // restore it from.
    if (this != &Other)
        Assign(Other);
    return *this;
}

// Builds four cut blocks and two fill blocks, six in all, numbered from 1 within their list. Each
// has one tier of height 5.0 and a berm 1.5 wide, with the gradient from the tables; the shape
// from OldShape agrees with that berm.
void TNoriMst::InitData() {
    static constexpr double kKiri[4] = {1.2, 1.0, 1.5, 1.8};
    static constexpr double kMori[2] = {1.8, 1.5};
    Clear();
    for (int list = 0; list < 2; ++list) {
        const double* g = list == 0 ? kKiri : kMori;
        const int n = list == 0 ? 4 : 2;
        for (int i = 0; i < n; ++i) {
            TNoriMstDataHead b;
            b.noriflg = list;
            b.noriban = i + 1;
            StoreName(b.noriName, std::string(list == 0 ? "切土" : "盛土") + std::to_string(i + 1));
            b.SetTierCount(1);
            b.data[0] = TNoriMstData{g[i], 5.0, 1.5, 0};
            b.keijo[0] = OldShape();
            FHead[list].push_back(std::move(b));
        }
    }
    Fnorisuu = GetBlockNN(0) + GetBlockNN(1);
}

void TNoriMst::Clear() {
    FHead[0].clear();
    FHead[1].clear();
    Fnorisuu = 0;
}

std::string TNoriMst::GetDefaultFilename() {
    return GetMasterFolder() + "NORIMEN.MST";
}

bool TNoriMst::LoadFromFile(const std::string& FileName) {
    const std::string name = FileName.empty() ? GetDefaultFilename() : FileName;
    // The built-in blocks go in first, so the early return for a missing file already leaves a
    // usable master.
    InitData();
    if (!win::FileExists(name))
        return false;
    try {
        TMemoryStream m;
        LoadFromCache(name, m);
        m.SetPosition(0);
        LoadFromStream(m);
        return true;
    } catch (const std::exception&) {
        InitData();
        return false;
    }
}

void TNoriMst::LoadFromStream(TStream& S) {
    std::int32_t version = 0, norisuu = 0, n[2] = {0, 0};
    ReadValue(S, version);
    // Checked before anything else is read, because the layout of a newer form is unknown here.
    if (version > kNoriMstVersion)
        throw ENoriMstVersion(kNoriMstReadFailed);
    ReadValue(S, norisuu);
    ReadValue(S, n[0]);
    ReadValue(S, n[1]);
    ReadSkip(S, 108);
    // The smallest size a block can have in this form, used below to reject a block count that the
    // remaining bytes cannot hold.
    const std::int64_t head = version <= 20 ? kOldHeadSize : kHeadSize;
    std::vector<TNoriMstDataHead> lists[2];
    for (int list = 0; list < 2; ++list) {
        if (n[list] < 0 || n[list] > BytesLeft(S) / head)
            throw EReadError("TNoriMst: block count " + std::to_string(n[list]) + " beyond the data");
        lists[list].resize(static_cast<std::size_t>(n[list]));
        for (TNoriMstDataHead& b : lists[list])
            b.LoadFromStream(S, version);
    }
    // Reached only when both lists were read in full, so a failure in the fill list does not leave
    // a new cut list beside the old fill list.
    FHead[0] = std::move(lists[0]);
    FHead[1] = std::move(lists[1]);
    Fnorisuu = norisuu;
    // Newer versions were refused above, so this always gives 23: the blocks in memory have the
    // current form whatever the file had.
    FVersion = std::max(version, kNoriMstVersion);
    if (version <= 22) {
        // Margins came with version 23.
        for (auto& list : FHead)
            for (TNoriMstDataHead& b : list)
                b.yoyuu = 0;
    }
}

void TNoriMst::SaveToStream(TStream& S) {
    // Saving always produces the current form and notes that in FVersion, which is why this method
    // is not const.
    FVersion = kNoriMstVersion;
    WriteValue(S, FVersion);
    WriteValue(S, Fnorisuu);
    WriteValue(S, GetBlockNN(0));
    WriteValue(S, GetBlockNN(1));
    WriteReserved(S, 108);
    for (const auto& list : FHead)
        for (const TNoriMstDataHead& b : list)
            b.SaveToStream(S);
}

bool TNoriMst::NeedSaveToFile(const std::string& FileName) {
    try {
        const std::string name = FileName.empty() ? GetDefaultFilename() : FileName;
        // Starts from the built-in constructor, since the default one would first read the default
        // master file for nothing.
        TNoriMst other{TBuiltIn{}};
        if (!win::FileExists(name))
            return true;
        {
            TMemoryStream m;
            LoadFromCache(name, m);
            m.SetPosition(0);
            other.LoadFromStream(m);
        }
        // Both sides are written in the current form before comparing, so a file in an older form
        // with the same values counts as unchanged. On any exception the answer is true, which
        // leads to a fresh write.
        TMemoryStream a, b;
        SaveToStream(a);
        other.SaveToStream(b);
        return a.Bytes() != b.Bytes();
    } catch (const std::exception&) {
        return true;
    }
}

bool TNoriMst::SaveToFile(const std::string& FileName) {
    try {
        // Unchanged content counts as success without touching the file.
        if (!NeedSaveToFile(FileName))
            return true;
        const std::string name = FileName.empty() ? GetDefaultFilename() : FileName;
        TMemoryStream m;
        SaveToStream(m);
        const auto& bytes = m.Bytes();
        win::SaveFileSafely(name,
                            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Copies by writing the source to memory and reading it back, so the copy gets the same treatment
// as a loaded master, including the one zero tier for an empty block. The const_cast is needed
// because SaveToStream sets FVersion.
void TNoriMst::Assign(const TNoriMst& Source) {
    TMemoryStream m;
    const_cast<TNoriMst&>(Source).SaveToStream(m);
    m.SetPosition(0);
    LoadFromStream(m);
    // The blocks just read have inter 0; the flags are taken over by index, as the order is the
    // same on both sides.
    for (int list = 0; list < 2; ++list)
        for (std::size_t i = 0; i < FHead[list].size() && i < Source.FHead[list].size(); ++i)
            FHead[list][i].inter = Source.FHead[list][i].inter;
}

// Checks the index against the list that L selects, where any List other than 0 means the fill
// list. A miss is reported to the debug output, and callers then return their neutral value.
bool TNoriMst::Valid(int List, int Index) const {
    if (Index >= 0 && Index < GetBlockNN(List))
        return true;
    DebugOutput("TNoriMst 添字が範囲外");
    return false;
}

// The pointer goes into the list's vector, so it must not be kept across calls that add, delete or
// resize blocks of that list.
TNoriMstDataHead* TNoriMst::GetBlock(int List, int Index) {
    return Valid(List, Index) ? &FHead[L(List)][static_cast<std::size_t>(Index)] : nullptr;
}

const TNoriMstDataHead* TNoriMst::GetBlock(int List, int Index) const {
    return Valid(List, Index) ? &FHead[L(List)][static_cast<std::size_t>(Index)] : nullptr;
}

std::int32_t TNoriMst::GetDATANN(int List, int Index) const {
    const TNoriMstDataHead* b = GetBlock(List, Index);
    return b ? b->dansuu : 0;
}

void TNoriMst::SetDataNN(int List, int Index, std::int32_t Count) {
    if (TNoriMstDataHead* b = GetBlock(List, Index))
        b->SetTierCount(Count);
}

std::string TNoriMst::GetNoriName(int List, int Index) const {
    const TNoriMstDataHead* b = GetBlock(List, Index);
    return b ? NameOf(b->noriName) : std::string();
}

void TNoriMst::SetNoriName(int List, int Index, const std::string& Name) {
    if (TNoriMstDataHead* b = GetBlock(List, Index))
        StoreName(b->noriName, Name);
}

std::int32_t TNoriMst::GetBlockNN(int List) const {
    return static_cast<std::int32_t>(FHead[L(List)].size());
}

// New blocks at the end have no tiers and an empty name; a smaller count drops blocks from the
// end, and a negative one empties the list.
void TNoriMst::SetBlockNN(int List, std::int32_t Count) {
    FHead[L(List)].resize(static_cast<std::size_t>(std::max(Count, 0)));
    Fnorisuu = GetBlockNN(0) + GetBlockNN(1);
}

std::int32_t TNoriMst::GetBlockList(int List, std::vector<std::string>& Lines) const {
    Lines.clear();
    for (const TNoriMstDataHead& b : FHead[L(List)])
        Lines.push_back(NameOf(b.noriName) + "[1:" + FormatG(b.data.empty() ? 0.0 : b.data[0].noriG) + "]");
    return GetBlockNN(List);
}

// Returns the index of the new block. Its noriban is stored as given, not renumbered.
std::int32_t TNoriMst::AddBlock(int List, const TNoriMstDataHead& Block) {
    FHead[L(List)].push_back(Block);
    Fnorisuu = GetBlockNN(0) + GetBlockNN(1);
    return GetBlockNN(List) - 1;
}

// Replaces the whole destination block, with its name, noriban and inter; the list size stays the
// same.
void TNoriMst::CopyBlock(int List, int Src, int Dst) {
    if (Src == Dst || !Valid(List, Src) || !Valid(List, Dst))
        return;
    auto& h = FHead[L(List)];
    h[static_cast<std::size_t>(Dst)] = h[static_cast<std::size_t>(Src)];
}

bool TNoriMst::DeleteBlock(int List, int Index) {
    if (!Valid(List, Index))
        return false;
    auto& h = FHead[L(List)];
    // Later blocks move down by one, so indexes held by a caller past this point must be adjusted.
    h.erase(h.begin() + Index);
    Fnorisuu = GetBlockNN(0) + GetBlockNN(1);
    return true;
}

void TNoriMst::ExChange(int List, int Index1, int Index2) {
    if (Index1 == Index2 || !Valid(List, Index1) || !Valid(List, Index2))
        return;
    auto& h = FHead[L(List)];
    std::swap(h[static_cast<std::size_t>(Index1)], h[static_cast<std::size_t>(Index2)]);
}

// Sorts by the lines of GetBlockList, so the first gradient decides between equal names. The
// comparison is bytewise with only A to Z folded, so a name ending in 10 comes before the same
// name ending in 2. Equal lines keep their order, and the result is true only if some block moved.
bool TNoriMst::SortName(int List) {
    std::vector<std::string> lines;
    GetBlockList(List, lines);
    auto lower = [](std::string s) {
        for (char& c : s)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        return s;
    };
    // Indexes are sorted instead of blocks, which leaves the lines in place for the comparison and
    // shows afterwards whether the order changed.
    std::vector<std::size_t> order(lines.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return lower(lines[a]) < lower(lines[b]); });
    bool changed = false;
    for (std::size_t i = 0; i < order.size(); ++i)
        changed = changed || order[i] != i;
    if (!changed)
        return false;
    auto& h = FHead[L(List)];
    std::vector<TNoriMstDataHead> sorted;
    sorted.reserve(h.size());
    for (std::size_t i : order)
        sorted.push_back(std::move(h[i]));
    h = std::move(sorted);
    return true;
}

// Gives the first block with identical stored bytes, or -1. Since noriflg, noriban and the name
// are among those bytes, blocks with equal tiers but another number do not match.
std::int32_t TNoriMst::FindBlock(int List, const TNoriMstDataHead& Block) const {
    TMemoryStream want;
    Block.SaveToStream(want);
    const auto& h = FHead[L(List)];
    for (std::size_t i = 0; i < h.size(); ++i) {
        TMemoryStream s;
        h[i].SaveToStream(s);
        if (s.Bytes() == want.Bytes())
            return static_cast<std::int32_t>(i);
    }
    return -1;
}

} // namespace kel
