/*
 * Joins figures whose ends lie close together into single polylines. ApplyClick starts Run, which
 * gathers the candidate figures, notes the two ends of each in a record, sorts the ends into a
 * grid and links those that are each other's nearest. BuildConnChain then follows the links from
 * one record to the next, clearing them on the way, and Run turns each chain into a new figure and
 * hides the old ones under one undo item. Grid entries and links are pointers into the record
 * vector, so it must keep its size and place from the grid's build to the last chain.
 */
#include "engine/tools/AutoConnect.h"

#include "core/base/ScopedSetter.h"
#include "engine/drawing/BrelSettings.h"
#include "engine/drawing/FigureOutline.h"
#include "engine/editwin/DwaUndo.h"
#include "engine/editwin/EditCommands.h"
#include "engine/render/HitTest.h"
#include "engine/tools/RefHeights.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <numbers>

namespace kel {

namespace {

// Copies the points out before the polyline is freed. A null point array or a count of 0 or less
// gives an empty outline.
std::vector<TPointX> OutlineOf(const THeader* h) {
    TPolyLine p;
    HeaderToPolyLine(h, p);
    std::vector<TPointX> v;
    if (p.lpPoint)
        v.assign(p.lpPoint, p.lpPoint + std::max(p.nN, 0));
    FreePolyLine(p);
    return v;
}

// Heights must match exactly, and the negated == makes a NaN count as different. Fewer than two
// points give false, so a caller that got true may read front().
bool ConstZ(const std::vector<TPointX>& v) {
    if (v.size() < 2)
        return false;
    for (const TPointX& p : v)
        if (!(p.dZ == v[0].dZ))
            return false;
    return true;
}

} // namespace

// Writes the record only on success. A figure that is refused leaves lpHead as it was, and the
// later steps pass over records where it is null.
bool FillConnInfo(TConnInfo& rec, THeader* h) {
    if (!h || h->nType == BREL_POLYGON || h->nType == BREL_RECT)
        return false;
    TPolyLine p;
    HeaderToPolyLine(h, p);
    const bool ok = p.lpPoint && p.nN >= 2;
    if (ok) {
        rec.lpHead = h;
        rec.TanPnt[0] = p.lpPoint[0];
        rec.TanPnt[1] = p.lpPoint[p.nN - 1];
    }
    FreePolyLine(p);
    return ok;
}

// ---------------------------------------------------------------------------

int32_t TConnGrid::Cell(double v, double min, double pitch) const noexcept {
    // A pitch this small means the axis has practically no extent, so everything falls into cell 0
    // and the division is avoided.
    if (pitch < 1e-8)
        return 0;
    // Clamping is done on the double, before the cast, so that far values cannot overflow int32_t;
    // the negated test also sends NaN to 0. With min 0 and pitch 2, v = 7 gives cell 3 and v = -3
    // gives 0. The largest coordinate would land on FSide and is pulled back to the last cell.
    const double c = std::trunc((v - min) / pitch);
    if (!(c >= 0))
        return 0;
    return c >= FSide - 1 ? FSide - 1 : int32_t(c);
}

// Returns false when there are no ends, or when they all lie within about 1.28e-6 on both axes. On
// success the entries point into recs, which the caller must keep unmoved while the grid is in
// use.
bool TConnGrid::Build(std::vector<TConnInfo>& recs) {
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    size_t ends = 0;
    for (const TConnInfo& r : recs) {
        if (!r.lpHead)
            continue;
        for (const TPointX& p : r.TanPnt) {
            if (ends == 0)
                minX = maxX = p.dX, minY = maxY = p.dY;
            minX = std::min(minX, p.dX), maxX = std::max(maxX, p.dX);
            minY = std::min(minY, p.dY), maxY = std::max(maxY, p.dY);
            ++ends;
        }
    }
    if (ends == 0 || (maxX - minX < 1e-8 * 128 && maxY - minY < 1e-8 * 128))
        return false;
    // 128 cells a side at least; more for many ends, about two ends a cell.
    FSide = int32_t(std::clamp<double>(std::ceil(std::sqrt(double(ends) / 2)), 128, 4096));
    FMinX = minX, FMinY = minY;
    // For 80000 ends the side is sqrt(40000) = 200 cells. If the ends lie on a horizontal or
    // vertical line, one pitch is 0, which Cell and MinPitch treat as a flat axis.
    FPitchX = (maxX - minX) / FSide, FPitchY = (maxY - minY) / FSide;
    const size_t cells = size_t(FSide) * size_t(FSide);
    // Each end's cell once, then a counting sort of the ends by cell.
    std::vector<uint32_t> cellOf;
    // Holds the cells in the order the ends are visited. The filling loop below reads them back by
    // a running index, so both loops must visit the same records and ends in the same order.
    cellOf.reserve(ends);
    FStart.assign(cells + 1, 0);
    for (const TConnInfo& r : recs)
        if (r.lpHead)
            for (const TPointX& p : r.TanPnt) {
                const uint32_t c = uint32_t(CellY(p.dY) * FSide + CellX(p.dX));
                cellOf.push_back(c);
                // Counts go one slot up, so that after the running sum FStart[c] is the first
                // entry of cell c and FStart[c + 1] the end of it. Counts of 2, 0, 3 become 0, 2,
                // 2, 5.
                ++FStart[size_t(c) + 1];
            }
    for (size_t i = 1; i <= cells; ++i)
        FStart[i] += FStart[i - 1];
    FEntries.reset(new TEntry[ends]);
    FCount = ends;
    // A working copy of the starts moves forward as entries are placed, and FStart itself stays
    // intact for lookups. Entries within a cell keep the order of the records.
    std::vector<int32_t> fill(FStart.begin(), FStart.end() - 1);
    size_t k = 0;
    for (TConnInfo& r : recs)
        if (r.lpHead)
            for (int32_t j = 0; j < 2; ++j)
                FEntries[size_t(fill[cellOf[k++]]++)] = TEntry{r.TanPnt[j].dX, r.TanPnt[j].dY, j, &r};
    return true;
}

// A flat axis is left out, since its 0 would make the ring distance in FindNearestEnds 0 and keep
// the search from stopping early.
double TConnGrid::MinPitch() const noexcept {
    const double px = FPitchX < 1e-8 ? 0 : FPitchX, py = FPitchY < 1e-8 ? 0 : FPitchY;
    return px == 0 ? py : py == 0 ? px : std::min(px, py);
}

void FindNearestEnds(const TConnGrid& grid, std::vector<TConnInfo>& recs, double limit, bool sameFigure,
                     const std::function<void(int32_t)>& progress) {
    // The search runs in the grid's order over its entries, keeping each
    // end's best partner by entry index, so that it reads and writes
    // neighbouring memory; the links go to the records at the end.
    for (TConnInfo& r : recs)
        r.Conn[0] = r.Conn[1] = TConnEntry{0, 0, nullptr};
    // An end exactly at the limit is not linked, as the test below is d >= L2. A limit of 0 turns
    // that test off, but the window of cells then shrinks to the end's own cell.
    const double L2 = limit * limit;
    const size_t n = grid.EntryCount();
    std::vector<int32_t> best(n, -1);
    std::vector<double> bestD(n, 0);
    const double pitch = grid.MinPitch();
    for (size_t a = 0; a < n; ++a) {
        if (progress && (a & 1023) == 0)
            progress(int32_t(a * recs.size() / n));
        const TConnGrid::TEntry& P = grid.Entry(a);
        // Cell clamps to the grid, so this window cannot leave it. visit depends on that, as it
        // turns down cells by the window alone.
        const int32_t x0 = grid.CellX(P.X - limit), y0 = grid.CellY(P.Y - limit);
        const int32_t x1 = grid.CellX(P.X + limit), y1 = grid.CellY(P.Y + limit);
        const int32_t cx = grid.CellX(P.X), cy = grid.CellY(P.Y);
        auto visit = [&](int32_t x, int32_t y) {
            if (x < x0 || x > x1 || y < y0 || y > y1)
                return false;
            for (int32_t b = grid.First(x, y), e = grid.Last(x, y); b < e; ++b) {
                const TConnGrid::TEntry& Q = grid.Entry(size_t(b));
                // Without sameFigure the two ends of one figure are kept apart. With it only an
                // end against itself is skipped, so a figure can be closed by joining its own
                // ends.
                if (Q.Rec == P.Rec && (!sameFigure || Q.End == P.End))
                    continue;
                const double dx = P.X - Q.X, dy = P.Y - Q.Y, d = dx * dx + dy * dy;
                if (L2 != 0 && d >= L2)
                    continue;
                // Ties keep the earlier link.
                if (best[a] < 0 || bestD[a] > d)
                    best[a] = b, bestD[a] = d;
                // The distance is offered to the other end as well, which may then start its own
                // search with a candidate and need fewer rings.
                if (best[size_t(b)] < 0 || bestD[size_t(b)] > d)
                    best[size_t(b)] = int32_t(a), bestD[size_t(b)] = d;
            }
            return true;
        };
        // Scans square rings of cells around the end, k = 0 being its own cell. A ring counts as
        // inside if any of its cells is in the window, even an empty one, so gaps do not stop the
        // search. It ends once a ring lies wholly outside, or the best partner is nearer than
        // anything further out: with pitch 2 and k = 3 the rest is at least 6 away, so a partner
        // at 5 settles it.
        for (int32_t k = 0;; ++k) {
            bool inside = false;
            for (int32_t x = cx - k; x <= cx + k; ++x)
                inside |= visit(x, cy - k);
            if (k > 0)
                for (int32_t x = cx - k; x <= cx + k; ++x)
                    inside |= visit(x, cy + k);
            // The corners were visited with the two rows above, so the columns leave them out; for
            // k = 0 this loop does not run.
            for (int32_t y = cy - k + 1; y <= cy + k - 1; ++y) {
                inside |= visit(cx - k, y);
                inside |= visit(cx + k, y);
            }
            // Ends of the rings beyond lie at least k pitches away.
            const double reach = double(k) * pitch;
            if (!inside || (best[a] >= 0 && bestD[a] <= reach * reach))
                break;
        }
    }
    if (progress && !recs.empty())
        progress(int32_t(recs.size()) - 1);
    // Only ends that choose each other are linked.
    for (size_t a = 0; a < n; ++a) {
        // With ends at 0, 1 and 1.4 on a line and a limit of 2, the first chooses the second, but
        // the second and third choose each other, so only those two are linked. Both ends of a
        // pair pass through here, so each link exists in both directions, as BuildConnChain needs.
        const TConnGrid::TEntry& P = grid.Entry(a);
        const int32_t b = best[a];
        if (b >= 0 && best[size_t(b)] == int32_t(a)) {
            const TConnGrid::TEntry& Q = grid.Entry(size_t(b));
            P.Rec->Conn[P.End] = TConnEntry{Q.End, bestD[a], Q.Rec};
        }
    }
}

// ---------------------------------------------------------------------------

namespace {

// Adds outline B to the chain at the joint P, where e tells which end of B meets it. B goes to the
// front if the chain starts at P, otherwise to the back, and is reversed where needed so that it
// runs on from the joint. Chain (0,0),(10,0) with P = (10,0) and B = (20,0),(10,0), e = 1, loses
// B's last point and becomes (0,0),(10,0),(20,0). If B's end does not coincide with P, it is kept
// and a straight segment bridges the gap.
void AppendConnOutline(std::vector<TPointX>& chain, const TPointX& P, std::vector<TPointX> B, int32_t e) {
    const bool front = !chain.empty() && SamePoint2D(chain.front(), P);
    if (!B.empty() && SamePoint2D(e == 0 ? B.front() : B.back(), P)) {
        if (e == 0)
            B.erase(B.begin());
        else
            B.pop_back();
    }
    if (front) {
        if (e == 0)
            std::reverse(B.begin(), B.end());
        B.insert(B.end(), chain.begin(), chain.end());
        chain.swap(B);
    } else {
        if (e == 1)
            std::reverse(B.begin(), B.end());
        chain.insert(chain.end(), B.begin(), B.end());
    }
}

struct TQueueItem {
    TConnInfo* lpConn;
    int32_t idx;
};

// The plot flag doubles as the mark for figures already taken: it is cleared here, so a second
// call for the same figure adds nothing and Consumed has no duplicates.
void Consume(TConnChain& chain, THeader* h) {
    if (h && h->bPlot) {
        chain.Consumed.push_back(h);
        SetHeaderPlot(h, false, -1);
    }
}

} // namespace

// Needs a record with a figure. The links it follows are cleared in the records, so Run later
// skips the figures that went into this chain.
void BuildConnChain(TConnInfo& S, TConnChain& chain) {
    chain = TConnChain{};
    chain.Points = OutlineOf(S.lpHead);
    chain.MaxAllowZ = S.lpHead->nAllowZ;
    // The first outline found with one constant height sets the height of the whole chain; later
    // ones do not replace it.
    if (chain.MaxAllowZ > 1 && ConstZ(chain.Points)) {
        chain.HasConstZ = true;
        chain.ConstZ = chain.Points.front().dZ;
    }
    std::deque<TQueueItem> queue;
    // Bit 0 of the mask stands for end 0 and bit 1 for end 1, so 3 asks for both. Ends without a
    // link are not queued.
    auto enqueue = [&](TConnInfo* r, int32_t mask) {
        for (int32_t j = 0; j < 2; ++j)
            if ((mask & (1 << j)) && r->Conn[j].Other)
                queue.push_back({r, j});
    };
    auto walk = [&] {
        while (!queue.empty()) {
            const TQueueItem it = queue.front();
            queue.pop_front();
            TConnInfo* R = it.lpConn;
            const int32_t j = it.idx;
            TConnInfo* Q = R->Conn[j].Other;
            const int32_t e = R->Conn[j].Index;
            if (!Q || !Q->lpHead)
                continue;
            // The link is cleared on both sides before Q is queued, so enqueue(Q, 3) finds only
            // Q's far end and the walk cannot turn back.
            R->Conn[j] = TConnEntry{0, 0, nullptr};
            Consume(chain, Q->lpHead);
            Consume(chain, R->lpHead);
            Q->Conn[e] = TConnEntry{0, 0, nullptr};
            chain.MaxAllowZ = std::max(chain.MaxAllowZ, Q->lpHead->nAllowZ);
            // Back at the starting figure the links form a ring. Its points are already in the
            // chain, so only the flag is set.
            if (Q == &S) {
                chain.Closed = true;
            } else {
                std::vector<TPointX> B = OutlineOf(Q->lpHead);
                if (!chain.HasConstZ && chain.MaxAllowZ > 1 && ConstZ(B)) {
                    chain.HasConstZ = true;
                    chain.ConstZ = B.front().dZ;
                }
                AppendConnOutline(chain.Points, R->TanPnt[j], std::move(B), e);
            }
            enqueue(Q, 3);
        }
    };
    // End 1 is followed to its finish first, growing the back of the chain, then end 0 grows the
    // front. For A linked to end 0 and B to end 1 of S, the points go from S to S B to A S B.
    enqueue(&S, 2);
    walk();
    enqueue(&S, 1);
    walk();
    // The closed flag stands for the last segment, so a repeated first point at the end is
    // dropped.
    if (chain.Closed && chain.Points.size() > 2 && SamePoint2D(chain.Points.front(), chain.Points.back()))
        chain.Points.pop_back();
}

// ---------------------------------------------------------------------------

TToolAutoConnect::TToolAutoConnect(int32_t nFlg, IBrelInterface* mIF, TBrelToolManager* mgr)
    : TBrelTool(nFlg, mIF, mgr) {}

TToolAutoConnect::~TToolAutoConnect() {
    FProgForm.reset();
}

// Takes ownership of the form. Its callbacks hold this tool's pointer, so the form must not fire
// them once the tool is gone. A null form is allowed, and Run then works with its defaults.
void TToolAutoConnect::SetForm(std::unique_ptr<IConnForm> form) {
    FForm = std::move(form);
    if (!FForm)
        return;
    FForm->SetDebug(mIF() && (mIF()->IsDebug() || mIF()->IsKelMode()));
    FForm->OnApply = [this] { ApplyClick(); };
    FForm->OnClose = [this] {
        if (ToolMgr())
            ToolMgr()->Cancel();
    };
    FForm->Show();
}

void TToolAutoConnect::Created() {
    if (const auto& make = LuToolFormServices().MakeConnForm)
        SetForm(make(mIF() ? mIF()->GetForm() : nullptr, ToolMgr()));
    if (const auto& make = ConnProgressFormFactory())
        FProgForm = make(mIF() ? mIF()->GetForm() : nullptr);
}

void TToolAutoConnect::InitTool() {
    TBrelTool::InitTool();
    SetToolAttr(taToggle);
    SetActions({TOneAction{evStop}});
}

void TToolAutoConnect::SelectionChanged() {
    THeaderList* sel = mIF() ? mIF()->GetHeaderList() : nullptr;
    if (FForm && sel && sel->Count() > 0)
        FForm->Show();
}

void TToolAutoConnect::GetMouseCursor(THitXYD& HitXyd, int32_t& ACursor, bool& ShowLine) {
    if (FRunFlg) {
        ACursor = -11; // the hourglass
        ShowLine = false;
        return;
    }
    TBrelTool::GetMouseCursor(HitXyd, ACursor, ShowLine);
}

// The flag goes up before the cursor refresh, since GetMouseCursor answers with the hourglass only
// while it is set. It is taken down on an exception too, or the hourglass would stay.
void TToolAutoConnect::ApplyClick() {
    FRunFlg = true;
    if (mIF())
        mIF()->RefreshMouseCursor();
    try {
        Run();
    } catch (...) {
        FRunFlg = false;
        throw;
    }
    FRunFlg = false;
}

// Needs a non-null mIF(), which Run checks first. Kinds not listed in the switch are accepted
// here.
bool TToolAutoConnect::IsTarget(THeader* h) {
    TPlotCtl* plot = mIF()->GetPlotCtl();
    if (!brelHeaderVisible(plot, h) || !IsHeaderUsable(h, true) || (h->nAllowZ & kAllowZCalc))
        return false;
    constexpr double twoPi = 2 * std::numbers::pi;
    switch (h->nType) {
    case BREL_POINTZ:
    case BREL_LINE:
        return FAllowLine;
    // Only arcs short of a full turn qualify, as a full circle has no ends to join: a span from 0
    // to pi passes, one from 0 to 2 pi does not.
    case BREL_CIRCLE: {
        const auto* c = static_cast<const TCircle*>(h->lpData);
        return FAllowArc && c && c->dS2 - c->dS1 < twoPi;
    }
    case BREL_ELLIPSE: {
        const auto* e = static_cast<const TEllipse*>(h->lpData);
        return FAllowArc && e && e->dS2 - e->dS1 < twoPi;
    }
    case BREL_POLYLINE:
    case BREL_POLYGON:
        return FAllowPoly;
    default:
        return true;
    }
}

// Returns the number of polylines made, 0 also when the user declines or there are no ends to work
// on.
int32_t TToolAutoConnect::Run() {
    IBrelInterface* w = mIF();
    if (!w || !w->GetPlotCtl())
        return 0;
    if (FForm) {
        FAllowLine = FForm->AllowLine();
        FAllowArc = FForm->AllowArc();
        FAllowPoly = FForm->AllowPoly();
    }
    std::vector<THeader*> candidates;
    if (THeaderList* sel = w->GetHeaderList())
        for (int32_t i = 0; i < sel->Count(); ++i)
            if (IsTarget(sel->Headers(i)))
                candidates.push_back(sel->Headers(i));
    // With no usable figure selected, the user is asked whether to take the whole drawing. If no
    // Ask service is set, that counts as a refusal.
    if (candidates.empty()) {
        if (FForm)
            FForm->SetEnabled(false);
        const auto& ask = EditDialogServices().Ask;
        const bool ok = ask && ask(w->GetHWND(),
                                   "選択図形に処理対象の図形がありません\r\n全ての図形に対して図形接続を実行"
                                   "してよろしいですか？",
                                   TAskKind::OkCancel, TAskIcon::Information);
        if (FForm)
            FForm->SetEnabled(true);
        if (!ok)
            return 0;
        CollectDrawingHeaders(w->GetPlotCtl(), candidates, true,
                              [this](TPlotCtl*, THeader* h) { return IsTarget(h); });
    }
    // Sized once and not resized afterwards, because the grid and the links keep addresses of its
    // elements.
    std::vector<TConnInfo> recs(candidates.size());
    for (size_t i = 0; i < candidates.size(); ++i)
        FillConnInfo(recs[i], candidates[i]);
    TConnGrid grid;
    if (!grid.Build(recs)) {
        if (const auto& inform = EditDialogServices().Inform)
            inform(w->GetHWND(), "接続対象となる端点がありません", TAskIcon::Warning);
        return 0;
    }
    TConnProgress prog(FProgForm.get());
    prog.SetMode(0);
    prog.SetMax(int32_t(recs.size()) - 1);
    prog.SetPosition(0);
    prog.Show();
    try {
        FindNearestEnds(grid, recs, FForm ? FForm->Limit() : 0.5, FForm && FForm->EnablePolygon(),
                        [&prog](int32_t done) { prog.SetPosition(done); });
    } catch (...) {
        prog.Hide();
        throw;
    }
    prog.Hide();

    TUndoManager* undo = w->GetUndoList();
    TDeleteUndo* item = nullptr;
    int32_t made = 0;
    TConnChain chain;
    prog.SetMode(1);
    prog.SetMax(int32_t(recs.size()) - 1);
    prog.Show();
    // The window goes also when a step raises.
    const TScopeRestore hideAtEnd([&prog] { prog.Hide(); });
    for (size_t i = 0; i < recs.size(); ++i) {
        TConnInfo& r = recs[i];
        prog.SetPosition(int32_t(i));
        // Skips figures without a partner and those that an earlier chain has already used up, as
        // their links are cleared by then.
        if (!r.lpHead || (!r.Conn[0].Other && !r.Conn[1].Other))
            continue;
        // The undo item is created at the first chain, so a run that joins nothing adds no undo
        // step.
        if (!item && undo)
            item = dynamic_cast<TDeleteUndo*>(undo->AddUndoData(ueDelete));
        BuildConnChain(r, chain);
        if (chain.MaxAllowZ > 1 && chain.HasConstZ)
            for (TPointX& p : chain.Points)
                p.dZ = chain.ConstZ;
        TPolyLine poly;
        poly.nN = int32_t(chain.Points.size());
        // The polyline only borrows the chain's buffer, so it must not go to FreePolyLine, and the
        // points must stay unchanged until the figure is made.
        poly.lpPoint = chain.Points.data();
        THeader* h = w->MakePolyline_none(poly, 1, chain.Closed);
        if (!h)
            continue;
        h->nAllowZ = chain.MaxAllowZ;
        // The undo item receives the new figure while its plot flag is off and the old ones below
        // while theirs is on, each in its state before the join. Keep the order of these calls.
        SetHeaderPlot(h, false, -1);
        if (item)
            item->_AddUndoHead(h, -1);
        SetHeaderPlot(h, true, -1);
        ++made;
        if (!chain.Consumed.empty()) {
            // BuildConnChain consumes the neighbour before the starting figure, so the front entry
            // is normally the first neighbour and not r's own figure.
            h->CopyHead(*chain.Consumed.front(), false, false);
            for (THeader* old : chain.Consumed) {
                // Consume had cleared this flag as its mark. It is set again before the figure is
                // collected and recorded, and the inner loop then turns it off.
                SetHeaderPlot(old, true, -1);
                std::vector<THeader*> visible;
                gdi::TGdiRect rect{};
                CollectVisibleHeaders(visible, w->GetPlotCtl(), old, rect);
                for (THeader* v : visible) {
                    SetHeaderPlot(v, true, -1);
                    if (item)
                        item->_AddUndoHead(v, -1);
                    SetHeaderPlot(v, false, -1);
                }
            }
        }
    }
    if (item)
        item->Sort();
    prog.Hide();
    // The selection may still hold figures that have just been replaced.
    if (THeaderList* sel = w->GetHeaderList())
        sel->Clear();
    // A join is a change of the drawing like any other: without the mark,
    // closing the window would drop it without asking.
    if (made > 0)
        w->SetModified(true);
    w->ShowGuideMes(0);
    w->UpdateDRect();
    w->AllRedraw();
    if (ToolMgr())
        ToolMgr()->UpdateSelectShape();
    return made;
}

} // namespace kel
