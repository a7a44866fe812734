/*
 * Keeps an ordered list of name and viewpoint pairs that callers address by zero-based index. The
 * methods that take an index pass it through Check first, so a bad one raises EListError before
 * the vector is touched. Saving and loading mirror each other field by field, and both dialog
 * calls hand over the list itself. Add and SetName accept a name that is already there, and
 * IndexOf then finds the first.
 */
#include "viewer/roadmodel/ViewPointList.h"

#include "viewer/roadmodel/RoadStream.h"

#include "core/base/Stream.h"
#include "platform/sys/Codec.h"
#include "platform/sys/KelError.h"

namespace kel {

void TViewPointList::Check(std::int32_t i) const {
    if (i < 0 || i >= Count())
        throw EListError("リストのインデックスが範囲を超えています (" + std::to_string(i) + ")");
}

std::int32_t TViewPointList::Add(const std::string& szName, const TViewPoint& VP) {
    FList.emplace_back(szName, VP);
    return Count() - 1;
}

void TViewPointList::Delete(std::int32_t nIdx) {
    Check(nIdx);
    FList.erase(FList.begin() + nIdx);
}

void TViewPointList::Exchange(std::int32_t a, std::int32_t b) {
    Check(a);
    Check(b);
    std::swap(FList[static_cast<std::size_t>(a)], FList[static_cast<std::size_t>(b)]);
}

TViewPoint& TViewPointList::GetViewPoint(std::int32_t nIdx) {
    Check(nIdx);
    return FList[static_cast<std::size_t>(nIdx)].second;
}

const std::string& TViewPointList::GetName(std::int32_t nIdx) const {
    Check(nIdx);
    return FList[static_cast<std::size_t>(nIdx)].first;
}

void TViewPointList::SetName(std::int32_t nIdx, const std::string& Value) {
    Check(nIdx);
    FList[static_cast<std::size_t>(nIdx)].first = Value;
}

std::int32_t TViewPointList::IndexOf(const std::string& szName) const {
    for (std::int32_t i = 0; i < Count(); ++i)
        if (FList[static_cast<std::size_t>(i)].first == szName)
            return i;
    return -1;
}

void TViewPointList::SaveToStream(TStream& S) const {
    WriteValue(S, Count());
    for (const auto& [name, vp] : FList) {
        WriteString(S, name);
        const double v[6] = {vp.eyeX, vp.eyeY, vp.eyeZ, vp.AngleH, vp.AngleV, vp.AngleB};
        for (double x : v)
            WriteValue(S, x);
    }
}

void TViewPointList::LoadFromStream(TStream& S) {
    std::vector<std::pair<std::string, TViewPoint>> fresh;
    // The smallest entry takes 52 bytes: a 4-byte name length with no text, plus six 8-byte
    // doubles.
    const std::int32_t n = ReadCount32(S, 4 + 48, "TViewPointList");
    fresh.reserve(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i) {
        std::string name = ReadString(S);
        double v[6];
        for (double& x : v)
            ReadValue(S, x);
        TViewPoint vp;
        vp.eyeX = v[0], vp.eyeY = v[1], vp.eyeZ = v[2], vp.AngleH = v[3], vp.AngleV = v[4], vp.AngleB = v[5];
        fresh.emplace_back(std::move(name), vp);
    }
    FList = std::move(fresh);
}

std::string TViewPointList::ProposedName() const {
    // Gaps are filled first: with 視点1 and 視点3 in the list, the result is 視点2.
    for (int k = 1;; ++k) {
        std::string s = "視点" + std::to_string(k);
        if (IndexOf(s) < 0)
            return s;
    }
}

bool TViewPointList::SaveVP(const TViewPoint& VP, const TViewPointNameDialog& Dialog) {
    return Dialog && Dialog(TVPDialogMode::dmNew, *this, VP, ProposedName(), -1);
}

bool TViewPointList::EditVP(std::int32_t nIdx, const TViewPointNameDialog& Dialog) {
    Check(nIdx);
    // The viewpoint and the name go out as references into FList, so a dialog that adds or deletes
    // entries must not use them afterwards.
    return Dialog && Dialog(TVPDialogMode::dmEdit, *this, GetViewPoint(nIdx), GetName(nIdx), nIdx);
}

} // namespace kel
