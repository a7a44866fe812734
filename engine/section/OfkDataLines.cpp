// Component lines of an area: a component's master entry together with its
// width in every width row and its cross-fall in every cross-fall row, edited
// in the order they lie from the left edge of the section to its right edge.
#include "engine/section/OfkData.h"

#include "core/base/TextHelpers.h"
#include "engine/section/OfkHeap.h"
#include "engine/section/OfkRecords.h"

#include <algorithm>
#include <cstring>

namespace kel {

namespace {

// One component lifted out of the parallel arrays. w[r] and wf[r] belong to width row r, s[r] and
// sf[r] to cross-fall row r. Each value vector and its flag vector must have the same length,
// because Rebuild checks only the length of the value vector before it reads both.
struct Line {
    std::int32_t kind = AWRTP_OH;
    char name[kOfkNameCell] = {};
    double dd = 0;
    double mh = 0;
    std::vector<double> w;
    std::vector<std::int32_t> wf;
    std::vector<double> s;
    std::vector<std::int32_t> sf;
};

// Sides as lists of lines, component 0 first.
struct Lines {
    std::vector<Line> side[2];
};

// Copies everything into vectors that share no memory with the area, so an edit can reorder, drop
// or give up on lines without touching the heap arrays. Negative counts are taken as 0.
Lines Extract(const TTeskOFK_AREA& a) {
    Lines out;
    const TTeskOFK_MST_BLOCK& m = *a.FK.MstBlk;
    const size_t rows = a.FK.nn > 0 ? static_cast<size_t>(a.FK.nn) : 0;
    const size_t srows = a.SLP.nn > 0 ? static_cast<size_t>(a.SLP.nn) : 0;
    for (int lr = 0; lr < 2; ++lr) {
        const TTeskOFK_MST_DATA& d = m.DATA[lr];
        const size_t n = d.nl > 0 ? static_cast<size_t>(d.nl) : 0;
        // A null row array is allowed here: its cells are read as 0 below.
        const double* w = lr == 0 ? a.FK.FK_L : a.FK.FK_R;
        const std::int32_t* wf = lr == 0 ? a.FK.Flg_L : a.FK.Flg_R;
        const double* s = lr == 0 ? a.SLP.Slp_L : a.SLP.Slp_R;
        const std::int32_t* sf = lr == 0 ? a.SLP.Flg_L : a.SLP.Flg_R;
        for (size_t k = 0; k < n; ++k) {
            Line l;
            l.kind = d.AWRTP[k];
            std::memcpy(l.name, d.Name + k * kOfkNameCell, kOfkNameCell);
            l.dd = d.dd[k];
            l.mh = d.mh[k];
            for (size_t r = 0; r < rows; ++r) {
                // Row tables are stored row after row with the side's component count as stride.
                // With n = 3, component 1 of row 2 is cell 2 * 3 + 1 = 7. The stride changes with
                // the count, which is why adding or removing a component means laying out the
                // whole table again.
                l.w.push_back(w ? w[r * n + k] : 0.0);
                l.wf.push_back(wf ? wf[r * n + k] : 0);
            }
            for (size_t r = 0; r < srows; ++r) {
                l.s.push_back(s ? s[r * n + k] : 0.0);
                l.sf.push_back(sf ? sf[r * n + k] : 0);
            }
            out.side[lr].push_back(std::move(l));
        }
    }
    return out;
}

// Replaces the area's components and their row values by the lines; fails
// (nothing changed) when a side would exceed the component limit.
bool Rebuild(TTeskOFK_AREA& a, const Lines& lines) {
    // Tested for both sides before the first allocation or free, since the loop below replaces the
    // left side before it looks at the right one.
    if (lines.side[0].size() > static_cast<size_t>(kOfkMaxComponents) ||
        lines.side[1].size() > static_cast<size_t>(kOfkMaxComponents))
        return false;
    TTeskOFK_MST_BLOCK& m = *a.FK.MstBlk;
    // The row counts are taken from the area and stay as they are; an edit changes the components
    // of the rows, not the number of rows.
    const size_t rows = a.FK.nn > 0 ? static_cast<size_t>(a.FK.nn) : 0;
    const size_t srows = a.SLP.nn > 0 ? static_cast<size_t>(a.SLP.nn) : 0;
    for (int lr = 0; lr < 2; ++lr) {
        const std::vector<Line>& ls = lines.side[lr];
        const size_t n = ls.size();
        TTeskOFK_MST_DATA d{};
        d.nl = static_cast<std::int32_t>(n);
        // A side without lines gets null pointers in all eight arrays, because OfkAlloc returns
        // nullptr for 0 elements.
        d.AWRTP = OfkAlloc<std::int32_t>(n);
        d.Name = OfkAlloc<char>(n * kOfkNameCell);
        d.dd = OfkAlloc<double>(n);
        d.mh = OfkAlloc<double>(n);
        double* w = OfkAlloc<double>(rows * n);
        std::int32_t* wf = OfkAlloc<std::int32_t>(rows * n);
        double* s = OfkAlloc<double>(srows * n);
        std::int32_t* sf = OfkAlloc<std::int32_t>(srows * n);
        for (size_t k = 0; k < n; ++k) {
            d.AWRTP[k] = ls[k].kind;
            std::memcpy(d.Name + k * kOfkNameCell, ls[k].name, kOfkNameCell);
            d.dd[k] = ls[k].dd;
            d.mh[k] = ls[k].mh;
            // A line with fewer values than the area has rows leaves the remaining cells at the
            // zero that OfkAlloc put there; surplus values are dropped.
            for (size_t r = 0; r < rows && r < ls[k].w.size(); ++r) {
                w[r * n + k] = ls[k].w[r];
                wf[r * n + k] = ls[k].wf[r];
            }
            for (size_t r = 0; r < srows && r < ls[k].s.size(); ++r) {
                s[r * n + k] = ls[k].s[r];
                sf[r * n + k] = ls[k].sf[r];
            }
        }
        // The old arrays go only now that the new ones for this side are filled. From here the
        // area owns the new blocks, so nothing in this function may free them.
        FreeData(m.DATA[lr]);
        m.DATA[lr] = d;
        // The pointers are fields of packed records and cannot be passed to OfkFree by reference,
        // hence the pairs of free and assignment.
        if (lr == 0) {
            std::free(a.FK.FK_L);
            a.FK.FK_L = w;
            std::free(a.FK.Flg_L);
            a.FK.Flg_L = wf;
            std::free(a.SLP.Slp_L);
            a.SLP.Slp_L = s;
            std::free(a.SLP.Flg_L);
            a.SLP.Flg_L = sf;
        } else {
            std::free(a.FK.FK_R);
            a.FK.FK_R = w;
            std::free(a.FK.Flg_R);
            a.FK.Flg_R = wf;
            std::free(a.SLP.Slp_R);
            a.SLP.Slp_R = s;
            std::free(a.SLP.Flg_R);
            a.SLP.Flg_R = sf;
        }
    }
    return true;
}

// Runs an edit of the lines of an area under the guard that shows the
// operation's message when it fails.
template <class Edit> bool EditLines(TTeskOFK_AREA* a, const char* failure, Edit edit) {
    // An area that does not exist or has no master block is refused silently, before Extract
    // dereferences the block.
    if (!a || !a->FK.MstBlk)
        return false;
    try {
        Lines lines = Extract(*a);
        // An edit returns false for an index or count it cannot use. That is no failure worth a
        // message: the extracted copy is dropped and the area stays as it was.
        if (!edit(lines))
            return false;
        // The component limit is enforced here, so the edits themselves need not check it.
        if (!Rebuild(*a, lines)) {
            OfkNotice(failure);
            return false;
        }
        return true;
    } catch (const std::exception&) {
        OfkNotice(failure);
        return false;
    }
}

bool ValidSide(int lr) {
    return lr == 0 || lr == 1;
}

} // namespace

bool TOfkData::Add_FK_SLP_Counts(int flg, int BlkNo, int AreaNo, int lr, int DataNo) {
    // lr indexes the two-element side array inside the edit, so it must be checked before the edit
    // runs.
    if (!ValidSide(lr))
        return false;
    const char* failure = flg == 0 ? "横断幅員データの追加のメモリ確保に失敗しました"
                                   : "横断幅員データの挿入のメモリ確保に失敗しました";
    return EditLines(GetAreaPtr(BlkNo, AreaNo), failure, [&](Lines& lines) {
        std::vector<Line>& side = lines.side[lr];
        const int p = flg == 0 ? (lr == 0 ? DataNo : DataNo + 1) : (lr == 0 ? DataNo + 1 : DataNo);
        // p may equal the size, which appends at the outer edge. On an empty right side flg 0
        // therefore needs DataNo -1, while the left side takes 0.
        if (p < 0 || p > static_cast<int>(side.size()))
            return false;
        Line l;
        l.kind = AWRTP_OH;
        StrPLCopyAnsi(l.name, kOfkNameBytes + 1, GetFkTypeName(AWRTP_OH));
        const size_t rows = static_cast<size_t>(std::max(GetFkCounts(BlkNo, AreaNo), 0));
        const size_t srows = static_cast<size_t>(std::max(GetSlpCounts(BlkNo, AreaNo), 0));
        // The new line needs a zero for each existing row so that its vectors match those of its
        // neighbours.
        l.w.assign(rows, 0.0);
        l.wf.assign(rows, 0);
        l.s.assign(srows, 0.0);
        l.sf.assign(srows, 0);
        side.insert(side.begin() + p, std::move(l));
        return true;
    });
}

bool TOfkData::Del_FK_SLP_Counts(int BlkNo, int AreaNo, int lr, int DataNo) {
    if (!ValidSide(lr))
        return false;
    return EditLines(GetAreaPtr(BlkNo, AreaNo), "横断幅員データの削除のメモリ確保に失敗しました",
                     [&](Lines& lines) {
                         std::vector<Line>& side = lines.side[lr];
                         if (DataNo < 0 || DataNo >= static_cast<int>(side.size()))
                             return false;
                         // Lines further out move one index towards the centre, together with
                         // their row values.
                         side.erase(side.begin() + DataNo);
                         return true;
                     });
}

bool TOfkData::Move_FK_SLP_Counts1(int Yaji, int BlkNo, int AreaNo, int lr, int DataNo) {
    if (!ValidSide(lr))
        return false;
    return EditLines(GetAreaPtr(BlkNo, AreaNo), "横断幅員データの入れ替えに失敗しました", [&](Lines& lines) {
        std::vector<Line>& side = lines.side[lr];
        if (DataNo < 0 || DataNo >= static_cast<int>(side.size()))
            return false;
        int plr = lr, pk;
        // Yaji 1 moves the line to the right in the section, any other value to the left. Right
        // means towards the centre (index - 1) on the left side and outwards (index + 1) on the
        // right side.
        if (lr == 0)
            pk = Yaji == 1 ? DataNo - 1 : DataNo + 1;
        else
            pk = Yaji == 1 ? DataNo + 1 : DataNo - 1;
        // Stepping inwards from component 0 crosses the centre line, and the partner is component
        // 0 of the other side. The outer edges have no partner, so the size test below refuses the
        // move.
        if (pk < 0) {
            plr = 1 - lr;
            pk = 0;
        }
        std::vector<Line>& other = lines.side[plr];
        if (pk >= static_cast<int>(other.size()))
            return false;
        Line& x = side[static_cast<size_t>(DataNo)];
        Line& y = other[static_cast<size_t>(pk)];
        // The flag bytes of the name cells stay where they are.
        const char fx = x.name[19], fy = y.name[19];
        // The swap takes kind, name, widths and all row values along; only the flag bytes are put
        // back, because they describe spans at a place in the section.
        std::swap(x, y);
        x.name[19] = fx;
        y.name[19] = fy;
        return true;
    });
}

bool TOfkData::Move_FK_SLP_Counts2(int BlkNo, int AreaNo, int lr) {
    if (!ValidSide(lr))
        return false;
    return EditLines(GetAreaPtr(BlkNo, AreaNo), "横断幅員データの片側入れ替えに失敗しました",
                     [&](Lines& lines) {
                         // This is a copy, not an exchange: side lr stays and the former lines of
                         // the other side are lost, row values included.
                         lines.side[1 - lr] = lines.side[lr];
                         return true;
                     });
}

bool TOfkData::ChangeLCount(int BlkNo, int AreaNo, int LCount, int RCount) {
    return EditLines(GetAreaPtr(BlkNo, AreaNo), "横断幅員データのセンターの入れ替えに失敗しました",
                     [&](Lines& lines) {
                         const int nL = static_cast<int>(lines.side[0].size());
                         const int n = nL + static_cast<int>(lines.side[1].size());
                         // The centre line can only be shifted among existing lines, so the new
                         // counts must add up to the present total. An unchanged left count
                         // returns false too, as there is nothing to do.
                         if (LCount == nL || LCount < 0 || RCount < 0 || LCount + RCount != n)
                             return false;
                         std::vector<Line> order; // left edge to right edge
                         for (int k = nL - 1; k >= 0; --k)
                             order.push_back(std::move(lines.side[0][static_cast<size_t>(k)]));
                         for (Line& l : lines.side[1])
                             order.push_back(std::move(l));
                         Lines fresh;
                         // The left side is filled backwards from the new centre. With 3 left and
                         // 2 right lines the order is L2 L1 L0 R0 R1; for LCount 2 and RCount 3
                         // the left side becomes L1, L2 and the right side L0, R0, R1.
                         for (int j = 0; j < LCount; ++j)
                             fresh.side[0].push_back(std::move(order[static_cast<size_t>(LCount - 1 - j)]));
                         for (int j = 0; j < RCount; ++j)
                             fresh.side[1].push_back(std::move(order[static_cast<size_t>(LCount + j)]));
                         lines = std::move(fresh);
                         return true;
                     });
}

bool TOfkData::SetCopyLineData(int BlkNo, int AreaNo, int lr, int DataNo) {
    const TTeskOFK_AREA* a = GetAreaPtr(BlkNo, AreaNo);
    if (!a || !a->FK.MstBlk || !ValidSide(lr) || DataNo < 0 || DataNo >= a->FK.MstBlk->DATA[lr].nl)
        return false;
    try {
        const TTeskOFK_MST_DATA& d = a->FK.MstBlk->DATA[lr];
        // Collected in a local first, so an exception halfway leaves the previously copied line in
        // FWkData intact.
        TTeskOFK_WORK_BLOCK w;
        w.AWRTP = d.AWRTP[DataNo];
        std::memcpy(w.Name, d.Name + DataNo * kOfkNameCell, sizeof w.Name);
        w.dd = d.dd[DataNo];
        w.mh = d.mh[DataNo];
        for (int i = 0; i < GetFkCounts(BlkNo, AreaNo); ++i) {
            w.FK_Flg.push_back(GetFK_FLG(BlkNo, AreaNo, i, lr, DataNo));
            w.FK_Data.push_back(GetFK_DD(BlkNo, AreaNo, i, lr, DataNo));
        }
        for (int i = 0; i < GetSlpCounts(BlkNo, AreaNo); ++i) {
            w.SLP_Flg.push_back(GetSlp_Flg(BlkNo, AreaNo, i, lr, DataNo));
            w.SLP_Data.push_back(GetSlp_DATA(BlkNo, AreaNo, i, lr, DataNo));
        }
        FWkData = std::move(w);
        return true;
    } catch (const std::exception&) {
        OfkNotice("横断幅員データの行コピーに失敗しました");
        return false;
    }
}

bool TOfkData::GetCopyLineData(int BlkNo, int AreaNo, int lr, int DataNo) {
    const TTeskOFK_AREA* a = GetAreaPtr(BlkNo, AreaNo);
    if (!a || !a->FK.MstBlk || !ValidSide(lr) || DataNo < 0 || DataNo >= a->FK.MstBlk->DATA[lr].nl)
        return false;
    const int rows = GetFkCounts(BlkNo, AreaNo), srows = GetSlpCounts(BlkNo, AreaNo);
    // A line copied from an area with fewer rows cannot fill this one.
    if (static_cast<size_t>(rows) > FWkData.FK_Data.size() ||
        static_cast<size_t>(srows) > FWkData.SLP_Data.size()) {
        OfkNotice("横断幅員データの貼り付けに失敗しました");
        return false;
    }
    // The paste overwrites an existing line in place; the component count and the arrays stay, so
    // no rebuild is needed. Both row checks come before this first write, which keeps a refused
    // paste from changing half a line.
    TTeskOFK_MST_DATA& d = a->FK.MstBlk->DATA[lr];
    d.AWRTP[DataNo] = FWkData.AWRTP;
    std::memcpy(d.Name + DataNo * kOfkNameCell, FWkData.Name, sizeof FWkData.Name);
    d.dd[DataNo] = FWkData.dd;
    d.mh[DataNo] = FWkData.mh;
    // Only the rows this area has are filled; further rows of the copied line are ignored.
    for (int i = 0; i < rows; ++i) {
        SetFK_DD(BlkNo, AreaNo, i, lr, DataNo, FWkData.FK_Data[static_cast<size_t>(i)]);
        SetFK_FLG(BlkNo, AreaNo, i, lr, DataNo, FWkData.FK_Flg[static_cast<size_t>(i)]);
    }
    for (int i = 0; i < srows; ++i) {
        SetSlp_DATA(BlkNo, AreaNo, i, lr, DataNo, FWkData.SLP_Data[static_cast<size_t>(i)]);
        SetSlp_Flg(BlkNo, AreaNo, i, lr, DataNo, FWkData.SLP_Flg[static_cast<size_t>(i)]);
    }
    return true;
}

} // namespace kel
