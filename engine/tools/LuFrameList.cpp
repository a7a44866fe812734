#include "engine/tools/LuFrameList.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>

#include "platform/sys/Codec.h"
#include "platform/sys/KelError.h"
#include "platform/win/FileSystem.h"

namespace kel {

const TLuMasterKind kLuFrameKind = {"Orv-Lu FRMFILE",
                                    "新規図枠",
                                    "図枠マスタファイルではありません",
                                    "このバージョンの図枠マスタファイルは読み込めません",
                                    "FRAME",
                                    "LuFrame.mst",
                                    32};
const TLuMasterKind kLuRasterKind = {"Orv-Lu RSTFILE",
                                     "新規ラスタ図形",
                                     "ラスタ図形マスタファイルではありません",
                                     "このバージョンのラスタ図形マスタファイルは読み込めません",
                                     "Raster",
                                     "LuRaster.mst",
                                     8};

std::string LuUserFolder() {
    return win::AppDataFolder(false) + "TeskLu/";
}

namespace {

bool IsFileAnsi(const AnsiString& name) {
    return !name.empty() && win::FileExists(FromAnsi(name));
}

void ReadEntryNumbers(TStream& S, TLuFrame& f) {
    ReadValue(S, f.SclDxf);
    ReadValue(S, f.SclMM);
    ReadValue(S, f.LineWidth);
}
void ReadEntryNumbers(TStream&, TLuRaster&) {}
void WriteEntryNumbers(TStream& S, const TLuFrame& f) {
    WriteValue(S, f.SclDxf);
    WriteValue(S, f.SclMM);
    WriteValue(S, f.LineWidth);
}
void WriteEntryNumbers(TStream&, const TLuRaster&) {}
bool SameNumbers(const TLuFrame& a, const TLuFrame& b) {
    return a.SclDxf == b.SclDxf && a.SclMM == b.SclMM && a.LineWidth == b.LineWidth;
}
bool SameNumbers(const TLuRaster&, const TLuRaster&) {
    return true;
}

AnsiString ReadNameBytes(TStream& S, int32_t n) {
    AnsiString s(static_cast<size_t>(n), '\0');
    if (n > 0)
        S.ReadBuffer(s.data(), n);
    return s;
}

int32_t CheckedLength(TStream& S, int32_t n, const char* what) {
    if (n < 0 || n > BytesLeft(S))
        throw EReadError(std::string(what) + "の長さが不正です");
    return n;
}

} // namespace

template <class TItem, const TLuMasterKind& Kind> TItem TLuMasterList<TItem, Kind>::NewItem() const {
    TItem it;
    it.szComment = ToAnsi(std::string(Kind.NewName) + std::to_string(Count() + 1));
    return it;
}

template <class TItem, const TLuMasterKind& Kind> TItem& TLuMasterList<TItem, Kind>::Item(int nIdx) {
    if (nIdx < 0 || nIdx >= Count())
        throw EListError("リストのインデックスが範囲を超えています (" + std::to_string(nIdx) + ")");
    return FList[static_cast<size_t>(nIdx)];
}
template <class TItem, const TLuMasterKind& Kind>
const TItem& TLuMasterList<TItem, Kind>::Item(int nIdx) const {
    return const_cast<TLuMasterList*>(this)->Item(nIdx);
}

template <class TItem, const TLuMasterKind& Kind> void TLuMasterList<TItem, Kind>::Add() {
    FList.push_back(NewItem());
}
template <class TItem, const TLuMasterKind& Kind> void TLuMasterList<TItem, Kind>::Insert(int nIdx) {
    if (nIdx < 0 || nIdx > Count())
        throw EListError("リストのインデックスが範囲を超えています (" + std::to_string(nIdx) + ")");
    FList.insert(FList.begin() + nIdx, NewItem());
}
template <class TItem, const TLuMasterKind& Kind> void TLuMasterList<TItem, Kind>::Delete(int nIdx) {
    Item(nIdx);
    FList.erase(FList.begin() + nIdx);
}
template <class TItem, const TLuMasterKind& Kind>
void TLuMasterList<TItem, Kind>::Exchange(int nIdx1, int nIdx2) {
    std::swap(Item(nIdx1), Item(nIdx2));
}

template <class TItem, const TLuMasterKind& Kind>
void TLuMasterList<TItem, Kind>::GetCommentsList(std::vector<AnsiString>& AStrings) const {
    for (const TItem& it : FList)
        AStrings.push_back(it.szComment);
}

template <class TItem, const TLuMasterKind& Kind>
AnsiString TLuMasterList<TItem, Kind>::FindFile(const AnsiString& szFile) {
    if (IsFileAnsi(szFile))
        return szFile;
    const std::string base = win::ExtractFileName(szFile.view());
    if (!base.empty()) {
        const AnsiString inFolder = ToAnsi(GetMasterFolder()) + AnsiString(base);
        if (IsFileAnsi(inFolder))
            return inFolder;
    }
    return szFile;
}

template <class TItem, const TLuMasterKind& Kind>
int TLuMasterList<TItem, Kind>::IndexOf(const AnsiString& szFile) const {
    const AnsiString want = FindFile(szFile);
    for (int i = 0; i < Count(); ++i)
        if (GetFileName(i) == want)
            return i;
    return -1;
}

template <class TItem, const TLuMasterKind& Kind>
bool TLuMasterList<TItem, Kind>::Equal(const TLuMasterList& AList) const {
    if (Count() != AList.Count())
        return false;
    for (int i = 0; i < Count(); ++i) {
        const TItem& a = FList[size_t(i)];
        const TItem& b = AList.FList[size_t(i)];
        if (a.szComment != b.szComment || GetFileName(i) != AList.GetFileName(i) || !SameNumbers(a, b))
            return false;
    }
    return true;
}

template <class TItem, const TLuMasterKind& Kind>
void TLuMasterList<TItem, Kind>::Assign(const TLuMasterList& Src) {
    if (&Src == this)
        return;
    std::vector<TItem> l;
    l.reserve(Src.FList.size());
    for (int i = 0; i < Src.Count(); ++i) {
        TItem it = Src.FList[size_t(i)];
        it.szFileName = Src.GetFileName(i);
        l.push_back(std::move(it));
    }
    FList = std::move(l);
}

template <class TItem, const TLuMasterKind& Kind>
void TLuMasterList<TItem, Kind>::LoadFromStream(TStream& S) {
    FList.clear();
    uint8_t magic[16];
    if (S.Read(magic, 16) != 16 || std::memcmp(magic, Kind.Magic, 14) != 0 || magic[14] != 0x1A ||
        magic[15] != 0)
        throw EReadError(Kind.NotMaster);
    int32_t version = 0, n = 0;
    ReadValue(S, version);
    if ((static_cast<uint32_t>(version) >> 16) > (static_cast<uint32_t>(kVersion) >> 16))
        throw EReadError(Kind.NewerVersion);
    ReadValue(S, n);
    const int64_t least = int64_t(Kind.FixedBytes) * n;
    if (n < 0 || least > BytesLeft(S))
        throw EReadError(std::string(Kind.NotMaster) + " (登録数が不正です)");
    std::vector<TItem> l;
    l.reserve(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        TItem it;
        ReadEntryNumbers(S, it);
        int32_t lc = 0, lf = 0;
        ReadValue(S, lc);
        ReadValue(S, lf);
        it.szComment = ReadNameBytes(S, CheckedLength(S, lc, "名称"));
        it.szFileName = ReadNameBytes(S, CheckedLength(S, lf, "ファイル名"));
        l.push_back(std::move(it));
    }
    FList = std::move(l);
}

template <class TItem, const TLuMasterKind& Kind>
void TLuMasterList<TItem, Kind>::SaveToStream(TStream& S) const {
    uint8_t magic[16];
    std::memcpy(magic, Kind.Magic, 14);
    magic[14] = 0x1A;
    magic[15] = 0;
    S.WriteBuffer(magic, 16);
    WriteValue(S, kVersion);
    WriteValue(S, static_cast<int32_t>(FList.size()));
    for (const TItem& it : FList) {
        WriteEntryNumbers(S, it);
        WriteValue(S, static_cast<int32_t>(it.szComment.size()));
        WriteValue(S, static_cast<int32_t>(it.szFileName.size()));
        S.WriteBuffer(it.szComment.data(), int64_t(it.szComment.size()));
        S.WriteBuffer(it.szFileName.data(), int64_t(it.szFileName.size()));
    }
}

template <class TItem, const TLuMasterKind& Kind>
void TLuMasterList<TItem, Kind>::LoadFromFile(const std::string& szFile) {
    const std::string name = szFile.empty() ? GetDefaultFile() : szFile;
    if (!win::FileExists(name)) {
        Clear();
        SaveToFile(name);
        return;
    }
    LoadFromFileNoCreate(name);
}

template <class TItem, const TLuMasterKind& Kind>
void TLuMasterList<TItem, Kind>::LoadFromFileNoCreate(const std::string& szFile) {
    const std::string name = szFile.empty() ? GetDefaultFile() : szFile;
    if (!win::FileExists(name)) {
        Clear();
        return;
    }
    TMemoryStream m;
    try {
        m.LoadFromFile(name);
    } catch (...) {
        Clear();
        throw;
    }
    LoadFromStream(m);
}

template <class TItem, const TLuMasterKind& Kind>
void TLuMasterList<TItem, Kind>::SaveToFile(const std::string& szFile) const {
    const std::string name = szFile.empty() ? GetDefaultFile() : szFile;
    const std::string folder = win::ExtractFilePath(name);
    if (!folder.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
    }
    TMemoryStream m;
    SaveToStream(m);
    m.SaveToFile(name);
}

template <class TItem, const TLuMasterKind& Kind> std::string TLuMasterList<TItem, Kind>::GetDefaultFile() {
    return GetMasterFolder() + Kind.FileName;
}
template <class TItem, const TLuMasterKind& Kind> std::string TLuMasterList<TItem, Kind>::GetMasterFolder() {
    return LuUserFolder() + Kind.Folder + "/";
}
template <class TItem, const TLuMasterKind& Kind>
std::string TLuMasterList<TItem, Kind>::GetDefaultFileOld() {
    return win::ExtractFilePath(win::ExecutablePath()) + Kind.Folder + "/" + Kind.FileName;
}

template class TLuMasterList<TLuFrame, kLuFrameKind>;
template class TLuMasterList<TLuRaster, kLuRasterKind>;

int32_t TLuFrameList::GetScale(int nIdx) const {
    const double v = std::trunc(GetSclDxf(nIdx) / GetSclMM(nIdx) * 1000);
    if (!std::isfinite(v) || v > std::numeric_limits<int32_t>::max() ||
        v < std::numeric_limits<int32_t>::min())
        return 0;
    return static_cast<int32_t>(v);
}

} // namespace kel
