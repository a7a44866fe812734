// Route data of the 3D scene (viewer/scene3d): the width composition streams
// (TFukuData, TFukuBlock and a lone TFukuInfo), the sign data stream
// (TSignData) and the road-surface models of the plan
// (TPLN3DRomenModelList). A refused input leaves the held data unchanged; whatever loads
// saves and loads back to the same bytes.
#include "core/base/Stream.h"
#include "fuzz/FuzzSupport.h"

#include "viewer/scene3d/FukuInfo.h"
#include "viewer/scene3d/PLAN3DModel.h"
#include "viewer/scene3d/RDMST.h"
#include "viewer/scene3d/SignInfo.h"
#include <type_traits>

namespace {

using namespace kel;

template <class T> std::vector<std::uint8_t> Bytes(T& d) {
    TMemoryStream ms;
    d.SaveToStream(ms);
    return ms.Bytes();
}

template <class T> void Check(const std::uint8_t* data, std::size_t size) {
    T held;
    const std::vector<std::uint8_t> before = Bytes(held);
    TMemoryStream s(data, size);
    try {
        held.LoadFromStream(s);
    } catch (const EKelError&) {
        KEL_FUZZ_CHECK(Bytes(held) == before);
        return;
    }
    const std::vector<std::uint8_t> once = Bytes(held);
    TMemoryStream s2(once.data(), once.size());
    T again;
    again.LoadFromStream(s2);
    KEL_FUZZ_CHECK(Bytes(again) == once);
    // (A NaN width makes a composition unequal even to itself.)
    if constexpr (!std::is_same_v<T, TPLN3DRomenModelList>)
        KEL_FUZZ_CHECK(again.Equal(held) || !held.Equal(held));
}

void SeedMaster(TRDMST& m) {
    m.SignList().GetItem(0)->nn = 2;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    static const TSignMasterLoader old = SetSignMasterLoader(SeedMaster);
    (void)old;
    if (data[0] & 4) {
        Check<TPLN3DRomenModelList>(data + 1, size - 1);
        return 0;
    }
    switch (data[0] & 3) {
    case 0:
        Check<TFukuData>(data + 1, size - 1);
        break;
    case 1:
        Check<TFukuBlock>(data + 1, size - 1);
        break;
    case 2:
        Check<TFukuInfo>(data + 1, size - 1);
        break;
    default:
        Check<TSignData>(data + 1, size - 1);
        break;
    }
    return 0;
}

namespace kel::fuzz {

void Seeds(std::vector<std::string>& out) {
    SetSignMasterLoader(SeedMaster);
    auto put = [&](char tag, const std::vector<std::uint8_t>& b) {
        out.push_back(std::string(1, tag) + std::string(b.begin(), b.end()));
    };
    TFukuInfo a;
    a.Add("中心線");
    a.Add("左:車線");
    a.GetItem(1)->MstAttr = 16;
    a.GetItem(1)->MstDD = 3.25;
    a.Add("幅員中心");
    a.SetLnn(1);
    a.InitLStyle();
    a.InitRunIdx(true);
    // A block of that area, through the block stream.
    TMemoryStream bs;
    const TFKHEAD head{kFukuBlockMagic, kFukuBlockVerLo, kFukuBlockVerHi};
    bs.WriteBuffer(&head, sizeof head);
    WriteValue(bs, std::int32_t{1});
    a.SaveToStream(bs);
    bs.SetPosition(0);
    TFukuData d;
    TFukuBlock& b = d.GetItems(d.Add());
    b.LoadFromStream(bs);
    put('\0', Bytes(d));
    put('\1', Bytes(b));
    put('\2', Bytes(a));
    TSignData s;
    TSignBlock& sb = s.GetItems(s.Add());
    TSignInfo& si = sb.GetItems(sb.Add());
    si.SetCount(2);
    si.GetItem(1)->TexFileName[0][0] = AnsiString("TEXTURE\\a.bmp");
    si.GetItem(1)->Sta = 25;
    put('\3', Bytes(s));
    TPLN3DRomenModelList plan;
    TModelAttr_Rec key;
    key.Mode = 1;
    const TPointX pa[4] = {{0, 0, 1}, {10, 0, 1}, {10, 10, 1}, {0, 10, 1}};
    const TPointX pb[3] = {{10, 0, 1}, {20, 0, 1}, {10, 10, 1}};
    plan.AddPoly(key, 4, pa)->SetName("車道");
    key.Area = 2;
    plan.AddPoly(key, 3, pb);
    put('\4', Bytes(plan));
}

} // namespace kel::fuzz
