// The railway settings file .RWB read whole (engine/rail RailSettings.h) and
// the turnout list in its stream and point-name forms and as masters
// (Turnout.h); the first byte picks the reader. A refused input leaves the held data as they were;
// a taken one saves, and that loads and saves to the same bytes.
#include "core/base/Stream.h"
#include "core/base/TextHelpers.h"
#include "engine/rail/RailSettings.h"
#include "engine/rail/Turnout.h"
#include "fuzz/FuzzSupport.h"

#include <cmath>

namespace {

using namespace kel;

template <class T> std::vector<uint8_t> Bytes(T& d) {
    TMemoryStream m;
    d.SaveToStream(m);
    return m.Bytes();
}

void Fill(TRWBData& d) {
    d.SetTrackType(0);
    d.SetUpDownType(1);
    d.SetBaseFile("基準線.ARA");
    d.SetConstFile("定数.ARA");
    const int k = d.TurnStaList().Add(0, 0, TStaKinds{0}, 0);
    d.TurnStaList().StaRec(k).dSta = 320;
    d.TurnStaList().StaRec(k).Text = "P1(P交)";
    for (uint8_t kind = 0; kind < kTurnTypeCount; ++kind)
        d.TurnList().Add(NewTurnout(kind));
    d.TurnList().GetItems(0).SetCommaText("A,10-A,10,0-30-00.000,10,20,0,0,0,0,0");
    d.TurnList().GetItems(0).TurnPnt().Valid = true;
    const int s = d.SectionList().Add();
    d.SectionList().Items(s).Name = "駅";
    d.SectionList().Items(s).Sta1 = 100;
    d.SectionList().Items(s).Sta2 = 250;
}

void CheckRWB(const std::uint8_t* data, std::size_t size) {
    TRWBData d;
    d.SetBaseFile("held");
    const std::vector<uint8_t> held = Bytes(d);
    TMemoryStream s(data, size);
    try {
        d.LoadFromStream(s);
    } catch (const EKelError&) {
        KEL_FUZZ_CHECK(Bytes(d) == held);
        return;
    }
    KEL_FUZZ_CHECK(d.FileVer() == kRWBVersion);
    std::vector<uint8_t> gen = Bytes(d);
    for (int cycle = 0; cycle < 2; ++cycle) {
        TRWBData back;
        TMemoryStream in(gen.data(), gen.size());
        back.LoadFromStream(in);
        KEL_FUZZ_CHECK(back.TurnList().Count() == d.TurnList().Count());
        std::vector<uint8_t> next = Bytes(back);
        KEL_FUZZ_CHECK(fuzz::SameBytes(next, gen));
        gen = std::move(next);
    }
}

// Texts that a comma text carries as they are (no separator, no quote, no
// blanks at the ends) and numbers of a size that its fields hold.
bool Plain(const std::string& s) {
    return s.find_first_of(",\"") == std::string::npos && TrimCtl(s) == s;
}
bool CommaSafe(TTurnoutBase& t) {
    auto* p = dynamic_cast<TTurnParamKind*>(&t);
    if (p == nullptr || !Plain(t.TurnID()) || !Plain(t.Kind()) || !Plain(t.No()) || !Plain(p->Ratio()))
        return false;
    for (int i = 0; i < p->ParamCount(); ++i)
        if (!(std::fabs(p->Param(i)) < 1e6))
            return false;
    return true;
}

void CheckTurnouts(const std::uint8_t* data, std::size_t size) {
    TTurnoutList l;
    TMemoryStream s(data, size);
    try {
        l.LoadFromStream(s);
        l.LoadFromStream_PName(s);
    } catch (const EKelError&) {
    }
    // Whatever was taken names its points and writes a list that reads back
    // to the same bytes.
    for (int i = 0; i < l.Count(); ++i) {
        TTurnoutBase& t = l.GetItems(i);
        KEL_FUZZ_CHECK(t.PNameLength() >= t.GetPNameCount());
        for (int k = 0; k < t.GetPNameCount(); ++k)
            KEL_FUZZ_CHECK(!t.GetPName(k).empty());
        if (!CommaSafe(t))
            continue;
        std::unique_ptr<TTurnoutBase> c = NewTurnout(t.GetTurnType());
        c->SetCommaText(t.GetCommaText());
        KEL_FUZZ_CHECK(c->GetCommaText() == t.GetCommaText());
    }
    std::vector<uint8_t> gen = Bytes(l);
    for (int cycle = 0; cycle < 2; ++cycle) {
        TTurnoutList back;
        TMemoryStream in(gen.data(), gen.size());
        back.LoadFromStream(in);
        KEL_FUZZ_CHECK(back.Count() == l.Count());
        std::vector<uint8_t> next = Bytes(back);
        KEL_FUZZ_CHECK(fuzz::SameBytes(next, gen));
        gen = std::move(next);
    }
}

// A master list: what loads, whole or cut, saves master blocks that load
// and save to the same bytes, every turnout read as a master.
void CheckMasters(const std::uint8_t* data, std::size_t size) {
    TTurnoutList l;
    TMemoryStream s(data, size);
    try {
        l.LoadFromStream_Mst(s);
    } catch (const EKelError&) {
    }
    for (int i = 0; i < l.Count(); ++i)
        KEL_FUZZ_CHECK(l.GetItems(i).TurnKind() == tpNone);
    TMemoryStream m;
    l.SaveToStream_Mst(m);
    std::vector<uint8_t> gen = m.Bytes();
    for (int cycle = 0; cycle < 2; ++cycle) {
        TTurnoutList back;
        TMemoryStream in(gen.data(), gen.size());
        back.LoadFromStream_Mst(in);
        KEL_FUZZ_CHECK(back.Count() == l.Count());
        TMemoryStream out;
        back.SaveToStream_Mst(out);
        KEL_FUZZ_CHECK(fuzz::SameBytes(out.Bytes(), gen));
        gen = out.Bytes();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    switch (data[0] % 3) {
    case 0:
        CheckRWB(data + 1, size - 1);
        break;
    case 1:
        CheckTurnouts(data + 1, size - 1);
        break;
    default:
        CheckMasters(data + 1, size - 1);
        break;
    }
    return 0;
}

namespace kel::fuzz {

void Seeds(std::vector<std::string>& out) {
    TRWBData d;
    Fill(d);
    const std::vector<uint8_t> rwb = Bytes(d);
    std::string a(1, '\0');
    a.append(rwb.begin(), rwb.end());
    out.push_back(std::move(a));
    TMemoryStream m;
    d.TurnList().SaveToStream(m);
    d.TurnList().SaveToStream_PName(m);
    std::string b(1, '\1');
    b.append(m.Bytes().begin(), m.Bytes().end());
    out.push_back(std::move(b));
    TMemoryStream mst;
    d.TurnList().SaveToStream_Mst(mst);
    std::string c(1, '\2');
    c.append(mst.Bytes().begin(), mst.Bytes().end());
    out.push_back(std::move(c));
}

} // namespace kel::fuzz
