#include "engine/drawing/FigurePages.h"

#include "engine/drawing/BrelPoint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

using namespace kel;
using namespace kel::figure_pages;

namespace {

// Records of a few dozen bytes each, as a drawing's figures take them, over
// more than the least number of ranges; each filled with its own bytes.
struct TRecords {
    std::vector<unsigned char*> Blocks;
    explicit TRecords(size_t bytes) {
        for (size_t done = 0; done < bytes; done += 96) {
            auto* b = static_cast<unsigned char*>(BrelAllocMem(96));
            for (size_t k = 0; k < 96; ++k)
                b[k] = static_cast<unsigned char>(Blocks.size() * 31 + k);
            Blocks.push_back(b);
        }
    }
    ~TRecords() {
        for (unsigned char* b : Blocks)
            BrelFreeMem(b);
    }
    bool Intact() const {
        for (size_t i = 0; i < Blocks.size(); ++i)
            for (size_t k = 0; k < 96; ++k)
                if (Blocks[i][k] != static_cast<unsigned char>(i * 31 + k))
                    return false;
        return true;
    }
};

TEST(FigurePages, NotesKeepEachRangeOnceInARow) {
    // Addresses only: notes never read what they point to.
    const uintptr_t r = 5;
    const auto at = [](uintptr_t a) { return reinterpret_cast<const void*>(a); };
    const uintptr_t base = r << kRangeShift, next = (r + 1) << kRangeShift;
    TRangeNotes n;
    n.Note(at(base));
    n.Note(at(base + 100));
    n.NoteArray(at(base + 200), 256);
    // An array over a range's end notes both ranges, then the next alone.
    n.NoteArray(at(next - 8), 16);
    n.NoteArray(at(next + 64), 16);
    n.NoteArray(nullptr, 16);
    n.NoteArray(at(base), 0);
    EXPECT_EQ(n.Ranges(), (std::vector<uintptr_t>{r, r + 1}));
    n.Note(at(base));
    EXPECT_EQ(n.Ranges(), (std::vector<uintptr_t>{r, r + 1, r}));
    TRangeNotes m;
    m.Append(n);
    m.Append(n);
    EXPECT_EQ(m.Ranges().size(), 6u);
    n.Clear();
    EXPECT_TRUE(n.Ranges().empty());
    n.Note(at(base));
    EXPECT_EQ(n.Ranges(), (std::vector<uintptr_t>{r}));
}

// The records keep every byte when their ranges are collapsed, and each
// range is asked for once; unmapped ranges and records over fewer ranges
// than the least are not asked for at all.
TEST(FigurePages, SettleKeepsContentsAndAsksOnce) {
    std::vector<uintptr_t> unmapped;
    for (uintptr_t r = 1; r <= kMinRanges + 4; ++r)
        unmapped.push_back(r); // the lowest addresses are never mapped
    EXPECT_EQ(Settle(unmapped), 0u);

    TRecords records(size_t(64) << 20);
    TRangeNotes notes;
    for (unsigned char* b : records.Blocks)
        notes.NoteArray(b, 96);
    // Records over fewer ranges than the least are left as they are.
    std::vector<uintptr_t> few(notes.Ranges());
    std::sort(few.begin(), few.end());
    few.erase(std::unique(few.begin(), few.end()), few.end());
    ASSERT_GE(few.size(), kMinRanges);
    few.resize(kMinRanges - 1);
    const size_t before = SettledRanges();
    EXPECT_EQ(Settle(few), 0u);
    EXPECT_EQ(SettledRanges(), before);
    const size_t asked = Settle(notes.Ranges());
    // The records read and written while the system works on their pages.
    EXPECT_TRUE(records.Intact());
    WaitSettled();
    EXPECT_TRUE(records.Intact());
    if (CollapseSupported()) {
        // The records' heap holds whole ranges of them.
        EXPECT_GT(asked, 8u);
        EXPECT_GT(SettledRanges(), before);
    } else {
        EXPECT_EQ(asked, 0u);
    }
    EXPECT_EQ(Settle(notes.Ranges()), 0u);
    WaitSettled();
    EXPECT_TRUE(records.Intact());
}

} // namespace
