#pragma once
// Main points of railway alignments: the kind of each main point (beginning
// of transition, of circular curve, point of compound curve, ...) with the
// IP group it belongs to, the names built from them ("RBTC 01-0"), and the
// main point nearest to a station.
#include "core/records/TeskSyu.h"
#include "platform/sys/KelExport.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kel {

enum TARASpType : uint8_t {
    spNONE = 0,
    spBP,
    spBTC,
    spBCC,
    spBIT,
    spEIT,
    spECC,
    spETC,
    spPCC,
    spPRC,
    spBRT,
    spPRT,
    spERT,
    spEP,
    spJTC,
    spEC,
    spBREAK,
    spXXX,
    sp
};

#pragma pack(push, 1)
struct TARASPKind {
    uint8_t flg; // TARASpType
    uint8_t Reserved[3];
    int32_t IpNo;
};
#pragma pack(pop)
static_assert(sizeof(TARASPKind) == 8);

// One record per main point (nn records).
std::vector<TARASPKind> GetSpKinds_Railroad(const TTeskSYU& Syu);
// The kind text of a type (code page 932 bytes, trailing spaces kept).
std::string SpKindText(uint8_t type);
// The names of all main points (code page 932), also stored into sokmei
// (at most 19 bytes, cut on a character boundary).
std::vector<std::string> SyuName_Railroad(TTeskSYU& Syu, int32_t StartIp, int32_t Digits,
                                          const std::string& Header);
int32_t GetNearSyuNo(const TTeskSYU& Syu, double Sta) noexcept;

} // namespace kel

extern "C" {
// Kinds: room for nn records.
KEL_EXPORT void dovGetSpKinds_Railroad(const kel::TTeskSYU* Syu, kel::TARASPKind* Kinds);
// Header: code page 932, zero-terminated (null: empty). Names (may be null)
// receives an array of NameCount zero-terminated code page 932 names; the
// caller frees each name and then the array with dovFreeMem.
KEL_EXPORT void dovSyuName_Railroad(kel::TTeskSYU* Syu, int32_t StartIp, int32_t Digits, const char* Header,
                                    char*** Names, int32_t* NameCount);
KEL_EXPORT int32_t dovGetNearSyuNo(const kel::TTeskSYU* Syu, double Sta);
}
