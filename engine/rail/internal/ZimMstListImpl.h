#pragma once
// The members of TZimMstList; a master's source includes this and
// instantiates the list for its own types.
#include "engine/rail/ZimMstList.h"
#include "engine/rail/internal/RailIO.h"

#include <algorithm>
#include <cstring>

namespace kel {

template <class D, class T, class R> void TZimMstList<D, T, R>::Clear() {
    std::memset(&FDATA, 0, sizeof(FDATA));
    FList.clear();
}

template <class D, class T, class R> void TZimMstList<D, T, R>::Delete(int nIndex) {
    rail::CheckIndex(nIndex, Count());
    FList.erase(FList.begin() + nIndex);
    if (FDATA.CurIndex > Count() - 1)
        FDATA.CurIndex = Count() - 1;
}

template <class D, class T, class R> void TZimMstList<D, T, R>::Exchange(int nIndex1, int nIndex2) {
    rail::CheckIndex(nIndex1, Count());
    rail::CheckIndex(nIndex2, Count());
    std::swap(FList[nIndex1], FList[nIndex2]);
    if (FDATA.CurIndex == nIndex1)
        FDATA.CurIndex = nIndex2;
    else if (FDATA.CurIndex == nIndex2)
        FDATA.CurIndex = nIndex1;
}

template <class D, class T, class R> T& TZimMstList<D, T, R>::GetItems(int nIndex) {
    rail::CheckIndex(nIndex, Count());
    return *FList[nIndex];
}

template <class D, class T, class R> std::vector<std::string> TZimMstList<D, T, R>::Names() const {
    std::vector<std::string> r;
    for (auto& p : FList)
        r.push_back(p->Name());
    return r;
}

template <class D, class T, class R> void TZimMstList<D, T, R>::Assign(const D& Src) {
    const TZimMstList& src = Src;
    Clear();
    FVER = src.FVER;
    FDATA = src.FDATA;
    for (auto& p : src.FList) {
        FList.push_back(std::make_unique<T>());
        Last().Assign(*p);
    }
}

template <class D, class T, class R> bool TZimMstList<D, T, R>::IsMstFile() {
    return rail::FileExists(D::MstFileName());
}
template <class D, class T, class R> bool TZimMstList<D, T, R>::LoadFromFile() {
    return LoadFromFile(D::MstFileName());
}
template <class D, class T, class R> bool TZimMstList<D, T, R>::LoadFromFile(const std::string& FileName) {
    if (!rail::FileExists(FileName))
        return false;
    rail::LoadFile(FileName, [&](TStream& s) { static_cast<D*>(this)->LoadFromStream(s); });
    return true;
}
template <class D, class T, class R> bool TZimMstList<D, T, R>::SaveToFile() {
    return SaveToFile(D::MstFileName());
}
template <class D, class T, class R> bool TZimMstList<D, T, R>::SaveToFile(const std::string& FileName) {
    rail::SaveFile(FileName, [&](TStream& s) { static_cast<D*>(this)->SaveToStream(s); });
    return true;
}

template <class D, class T, class R>
void TZimMstList<D, T, R>::InsertItem(int nIndex, const std::function<std::unique_ptr<T>()>& Make) {
    if (nIndex < 0 || nIndex > Count())
        rail::IndexError(nIndex, Count());
    FList.insert(FList.begin() + nIndex, Make());
    if (FDATA.CurIndex >= nIndex)
        ++FDATA.CurIndex;
}

template <class D, class T, class R>
void TZimMstList<D, T, R>::TakeOver(R Rec, std::vector<std::unique_ptr<T>> Fresh) {
    const int32_t n = static_cast<int32_t>(Fresh.size());
    Rec.CurIndex = n == 0 ? -1 : std::clamp<int32_t>(Rec.CurIndex, 0, n - 1);
    FDATA = Rec;
    FList = std::move(Fresh);
}

template <class D, class T, class R> void TZimMstList<D, T, R>::WriteHead(TStream& S) const {
    R rec = FDATA;
    std::memset(rec.Reserved, 0, sizeof(rec.Reserved));
    rail::WriteRec(S, rec);
    WriteValue(S, static_cast<int32_t>(Count()));
}

} // namespace kel
