/*
 * Turns a width block into offset lines, one per cross-section element plus a centre line.
 * AreaLinesOf works out the counts, room and station range that an area's lines share; ConvertPart
 * and ConvertLine then run orvOfkToHei line by line and put the results into a THeiData. The
 * MakeHei functions leave the centre at block 0, while the MakeOfkHei functions place it between
 * the sides, the numbering that SplitOfkIndex takes apart, so the two forms must not be mixed.
 */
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

// Converts element Element of part Part (0 centre, 1 left, 2 right) into
// block Index of Hei, with room for Rows items.
void ConvertLine(THeiData& Hei, int Index, TTeskSYU* Syu, TTeskOFK_BLOCK* Ofk, int Area, int Part,
                 int Element, int Rows, double Ssta, double Esta) {
    TTeskHEI_BLOCK t;
    std::memset(static_cast<void*>(&t), 0, sizeof t);
    // AreaLinesOf gives at least 1 row, so a null pointer here means that memory ran out, not a
    // request for zero bytes.
    t.DATA = static_cast<TTeskHEI_DATA*>(std::calloc(size_t(Rows), sizeof(TTeskHEI_DATA)));
    if (!t.DATA)
        throw std::bad_alloc();
    t.NN = Rows;
    // A failed conversion hands over an empty line rather than the zero
    // rows the room was made of.
    if (orvOfkToHei(Syu, Ofk, Area, Element, Part, &t) != 0)
        t.NN = 0;
    // The block is emptied first because the raw copy overwrites its DATA pointer. Afterwards the
    // block holds the rows allocated above, so they must not be freed here.
    Hei.SetDataCounts(Index, 0);
    std::memcpy(static_cast<void*>(Hei.GetBlocks(Index)), &t, sizeof t);
    // Name prefix, flag and range have to follow the copy, which replaces the whole block record.
    if (Part == 1)
        Hei.SetNames(Index, "左：" + Hei.GetNames(Index));
    else if (Part == 2)
        Hei.SetNames(Index, "右：" + Hei.GetNames(Index));
    TTeskHEI_BLOCK* b = Hei.GetBlocks(Index);
    b->Flg = 1;
    b->Ssta = Ssta;
    b->Esta = Esta;
}

// Builds one part (0 centre, 1 left, 2 right) into the blocks from Next on.
void ConvertPart(THeiData& Hei, TTeskSYU* Syu, TTeskOFK_BLOCK* Ofk, int Area, int Part, int Elements,
                 int Rows, double Ssta, double Esta, int& Next) {
    const int conversions = Part == 0 ? 1 : Elements;
    // Left elements are taken in falling order and right ones in rising order, so three left
    // elements come out as 2, 1, 0. Next moves on for the caller's following part.
    for (int j = 0; j < conversions; ++j)
        ConvertLine(Hei, Next++, Syu, Ofk, Area, Part, Part == 1 ? Elements - 1 - j : (Part == 2 ? j : 0),
                    Rows, Ssta, Esta);
}

// What an area's lines share: element counts, room and station range;
// false for an area outside the block.
struct AreaLines {
    int nl = 0, nr = 0, rows = 0;
    double s = 0, e = 0;
};

bool AreaLinesOf(const TTeskSYU* Syu, const TTeskOFK_BLOCK* Ofk, int AreaIndex, AreaLines& a) {
    const int areas = Ofk->AREA ? Positive(Ofk->nn) : 0;
    if (AreaIndex < 0 || AreaIndex >= areas)
        return false;
    const double ssta = Syu ? double(Syu->ssta) : 0.0, esta = Syu ? double(Syu->esta) : 0.0;
    const TTeskOFK_AREA& area = Ofk->AREA[AreaIndex];
    const TTeskOFK_MST_BLOCK* mst = area.FK.MstBlk;
    a.nl = mst ? Positive(mst->DATA[0].nl) : 0;
    a.nr = mst ? Positive(mst->DATA[1].nl) : 0;
    // The extra 1 keeps the room above zero when all three tables are empty.
    a.rows = Positive(area.FK.nn) + Positive(area.SFD.nn) + Positive(area.SLP.nn) + 1;
    // The first area begins at the alignment start whatever its own sta says, and the last runs to
    // the alignment end. Others stop 1e-6 before their successor: with areas at 0, 100 and 250,
    // the middle one covers 100 to 249.999999.
    a.s = AreaIndex == 0 ? ssta : double(area.sta);
    a.e = AreaIndex == areas - 1 ? esta : double(Ofk->AREA[AreaIndex + 1].sta) - 1e-6;
    return true;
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
    AreaLines a;
    if (!AreaLinesOf(Syu, Ofk, AreaIndex, a))
        return hei;
    hei->SetBlockCount(a.nl + a.nr + 1);
    hei->Ofk_nl = a.nl;
    hei->Ofk_nr = a.nr;
    int next = 0;
    ConvertPart(*hei, Syu, Ofk, AreaIndex, 0, a.nl, a.rows, a.s, a.e, next);
    if (a.nl > 0)
        ConvertPart(*hei, Syu, Ofk, AreaIndex, 1, a.nl, a.rows, a.s, a.e, next);
    if (a.nr > 0)
        ConvertPart(*hei, Syu, Ofk, AreaIndex, 2, a.nr, a.rows, a.s, a.e, next);
    return hei;
}

std::unique_ptr<THeiData> MakeOfkHeiData(TTeskSYU* Syu, TTeskOFK_BLOCK* Ofk, int AreaIndex) {
    auto hei = MakeHeiDataFromOfk(Syu, Ofk, AreaIndex);
    // With nl = 2 and nr = 1 this turns centre, left 1, left 0, right 0 into left 1, left 0,
    // centre, right 0. Without a width block there is a single line and nothing to move.
    if (hei && Ofk)
        hei->BlockMove(0, hei->Ofk_nl + 1);
    return hei;
}

std::unique_ptr<THeiData> MakeOfkHeiLine(TTeskSYU* Syu, TTeskOFK_BLOCK* Ofk, int AreaIndex, int Block) {
    auto hei = std::make_unique<THeiData>();
    if (!Ofk) {
        auto all = MakeOfkHeiData(Syu, Ofk, AreaIndex);
        if (Block == 0 && all->BlockCount() > 0)
            return all;
        return hei;
    }
    AreaLines a;
    if (!AreaLinesOf(Syu, Ofk, AreaIndex, a) || Block < 0 || Block > a.nl + a.nr)
        return hei;
    hei->SetBlockCount(1);
    // These counts describe the whole area although the object has one block, so they do not index
    // its blocks.
    hei->Ofk_nl = a.nl;
    hei->Ofk_nr = a.nr;
    if (Block < a.nl)
        ConvertLine(*hei, 0, Syu, Ofk, AreaIndex, 1, a.nl - 1 - Block, a.rows, a.s, a.e);
    else if (Block == a.nl)
        ConvertLine(*hei, 0, Syu, Ofk, AreaIndex, 0, 0, a.rows, a.s, a.e);
    else
        ConvertLine(*hei, 0, Syu, Ofk, AreaIndex, 2, Block - a.nl - 1, a.rows, a.s, a.e);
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

// An empty slot raises the same error as a bad index. The reference survives later calls of Add,
// because the list holds its items by pointer, but not Clear.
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

// With nl = 2, Index 0 gives left 1, 2 the centre and 3 right 0. Index is not checked against
// either count.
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
