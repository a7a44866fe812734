/*
 * Moves the records of a road master between their lists and the dialog's grids, and builds the
 * previews of lane lines and signs. For each page a Setup function shapes the grid, a Disp
 * function fills it from a record and a Get function reads the cells back, so the three must agree
 * on rows, columns and list numbers. TMstPageList edits the lists by tag and keeps the origin
 * lists in step with them. CarryMasterEdits later uses those origins to bring edited entries into
 * a scene's own master.
 */
#include "viewer/dialogs/MasterPages.h"

#include "core/base/Stream.h"
#include "platform/sys/KelError.h"
#include "viewer/scene/TeskAPE.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numeric>

namespace kel {

namespace {

constexpr double kPiM = 3.14159265358979323846;
constexpr double kTiny = 1e-8;

std::string TrimText(const std::string& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t'))
        ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t'))
        --e;
    return s.substr(b, e - b);
}

// Marks a cell as not applying to the current record. IsOpen is false for it afterwards, which is
// how the reading and checking functions know to leave the stored field alone.
void Close(TKelGridModel& G, std::int32_t c, std::int32_t r) {
    G.SetCellType(c, r, ckSpecial);
    G.SetCtrlType(c, r, ctNone);
    G.SetCells(c, r, "");
}

bool IsOpen(const TKelGridModel& G, std::int32_t c, std::int32_t r) {
    return G.IsCellInGrid(c, r) && !G.IsSpecial(c, r);
}

// The cell holds its colour as text, which CellColor parses back; the button type only changes how
// it is edited.
void ColorCell(TKelGridModel& G, std::int32_t c, std::int32_t r, std::int32_t Color) {
    G.SetCellType(c, r, 0);
    G.SetCtrlType(c, r, ctButton);
    G.SetCells(c, r, ColorToHexText(Color));
}

// Other is the number the list was registered under with SetItems, counted from ctOther1.
void DropCell(TKelGridModel& G, std::int32_t c, std::int32_t r, int Other, std::int32_t Index) {
    G.SetCellType(c, r, 0);
    G.SetCtrlType(c, r, ctOther1 + Other);
    G.SetItemIndex(c, r, Index);
}

void ValueCell(TKelGridModel& G, std::int32_t c, std::int32_t r, std::uint16_t Word, double v) {
    G.SetCtrlType(c, r, ctNone);
    G.SetCellType(c, r, Word);
    G.SetValue(c, r, v);
}

// The position chosen in a drop-down, Keep when the text is none of its items.
std::int32_t DropIndex(const TKelGridModel& G, std::int32_t c, std::int32_t r, std::int32_t Keep) {
    // A closed cell has no list, so the stored value survives it.
    if (!G.HasDropDown(c, r))
        return Keep;
    const std::int32_t i = G.GetItemIndex(c, r);
    return i < 0 ? Keep : i;
}

// The value of a number cell; Cur itself while the cell still shows it, so
// that rounding to the cell's decimals never counts as an edit.
double Num(const TKelGridModel& G, std::int32_t c, std::int32_t r, double Cur) {
    const std::string shown = TrimText(G.GetCells(c, r));
    // The comparison formats Cur with the cell's present type, so the type set by ValueCell must
    // still be in place. With three decimals shown, a stored 1.23456 appears as 1.235 and comes
    // back as 1.23456 until the text differs.
    const std::string cur = TrimText(G.FormatValue(G.GetCellType(c, r), c, ffDisplay, Cur));
    return shown == cur ? Cur : G.GetValue(c, r);
}

void SetItems(TKelGridModel& G, int Other, std::vector<std::string> Items) {
    G.ValueList().OtherValues().SetOtherValue(Other, Items);
}

void Titles(TKelGridModel& G, std::int32_t Row, const std::vector<const char*>& T,
            std::int32_t FirstCol = 0) {
    for (std::size_t i = 0; i < T.size(); ++i)
        G.SetCells(FirstCol + static_cast<std::int32_t>(i), Row, T[i]);
}

// Runs f on the typed list of a tag; false for another tag.
template <class F> bool WithList(TRDMST& M, std::int32_t Tag, F&& f) {
    // The callable is compiled against each of the list types, so it may use only what they share,
    // such as Delete, Exchange or the TMstListBase base.
    switch (Tag) {
    case kMstColor:
        f(M.ColorList());
        return true;
    case kMstWLine:
        f(M.WLineList());
        return true;
    case kMstGuard:
        f(M.GuardList());
        return true;
    case kMstBarrier:
        f(M.BarrierList());
        return true;
    case kMstLayers:
        f(M.LayerList());
        return true;
    case kMstSign:
        f(M.SignList());
        return true;
    case kMstRamp:
        f(M.RampList());
        return true;
    default:
        return false;
    }
}

} // namespace

std::string MstDeleteQuestion(const std::string& Name) {
    return "「" + Name + "」を削除してよろしいですか？";
}

// Tab 0 gives 8300 and tab 6 gives 8900; an index outside 0 to 6 gives 0.
std::int32_t MasterTabHelpContext(int TabIndex) noexcept {
    return TabIndex >= 0 && TabIndex <= 6 ? 8300 + 100 * TabIndex : 0;
}

// ---------------------------------------------------------------- origins

void TMstEditOrigins::Init(const TRDMST& Mst) {
    FByTag.clear();
    for (std::int32_t t : kMstPageTags) {
        std::vector<std::int32_t> v(static_cast<std::size_t>(Mst.GetListCount(t)));
        // At the start each entry is its own origin: three entries give 0, 1, 2. Later edits move
        // these numbers along with the entries, so a slot tells where its entry stood when Init
        // ran.
        std::iota(v.begin(), v.end(), 0);
        FByTag[t] = std::move(v);
    }
}

const std::vector<std::int32_t>* TMstEditOrigins::Find(std::int32_t Tag) const {
    const auto it = FByTag.find(Tag);
    return it == FByTag.end() ? nullptr : &it->second;
}

// ---------------------------------------------------------------- list operations

TMstPageList::TMstPageList(TRDMST& Mst, std::int32_t Tag, TMstEditOrigins* Origins)
    : FMst(Mst), FTag(Tag), FOrigins(Origins) {}

// Must be called before the list itself changes, because it trims or pads the origins to the
// present count. With origins 0, 1, 2 and entry 1 deleted first, the resize would drop the 2, and
// the erase after it would remove the 1 as well, leaving only 0 instead of 0, 2.
std::vector<std::int32_t>* TMstPageList::Origins() {
    if (!FOrigins)
        return nullptr;
    auto& o = FOrigins->Of(FTag);
    // An origin list not initialised for this master counts entries as new.
    o.resize(static_cast<std::size_t>(Count()), -1);
    return &o;
}

std::vector<std::string>& TMstPageList::Names() {
    auto* n = FMst.GetListNames(FTag);
    if (!n)
        throw EListError("マスタの種類が不正です");
    return *n;
}

std::int32_t TMstPageList::Count() const {
    return FMst.GetListCount(FTag);
}

// Returns the index of the new entry. Colour and layer entries also get their default contents
// here, as a bare Add does not run those initialisers.
std::int32_t TMstPageList::Add(const std::string& Caption) {
    auto* o = Origins();
    std::int32_t n = -1;
    switch (FTag) {
    case kMstColor:
        n = FMst.ColorList().Add(Caption, true);
        FMst.ColorList().InitSubData(n);
        break;
    case kMstWLine:
        n = FMst.WLineList().Add(Caption, true);
        break;
    case kMstGuard:
        n = FMst.GuardList().Add(Caption, true);
        break;
    case kMstBarrier:
        n = FMst.BarrierList().Add(Caption, true);
        break;
    case kMstLayers:
        n = FMst.LayerList().Add(Caption, true);
        InitDefLayers(FMst.LayerList().GetItems(n));
        break;
    case kMstSign:
        n = FMst.SignList().Add(Caption, true);
        break;
    case kMstRamp:
        n = FMst.RampList().Add(Caption, true);
        break;
    default:
        throw EListError("マスタの種類が不正です");
    }
    // -1 marks an entry without an origin. Noted matches hold indexes from 0 up, so such an entry
    // is never carried into a scene. Pushing at the end relies on the typed lists appending too.
    if (o)
        o->push_back(-1);
    return n;
}

// The entry and its origin go together: deleting entry 1 of origins 0, 1, 2 leaves 0, 2. An
// unknown tag changes neither list.
void TMstPageList::Delete(std::int32_t i) {
    auto* o = Origins();
    if (!WithList(FMst, FTag, [i](auto& l) { l.Delete(i); }))
        return;
    if (o && i >= 0 && i < static_cast<std::int32_t>(o->size()))
        o->erase(o->begin() + i);
}

// Both positions must exist, as the swap of the origins does no range check of its own.
void TMstPageList::Exchange(std::int32_t a, std::int32_t b) {
    auto* o = Origins();
    if (!WithList(FMst, FTag, [a, b](auto& l) { l.Exchange(a, b); }))
        return;
    if (o)
        std::swap((*o)[static_cast<std::size_t>(a)], (*o)[static_cast<std::size_t>(b)]);
}

// The origins are left as they are: Dst remains the same entry with new contents, so the copy
// reaches the scene entry that was matched to Dst. An unknown tag is ignored here, whereas Add
// throws.
void TMstPageList::Copy(std::int32_t Dst, std::int32_t Src) {
    switch (FTag) {
    case kMstColor:
        TMstColorList::CopyRec(*FMst.ColorList().GetItem(Dst), *FMst.ColorList().GetItem(Src));
        break;
    case kMstWLine:
        FMst.WLineList().CopyData(Dst, Src);
        break;
    case kMstGuard:
        FMst.GuardList().CopyData(Dst, Src);
        break;
    case kMstBarrier:
        FMst.BarrierList().CopyData(Dst, Src);
        break;
    case kMstLayers:
        FMst.LayerList().GetItems(Dst) = FMst.LayerList().GetItems(Src);
        break;
    case kMstSign:
        FMst.SignList().CopyData(Dst, Src);
        break;
    case kMstRamp:
        FMst.RampList().CopyData(Dst, Src);
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------- carrying edits

std::vector<TMstEntryMatch> NoteMasterMatches(const TRDMST& User, const TRDMST& Scene) {
    // The user indexes noted here are later looked up among the origins. They therefore have to be
    // taken while the user master still has the order in which TMstEditOrigins::Init numbered it.
    std::vector<TMstEntryMatch> out;
    for (std::int32_t t : {kMstColor, kMstWLine, kMstGuard, kMstBarrier, kMstLayers, kMstSign, kMstRamp})
        for (std::int32_t k = 0; k < Scene.GetListCount(t); ++k) {
            const std::int32_t s = User.Get_SelfIndex(Scene, t, k);
            // Scene entries without a counterpart in the user master are not noted, and so keep
            // their own data.
            if (s >= 0)
                out.push_back({t, k, s});
        }
    return out;
}

namespace {

// Null for an unknown tag, since WithList then never calls the lambda.
TMstListBase* ListOf(TRDMST& M, std::int32_t Tag) {
    TMstListBase* out = nullptr;
    WithList(M, Tag, [&out](TMstListBase& l) { out = &l; });
    return out;
}

} // namespace

// For each noted pair, finds where the user entry stands now and copies its name and data over the
// scene entry. With origins 2, 0 a match of user index 2 is found at position 0, so the present
// first entry is copied; a match of user index 1 finds nothing, as that entry was deleted, and the
// scene entry stays. The result is true once an entry was copied, even if its contents were equal.
bool CarryMasterEdits(const TRDMST& User, const TMstEditOrigins& Origins,
                      const std::vector<TMstEntryMatch>& Matches, TRDMST& Scene) {
    bool any = false;
    // Read only: the typed list accessors of the master are not const.
    TRDMST& user = const_cast<TRDMST&>(User);
    for (const TMstEntryMatch& m : Matches) {
        const auto* o = Origins.Find(m.Tag);
        TMstListBase* from = ListOf(user, m.Tag);
        TMstListBase* to = ListOf(Scene, m.Tag);
        if (!o || !from || !to)
            continue;
        const auto it = std::find(o->begin(), o->end(), m.UserIndex);
        if (it == o->end())
            continue;
        const auto a = static_cast<std::int32_t>(it - o->begin());
        // Both lists may have changed length since the matches and origins were recorded, so the
        // positions are checked again before they index anything.
        if (a >= from->Count() || m.SceneIndex < 0 || m.SceneIndex >= to->Count())
            continue;
        to->Names()[static_cast<std::size_t>(m.SceneIndex)] = from->Names()[static_cast<std::size_t>(a)];
        to->CopyFrom(*from, a, m.SceneIndex);
        any = true;
    }
    return any;
}

// ---------------------------------------------------------------- master file

std::vector<std::uint8_t> MasterBytes(const TRDMST& Mst) {
    TMemoryStream m;
    Mst.SaveToStream(m);
    return m.Bytes();
}

// Turns exceptions into a false result with their message in Error, which is left untouched on
// success.
bool SaveRoadMasterFile(const TRDMST& Mst, const std::string& FileName, std::string& Error) {
    try {
        Mst.SaveToFile(FileName);
        return true;
    } catch (const std::exception& e) {
        Error = e.what();
        return false;
    }
}

// ---------------------------------------------------------------- colour cells

bool ReadColorText(const std::string& Text, bool Low24, std::int32_t& Color) noexcept {
    // Accepts "$" followed by hexadecimal digits, or a decimal number. The whole trimmed text has
    // to be consumed, so "12x" fails, and Color is written only on success.
    const std::string t = TrimText(Text);
    if (t.empty())
        return false;
    const char* b = t.data();
    const char* e = b + t.size();
    long long v = 0;
    if (*b == '$') {
        ++b;
        if (b == e)
            return false;
        unsigned long long u = 0;
        const auto r = std::from_chars(b, e, u, 16);
        if (r.ec != std::errc() || r.ptr != e || u > 0xFFFFFFFFull)
            return false;
        // Hexadecimal text may use all 32 bits and wraps to the signed type: $FFFFFFFF becomes -1.
        v = static_cast<long long>(static_cast<std::int32_t>(static_cast<std::uint32_t>(u)));
    } else {
        // from_chars takes a minus sign but no plus sign, so the plus is skipped by hand.
        if (*b == '+')
            ++b;
        const auto r = std::from_chars(b, e, v, 10);
        if (r.ec != std::errc() || r.ptr != e || v < INT32_MIN || v > INT32_MAX)
            return false;
    }
    Color = static_cast<std::int32_t>(v);
    // Drops the top byte: -1 becomes 0xFFFFFF, and $01FF0000 becomes 0xFF0000.
    if (Low24)
        Color &= 0xFFFFFF;
    return true;
}

// Returns false only when it had to replace unreadable text with Fallback. A closed or missing
// cell counts as good and is not written.
bool CheckColorCell(TKelGridModel& Grid, std::int32_t ACol, std::int32_t ARow, std::int32_t Fallback) {
    if (!IsOpen(Grid, ACol, ARow))
        return true;
    std::int32_t c = 0;
    if (ReadColorText(Grid.GetCells(ACol, ARow), false, c))
        return true;
    Grid.SetCells(ACol, ARow, ColorToHexText(Fallback));
    return false;
}

std::int32_t CellColor(const TKelGridModel& Grid, std::int32_t ACol, std::int32_t ARow, bool Low24,
                       std::int32_t Keep) {
    std::int32_t c = 0;
    // Low24 applies to the text only; Keep is returned as it stands, including its top byte.
    return ReadColorText(Grid.GetCells(ACol, ARow), Low24, c) ? c : Keep;
}

// ---------------------------------------------------------------- drawing colours

const std::vector<int>& ColorPageClasses(bool RoadMode) {
    // Each list gives the colour class shown in every row, with row 1 taking element 0. The same
    // class can sit in different rows: class 13 is in row 11 of the road page and row 6 of the
    // rail page. A grid filled for one mode must therefore be read back with the same mode.
    static const std::vector<int> road = {0,  1,  2,  3,  4,  5,  6,  7,  11, 12, 13,
                                          14, 25, 15, 16, 17, 18, 26, 10, 22, 23, 29};
    static const std::vector<int> rail = {21, 19, 20, 11, 12, 13, 14, 25, 15, 16, 17, 18, 26, 10, 22, 23};
    return RoadMode ? road : rail;
}

std::string ColorPageCaption(bool RoadMode) {
    return std::string(RoadMode ? "線形" : "鉄道") + "関連の描画色";
}

void SetupColorGrid(TKelGridModel& Grid) {
    Grid.SetColCount(4);
    Grid.SetRowCount(2);
    Grid.SetFixedCols(1);
    Grid.SetFixedRows(1);
    Titles(Grid, 0, {"", "基本色", "法面２の開始段", "勾配(1:n)"});
}

void DispColorSet(TKelGridModel& Grid, const TRDCrolor& Set, bool RoadMode) {
    const auto& classes = ColorPageClasses(RoadMode);
    // An empty set leaves one blank row under the heading. GetColorSet returns at once for such a
    // set, so that row is never taken for a colour.
    if (Set.Count <= 0) {
        Grid.SetRowCount(2);
        for (std::int32_t c = 0; c < 4; ++c)
            Grid.SetCells(c, 1, "");
        return;
    }
    Grid.SetRowCount(static_cast<std::int32_t>(classes.size()) + 1);
    for (std::size_t i = 0; i < classes.size(); ++i) {
        const int k = classes[i];
        const auto r = static_cast<std::int32_t>(i) + 1;
        Grid.SetCells(0, r, Set.Name[static_cast<std::size_t>(k)]);
        ColorCell(Grid, 1, r, Set.Color[static_cast<std::size_t>(k)]);
        // Only classes 13 and 17 have a starting tier, and only 25 and 26 have a slope ratio. In
        // the other rows these columns are closed.
        if (k == 13 || k == 17)
            ValueCell(Grid, 2, r, ckInput | ckInteger, k == 13 ? Set.Nori2_Kiri : Set.Nori2_Mori);
        else
            Close(Grid, 2, r);
        if (k == 25 || k == 26)
            ValueCell(Grid, 3, r, ckInput | ckParam, k == 25 ? Set.dSlpKiri : Set.dSlpMori);
        else
            Close(Grid, 3, r);
    }
}

void GetColorSet(const TKelGridModel& Grid, TRDCrolor& Set, bool RoadMode) {
    if (Set.Count <= 0)
        return;
    const auto& classes = ColorPageClasses(RoadMode);
    // Stops at the last row the grid has, so classes without a row keep their values.
    for (std::size_t i = 0; i < classes.size() && static_cast<std::int32_t>(i) + 1 < Grid.RowCount(); ++i) {
        const auto k = static_cast<std::size_t>(classes[i]);
        const auto r = static_cast<std::int32_t>(i) + 1;
        Set.Color[k] = CellColor(Grid, 1, r, true, Set.Color[k]);
        // Read in every row but stored only for classes 13 and 17. The mask keeps the low seven
        // bits, so 130 would be stored as 2.
        const auto tier = static_cast<std::uint8_t>(Grid.GetIntValue(2, r) & 0x7F);
        if (k == 13)
            Set.Nori2_Kiri = tier;
        if (k == 17)
            Set.Nori2_Mori = tier;
        if (k == 25)
            Set.dSlpKiri = Num(Grid, 3, r, Set.dSlpKiri);
        if (k == 26)
            Set.dSlpMori = Num(Grid, 3, r, Set.dSlpMori);
    }
}

// ---------------------------------------------------------------- lane lines

void SetupWLineGrid(TKelGridModel& Grid) {
    Grid.SetColCount(6);
    Grid.SetRowCount(4);
    Grid.SetFixedCols(1);
    Grid.SetFixedRows(1);
    Grid.EditStyle().Length().SetSKeta(3);
    Titles(Grid, 0, {"", "線種", "基本色", "線幅", "線部", "空白部"});
    Titles(Grid, 1, {"外"});
    Titles(Grid, 2, {"↓"});
    Titles(Grid, 3, {"内"});
    // The position in this list is stored directly as LStyle, so the order of the items must
    // follow the style codes.
    SetItems(Grid, 0, {"なし", "実線", "破線"});
}

void DispWLine(TKelGridModel& Grid, const TWLineInfo& Info) {
    // kWLineRowPos translates the row, which runs from the outer line to the inner one, into the
    // position in LData. GetWLine uses the same table to write the cells back to the lines they
    // came from.
    for (std::int32_t r = 1; r <= 3; ++r) {
        const TOneWLine& l = Info.LData[kWLineRowPos[r - 1]];
        DropCell(Grid, 1, r, 0, l.LStyle);
        ColorCell(Grid, 2, r, l.Color);
        ValueCell(Grid, 3, r, ckInput | ckLength, l.Weight);
        ValueCell(Grid, 4, r, ckInput | ckLength, l.Len1);
        ValueCell(Grid, 5, r, ckInput | ckLength, l.Len2);
    }
}

void GetWLine(const TKelGridModel& Grid, TWLineInfo& Info) {
    for (std::int32_t r = 1; r <= 3; ++r) {
        TOneWLine& l = Info.LData[kWLineRowPos[r - 1]];
        // The clamp keeps an out-of-range stored style, returned when nothing is chosen, within
        // the three list items.
        l.LStyle = static_cast<std::uint8_t>(std::clamp(DropIndex(Grid, 1, r, l.LStyle), 0, 2));
        l.Color = CellColor(Grid, 2, r, true, l.Color);
        // Sizes lose their sign here: -0.15 typed as a weight is stored as 0.15.
        l.Weight = std::fabs(Num(Grid, 3, r, l.Weight));
        l.Len1 = std::fabs(Num(Grid, 4, r, l.Len1));
        l.Len2 = std::fabs(Num(Grid, 5, r, l.Len2));
    }
}

// Returns rectangles to be painted in order, the first being the background over the whole area.
// The three bands are stacked below each other and centred: at 100 dots per unit and a height of
// 100, weights 0.15, 0.10 and 0.15 become 15, 10 and 15 pixels and start at 30, 45 and 55.
std::vector<TPreviewRect> WLinePreview(const TWLineInfo& Info, double M2Dot, int Width, int Height) {
    std::vector<TPreviewRect> out;
    out.push_back({0, 0, Width, Height, 0x808080});
    auto px = [M2Dot](double m) {
        // Adding a half before cutting rounds positive lengths to the nearest pixel. The clamp
        // comes before the cast because converting a double outside the range of int is undefined.
        const double v = std::trunc(m * M2Dot + 0.5);
        return static_cast<int>(std::clamp(v, -1e9, 1e9));
    };
    const TOneWLine* bands[3] = {&Info.LData[1], &Info.LData[2], &Info.LData[0]}; // out, cent, in
    int h[3];
    for (int i = 0; i < 3; ++i)
        h[i] = px(bands[i]->Weight);
    int y = std::abs(Height - (h[0] + h[1] + h[2])) / 2;
    for (int i = 0; i < 3; ++i) {
        const TOneWLine& l = *bands[i];
        const int top = y, bottom = y + h[i];
        // The position advances before the style is looked at, so a band without a line still
        // leaves its gap between the others.
        y = bottom;
        if (l.LStyle == wsSolid) {
            out.push_back({0, top, Width, bottom, l.Color});
        } else if (l.LStyle == wsDash) {
            const double step = l.Len1 + l.Len2;
            // With a zero period x would never move on. The negated test also catches a NaN.
            if (!(step > 0))
                continue;
            // Sub-pixel dash periods would take unbounded steps: stop once
            // every pixel column has had its chance.
            int guard = 0;
            // With Len1 and Len2 both 5 at 10 dots per unit and a width of 250, the dashes cover 0
            // to 50, 100 to 150 and 200 to 250.
            for (double x = 0; px(x) < Width && guard <= 4 * Width + 4; x += step, ++guard)
                out.push_back({px(x), top, px(x + l.Len1), bottom, l.Color});
        }
    }
    return out;
}

// ---------------------------------------------------------------- guardrails, barriers

void SetupGuardGrid(TKelGridModel& Grid) {
    Grid.SetColCount(7);
    Grid.SetRowCount(3);
    Grid.SetFixedCols(1);
    // Two heading rows put the single record in row 2, which DispGuard and GetGuard rely on. The
    // upper row groups the columns below it.
    Grid.SetFixedRows(2);
    Grid.EditStyle().Length().SetSKeta(3);
    Grid.EditStyle().Param().SetSKeta(0);
    Titles(Grid, 0,
           {"", "ガードレール", "ガードレール", "ガードレール", "ガードレール", "デリニエーター",
            "デリニエーター"});
    Grid.AddMergeRect(1, 0, 4, 0);
    Grid.AddMergeRect(5, 0, 6, 0);
    Titles(Grid, 1, {"", "種別", "基本色", "支柱間隔", "高さ", "基本色", "設置間隔"});
    SetItems(Grid, 0, {"ガードレール", "ガードパイプ", "ガードケーブル"});
}

void DispGuard(TKelGridModel& Grid, const TMstGuard& G) {
    DropCell(Grid, 1, 2, 0, G.GType);
    ColorCell(Grid, 2, 2, G.GColor);
    ValueCell(Grid, 3, 2, ckInput | ckLength, G.GPitch);
    ValueCell(Grid, 4, 2, ckInput | ckLength, G.GHeight);
    ColorCell(Grid, 5, 2, G.DColor);
    ValueCell(Grid, 6, 2, ckInput | ckParam, G.DPitch);
}

void GetGuard(const TKelGridModel& Grid, TMstGuard& G) {
    G.GType = static_cast<std::uint8_t>(std::clamp(DropIndex(Grid, 1, 2, G.GType), 0, 2));
    // Unlike the lane lines, this record keeps the full 32-bit colour, and its lengths keep the
    // sign that was typed.
    G.GColor = CellColor(Grid, 2, 2, false, G.GColor);
    G.GPitch = Num(Grid, 3, 2, G.GPitch);
    G.GHeight = Num(Grid, 4, 2, G.GHeight);
    G.DColor = CellColor(Grid, 5, 2, false, G.DColor);
    // The interval is stored as an integer, so the cell value is rounded; in the default rounding
    // mode halves go to the even number, 2.5 to 2. The clamp keeps the cast inside the range of
    // int32.
    G.DPitch = static_cast<std::int32_t>(std::nearbyint(std::clamp(Num(Grid, 6, 2, G.DPitch), -2e9, 2e9)));
}

void SetupBarrierGrid(TKelGridModel& Grid) {
    Grid.SetColCount(6);
    Grid.SetRowCount(2);
    Grid.SetFixedCols(0);
    Grid.SetFixedRows(1);
    Grid.EditStyle().Length().SetSKeta(3);
    Titles(Grid, 0, {"基本色", "直線部高さ", "曲線部弧長", "曲線部半径", "縦線ピッチ", "横線ピッチ"});
}

void DispBarrier(TKelGridModel& Grid, const TRDBarrier& B) {
    ColorCell(Grid, 0, 1, B.Color);
    ValueCell(Grid, 1, 1, ckInput | ckLength, B.LHeight);
    ValueCell(Grid, 2, 1, ckInput | ckLength, B.ArcLen);
    ValueCell(Grid, 3, 1, ckInput | ckLength, B.ArcR);
    ValueCell(Grid, 4, 1, ckInput | ckLength, B.VPitch);
    ValueCell(Grid, 5, 1, ckInput | ckLength, B.HPitch);
}

void GetBarrier(const TKelGridModel& Grid, TRDBarrier& B) {
    // The barrier fields are taken over as typed, without the absolute values used for lane lines.
    B.Color = CellColor(Grid, 0, 1, false, B.Color);
    B.LHeight = Num(Grid, 1, 1, B.LHeight);
    B.ArcLen = Num(Grid, 2, 1, B.ArcLen);
    B.ArcR = Num(Grid, 3, 1, B.ArcR);
    B.VPitch = Num(Grid, 4, 1, B.VPitch);
    B.HPitch = Num(Grid, 5, 1, B.HPitch);
}

// ---------------------------------------------------------------- zebra markings

void SetupRampGrid(TKelGridModel& Grid) {
    Grid.SetColCount(6);
    Grid.SetRowCount(4);
    Grid.SetFixedCols(1);
    // Only the top row is fixed although row 2 is a heading too: rows 1 and 3 hold the values, and
    // DispRamp writes the titles of both heading rows.
    Grid.SetFixedRows(1);
    Grid.EditStyle().Length().SetSKeta(3);
    Grid.SetCells(0, 1, "設定値");
    Grid.SetCells(0, 3, "設定値");
}

void DispRamp(TKelGridModel& Grid, const TRDRamp& R) {
    Titles(Grid, 0, {"色", "L1", "L2", "L3"}, 1);
    Grid.SetCells(5, 0, "");
    for (std::int32_t c = 1; c <= 5; ++c) {
        // Row 2 lies in the editable part of the grid, so its cells are reset to plain text before
        // they take their titles.
        Grid.SetCtrlType(c, 2, ctNone);
        Grid.SetCellType(c, 2, 0);
    }
    Titles(Grid, 2, {"W1", "W2", "W3", "W4", "α"}, 1);
    ColorCell(Grid, 1, 1, R.Color);
    ValueCell(Grid, 2, 1, ckInput | ckLength, std::fabs(R.ld2));
    ValueCell(Grid, 3, 1, ckInput | ckLength, std::fabs(R.ld3));
    ValueCell(Grid, 4, 1, ckInput | ckLength, std::fabs(R.ld4));
    Close(Grid, 5, 1);
    ValueCell(Grid, 1, 3, ckInput | ckLength, std::fabs(R.wd1));
    ValueCell(Grid, 2, 3, ckInput | ckLength, std::fabs(R.wd2));
    ValueCell(Grid, 3, 3, ckInput | ckLength, std::fabs(R.wd3));
    ValueCell(Grid, 4, 3, ckInput | ckLength, std::fabs(R.wd4));
    // The angle is held in radians, as the default in CheckRampCell shows, and unlike the lengths
    // it keeps its sign.
    ValueCell(Grid, 5, 3, ckInput | ckDeg, R.sit);
}

void GetRamp(const TKelGridModel& Grid, TRDRamp& R) {
    R.Color = CellColor(Grid, 1, 1, true, R.Color);
    // The comparison value has to be the absolute one because that is what DispRamp showed. For a
    // stored -2.0 the cell shows 2.0; compared with -2.0 it would look edited although nobody
    // touched it. The record ends up with 2.0 in either case.
    R.ld2 = std::fabs(Num(Grid, 2, 1, std::fabs(R.ld2)));
    R.ld3 = std::fabs(Num(Grid, 3, 1, std::fabs(R.ld3)));
    R.ld4 = std::fabs(Num(Grid, 4, 1, std::fabs(R.ld4)));
    R.wd1 = std::fabs(Num(Grid, 1, 3, std::fabs(R.wd1)));
    R.wd2 = std::fabs(Num(Grid, 2, 3, std::fabs(R.wd2)));
    R.wd3 = std::fabs(Num(Grid, 3, 3, std::fabs(R.wd3)));
    R.wd4 = std::fabs(Num(Grid, 4, 3, std::fabs(R.wd4)));
    R.sit = Num(Grid, 5, 3, R.sit);
}

// Gives a zero or negative size its default instead of its absolute value: 0 in column 3 of row 1
// becomes 3.0, and -1 in column 2 of row 3 becomes 0.15. Colour, heading and closed cells match
// none of the branches and are left alone.
void CheckRampCell(TKelGridModel& Grid, std::int32_t ACol, std::int32_t ARow) {
    double def = 0;
    if (ARow == 1 && ACol >= 2 && ACol <= 4) {
        static const double d[3] = {2.0, 3.0, 2.0};
        def = d[ACol - 2];
    } else if (ARow == 3 && ACol >= 1 && ACol <= 4) {
        static const double d[4] = {0.75, 0.15, 0.45, 1.0};
        def = d[ACol - 1];
    } else if (ARow == 3 && ACol == 5) {
        def = kPiM / 4;
    } else {
        return;
    }
    if (Grid.GetValue(ACol, ARow) < kTiny)
        Grid.SetValue(ACol, ARow, def);
}

// ---------------------------------------------------------------- signs

namespace {

// Board grid columns per kind.
struct TBoardCols {
    // Column numbers for one kind of board grid, with -1 for a column that kind does not have.
    // Main and Aux name the first of three neighbouring columns: flag, width and height. For the
    // gate Main is 5 and covers 5 to 7, Aux covers 8 to 10, and Count is 11.
    int Skh, Sds, Slr, Smen, Shw, Main, Aux, Count;
};
constexpr TBoardCols kBoardCols[3] = {
    {1, 2, -1, -1, -1, 3, 6, 9}, // single post
    {1, -1, -1, -1, 2, 3, 6, 9}, // F-types
    {1, -1, 2, 3, 4, 5, 8, 11},  // gate
};
// Drop-down lists of the grids (other value lists).
enum { kOtType, kOtRefF, kOtRef, kOtFlag, kOtSide, kOtFace };

// For the F-types a height reference other than "none" makes all boards hang from the first
// board's height.
bool CommonHeightRef(const TRDSign& S) {
    return (S.stype == 1 || S.stype == 2) && S.st != 0;
}

void FillBoardRow(TKelGridModel& G, int Kind, const TRDSign& S, int i) {
    const TBoardCols& k = kBoardCols[Kind];
    const std::int32_t r = i + 2;
    G.SetCells(0, r, std::to_string(i + 1));
    // Only the first row takes a height when the boards share one, which for the gate is always.
    // Single posts keep one height per board.
    const bool closedHeight = i > 0 && (Kind == 2 || (Kind == 1 && CommonHeightRef(S)));
    if (closedHeight)
        Close(G, k.Skh, r);
    else
        ValueCell(G, k.Skh, r, ckInput | ckLength, S.skh[i]);
    if (k.Sds >= 0)
        ValueCell(G, k.Sds, r, ckInput | ckDeg, S.sds[i]);
    if (k.Slr >= 0)
        DropCell(G, k.Slr, r, kOtSide, S.slr[i] != 0 ? 1 : 0);
    if (k.Smen >= 0)
        DropCell(G, k.Smen, r, kOtFace, S.smen[i] != 0 ? 1 : 0);
    if (k.Shw >= 0)
        ValueCell(G, k.Shw, r, ckInput | ckLength, S.shw[i]);
    for (int j = 0; j < 2; ++j) {
        const int c = j == 0 ? k.Main : k.Aux;
        DropCell(G, c, r, kOtFlag, S.sflg[i][j] != 0 ? 1 : 0);
        ValueCell(G, c + 1, r, ckInput | ckLength, S.sww[i][j]);
        ValueCell(G, c + 2, r, ckInput | ckLength, S.shh[i][j]);
    }
}

} // namespace

void SetupSignPostGrid(TKelGridModel& Grid) {
    Grid.SetColCount(kSpCols);
    Grid.SetRowCount(2);
    Grid.SetFixedCols(0);
    Grid.SetFixedRows(1);
    Grid.EditStyle().Length().SetSKeta(3);
    Titles(Grid, 0, {"タイプ", "縦(直径)", "横(直径)", "色", "配置シフト角", "設置高さ基準"});
    SetItems(Grid, kOtType, {kSignTypeNames[0], kSignTypeNames[1], kSignTypeNames[2], kSignTypeNames[3]});
    // The two reference lists are shifted against each other: 1 means the top for the F-types,
    // which can also choose none, but the middle in the shorter list. SignLevels adds 1 to the
    // gate's value to bring both to one scale.
    SetItems(Grid, kOtRefF, {"なし", "上部", "中央", "下部"});
    SetItems(Grid, kOtRef, {"上部", "中央", "下部"});
}

void SetupSignBoardGrid(TKelGridModel& Grid, int Kind) {
    const TBoardCols& k = kBoardCols[Kind];
    Grid.SetColCount(k.Count);
    Grid.SetRowCount(3);
    Grid.SetFixedCols(1);
    Grid.SetFixedRows(2);
    Grid.EditStyle().Length().SetSKeta(3);
    // Titles are collected by column first, since the place of a column depends on the kind and
    // some are absent.
    std::vector<std::string> t(static_cast<std::size_t>(k.Count));
    t[0] = "No";
    t[static_cast<std::size_t>(k.Skh)] = "標識下端\nまでの高さ";
    if (k.Sds >= 0)
        t[static_cast<std::size_t>(k.Sds)] = "配置角度";
    if (k.Slr >= 0)
        t[static_cast<std::size_t>(k.Slr)] = "基準";
    if (k.Smen >= 0)
        t[static_cast<std::size_t>(k.Smen)] = "標識表示";
    if (k.Shw >= 0)
        t[static_cast<std::size_t>(k.Shw)] = "支柱から標識\nまでの長さ";
    for (int j = 0; j < 2; ++j) {
        const int c = j == 0 ? k.Main : k.Aux;
        t[static_cast<std::size_t>(c)] = "有無";
        t[static_cast<std::size_t>(c + 1)] = "幅";
        t[static_cast<std::size_t>(c + 2)] = "高さ";
        for (int d = 0; d < 3; ++d)
            Grid.SetCells(c + d, 0, j == 0 ? "標識" : "補助標識");
        Grid.AddMergeRect(c, 0, c + 2, 0);
    }
    for (int c = 0; c < k.Count; ++c) {
        Grid.SetCells(c, 1, t[static_cast<std::size_t>(c)]);
        // Columns before Main have no group heading, so their two heading cells are merged
        // downwards; the loop below gives the upper cell the same title.
        if (c < k.Main)
            Grid.AddMergeRect(c, 0, c, 1);
    }
    for (int c = 0; c < k.Count; ++c)
        if (c < k.Main)
            Grid.SetCells(c, 0, t[static_cast<std::size_t>(c)]);
    SetItems(Grid, kOtFlag, {"無", "有"});
    SetItems(Grid, kOtSide, {"左側", "右側"});
    SetItems(Grid, kOtFace, {"表面", "裏面"});
}

void DispSignPost(TKelGridModel& Post, TRDSign& S) {
    // A stored type outside 0 to 3 is clamped for display only. The cells that follow are opened
    // or closed by the stored type: a single post has no second size and no reference, and a gate
    // has no shift angle.
    DropCell(Post, kSpType, 1, kOtType, std::clamp(S.stype, 0, 3));
    ValueCell(Post, kSpSr0, 1, ckInput | ckLength, S.Sr[0]);
    ColorCell(Post, kSpColor, 1, S.Scolor);
    if (S.stype != 0)
        ValueCell(Post, kSpSr1, 1, ckInput | ckLength, S.Sr[1]);
    else
        Close(Post, kSpSr1, 1);
    if (S.stype != 3)
        ValueCell(Post, kSpShift, 1, ckInput | ckDeg, S.ds);
    else
        Close(Post, kSpShift, 1);
    if (S.stype != 0)
        DropCell(Post, kSpRef, 1, S.stype == 1 || S.stype == 2 ? kOtRefF : kOtRef, S.st);
    else
        Close(Post, kSpRef, 1);
}

void DispSignBoards(TKelGridModel& Board, const TRDSign& S) {
    const int kind = SignBoardKind(S.stype);
    Board.SetRowCount(kSignBoardMax + 2);
    for (int i = 0; i < kSignBoardMax; ++i)
        FillBoardRow(Board, kind, S, i);
    // At least one board row remains, even for a count of 0.
    Board.SetRowCount(std::clamp(S.nn, 1, kSignBoardMax) + 2);
}

void SetSignBoardRows(TKelGridModel& Board, const TRDSign& S, std::int32_t Count) {
    const int kind = SignBoardKind(S.stype);
    const std::int32_t n = std::clamp(Count, 1, kSignBoardMax);
    // Rows already on screen are not refilled, so edits in them survive a change of the count.
    // Going from 2 to 4 boards fills only the rows of boards 3 and 4; going down fills none.
    const std::int32_t old = Board.RowCount() - 2;
    Board.SetRowCount(n + 2);
    // Rows that come back show the boards of the record again.
    for (std::int32_t i = std::max(old, 0); i < n; ++i)
        FillBoardRow(Board, kind, S, i);
}

void GetSign(const TKelGridModel& Post, const TKelGridModel& Board, int BoardKind, double SpinValue,
             TRDSign& S) {
    // The type is read first because it decides which of the following cells apply. Their layout
    // may still belong to the earlier type, which is why both the new type and IsOpen are tested;
    // a field that fails a test keeps its stored value.
    S.stype = std::clamp(DropIndex(Post, kSpType, 1, S.stype), 0, 3);
    if (IsOpen(Post, kSpSr0, 1))
        S.Sr[0] = std::fabs(Num(Post, kSpSr0, 1, S.Sr[0]));
    if (S.stype != 0 && IsOpen(Post, kSpSr1, 1))
        S.Sr[1] = std::fabs(Num(Post, kSpSr1, 1, S.Sr[1]));
    S.Scolor = CellColor(Post, kSpColor, 1, false, S.Scolor);
    if (IsOpen(Post, kSpShift, 1))
        S.ds = Num(Post, kSpShift, 1, S.ds);
    if (S.stype != 0 && IsOpen(Post, kSpRef, 1))
        S.st = DropIndex(Post, kSpRef, 1, S.st);
    // A fractional count is rounded up, 2.3 to 3, and then limited to the boards a record can
    // hold.
    S.nn = std::clamp(static_cast<std::int32_t>(std::ceil(SpinValue)), 1, kSignBoardMax);
    const TBoardCols& k = kBoardCols[BoardKind];
    // Taken before the loop because the boards below the first may have closed height cells and
    // use this one.
    const double h0 = std::fabs(Num(Board, k.Skh, 2, S.skh[0]));
    // Boards past the count are not touched, so their data is there again when the count goes up.
    for (int i = 0; i < S.nn && i + 2 < Board.RowCount(); ++i) {
        const std::int32_t r = i + 2;
        if (BoardKind == 0) {
            S.skh[i] = std::fabs(Num(Board, k.Skh, r, S.skh[i]));
            S.sds[i] = Num(Board, k.Sds, r, S.sds[i]);
        } else if (BoardKind == 1) {
            // A closed cell means the boards share a height, and the first one is stored in each
            // of them.
            S.skh[i] = IsOpen(Board, k.Skh, r) ? std::fabs(Num(Board, k.Skh, r, S.skh[i])) : h0;
            // The arm length keeps its sign, because a negative one puts the board on the other
            // side of an F-type post.
            S.shw[i] = Num(Board, k.Shw, r, S.shw[i]);
        } else {
            if (i == 0)
                S.skh[0] = h0;
            S.slr[i] = DropIndex(Board, k.Slr, r, S.slr[i]);
            S.smen[i] = DropIndex(Board, k.Smen, r, S.smen[i]);
            S.shw[i] = Num(Board, k.Shw, r, S.shw[i]);
        }
        for (int j = 0; j < 2; ++j) {
            const int c = j == 0 ? k.Main : k.Aux;
            S.sflg[i][j] = DropIndex(Board, c, r, S.sflg[i][j]);
            S.sww[i][j] = std::fabs(Num(Board, c + 1, r, S.sww[i][j]));
            S.shh[i][j] = std::fabs(Num(Board, c + 2, r, S.shh[i][j]));
        }
    }
}

void CheckSignPostCell(TKelGridModel& Grid, std::int32_t ACol, std::int32_t ARow) {
    if (ARow < 1 || (ACol != kSpSr0 && ACol != kSpSr1) || !IsOpen(Grid, ACol, ARow))
        return;
    const double v = Grid.GetValue(ACol, ARow);
    // A negative size becomes positive, -0.3 to 0.3, while zero stays zero.
    if (v < kTiny)
        Grid.SetValue(ACol, ARow, std::fabs(v));
}

void CheckSignBoardCell(TKelGridModel& Grid, int Kind, std::int32_t ACol, std::int32_t ARow) {
    if (ARow < 2 || ACol < 1 || !IsOpen(Grid, ACol, ARow))
        return;
    // These columns are left alone: the drop-downs, the single post's angle and the F-type's arm
    // length, where a sign has a meaning. The gate's length in column 4 is not among them and is
    // made positive.
    const bool kept = Kind == 2 ? (ACol == 2 || ACol == 3 || ACol == 5 || ACol == 8)
                                : (ACol == 2 || ACol == 3 || ACol == 6);
    if (kept)
        return;
    const double v = Grid.GetValue(ACol, ARow);
    if (v < kTiny)
        Grid.SetValue(ACol, ARow, std::fabs(v));
}

// ---------------------------------------------------------------- sign preview

namespace {

constexpr std::int32_t kPlateMain = 0xFF0000, kPlateAux = 0xFFFF00;
constexpr std::int32_t kPlateMainBack = 0x00FF00, kPlateAuxBack = 0x008080;
constexpr std::int32_t kLabelFront = 0x800000, kLabelBack = 0x008000;

struct TBoard {
    int i = 0;
    bool m = false, x = false;
    double h = 0, L = 0, Wm = 0, Hm = 0, Wx = 0, Hx = 0;
    double a = 0; // angle, degrees 0..360
    bool back = false;
    // -1 mirrors the board to the left of the post, 1 leaves it on the right.
    double side = 1;
    // Height of the plates actually shown; a plate that is switched off adds nothing, whatever
    // size is stored for it.
    double stack() const { return (m ? Hm : 0) + (x ? Hx : 0); }
};

double NormDeg(double d) {
    d = std::fmod(d, 360.0);
    // fmod keeps the sign of its first argument, so -90 stays -90 and becomes 270 here. The result
    // lies between 0 and 360.
    if (d < 0)
        d += 360.0;
    return d;
}

// Angles arrive from radians and may miss 90 or 180 by a rounding error, so an exact comparison
// would not do.
bool Near(double a, double b) {
    return std::fabs(a - b) < 1e-9;
}

// The boards of a sign that show a plate, with their angle, side and face
// by the sign's type.
std::vector<TBoard> ShownBoards(const TRDSign& S, int type) {
    const int nn = std::clamp(S.nn, 1, kSignBoardMax);
    const bool fType = type == 1 || type == 2;
    std::vector<TBoard> boards;
    for (int i = 0; i < nn; ++i) {
        TBoard b;
        b.i = i;
        b.m = S.sflg[i][0] != 0;
        b.x = S.sflg[i][1] != 0;
        // Boards without a plate are left out, so a position in the result can differ from the one
        // in the record. The field i keeps the latter for the labels and for the look-up of slr.
        if (!b.m && !b.x)
            continue;
        b.h = S.skh[i];
        b.L = S.shw[i];
        b.Wm = std::fabs(S.sww[i][0]);
        b.Wx = std::fabs(S.sww[i][1]);
        b.Hm = std::fabs(S.shh[i][0]);
        b.Hx = std::fabs(S.shh[i][1]);
        if (type == 0)
            b.a = NormDeg(S.sds[i] * 180.0 / kPiM);
        else if (fType)
            b.a = b.L > 0 ? 270 : b.L < 0 ? 90 : 0;
        else
            b.a = 90;
        // A single post shows the back of a board turned by more than 90 and less than 270
        // degrees. The gate stores the face for each board, and the F-types always show the front.
        b.back = type == 0 ? (b.a > 90 && b.a < 270) : type == 3 ? S.smen[i] != 0 : false;
        b.side = ((type == 0 && b.a > 0 && b.a < 180) || (fType && b.L < 0)) ? -1 : 1;
        boards.push_back(b);
    }
    return boards;
}

// The span of a gate between its posts.
double GateSpan(const TRDSign& S, const std::vector<TBoard>& boards) {
    double span = 0;
    double bb = 0;
    // The list must not be empty; SignPreview returns before this point when it is.
    const TBoard& first = boards[0];
    for (std::size_t n = 0; n < boards.size(); ++n) {
        const TBoard& b = boards[n];
        const double w = b.m ? b.Wm : b.Wx;
        double cand;
        // A board measured from the other post than the first one widens the span if its distance
        // exceeds those used so far. For 2 wide plates, a first board at distance 1 gives 1 + 2 +
        // 1 = 4, and one at distance 1.5 from the other post makes it 4 + 2 + 1.5 = 7.5. Other
        // boards only need room for themselves and the first distance.
        if (n > 0 && S.slr[b.i] != S.slr[first.i] && b.L > bb) {
            cand = span + w + b.L;
            bb = b.L;
        } else {
            cand = b.L + w + first.L;
        }
        if (cand != 0 && cand > span)
            span = cand;
    }
    return span;
}

// The heights the boards are placed by: the tallest and the shortest
// stack of plates, the reference (0 none, 1 top, 2 middle, 3 bottom), the
// reference height T and, without a reference, the highest board.
struct TSignLevels {
    double sMax = 0, sMin = 0, T = 0;
    int ref = 0;
    const TBoard* highest = nullptr;
};

// Expects at least one board. A single post never has a reference, the F-types use st as stored,
// and the gate, which has no "none", shifts 0 to 2 up to 1 to 3.
TSignLevels SignLevels(const TRDSign& S, int type, const std::vector<TBoard>& boards) {
    const bool fType = type == 1 || type == 2;
    double sMax = 0, sMin = 1e300;
    for (const TBoard& b : boards) {
        sMax = std::max(sMax, b.stack());
        sMin = std::min(sMin, b.stack());
    }
    const double h0 = S.skh[0];
    // 0 none, 1 top, 2 middle, 3 bottom.
    const int ref = type == 0 ? 0 : fType ? std::clamp(S.st, 0, 3) : std::clamp(S.st + 1, 1, 3);
    double T = 0;
    // Points into boards, so the caller must keep that vector alive and unchanged while it uses
    // the levels.
    const TBoard* highest = &boards[0];
    if (ref == 0) {
        T = -1e300;
        for (const TBoard& b : boards)
            if (b.h + b.stack() > T) {
                T = b.h + b.stack();
                highest = &b;
            }
    } else {
        // Each reference puts the bottom of the tallest stack at the first board's height. With h0
        // = 2 and stacks of 1.0 and 0.6, T is 3.0 for the top, 2.8 for the middle and 2.6 for the
        // bottom.
        T = ref == 1 ? h0 + sMax : ref == 2 ? h0 + (sMax + sMin) / 2 : h0 + sMin;
    }
    return {sMax, sMin, T, ref, highest};
}

} // namespace

// Works in the sign's own units, with x = 0 at the centre of the first post and y counted up from
// its foot. Quads are appended from back to front, so the order of the calls below decides what
// covers what. A sign whose boards show no plate gives an empty preview, without even the post.
TSignPreview SignPreview(const TRDSign& S) {
    TSignPreview out;
    const int type = std::clamp(S.stype, 0, 3);
    const bool fType = type == 1 || type == 2;
    const double c = std::fabs(S.Sr[0]), f = std::fabs(S.Sr[1]);
    const std::vector<TBoard> boards = ShownBoards(S, type);
    if (boards.empty())
        return out;

    const TSignLevels lv = SignLevels(S, type, boards);
    const double sMax = lv.sMax, sMin = lv.sMin, T = lv.T;
    const int ref = lv.ref;
    const TBoard* highest = lv.highest;
    // Inverse of the formulas in SignLevels. With stacks 1.0 and 0.6 and T = 2.8 for the middle,
    // the bottoms are 2.0 and 2.2, which puts both centres at 2.5. Without a reference each board
    // uses its own height.
    auto bottomOf = [&](const TBoard& b) {
        switch (ref) {
        case 1:
            return T - b.stack();
        case 2:
            return T - sMin / 2 - b.stack() / 2;
        case 3:
            return T - sMin;
        default:
            return b.h;
        }
    };
    // The gate's span between its posts.
    const double span = type == 3 ? GateSpan(S, boards) : 0;
    auto quad = [](std::vector<TSignQuad>& q, double x, double y, double w, double h, double side,
                   std::int32_t color) {
        // Mirroring also moves the corner: x = 1 with width 2 becomes -3, covering -3 to -1.
        q.push_back({side < 0 ? -(x + w) : x, y, w, h, color});
    };
    out.TextHeight = sMin;
    // Plates of one board (and their label).
    auto plates = [&](const TBoard& b) {
        const double y0 = bottomOf(b);
        double xm = 0, wm = b.Wm, xx = 0, wx = b.Wx;
        // A plate seen exactly from the side would have no width, so it is drawn as a thin strip
        // at the edge of the post.
        const bool edgeOn = (type == 0 || (fType && b.L == 0)) && (Near(b.a, 90) || Near(b.a, 270));
        if (type == 0 || (fType && b.L == 0)) {
            const double rad = b.a * kPiM / 180.0;
            // A turned plate narrows with the cosine of its angle and its centre moves sideways
            // with the sine. At 60 degrees, a plate 1 wide on a post 0.2 thick is 0.5 wide and
            // centred about 0.087 from the middle.
            const double sinTerm = (Near(b.a, 0) || Near(b.a, 180)) ? 0 : std::fabs(c / 2 * std::sin(rad));
            auto place = [&](double W, double& X, double& DW) {
                if (edgeOn) {
                    DW = 0.01;
                    X = c / 2;
                } else {
                    DW = std::fabs(W * std::cos(rad));
                    X = sinTerm - DW / 2;
                }
            };
            place(b.Wm, xm, wm);
            place(b.Wx, xx, wx);
        } else if (fType) {
            xm = c / 2 + std::fabs(b.L);
            // The auxiliary plate is centred under the main one: widths 2 and 1 set it in by 0.5.
            // Without a main plate it starts where the arm length ends.
            xx = b.m ? xm + (b.Wm - b.Wx) / 2 : xm;
        } else if (S.slr[b.i] == 0) {
            xm = c / 2 + std::fabs(b.L);
            xx = b.m ? xm + (b.Wm - b.Wx) / 2 : xm;
        } else {
            // Boards measured from the right count back from the inner edge of the second post,
            // which lies at c / 2 + span.
            xm = c / 2 + span - (b.Wm + std::fabs(b.L));
            xx = b.m ? c / 2 + span - (std::fabs(b.L) - (b.Wm - b.Wx) / 2 + b.Wx)
                     : c / 2 + span - (std::fabs(b.L) + b.Wx);
        }
        const double side = type == 3 ? 1 : b.side;
        if (b.x)
            quad(out.Quads, xx, y0, wx, b.Hx, side, b.back ? kPlateAuxBack : kPlateAux);
        // The auxiliary plate sits at the bottom of the stack, so the main plate is raised by its
        // height when both are shown.
        if (b.m)
            quad(out.Quads, xm, b.x ? y0 + b.Hx : y0, wm, b.Hm, side, b.back ? kPlateMainBack : kPlateMain);
        const double px = b.m ? xm : xx, pw = b.m ? wm : wx;
        double lx = side < 0 ? -(px + pw / 2) : px + pw / 2;
        // The strip is too thin to carry its number, so the label moves outwards by half the text
        // height.
        if (edgeOn)
            lx += (side < 0 ? -1 : 1) * sMin / 2;
        // The label is the board's number in the record, so it agrees with the "No" column even
        // when boards without plates were skipped.
        out.Labels.push_back(
            {lx, y0 + b.stack() / 2, std::to_string(b.i + 1), b.back ? kLabelBack : kLabelFront});
    };
    auto arms = [&](const TBoard& b) {
        if (!fType || b.L == 0 || Near(b.a, 0) || Near(b.a, 180))
            return;
        // The arm runs from the centre of the post to the middle of the plate: thickness 0.2, arm
        // length 1 and plate width 2 give 0.1 + 1 + 1 = 2.1.
        const double len = c / 2 + std::fabs(b.L) + (b.m ? b.Wm : b.Wx) / 2;
        const double ks[2] = {type == 1 ? 0.5 : 0.25, 0.75};
        for (int n = 0; n < (type == 1 ? 1 : 2); ++n) {
            // With a reference the height depends only on T and the shortest stack, so the arms of
            // all boards line up. Otherwise each arm follows its own board. Type 1 has one arm at
            // half height, type 2 has two at the quarters.
            const double yc = ref != 0 ? T - ks[n] * sMin : b.h + ks[n] * b.stack();
            quad(out.Quads, 0, yc - f / 2, len, f, b.side, S.Scolor);
        }
    };
    // The post (or the gate's two posts).
    auto posts = [&]() {
        // A single post ends halfway up the stack of the highest board. An F-type post ends one
        // post thickness above the upper edge of its top arm, and the gate's posts end half a
        // thickness above the top beam.
        double top = 0;
        if (type == 0)
            top = T - 0.5 * highest->stack();
        else if (fType)
            top = T - (type == 1 ? 0.5 : 0.25) * (ref != 0 ? sMin : sMax) + f / 2 + c;
        else
            top = T - 0.25 * sMin + f / 2 + c / 2;
        quad(out.Quads, -c / 2, 0, c, top, 1, S.Scolor);
        // Starting at span + c / 2 leaves exactly the span free between the inner edges of the two
        // posts.
        if (type == 3)
            quad(out.Quads, span + c / 2, 0, c, top, 1, S.Scolor);
    };

    // Boards showing their back go behind the beams and those showing their front go over them,
    // hence two passes around the beams. The beams run between the centres of the posts, at a
    // quarter and three quarters of the shortest stack.
    if (type == 3) {
        posts();
        for (const TBoard& b : boards)
            if (b.back)
                plates(b);
        for (double k : {0.25, 0.75})
            quad(out.Quads, 0, T - k * sMin - f / 2, span + c, f, 1, S.Scolor);
        for (const TBoard& b : boards)
            if (!b.back)
                plates(b);
        return out;
    }
    std::vector<const TBoard*> order;
    for (const TBoard& b : boards)
        order.push_back(&b);
    // The longer arms come first. The sort by angle that follows is stable, so this order survives
    // among boards with equal angles, which for the F-types includes both sides of the post.
    if (fType)
        std::stable_sort(order.begin(), order.end(),
                         [](const TBoard* p, const TBoard* q) { return std::fabs(p->L) > std::fabs(q->L); });
    // Maps left and right turns to one scale from 0, facing the viewer, to 180, facing away: 300
    // becomes 60 and 270 becomes 90.
    auto folded = [](double a) { return a > 180 ? 360 - a : a; };
    std::stable_sort(order.begin(), order.end(),
                     [&](const TBoard* p, const TBoard* q) { return folded(p->a) > folded(q->a); });
    // The post stands side-on (90°): farther boards before it, nearer after.
    bool postDrawn = false;
    for (const TBoard* b : order) {
        // The post goes in just before the first board that is not behind it. Angles 0, 180 and
        // 300 are drawn as 180, post, 300, 0.
        if (!postDrawn && folded(b->a) <= 90) {
            posts();
            postDrawn = true;
        }
        arms(*b);
        plates(*b);
    }
    // Reached when all boards lie behind the post, which then has to cover them.
    if (!postDrawn)
        posts();
    return out;
}

} // namespace kel
