#include "engine/roaddata/OfkHeiList.h"

#include "alignment/Sorvan.h"
#include "platform/sys/KelError.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace kel {

namespace {

int Positive(std::int32_t n) {
    return n > 0 ? n : 0;
}

// Builds one part (0 centre, 1 left, 2 right) into the blocks from Next on.
void ConvertPart(THeiData& Hei, TTeskSYU* Syu, TTeskOFK_BLOCK* Ofk, int Area, int Part, int Elements, int Rows,
                 double Ssta, double Esta, int& Next) {
    const int conversions = Part == 0 ? 1 : Elements;
    std::vector<TTeskHEI_BLOCK> temp(size_t(std::max(1, Elements)));
    for (auto& b : temp) {
        std::memset(static_cast<void*>(&b), 0, sizeof b);
        b.DATA = static_cast<TTeskHEI_DATA*>(std::calloc(size_t(Rows), sizeof(TTeskHEI_DATA)));
        if (!b.DATA) {
            for (auto& f : temp)
                std::free(f.DATA);
            throw std::bad_alloc();
        }
        b.NN = Rows;
    }
    for (int j = 0; j < conversions; ++j) {
        const int element = Part == 1 ? Elements - 1 - j : (Part == 2 ? j : 0);
        TTeskHEI_BLOCK& t = temp[size_t(j)];
        // A failed conversion hands over an empty line rather than the
        // zero rows the room was made of.
        if (orvOfkToHei(Syu, Ofk, Area, element, Part, &t) != 0)
            t.NN = 0;
        const int i = Next++;
        Hei.SetDataCounts(i, 0);
        std::memcpy(static_cast<void*>(Hei.GetBlocks(i)), &t, sizeof t);
        t.DATA = nullptr;
        if (Part == 1)
            Hei.SetNames(i, "左：" + Hei.GetNames(i));
        else if (Part == 2)
            Hei.SetNames(i, "右：" + Hei.GetNames(i));
        TTeskHEI_BLOCK* b = Hei.GetBlocks(i);
        b->Flg = 1;
        b->Ssta = Ssta;
        b->Esta = Esta;
    }
    for (auto& b : temp)
        std::free(b.DATA);
}

} // namespace

std::unique_ptr<THeiData> MakeHeiDataFromOfk(TTeskSYU* Syu, TTeskOFK_BLOCK* Ofk, int AreaIndex) {
    auto hei = std::make_unique<THeiData>();
    const double ssta = Syu ? double(Syu->ssta) : 0.0, esta = Syu ? double(Syu->esta) : 0.0;
    if (!Ofk) {
        hei->SetBlockCount(1);
        hei->Ofk_nl = hei->Ofk_nr = 0;
        hei->SetDataCounts(0, 1);
        TTeskHEI_BLOCK* b = hei->GetBlocks(0);
        b->Flg = 1;
        b->Ssta = ssta;
        b->Esta = esta;
        b->DATA[0].mode = 0;
        b->DATA[0].lsta1 = ssta;
        b->DATA[0].d1 = 0;
        b->DATA[0].lsta2 = esta;
        b->DATA[0].d2 = 0;
        return hei;
    }
    const int areas = Ofk->AREA ? Positive(Ofk->nn) : 0;
    if (AreaIndex < 0 || AreaIndex >= areas)
        return hei;
    const TTeskOFK_AREA& area = Ofk->AREA[AreaIndex];
    const TTeskOFK_MST_BLOCK* mst = area.FK.MstBlk;
    const int nl = mst ? Positive(mst->DATA[0].nl) : 0;
    const int nr = mst ? Positive(mst->DATA[1].nl) : 0;
    hei->SetBlockCount(nl + nr + 1);
    hei->Ofk_nl = nl;
    hei->Ofk_nr = nr;
    const int rows = Positive(area.FK.nn) + Positive(area.SFD.nn) + Positive(area.SLP.nn) + 1;
    const double s = AreaIndex == 0 ? ssta : double(area.sta);
    const double e = AreaIndex == areas - 1 ? esta : double(Ofk->AREA[AreaIndex + 1].sta) - 1e-6;
    int next = 0;
    ConvertPart(*hei, Syu, Ofk, AreaIndex, 0, nl, rows, s, e, next);
    if (nl > 0)
        ConvertPart(*hei, Syu, Ofk, AreaIndex, 1, nl, rows, s, e, next);
    if (nr > 0)
        ConvertPart(*hei, Syu, Ofk, AreaIndex, 2, nr, rows, s, e, next);
    return hei;
}

std::unique_ptr<THeiData> MakeOfkHeiData(TTeskSYU* Syu, TTeskOFK_BLOCK* Ofk, int AreaIndex) {
    auto hei = MakeHeiDataFromOfk(Syu, Ofk, AreaIndex);
    if (hei && Ofk)
        hei->BlockMove(0, hei->Ofk_nl + 1);
    return hei;
}

int THeiList::Add(std::unique_ptr<THeiData> Item) {
    FItems.push_back(std::move(Item));
    return Count() - 1;
}

void THeiList::Clear() {
    FItems.clear();
    FExtraObject.reset();
}

THeiData& THeiList::GetHeiData(int Index) const {
    if (Index < 0 || Index >= Count() || !FItems[size_t(Index)])
        throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
    return *FItems[size_t(Index)];
}

void MakeHeiListFromOfk(TTeskSYU* Syu, TTeskOFK_BLOCK* Ofk, THeiList& List) {
    List.Clear();
    if (!Ofk) {
        List.Add(MakeHeiDataFromOfk(Syu, nullptr, 0));
        return;
    }
    const int areas = Ofk->AREA ? Positive(Ofk->nn) : 0;
    for (int k = 0; k < areas; ++k)
        List.Add(MakeHeiDataFromOfk(Syu, Ofk, k));
}

void MakeOfkHeiList(TTeskSYU* Syu, TTeskOFK_BLOCK* Ofk, THeiList& List) {
    MakeHeiListFromOfk(Syu, Ofk, List);
    for (int i = 0; i < List.Count(); ++i) {
        THeiData& h = List.GetHeiData(i);
        h.BlockMove(0, h.Ofk_nl + 1);
    }
}

void SplitOfkIndex(int nl, int /*nr*/, int Index, int& Side, int& Element) {
    if (Index == nl) {
        Side = -1;
        Element = 0;
    } else if (Index < nl) {
        Side = 0;
        Element = nl - Index - 1;
    } else {
        Side = 1;
        Element = Index - nl - 1;
    }
}

} // namespace kel
