// Width data readers (engine/section): the .AWR stream of TOfkData, the
// plain-record reader, the width master TeskOFK.MST and the payloads of the
// extension items (the builder's input and the transition item). Whatever a reader
// takes saves and reads back to the same bytes; a refused input leaves no
// blocks behind.
#include "core/base/Stream.h"
#include "engine/section/OfkData.h"
#include "engine/section/OfkMst.h"
#include "engine/section/OfkRecords.h"
#include "engine/section/WR60Data.h"
#include "engine/section/tests/WRTestSupport.h"
#include "fuzz/FuzzSupport.h"

namespace {

using namespace kel;

std::vector<uint8_t> Bytes(const TOfkData& d) {
    TMemoryStream ms;
    d.SaveToStream(ms);
    return ms.Bytes();
}

void CheckAwr(const std::uint8_t* data, std::size_t size) {
    TMemoryStream s(data, size);
    TOfkData d;
    d.LoadFromStream(s);
    const std::vector<uint8_t> once = Bytes(d);
    TMemoryStream s2(once.data(), once.size());
    TOfkData again;
    again.LoadFromStream(s2);
    KEL_FUZZ_CHECK(again.BlockCount() == d.BlockCount());
    KEL_FUZZ_CHECK(Bytes(again) == once);

    // The plain-record reader: a clean record or a read error with nothing kept.
    TMemoryStream s3(data, size);
    TTeskOFK* P = nullptr;
    try {
        if (TeskOFK_ReadStream(s3, P, nullptr)) {
            KEL_FUZZ_CHECK(P != nullptr);
            TOfkData view;
            view.SetShareData(P);
            const std::vector<uint8_t> b = Bytes(view);
            view.SetShareData(nullptr);
            TMemoryStream s4(b.data(), b.size());
            TOfkData back;
            back.LoadFromStream(s4);
            KEL_FUZZ_CHECK(back.BlockCount() == P->bnn);
        }
    } catch (const EKelError&) {
        KEL_FUZZ_CHECK(P == nullptr);
    }
    TeskOFK_Free(P);
}

void CheckMst(const std::uint8_t* data, std::size_t size) {
    TMemoryStream s(data, size);
    TOfkMstData m;
    try {
        m.LoadFromStream(s);
    } catch (const EKelError&) {
        KEL_FUZZ_CHECK(m.BlockCount() == 0);
        return;
    }
    // Saving repairs broken flags and a block saved without any flag gets
    // the defaults when it is read: after one such cycle the bytes hold.
    auto cycle = [](TOfkMstData& from, TOfkMstData& to) {
        TMemoryStream out;
        from.SaveToStream(out);
        TMemoryStream in(out.Bytes().data(), out.Bytes().size());
        to.LoadFromStream(in);
        return out.Bytes();
    };
    TOfkMstData b1, b2;
    cycle(m, b1);
    const std::vector<uint8_t> once = cycle(b1, b2);
    TMemoryStream twice;
    b2.SaveToStream(twice);
    KEL_FUZZ_CHECK(twice.Bytes() == once);
    for (int i = 0; i < b2.BlockCount(); ++i)
        KEL_FUZZ_CHECK(!b2.CheckHata(i));
}

// A small alignment: straight, clothoid, arc, clothoid, straight.
void FillAlignment(TARAData& a) {
    test::MakeAlignment(a,
                        {{100, 1, 0, 0}, {50, 3, 0, 80}, {100, 2, 80, 80}, {50, 3, 80, 0}, {100, 1, 0, 0}});
}

std::vector<uint8_t> Bytes(TWRExtData& item) {
    TMemoryStream ms;
    item.SaveToStream(ms);
    return ms.Bytes();
}

// Whatever loads saves and loads back to the same bytes; the transition item
// then runs over a fixed alignment (it must neither raise nor fault).
void CheckTransition(const std::uint8_t* data, std::size_t size) {
    const TOfkNotice old = SetOfkNoticeHandler([](const std::string&) {});
    TTeskWR60DATA item;
    TMemoryStream s(data, size);
    item.LoadFromStream(s);
    if (item.Loaded()) {
        const std::vector<uint8_t> once = Bytes(item);
        TTeskWR60DATA again;
        TMemoryStream s2(once.data(), once.size());
        again.LoadFromStream(s2);
        KEL_FUZZ_CHECK(again.Loaded());
        KEL_FUZZ_CHECK(Bytes(again) == once);
        TARAData ara;
        FillAlignment(ara);
        item.FAraData = &ara;
        TOfkData ofk;
        KEL_FUZZ_CHECK(item.execute(ofk, 0));
    }
    SetOfkNoticeHandler(old);
}

void CheckBuilderInput(const std::uint8_t* data, std::size_t size) {
    TMAInputInfo info;
    TMemoryStream s(data, size);
    try {
        info.LoadFromStream(s);
    } catch (const EKelError&) {
        return;
    }
    const std::vector<uint8_t> once = Bytes(info);
    TMAInputInfo again;
    TMemoryStream s2(once.data(), once.size());
    again.LoadFromStream(s2);
    KEL_FUZZ_CHECK(Bytes(again) == once);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    if (data[0] & 1)
        CheckMst(data + 1, size - 1);
    else if (data[0] & 2)
        (data[0] & 4 ? CheckBuilderInput : CheckTransition)(data + 1, size - 1);
    else
        CheckAwr(data + 1, size - 1);
    return 0;
}

namespace kel::fuzz {

void Seeds(std::vector<std::string>& out) {
    // A route of two areas with widths, cross-falls and surface rows.
    TOfkData d;
    d.SetBlockCount(2);
    d.SetNames(0, "本線");
    d.SetAreaCounts(0, 2);
    TOfkMstData m;
    m.SetBlockCount(1);
    for (int lr = 0; lr < 2; ++lr) {
        m.SetFK_Counts(0, lr, 3);
        m.SETFK_DATA(0, lr, 0, AWRTP_SY, "車線", 3.25, 0);
        m.SETFK_DATA(0, lr, 1, AWRTP_SF, "ｻｰﾌｪｲｽ", 0, 0);
        m.SETFK_DATA(0, lr, 2, AWRTP_RO, "路肩", 1.0, 0);
    }
    m.InitHata(0, true);
    for (int a = 0; a < 2; ++a) {
        d.ChangeOfkMst(0, a, m.GetData(0), false);
        d.GetAreaPtr(0, a)->sta = 100.0 * a;
        d.SetFkCounts(0, a, 3);
        d.SetSlpCounts(0, a, 2);
        d.SetSfdCounts(0, a, 2);
        for (int r = 0; r < 3; ++r) {
            d.SetFK_sta(0, a, r, 100.0 * a + 40 * r);
            d.SetFK_DD(0, a, r, 1, 0, 3.25 + 0.25 * r);
        }
        d.SetSLP_sta(0, a, 1, 100.0 * a + 80);
        d.SetSlp_DATA(0, a, 1, 0, 0, 2.0);
    }
    TMemoryStream ms;
    d.SaveToStream(ms);
    out.push_back(std::string(1, '\0') + std::string(ms.Bytes().begin(), ms.Bytes().end()));
    // The width master with its built-in templates (a file that is missing).
    TOfkMstData mst;
    mst.LoadFromFile("/nonexistent/TeskOFK.MST");
    mst.SetBlockCount(6);
    TMemoryStream mm;
    mst.SaveToStream(mm);
    out.push_back(std::string(1, '\x01') + std::string(mm.Bytes().begin(), mm.Bytes().end()));
    // A transition item after a run (analyses filled) and a builder input.
    TARAData ara;
    FillAlignment(ara);
    TTeskWR60DATA item;
    item.InitData(0, 0, 4);
    item.FAraData = &ara;
    TOfkData w;
    item.execute(w, 0);
    const std::vector<uint8_t> t = Bytes(item);
    out.push_back(std::string(1, '\x02') + std::string(t.begin(), t.end()));
    TMAInputInfo info;
    info.InitData(0x20, 0);
    const std::vector<uint8_t> b = Bytes(info);
    out.push_back(std::string(1, '\x06') + std::string(b.begin(), b.end()));
}

} // namespace kel::fuzz
