#pragma once
// Packing of a whole memory stream behind the magic "$ZLIB$10": the eight
// magic bytes, the Int64 unpacked size, then a zlib stream (RFC 1950) of the
// unpacked contents.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace kel {

class TMemoryStream;

inline constexpr char kZLibMagic[8] = {'$', 'Z', 'L', 'I', 'B', '$', '1', '0'};

// Replaces the contents by their packed form (default level, window bits
// 15, memory level 8); the position ends at the end. Compression errors
// raise EWriteError and leave the stream unchanged. Contents up to
// kPackPiece bytes give deflate's single-pass bytes; longer contents are
// deflated in pieces of kPackPiece bytes on the current thread pool, each
// primed with the window before it, and joined into one zlib stream.
void PackZLib(TMemoryStream& S);
// The same at a deflate level of 0 to 9 (-1: the default, 6); the stream's
// form is the same at every level, and any inflater reads it.
void PackZLib(TMemoryStream& S, int Level);
// Replaces the contents by their packed form whose zlib stream Deflate
// appends to the magic and size it is handed (its output vector); the
// contents change only once Deflate returns, so an error it raises leaves
// the stream unchanged. The position ends at the end.
using TZLibDeflater =
    std::function<void(const std::vector<std::uint8_t>& Src, std::vector<std::uint8_t>& Out)>;
void PackWith(TMemoryStream& S, const TZLibDeflater& Deflate);
// The two bytes deflate begins a zlib stream with at a level (32 KiB window).
std::uint16_t ZLibHeader(int Level) noexcept;
inline constexpr std::size_t kPackPiece = std::size_t{1} << 20;
// Replaces packed contents by the unpacked bytes and leaves other contents
// as they are; the position ends at 0 in every case. A size below zero or
// beyond what the packed bytes can give (deflate packs at most 1032:1) or
// beyond kMaxUnpackedSize, damaged data, and data ending before the size is
// reached raise EReadError and leave the stream unchanged.
void UnpackZLib(TMemoryStream& S);
// The same with a limit of its own on the stored size. Room is reserved
// for at most 256 times the packed bytes at once, and the output grows
// from there with what the inflater gives, so a stored size never reserves
// memory the packed data cannot fill.
void UnpackZLib(TMemoryStream& S, std::int64_t MaxSize);

// The Adler-32 checksum of zlib streams, continued from adler over n bytes
// at p (start from 1), as zlib's adler32 computes it, 16 bytes a step.
std::uint32_t Adler32(std::uint32_t adler, const std::uint8_t* p, std::size_t n) noexcept;

inline constexpr std::int64_t kMaxUnpackedSize = std::int64_t{4} << 30; // 4 GiB

} // namespace kel
