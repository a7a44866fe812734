/*
 * Models railway turnouts: the parameters of each kind, the shape they give around a local origin,
 * its placement, its text and stream forms, and the list that holds the turnouts. One class,
 * TTurnParamKind, serves all rows of a table of kinds. The shape is derived data: ClearShape and
 * MakeShapes rebuild it from the parameters after every load or assignment and again when drawing
 * begins. BeginDraw works out reversal and rotation, and the GetPlot functions then send each
 * local point through ConvXY. FDispPoint holds indices into FPoints, so the two have to be rebuilt
 * together.
 */
#include "engine/rail/Turnout.h"

#include "alignment/Sorvan.h"
#include "core/base/PlotTextHelpers.h"
#include "core/base/TextHelpers.h"
#include "core/values/StaText.h"
#include "core/values/ToleranceMath.h"
#include "engine/drawing/PlotCtl.h"
#include "engine/rail/internal/RailIO.h"
#include "platform/sys/KelError.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>

namespace kel {

// One kind: code, name, point-name count, number of Double parameters, which
// of them are angles (bit i for parameter i), whether the third text is the
// ratio (else the number text), and whether the last parameter may be
// missing from older blocks (with the value given).
struct TTurnKindDesc {
    TTurnType Type;
    const char* Name;
    int PNames;
    int Params;
    uint32_t AngleMask;
    bool Ratio;
    bool OptionalLast;
    double LastDefault;
};

namespace {

constexpr double kPi = 3.14159265358979323846;

constexpr uint32_t Bit(int i) {
    return 1u << i;
}

// NewTurnout indexes this table with the kind code found in streams, so the rows must stay in the
// order of the codes. The order of the parameters noted above a row fixes the stream layout, the
// comma text and the positions MakeShapes reads. Bits count from zero: Bit(6) in the scissors row
// marks φ, the seventh parameter.
const TTurnKindDesc kKinds[kTurnTypeCount] = {
    // θ, l1, l2, L, i, R, a, g
    {ttSimple, "片開分岐器", 1, 8, Bit(0), false, false, 0},
    {ttSymmetrical, "両開分岐器", 1, 8, Bit(0), false, false, 0},
    // θ1, θ2, R1, R2, l1, l2, a, g
    {ttAsymmetrical, "振分分岐器", 1, 8, Bit(0) | Bit(1), true, false, 0},
    // D, l1, l2, l, L, ld, φ
    {ttScissors, "シーサス クロッシング", 4, 7, Bit(6), false, false, 0},
    // θ, l1, l2, L, i
    {ttDiamond, "ダイヤモンド クロッシング", 1, 5, Bit(0), false, false, 0},
    // θ, l1, l2, l3, l4, L, i, R
    {ttSingle, "シングル スリップ スイッチ", 1, 8, Bit(0), false, false, 0},
    {ttDouble, "ダブル スリップ スイッチ", 1, 8, Bit(0), false, false, 0},
    // R, R1, R2, l2, l4, l5, l6, h2, h5, i, j, β
    {ttOpposite, "外方分岐器", 1, 12, Bit(11), false, false, 0},
    // R, R2, l2, l4, l5, l6, h2, h5, i, j, β
    {ttSame, "内方分岐器", 1, 11, Bit(10), false, false, 0},
    // θ, l1, l2, l3, L, i, g; g is missing from blocks of older files
    {ttRunOver, "乗越分岐器", 1, 7, Bit(0), false, true, 4.55},
    {ttMovable, "可動式横取装置", 1, 7, Bit(0), false, true, 4.55},
};

// to_chars writes a "." whatever the locale is, which the comma text needs. A value too long for
// the buffer gives "0.000".
std::string Fixed3(double v) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof(buf), v, std::chars_format::fixed, 3);
    if (r.ec != std::errc())
        return "0.000";
    return std::string(buf, r.ptr);
}

// A number in the system's form ("." as the decimal point whatever the
// locale); 0 when the text is no number.
double NumberOf(const std::string& text) {
    const std::string t = TrimCtl(text);
    double v = 0;
    const char* b = t.data();
    const char* e = t.data() + t.size();
    // from_chars accepts no leading plus sign, so it is stepped over here. "+5.25" reads as 5.25,
    // while "12m" gives 0 because the text has to be used up to its end.
    if (b != e && *b == '+')
        ++b;
    auto r = std::from_chars(b, e, v);
    if (r.ec != std::errc() || r.ptr != e)
        return 0;
    return v;
}

// "P" and a number: the default name of a turnout's point.
std::string PName(int64_t n) {
    std::string s(1, 'P');
    s.append(std::to_string(n));
    return s;
}

uint8_t ReadByte(TStream& S) {
    uint8_t b = 0;
    ReadValue(S, b);
    return b;
}

} // namespace

// ---- TTurnoutBase --------------------------------------------------------------

TTurnoutBase::TTurnoutBase(TTurnKind ATurnKind, bool AXRev, bool AYRev)
    : FTurnKind(ATurnKind), FXRev(AXRev), FYRev(AYRev) {
    FShapeStyle.nColor = 2;
    FShapeStyle.nAttr = 0;
    // The shape is only cleared here. A base constructor cannot reach the MakeShapes of a derived
    // class, so the derived constructor builds the shape.
    ClearShape();
}

TTurnoutBase::~TTurnoutBase() = default;

void TTurnoutBase::SetCommaText(const std::string& Value) {
    std::vector<std::string> list;
    SetDelimitedStrings(list, Value, ",", '"');
    // The answer of SetCommaList is not used: a list with the wrong number of fields leaves the
    // values alone, and the shape is rebuilt from them. An unreadable angle throws from here,
    // before the shape is cleared.
    SetCommaList(list);
    ClearShape();
    MakeShapes();
}

// Looks first in the number text, then at a whole number before the dash of the kind text, and
// settles for "10". A number text "No.12.5" gives "12.5", one without digits is returned whole;
// with no number text a kind "16-50N" gives "16".
std::string TTurnoutBase::NumText() const {
    if (!FNo.empty()) {
        // The first run of digits, with its decimals when a "." and a digit
        // follow it.
        auto digit = [&](size_t i) { return i < FNo.size() && FNo[i] >= '0' && FNo[i] <= '9'; };
        size_t b = 0;
        while (b < FNo.size() && !digit(b))
            ++b;
        if (b == FNo.size())
            return FNo;
        size_t e = b;
        while (digit(e))
            ++e;
        if (e < FNo.size() && FNo[e] == '.' && digit(e + 1)) {
            ++e;
            while (digit(e))
                ++e;
        }
        return FNo.substr(b, e - b);
    }
    const size_t dash = FKind.find('-');
    if (dash != std::string::npos) {
        const std::string head = FKind.substr(0, dash);
        int v = 0;
        auto r = std::from_chars(head.data(), head.data() + head.size(), v);
        // All of the text before the dash must be the number, so "50N-10" does not count and falls
        // through to the default.
        if (!head.empty() && r.ec == std::errc() && r.ptr == head.data() + head.size())
            return std::to_string(v);
    }
    return "10";
}

std::string TTurnoutBase::GetTurnLabel(int, int) const {
    return NumText();
}

std::string TTurnoutBase::GetName() const {
    // The kind text right-aligned in six characters.
    return FKind.size() >= 6 ? FKind : std::string(6 - FKind.size(), ' ') + FKind;
}

// LoadFromStream_Common reads these fields by position, with the same widths and in the same
// order. The record carries no field tags, so a change on one side needs the same change on the
// other.
void TTurnoutBase::SaveToStream_Common(TStream& S) {
    WriteValue(S, FID);
    WriteValue(S, FBasePos);
    rail::WriteRec(S, FShapeStyle);
    WriteValue(S, static_cast<uint8_t>(FInterlocking ? 1 : 0));
    WriteValue(S, static_cast<uint8_t>(FTurnKind));
    WriteString(S, FTurnID);
    WriteString(S, FKind);
    WriteString(S, FNo);
    // No reference object: node index -2 and the placement itself.
    WriteValue(S, int32_t(-2));
    WriteValue(S, int32_t(0));
    WriteValue(S, int32_t(0));
    WriteValue(S, uint8_t(0));
    // These bytes fill up the reference part of the record; the loader reads them back into
    // ref.dmy.
    const uint8_t zeros[19] = {};
    S.WriteBuffer(zeros, sizeof(zeros));
    WriteValue(S, static_cast<uint8_t>(FTurnPnt.Valid ? 1 : 0));
    S.WriteBuffer(FTurnPnt.Dummy, 3);
    // The loader assigns the six values by their position, so this order is part of the format.
    for (double v : {FTurnPnt.sta, FTurnPnt.x, FTurnPnt.y, FTurnPnt.z, FTurnPnt.s, FTurnPnt.r})
        WriteValue(S, v);
    WriteValue(S, static_cast<uint8_t>(FXRev ? 1 : 0));
    WriteValue(S, static_cast<uint8_t>(FYRev ? 1 : 0));
}

void TTurnoutBase::LoadFromStream_Common(TStream& S) {
    ReadValue(S, FID);
    ReadValue(S, FBasePos);
    rail::ReadRec(S, FShapeStyle);
    FInterlocking = ReadByte(S) != 0;
    FTurnKind = static_cast<TTurnKind>(ReadByte(S));
    FTurnID = ReadString(S);
    FKind = ReadString(S);
    FNo = ReadString(S);
    TRefCoordBuf ref;
    ReadValue(S, ref.nNodeIdx);
    ReadValue(S, ref.nAnsIdx);
    int32_t skipped = 0;
    ReadValue(S, skipped);
    ref.UnRegFlg = ReadByte(S) != 0;
    S.ReadBuffer(ref.dmy, sizeof(ref.dmy));
    // The index -2 says that the placement itself follows. Any other value is a reference, which
    // is kept in FRefBuf; such a record has no placement bytes, and the two reversal flags come
    // next in the stream.
    if (ref.nNodeIdx == -2) {
        FRefBuf.reset();
        TTurnPoint p;
        p.Valid = ReadByte(S) != 0;
        S.ReadBuffer(p.Dummy, 3);
        // The record is packed: its Doubles are read into aligned ones first.
        double v[6];
        for (double& d : v)
            ReadValue(S, d);
        p.sta = v[0], p.x = v[1], p.y = v[2], p.z = v[3], p.s = v[4], p.r = v[5];
        FTurnPnt = p;
    } else {
        FRefBuf = std::make_unique<TRefCoordBuf>(ref);
    }
    FXRev = ReadByte(S) != 0;
    FYRev = ReadByte(S) != 0;
}

namespace {

// A turnout's record: its byte count, then what Write puts there.
template <class F> void WriteTurnoutRecord(TStream& S, F&& Write) {
    // Written to memory first, because the byte count stands before the data and is known only
    // once they have been written.
    TMemoryStream m;
    Write(m);
    WriteValue(S, static_cast<int32_t>(m.Size()));
    if (m.Size() > 0)
        S.WriteBuffer(m.Memory(), m.Size());
}

// The record's bytes, checked against the data left, for Read.
template <class F> void ReadTurnoutRecord(TStream& S, F&& Read) {
    int32_t n = 0;
    ReadValue(S, n);
    // Checked before the buffer is allocated, so a damaged count raises a read error and not a
    // huge allocation.
    if (n < 0 || n > BytesLeft(S))
        throw EReadError("分岐器のデータ長がデータの残りを超えています");
    std::vector<uint8_t> bytes(static_cast<size_t>(n));
    if (n > 0)
        S.ReadBuffer(bytes.data(), n);
    // Reading from a stream of its own keeps Read inside this record: bytes it leaves over are
    // dropped, and the next record starts in the right place. The end of this stream is also how
    // LoadFromStream notices that an optional last parameter is missing.
    TMemoryStream m(std::move(bytes));
    Read(m);
}

} // namespace

// The common part comes first and the kind's own parameters after it, inside one record. The kind
// code is not in it; the list writes that ahead of the record.
void TTurnoutBase::DoSaveToStream(TStream& S) {
    WriteTurnoutRecord(S, [this](TStream& m) {
        SaveToStream_Common(m);
        SaveToStream(m);
    });
}

void TTurnoutBase::DoLoadFromStream(TStream& S) {
    ReadTurnoutRecord(S, [this](TStream& m) {
        LoadFromStream_Common(m);
        LoadFromStream(m);
    });
}

// The master form holds the three texts and then the parameters. ID, style, reversal and placement
// are left out, so a turnout loaded from it keeps the defaults for those.
void TTurnoutBase::SaveToStream_MstCommon(TStream& S) {
    WriteString(S, FTurnID);
    WriteString(S, FKind);
    WriteString(S, FNo);
}

void TTurnoutBase::LoadFromStream_MstCommon(TStream& S) {
    FTurnID = ReadString(S);
    FKind = ReadString(S);
    FNo = ReadString(S);
}

void TTurnoutBase::DoSaveToStream_Mst(TStream& S) {
    WriteTurnoutRecord(S, [this](TStream& m) {
        SaveToStream_MstCommon(m);
        SaveToStream(m);
    });
}

void TTurnoutBase::DoLoadFromStream_Mst(TStream& S) {
    ReadTurnoutRecord(S, [this](TStream& m) {
        LoadFromStream_MstCommon(m);
        LoadFromStream(m);
    });
}

void TTurnoutBase::SaveToStream_PName(TStream& S) {
    WriteValue(S, static_cast<int32_t>(FPName.size()));
    for (const std::string& s : FPName)
        WriteString(S, s);
}

void TTurnoutBase::LoadFromStream_PName(TStream& S) {
    // Read whole before the names are replaced: a cut list leaves the
    // turnout with its names rather than with fewer than it has points.
    const int32_t n = rail::ReadCount(S, 4);
    // At least as many entries as the kind has names: a shorter stored list is filled up with
    // empty ones, for which GetPName makes up a default.
    std::vector<std::string> names(std::max<size_t>(n, GetPNameCount()));
    for (int32_t i = 0; i < n; ++i)
        names[i] = ReadString(S);
    FPName = std::move(names);
}

// Copies by way of the stream form, so both turnouts must be of the same kind: the record has no
// kind code, and another kind would read the parameters into the wrong places. The ID, the style
// and the point names come along. The cast is needed because the save methods are not const.
void TTurnoutBase::Assign(const TTurnoutBase& Src) {
    TTurnoutBase& src = const_cast<TTurnoutBase&>(Src);
    TMemoryStream m;
    src.DoSaveToStream(m);
    src.SaveToStream_PName(m);
    m.Seek(0, soBeginning);
    DoLoadFromStream(m);
    LoadFromStream_PName(m);
    FTurnPnt = Src.FTurnPnt;
    // The copy counts as placed even if the source did not, so GetBasePnt takes the copied
    // coordinates.
    FTurnPnt.Valid = true;
    ClearShape();
    MakeShapes();
}

// Takes over the definition, the style and the reversal, but leaves the ID, the point names and
// the placement of this turnout as they were.
void TTurnoutBase::CopyFrom(const TTurnoutBase& ATurn) {
    FInterlocking = ATurn.FInterlocking;
    FTurnKind = ATurn.FTurnKind;
    FBasePos = ATurn.FBasePos;
    FShapeStyle = ATurn.FShapeStyle;
    FXRev = ATurn.FXRev;
    FYRev = ATurn.FYRev;
    SetCommaText(ATurn.GetCommaText());
    // Has to follow SetCommaText: the kinds with a ratio carry the ratio in the third field, and
    // SetCommaList clears the number text for them.
    FNo = ATurn.FNo;
}

// Only the texts, the parameters and the interlocking flag are taken; CloneMst uses it to make an
// unplaced copy. The number text is set last for the same reason as in CopyFrom.
void TTurnoutBase::AssignBaseData(const TTurnoutBase& Src) {
    SetCommaText(Src.GetCommaText());
    FNo = Src.FNo;
    FInterlocking = Src.FInterlocking;
}

std::unique_ptr<TTurnoutBase> TTurnoutBase::CloneMst() const {
    std::unique_ptr<TTurnoutBase> t = NewOfClass();
    t->AssignBaseData(*this);
    return t;
}

// ---- Shapes and placement ------------------------------------------------------------

void TTurnoutBase::ClearShape() {
    FBasePoints.clear();
    FLines.clear();
    FCurves.clear();
    FFillAreas.clear();
    FTexts.clear();
    FPoints.clear();
    FTangents.clear();
    FBaseLines.clear();
    // -1 stands for "no such point"; AdjutTurnPointNames tests for it before it uses an index.
    for (TTurnDispPoint& d : FDispPoint)
        d.fill(-1);
}

void TTurnoutBase::AddBasePoint(const std::string& Name, double x, double y, double Angle,
                                TTurnDirection XNorm, TTurnDirection YNorm) {
    // FBasePos, which is also stored in streams, is an index into this list, so the order in which
    // a kind adds its base points must not change.
    FBasePoints.push_back({Name, x, y, Angle, XNorm, YNorm});
}

void TTurnoutBase::AddTangent(double x1, double y1, double x2, double y2, bool IsEditDirect) {
    TTurnoutLine l;
    l.Line.dX1 = x1, l.Line.dY1 = y1, l.Line.dX2 = x2, l.Line.dY2 = y2;
    l.IsEditDirect = IsEditDirect;
    FTangents.push_back(std::move(l));
}

void TTurnoutBase::AddBaseLine(const std::string& Text, double x1, double y1, double x2, double y2) {
    TTurnoutLine l;
    l.Text = Text;
    l.Line.dX1 = x1, l.Line.dY1 = y1, l.Line.dX2 = x2, l.Line.dY2 = y2;
    FBaseLines.push_back(std::move(l));
}

void TTurnoutBase::AddLine(double x1, double y1, double x2, double y2) {
    TLine l;
    l.dX1 = x1, l.dY1 = y1, l.dX2 = x2, l.dY2 = y2;
    FLines.push_back(l);
}

void TTurnoutBase::AddCurve(double x, double y, double s, double r, double len) {
    TOrvLine2R c;
    c.nCurve = 2;
    c.dX = x, c.dY = y, c.dS = s;
    // A circular arc is given as a curve whose two radii are equal. The sign of r chooses the
    // side, and len is measured from the start point.
    c.dR1 = c.dR2 = r;
    c.dPara = len;
    c.dSta1 = 0, c.dSta2 = len;
    FCurves.push_back(c);
}

void TTurnoutBase::AddFillArea(const TPointX* Pnts, int High, TTurnHatchPattern Pattern) {
    TTurnoutArea a;
    // High is the last index, not the count: 2 passes three points. Points beyond the tenth are
    // cut off.
    a.Count = std::clamp(High + 1, 0, 10);
    for (int i = 0; i < a.Count; ++i)
        a.Pnt[i] = Pnts[i];
    a.Pattern = Pattern;
    FFillAreas.push_back(a);
}

void TTurnoutBase::AddPoint(int DataIdx, TTurnDispPointType PntType, double x, double y,
                            const std::string& Name, bool Visible, int32_t NameIdx) {
    TTurnoutControlPoint p;
    p.NameIdx = NameIdx;
    p.Pnt = TPointX{x, y, 0};
    p.Name = Name;
    p.Visible = Visible;
    FPoints.push_back(std::move(p));
    // Notes where the point lies in FPoints under its group and its role. A kind with one
    // intersection uses group 0 only, the scissors crossing groups 0 to 3; another group beyond
    // the array makes at() throw.
    FDispPoint.at(DataIdx)[PntType] = static_cast<int32_t>(FPoints.size()) - 1;
}

void TTurnoutBase::AddText(double x, double y, double s, double h, const std::string& Text, int32_t StrBase,
                           bool CanYRev, int32_t PntIdx) {
    TTurnoutText t;
    t.x = x, t.y = y, t.s = s, t.h = h;
    t.Text = Text;
    t.StrBase = StrBase;
    t.CanYRev = CanYRev;
    t.PntIdx = PntIdx;
    FTexts.push_back(std::move(t));
}

int TTurnoutBase::IndexOfBasePoint(const std::string& AName) const {
    for (size_t i = 0; i < FBasePoints.size(); ++i)
        if (FBasePoints[i].Name == AName)
            return static_cast<int>(i);
    return -1;
}

// Three cases: a valid placement is copied, no placement and no reference gives the origin, and a
// reference without a valid placement leaves the coordinates as the caller passed them. The
// reversal flags are set in every case.
void TTurnoutBase::GetBasePnt(TTurnoutRefPoint& BasePnt) const {
    if (FTurnPnt.Valid) {
        BasePnt.bx = FTurnPnt.x, BasePnt.by = FTurnPnt.y, BasePnt.bz = FTurnPnt.z, BasePnt.bs = FTurnPnt.s;
    } else if (!FRefBuf) {
        BasePnt.bx = BasePnt.by = BasePnt.bz = BasePnt.bs = 0;
    }
    BasePnt.XRev = FXRev;
    BasePnt.YRev = FYRev;
}

double TTurnoutBase::GetBasePntR() const {
    return FTurnPnt.Valid ? FTurnPnt.r : 0;
}

// The reversal flags become factors of 1 or -1, and the sine and cosine are worked out once, so
// that ConvXY can be called for each point cheaply.
void TTurnoutBase::GetPlotParam(TTurnoutDirection& TD, const TTurnoutRefPoint& BasePnt) {
    TD.XFlg = BasePnt.XRev ? -1 : 1;
    TD.YFlg = BasePnt.YRev ? -1 : 1;
    TD.sinsg = std::sin(BasePnt.bs);
    TD.cossg = std::cos(BasePnt.bs);
}

void TTurnoutBase::ConvXY(double& X, double& Y, const TTurnoutRefPoint& BasePnt, const TTurnoutDirection& TD,
                          double x, double y) const {
    // From local to drawing coordinates: shift the base point to the origin, turn by its angle,
    // apply the reversals, turn by the placement's direction and shift to its position. With a
    // base at (10, 0), X reversal, direction 0 and placement (100, 50), the local origin goes to
    // -10, then 10, and ends at (110, 50). Without a valid FBasePos the local origin is the base.
    double xb = 0, yb = 0, A = 0;
    if (FBasePos >= 0 && FBasePos < static_cast<int32_t>(FBasePoints.size())) {
        const TTurnoutBasePoint& b = FBasePoints[FBasePos];
        xb = b.x, yb = b.y, A = b.Angle;
    }
    const double dx = x - xb, dy = y - yb;
    // With A equal to the branch angle and the base at the origin, the branch end (l cos A, -l sin
    // A) becomes (l, 0). That is how an angled base point lays the branch, not the main track,
    // along the placement.
    const double along = dx * std::cos(A) - dy * std::sin(A);
    const double across = dx * std::sin(A) + dy * std::cos(A);
    const double u = TD.XFlg * along, v = TD.YFlg * across;
    X = BasePnt.bx + u * TD.cossg - v * TD.sinsg;
    Y = BasePnt.by + u * TD.sinsg + v * TD.cossg;
}

void TTurnoutBase::ConvXYLcl(double& x, double& y, const TTurnoutRefPoint& BasePnt,
                             const TTurnoutDirection& TD, double X, double Y) const {
    double xb = 0, yb = 0, A = 0;
    if (FBasePos >= 0 && FBasePos < static_cast<int32_t>(FBasePoints.size())) {
        const TTurnoutBasePoint& b = FBasePoints[FBasePos];
        xb = b.x, yb = b.y, A = b.Angle;
    }
    // The steps of ConvXY undone in reverse order; a reversal is its own inverse. The flips are
    // read from BasePnt here but from TD there, so TD must have been made by GetPlotParam from the
    // same BasePnt.
    double along = (X - BasePnt.bx) * TD.cossg + (Y - BasePnt.by) * TD.sinsg;
    double across = (Y - BasePnt.by) * TD.cossg - (X - BasePnt.bx) * TD.sinsg;
    if (BasePnt.XRev)
        along = -along;
    if (BasePnt.YRev)
        across = -across;
    x = xb + along * std::cos(A) + across * std::sin(A);
    y = yb - along * std::sin(A) + across * std::cos(A);
}

void TTurnoutBase::GetTurnPoints(std::vector<TTurnoutControlPoint>& APoints) {
    TTurnoutRefPoint b;
    GetBasePnt(b);
    TTurnoutRefPoint prep = b;
    // The shape is rebuilt before the base point is read, since clearing empties the base points
    // too. The curved kinds also depend on the current placement radius.
    ClearShape();
    AdjustDirection(prep.XRev, prep.YRev, prep.XRev, prep.YRev);
    MakeShapes();
    if (FBasePos >= 0 && FBasePos < static_cast<int32_t>(FBasePoints.size())) {
        // A base point at the far end is marked tdRev so that the turnout still lies ahead of its
        // placement. P先 at -l1 puts P交 l1 ahead; P尻 at l2 puts it at -l2, which the toggled flag
        // turns into l2 ahead.
        if (FBasePoints[FBasePos].XNorm == tdRev)
            prep.XRev = !prep.XRev;
        if (FBasePoints[FBasePos].YNorm == tdRev)
            prep.YRev = !prep.YRev;
    }
    TTurnoutDirection td;
    GetPlotParam(td, prep);
    APoints = FPoints;
    for (TTurnoutControlPoint& p : APoints) {
        double X = 0, Y = 0;
        ConvXY(X, Y, prep, td, p.Pnt.dX, p.Pnt.dY);
        p.Pnt.dX = X, p.Pnt.dY = Y;
    }
    // Gets the flags as they were before the base point toggled them, while the points are already
    // converted with the toggled ones.
    AdjutTurnPointNames(b, APoints);
}

void TTurnoutBase::AdjutTurnPointNames(const TTurnoutRefPoint& BasePnt,
                                       std::vector<TTurnoutControlPoint>& APoints) {
    // Numbers the ends by where they lie once placed, which depends on the reversals. The indices
    // in FDispPoint refer to FPoints, so APoints has to be a copy in the same order. Swaps are
    // made in FDispPoint itself and last until the shape is rebuilt.
    const TTurnType t = GetTurnType();
    const bool crossing = !IsDummy() && (t == ttDiamond || t == ttSingle || t == ttDouble);
    const int n = static_cast<int>(APoints.size());
    auto ok = [&](int i) { return i >= 0 && i < n; };
    for (int k = 0; k < 4; ++k) {
        TTurnDispPoint& dp = FDispPoint[k];
        const int pi = dp[tdpPI];
        if (!ok(pi))
            continue;
        const double xi = APoints[pi].Pnt.dX, yi = APoints[pi].Pnt.dY;
        // Offsets to the left of the direction d.
        auto off = [&](double d, int i) {
            return (APoints[i].Pnt.dY - yi) * std::cos(d) - (APoints[i].Pnt.dX - xi) * std::sin(d);
        };
        if (!crossing) {
            const int ph = dp[tdpPH];
            if (!ok(ph) || !ok(dp[tdpPT1]) || !ok(dp[tdpPT2]) || IsDummy())
                continue;
            // Looks along the track from P先 to P交; the end farther left becomes number 2. For an
            // unreversed simple turnout the straight end has offset 0 and the branch a negative
            // one, so they are swapped: the branch end is P尻1 and the straight end P尻2.
            const double d = std::atan2(yi - APoints[ph].Pnt.dY, xi - APoints[ph].Pnt.dX);
            if (!(off(d, dp[tdpPT2]) > off(d, dp[tdpPT1])))
                std::swap(dp[tdpPT1], dp[tdpPT2]);
            APoints[dp[tdpPT1]].Name += "1";
            APoints[dp[tdpPT2]].Name += "2";
        } else {
            if (!ok(dp[tdpPT1]) || !ok(dp[tdpPT2]) || !ok(dp[tdpPT3]) || !ok(dp[tdpPT4]))
                continue;
            const int p1 = dp[tdpPT1];
            // The direction is taken from the end first stored as PT1, before any swap, and serves
            // both pairs.
            const double d = std::atan2(APoints[p1].Pnt.dY - yi, APoints[p1].Pnt.dX - xi);
            if (!(off(d, dp[tdpPT2]) > off(d, dp[tdpPT1])))
                std::swap(dp[tdpPT1], dp[tdpPT2]);
            // The opposite pair is ordered the other way round, the left one first. Ends 1 and 3
            // thus belong to one track, and 2 and 4 to the other.
            if (off(d, dp[tdpPT4]) > off(d, dp[tdpPT3]))
                std::swap(dp[tdpPT3], dp[tdpPT4]);
            // Reversal exchanges the two ends of each track, so the pairs 1-3 and 2-4 stay on
            // their tracks.
            if (BasePnt.XRev) {
                std::swap(dp[tdpPT1], dp[tdpPT3]);
                std::swap(dp[tdpPT2], dp[tdpPT4]);
            }
            APoints[dp[tdpPT1]].Name += "1";
            APoints[dp[tdpPT2]].Name += "2";
            APoints[dp[tdpPT3]].Name += "3";
            APoints[dp[tdpPT4]].Name += "4";
        }
    }
}

void TTurnoutBase::ConvPoint(const TTurnoutRefPoint& BasePnt, TPointX& APnt) {
    // Takes the same steps as BeginDraw, but for a single point. The whole shape is rebuilt in
    // each call, because the base point is part of it, so references into the old shape do not
    // survive.
    TTurnoutRefPoint b = BasePnt;
    ClearShape();
    AdjustDirection(b.XRev, b.YRev, b.XRev, b.YRev);
    MakeShapes();
    if (FBasePos >= 0 && FBasePos < static_cast<int32_t>(FBasePoints.size())) {
        if (FBasePoints[FBasePos].XNorm == tdRev)
            b.XRev = !b.XRev;
        if (FBasePoints[FBasePos].YNorm == tdRev)
            b.YRev = !b.YRev;
    }
    TTurnoutDirection td;
    GetPlotParam(td, b);
    double X = 0, Y = 0;
    ConvXY(X, Y, b, td, APnt.dX, APnt.dY);
    APnt.dX = X, APnt.dY = Y;
}

void TTurnoutBase::ConvLine(const TTurnoutRefPoint& BasePnt, TLine& ALine) {
    TPointX a{ALine.dX1, ALine.dY1, 0}, b{ALine.dX2, ALine.dY2, 0};
    ConvPoint(BasePnt, a);
    ConvPoint(BasePnt, b);
    ALine.dX1 = a.dX, ALine.dY1 = a.dY;
    ALine.dX2 = b.dX, ALine.dY2 = b.dY;
}

std::vector<std::pair<std::string, int>> TTurnoutBase::GetBaseLinesStrings() const {
    std::vector<std::pair<std::string, int>> out;
    for (size_t i = 0; i < FBaseLines.size(); ++i)
        out.emplace_back(FBaseLines[i].Text, static_cast<int>(i));
    return out;
}

void TTurnoutBase::BeginDraw(TTurnDrawInfo& DrawInfo, TPlotCtl* lpPlot, TBlock* lpBlock, int32_t nLayer,
                             const TTurnoutRefPoint& BasePnt) {
    (void)nLayer;
    // Has to run before the GetPlot functions: it rebuilds the shape they index and fills the
    // DrawInfo they convert with.
    TTurnoutRefPoint b = BasePnt;
    DrawInfo = TTurnDrawInfo{};
    ClearShape();
    AdjustDirection(b.XRev, b.YRev, b.XRev, b.YRev);
    MakeShapes();
    if (FBasePos >= 0 && FBasePos < static_cast<int32_t>(FBasePoints.size())) {
        if (FBasePoints[FBasePos].XNorm == tdRev)
            b.XRev = !b.XRev;
        if (FBasePoints[FBasePos].YNorm == tdRev)
            b.YRev = !b.YRev;
    }
    // TD is made from the adjusted flags, and the same b is stored in BasePnt below, so the two
    // agree for ConvXY and ConvXYLcl.
    GetPlotParam(DrawInfo.TD, b);
    const int32_t block = lpBlock ? lpBlock->nBlock : 0;
    DrawInfo.LineProp.nBlock = block;
    DrawInfo.LineProp.nLayer = FnLayerNo;
    DrawInfo.LineProp.nAttr = FShapeStyle.nAttr;
    DrawInfo.LineProp.nColor = FShapeStyle.nColor;
    DrawInfo.TextProp.nBlock = block;
    DrawInfo.TextProp.nLayer = FnMojiLayerNo;
    DrawInfo.TextProp.nAttr = FShapeStyle.nFont;
    DrawInfo.TextProp.nColor = FShapeStyle.nFontColor;
    DrawInfo.TextProp.StrBase = 11;
    DrawInfo.TextProp.TextHeight = 5.0;
    DrawInfo.lpPlot = lpPlot;
    DrawInfo.lpBlock = lpBlock;
    DrawInfo.BasePnt = b;
}

namespace {

void ConvLineEnds(const TTurnoutBase& T, const TTurnDrawInfo& D, const TLine& L, TLine& Out) {
    // Copied whole first, so whatever else the line holds is kept and only its ends are replaced.
    Out = L;
    T.ConvXY(Out.dX1, Out.dY1, D.BasePnt, D.TD, L.dX1, L.dY1);
    T.ConvXY(Out.dX2, Out.dY2, D.BasePnt, D.TD, L.dX2, L.dY2);
}

} // namespace

void TTurnoutBase::GetPlotLineData(TLine& ALine, const TTurnDrawInfo& DrawInfo, int Idx) const {
    ConvLineEnds(*this, DrawInfo, FLines.at(static_cast<size_t>(Idx)), ALine);
}

void TTurnoutBase::GetPlotTangentData(TLine& ALine, const TTurnDrawInfo& DrawInfo, int Idx) const {
    ConvLineEnds(*this, DrawInfo, FTangents.at(static_cast<size_t>(Idx)).Line, ALine);
}

void TTurnoutBase::GetPlotCurveData(TOrvLine2R& ACurve, const TTurnDrawInfo& DrawInfo, int Idx) const {
    ACurve = FCurves.at(static_cast<size_t>(Idx));
    double X = 0, Y = 0;
    ConvXY(X, Y, DrawInfo.BasePnt, DrawInfo.TD, ACurve.dX, ACurve.dY);
    ACurve.dX = X;
    ACurve.dY = Y;
    ACurve.dS = NormalizeRad(ACurve.dS + DrawInfo.BasePnt.bs);
    // Reversal in X turns the start direction round by π and moves the centre to the other side,
    // hence the change of sign. Y needs no such step: arcs come from the curved kinds, for which
    // AdjustDirection clears the Y reversal.
    if (DrawInfo.TD.XFlg != 1) {
        ACurve.dS = NormalizeRad(std::numbers::pi + ACurve.dS);
        ACurve.dR1 = -ACurve.dR1;
        ACurve.dR2 = -ACurve.dR2;
    }
}

void TTurnoutBase::GetPlotPointData(bool& AVisible, TPointX& APoint, const TTurnDrawInfo& DrawInfo,
                                    int Idx) const {
    const TTurnoutControlPoint& p = FPoints.at(static_cast<size_t>(Idx));
    AVisible = p.Visible;
    APoint = p.Pnt;
    ConvXY(APoint.dX, APoint.dY, DrawInfo.BasePnt, DrawInfo.TD, p.Pnt.dX, p.Pnt.dY);
}

void TTurnoutBase::GetPlotAreaData(TMakePolyline& APoly, TTurnHatchPattern& Pattern,
                                   const TTurnDrawInfo& DrawInfo, int Idx) const {
    const TTurnoutArea& a = FFillAreas.at(static_cast<size_t>(Idx));
    APoly.Clear();
    const int n = std::clamp<int32_t>(a.Count, 0, static_cast<int32_t>(std::size(a.Pnt)));
    for (int i = 0; i < n; ++i) {
        TPointX q;
        ConvXY(q.dX, q.dY, DrawInfo.BasePnt, DrawInfo.TD, a.Pnt[i].dX, a.Pnt[i].dY);
        APoly.Points().push_back(q);
    }
    Pattern = a.Pattern;
}

void TTurnoutBase::GetPlotTextParam(const TTurnDrawInfo& DrawInfo, const TTurnoutText& AText, double& X,
                                    double& Y, double& Angle, int32_t& StrBase, std::string& Text) const {
    ConvXY(X, Y, DrawInfo.BasePnt, DrawInfo.TD, AText.x, AText.y);
    Angle = NormalizeRad(DrawInfo.BasePnt.bs + AText.s);
    double v = 0;
    if (DrawInfo.lpPlot && DrawInfo.lpPlot->lpViewAngle[0])
        v = DrawInfo.lpPlot->lpViewAngle[0]->dAngle;
    StrBase = AText.StrBase;
    int fx = DrawInfo.TD.XFlg, fy = DrawInfo.TD.YFlg;
    // Text that would stand upside down in the view is turned by a half turn, with its origin
    // reversed so that it keeps its place. At 170° in a view turned by 20° the sum is 190°, so the
    // text is set to 350° and appears at 10°. The label's direction factors turn with it, as its
    // left and right have changed.
    if (NormalizeRad(Angle + v) >= std::numbers::pi) {
        Angle = NormalizeRad(Angle - std::numbers::pi);
        StrBase = ReverseTextOrigin(StrBase);
        fx = -fx;
        fy = -fy;
    }
    // "%T" and "%P" are filled in only when drawing, because the label depends on the final
    // direction and the point name can change after the shape was made.
    if (AText.Text == "%T")
        Text = GetTurnLabel(fx, fy);
    else if (AText.Text == "%P")
        Text = GetPName(AText.PntIdx);
    else
        Text = AText.Text;
    // Text is never mirrored along with the shape; only its origin moves to the other side. The
    // flags of TD are used and not fx and fy, since the half turn has already been dealt with
    // above.
    if (DrawInfo.TD.XFlg < 0)
        StrBase = FlipTextOriginV(StrBase);
    if (DrawInfo.TD.YFlg < 0)
        StrBase = FlipTextOriginH(StrBase);
}

void TTurnoutBase::GetPlotTextData(TTurnPlotText& AText, const TTurnDrawInfo& DrawInfo, int Idx) const {
    const TTurnoutText& t = FTexts.at(static_cast<size_t>(Idx));
    GetPlotTextParam(DrawInfo, t, AText.X, AText.Y, AText.Angle, AText.StrBase, AText.Text);
    AText.h = t.h;
    AText.CanYRev = t.CanYRev;
}

void TTurnoutBase::AddDovHeader(TPlotCtl* lpPlot, TBlock* lpBlock, int32_t nLayer,
                                const TTurnoutRefPoint& BasePnt, TTurnDovData& Out) {
    Out = TTurnDovData{};
    // Must come first: it rebuilds the vectors whose sizes are read below.
    BeginDraw(Out.DrawInfo, lpPlot, lpBlock, nLayer, BasePnt);
    const TTurnDrawInfo& d = Out.DrawInfo;
    Out.Tangents.resize(FTangents.size());
    for (size_t i = 0; i < FTangents.size(); ++i)
        GetPlotTangentData(Out.Tangents[i], d, static_cast<int>(i));
    for (size_t i = 0; i < FPoints.size(); ++i) {
        bool visible = false;
        TPointX p;
        GetPlotPointData(visible, p, d, static_cast<int>(i));
        // Hidden points are left out, so positions in Out.Points do not match those in FPoints.
        // The same goes for the areas below.
        if (visible)
            Out.Points.push_back(p);
    }
    Out.Lines.resize(FLines.size());
    for (size_t i = 0; i < FLines.size(); ++i)
        GetPlotLineData(Out.Lines[i], d, static_cast<int>(i));
    Out.Curves.resize(FCurves.size());
    for (size_t i = 0; i < FCurves.size(); ++i)
        GetPlotCurveData(Out.Curves[i], d, static_cast<int>(i));
    for (size_t i = 0; i < FFillAreas.size(); ++i) {
        // An area needs a pattern and at least three points to have anything to fill.
        if (FFillAreas[i].Pattern == thpNone || FFillAreas[i].Count <= 2)
            continue;
        TMakePolyline poly;
        TTurnDovArea a;
        GetPlotAreaData(poly, a.Pattern, d, static_cast<int>(i));
        a.Pnts = poly.Points();
        Out.Areas.push_back(std::move(a));
    }
    // A negative font number switches the texts off altogether.
    if (FShapeStyle.nFont >= 0) {
        Out.Texts.resize(FTexts.size());
        for (size_t i = 0; i < FTexts.size(); ++i)
            GetPlotTextData(Out.Texts[i], d, static_cast<int>(i));
    }
}

void TTurnoutBase::PlotDov(TPlotCtl* lpPlot, TBlock* lpBlock, int32_t nLayer, TTurnDovData& Out) {
    TTurnoutRefPoint b;
    GetBasePnt(b);
    AddDovHeader(lpPlot, lpBlock, nLayer, b, Out);
}

void TTurnoutBase::GetCalcTangents(int BaseLineIdx, int HitIdx, TLine& BaseLine, TLine& HitLine) const {
    HitLine = FTangents.at(static_cast<size_t>(HitIdx)).Line;
    // A base line index of 0 or more picks that line. A negative one asks for a search among the
    // other tangents.
    if (BaseLineIdx >= 0) {
        BaseLine = FBaseLines.at(static_cast<size_t>(BaseLineIdx)).Line;
        return;
    }
    const auto dir = [](const TLine& L) { return std::atan2(L.dY2 - L.dY1, L.dX2 - L.dX1); };
    const double h = dir(HitLine);
    std::vector<TLine> cand;
    for (size_t i = 0; i < FTangents.size(); ++i)
        if (int(i) != HitIdx)
            cand.push_back(FTangents[i].Line);
    // The zero line stands for the local X axis. It comes last and the comparison below is strict,
    // so a real tangent at the same angle is preferred.
    cand.push_back(TLine{});
    BaseLine = TLine{};
    double best = 0;
    bool have = false;
    for (const TLine& c : cand) {
        // The zero line's direction is 0.
        const double cd = (c.dX1 == c.dX2 && c.dY1 == c.dY2) ? 0.0 : dir(c);
        double d = NormalizeRad(cd - h);
        // Tangents in the same or the opposite direction are passed over, as they enclose no angle
        // with the hit line. If no candidate remains, BaseLine stays the zero line.
        if (std::fabs(d - std::numbers::pi) < 1e-8)
            continue;
        if (d > std::numbers::pi)
            d -= 2 * std::numbers::pi;
        if (std::fabs(d) < 1e-8)
            continue;
        // Keeps the smallest angle. For the branch of a simple turnout at 6° the track towards P先
        // is 174° away and the one towards P尻 6°, so the latter becomes the base line.
        if (!have || std::fabs(d) < best) {
            have = true;
            best = std::fabs(d);
            BaseLine = c;
        }
    }
}

void TTurnoutBase::GetTurnPointsOnSyuline(TTurnoutList& ATurnList, TStaList& AStaList, TTeskSYU* ASyu) {
    // A copy of the turnout is added only if at least one of its points lies on the alignment.
    if (!GetTurnPointsOnSyuline(AStaList, ASyu))
        return;
    AStaList.DeleteDup();
    ATurnList.CopyAdd(*this);
}

bool TTurnoutBase::GetTurnPointsOnSyuline(TStaList& AStaList, TTeskSYU* ASyu) {
    if (!ASyu || !ASyu->data || ASyu->nn <= 0)
        return false;
    bool found = false;
    std::vector<TTurnoutControlPoint> pts;
    GetTurnPoints(pts);
    std::vector<double> feet(static_cast<size_t>(4 * ASyu->nn + 8), 0.0);
    for (const TTurnoutControlPoint& p : pts) {
        // Accepts a point within 1e-6 of the alignment. At a foot of the perpendicular the
        // sideways distance alone decides; at a row it must also match lengthways, because the
        // point may lie on the extended tangent beyond the row.
        const auto test = [&](double t, double x, double y, double s, bool row) {
            double along = 0, across = 0;
            XYToStaOffsetSide(false, x, y, s, p.Pnt.dX, p.Pnt.dY, along, across);
            if (!(std::fabs(across) < 1e-6) || (row && !(std::fabs(along) < 1e-6)))
                return;
            const int k = AStaList.Add(t, 0, TStaKinds{0}, 0);
            if (k < 0)
                return;
            // The entry leads back to the turnout: its attribute is the ID, and its text is the
            // name with the role of the point in brackets, such as "P3(P先)".
            TStaRec& r = AStaList.StaRec(k);
            r.Attr = FID;
            r.Text = GetPName(p.NameIdx) + "(" + p.Name + ")";
            r.dX = x;
            r.dY = y;
            r.dS = s;
            found = true;
        };
        double range[2] = {0, 0};
        double point[6] = {p.Pnt.dX, p.Pnt.dY, 0, 0, 0, 0};
        int32_t n = 0;
        // If the search fails or finds no foot, the first and last rows are tried, so a point
        // exactly on an end of the alignment can still be found.
        if (orvGeo1(0, ASyu, nullptr, range, point, &n, feet.data()) != 0 || n <= 0) {
            for (const TTeskSYU_DATA* d : {&ASyu->data[0], &ASyu->data[ASyu->nn - 1]})
                test(d->sta, d->x1, d->y1, d->s1, true);
            continue;
        }
        // Never reads past the buffer, even when the count that comes back is larger.
        n = std::min<int32_t>(n, static_cast<int32_t>(feet.size()));
        for (int i = 0; i < n; ++i) {
            TTeskXYD xyd{};
            if (orvSyuXYD1(ASyu, nullptr, feet[size_t(i)], &xyd) == 0)
                test(feet[size_t(i)], xyd.xc, xyd.yc, xyd.sc, false);
        }
    }
    return found;
}

bool TTurnoutBase::Equal(const TTurnoutBase& ATurn) const {
    // The parameters are compared by their text, so lengths that agree to three decimals count as
    // equal: 5.0001 and 5.0002 both read 5.000. Placement, ID, reversal and point names are not
    // compared.
    return FInterlocking == ATurn.FInterlocking && FTurnKind == ATurn.FTurnKind &&
           GetCommaText() == ATurn.GetCommaText();
}

std::string TTurnoutBase::GetPName(int Idx) const {
    if (Idx < 0 || Idx >= PNameLength())
        throw ERangeError("GetPName: index out of range");
    // An empty name is replaced by a default made from the ID: ID 4 gives "P5". The sum is made in
    // 64 bits so that the largest ID cannot overflow.
    if (FPName[Idx].empty())
        return PName(static_cast<int64_t>(FID) + 1);
    return FPName[Idx];
}

void TTurnoutBase::SetPName(int Idx, const std::string& Value) {
    if (Idx < 0)
        throw ERangeError("SetPName: index out of range");
    // Unlike GetPName, this grows the list when the index lies beyond its end; names skipped on
    // the way stay empty.
    if (Idx >= PNameLength())
        FPName.resize(Idx + 1);
    FPName[Idx] = Value;
}

// ---- Kinds -------------------------------------------------------------------------

TTurnParamKind::TTurnParamKind(const TTurnKindDesc& ADesc, TTurnKind ATurnKind, bool AXRev, bool AYRev)
    : TTurnoutBase(ATurnKind, AXRev, (ADesc.Type == ttOpposite || ADesc.Type == ttSame) ? false : AYRev),
      FDesc(ADesc), FParams(ADesc.Params, 0.0) {
    if (ADesc.Type == ttMovable)
        FInterlocking = false;
    // Sets the number of names, so that GetPName finds every index the kind uses, if only to
    // return the default.
    for (int i = 0; i < ADesc.PNames; ++i)
        SetPName(i, "");
    ClearShape();
    // All parameters are still 0, so the points coincide, but the full set of base points and
    // tangents is there from the start.
    MakeShapes();
}

TTurnType TTurnParamKind::GetTurnType() const {
    return FDesc.Type;
}
int TTurnParamKind::GetPNameCount() const {
    return FDesc.PNames;
}
std::string TTurnParamKind::GetTurnName() const {
    return FDesc.Name;
}
int TTurnParamKind::ParamCount() const {
    return FDesc.Params;
}

std::unique_ptr<TTurnoutBase> TTurnParamKind::NewOfClass() const {
    return std::make_unique<TTurnParamKind>(FDesc, tpNone, false, false);
}

void TTurnParamKind::SaveToStream(TStream& S) {
    if (FDesc.Ratio)
        WriteString(S, FRatio);
    for (double v : FParams)
        WriteValue(S, v);
}

void TTurnParamKind::LoadFromStream(TStream& S) {
    if (FDesc.Ratio)
        FRatio = ReadString(S);
    for (int i = 0; i < FDesc.Params; ++i) {
        // Works only on a stream that ends with this turnout's record, which is what
        // ReadTurnoutRecord passes in. A block that stops after six of seven parameters gets 4.55
        // for the last.
        if (FDesc.OptionalLast && i == FDesc.Params - 1 && IsStreamEnd(S)) {
            FParams[i] = FDesc.LastDefault;
            break;
        }
        ReadValue(S, FParams[i]);
    }
}

std::string TTurnParamKind::GetCommaText() const {
    // The layout that SetCommaList reads back: ID, kind, number or ratio, then the parameters. A
    // simple turnout has 3 + 8 = 11 fields. Lengths are written with three decimals, so finer
    // digits do not survive the way through the text.
    std::string s = FTurnID;
    s.append(1, ',').append(FKind).append(1, ',').append(FDesc.Ratio ? FRatio : FNo);
    for (int i = 0; i < FDesc.Params; ++i) {
        s += ',';
        s += (FDesc.AngleMask & Bit(i)) ? RadToAngleStr(FParams[i], 3, 0, esDMS) : Fixed3(FParams[i]);
    }
    return s;
}

bool TTurnParamKind::SetCommaList(const std::vector<std::string>& List) {
    // Tested before anything is assigned, so a list of the wrong length changes nothing.
    if (static_cast<int>(List.size()) != 3 + FDesc.Params)
        return false;
    FTurnID = TrimCtl(List[0]);
    FKind = TrimCtl(List[1]);
    if (FDesc.Ratio) {
        FRatio = TrimCtl(List[2]);
        // These kinds have no field for the number, so it is emptied and NumText goes on to the
        // kind text. A caller that wants to keep a number must set it afterwards.
        FNo.clear();
    } else {
        FNo = TrimCtl(List[2]);
    }
    for (int i = 0; i < FDesc.Params; ++i) {
        const std::string& f = List[3 + i];
        if (FDesc.AngleMask & Bit(i)) {
            double v = 0;
            if (!AngleTextToRad(v, esDMS, TrimCtl(f))) {
                std::string msg = kTurnAngleFormatError;
                msg.replace(msg.find("%s"), 2, f);
                throw EConvertError(msg);
            }
            FParams[i] = v;
        } else {
            // A length that is no number becomes 0, whereas an unreadable angle throws.
            FParams[i] = NumberOf(f);
        }
    }
    return true;
}

void TTurnParamKind::AdjustDirection(bool AXRev, bool AYRev, bool& OXRev, bool& OYRev) const {
    OXRev = AXRev;
    // The two curved kinds take no Y reversal, because MakeCurvedShapes finds the side from the
    // placement's radius. The inputs are passed by value, so a caller may give the same variables
    // as outputs.
    OYRev = (FDesc.Type == ttOpposite || FDesc.Type == ttSame) ? false : AYRev;
}

namespace {

// The end of a branch of length l at angle a below the main track.
std::pair<double, double> BranchEnd(double l, double a) {
    // Y is negative because the branch leaves on the lower side. A branch of length 20 at 6° ends
    // at (19.89, -2.09).
    return std::pair<double, double>{l * std::cos(a), -l * std::sin(a)};
}

} // namespace

void TTurnParamKind::MakeShapes() {
    // The functions below only add to the shape, so ClearShape has to come first or each part
    // would be there twice.
    const TTurnType t = FDesc.Type;
    if (t == ttSimple || t == ttRunOver || t == ttMovable)
        MakeSimpleShapes(t);
    else if (t == ttSymmetrical || t == ttAsymmetrical)
        MakeSplitShapes(t);
    else if (t == ttDiamond || t == ttSingle || t == ttDouble)
        MakeCrossingShapes(t);
    else if (t == ttScissors)
        MakeScissorsShapes();
    else if (t == ttOpposite || t == ttSame)
        MakeCurvedShapes(t);
}

// A simple, run-over or movable-nose turnout: the straight track and the
// branch at angle θ.
void TTurnParamKind::MakeSimpleShapes(TTurnType t) {
    const double th = FParams[0], l1 = FParams[1], l2 = FParams[2];
    // The branch of a simple turnout is as long as the straight leg; the other two kinds have a
    // length of their own in parameter 3.
    const auto [bx, by] = BranchEnd(t == ttSimple ? l2 : FParams[3], th);
    AddBasePoint("P先", -l1, 0, 0, tdNorm, tdNorm);
    AddBasePoint("P交", 0, 0, 0, tdNorm, tdNorm);
    AddBasePoint("P尻", l2, 0, 0, tdRev, tdNorm);
    // The same point as P交, but turned by θ: with this base the branch follows the placement's
    // direction. Its reversed Y brings the main track to the other side.
    AddBasePoint("P交(角度:θ)", 0, 0, th, tdNorm, tdRev);
    AddBasePoint("P尻(角度:θ)", bx, by, th, tdRev, tdRev);
    AddTangent(0, 0, -l1, 0, false);
    AddTangent(0, 0, l2, 0, false);
    AddTangent(0, 0, bx, by, true);
    AddBaseLine("P先→P交", 0, 0, l1, 0);
    AddBaseLine("P先→P尻(θ)", 0, 0, bx, by);
    if (t == ttSimple) {
        AddLine(l2, 0, bx, by);
    } else if (t == ttRunOver) {
        AddLine(l2, 0, bx, by);
        const TPointX tri[3] = {{0, 0, 0}, {l2, 0, 0}, {bx, by, 0}};
        AddFillArea(tri, 2, thpSolid);
    } else {
        const double g = FParams[6];
        // The height of the branch at distance g, by proportion. A branch ending at (20, -2) with
        // g = 4.55 gives -0.455. The hatched area starts at this cross line and not at the
        // intersection.
        const double gy = bx != 0 ? by * g / bx : 0;
        AddLine(g, 0, g, gy);
        const TPointX area[4] = {{g, 0, 0}, {l2, 0, 0}, {bx, by, 0}, {g, gy, 0}};
        AddFillArea(area, 3, thpAnsi31);
        AddLine(l2, 0, bx, by);
    }
    AddPoint(0, tdpPI, 0, 0, "P交", true, 0);
    AddPoint(0, tdpPH, -l1, 0, "P先", true, 0);
    // The two ends are hidden in the drawing but still get names and are still tested against
    // alignments. Both are called P尻 here; AdjutTurnPointNames adds the number.
    AddPoint(0, tdpPT1, l2, 0, "P尻", false, 0);
    AddPoint(0, tdpPT2, bx, by, "P尻", false, 0);
    AddText((l2 + bx) / 2, by / 2, 0, 1.2, "%T", 11, true, 0);
}

// A symmetrical or asymmetrical turnout: two branches at their angles.
void TTurnParamKind::MakeSplitShapes(TTurnType t) {
    const bool sym = t == ttSymmetrical;
    // The two kinds keep their lengths at different positions: the asymmetrical one has two angles
    // and two radii in front of them.
    const double l1 = sym ? FParams[1] : FParams[4], l2 = sym ? FParams[2] : FParams[5];
    // A symmetrical turnout shares its angle between the branches: 12° gives 6° on each side.
    // Branch 1 goes down and branch 2 up.
    const double a1 = sym ? FParams[0] / 2 : FParams[0], a2 = sym ? FParams[0] / 2 : FParams[1];
    const auto [x1, y1] = BranchEnd(l2, a1);
    const double x2 = l2 * std::cos(a2), y2 = l2 * std::sin(a2);
    AddBasePoint("P先", -l1, 0, 0, tdNorm, tdNorm);
    AddBasePoint("P交", 0, 0, 0, tdNorm, tdNorm);
    if (sym) {
        AddBasePoint("P交(角度:θ/2)", 0, 0, a1, tdRev, tdNorm);
        AddBasePoint("P尻(角度:θ/2)", x1, y1, a1, tdRev, tdRev);
    } else {
        AddBasePoint("P交(角度:θ1)", 0, 0, a1, tdNorm, tdRev);
        AddBasePoint("P尻(角度:θ1)", x1, y1, a1, tdRev, tdRev);
        // The second branch lies above the axis, so its angle is negative, which turns it onto the
        // placement's direction in ConvXY.
        AddBasePoint("P交(角度:θ2)", 0, 0, -a2, tdNorm, tdRev);
        AddBasePoint("P尻(角度:θ2)", x2, y2, -a2, tdRev, tdRev);
    }
    AddTangent(0, 0, -l1, 0, false);
    AddTangent(0, 0, x1, y1, true);
    AddTangent(0, 0, x2, y2, true);
    AddBaseLine("P先→P交", 0, 0, l1, 0);
    AddBaseLine(sym ? "P先→P尻1" : "P先→P尻(θ1)", 0, 0, x1, y1);
    AddBaseLine(sym ? "P先→P尻2" : "P先→P尻(θ2)", 0, 0, x2, y2);
    if (!sym)
        AddLine(-l1, 0, 0, 0);
    AddLine(x1, y1, x2, y2);
    AddPoint(0, tdpPI, 0, 0, "P交", true, 0);
    AddPoint(0, tdpPH, -l1, 0, "P先", true, 0);
    AddPoint(0, tdpPT1, x1, y1, "P尻", false, 0);
    AddPoint(0, tdpPT2, x2, y2, "P尻", false, 0);
    AddText((x1 + x2) / 2, (y1 + y2) / 2, 0, 1.2, "%T", 11, true, 0);
}

// A diamond crossing, or a single or double slip.
void TTurnParamKind::MakeCrossingShapes(TTurnType t) {
    const double th = FParams[0], l2 = FParams[2];
    // In the slips the outer half-length is l4, in parameter 4. Their l2 is used below for the
    // slip line inside.
    const double l = t == ttDiamond ? l2 : FParams[4];
    // Two straight tracks of half-length l crossing at the origin.
    const double p1x = -l, p2x = l, p3x = -l * std::cos(th), p3y = l * std::sin(th);
    const double p4x = l * std::cos(th), p4y = -l * std::sin(th);
    AddBasePoint("P先", p1x, 0, 0, tdNorm, tdNorm);
    AddBasePoint("P交", 0, 0, 0, tdNorm, tdNorm);
    AddBasePoint("P尻", p2x, 0, 0, tdRev, tdNorm);
    AddTangent(0, 0, p1x, 0, false);
    AddTangent(0, 0, p2x, 0, false);
    AddTangent(0, 0, p3x, p3y, true);
    AddTangent(0, 0, p4x, p4y, true);
    AddBaseLine("P先1→P交", 0, 0, p2x, 0);
    AddBaseLine("P先2→P交", 0, 0, p4x, p4y);
    // The slip line joins the two tracks at distance l2 on either side of the intersection. A
    // double slip gets a second one, which is the first turned by a half turn about the origin.
    if (t != ttDiamond)
        AddLine(-l2, 0, l2 * std::cos(th), -l2 * std::sin(th));
    if (t == ttDouble)
        AddLine(-l2 * std::cos(th), l2 * std::sin(th), l2, 0);
    AddLine(p1x, 0, p3x, p3y);
    AddLine(p2x, 0, p4x, p4y);
    AddPoint(0, tdpPI, 0, 0, "P交", true, 0);
    // PT1 and PT3 are the ends of the level track, PT2 and PT4 those of the inclined one.
    // AdjutTurnPointNames relies on the pairs facing each other across the intersection.
    AddPoint(0, tdpPT3, p1x, 0, "P尻", false, 0);
    AddPoint(0, tdpPT1, p2x, 0, "P尻", false, 0);
    AddPoint(0, tdpPT4, p3x, p3y, "P尻", false, 0);
    AddPoint(0, tdpPT2, p4x, p4y, "P尻", false, 0);
    AddText((p1x + p4x) / 2, p4y / 2, 0, 1.2, "%T", 20, true, 0);
}

// A scissors crossing: four turnouts between two tracks D apart.
void TTurnParamKind::MakeScissorsShapes() {
    const double D = FParams[0], l1 = FParams[1], l2 = FParams[2], l = FParams[3], ld = FParams[5],
                 phi = FParams[6];
    const double h = std::sqrt(D * D + l * l);
    // The drop over l2 along a diagonal that falls D over l. With D = 4, l = 40 and l2 = 15 the
    // diagonal is 40.2 long and e is 1.49. A zero diagonal gives 0 and no division.
    const double e = h >= 1e-8 ? D * l2 / h : 0;
    // The four intersections go round the rectangle. T, S and V use the same index, so k means the
    // same turnout in all four tables.
    const double I[4][2] = {{0, 0}, {0, -D}, {l, -D}, {l, 0}};
    const double T[4][2] = {{-l1, 0}, {-l1, -D}, {l + l1, -D}, {l + l1, 0}};
    const double S[4][2] = {{l2, 0}, {l2, -D}, {l - l2, -D}, {l - l2, 0}};
    const double V[4][2] = {{l2, -e}, {l2, -D + e}, {l - l2, -D + e}, {l - l2, -e}};
    // The central crossing's ends on the diagonal from (0, 0) to (l, -D).
    const double x1 = l / 2 - ld / 2, x2 = l / 2 + ld / 2;
    const double y1 = l != 0 ? -D * x1 / l : 0, y2 = l != 0 ? -D * x2 / l : 0;
    AddBasePoint("P先", T[0][0], T[0][1], 0, tdNorm, tdNorm);
    AddBasePoint("P交", I[0][0], I[0][1], 0, tdNorm, tdNorm);
    AddBasePoint("P尻", S[0][0], S[0][1], 0, tdNorm, tdNorm);
    AddBasePoint("P交(角度:φ/2)", I[0][0], I[0][1], phi / 2, tdNorm, tdRev);
    AddBasePoint("P尻(角度:φ/2)", V[0][0], V[0][1], phi / 2, tdNorm, tdRev);
    for (int k = 0; k < 4; ++k) {
        AddTangent(I[k][0], I[k][1], T[k][0], T[k][1], true);
        const std::string n = std::to_string(k + 1);
        AddBaseLine("P先" + n + "→P交" + n, I[k][0], I[k][1], T[k][0], T[k][1]);
    }
    AddLine(I[0][0], I[0][1], I[2][0], I[2][1]);
    AddLine(I[0][0], I[0][1], I[3][0], I[3][1]);
    AddLine(I[1][0], I[1][1], I[2][0], I[2][1]);
    AddLine(I[1][0], I[1][1], I[3][0], I[3][1]);
    for (int k = 0; k < 4; ++k)
        AddLine(S[k][0], S[k][1], V[k][0], V[k][1]);
    AddLine(x1, y1, x1, y2);
    AddLine(x2, y1, x2, y2);
    for (int k = 0; k < 4; ++k) {
        // Each corner has its own group and its own name index, so its ends are numbered
        // separately and the crossing uses four point names.
        AddPoint(k, tdpPI, I[k][0], I[k][1], "P交", true, k);
        AddPoint(k, tdpPH, T[k][0], T[k][1], "P先", true, k);
        AddPoint(k, tdpPT1, S[k][0], S[k][1], "P尻", false, k);
        AddPoint(k, tdpPT2, V[k][0], V[k][1], "P尻", false, k);
    }
    AddText(l / 2, -D, 0, 1.2, "%T", 20, true, 0);
}

// A turnout on a curve, the branch to the opposite or the same side.
void TTurnParamKind::MakeCurvedShapes(TTurnType t) {
    const bool opp = t == ttOpposite;
    // The opposite kind has one more radius in front, which shifts the parameters after it by one;
    // hence the pairs of positions.
    const double R = FParams[0], l2 = FParams[opp ? 3 : 2], l5 = FParams[opp ? 5 : 4],
                 j = FParams[opp ? 10 : 9], beta = FParams[opp ? 11 : 10];
    // The side of the curve follows the placement's radius.
    const double sgn = GetBasePntR() < 1e-8 ? -1.0 : 1.0;
    double H1 = 0, c1 = 0, H2 = 0, c2 = 0;
    TurnArcOffsets(R, l2, H1, c1);
    TurnArcOffsets(R, l5, H2, c2);
    // The branch leaves on the side away from the curve for the opposite kind and on the side of
    // the curve for the same kind.
    const double ex = j * std::cos(beta), ey = (opp ? -sgn : sgn) * j * std::sin(beta);
    AddBasePoint("P交", 0, 0, 0, tdNorm, tdNorm);
    AddTangent(0, 0, ex, ey, true);
    AddBaseLine("P交接線", 0, 0, 1, 0);
    AddBaseLine(opp ? "P先→P尻(θ)" : "P交→P尻(θ)", 0, 0, ex, ey);
    AddLine(l2, sgn * H1, ex, ey);
    // Two arcs start at the intersection, one forward and one backward. The backward one starts in
    // the direction π, so its radius needs the other sign to stay on the same circle.
    AddCurve(0, 0, 0, sgn * R, c1);
    AddCurve(0, 0, kPi, -sgn * R, c2);
    AddPoint(0, tdpPI, 0, 0, "P交", true, 0);
    AddPoint(0, tdpPH, -l5, sgn * H2, "P先", true, 0);
    AddPoint(0, tdpPT1, l2, sgn * H1, "P尻", false, 0);
    AddPoint(0, tdpPT2, ex, ey, "P尻", false, 0);
    AddText((l2 + ex) / 2, (sgn * H1 + ey) / 2, 0, 1.2, "%T", 11, true, 0);
}

void TurnArcOffsets(double R, double a, double& H, double& c) {
    // Both results are 0 unless the radius is positive and at least a; a larger a would give the
    // root of a negative number.
    H = c = 0;
    if (!(R > 0 && R >= a && R >= 1e-8))
        return;
    // H is how far the circle has left its tangent at distance a, and c the arc length to that
    // point. R = 500 and a = 10 give H = 0.100 and c = 10.0007.
    H = R - std::sqrt(R * R - a * a);
    const double f2 = a * a + H * H;
    // The cosine of the arc's angle, from its chord by the law of cosines. The clamp keeps a
    // rounding error from taking acos out of its domain.
    const double q = std::clamp((2 * R * R - f2) / (2 * R * R), -1.0, 1.0);
    c = R * std::acos(q);
}

namespace {

// A number with at most n decimals, trailing zeros removed.
std::string Trimmed(double v, int n) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof(buf), v, std::chars_format::fixed, n);
    if (r.ec != std::errc())
        return "0";
    std::string s(buf, r.ptr);
    // Zeros are cut only behind a point, so "300" stays whole, while "300.500" becomes "300.5" and
    // "300.000" becomes "300". A small negative value that rounds to "-0" is returned as "0".
    if (s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0')
            s.pop_back();
        if (!s.empty() && s.back() == '.')
            s.pop_back();
    }
    return s == "-0" ? "0" : s;
}

int IntOf(const std::string& t) {
    int v = 0;
    auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    // The text must be an integer to its last character; "2.5" counts as 0.
    return r.ec == std::errc() && r.ptr == t.data() + t.size() ? v : 0;
}

// "a:b" with the part of larger integer value first (the left on a tie).
std::string OrderedRatio(const std::string& ratio) {
    // Both callers make sure that there is a colon. "1:3" becomes "3:1", and "2:2" stays as it is.
    const size_t c = ratio.find(':');
    const std::string a = ratio.substr(0, c), b = ratio.substr(c + 1);
    return IntOf(b) > IntOf(a) ? b + ":" + a : a + ":" + b;
}

std::string Trim(std::string s) {
    while (!s.empty() && s.front() == ' ')
        s.erase(s.begin());
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

} // namespace

std::string TTurnParamKind::GetTurnLabel(int fx, int fy) const {
    (void)fy;
    const std::string num = NumText();
    // The mark changes sides when the text runs against the turnout: "10 両" becomes "両 10". fx
    // already takes the half turn for upright text into account.
    auto beside = [&](const std::string& mark) { return Trim(fx < 0 ? mark + " " + num : num + " " + mark); };
    switch (FDesc.Type) {
    case ttSymmetrical:
        return beside("両");
    case ttMovable:
        return num + "横取";
    case ttScissors:
        return "SC " + num;
    case ttDiamond:
        return "DC " + num;
    case ttSingle:
        return "SSS " + num;
    case ttDouble:
        return "DSS " + num;
    case ttOpposite:
        return beside("外");
    case ttSame:
        return beside("内");
    case ttAsymmetrical: {
        // "1:0" is shown by the number alone, and "1:1" gets the mark of the symmetrical kind.
        if (FRatio == "1:0")
            return num;
        if (FRatio == "1:1")
            return beside("両");
        const std::string r = FRatio.find(':') != std::string::npos ? OrderedRatio(FRatio) : FRatio;
        // Starts from the branch with the larger angle and changes hands with each reversal.
        // Angles of 8° and 4° give 左振, with X reversal alone 右振, and with both reversals 左振 again.
        int c = FParams[0] > FParams[1] ? -1 : 1;
        if (XRev())
            c = -c;
        if (YRev())
            c = -c;
        return beside((c < 0 ? "左振(" : "右振(") + r + ")");
    }
    default:
        return num;
    }
}

std::string TTurnParamKind::GetName() const {
    std::string n = TTurnoutBase::GetName();
    if (FDesc.Type == ttSame)
        n += " R=" + Trimmed(FParams[0], 3);
    return n;
}

std::string TTurnParamKind::GetRatioText() const {
    if (FDesc.Type != ttAsymmetrical || FRatio == "1:0" || FRatio == "1:1" ||
        FRatio.find(':') == std::string::npos)
        return "";
    return OrderedRatio(FRatio);
}

std::string TTurnParamKind::SubKeyTitle() const {
    if (FDesc.Type == ttAsymmetrical)
        return "比率";
    if (FDesc.Type == ttOpposite || FDesc.Type == ttSame)
        return "基準曲線半径";
    return "";
}

// The ratio is given as entered and not put in order as in GetRatioText. The radius has no
// decimals, so 300.2 and 300.4 share the key "300".
std::string TTurnParamKind::SubKey() const {
    if (FDesc.Type == ttAsymmetrical)
        return FRatio;
    if (FDesc.Type == ttOpposite || FDesc.Type == ttSame)
        return Trimmed(FParams[0], 0);
    return "";
}

std::unique_ptr<TTurnoutBase> NewTurnout(uint8_t AKind, TTurnKind ATurnKind) {
    // A code beyond the table gives a dummy and not an error, so a list can read past a record of
    // an unknown kind. The loaders drop it afterwards.
    if (AKind >= kTurnTypeCount)
        return std::make_unique<TTurnDummy>();
    return std::make_unique<TTurnParamKind>(kKinds[AKind], ATurnKind, false, false);
}

// ---- TTurnoutList ------------------------------------------------------------------

TTurnoutList::TTurnoutList(bool AOwnsObjects) : FOwnsObjects(AOwnsObjects) {
    FShapeStyle.nColor = 2;
    FShapeStyle.nAttr = 0;
}

TTurnoutBase& TTurnoutList::GetItems(int Idx) {
    rail::CheckIndex(Idx, Count());
    return *FList[Idx];
}

// The list keeps ownership of the turnout; null means that no turnout has this ID.
TTurnoutBase* TTurnoutList::GetItemsID(int32_t aid) {
    const int i = IndexOfID(aid);
    return i < 0 ? nullptr : FList[i].get();
}

int TTurnoutList::IndexOfID(int32_t aid) const {
    for (int i = 0; i < Count(); ++i)
        if (FList[i]->ID() == aid)
            return i;
    return -1;
}

int TTurnoutList::IndexOfValue(const TTurnoutBase& Item) const {
    for (int i = 0; i < Count(); ++i)
        if (FList[i]->Equal(Item))
            return i;
    return -1;
}

void TTurnoutList::AssignDefaultPNames(TTurnoutBase& ATurn, int32_t& Counter) {
    // The counter runs on across turnouts. With the counter at 7 a scissors crossing takes P7 to
    // P10 and leaves it at 11.
    for (int i = 0; i < ATurn.GetPNameCount(); ++i)
        ATurn.SetPName(i, PName(Counter++));
}

int TTurnoutList::Add(std::unique_ptr<TTurnoutBase> Value) {
    if (FNameCount < 1)
        FNameCount = 1;
    // The list gives the ID, the colour and attribute, and fresh point names, replacing what the
    // turnout brought along. It takes over the object.
    Value->SetID(FRefID);
    Value->ShapeStyle().nAttr = FShapeStyle.nAttr;
    Value->ShapeStyle().nColor = FShapeStyle.nColor;
    Value->SetTurnoutList(this);
    AssignDefaultPNames(*Value, FNameCount);
    Value->ClearShape();
    Value->MakeShapes();
    FList.push_back(std::move(Value));
    ++FRefID;
    Changed();
    return Count() - 1;
}

// In contrast to Add, the copy keeps the ID, style and point names of its source, as Assign brings
// them along; the list's own counters do not move.
int TTurnoutList::CopyAdd(const TTurnoutBase& Value) {
    std::unique_ptr<TTurnoutBase> item = NewTurnout(Value.GetTurnType(), tpGene);
    item->SetTurnoutList(this);
    item->Assign(Value);
    FList.push_back(std::move(item));
    return Count() - 1;
}

void TTurnoutList::Delete(int Idx) {
    rail::CheckIndex(Idx, Count());
    FList.erase(FList.begin() + Idx);
    Changed();
}

void TTurnoutList::SaveToStream(TStream& S) {
    WriteValue(S, static_cast<int32_t>(Count()));
    for (auto& t : FList) {
        // Written outside the record, because the loader must know the kind before it can create
        // the object that reads the record.
        WriteValue(S, static_cast<int32_t>(t->GetTurnType()));
        t->DoSaveToStream(S);
    }
}

void TTurnoutList::LoadFromStream(TStream& S) {
    Clear();
    // Each entry holds at least its kind code and its block length.
    const int32_t n = rail::ReadCount(S, 8);
    bool any = false;
    int64_t maxID = 0;
    for (int32_t i = 0; i < n; ++i) {
        int32_t code = 0;
        ReadValue(S, code);
        std::unique_ptr<TTurnoutBase> t = NewTurnout(static_cast<uint8_t>(code & 0xFF), tpGene);
        t->DoLoadFromStream(S);
        // IDs of dropped dummies count as well, so a later turnout does not get an ID that the
        // stream had already used.
        if (!any || t->ID() > maxID)
            maxID = t->ID();
        any = true;
        // An unknown kind has been read only to move the stream on to the next entry.
        if (t->IsDummy())
            continue;
        t->SetTurnoutList(this);
        t->ClearShape();
        t->MakeShapes();
        FList.push_back(std::move(t));
    }
    // The next ID follows the largest one read, or is 1 after an empty list. The way through
    // unsigned lets the largest int32 wrap without a signed overflow.
    FRefID = any ? static_cast<int32_t>(static_cast<uint32_t>(maxID + 1)) : 1;
    // Names are given only while the counter has never been set; otherwise the existing numbering
    // goes on, and the stored names come from LoadFromStream_PName.
    if (FNameCount <= 0) {
        FNameCount = 1;
        for (auto& t : FList)
            AssignDefaultPNames(*t, FNameCount);
    }
}

void TTurnoutList::SaveToStream_Mst(TStream& S) {
    WriteValue(S, static_cast<int32_t>(Count()));
    for (auto& t : FList) {
        WriteValue(S, static_cast<int32_t>(t->GetTurnType()));
        t->DoSaveToStream_Mst(S);
    }
}

void TTurnoutList::LoadFromStream_Mst(TStream& S) {
    Clear();
    const int32_t n = rail::ReadCount(S, 8);
    for (int32_t i = 0; i < n; ++i) {
        int32_t code = 0;
        ReadValue(S, code);
        // Master records hold no ID, placement or point names, so the counters for IDs and names
        // are left as they are.
        std::unique_ptr<TTurnoutBase> t = NewTurnout(static_cast<uint8_t>(code & 0xFF), tpNone);
        t->DoLoadFromStream_Mst(S);
        if (t->IsDummy())
            continue;
        t->SetTurnoutList(this);
        t->ClearShape();
        t->MakeShapes();
        FList.push_back(std::move(t));
    }
}

int TTurnoutList::IndexOf(const TTurnoutBase* Item) const {
    // Looks for the object itself, whereas IndexOfValue finds any turnout with equal data.
    for (int i = 0; i < Count(); ++i)
        if (FList[i].get() == Item)
            return i;
    return -1;
}

void TTurnoutList::GetTurnPointsOnSyuline(TTurnoutList& ATurnList, TStaList& AStaList, TTeskSYU* ASyu) {
    // The list may be ATurnList itself: only the turnouts there now are asked.
    const int n = Count();
    for (int i = 0; i < n; ++i)
        FList[i]->GetTurnPointsOnSyuline(ATurnList, AStaList, ASyu);
}

int TTurnoutList::MaxTurnPoints() const {
    size_t n = 0;
    // Counts the points of the shapes as last built.
    for (const auto& t : FList)
        n = std::max(n, t->Points().size());
    return static_cast<int>(n);
}

void TTurnoutList::SaveToStream_PName(TStream& S) {
    WriteValue(S, FNameCount);
    for (auto& t : FList)
        t->SaveToStream_PName(S);
}

void TTurnoutList::LoadFromStream_PName(TStream& S) {
    // The stream holds no kinds or IDs, only the names in list order. The list must therefore
    // already hold the same turnouts in the same order as when it was saved, which means loading
    // them first.
    ReadValue(S, FNameCount);
    for (auto& t : FList)
        t->LoadFromStream_PName(S);
}

} // namespace kel
