#pragma once
// Packing of a whole memory stream behind the magic "$ZLIB$10": the eight
// magic bytes, the Int64 unpacked size, then a zlib stream (RFC 1950) of the
// unpacked contents.
#include <cstdint>

namespace kel {

class TMemoryStream;

inline constexpr char kZLibMagic[8] = {'$', 'Z', 'L', 'I', 'B', '$', '1', '0'};

// Replaces the contents by their packed form (default level, window bits
// 15, memory level 8); the position ends at the end. Compression errors
// raise EWriteError and leave the stream unchanged.
void PackZLib(TMemoryStream& S);
// Replaces packed contents by the unpacked bytes and leaves other contents
// as they are; the position ends at 0 in every case. A size below zero or
// beyond what the packed bytes can give (deflate packs at most 1032:1) or
// beyond kMaxUnpackedSize, damaged data, and data ending before the size is
// reached raise EReadError and leave the stream unchanged.
void UnpackZLib(TMemoryStream& S);
// The same with a limit of its own on the stored size. The output grows
// with what the inflater gives, so a stored size never reserves memory
// the packed data does not fill.
void UnpackZLib(TMemoryStream& S, std::int64_t MaxSize);

inline constexpr std::int64_t kMaxUnpackedSize = std::int64_t{4} << 30; // 4 GiB

} // namespace kel
