#pragma once
// What the master choice form needs of the cross-section drawing master: the
// loaded records (948 bytes each, the first 80 the comment) with one SXF
// table each, the lookup of a record with its table, appending and saving.
// The cross-section data register a factory; without one the form lists no
// record in that mode.
#include "engine/sxf/SxfConst.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace kel {

inline constexpr int kSakuMstDataSize = 948;
inline constexpr int kSakuMstCommentSize = 80;

class ISakuMstAccess {
public:
    virtual ~ISakuMstAccess() = default; // frees the loaded master
    // Loads the master from its file (earlier content is freed).
    virtual void LoadSakuMst() = 0;
    virtual void SaveSakuMst() = 0;
    virtual int32_t Count() const = 0;
    // Record i, kSakuMstDataSize bytes.
    virtual const uint8_t* Record(int32_t i) const = 0;
    virtual const TCSXFSetLAYERS& Table(int32_t i) const = 0;
    // The first record equal to Rec whose table equals Table, or -1.
    virtual int32_t IndexOfSakuMst(const uint8_t* Rec, const TCSXFSetLAYERS& Table) const = 0;
    virtual void AddSakuMst(const uint8_t* Rec, const TCSXFSetLAYERS& Table) = 0;
};

using TSakuMstFactory = std::function<std::unique_ptr<ISakuMstAccess>()>;
// Installs the factory and returns the previous one.
TSakuMstFactory SetSakuMstFactory(TSakuMstFactory Factory);
// A new access object, or null when no factory is installed.
std::unique_ptr<ISakuMstAccess> MakeSakuMstAccess();

} // namespace kel
