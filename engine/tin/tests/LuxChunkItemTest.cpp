/*
 * Tests how TLuxFile handles chunk types whose content belongs to a registered record class.
 * TValuesItem is a sample record, Registered installs its factory for one type and restores the
 * former one at the end of the scope, and PayloadOf picks that chunk's bytes out of a saved file
 * for comparison with ValuesPayload. Between them the tests follow a record through defaults,
 * saving, loading, clearing and refused input, with registration before the file object is made or
 * after it already holds raw bytes.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "core/base/ScopedSetter.h"
#include "engine/tin/LuxFile.h"
#include "engine/tin/tests/LuxTestUtil.h"
#include "platform/sys/KelError.h"

using namespace kel;
using namespace kel::luxtest;

namespace {

// An owner's record: a counted list of Int32 values; defaults to {7}.
class TValuesItem final : public TLuxChunkItem {
public:
    std::vector<int32_t> Values{7};
    void LoadFromStream(TStream& S) override {
        uint16_t n = 0;
        ReadValue(S, n);
        // The length is checked before the list is allocated, so a count larger than the data
        // fails early.
        if (BytesLeft(S) < int64_t(n) * 4)
            throw EReadError("values cut");
        std::vector<int32_t> v(n);
        for (auto& x : v)
            ReadValue(S, x);
        // Replaced only after everything was read; an exception above leaves the old values in
        // place.
        Values = std::move(v);
    }
    void SaveToStream(TStream& S) const override {
        // The count takes 16 bits, so a list must not exceed 65535 values.
        WriteValue(S, uint16_t(Values.size()));
        for (int32_t x : Values)
            WriteValue(S, x);
    }
    std::unique_ptr<TLuxChunkItem> Clone() const override { return std::make_unique<TValuesItem>(*this); }
};

std::unique_ptr<TLuxChunkItem> MakeValues() {
    return std::make_unique<TValuesItem>();
}

// Builds by hand the layout that SaveToStream writes, so {7} becomes 6 bytes: a 2-byte count and
// one 4-byte value.
Bytes ValuesPayload(std::initializer_list<int32_t> v) {
    Bytes b;
    PutV(b, uint16_t(v.size()));
    for (int32_t x : v)
        PutV(b, x);
    return b;
}

// Registers the test record for one chunk type while the answer lives.
auto Registered(TLuxDataType t) {
    // The new factory is installed while the lambda is being created, and its capture keeps the
    // former one. The caller must hold the answer in a named variable, because a discarded one
    // would undo the registration at once.
    return TScopeRestore([t, old = RegisterLuxChunkItem(t, &MakeValues)] { RegisterLuxChunkItem(t, old); });
}

// The payload of one chunk type in a saved file.
Bytes PayloadOf(const Bytes& file, uint8_t type) {
    // Chunks start after 16 bytes of file head. Each has a type byte, a 4-byte size and the
    // payload, so the next one lies 5 + size further on, and type 0 ends the walk.
    size_t p = 16;
    while (p + 5 <= file.size()) {
        uint32_t size = 0;
        std::memcpy(&size, &file[p + 1], 4);
        if (file[p] == type)
            return Bytes(file.begin() + long(p + 5), file.begin() + long(p + 5 + size));
        if (file[p] == 0)
            break;
        p += 5 + size;
    }
    // A missing chunk and one with no content give the same empty answer.
    return {};
}

} // namespace

TEST(LuxChunkItems, OnlyOwnedTypesRegister) {
    for (int t : {0, 1, 3, 5, 6, 8, 9, 12, 14, 16})
        EXPECT_THROW(RegisterLuxChunkItem(TLuxDataType(t), &MakeValues), EKelError) << t;
    // Also relies on the guards of other tests having put back the empty factory.
    for (int t : {4, 7, 13, 17, 18})
        EXPECT_EQ(LuxChunkItemFactory(TLuxDataType(t)), nullptr) << t;
}

TEST(LuxChunkItems, RegisteredRecordIsReadWrittenAndDefaulted) {
    TestDir();
    const auto reg = Registered(__LU_CSINFO__);
    TLuxFile f;
    // A new file holds the record's defaults and writes them.
    auto* item = f.ChunkItemAs<TValuesItem>(__LU_CSINFO__);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Values, std::vector<int32_t>{7});
    EXPECT_EQ(PayloadOf(Save(f), __LU_CSINFO__), ValuesPayload({7}));
    item->Values = {1, -2, 3};
    const Bytes saved = Save(f);
    EXPECT_EQ(PayloadOf(saved, __LU_CSINFO__), ValuesPayload({1, -2, 3}));
    TLuxFile g;
    Load(g, saved);
    EXPECT_EQ(g.ChunkItemAs<TValuesItem>(__LU_CSINFO__)->Values, (std::vector<int32_t>{1, -2, 3}));
    // Once the record has read the payload, no raw copy is kept beside it.
    EXPECT_TRUE(g.OpaqueChunk(__LU_CSINFO__).empty());
    EXPECT_EQ(Save(g), saved);
    EXPECT_EQ(g.ChunkBytes(__LU_CSINFO__), ValuesPayload({1, -2, 3}));
    // Clearing goes back to the defaults; types without a record have none.
    g.Clear();
    EXPECT_EQ(g.ChunkItemAs<TValuesItem>(__LU_CSINFO__)->Values, std::vector<int32_t>{7});
    EXPECT_EQ(g.ChunkItem(__LU_DMGRIDINFO__), nullptr);
}

TEST(LuxChunkItems, PayloadTheRecordRefusesLeavesTheFileAsItWas) {
    TestDir();
    const auto reg = Registered(__LU_DMGRIDINFO__);
    TLuxFile f;
    f.ChunkItemAs<TValuesItem>(__LU_DMGRIDINFO__)->Values = {5};
    f.LuRstList() = {"a.tif"};
    Bytes b = Magic();
    Bytes cut = ValuesPayload({1, 2, 3});
    // The count still says 3, which needs 12 bytes, but only 11 follow it, so the record refuses
    // the payload.
    cut.resize(cut.size() - 1);
    Chunk(b, __LU_DMGRIDINFO__, cut);
    Chunk(b, __LU_END__, {});
    EXPECT_THROW(Load(f, b), EReadError);
    EXPECT_EQ(f.ChunkItemAs<TValuesItem>(__LU_DMGRIDINFO__)->Values, std::vector<int32_t>{5});
    // The list has nothing to do with the refused chunk and must survive as well: a failed load
    // changes nothing in the file object.
    EXPECT_EQ(f.LuRstList(), std::vector<std::string>{"a.tif"});
}

TEST(LuxChunkItems, BytesKeptBeforeRegistrationAreReadIntoTheRecord) {
    TestDir();
    TLuxFile f;
    // No factory is known yet, so the payload is held as plain bytes until the record is asked for
    // after registration.
    f.OpaqueChunk(__LU_HVMST__) = ValuesPayload({4, 4});
    const auto reg = Registered(__LU_HVMST__);
    EXPECT_EQ(f.ChunkItemAs<TValuesItem>(__LU_HVMST__)->Values, (std::vector<int32_t>{4, 4}));
    EXPECT_EQ(PayloadOf(Save(f), __LU_HVMST__), ValuesPayload({4, 4}));
    // Bytes set through the common form go into the record.
    f.SetChunkBytes(__LU_HVMST__, ValuesPayload({9}));
    EXPECT_EQ(f.ChunkItemAs<TValuesItem>(__LU_HVMST__)->Values, std::vector<int32_t>{9});
    // One byte is less than the 2-byte count, so reading fails at once and the record keeps {9}.
    EXPECT_THROW(f.SetChunkBytes(__LU_HVMST__, {1}), EReadError);
    EXPECT_EQ(f.ChunkItemAs<TValuesItem>(__LU_HVMST__)->Values, std::vector<int32_t>{9});
}

TEST(LuxChunkItems, LandXmlRecordSurvivesClearingAndStartsEachRead) {
    TestDir();
    const auto reg = Registered(__LU_LANDXMLINFO__);
    TLuxFile f;
    f.ChunkItemAs<TValuesItem>(__LU_LANDXMLINFO__)->Values = {13};
    // Unlike the record in RegisteredRecordIsReadWrittenAndDefaulted, which Clear sets back to
    // {7}, this type keeps its value.
    f.Clear();
    EXPECT_EQ(f.ChunkItemAs<TValuesItem>(__LU_LANDXMLINFO__)->Values, std::vector<int32_t>{13});
    // A file without the chunk keeps the held value.
    Bytes b = Magic();
    Chunk(b, __LU_END__, {});
    Load(f, b);
    EXPECT_EQ(f.ChunkItemAs<TValuesItem>(__LU_LANDXMLINFO__)->Values, std::vector<int32_t>{13});
}
