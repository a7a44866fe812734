/*
 * Copies the tables, settings, blocks and figures of one drawing into another. The exported
 * functions wrap MergeDrawing, which matches or adds blocks, and MergeDrawingIntoBlock, which puts
 * the figures into one existing block. Both validate first, because PrepareMerge already changes
 * the drawings, and copy figures last, because their table references are rewritten through the
 * TEnumRenum map that PrepareMerge fills.
 */
#include "engine/drawing/BrelMerge.h"

#include "engine/drawing/BrelBuild.h"
#include "engine/drawing/BrelFind.h"
#include "engine/drawing/BrelRenum.h"
#include "engine/drawing/BrelSettings.h"
#include "engine/drawing/FigureCopy.h"
#include "engine/drawing/internal/Slots.h"
#include "platform/sys/CBoundary.h"
#include "platform/sys/KelError.h"

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kel {

namespace {

struct TDataFree {
    uint32_t Kind;
    void operator()(void* d) const noexcept { FreeFigureData(Kind, d); }
};

void CopyFigureFields(THeader& h, const THeader& s, const TEnumRenum& renum) {
    // The copied data stays owned by the smart pointer until release() hands it to the header, so
    // an exception in between cannot leak it. Links and the parent pointer are not copied; the
    // callers see to those.
    std::unique_ptr<void, TDataFree> data(CopyFigureData(s.nType, s.lpData), {s.nType});
    h.nType = s.nType;
    h.nAttr = s.nAttr;
    h.nColor = s.nColor;
    h.nLayer = s.nLayer;
    h.nAllowZ = s.nAllowZ;
    h.nAlign = s.nAlign;
    h.bPlot = s.bPlot;
    h.UnknownRect = s.UnknownRect;
    std::memcpy(&h.dRect, &s.dRect, sizeof(h.dRect));
    h.nGroupNo = s.nGroupNo;
    h.nSurface = s.nSurface;
    h.lpData = data.release();
    renum.RenumberHeader(h);
}

bool HasRoutes(const TPlotCtl& p) noexcept {
    for (int32_t i = 0; i < kRouteCount; ++i)
        if (IsTableRecord(p.lpRoute[i]))
            return true;
    return false;
}

std::string NameOf(const TBlock& b) {
    return std::string(b.szName, strnlen(b.szName, sizeof(b.szName)));
}

template <class T>
void CopyTable(T** dest, T* const* source, TRefKind kind, uint32_t code, const TEnumRenum& renum,
               void (*fix)(T&, const TEnumRenum&)) {
    // Walks the renumbering pairs, not the source table. For a pair 3 to 7, source record 3 is
    // copied into destination slot 7 and its nNo becomes 7. If slot 7 is already occupied, the
    // destination's record stays.
    for (int32_t i = 0; i < renum.Count(kind); ++i) {
        const TRenum* r = renum.Get(kind, i);
        T* from = GetSlot(source, r->OldNum);
        if (GetSlot(dest, r->NewNum) != nullptr || !IsTableRecord(from))
            continue;
        auto* copy = static_cast<T*>(CopyFigureData(code, from));
        copy->nNo = r->NewNum;
        if (fix)
            fix(*copy, renum);
        SetSlot(dest, r->NewNum, copy);
    }
}

// Steps common to both merges: block names, renumbering, tables, paper
// line and views.
void PrepareMerge(TPlotCtl* dest, TPlotCtl* source, bool withPaperLine, bool withViews, TEnumRenum& renum) {
    // The two vectors run in parallel: index i of both describes the same destination block.
    // Blocks for which BlockNameOf returns false are left out of both.
    std::vector<std::string> names;
    std::vector<int32_t> curveTags;
    std::string name;
    int32_t tag = 0;
    for (const TBlock* b = dest->lpTopBlock; b; b = b->lpNext)
        if (BlockNameOf(*b, name, &tag)) {
            names.push_back(name);
            curveTags.push_back(tag);
        }
    CheckBlockNames(source, names, curveTags);

    // Fills the map before any table is copied, so the layer callback can convert line numbers
    // although the line table is only copied afterwards.
    renum.MakeAllRenumbers(dest, source);
    CopyTable<TSetLayer>(
        dest->lpLayer, source->lpLayer, TRefKind::Layer, BREL_SET_LAYER, renum,
        [](TSetLayer& l, const TEnumRenum& r) { l.nLineNo = r.Conv(TRefKind::Line, l.nLineNo); });
    CopyTable<TSetLine>(dest->lpLine, source->lpLine, TRefKind::Line, BREL_SET_LINE, renum, nullptr);
    CopyTable<TSetText>(dest->lpText, source->lpText, TRefKind::Text, BREL_SET_TEXT, renum, nullptr);
    CopyTable<TSetRoute>(dest->lpRoute, source->lpRoute, TRefKind::Route, BREL_SET_ROUTE, renum, nullptr);
    CopyTable<TSetHata>(dest->lpHataInfo, source->lpHataInfo, TRefKind::Hata, BREL_SET_HATA, renum, nullptr);
    CopyTable<TSetDan>(dest->lpDanInfo, source->lpDanInfo, TRefKind::Dan, BREL_SET_DAN, renum, nullptr);
    CopyTable<TSetArrow>(dest->lpArrow, source->lpArrow, TRefKind::Arrow, BREL_SET_ARROW, renum, nullptr);
    CopyTable<TSetDStyle>(dest->lpDStyle, source->lpDStyle, TRefKind::DStyle, BREL_SET_DSTYLE, renum,
                          [](TSetDStyle& d, const TEnumRenum& r) {
                              d.nArrowNo1 = r.Conv(TRefKind::Arrow, d.nArrowNo1);
                              d.nArrowNo2 = r.Conv(TRefKind::Arrow, d.nArrowNo2);
                              d.nTextNo = r.Conv(TRefKind::Text, d.nTextNo);
                          });

    if (withPaperLine) {
        // The struct is copied whole, so its two line states carry source layer and pen numbers
        // until the loop converts them. Pen numbers go through the line table's map.
        dest->PaperLine = source->PaperLine;
        for (TLineState* s : {&dest->PaperLine.OutPaperLine, &dest->PaperLine.InPaperLine}) {
            s->nLayer = renum.Conv(TRefKind::Layer, s->nLayer);
            s->nPenNo = renum.Conv(TRefKind::Line, s->nPenNo);
        }
    }
    // Views overwrite the destination's record of the same index, without renumbering. Index 0 is
    // left alone, and a missing destination record is allocated first.
    if (withViews)
        for (int32_t i = 1; i < kViewCount; ++i) {
            if (!IsTableRecord(source->lpViewAngle[i]))
                continue;
            if (!IsTableRecord(dest->lpViewAngle[i]))
                dest->lpViewAngle[i] = static_cast<TSetViewAngle*>(BrelAllocMem(sizeof(TSetViewAngle)));
            *dest->lpViewAngle[i] = *source->lpViewAngle[i];
        }
}

void CheckMergeable(TPlotCtl* dest, TPlotCtl* source) {
    if (!dest || !source || dest == source)
        throw EKelError("brelMergeDov() : 図面がありません");
    // Route records own alignment data that the drawing file module copies;
    // without it they cannot be merged, and nothing is changed.
    if (HasRoutes(*source) && !HasFigureDataCopier(BREL_SET_ROUTE))
        throw EKelError("brelMergeDov() : 路線を含む図面は結合できません");
}

} // namespace

TBlock* FindBlockByName(TPlotCtl* p, const char* name) {
    if (!p)
        return nullptr;
    for (TBlock* b = p->lpTopBlock; b; b = b->lpNext) {
        std::string n = NameOf(*b);
        if (SameAnsiName(n.c_str(), name))
            return b;
    }
    return nullptr;
}

THeader* MergeHeader(TPlotCtl* dest, TBlock* block, const THeader& source, const TEnumRenum& renum) {
    THeader* h = NewHeader();
    // Until LinkHeaderToBlock the new header belongs to this function, so a failed copy must free
    // it here.
    try {
        CopyFigureFields(*h, source, renum);
    } catch (...) {
        FreeHeader(h);
        throw;
    }
    LinkHeaderToBlock(dest, block, h);
    const THeader* sub = source.lpSubHeader;
    // The type of the first sub-figure decides for the whole chain: either all of it is copied or
    // none.
    if (sub && sub->nType != BREL_POLYLINE_DIV && sub->nType != BREL_POINTCLOUD_DIV)
        for (; sub; sub = sub->lpNext) {
            THeader* c = AddSubHeader(dest, h);
            c->lpParent = block;
            CopyFigureFields(*c, *sub, renum);
        }
    return h;
}

void MergeDrawing(TPlotCtl* dest, TPlotCtl* source, bool withPaperLine, bool withViews) {
    CheckMergeable(dest, source);
    auto renum = std::make_unique<TEnumRenum>();
    PrepareMerge(dest, source, withPaperLine, withViews, *renum);
    std::vector<std::pair<const TBlock*, TBlock*>> withParent;
    for (const TBlock* sb = source->lpTopBlock; sb; sb = sb->lpNext) {
        TBlock* target = nullptr;
        const std::string name = NameOf(*sb);
        // Only a source block with state 0 can reuse a destination block. Its figures are then
        // appended there, and the attributes of that block stay as they are.
        if (brelBlockSxfState(const_cast<TBlock*>(sb)) == 0) {
            int32_t no = brelFindBlockEx(dest, name.c_str(), sb->nPlotMode, sb->nClpMode, sb->nSpMode);
            if (no >= 0)
                target = FindBlockByNo(dest, no);
        }
        if (!target) {
            int32_t no;
            // A move block keeps its source number. If it arrives as 5 and a destination block
            // with nonzero state holds 5, that occupant is first renumbered to the index
            // GetBlockIdx gives. Other blocks take a new index themselves.
            if (brelIsMoveBlock(const_cast<TBlock*>(sb))) {
                no = sb->nBlock;
                TBlock* clash = FindBlockByNo(dest, no);
                if (clash && brelBlockSxfState(clash) != 0)
                    brelRenumber(dest, BREL_SET_BLOCK, no, GetBlockIdx(dest));
            } else {
                no = GetBlockIdx(dest);
            }
            if (!brelAddBlockClp_mem(
                    dest, no, name.c_str(), sb->nPlotMode, sb->nClpMode,
                    static_cast<float>(sb->dClpRect[0].dX), static_cast<float>(sb->dClpRect[0].dY),
                    static_cast<float>(sb->dClpRect[1].dX), static_cast<float>(sb->dClpRect[1].dY)))
                throw EKelError("brelMergeDov() : ブロックを追加できません");
            target = FindBlockByNo(dest, no);
            target->nSpMode = sb->nSpMode;
            target->SpInfo = sb->SpInfo;
            target->nStateFlg = sb->nStateFlg;
            target->SFigParam = sb->SFigParam;
            target->bMoveBlock = sb->bMoveBlock;
            target->ParentBlock = sb->ParentBlock;
            target->bSingleMove = sb->bSingleMove;
            // The parent number just copied is a source number. It is translated only after the
            // loop, because the parent block may come later in the chain.
            if (sb->ParentBlock != 0)
                withParent.emplace_back(sb, target);
        }
        for (const THeader* h = sb->lpTop; h; h = h->lpNext) {
            if ((!withPaperLine && h->nType == BREL_PAPERLINE) || h->OrgSxfShape)
                continue;
            MergeHeader(dest, target, *h, *renum);
        }
    }
    // Translates parents by way of the name: source number to source block, its name to a
    // destination block, then that block's number. If either lookup fails, the parent becomes 0.
    for (auto& [sb, target] : withParent) {
        const TBlock* sourceParent = FindBlockByNo(source, sb->ParentBlock);
        TBlock* destParent = nullptr;
        if (sourceParent) {
            const std::string n = NameOf(*sourceParent);
            destParent = FindBlockByName(dest, n.c_str());
        }
        target->ParentBlock = destParent ? destParent->nBlock : 0;
    }
}

void MergeDrawingIntoBlock(TPlotCtl* dest, TPlotCtl* source, int32_t blockNo, bool withPaperLine) {
    CheckMergeable(dest, source);
    // Looked up before PrepareMerge, so a wrong number leaves both drawings untouched.
    TBlock* target = FindBlockByNo(dest, blockNo);
    if (!target)
        throw EKelError("brelMergeDov_BlockNo() : 指定したブロック番号は無効です");
    auto renum = std::make_unique<TEnumRenum>();
    // Views are never taken over here. withPaperLine governs just the PaperLine settings, as paper
    // line figures are skipped below whatever its value.
    PrepareMerge(dest, source, withPaperLine, false, *renum);
    for (const TBlock* sb = source->lpTopBlock; sb; sb = sb->lpNext)
        for (const THeader* h = sb->lpTop; h; h = h->lpNext)
            if (h->nType != BREL_PAPERLINE && h->nType != BREL_SFIGSHAPES)
                MergeHeader(dest, target, *h, *renum);
}

} // namespace kel

using namespace kel;

extern "C" {

KEL_EXPORT bool brelMergeDov(TPlotCtl* dest, TPlotCtl* source, bool withPaperLine, bool withViews) {
    // Exceptions must not cross the C interface; CBoundary ends them and yields the false passed
    // as its first argument.
    return kel::CBoundary(false, [&]() -> bool {
        MergeDrawing(dest, source, withPaperLine, withViews);
        return true;
    });
}

KEL_EXPORT bool brelMergeDov_BlockNo(TPlotCtl* dest, TPlotCtl* source, std::int32_t blockNo,
                                     bool withPaperLine) {
    return kel::CBoundary(false, [&]() -> bool {
        MergeDrawingIntoBlock(dest, source, blockNo, withPaperLine);
        return true;
    });
}

} // extern "C"
