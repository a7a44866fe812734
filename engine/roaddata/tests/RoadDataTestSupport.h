#pragma once
// Fixtures of the design-data tests: a private folder, packed-field copies
// and the truncation/mutation loop every reader goes through.
#include "core/base/Stream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

namespace kel::test {

// A copy of a packed field (assertions bind references to their arguments).
template <class T> T V(T value) {
    return value;
}

class TempFolder {
public:
    TempFolder() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "roaddataXXXXXX").string();
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back(0);
        path_ = mkdtemp(buf.data());
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(path_, ec);
    }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

inline std::vector<uint8_t> BytesOf(TMemoryStream& ms) {
    return ms.Bytes();
}

inline void WriteBytes(const std::string& file, const std::vector<uint8_t>& bytes) {
    TMemoryStream ms(bytes);
    ms.SaveToFile(file);
}

inline std::vector<uint8_t> ReadBytes(const std::string& file) {
    TMemoryStream ms;
    ms.LoadFromFile(file);
    return ms.Bytes();
}

// Runs Read on every truncation of Valid and on seeded mutations of it.
// Read answers whether it accepted the bytes and, when it did, the image its
// writer produces of what it read; that image must read again.
using TReadAndRewrite =
    std::function<bool(const std::vector<uint8_t>& bytes, std::vector<uint8_t>& rewritten)>;

inline void TruncateAndMutate(const std::vector<uint8_t>& Valid, const TReadAndRewrite& Read,
                              int Mutations = 400) {
    auto check = [&](const std::vector<uint8_t>& bytes) {
        std::vector<uint8_t> again;
        if (Read(bytes, again)) {
            std::vector<uint8_t> third;
            ASSERT_TRUE(Read(again, third)) << "an accepted input did not reload after saving";
            EXPECT_EQ(again, third);
        }
    };
    for (size_t n = 0; n < Valid.size(); ++n)
        check(std::vector<uint8_t>(Valid.begin(), Valid.begin() + long(n)));
    std::mt19937 rng(20261227);
    for (int k = 0; k < Mutations; ++k) {
        std::vector<uint8_t> m = Valid;
        const int flips = 1 + int(rng() % 4);
        for (int f = 0; f < flips; ++f)
            m[rng() % m.size()] = uint8_t(rng());
        check(m);
    }
}

} // namespace kel::test
