#pragma once
// What the targets of the system's stream readers share: the bytes an object
// saves, a load that a refusal leaves without effect, the load-save fixpoint
// of a taken input, and targets whose first byte picks one of two readers,
// with their seeds.
#include "core/base/Stream.h"
#include "fuzz/FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kel::fuzz {

// The bytes x saves to a memory stream.
template <class T> std::vector<std::uint8_t> SavedBytes(T& x) {
    TMemoryStream ms;
    x.SaveToStream(ms);
    return ms.Bytes();
}

// Loads the bytes into x: true when taken; refused (EKelError), x still
// saves the bytes it saved before.
template <class T> bool LoadOrKeep(T& x, const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> held = SavedBytes(x);
    TMemoryStream s(data, size);
    try {
        x.LoadFromStream(s);
    } catch (const EKelError&) {
        KEL_FUZZ_CHECK(SavedBytes(x) == held);
        return false;
    }
    return true;
}

// Saves x, then cycles times loads those bytes into a fresh object (fresh()),
// checks it (check(back)) and saves it again, to the same bytes.
template <class T, class Fresh, class Check> void CheckReloads(T& x, int cycles, Fresh fresh, Check check) {
    std::vector<std::uint8_t> gen = SavedBytes(x);
    for (int cycle = 0; cycle < cycles; ++cycle) {
        TMemoryStream in(gen.data(), gen.size());
        auto back = fresh();
        back.LoadFromStream(in);
        check(back);
        std::vector<std::uint8_t> next = SavedBytes(back);
        KEL_FUZZ_CHECK(SameBytes(next, gen));
        gen = std::move(next);
    }
}

// A target of two readers: the lowest bit of the first byte picks one (0:
// read0, 1: read1), which reads the bytes after it.
template <class Read0, class Read1>
int ByFirstBit(const std::uint8_t* data, std::size_t size, Read0 read0, Read1 read1) {
    if (size == 0)
        return 0;
    if (data[0] & 1)
        read1(data + 1, size - 1);
    else
        read0(data + 1, size - 1);
    return 0;
}

// A seed of such a target: the tag byte, then the reader's bytes.
inline void AddTaggedSeed(std::vector<std::string>& out, char tag, const std::vector<std::uint8_t>& b) {
    std::string s(1, tag);
    s.append(b.begin(), b.end());
    out.push_back(std::move(s));
}

} // namespace kel::fuzz
