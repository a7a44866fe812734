/*
 * Keeps the named design-check condition sets in memory and moves them, and the route's own copy
 * of one set, to and from binary files. The file methods pass LoadFromStream or SaveToStream to a
 * shared reader or writer, and each such pair has to handle its fields in the same order. TARYDATA
 * starts from the selected set of a freshly loaded TKikaMst and can append its own conditions to
 * that master. Comparisons work on the saved images, byte by byte.
 */
#include "engine/roaddata/KikaMst.h"

#include "core/base/FileCache.h"
#include "engine/roaddata/RoadDataNotice.h"
#include "engine/roaddata/internal/ImageFiles.h"
#include "engine/roaddata/internal/RoadDataCommon.h"
#include "platform/win/FileSystem.h"

#include <cstring>
#include <mutex>

namespace kel {

using namespace roaddata;

namespace {
// A set image is at least its fixed head: 40 + 4 + 96 + 4 + 260 + 100 bytes.
constexpr int64_t kMinSetImage = 504;

// Saving stamps version 100 on a TKikaMst or TARYDATA, so the argument cannot be const, and a
// difference in that stored version alone does not make two objects unequal.
template <class T> std::vector<uint8_t> ImageOf(T& d) {
    TMemoryStream ms;
    d.SaveToStream(ms);
    return ms.Bytes();
}

// Whether an object and a fresh one read from FileName write the same image.
template <class T, class Fresh> bool SameAsFile(T& mine, Fresh&& other, const std::string& FileName) {
    try {
        const std::vector<uint8_t> a = ImageOf(mine);
        // The result is not consulted: when the file cannot be read, the comparison is with what
        // LoadFromFile falls back to, a default set or the master's selected conditions.
        other.LoadFromFile(FileName);
        return a == ImageOf(other);
    } catch (...) {
        return false;
    }
}
} // namespace

// --- the master

TKikaMst::TKikaMst() {
    // The set has to exist before the read, since a failed read keeps it as the fallback, named
    // 線形検証条件1.
    SetCount(1);
    LoadFromFile();
}

namespace {
std::mutex gFolderLock;
std::string gFolder;
} // namespace

void TKikaMst::SetDefaultFolder(const std::string& Folder) {
    std::lock_guard<std::mutex> lock(gFolderLock);
    gFolder = Folder.empty() ? std::string() : win::IncludeTrailingDelimiter(Folder);
}

std::string TKikaMst::GetDefaultFilename() {
    {
        // The inner block releases the lock before GetMasterFolder is called.
        std::lock_guard<std::mutex> lock(gFolderLock);
        if (!gFolder.empty())
            return gFolder + kKikaMstFileName;
    }
    return GetMasterFolder() + kKikaMstFileName;
}

std::string TKikaMst::ResolveName(const std::string& FileName) {
    return FileName.empty() ? GetDefaultFilename() : FileName;
}

std::unique_ptr<TKikaMst_DATA> TKikaMst::NewSet(int position) {
    auto d = std::make_unique<TKikaMst_DATA>();
    d->SetMName(kKikaMstSetName + std::to_string(position));
    return d;
}

void TKikaMst::SetCount(int Value) {
    if (Value < 0)
        return;
    try {
        // New sets are built aside, so running out of memory while building them leaves FItems as
        // it was. The failure is reported, not thrown, and a caller has to check Count().
        // Shrinking does not adjust FSELno.
        std::vector<std::unique_ptr<TKikaMst_DATA>> grown;
        for (int i = int(FItems.size()); i < Value; ++i)
            grown.push_back(NewSet(i + 1));
        if (Value < int(FItems.size()))
            FItems.resize(size_t(Value));
        for (auto& g : grown)
            FItems.push_back(std::move(g));
    } catch (const std::bad_alloc&) {
        DataNotice(TDataNoticeKind::Error, "設計検証マスターのメモリ確保に失敗しました");
    }
}

void TKikaMst::SetSELno(int Value) {
    // With three sets, 2 stays 2, 5 becomes 0, and -1 stays -1, meaning no selection.
    FSELno = Value < 0 ? Value : (Value < Count() ? Value : 0);
}

TKikaMst_DATA* TKikaMst::items(int no) {
    return no >= 0 && no < Count() ? FItems[size_t(no)].get() : nullptr;
}

void TKikaMst::Setitem(int no, TKikaMst_DATA& Value) {
    if (no >= 0 && no < Count())
        FItems[size_t(no)]->Assign(Value);
}

bool TKikaMst::LoadFromFile(const std::string& FileName) {
    if (ReadImageFile(ResolveName(FileName), [this](TStream& s) { LoadFromStream(s); }))
        return true;
    if (FItems.empty())
        SetCount(1);
    else
        FItems.resize(1);
    if (FSELno >= Count())
        FSELno = 0;
    return false;
}

bool TKikaMst::SaveToFile(const std::string& FileName) {
    return WriteImageFile(ResolveName(FileName), [this](TStream& s) { SaveToStream(s); });
}

void TKikaMst::LoadFromStream(TStream& S) {
    // The empty constructor is essential: the default one calls LoadFromFile, which would lead
    // back here without end.
    TKikaMst fresh{TEmpty{}};
    int32_t n = 0, sel = 0;
    ReadValue(S, fresh.Fvarsion);
    ReadValue(S, fresh.Fftype);
    ReadValue(S, n);
    // Rejects an impossible count before allocating: with 1000 bytes left, n = 2 needs 1008 and
    // fails. The product is 64-bit because 5,000,000 sets would already overflow 32 bits.
    if (n < 0 || int64_t(n) * kMinSetImage > BytesLeft(S))
        throw EReadError("設計検証マスターの件数が不正です");
    fresh.SetCount(n);
    if (fresh.Count() != n)
        throw EReadError("設計検証マスターのメモリ確保に失敗しました");
    ReadValue(S, sel);
    // Has to follow SetCount, because the selection is checked against the number of sets.
    fresh.SetSELno(sel);
    for (auto& item : fresh.FItems)
        item->LoadFromStream(S);
    Fvarsion = fresh.Fvarsion;
    Fftype = fresh.Fftype;
    FSELno = fresh.FSELno;
    FItems = std::move(fresh.FItems);
}

void TKikaMst::SaveToStream(TStream& S) {
    Fvarsion = 100;
    WriteValue(S, Fvarsion);
    WriteValue(S, Fftype);
    WriteValue(S, int32_t(Count()));
    WriteValue(S, FSELno);
    for (auto& item : FItems)
        item->SaveToStream(S);
}

void TKikaMst::GetMNameList(std::vector<std::string>& List) const {
    List.clear();
    for (const auto& item : FItems)
        List.push_back(item->MName());
}

void TKikaMst::MSTDATAInit(int no) {
    if (TKikaMst_DATA* d = items(no))
        d->InitData();
}

bool TKikaMst::MSTAdd() {
    try {
        FItems.push_back(NewSet(Count() + 1));
        return true;
    } catch (const std::bad_alloc&) {
        DataNotice(TDataNoticeKind::Error, "マスタを追加のメモリ確保に失敗しました");
        return false;
    }
}

int TKikaMst::MSTCopy(int no) {
    if (no < 0 || no >= Count() || !MSTAdd())
        return -1;
    const int k = Count() - 1;
    try {
        const std::string name = FItems[size_t(no)]->MName();
        FItems[size_t(k)]->Assign(*FItems[size_t(no)]);
        // Named after Assign so that the copy's name stands whatever Assign carries over. If
        // copying fails, the added set remains and its index is still returned.
        FItems[size_t(k)]->SetMName("コピー～" + name);
    } catch (...) {
        DataNotice(TDataNoticeKind::Error, "マスタをコピーに失敗しました");
    }
    return k;
}

bool TKikaMst::MSTDel(int no) {
    if (no < 0 || no >= Count())
        return false;
    FItems.erase(FItems.begin() + no);
    // Keeps the same set selected: with selection 2, deleting set 0 moves it to 1. Deleting the
    // selected set selects its successor, or the new last one; deleting the only set leaves -1.
    if (no < FSELno)
        --FSELno;
    if (FSELno >= Count())
        FSELno = Count() - 1;
    return true;
}

bool TKikaMst::CheckMST(const std::string& FileName) {
    TKikaMst other{TEmpty{}};
    other.SetCount(1);
    return SameAsFile(*this, other, FileName);
}

// Gives -1 without sets or selection, 0 when all sets pass, else the 1-based number of the first
// failing set, selected or not.
int TKikaMst::ErrCheckMST(int& TABNO) const {
    if (Count() <= 0 || FSELno < 0)
        return -1;
    for (int i = 0; i < Count(); ++i)
        if (!FItems[size_t(i)]->ErrCheckMSTTBL(TABNO))
            return i + 1;
    return 0;
}

// --- the route's design-check data

TARYDATA::TARYDATA() : FKENDATA(std::make_unique<TKikaMst_DATA>()) {}

void TARYDATA::InitData() {
    FKENFLG = 0;
    // Reads the default master file anew on each call.
    TKikaMst mst;
    if (TKikaMst_DATA* sel = mst.items(mst.SELno()))
        FKENDATA->Assign(*sel);
    else
        FKENDATA->InitData();
}

bool TARYDATA::LoadFromFile(const std::string& FileName) {
    if (!FileName.empty() &&
        ReadImageFile(win::ChangeFileExt(FileName, ".ARY"), [this](TStream& s) { LoadFromStream(s); }))
        return true;
    InitData();
    return false;
}

bool TARYDATA::SaveToFile(const std::string& FileName) {
    return WriteImageFile(win::ChangeFileExt(FileName, ".ARY"), [this](TStream& s) { SaveToStream(s); });
}

void TARYDATA::LoadFromStream(TStream& S) {
    int32_t v = 0, flg = 0;
    ReadValue(S, v);
    ReadValue(S, flg);
    FKENDATA->LoadFromStream(S); // takes over only a whole image
    Fvarsion = v;
    FKENFLG = flg;
}

void TARYDATA::SaveToStream(TStream& S) {
    Fvarsion = 100;
    WriteValue(S, Fvarsion);
    WriteValue(S, FKENFLG);
    FKENDATA->SaveToStream(S);
}

int TARYDATA::IndexOfKmh(int nKmh) const {
    TKikaMstData& d = FKENDATA->PDATA();
    const int n = std::min<int>(d.TBL_nn, int(d.MSTTBL.size()));
    for (int i = 0; i < n; ++i)
        if (d.MSTTBL[size_t(i)].SPEED.DATA == nKmh)
            return i;
    // Scanning from the slow end finds the nearest higher speed: with 100, 80, 60 and nKmh 70, 60
    // is passed over and 80 gives index 1. For 120 nothing matches and the result is 0.
    for (int i = n - 1; i >= 0; --i)
        if (d.MSTTBL[size_t(i)].SPEED.DATA > nKmh)
            return i;
    return 0;
}

int TARYDATA::SPEED_INO(int SPEED_NO) const {
    return IndexOfKmh(SpeedOfIndex(SPEED_NO));
}

bool TARYDATA::CheckMSTDATA(const std::string& FileName) {
    TARYDATA other;
    return SameAsFile(*this, other, FileName);
}

bool TARYDATA::SaveToMST() {
    try {
        TKikaMst mst;
        if (!mst.MSTAdd())
            return false;
        // The set is appended without being selected, and SaveToFile then rewrites the whole
        // default file.
        mst.Setitem(mst.Count() - 1, *FKENDATA);
        return mst.SaveToFile();
    } catch (...) {
        return false;
    }
}

bool TARYDATA::FILEComp(TKikaMst_DATA& DATA) {
    try {
        const std::vector<uint8_t> mine = ImageOf(DATA);
        TKikaMst mst;
        for (int i = 0; i < mst.Count(); ++i)
            if (ImageOf(*mst.items(i)) == mine)
                return true;
    } catch (...) {
    }
    // Reached both when no set matches and when reading or saving an image raised an exception.
    return false;
}

} // namespace kel
