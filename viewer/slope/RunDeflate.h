#pragma once
// A match finder made for the slope definition's contents: records of a
// few kilobytes, mostly zero bytes, each repeating the one before it nearly
// whole. Matches are looked for first at the distances of the last two
// matches (a record against the one before it), then through a 4-byte
// hash of the last position seen with those bytes. Its matches go to the
// general block writer (core/deflate DeflateBlocks.h), and the output is
// one zlib stream (RFC 1950) that any inflater reads: data that does not
// pack grows by the zlib header and trailer (6 bytes) and what the stored
// blocks add.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kel {

class TMemoryStream;

// Appends the zlib stream of the n bytes at p to out.
void DeflateRuns(const std::uint8_t* p, std::size_t n, std::vector<std::uint8_t>& out);

// Replaces the stream's contents by the packed form UnpackZLib reads (the
// magic "$ZLIB$10", the Int64 unpacked size, the zlib stream of
// DeflateRuns); the position ends at the end.
void PackRuns(TMemoryStream& S);

} // namespace kel
