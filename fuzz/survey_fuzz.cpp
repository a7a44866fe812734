// Survey and design-check data readers (engine/roaddata): named stations
// (.ANP), control points (.ACP), width stakes (.AWP), the design-check
// condition set, the route file (.ARY) and the master (TeskKIKA.MST).
// Whatever a reader takes saves and reads back to the same bytes; a refused
// input leaves the object as it was.
#include "core/base/Stream.h"
#include "engine/roaddata/AcpData.h"
#include "engine/roaddata/HabData.h"
#include "engine/roaddata/KikaMst.h"
#include "engine/roaddata/NinData.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/SurveySeeds.h"

namespace {

using namespace kel;

template <class T> std::vector<uint8_t> Bytes(T& d) {
    TMemoryStream ms;
    d.SaveToStream(ms);
    return ms.Bytes();
}

// Reads the bytes into a fresh object; when it takes them, its image reads
// into a second object whose image is the same.
template <class T> void Check(const std::uint8_t* data, std::size_t size) {
    T a;
    const std::vector<uint8_t> before = Bytes(a);
    TMemoryStream s(data, size);
    try {
        a.LoadFromStream(s);
    } catch (const EKelError&) {
        KEL_FUZZ_CHECK(Bytes(a) == before);
        return;
    }
    const std::vector<uint8_t> once = Bytes(a);
    T b;
    TMemoryStream s2(once.data(), once.size());
    b.LoadFromStream(s2);
    KEL_FUZZ_CHECK(Bytes(b) == once);
}

void CheckNin(const std::uint8_t* data, std::size_t size) {
    TNinData a;
    TMemoryStream s(data, size);
    try {
        a.LoadFromStream(s);
    } catch (const EKelError&) {
        KEL_FUZZ_CHECK(a.BlockCount() == 0);
        return;
    }
    if (a.BlockCount() == 0)
        return;
    const std::vector<uint8_t> once = Bytes(a);
    TNinData b;
    TMemoryStream s2(once.data(), once.size());
    b.LoadFromStream(s2);
    KEL_FUZZ_CHECK(Bytes(b) == once);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::uint8_t* p = data + 1;
    const std::size_t n = size - 1;
    switch (data[0] % 6) {
    case 0:
        CheckNin(p, n);
        break;
    case 1:
        Check<TACPData>(p, n);
        break;
    case 2:
        Check<THabData>(p, n);
        break;
    case 3:
        Check<TKikaMst_DATA>(p, n);
        break;
    case 4:
        Check<TARYDATA>(p, n);
        break;
    default: {
        // The master reads its default file on creation; its stream form is
        // checked on an object that has read one.
        Check<TKikaMst>(p, n);
        break;
    }
    }
    return 0;
}

namespace kel::fuzz {

void Seeds(std::vector<std::string>& out) {
    auto put = [&out](char tag, const std::vector<uint8_t>& b) {
        out.push_back(std::string(1, tag) + std::string(b.begin(), b.end()));
    };
    TNinData nin;
    FillSeedNin(nin);
    put(0, Bytes(nin));

    TACPData acp;
    FillSeedAcp(acp);
    put(1, Bytes(acp));

    THabData hab;
    FillSeedHab(hab);
    put(2, Bytes(hab));

    TKikaMst_DATA set;
    set.SetMName("条件");
    set.SetTBLnn(2);
    put(3, Bytes(set));

    TARYDATA ary;
    ary.CURDATA().SetTBLnn(1);
    put(4, Bytes(ary));

    TKikaMst mst;
    mst.items(0)->SetTBLnn(1);
    put(5, Bytes(mst));
}

} // namespace kel::fuzz
