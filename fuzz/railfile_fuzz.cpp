// The rail file .RWR (engine/rail RailList.h), read with and without a route
// alignment. A refused input leaves the list as it was; a taken one saves,
// and that loads and saves to the same bytes; its tracks answer at stations
// with finite values and a current index inside the tracks.
#include "core/base/Stream.h"
#include "engine/rail/RailList.h"
#include "fuzz/FuzzSupport.h"

#include <cmath>
#include <cstring>

namespace {

using namespace kel;

// Straight, clothoid to R 400, arc, clothoid, straight.
struct Alignment {
    Alignment() {
        const double rows[6][5] = {{0, 1, 0, 0, 0},          {100, 3, 0, 154.92, 400}, {160, 2, 400, 0, 400},
                                   {260, 3, 400, 154.92, 0}, {320, 1, 0, 0, 0},        {500, 65535, 0, 0, 0}};
        std::memset(&Syu, 0, sizeof(Syu));
        for (int i = 0; i < 6; ++i) {
            std::memset(&Data[i], 0, sizeof(Data[i]));
            Data[i].sta = rows[i][0];
            Data[i].curve = static_cast<int32_t>(rows[i][1]);
            Data[i].sr = rows[i][2];
            Data[i].para = rows[i][3];
            Data[i].er = rows[i][4];
            Data[i].len = i < 5 ? rows[i + 1][0] - rows[i][0] : 0;
        }
        Syu.curve = 3;
        Syu.nn = 6;
        Syu.data = Data;
        Syu.ssta = 0;
        Syu.esta = 500;
    }
    TTeskSYU Syu;
    TTeskSYU_DATA Data[6];
};

std::vector<uint8_t> Bytes(TRailList& l) {
    TMemoryStream ms;
    l.SaveToStream(ms);
    return ms.Bytes();
}

void Check(const std::uint8_t* data, std::size_t size, bool withAlignment) {
    static Alignment align;
    TRailList l(false);
    if (withAlignment)
        l.SetSYU(&align.Syu);
    l.Add(true);
    l.SetName(0, "held");
    const std::vector<uint8_t> held = Bytes(l);
    TMemoryStream s(data, size);
    try {
        l.LoadFromStream(s);
    } catch (const EKelError&) {
        KEL_FUZZ_CHECK(Bytes(l) == held);
        return;
    }
    const int32_t cur = l.CurIndex();
    KEL_FUZZ_CHECK(l.Count() == 0 ? cur == -1 : (cur >= 0 && cur < l.Count()));
    if (withAlignment) {
        for (int t = 0; t < l.Count() && t < 3; ++t)
            for (double sta : {50.0, 130.0, 160.0, 200.0, 300.0}) {
                TRailD_Rec r;
                try {
                    l.GetItem(t).GetRailD(sta, r, true, true);
                } catch (const EKelError&) {
                    continue;
                }
                KEL_FUZZ_CHECK(!std::isnan(r.Cant) && !std::isnan(r.Rail_Sit));
            }
    }
    std::vector<uint8_t> gen = Bytes(l);
    for (int cycle = 0; cycle < 2; ++cycle) {
        TRailList back(false);
        if (withAlignment)
            back.SetSYU(&align.Syu);
        TMemoryStream in(gen.data(), gen.size());
        back.LoadFromStream(in);
        KEL_FUZZ_CHECK(back.Count() == l.Count());
        std::vector<uint8_t> next = Bytes(back);
        KEL_FUZZ_CHECK(fuzz::SameBytes(next, gen));
        gen = std::move(next);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    Check(data + 1, size - 1, (data[0] & 1) != 0);
    return 0;
}

namespace kel::fuzz {

void Seeds(std::vector<std::string>& out) {
    static Alignment align;
    TRailList l(false);
    l.SetSYU(&align.Syu);
    l.Add(true);
    l.SetName(0, "上り");
    l.Add(true);
    l.SetName(1, "下り");
    const int f = l.GetItem(1).RailFormRange().Add("駅");
    l.GetItem(1).RailFormRange().GetItem(f).Sta1 = 180;
    l.GetItem(1).RailFormRange().GetItem(f).Sta2 = 240;
    l.GetItem(1).RailSlack().GetItem(0).Slack = 10;
    l.ResetData();
    const std::vector<uint8_t> b = Bytes(l);
    for (char tag : {char(0), char(1)}) {
        std::string s(1, tag);
        s.append(b.begin(), b.end());
        out.push_back(std::move(s));
    }
}

} // namespace kel::fuzz
