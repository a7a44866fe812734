#pragma once
// The named viewpoints of a road scene, in the order they were added or
// moved, with their stream form; storing and renaming ask the name dialog
// through a callback the UI implements.
#include "viewer/scene3d/RDTypes.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace kel {

class TStream;
class TViewPointList;

// The viewpoint name dialog: New stores a viewpoint under a name chosen
// from Proposed, Edit renames entry Idx; the dialog changes the list itself.
enum class TVPDialogMode { dmNew, dmEdit };
using TViewPointNameDialog =
    std::function<bool(TVPDialogMode Mode, TViewPointList& List, const TViewPoint& VP,
                       const std::string& Proposed, std::int32_t Idx)>;

class TViewPointList {
public:
    std::int32_t Add(const std::string& szName, const TViewPoint& VP);
    void Clear() { FList.clear(); }
    void Delete(std::int32_t nIdx);
    void Exchange(std::int32_t a, std::int32_t b);
    std::int32_t Count() const noexcept { return static_cast<std::int32_t>(FList.size()); }
    TViewPoint& GetViewPoint(std::int32_t nIdx);
    const std::string& GetName(std::int32_t nIdx) const;
    void SetName(std::int32_t nIdx, const std::string& Value);
    std::int32_t IndexOf(const std::string& szName) const;

    // Int32 count, then per entry the name (UInt32 byte count, system code
    // page) and six Doubles.
    void SaveToStream(TStream& S) const;
    // Read whole into a fresh list and taken over only when complete; a
    // short or corrupt stream raises EReadError and leaves the list as it was.
    void LoadFromStream(TStream& S);

    // The first "視点%d" (1, 2, ...) not yet a name.
    std::string ProposedName() const;
    bool SaveVP(const TViewPoint& VP, const TViewPointNameDialog& Dialog);
    bool EditVP(std::int32_t nIdx, const TViewPointNameDialog& Dialog);

private:
    void Check(std::int32_t i) const;
    std::vector<std::pair<std::string, TViewPoint>> FList;
};

} // namespace kel
