// Readers of the running-speed study and the masters (engine/roaddata): the
// .AJT image with its blocks, "TeskAJT.MST", "TeskRMP.MST", "TeskRPP.MST",
// "TeskPROF.MST" of every version, the "PrintStyle" list and the height-check
// block, and the alignment image (.ARA). The first byte picks the reader. A
// reader either refuses the input (leaving what it held) or takes it; what it
// took saves, and that reloads and saves to the same bytes (what a reader
// adds or repairs, such as a master's built-in records, it holds from the
// first reading on).
#include "core/base/Stream.h"
#include "engine/roaddata/AjtData.h"
#include "engine/roaddata/AjtMst.h"
#include "engine/roaddata/AraFile.h"
#include "engine/roaddata/JspData.h"
#include "engine/roaddata/OfkVData.h"
#include "engine/roaddata/PrintSet.h"
#include "engine/roaddata/RmpMst.h"
#include "engine/roaddata/RoadDataNotice.h"
#include "engine/roaddata/RppData.h"
#include "fuzz/FuzzSupport.h"

#include <cstring>
#include <functional>

namespace {

using namespace kel;

using TReader = std::function<bool(const std::vector<uint8_t>& in, std::vector<uint8_t>& out)>;

template <class T, class Save> std::vector<uint8_t> Image(T& obj, Save save) {
    TMemoryStream m;
    save(obj, m);
    return m.Bytes();
}

void Settle(const std::uint8_t* data, std::size_t size, const TReader& read) {
    std::vector<uint8_t> a, b;
    if (!read(std::vector<uint8_t>(data, data + size), a))
        return;
    KEL_FUZZ_CHECK(read(a, b));
    KEL_FUZZ_CHECK(fuzz::SameBytes(a, b));
}

bool ReadAjt(const std::vector<uint8_t>& in, std::vector<uint8_t>& out) {
    TAjtData d;
    d.AddJcp("kept", 1, 1);
    TMemoryStream s(in);
    try {
        d.LoadFromStream(s);
    } catch (const EKelError&) {
        KEL_FUZZ_CHECK(d.JCPCount() == 1);
        return false;
    }
    out = Image(d, [](TAjtData& x, TStream& m) { x.SaveToStream(m); });
    return true;
}

bool ReadAjtMst(const std::vector<uint8_t>& in, std::vector<uint8_t>& out) {
    TAJTMST m(TAJTMST::NoLoad{});
    TMemoryStream s(in);
    m.LoadFromStream(s);
    KEL_FUZZ_CHECK(m.nn() >= 0);
    out = Image(m, [](TAJTMST& x, TStream& t) { x.SaveToStream(t); });
    return true;
}

bool ReadRmp(const std::vector<uint8_t>& in, std::vector<uint8_t>& out) {
    TRmpMstData m;
    TMemoryStream s(in);
    try {
        m.LoadFromStream(s);
    } catch (const EKelError&) {
        KEL_FUZZ_CHECK(m.Count() == 2);
        return false;
    }
    out = Image(m, [](TRmpMstData& x, TStream& t) { x.SaveToStream(t); });
    return true;
}

bool ReadRpp(const std::vector<uint8_t>& in, std::vector<uint8_t>& out) {
    TRppData m;
    TMemoryStream s(in);
    try {
        m.LoadFromStream(s);
    } catch (const EKelError&) {
        KEL_FUZZ_CHECK(m.Count() == 6);
        return false;
    }
    out = Image(m, [](TRppData& x, TStream& t) { x.SaveToStream(t); });
    return true;
}

bool ReadProf(const std::vector<uint8_t>& in, std::vector<uint8_t>& out) {
    TJspData m;
    TMemoryStream s(in);
    m.LoadFromStream(s);
    for (int32_t i = 0; i < m.nn(); ++i)
        KEL_FUZZ_CHECK(m.SXFSetLAYERS(i) != nullptr);
    out = Image(m, [](TJspData& x, TStream& t) { x.SaveToStream(t); });
    return true;
}

bool ReadPrintStyle(const std::vector<uint8_t>& in, std::vector<uint8_t>& out) {
    TTeskMPPrintList l;
    TMemoryStream s(in);
    l.LoadFromStream(s);
    KEL_FUZZ_CHECK(l.CurIndex < l.Count() || l.Count() == 0);
    out = Image(l, [](TTeskMPPrintList& x, TStream& t) { x.SaveToStream(t); });
    return true;
}

bool ReadOfkV(const std::vector<uint8_t>& in, std::vector<uint8_t>& out) {
    TOfkVData d;
    TMemoryStream s(in);
    d.LoadFromStream(s);
    out = Image(d, [](TOfkVData& x, TStream& t) { x.SaveToStream(t); });
    return true;
}

// The alignment as the route caches read it, by a name without a .PAR
// beside it.
bool ReadAra(const std::vector<uint8_t>& in, std::vector<uint8_t>& out) {
    TMemoryStream s(in);
    TTeskSYU* r = nullptr;
    const bool ok = TeskSYU_ReadStream(s, r, "/nonexistent-kel-fuzz/route.ARA");
    if (ok) {
        TMemoryStream m;
        KEL_FUZZ_CHECK(TeskSYU_WriteStream(m, *r));
        out = m.Bytes();
    }
    TeskSYU_Free(r);
    return ok;
}

const TReader kReaders[] = {ReadAjt,  ReadAjtMst,     ReadRmp,  ReadRpp,
                            ReadProf, ReadPrintStyle, ReadOfkV, ReadAra};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        SetDataNoticeHandler([](TDataNoticeKind, const std::string&) {});
        return true;
    }();
    (void)quiet;
    if (size == 0)
        return 0;
    const size_t n = sizeof kReaders / sizeof kReaders[0];
    Settle(data + 1, size - 1, kReaders[data[0] % n]);
    return 0;
}

namespace kel::fuzz {

void Seeds(std::vector<std::string>& out) {
    SetDataNoticeHandler([](TDataNoticeKind, const std::string&) {});
    auto add = [&out](char tag, const std::vector<uint8_t>& b) {
        out.push_back(std::string(1, tag) + std::string(b.begin(), b.end()));
    };
    TAjtData d;
    d.AddJcp("P1", 100, 10);
    d.AddJcp("P2", 200, 12);
    d.KousaInfos.Add("X.ARA", "", 1);
    d.JsfEx.SetCount(2);
    d.OfkVData.AddSta(150);
    d.OfkVData.SetFKIdx(1, 0, 3);
    d.ParallelInfo.AddFileName("P.ARA");
    add(0, Image(d, [](TAjtData& x, TStream& m) { x.SaveToStream(m); }));
    TAJTMST v(TAJTMST::NoLoad{});
    v.SetDefaultData();
    add(1, Image(v, [](TAJTMST& x, TStream& m) { x.SaveToStream(m); }));
    TRmpMstData r;
    add(2, Image(r, [](TRmpMstData& x, TStream& m) { x.SaveToStream(m); }));
    TRppData p;
    add(3, Image(p, [](TRppData& x, TStream& m) { x.SaveToStream(m); }));
    TJspData j;
    j.MakeDefault();
    j.SetCountnn(2);
    add(4, Image(j, [](TJspData& x, TStream& m) { x.SaveToStream(m); }));
    TTeskMPPrintList l;
    l.Add();
    l.Add();
    l.CurIndex = 1;
    add(5, Image(l, [](TTeskMPPrintList& x, TStream& m) { x.SaveToStream(m); }));
    add(6, Image(d.OfkVData, [](TOfkVData& x, TStream& m) { x.SaveToStream(m); }));
    {
        // An alignment of two rows and a break, and the same from a writer
        // before the 1.01 mark with the extended-input flag set.
        TTeskSYU* a = TeskSYU_New();
        std::strcpy(a->comment, "route");
        a->esta = 100;
        a->AxisType = 4;
        a->AXISNO = 9;
        TTeskSYU_DATA rows[2] = {};
        rows[1].sta = 100;
        TTeskSYU_BREAK br[1] = {};
        br[0].bsta1 = 50;
        br[0].bsta2 = 60;
        a->nn = 2;
        a->data = rows;
        a->bnn = 1;
        a->break_ = br;
        TMemoryStream m;
        TeskSYU_WriteStream(m, *a);
        std::vector<uint8_t> img = m.Bytes();
        add(7, img);
        img[8 + 216] = 0; // V101Flg
        img[8 + 217] = 1; // ExtInputFlg
        add(7, img);
        a->data = nullptr;
        a->break_ = nullptr;
        a->nn = a->bnn = 0;
        TeskSYU_Free(a);
    }
}

} // namespace kel::fuzz
