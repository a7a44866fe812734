#pragma once
// Helpers the drawing file's tests share.
#include "engine/dov/DovFile.h"
#include "engine/drawing/BrelSettings.h"

#include <gtest/gtest.h>

#include <vector>

namespace kel::dovtest {

// Sets the file-version setting for one test and restores it.
struct VersionScope {
    int32_t old;
    explicit VersionScope(int32_t v) : old(brelGetDOVFileVer()) { brelSetDOVFileVer(v); }
    ~VersionScope() { brelSetDOVFileVer(old); }
};

inline std::vector<uint8_t> Save(TPlotCtl* p) {
    TMemoryStream m;
    EXPECT_TRUE(brelSaveToStream(m, p, nullptr));
    return m.Bytes();
}

inline void Load(TPlotCtl* p, const std::vector<uint8_t>& bytes) {
    TMemoryStream m(bytes);
    brelLoadFromStream(p, nullptr, m);
}

inline int CountFigures(const TPlotCtl* p, int32_t blockNo) {
    const TBlock* b = FindBlockByNo(p, blockNo);
    int n = 0;
    for (const THeader* h = b ? b->lpTop : nullptr; h; h = h->lpNext)
        ++n;
    return n;
}

// A stream that refuses writes reaching beyond a limit: every one, or with
// once only the first (later writes go through again).
class TRefusingStream : public TMemoryStream {
public:
    TRefusingStream(int64_t limit, bool once) : FLimit(limit), FOnce(once) {}
    int64_t Write(const void* b, int64_t n) override {
        if (!FRefused && Position() + n > FLimit) {
            FRefused = FOnce;
            return 0;
        }
        return TMemoryStream::Write(b, n);
    }

private:
    int64_t FLimit;
    bool FOnce;
    bool FRefused = false;
};

} // namespace kel::dovtest
