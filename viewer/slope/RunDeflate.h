#pragma once
// A deflater made for the slope definition's contents: records of a few
// kilobytes, mostly zero bytes, each repeating the one before it nearly
// whole. Matches are looked for first at the distances of the last two
// matches (a record against the one before it), then through a 4-byte
// hash of the last position seen with those bytes. The output is
// one zlib stream (RFC 1950) of deflate blocks (RFC 1951) that any inflater
// reads; each block (of at most 131,070 symbols) takes the smallest of its
// dynamic-Huffman, fixed-Huffman and stored forms, so data that does not
// pack grows by the zlib header and trailer (6 bytes) and 5 bytes for each
// stored block of at most 65,535 bytes (and one more for each block that
// ends elsewhere).
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kel {

class TMemoryStream;

// Appends the zlib stream of the n bytes at p to out.
void DeflateRuns(const std::uint8_t* p, std::size_t n, std::vector<std::uint8_t>& out);

// Code lengths of at most limit bits (1 to 15) for the counts of n symbols
// (2 to 286) that make the coded size least; the code is complete: with
// fewer than two symbols counted, two symbols get one bit each. More
// symbols counted than limit bits can tell raise std::invalid_argument.
void HuffmanLengths(const std::uint32_t* freq, int n, int limit, std::uint8_t* len);

// Replaces the stream's contents by the packed form UnpackZLib reads (the
// magic "$ZLIB$10", the Int64 unpacked size, the zlib stream of
// DeflateRuns); the position ends at the end.
void PackRuns(TMemoryStream& S);

} // namespace kel
