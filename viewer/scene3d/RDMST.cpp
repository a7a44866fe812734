/*
 * Puts seven lists behind one lookup by tag, so saving, loading, comparing and merging are loops
 * over tags. Loading fills a second master and swaps it in at the end; AssignTo and Equal_MST
 * reuse the same stream for copying and comparing. Entries of two masters are matched by signature
 * bytes in Get_SelfIndex and Adjust_MST, by name without case in UpdateMst, and by both in
 * UpdateJudge. The user line styles and widths are outside the stream and outside Swap, so loading
 * or assigning leaves them as they were.
 */
#include "viewer/scene3d/RDMST.h"

#include "core/base/FileCache.h"
#include "core/base/Stream.h"
#include "platform/win/SafeFile.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace kel {

namespace {

// Holds every tag that List knows, so the loops over it use the result of List without a null
// test. A new tag has to go into both arrays, List, InitData and Swap.
const std::int32_t kTagOrder[] = {kMstColor,  kMstWLine, kMstGuard, kMstBarrier,
                                  kMstLayers, kMstSign,  kMstRamp};
const std::int32_t kWriteOrder[] = {kMstColor,   kMstLayers, kMstWLine, kMstGuard,
                                    kMstBarrier, kMstSign,   kMstRamp};

} // namespace

TRDMST::TRDMST() {
    InitData();
}
TRDMST::~TRDMST() = default;

const TMstListBase* TRDMST::List(std::int32_t nID) const {
    // The cast is harmless because the other overload only picks an address and changes nothing.
    return const_cast<TRDMST*>(this)->List(nID);
}

TMstListBase* TRDMST::List(std::int32_t nID) {
    switch (nID) {
    case kMstColor:
        return &FColorList;
    case kMstWLine:
        return &FWLineList;
    case kMstGuard:
        return &FGuardList;
    case kMstBarrier:
        return &FBarrierList;
    case kMstLayers:
        return &FLayerList;
    case kMstSign:
        return &FSignList;
    case kMstRamp:
        return &FRampList;
    default:
        return nullptr;
    }
}

void TRDMST::Clear() {
    for (std::int32_t t : kTagOrder)
        List(t)->Clear();
}

void TRDMST::InitData() {
    // Needed because the InitData of the colour and ramp lists appends without clearing; a second
    // call would otherwise leave their built-in entries twice.
    Clear();
    SetDefaultSxfLineStyles(UserLineStyles);
    SetDefaultSxfLineWidths(UserLineWidths);
    FLayerList.InitData();
    FColorList.InitData();
    FWLineList.InitData();
    FGuardList.InitData();
    FBarrierList.InitData();
    FSignList.InitData();
    FRampList.InitData();
}

void TRDMST::SaveToStream(TStream& Stream) const {
    for (std::int32_t t : kWriteOrder) {
        // The size stands before the payload, so each list is first written to memory to learn its
        // length.
        TMemoryStream m;
        List(t)->SaveToStream(m);
        WriteValue(Stream, t);
        WriteValue(Stream, static_cast<std::int32_t>(m.Size()));
        m.SetPosition(0);
        Stream.CopyFrom(m, m.Size());
    }
}

void TRDMST::Swap(TRDMST& o) {
    std::swap(FLayerList, o.FLayerList);
    std::swap(FColorList, o.FColorList);
    std::swap(FWLineList, o.FWLineList);
    std::swap(FGuardList, o.FGuardList);
    std::swap(FBarrierList, o.FBarrierList);
    std::swap(FSignList, o.FSignList);
    std::swap(FRampList, o.FRampList);
}

void TRDMST::LoadFromStream(TStream& Stream) {
    // The constructor has already filled this master with built-in entries, so a list whose chunk
    // is absent keeps them, and an empty stream gives a complete default master.
    TRDMST fresh;
    while (BytesLeft(Stream) > 0) {
        std::int32_t tag = 0, size = 0;
        ReadValue(Stream, tag);
        ReadValue(Stream, size);
        // Tested before the buffer is allocated, so a damaged size can neither ask for huge memory
        // nor read into the next chunk.
        if (size < 0 || size > BytesLeft(Stream))
            throw EReadError("道路マスタのチャンクが不正です");
        TMemoryStream m;
        if (size > 0) {
            std::vector<std::uint8_t> b(static_cast<std::size_t>(size));
            Stream.ReadBuffer(b.data(), size);
            m.WriteBuffer(b.data(), size);
        }
        m.SetPosition(0);
        TMstListBase* l = fresh.List(tag);
        // The payload has already been taken from the stream, so skipping here leaves the position
        // at the next chunk header.
        if (!l)
            continue;
        if (tag == kMstSign || tag == kMstRamp) {
            // A broken sign or ramp chunk does not reject the master. The sign list falls back to
            // its built-in entries alone, while the ramp list keeps the entries read so far and
            // gets "Z" behind them. A read error in another list ends the load with this master
            // unchanged.
            try {
                l->LoadFromStream(m);
            } catch (const EReadError&) {
                l->InitData();
            }
        } else {
            l->LoadFromStream(m);
        }
    }
    Swap(fresh);
}

std::string TRDMST::DefaultFileName() {
    return GetMasterFolder() + kRoadMstFileName;
}

bool TRDMST::ExistMstFile() {
    std::error_code ec;
    // The error code overload does not throw; a failed query or a folder of that name gives false.
    return std::filesystem::is_regular_file(DefaultFileName(), ec);
}

void TRDMST::SaveToFile(const std::string& szFile) const {
    // The stream is complete in memory before the file is touched, so an error while a list is
    // being written leaves the old file alone.
    TMemoryStream m;
    SaveToStream(m);
    const auto& b = m.Bytes();
    win::SaveFileSafely(szFile.empty() ? DefaultFileName() : szFile,
                        std::string_view(reinterpret_cast<const char*>(b.data()), b.size()));
}

void TRDMST::LoadFromFile(const std::string& szFile) {
    TMemoryStream m;
    if (!ReadFileToMemory(szFile.empty() ? DefaultFileName() : szFile, m))
        return;
    LoadFromStream(m);
}

void TRDMST::AssignTo(TRDMST& Dest) const {
    TMemoryStream m;
    SaveToStream(m);
    m.SetPosition(0);
    Dest.LoadFromStream(m);
}

bool TRDMST::Equal_MST() const {
    TRDMST other;
    // Without a default file the other master keeps its built-in entries, and the comparison is
    // made against those.
    other.LoadFromFile("");
    TMemoryStream a, b;
    SaveToStream(a);
    other.SaveToStream(b);
    return a.Bytes() == b.Bytes();
}

std::vector<std::string>* TRDMST::GetListNames(std::int32_t nID) {
    TMstListBase* l = List(nID);
    return l ? &l->Names() : nullptr;
}

std::int32_t TRDMST::GetListCount(std::int32_t nID) const {
    const TMstListBase* l = List(nID);
    return l ? l->Count() : 0;
}

std::vector<std::uint8_t> TRDMST::Signature(std::int32_t nID, std::int32_t i) const {
    const TMstListBase* l = List(nID);
    if (!l || i < 0 || i >= l->Count())
        return {};
    return l->Signature(i);
}

std::int32_t TRDMST::Get_SelfIndex(const TRDMST& Dst, std::int32_t nID, std::int32_t nIndex) const {
    if (nIndex < 0 || nIndex >= Dst.GetListCount(nID))
        return 0;
    const auto sig = Dst.Signature(nID, nIndex);
    for (std::int32_t i = 0; i < GetListCount(nID); ++i)
        if (Signature(nID, i) == sig)
            return i;
    // The shift by one keeps the result negative for entry 0 too: no match for index 0 gives -1,
    // for index 2 gives -3.
    return -(nIndex + 1);
}

void TRDMST::CopyMstItem(std::int32_t nID, std::int32_t b, std::int32_t c, const TRDMST& From,
                         TRDMST& To) const {
    const TMstListBase* f = From.List(nID);
    TMstListBase* t = To.List(nID);
    if (!f || !t || b >= f->Count() || c >= t->Count() || b < 0 || c < 0)
        return;
    t->Names()[static_cast<std::size_t>(c)] = f->Names()[static_cast<std::size_t>(b)];
    t->CopyFrom(*f, b, c);
}

std::int32_t TRDMST::add_SrcIndex(TRDMST& Src, std::int32_t nID, std::int32_t nIndex, bool flg) {
    TMstListBase* l = List(nID);
    TMstListBase* s = Src.List(nID);
    if (!l || !s || nIndex < 0 || nIndex >= s->Count())
        return -1;
    const std::int32_t r = l->Add(s->Names()[static_cast<std::size_t>(nIndex)], flg);
    // The name given by Add is put back into Src before the copy, because CopyMstItem also copies
    // the name and would otherwise write the old one over it.
    if (flg)
        s->Names()[static_cast<std::size_t>(nIndex)] = l->Names()[static_cast<std::size_t>(r)];
    CopyMstItem(nID, nIndex, r, Src, *this);
    return r;
}

void TRDMST::Adjust_MST(TRDMST& Src, bool flg) {
    for (std::int32_t t : kTagOrder) {
        // All entries are judged against this list before anything is added, so two equal entries
        // of Src that are missing here are both added.
        std::vector<std::int32_t> self;
        for (std::int32_t k = 0; k < Src.GetListCount(t); ++k)
            self.push_back(Get_SelfIndex(Src, t, k));
        for (std::size_t k = 0; k < self.size(); ++k)
            if (self[k] < 0)
                add_SrcIndex(Src, t, static_cast<std::int32_t>(k), flg);
    }
}

// True when the name of entry i occurs at most once in each list, ignoring case; "L1" beside "l1"
// counts as twice. An index outside ListB throws from at().
bool IsUniqueMstName(const std::vector<std::string>& ListA, const std::vector<std::string>& ListB, int i) {
    const std::string& n = ListB.at(static_cast<std::size_t>(i));
    auto twice = [&](const std::vector<std::string>& L) {
        const int first = IndexOfNoCase(L, n);
        if (first < 0)
            return false;
        for (std::size_t j = static_cast<std::size_t>(first) + 1; j < L.size(); ++j)
            if (SameTextNoCase(L[j], n))
                return true;
        return false;
    };
    return !twice(ListA) && !twice(ListB);
}

bool TRDMST::UpdateJudge(const TRDMST& Dst) const {
    for (std::int32_t t : kTagOrder) {
        const auto& mine = List(t)->Names();
        const auto& theirs = Dst.List(t)->Names();
        // Looks for an entry of Dst with a known, unambiguous name but no equal signature here.
        // The signature contains the name as written, so a difference in case alone is enough.
        for (std::int32_t k = 0; k < Dst.GetListCount(t); ++k)
            if (IndexOfNoCase(mine, theirs[static_cast<std::size_t>(k)]) >= 0 &&
                Get_SelfIndex(Dst, t, k) < 0 && IsUniqueMstName(mine, theirs, k))
                return true;
    }
    return false;
}

void TRDMST::UpdateMst(TRDMST& Dst) const {
    for (std::int32_t t : kTagOrder) {
        const auto& mine = List(t)->Names();
        for (std::int32_t k = 0; k < Dst.GetListCount(t); ++k) {
            const auto& theirs = Dst.List(t)->Names();
            const int b = IndexOfNoCase(mine, theirs[static_cast<std::size_t>(k)]);
            // Overwrites the entry in Dst, including the spelling of its name, whether or not it
            // differs. Ambiguous names are left alone, and nothing is added to Dst.
            if (b >= 0 && IsUniqueMstName(mine, theirs, k))
                CopyMstItem(t, b, k, *this, Dst);
        }
    }
}

TSystemTime TRDMST::GetRoadMstTime(const std::string& FileName) {
    const std::string name = FileName.empty() ? DefaultFileName() : FileName;
    // A missing file has the year 2000 and nothing else; one that exists but
    // cannot be asked for its time gives all zeros.
    std::error_code ec;
    if (std::filesystem::status(name, ec).type() == std::filesystem::file_type::not_found) {
        TSystemTime t;
        t.wYear = 2000;
        return t;
    }
    return GetFileWriteTime(name);
}

} // namespace kel
