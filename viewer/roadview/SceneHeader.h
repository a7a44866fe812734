#pragma once
// The first 16 bytes of a scene or model file as the viewer reads them to
// choose a window: bytes 0..7 the magic (text up to the first NUL), bytes
// 8..11 the major version (little-endian UInt32).
#include <cstdint>
#include <string>

namespace kel {

inline constexpr const char* kRoadSceneMagic = "RERU3VA";
inline constexpr std::size_t kSceneHeaderSize = 16;
inline constexpr std::uint32_t kSceneMajorVersion = 1;

struct TSceneFileHeader {
    std::string Magic;
    std::uint32_t Major = 0;
    bool IsScene() const { return Magic == kRoadSceneMagic; }
};

// EFOpenError when the file cannot be opened, EReadError when it holds
// fewer than 16 bytes.
TSceneFileHeader ReadSceneFileHeader(const std::string& Path);

} // namespace kel
