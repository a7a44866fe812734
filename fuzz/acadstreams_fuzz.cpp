// The stream forms of the CAD output (viewer/autocad): line-style conversion
// lists (AcLStyleConv.h) and the existing-ground GenInfo block
// (RDGenkyoList.h). The first byte picks the reader. A refused stream
// leaves the held list as it was; a taken list saves, and that loads and
// saves to the same bytes; a GenInfo block never changes objects it does
// not name.
#include "core/base/Stream.h"
#include "fuzz/FuzzSupport.h"
#include "platform/sys/KelError.h"
#include "viewer/autocad/AcLStyleConv.h"
#include "viewer/autocad/RDGenkyoList.h"

namespace {

using namespace kel;

std::vector<uint8_t> Bytes(const TAcLStyleConvList& l) {
    TMemoryStream m;
    l.SaveToStream(m);
    return m.Bytes();
}

void ConvList(const std::uint8_t* data, std::size_t size) {
    TAcLStyleConvList held;
    held.SetName("held");
    held.Add().SetLStyle("held");
    const auto before = Bytes(held);
    TMemoryStream s(data, size);
    try {
        held.LoadFromStream(s);
    } catch (const EKelError&) {
        KEL_FUZZ_CHECK(Bytes(held) == before);
        return;
    }
    KEL_FUZZ_CHECK(s.Position() <= static_cast<int64_t>(size));
    const auto saved = Bytes(held);
    TAcLStyleConvList again;
    TMemoryStream m(saved.data(), saved.size());
    again.LoadFromStream(m);
    KEL_FUZZ_CHECK(Bytes(again) == saved);
}

void GenInfo(const std::uint8_t* data, std::size_t size) {
    TRDGenkyoList l;
    const int i = l.Add();
    l.UpdateNames();
    l.GetItems(i).SetColorMode(7);
    TMemoryStream s(data, size);
    try {
        l.LoadFromStream_GenInfo(s);
    } catch (const EKelError&) {
        KEL_FUZZ_CHECK(l.GetItems(i).ColorMode() == 7);
        return;
    }
    KEL_FUZZ_CHECK(s.Position() <= static_cast<int64_t>(size));
    KEL_FUZZ_CHECK(l.Count() == 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    if (data[0] & 1)
        GenInfo(data + 1, size - 1);
    else
        ConvList(data + 1, size - 1);
    return 0;
}

namespace kel::fuzz {

void Seeds(std::vector<std::string>& out) {
    TAcLStyleConvList l;
    l.InitSxf();
    l.SetName("鉄道");
    l.SetProtect(true);
    auto b = Bytes(l);
    out.push_back(std::string(1, '\0') + std::string(b.begin(), b.end()));
    TAcLStyleConvList empty;
    b = Bytes(empty);
    out.push_back(std::string(1, '\0') + std::string(b.begin(), b.end()));
    TRDGenkyoList g;
    g.Add();
    g.Add();
    TMemoryStream m;
    g.SaveToStream_GenInfo(m);
    const auto gb = m.Bytes();
    out.push_back(std::string(1, '\1') + std::string(gb.begin(), gb.end()));
}

} // namespace kel::fuzz
