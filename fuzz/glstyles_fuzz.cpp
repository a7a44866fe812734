// The style streams of 3D views: the height line style list
// (engine/tin/LuLineStyle.h) and the guide-style list
// (engine/tin/LuGuideStyle.h). The first byte chooses. A refused stream
// raises EReadError and leaves the list as it was; an accepted one saves,
// and that reads back and saves to the same bytes; a guide list always ends
// with its bounding box and guide plane; a line-style read stays within
// the stream.
#include <cstdlib>

#include "core/base/Stream.h"
#include "engine/tin/LuGuideStyle.h"
#include "engine/tin/LuLineStyle.h"
#include "fuzz/FuzzSupport.h"
#include "platform/sys/KelError.h"

namespace {

using namespace kel;

void NoUserSettings() {
    static const bool once = [] {
        ::setenv("KEL_CONFIG_HOME", "/nonexistent-kel-fuzz", 1);
        return true;
    }();
    (void)once;
}

template <class L> std::vector<std::uint8_t> Save(L& l) {
    TMemoryStream m;
    l.SaveToStream(m);
    return m.Bytes();
}

void FuzzLineStyles(const std::uint8_t* data, std::size_t size) {
    TLuLineStyleList l;
    const auto before = Save(l);
    TMemoryStream m(data, size);
    try {
        l.LoadFromStream(m, false);
    } catch (const EReadError&) {
        KEL_FUZZ_CHECK(Save(l) == before);
        return;
    }
    KEL_FUZZ_CHECK(m.Position() <= int64_t(size));
    KEL_FUZZ_CHECK(l.Count() >= 0 && l.Count() <= TLuLineStyleList::kCount);
    const auto once = Save(l);
    KEL_FUZZ_CHECK(once.size() == size_t(TLuLineStyleList::kStreamBytes));
    TLuLineStyleList g;
    TMemoryStream b(once);
    g.LoadFromStream(b, false);
    KEL_FUZZ_CHECK(Save(g) == once);
}

void FuzzGuideStyles(const std::uint8_t* data, std::size_t size) {
    TLu3DViewGuideStyleList l;
    l.Init();
    l.GetItems(1).Value = 7.5;
    const auto before = Save(l);
    TMemoryStream m(data, size);
    try {
        l.LoadFromStream(m);
    } catch (const EReadError&) {
        KEL_FUZZ_CHECK(Save(l) == before);
        return;
    }
    KEL_FUZZ_CHECK(l.BoundingBox() != nullptr && l.GuideFace() != nullptr);
    const auto once = Save(l);
    TLu3DViewGuideStyleList g;
    TMemoryStream b(once);
    g.LoadFromStream(b);
    KEL_FUZZ_CHECK(Save(g) == once);
    KEL_FUZZ_CHECK(b.Position() == int64_t(once.size()));
}

} // namespace

void kel::fuzz::Seeds(std::vector<std::string>& out) {
    NoUserSettings();
    auto push = [&out](char kind, const std::vector<std::uint8_t>& b) {
        out.push_back(std::string(1, kind) + std::string(b.begin(), b.end()));
    };
    {
        TLuLineStyleList l;
        l.SetItems(3, {12.5, {2, 99}});
        push('\0', Save(l));
    }
    {
        // Five entries only.
        std::vector<std::uint8_t> b(4 + 5 * 16, 0);
        b[0] = 5;
        push('\0', b);
    }
    {
        TLu3DViewGuideStyleList l;
        l.Init();
        push('\1', Save(l));
        l.GuideFace()->Value = -3.25;
        l.Init(); // four items
        push('\1', Save(l));
    }
    {
        // An unknown class before a guide plane.
        std::vector<std::uint8_t> b = {0, 2, 0, 0, 0, 4, 0, 0, 0, 9, 0, 0, 0, 19, 0, 0, 0};
        b.resize(b.size() + 19, 1);
        for (std::uint8_t v : {4, 0, 0, 0, 1, 0, 0, 0, 19, 0, 0, 0})
            b.push_back(v);
        b.resize(b.size() + 19, 0);
        push('\1', b);
    }
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    NoUserSettings();
    if (size == 0)
        return 0;
    if (data[0] & 1)
        FuzzGuideStyles(data + 1, size - 1);
    else
        FuzzLineStyles(data + 1, size - 1);
    return 0;
}
