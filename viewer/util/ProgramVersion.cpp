#include "viewer/util/ProgramVersion.h"

#include <cstring>

// The build passes the project's version; a build without it counts as 0.0.0.0.
#ifndef KEL_VERSION_MAJOR
#define KEL_VERSION_MAJOR 0
#endif
#ifndef KEL_VERSION_MINOR
#define KEL_VERSION_MINOR 0
#endif
#ifndef KEL_VERSION_PATCH
#define KEL_VERSION_PATCH 0
#endif
#ifndef KEL_VERSION_TWEAK
#define KEL_VERSION_TWEAK 0
#endif

namespace kel {

namespace {

constexpr std::uint32_t kMajor = KEL_VERSION_MAJOR, kMinor = KEL_VERSION_MINOR, kRelease = KEL_VERSION_PATCH,
                        kBuild = KEL_VERSION_TWEAK;

// A version block with its root node and the fixed file information only:
// header (length, value length, type), the key "VS_VERSION_INFO" in UTF-16
// with its terminator, padding to four bytes and the 52 bytes of the value.
struct TVersionBlock {
    std::uint16_t Length, ValueLength, Type;
    char16_t Key[16];
    std::uint16_t Padding;
    std::uint32_t Fixed[13];
};
static_assert(sizeof(TVersionBlock) == 92);

// In its own section of the program file; kept although nothing reads it
// in memory (retain: also by a link that drops unreferenced sections).
[[gnu::section(".kel_version"), gnu::used, gnu::retain]] constexpr TVersionBlock kVersionBlock{
    sizeof(TVersionBlock),
    52,
    0,
    u"VS_VERSION_INFO",
    0,
    {0xFEEF04BDu,             // signature
     0x00010000u,             // structure version
     (kMajor << 16) | kMinor, // file version
     (kRelease << 16) | kBuild,
     (kMajor << 16) | kMinor, // product version
     (kRelease << 16) | kBuild,
     0x3Fu,       // flags mask
     0u,          // flags
     0x00040004u, // operating system
     1u,          // file type: application
     0u, 0u, 0u}};

} // namespace

std::array<std::uint16_t, 4> ProgramVersionNumbers() {
    return {static_cast<std::uint16_t>(kMajor), static_cast<std::uint16_t>(kMinor),
            static_cast<std::uint16_t>(kRelease), static_cast<std::uint16_t>(kBuild)};
}

TModuleVersion ProgramVersion() {
    const auto v = ProgramVersionNumbers();
    return MakeModuleVersion(v[0], v[1], v[2], v[3]);
}

std::vector<std::uint8_t> ProgramVersionBlock() {
    std::vector<std::uint8_t> b(sizeof kVersionBlock);
    std::memcpy(b.data(), &kVersionBlock, sizeof kVersionBlock);
    return b;
}

} // namespace kel
