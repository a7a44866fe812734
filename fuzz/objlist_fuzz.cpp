// Persistent objects and owned object lists (core/values/dwaCollection.h)
// over any bytes: a list of items and a list of lists of items. Properties:
// loading either succeeds or raises EReadError; a list never holds more
// items than its bytes could carry; what a loaded list saves loads again
// into a list that saves the very same bytes and compares Same.
#include "core/values/dwaCollection.h"
#include "fuzz/FuzzSupport.h"

namespace {

using namespace kel;

// An item as a module would write one: its base block, then one block of
// fields (read into locals and kept only when the whole block was read).
class Item : public TDwaPersistent {
public:
    std::int32_t Code = 0;
    std::string Name;
    TDoubleDynArray Values;

    void LoadFromStream(TStream& s) override {
        TDwaPersistent::LoadFromStream(s);
        std::int32_t code = 0;
        std::string name;
        TDoubleDynArray values;
        ReadBlock(s, [&](TStream& b) {
            ReadValue(b, code);
            name = ReadString(b);
            ReadDyn(b, values);
        });
        Code = code;
        Name = std::move(name);
        Values = std::move(values);
    }
    void SaveToStream(TStream& s) const override {
        TDwaPersistent::SaveToStream(s);
        WriteBlock(s, [&](TStream& b) {
            WriteValue(b, Code);
            WriteString(b, Name);
            WriteDyn(b, Values);
        });
    }
};

using ItemList = TDwaObjectList<Item>;
using ListList = TDwaObjectList<ItemList>;

template <class List> void Check(const std::string& bytes) {
    TMemoryStream m(bytes.data(), bytes.size());
    List list;
    try {
        list.LoadFromStream(m);
    } catch (const EKelError&) {
        // A short stream is a read error, a negative count a range error.
        return;
    }
    KEL_FUZZ_CHECK(static_cast<std::size_t>(list.Count()) <= bytes.size() / 4 + 1);
    const std::vector<std::uint8_t> image = list.Image();
    TMemoryStream m2(image);
    List again;
    again.LoadFromStream(m2); // what was saved must load: no exception expected
    KEL_FUZZ_CHECK(m2.Position() == m2.Size());
    KEL_FUZZ_CHECK(again.Count() == list.Count());
    KEL_FUZZ_CHECK(again.Image() == image);
    KEL_FUZZ_CHECK(again.Same(list));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] & 1)
        Check<ListList>(bytes);
    else
        Check<ItemList>(bytes);
    return 0;
}

namespace kel::fuzz {

void Seeds(std::vector<std::string>& out) {
    auto item = [](std::int32_t code, std::string name, TDoubleDynArray v) {
        auto p = std::make_unique<Item>();
        p->Code = code;
        p->Name = std::move(name);
        p->Values = std::move(v);
        return p;
    };
    ItemList items;
    items.Add(item(1, "幅員", {3.5, -0.02}));
    items.Add(item(-7, "", {}));
    items.Add(item(0x7FFFFFFF, "long name of a component", {1e300, 0, -0.0}));
    auto img = [](const TDwaPersistent& p) {
        auto b = p.Image();
        return std::string(b.begin(), b.end());
    };
    out.push_back(std::string(1, '\0') + img(items));
    out.push_back(std::string(1, '\0') + img(ItemList()));
    ListList lists;
    lists.Emplace();
    lists.Items(lists.Emplace())->Add(item(2, "a", {1}));
    lists.Items(0)->Add(item(3, "b", {2, 3}));
    out.push_back(std::string(1, '\1') + img(lists));
}

} // namespace kel::fuzz
