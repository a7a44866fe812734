#include "engine/dxfimport/EntityFigures.h"

#include "core/base/PlotTextHelpers.h"
#include "core/values/ToleranceMath.h"
#include "engine/canvas/DovCanvas.h"
#include "engine/controls/TextMetric.h"
#include "engine/drawing/MakePolyline.h"
#include "engine/drawing/PlotCtl.h"
#include "engine/dxfimport/DxfImportInternal.h"
#include "engine/dxfimport/DxfRecords.h"
#include "engine/dxfimport/ImportCommon.h"
#include "engine/dxfimport/ImportLog.h"
#include "engine/raster/DibFormats.h"
#include "engine/rasterdrawing/RasterDrawing.h"
#include "engine/render/PlotSwitches.h"
#include "platform/mathul/Mathul.h"
#include "platform/sys/Codec.h"
#include "platform/sys/KelError.h"
#include "plot/PlotanDraw.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <new>
#include <numbers>
#include <string_view>

namespace kel {

namespace {

namespace fs = std::filesystem;

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2 * std::numbers::pi;

// A file's angle (counter-clockwise from x) as an angle of the drawing.
double DrawingAngle(double a) {
    return NormalizeRad(kPi / 2 - a);
}

bool SamePoint(const TDwgPoint& a, const TDwgPoint& b) {
    return a.X == b.X && a.Y == b.Y && a.Z == b.Z;
}

TPointX Swapped(const TDwgPoint& p) {
    return TPointX(p.Y, p.X, p.Z);
}

} // namespace

TEntityFigures::TEntityFigures(TMesList& messages, TEntityFigureOptions options)
    : FMessages(messages), FOptions(std::move(options)) {}

TEntityFigures::~TEntityFigures() = default;

bool TEntityFigures::ValueOk(const TDwgPoint& c, double radius) {
    if (!FOptions.LeaveOutHugeValues)
        return true;
    if (std::fabs(c.X) >= 1e15 || std::fabs(c.Y) >= 1e15) {
        FMessages.Add("座標が異常値の図形を削除しました");
        return false;
    }
    if (!(std::fabs(radius) < 1e15)) {
        FMessages.Add("半径が異常値の図形を削除しました");
        return false;
    }
    return true;
}

void TEntityFigures::Line(TDovCanvas& c, const TDwgPoint& a, const TDwgPoint& b) {
    c.InitArbitraryAxis();
    Count();
    c.PlotLineZ(a.Y, a.X, a.Z, b.Y, b.X, b.Z);
}

void TEntityFigures::Point(TDovCanvas& c, const TDwgPoint& p) {
    c.InitArbitraryAxis();
    if (!FOptions.PointClouds) {
        Count();
        c.PlotPointZ(p.Y, p.X, p.Z, 0);
        return;
    }
    TPointXColor q;
    q.Pnt = Swapped(p);
    q.nColor = c.Color;
    q.bPlot = true;
    const int32_t layer = c.LayerNo();
    auto [it, fresh] = FPointLayer.emplace(layer, FPointCloud.size());
    if (fresh)
        FPointCloud.emplace_back(layer, std::vector<TPointXColor>());
    FPointCloud[it->second].second.push_back(q);
}

void TEntityFigures::PlotPointClouds(TDovCanvas& c) {
    for (auto& [layer, points] : FPointCloud) {
        c.SetLayerNo(layer);
        Count();
        c.PlotPointCloudZ(points.data(), int32_t(points.size()));
    }
    FPointCloud.clear();
    FPointLayer.clear();
}

void TEntityFigures::Circle(TDovCanvas& c, const TDwgPoint& centre, double radius, int32_t mode) {
    if (!ValueOk(centre, radius))
        return;
    Count();
    c.PlotArcZ(centre.Y, centre.X, centre.Z, radius, 0, kTwoPi, mode);
}

void TEntityFigures::Arc(TDovCanvas& c, const TDwgPoint& centre, double radius, double start, double end,
                         int32_t mode) {
    if (!ValueOk(centre, radius))
        return;
    Count();
    c.PlotArcZ(centre.Y, centre.X, centre.Z, radius, DrawingAngle(end), DrawingAngle(start), mode);
}

void TEntityFigures::ConstructionLine(TDovCanvas& c, const TDwgPoint& base, const TDwgPoint& dir, bool ray) {
    c.InitArbitraryAxis();
    Count();
    const double angle = DrawingAngle(std::atan2(dir.Y, dir.X));
    if (ray)
        c.PlotLineHalf(base.Y, base.X, angle);
    else
        c.PlotLineTo(base.Y, base.X, angle);
}

void TEntityFigures::Face(TDovCanvas& c, const TDwgPoint (&p)[4], int32_t invisible, bool merge) {
    c.InitArbitraryAxis();
    const int32_t n = SamePoint(p[2], p[3]) ? 3 : 4;
    const int32_t bits =
        (n == 3 && !(FOptions.TriangleEdgesByAnyFlag && (invisible & 15))) ? invisible & 7 : invisible & 15;
    if (bits != 0) {
        for (int32_t i = 0; i < n; ++i)
            if (!(bits & (1 << i))) {
                const TDwgPoint& a = p[i];
                const TDwgPoint& b = p[(i + 1) % n];
                Count();
                c.PlotLineZ(a.Y, a.X, a.Z, b.Y, b.X, b.Z);
            }
        return;
    }
    if (merge && FOptions.MergeFace) {
        FOptions.MergeFace(n, p);
        return;
    }
    TPointX q[4];
    for (int32_t i = 0; i < n; ++i)
        q[i] = Swapped(p[i]);
    Count();
    if (AllCoincide(q, n))
        return;
    c.PlotPolygonZ(n, q);
}

void TEntityFigures::Ellipse(TDovCanvas& c, const TDwgPoint& centre, const TDwgPoint& axis, double ratio,
                             double start, double end, int32_t mode) {
    // Two parameters that differ but are one angle once normalised: the
    // whole ellipse.
    const bool whole =
        std::fabs(start - end) >= 1e-8 && std::fabs(NormalizeRad(start) - NormalizeRad(end)) < 1e-8;
    double p1 = whole ? 0 : NormalizeRad(start), p2 = whole ? kTwoPi : NormalizeRad(end);
    if (FOptions.DividedEllipses) {
        double ang = 0, r1 = 0;
        DirectionDistance(0, 0, axis.X, axis.Y, ang, r1);
        const double r2 = r1 * ratio;
        if (c.IsRevOcsZ()) {
            const double o1 = p1;
            p1 = -p2;
            p2 = -o1;
        }
        c.InitArbitraryAxis();
        const bool full = std::fabs(p2 - p1 - kTwoPi) < 1e-8;
        if (std::fabs(r1 - r2) < 1e-8) {
            Count();
            // A whole one is a circle as CIRCLE gives it: its two ends, each
            // normalised, would be one angle.
            if (full)
                c.PlotArcZ(centre.Y, centre.X, centre.Z, r1, 0, kTwoPi, mode);
            else
                c.PlotArcZ(centre.Y, centre.X, centre.Z, r1, DrawingAngle(ang + p2), DrawingAngle(ang + p1),
                           mode);
            return;
        }
        if (!(r1 > 0) || !(std::fabs(r2) > 0) || !std::isfinite(r1 * r2))
            return;
        FMessages.Add("折れ線に変換します");
        TMakePolyline pl;
        pl.EllipseToPolyLine(centre.X, centre.Y, r1, std::fabs(r2), ang, p1, p2);
        for (TPointX& q : pl.Points())
            q.dZ = centre.Z;
        pl.ExchangeXY();
        if (pl.Count() < 2)
            return;
        Count();
        const TPointX& f = pl.Points().front();
        const TPointX& l = pl.Points().back();
        // A whole ellipse is closed though rounding may part its ends.
        if (full || (f.dX == l.dX && f.dY == l.dY)) {
            if (std::fabs(f.dX - l.dX) <= 1e-9 * r1 && std::fabs(f.dY - l.dY) <= 1e-9 * r1)
                pl.Points().pop_back();
            c.PlotPolygon(pl);
        } else
            c.PlotPolyLine(pl);
        return;
    }
    const double ax = std::fabs(axis.X) < 1e-8 ? 0 : axis.X, ay = std::fabs(axis.Y) < 1e-8 ? 0 : axis.Y;
    const double r1 = std::hypot(ax, ay), r2 = r1 * ratio;
    if (!ValueOk(centre, r1) || !ValueOk(centre, r2))
        return;
    const double u = NormalizeRad(std::atan2(ay, ax));
    Count();
    if (std::fabs(r1 - r2) < 1e-8) {
        const double d = kPi / 2 - u;
        c.PlotArcZ(centre.Y, centre.X, centre.Z, r1, whole ? 0 : NormalizeRad(d - p2),
                   whole ? kTwoPi : NormalizeRad(d - p1), mode);
        return;
    }
    auto param = [&](double a) {
        if (r1 < 1e-8 || r2 < 1e-8)
            return 0.0;
        return NormalizeRad(std::atan2(std::sin(a) * r1 / r2, std::cos(a)));
    };
    const double s1 = whole ? 0 : NormalizeRad(-param(p2)), s2 = whole ? kTwoPi : NormalizeRad(-param(p1));
    c.PlotEllipseZ(centre.Y, centre.X, centre.Z, r1, r2, s1, s2, DrawingAngle(u), mode);
}

void TEntityFigures::Polyline(TDovCanvas& c, const std::vector<TDwgPoint>& pts,
                              const std::vector<double>& bulges, bool closed, bool mergeTriangle) {
    const int32_t n = int32_t(pts.size());
    if (n < 2)
        return;
    std::vector<TPointX> q;
    q.reserve(pts.size());
    for (const TDwgPoint& p : pts)
        q.emplace_back(p.X, p.Y, p.Z);
    // A closed polyline whose vertices all coincide encloses nothing.
    const bool nothing = closed && AllCoincide(q.data(), n);
    if (bulges.size() == pts.size() && !nothing &&
        PlotBulgedPolyline(c, q.data(), bulges.data(), n, closed, FMessages, [this] { Count(); }))
        return;
    if (closed && n == 3 && mergeTriangle && FOptions.MergeFace) {
        FOptions.MergeFace(3, pts.data());
        return;
    }
    if (nothing)
        return;
    for (TPointX& p : q)
        p = TPointX(p.dY, p.dX, p.dZ);
    Count();
    if (!closed) {
        c.PlotPolyLineZ(n, q.data());
        return;
    }
    const bool outer = FOptions.OuterBoundaryKeepsHeights && c.LayerNo() == LU_TIN_OUTER;
    if (outer)
        c.DisableCalcH = true;
    c.PlotPolygonZ(n, q.data());
    if (outer)
        c.DisableCalcH = false;
}

void TEntityFigures::Spline(TDovCanvas& c, const TDwgSpline& sp, const std::vector<TDwgPoint>& fit) {
    std::vector<TPointX> ctrl;
    ctrl.reserve(sp.Ctrl.size());
    for (const TDwgPoint& p : sp.Ctrl)
        ctrl.emplace_back(p.X, p.Y, p.Z);
    TMakePolyline pl;
    if (!SplineToPolyline(ctrl, sp.Weights, sp.Knots, sp.Degree, FOptions.SplineDivisions,
                          FOptions.SplineTolerance, FMessages.LineCount, FMessages, pl))
        return;
    if (pl.Count() < 2)
        return;
    FMessages.Add("折れ線に変換します");
    c.InitArbitraryAxis();
    pl.ExchangeXY();
    const auto raised = [](const TDwgPoint& q) { return std::fabs(q.Z) >= 1e-6; };
    auto z = std::find_if(fit.begin(), fit.end(), raised);
    const bool hasZ =
        z != fit.end() || (z = std::find_if(sp.Ctrl.begin(), sp.Ctrl.end(), raised)) != sp.Ctrl.end();
    for (TPointX& q : pl.Points())
        q.dZ = hasZ ? z->Z : 0;
    Count();
    if (hasZ) {
        if (sp.Closed)
            c.PlotPolygonZ(pl);
        else
            c.PlotPolyLineZ(pl);
    } else if (sp.Closed) {
        c.PlotPolygon(pl);
    } else {
        c.PlotPolyLine(pl);
    }
}

const std::string& TEntityFigures::FontOfStyle(const AnsiString& ansi) {
    const int page = SystemCodePage();
    if (!FFontKnown || FFontPage != page || ansi.view() != FFontAnsi.view()) {
        FFont = FromAnsi(ansi);
        FFontAnsi = ansi;
        FFontPage = page;
        FFontKnown = true;
    }
    return FFont;
}

void TEntityFigures::Text(TDovCanvas& c, const TEntityText& t, bool trueType,
                          const std::function<double()>& width) {
    if (IsTextWithoutString(t.Text.view())) {
        FMessages.Add(kTextWithoutString);
        return;
    }
    if (FOptions.PlainTextsByAlignment) {
        const int32_t hj = t.Horizontal, vj = t.Vertical;
        // The canvas's base code: tens the horizontal place (1 left, 2
        // centre, 3 right), units the vertical (0 bottom, 1 middle, 2 top).
        int32_t code = 10;
        if (vj == 0 || vj == 1)
            code = 0;
        else if (vj == 2)
            code = 1;
        else if (vj == 3)
            code = 2;
        TDwgPoint pos = t.Pos;
        const TDwgPoint mid{(t.Pos.X + t.Pos2.X) / 2, (t.Pos.Y + t.Pos2.Y) / 2, (t.Pos.Z + t.Pos2.Z) / 2};
        switch (hj) {
        case 0:
            if (vj == 0)
                FMessages.Add("左揃えは左下として扱います");
            code += 10;
            pos = t.Pos2;
            break;
        case 1:
            if (vj == 0)
                FMessages.Add("中心は下中心として扱います");
            code += 20;
            pos = t.Pos2;
            break;
        case 2:
            if (vj == 0)
                FMessages.Add("右揃えは右下として扱います");
            code += 30;
            pos = t.Pos2;
            break;
        case 3:
            FMessages.Add("両端揃えは下中心として扱います");
            pos = mid;
            code = 20;
            break;
        case 4:
            pos = t.Pos2;
            code = 21;
            break;
        case 5:
            FMessages.Add("フィットは下中心として扱います");
            pos = mid;
            code = 20;
            break;
        default:
            break;
        }
        double rot = t.Angle / (kPi / 180), h = t.Height;
        if (t.Generation & 2) {
            FMessages.Add("左右反転は基準位置の左右反転として扱います");
            code = FlipTextOriginV(code);
        }
        if (t.Generation & 4) {
            FMessages.Add("上下反転は180度回転として扱います");
            rot += 180;
            code = FlipTextOriginV(code);
        }
        const double angle = NormalizeDeg(90 - rot) * (kPi / 180);
        if (GetAdjustFontSize() && c.StrHeightMode != 1) {
            h /= 0.86;
            // Down across the text direction, by 0.14 of the height.
            nubXY2Gbld(2, pos.X, pos.Y, rot * (kPi / 180), 0, -0.14 * h, &pos.X, &pos.Y);
        }
        c.StrBase = code;
        Count();
        c.PlotTextZ(pos.Y, pos.X, pos.Z, angle, h, t.Text.c_str());
        return;
    }
    if (!(t.Horizontal == 0 && t.Vertical == 0))
        FMessages.Add("文字列は左下揃えとして扱います");
    const std::string& font =
        FontOfStyle(c.TextInfo().ExistNo(c.TextNo) ? c.TextInfo().GetFontName(c.TextNo) : AnsiString());
    const TDwaTextMetricParam m = GetTextMetric(font, 0, "");
    // The base point moves across the writing direction by the font's base spacing.
    const double d = std::fabs(t.Height * m.FontFact * m.BaseSpcH / 256.0);
    const double x = t.Pos.X + d * std::sin(t.Angle), y = t.Pos.Y - d * std::cos(t.Angle);
    c.StrBase = 10;
    Count();
    if (trueType && std::fabs(t.Width - 1) < 1e-6) {
        c.PlotTextZ(y, x, t.Pos.Z, DrawingAngle(t.Angle), t.Height, t.Text.c_str());
        return;
    }
    // Other styles keep their width as an SXF text.
    TText_Struct r{};
    r.layer = c.TextLayerNo;
    r.color = c.TextColor;
    r.font = c.TextNo;
    const std::string_view bytes = t.Text.view();
    const size_t n = AnsiPrefixLength(bytes, 256);
    std::memcpy(r.str, bytes.data(), n);
    r.text_x = y;
    r.text_y = x;
    r.height = t.Height * m.FontFact;
    r.width = width ? width() : 0;
    r.angle = DrawingAngle(t.Angle) * 57.29577951308232;
    r.b_pnt = 1;
    r.direct = 1;
    c.PlotSxfText(&r);
}

void TEntityFigures::Solid(TDovCanvas& c, const std::vector<TDwgPoint>& p) {
    if (p.size() != 4)
        return;
    TMakePolyline pl;
    auto add = [&](const TDwgPoint& q) { pl.AddPoint(q.Y, q.X, q.Z); };
    add(p[0]);
    add(p[1]);
    if (SamePoint(p[2], p[3])) {
        add(p[2]);
    } else {
        add(p[3]);
        add(p[2]);
    }
    Count();
    c.PlotHatchSolid(pl);
}

bool TEntityFigures::Hatch(TDovCanvas& c, const TEntityHatch& h) {
    if (!FOptions.FilledHatches)
        return false;
    const auto disc = [&](const TDwgPoint& centre, double r) {
        Count();
        c.PlotArcZ(centre.Y, centre.X, centre.Z, r, 0, kTwoPi, 0x20000);
    };
    switch (h.Boundary) {
    case kDwgHatchPolyline: {
        const std::vector<TDwgPoint>& p = h.Points;
        const std::vector<double>& bulge = h.Bulges;
        const bool noBulge = std::all_of(bulge.begin(), bulge.end(), [](double b) { return b == 0; });
        if (p.size() == 2 && bulge.size() == 2) {
            // Two points and two bulges: the filled circle through the first arc.
            const double dx = p[1].X - p[0].X, dy = p[1].Y - p[0].Y;
            const double len = std::hypot(dx, dy), d = std::atan2(dy, dx);
            const double t = 2 * std::atan(bulge[0]);
            const double r = std::fabs(len / 2 / std::sin(t));
            const double a = d + kPi / 2 - t, sr = bulge[0] >= 0 ? r : -r;
            const TDwgPoint centre{p[0].X + sr * std::cos(a), p[0].Y + sr * std::sin(a), p[0].Z};
            if (std::isfinite(r) && ValueOk(centre, r))
                disc(centre, r);
        } else if (p.size() >= 3 && noBulge) {
            TMakePolyline pl;
            for (const TDwgPoint& q : p)
                pl.AddPoint(q.Y, q.X, q.Z);
            Count();
            c.PlotHatchSolid(pl);
        }
        return true;
    }
    case kDwgHatchCircle:
        if (ValueOk(h.Centre, h.Radius))
            disc(h.Centre, h.Radius);
        return true;
    case kDwgHatchEllipse:
        Ellipse(c, h.Centre, h.Axis, h.Ratio, 0, kTwoPi, 0x20000);
        return true;
    default:
        return true;
    }
}

std::string TEntityFigures::ImageFile(const std::u16string& stored) const {
    std::string name = Utf16ToUtf8(stored);
    std::replace(name.begin(), name.end(), '\\', '/');
    if (name.empty())
        return {};
    const fs::path folder = fs::path(FOptions.DrawingFile).parent_path();
    fs::path p(name);
    // A drive-letter name ("C:/...") is absolute on the drawing's machine only.
    const bool drive = name.size() >= 2 && name[1] == ':';
    std::vector<fs::path> tries;
    if (!drive)
        tries.push_back(p.is_absolute() ? p : folder / p);
    tries.push_back(folder / p.filename()); // the image beside the drawing
    std::error_code ec;
    for (const fs::path& t : tries)
        if (fs::is_regular_file(t, ec)) {
            const fs::path r = fs::weakly_canonical(t, ec);
            return (ec ? t : r).string();
        }
    return {};
}

bool TEntityFigures::Image(TDovCanvas& c, const TEntityImage& image) {
    if (!FOptions.PlacedImages)
        return false;
    const std::string file = ImageFile(image.Stored);
    if (file.empty()) {
        const fs::path p(Utf16ToUtf8(image.Stored));
        FMessages.Add((p.is_absolute() ? p : fs::path(FOptions.DrawingFile).parent_path() / p).string() +
                      "が見つかりません");
        return true;
    }
    ImportDebugLog("raster image of " + FOptions.DrawingFile + ": " + file);
    // A file of no image format, one that does not read or one without
    // pixels is told; a failure to write the raster is not one of these.
    TKelDibz raster;
    try {
        const TKelDibFileformat* format = FindDibFileFormat(file);
        if (!format)
            throw EKelError("no image format");
        format->MakeReader()->LoadFromFile(file, raster.OrgDib());
        if (raster.OrgDib().Empty())
            throw EKelError("no pixels");
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception&) {
        FMessages.Add(file + "は対応していないファイル形式です");
        return true;
    }
    const int32_t w = raster.OrgDib().Width(), h = raster.OrgDib().Height();
    const TDwgPoint &o = image.Origin, &u = image.U, &v = image.V;
    // k: half a pixel, taken along U and along V from the pixel corners to
    // the pixel centres.
    const double lu = std::hypot(u.X, u.Y), lv = std::hypot(v.X, v.Y);
    const double k = w == 0 ? 0 : lu / w / 2;
    const double ux = lu > 0 ? k * u.X / lu : 0, uy = lu > 0 ? k * u.Y / lu : 0;
    const double vx = lv > 0 ? k * v.X / lv : 0, vy = lv > 0 ? k * v.Y / lv : 0;
    const double x0 = o.X + v.X + ux - vx, y0 = o.Y + v.Y + uy - vy;
    const double x1 = o.X + u.X - ux + vx, y1 = o.Y + u.Y - uy + vy;
    *raster.GetPixPos(0) = {0, 0};
    *raster.GetPixPos(1) = {w - 1, h - 1};
    *raster.GetRealPos(0) = {y0, x0};
    *raster.GetRealPos(1) = {y1, x1};
    raster.SetPosFlg(true);
    raster.CalcParam();
    raster.SetOrgFileName(file);
    Count();
    PlotDibz(c, raster);
    return true;
}

bool TEntityFigures::PolyfaceMesh(const std::vector<TDwgPoint>& v, const std::vector<TOdaFace>& faces) {
    if (!FOptions.MergedMeshFaces)
        return false;
    const auto valid = [&](int64_t i) { return i >= 1 && uint64_t(i) <= v.size(); };
    for (const TOdaFace& fc : faces) {
        const int32_t n = fc.I[3] != 0 && fc.I[3] != fc.I[0] ? 4 : 3;
        TDwgPoint p[4];
        bool ok = true;
        for (int32_t i = 0; i < n && ok; ++i) {
            // Its sign marks a hidden edge (taken wide: the least number has no negation).
            const int64_t k = std::abs(int64_t(fc.I[i]));
            ok = valid(k);
            if (ok)
                p[i] = v[size_t(k - 1)];
        }
        if (ok && FOptions.MergeFace)
            FOptions.MergeFace(n, p);
        else if (!ok)
            FMessages.Add("頂点番号が不正な面を削除しました");
    }
    return true;
}

void TEntityFigures::Paragraph(TDovCanvas& c, const TEntityParagraph& p) {
    const AnsiString plain = RemoveMTextCodes(p.Text.view());
    std::vector<std::string_view> lines;
    {
        const std::string_view v = plain.view();
        size_t b = 0;
        for (size_t i = 0; i <= v.size(); ++i) {
            if (i == v.size()) {
                lines.push_back(v.substr(b));
                break;
            }
            if (v[i] == '\r' || v[i] == '\n') {
                lines.push_back(v.substr(b, i - b));
                if (v[i] == '\r' && i + 1 < v.size() && v[i + 1] == '\n')
                    ++i;
                b = i + 1;
            }
        }
    }
    double a = p.Rotation;
    if (p.Direction[0] != 0 || p.Direction[1] != 0) {
        double d = 0;
        DirectionDistance(0, 0, p.Direction[0], p.Direction[1], a, d);
    }
    // The canvas's base code of each attachment (1 top left ... 9 bottom right).
    static constexpr int32_t kAttach[10] = {10, 12, 22, 32, 11, 21, 31, 10, 20, 30};
    const int32_t code = p.Attachment >= 1 && p.Attachment <= 9 ? kAttach[p.Attachment] : 10;
    const double h = p.Height, pitch = MTextLinePitch(h, p.SpacingFactor);
    double wh = h;
    double x = p.Pos.X, y = p.Pos.Y;
    if (GetAdjustFontSize() && c.StrHeightMode != 1) {
        // The written box reaches 0.14 of its height below the base line and
        // the height above it: a box set by its bottom moves down by that
        // much, one set by its top not at all.
        wh = h / 0.86;
        nubXY2Gbld(2, x, y, a, 0, -0.14 * wh * (1 - double(code % 10) / 2), &x, &y);
    }
    const double v = (static_cast<double>(lines.size()) - 1) * pitch;
    if (code == 10 || code == 20 || code == 30)
        nubXY2Gbld(2, x, y, a, 0, v, &x, &y);
    else if (code == 11 || code == 21 || code == 31)
        nubXY2Gbld(2, x, y, a, 0, v / 2, &x, &y);
    c.StrBase = code;
    const double w = NormalizeRad(kPi / 2 - a);
    std::string one;
    for (size_t i = 0; i < lines.size(); ++i) {
        double ox = 0, oy = 0;
        nubXY2Gbld(2, 0, 0, w, 0, static_cast<double>(i) * pitch, &ox, &oy);
        one.assign(lines[i]);
        Count();
        c.PlotTextZ(y + ox, x + oy, p.Pos.Z, w, wh, one.c_str());
    }
}

} // namespace kel
