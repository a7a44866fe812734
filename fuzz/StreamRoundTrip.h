#pragma once
// The round-trip property of a stream record under fuzzing: the fuzzer's
// bytes are loaded into a fresh object; when the load is refused (TError)
// the object must be as it was, and when it is taken the object's bytes
// must load into another fresh object and save to themselves.
#include "core/base/Stream.h"
#include "fuzz/FuzzSupport.h"

#include <cstdint>
#include <vector>

namespace kel::fuzz {

template <class T> std::vector<std::uint8_t> SavedBytes(T& object) {
    TMemoryStream m;
    object.SaveToStream(m);
    return m.Bytes();
}

// make() gives a fresh object (a smart pointer to it).
template <class TError, class TMake>
void CheckStreamRoundTrip(const std::uint8_t* data, std::size_t size, const TMake& make) {
    auto d = make();
    const std::vector<std::uint8_t> before = SavedBytes(*d);
    TMemoryStream in;
    in.Write(data, static_cast<int64_t>(size));
    in.SetPosition(0);
    try {
        d->LoadFromStream(in);
    } catch (const TError&) {
        KEL_FUZZ_CHECK(SavedBytes(*d) == before);
        return;
    }
    const std::vector<std::uint8_t> once = SavedBytes(*d);
    auto again = make();
    TMemoryStream m;
    m.Write(once.data(), static_cast<int64_t>(once.size()));
    m.SetPosition(0);
    again->LoadFromStream(m);
    KEL_FUZZ_CHECK(SavedBytes(*again) == once);
}

} // namespace kel::fuzz
