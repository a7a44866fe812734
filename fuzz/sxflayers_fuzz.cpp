// The SXF layer settings table (engine/sxf/SxfConst.h): its plain and framed
// stream forms. A form that reads is written again, reads back to an equal
// table and writes the same bytes; a form that fails leaves the table as it
// was.
#include "engine/sxf/SxfConst.h"
#include "fuzz/FuzzSupport.h"

namespace {

std::string Bytes(const kel::TCSXFSetLAYERS& t, bool framed) {
    kel::TMemoryStream m;
    if (framed)
        t.SaveToStream_F(m);
    else
        t.SaveToStream(m);
    return std::string(m.Bytes().begin(), m.Bytes().end());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const bool framed = (data[0] & 1) != 0;
    kel::TMemoryStream in(data + 1, size - 1);
    kel::TCSXFSetLAYERS t;
    t.SetCaption(kel::AnsiString(std::string("before")));
    const std::string before = Bytes(t, false);
    try {
        if (framed)
            t.LoadFromStream_F(in);
        else
            t.LoadFromStream(in);
    } catch (const kel::EKelError&) {
        KEL_FUZZ_CHECK(Bytes(t, false) == before);
        return 0;
    }
    const std::string once = Bytes(t, false);
    kel::TMemoryStream again(once.data(), once.size());
    kel::TCSXFSetLAYERS u;
    u.LoadFromStream(again);
    KEL_FUZZ_CHECK(u.CheckSXFSetLAYERS(t));
    KEL_FUZZ_CHECK(Bytes(u, false) == once);
    return 0;
}

namespace kel::fuzz {

void Seeds(std::vector<std::string>& out) {
    TCSXFSetLAYERS t;
    t.SetCaption(AnsiString(std::string("caption")));
    for (int i = 0; i < 3; ++i) {
        TSxfSetLAYER e;
        e.name = AnsiString(std::string("entry") + char('0' + i));
        e.Color = 10 + i;
        e.LineType = i;
        t.Add(e);
    }
    t.LineStyles[20].Name = AnsiString(std::string("user"));
    t.LineStyles[20].Seg = 2;
    out.push_back(std::string(1, '\0') + Bytes(t, false));
    out.push_back(std::string(1, '\1') + Bytes(t, true));
    out.push_back(std::string(1, '\0') + Bytes(TCSXFSetLAYERS(), false));
}

} // namespace kel::fuzz
