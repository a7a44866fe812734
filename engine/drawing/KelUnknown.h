#pragma once
// The basic reference-counted interface that interfaces crossing the
// library boundary derive from (query, add a reference, release), with its
// interface identifiers.
#include <cstdint>

namespace kel {

struct TKelGuid {
    uint32_t Data1;
    uint16_t Data2, Data3;
    uint8_t Data4[8];
    bool operator==(const TKelGuid& o) const noexcept;
};

inline constexpr int32_t kNoInterface = static_cast<int32_t>(0x80004002u);

class IKelUnknown {
public:
    virtual int32_t QueryInterface(const TKelGuid& iid, void** out) = 0;
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;

protected:
    ~IKelUnknown() = default;
};

} // namespace kel
