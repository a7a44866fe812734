/*
 * Cut lines go in and section drawings come out. The crossings with ground and site are computed
 * for all lines in one pass and stored back in the lines as answers 0 and 1; ranges, scales and
 * graphs are later read from these stored answers, so they must be computed before a section is
 * drawn. The scale calculation and the drawing both take their range from CalcDrawRange and their
 * paper from MasterPaper, so the two agree. The plotting helpers share one TSectionCanvas, whose
 * current line, text and layer settings stay in force until the next Use call.
 */
#include "engine/tools/HeightView.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unistd.h>

#include "engine/canvas/DovCanvas.h"
#include "engine/drawing/InterLinesXyd.h"
#include "engine/drawing/PlotCtl.h"
#include "engine/render/OutputMisc.h"
#include "engine/tools/LuFrameList.h"
#include "platform/sys/Codec.h"
#include "platform/sys/KelError.h"
#include "platform/win/FileSystem.h"

namespace kel {

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr const char* kNoComment = "<コメント未設定>";

std::string TrimmedComment(const TLuPoints& l) {
    std::string c = FromAnsi(l.Comment);
    const auto b = c.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return std::string();
    const auto e = c.find_last_not_of(" \t\r\n");
    return c.substr(b, e - b + 1);
}
} // namespace

bool EditLuLines(TLuLineList& lines, const std::function<void()>& edit,
                 const std::function<void(const TLuLineList& before)>& recorded) {
    // The comparison below needs a full copy from before the edit, which also becomes the undo
    // state handed to recorded.
    TLuLineList snapshot;
    snapshot.Assign(lines);
    std::exception_ptr failed;
    try {
        edit();
    } catch (...) {
        // The exception is held back so that a half-done edit is still compared and recorded, and
        // can be undone, before the caller sees the error.
        failed = std::current_exception();
    }
    const bool changed = !lines.Equal(snapshot);
    if (changed && recorded)
        recorded(snapshot);
    if (failed)
        std::rethrow_exception(failed);
    return changed;
}

std::optional<double> CopyPolyAngle(const TLuPoints& base) {
    if (base.PntCount() < 2)
        return std::nullopt;
    // atan2 answers from -π to π, so a negative angle is moved up by a full turn. A segment
    // pointing straight down gives -π/2, then 3π/2, and with the quarter turn 2π. Two equal points
    // give 0 and so π/2.
    double a = std::atan2(base.Points[1].dY - base.Points[0].dY, base.Points[1].dX - base.Points[0].dX);
    if (a < 0)
        a += 2 * kPi;
    return a + 1.5707963267948966;
}

int ClampCopyCount(double v) {
    v = std::fabs(std::trunc(v));
    // Written as a negated comparison so that NaN also ends at 1. For example -3.7 is cut to -3
    // and gives 3, while 0.9 gives 1.
    if (!(v >= 1))
        return 1;
    return v > 999999 ? 999999 : int(v);
}

void CopyPoly(TLuLineList& lines, int BaseIndex, int CopyCount, double CopyPitch, double CopyAngle,
              int maxLines) {
    if (BaseIndex < 0 || BaseIndex >= lines.Count() || CopyCount <= 0)
        return;
    // The sum is taken in 64 bits so that a huge count cannot overflow. A list already at the
    // maximum leaves a count of 0 or less, and the loop below does not run.
    if (int64_t(lines.Count()) + CopyCount > maxLines)
        CopyCount = maxLines - lines.Count();
    // The points are copied, because AddNewData grows the list while they are still being read.
    const std::vector<TPointX> base = lines.GetItems(BaseIndex).Points;
    const double c = std::cos(CopyAngle), s = std::sin(CopyAngle);
    for (int k = 1; k <= CopyCount; ++k) {
        TLuPoints& l = lines.GetItems(lines.AddNewData(AnsiString()));
        // Each copy is offset from the base line and not from the copy before, so rounding does
        // not add up. With pitch 5 and angle π/2, copy 2 lies 10 further along Y; heights stay as
        // they are.
        for (const TPointX& p : base)
            l.AddPoint(p.dX + k * CopyPitch * c, p.dY + k * CopyPitch * s, p.dZ);
    }
}

std::vector<std::string> LineCommentList(const TLuLineList& lines) {
    std::vector<std::string> out;
    // The cast is there for GetItems, which is called on a non-const list; the lines are only
    // read.
    TLuLineList& l = const_cast<TLuLineList&>(lines);
    for (int i = 0; i < l.Count(); ++i) {
        const std::string c = FromAnsi(l.GetItems(i).Comment);
        out.push_back("L" + std::to_string(i + 1) + ":" + (c.empty() ? std::string(kNoComment) : c));
    }
    return out;
}

std::string SectionCaption(const TLuLineList& lines, int i) {
    // Unlike LineCommentList, the trimmed text decides here: a comment of blanks alone shows the
    // placeholder in the caption but its blanks in the list.
    const std::string c = TrimmedComment(const_cast<TLuLineList&>(lines).GetItems(i));
    return "L" + std::to_string(i + 1) + " - " + (c.empty() ? std::string(kNoComment) : c);
}

std::string GroundLayers(uint8_t modes) {
    // The jocm values are bit positions, not masks. With both bits set, or neither, both layer
    // groups are used.
    const bool vect = modes & (1u << jocmShapeVect), tin = modes & (1u << jocmShapeTIN);
    if (vect && !tin)
        return "0-4086";
    if (tin && !vect)
        return "4093";
    return "0-4086,4093";
}

void CalcHeightResults(TPlotCtl* plot, TLuLineList& lines, bool showProgress) {
    TInterLinesXyd calc;
    for (int i = 0; i < lines.Count(); ++i) {
        TLuPoints& l = lines.GetItems(i);
        // Polylines are added in line order, so item i of the calculator belongs to line i when
        // the results are read back.
        calc.AddPolyline(l.PntCount(), l.PntAddr(), {});
    }
    const uint8_t modes = lines.JO_CalcModes();
    // The order of the groups fixes the result numbers: ground first becomes AnsBuf 0, site second
    // becomes AnsBuf 1, and the drawing code relies on this.
    calc.AddLayerGroup(GroundLayers(modes));
    calc.AddLayerGroup(kSiteLayers);
    // The lines' own modes choose just the ground layers and the vertex filter; the calculation
    // itself runs with the default modes.
    CalcLuLineHeights(plot, kDefaultJOCalcModes, calc, showProgress);
    const int filter = (modes & (1u << jocmVertexOnly)) ? 1 : 0;
    for (int i = 0; i < lines.Count(); ++i) {
        TLuPoints& l = lines.GetItems(i);
        TInterLinesRec* rec = calc.GetItems(i);
        l.SetAnsBuf(0, filter, rec->AnsBuf.at(0));
        l.SetAnsBuf(1, filter, rec->AnsBuf.at(1));
        // Comes last, when both answers of the line are in place.
        l.AnalyzePolygon();
    }
}

TDrawRange CalcDrawRange(const TLuPoints& line, const TLuMstFile& mst) {
    const int32_t hp0 = mst.LuDrawInfo()->HPitch, lp0 = mst.LuDrawInfo()->LPitch;
    const double HP = hp0 > 0 ? hp0 : 1, LP = lp0 > 0 ? lp0 : 1;
    TDrawRange r;
    // Marks whether a finite height has been met, so that the initial 0 of the range does not
    // count as a height.
    bool any = false;
    for (int lay = 0; lay < 2; ++lay)
        for (int k = 0; k < line.GetAnsNn(lay); ++k) {
            const double z = line.GetAnsBuf(lay)[k].Pnt.dZ;
            if (!std::isfinite(z))
                continue;
            r.z0 = any ? std::min(r.z0, z) : z;
            r.z1 = any ? std::max(r.z1, z) : z;
            any = true;
        }
    // With a pitch of 10, heights 12 to 47 become 10 to 50, and the ten-pitch minimum then makes
    // it 10 to 110. A lowest height of 20 becomes 10, which keeps the curve off the graph's edge.
    // The remainder has to be taken before the rounding overwrites the height. With no finite
    // height the range starts as 0 to 0 and ends as -10 to 90.
    double rem = r.z0 - std::trunc(r.z0 / HP) * HP;
    r.z0 = std::floor(r.z0 / HP) * HP;
    if (std::fabs(rem) < 1e-8)
        r.z0 -= HP;
    rem = r.z1 - std::trunc(r.z1 / HP) * HP;
    r.z1 = std::ceil(r.z1 / HP) * HP;
    if (std::fabs(rem) < 1e-8)
        r.z1 += HP;
    if (std::trunc(std::fabs(r.z1 - r.z0) / HP) < 10)
        r.z1 = r.z0 + 10 * HP;
    r.d0 = 0;
    // A length of 43 with a pitch of 20 gives 60; a line without length leaves an empty distance
    // range.
    r.d1 = std::ceil(line.LineLength() / LP) * LP;
    return r;
}

TDiskSetPaper MasterPaper(const TLuMstFile& mst) {
    const TLuxPaperInfo& p = *mst.LuPaperInfo();
    const int32_t idx = p.nPaperIdx;
    TDiskSetPaper paper{};
    SetPaperName(paper, kLuPaperNames[idx >= 0 && idx < 12 ? idx : 4]);
    paper.nLeft = p.nLeft;
    paper.nTop = p.nTop;
    paper.nRight = p.nRight;
    paper.nBottom = p.nBottom;
    paper.nDirect = p.nDirect;
    return paper;
}

void CalcAutoScale(const TLuPoints& line, const TLuMstFile& mst, int32_t& W, int32_t& H) {
    W = H = 0;
    if (line.PntCount() == 0)
        return;
    const TDiskSetPaper P = MasterPaper(mst);
    // A direction other than 0 means turned paper, so width and height change places. The margins
    // are not swapped.
    const double horz = P.nDirect != 0 ? P.nHeight : P.nWidth;
    const double vert = P.nDirect != 0 ? P.nWidth : P.nHeight;
    const double uw = horz - (P.nLeft + 20) - P.nRight - 20;
    const double uh = vert - P.nTop - P.nBottom - 23;
    const TDrawRange r = CalcDrawRange(line, mst);
    auto scale = [](double len, double usable) {
        if (!(usable > 0))
            return int32_t(0);
        // A length of 60 on a usable 200 gives 60 * 1000 / 200 = 300. The cap keeps the result
        // within int32_t, and paper with no usable room gives 0, which SectionScales raises to 1.
        const double v = std::trunc(len * 1000 / usable + 0.5);
        return v > 2e9 || !std::isfinite(v) ? int32_t(2000000000) : int32_t(v);
    };
    W = scale(r.d1 - r.d0, uw);
    H = scale(r.z1 - r.z0, uh);
}

void SectionScales(const TLuLineList& lines, const TLuMstFile& mst, int32_t& W, int32_t& H) {
    const TLuxDrawInfo& d = *mst.LuDrawInfo();
    TLuLineList& l = const_cast<TLuLineList&>(lines);
    W = H = 0;
    if (d.ScaleMode == 2) {
        W = d.ScaleW > 0 ? d.ScaleW : 1;
        H = d.ScaleH > 0 ? d.ScaleH : 1;
        return;
    }
    for (int i = 0; i < l.Count(); ++i) {
        int32_t w = 0, h = 0;
        CalcAutoScale(l.GetItems(i), mst, w, h);
        // The larger denominator draws smaller, so the maximum over the lines fits them all. If
        // two lines need 300 / 100 and 200 / 150, mode 0 gives 300 / 300, and the separate scales
        // are 300 / 150.
        if (d.ScaleMode == 0) {
            W = std::max({W, w, h});
            H = W;
        } else {
            W = std::max(W, w);
            H = std::max(H, h);
        }
    }
    // A line without length gives no scale; its drawing keeps the unit.
    W = std::max(W, int32_t(1));
    H = std::max(H, int32_t(1));
}

std::string TSectionTempFiles::Create() {
    std::string name = win::AppTempFolder() + "LUTXXXXXX.dov";
    std::vector<char> buf(name.begin(), name.end());
    buf.push_back('\0');
    // mkstemps writes the chosen name into the buffer, which is why it must be writable and end in
    // a null; 4 is the length of ".dov". The descriptor is closed at once, but the empty file
    // stays and holds the name until the drawing is written to it.
    const int fd = ::mkstemps(buf.data(), 4);
    if (fd < 0)
        throw EFCreateError("一時ファイルを作成できません: " + name + " (" + std::strerror(errno) + ")");
    ::close(fd);
    name.assign(buf.data());
    FFiles.push_back(name);
    return name;
}

void TSectionTempFiles::DeleteAll() noexcept {
    // The result of unlink is ignored, so a file that is already gone does not stop the others
    // from being deleted.
    for (const std::string& f : FFiles)
        ::unlink(f.c_str());
    FFiles.clear();
}

namespace {

struct TDash {
    double Line, Blank, Dot;
};
// Dash lengths of the element line styles 0 to 4; styles beyond are solid.
TDash DashOf(int32_t style) {
    static const TDash t[5] = {{1.0, 0, 0},
                               {1.6666666, 0.8333333, 0},
                               {1.6666666, 0.8333333, 0.41666666},
                               {1.6666666, 0.8333333, 0.41666666},
                               {0.33333334, 0.33333334, 0.33333334}};
    return style >= 0 && style < 5 ? t[style] : t[0];
}

} // namespace

namespace {

// A registered frame drawing that exists: its file, line width and
// placement; none (an empty file) otherwise. With a frame the paper's
// margins go to 0.
struct TSectionFrame {
    std::string File;
    double Width = 0;
    TBlockSpInfo Place{};
};

// Changes P as well as answering: the margins are zeroed only when the frame is registered and its
// file exists. A caller that still needs the old margins must copy them first. A frame list that
// cannot be read counts as empty.
TSectionFrame FindSectionFrame(const TLuMstFile& mst, TDiskSetPaper& P) {
    TSectionFrame out;
    const AnsiString frameName = mst.LuPaper_FrameFileName();
    if (!frameName.empty()) {
        TLuFrameList frames;
        try {
            frames.LoadFromFileNoCreate();
        } catch (const EKelError&) {
            frames.Clear();
        }
        const int k = frames.IndexOf(frameName);
        if (k >= 0) {
            const std::string f = FromAnsi(frames.GetFileName(k));
            if (win::FileExists(f)) {
                out.File = f;
                out.Width = frames.GetLineWidth(k);
                out.Place.SpScale = frames.GetScale(k);
                out.Place.dSpY = P.nDirect != 0 ? P.nWidth : P.nHeight;
                P.nLeft = P.nTop = P.nRight = P.nBottom = 0;
            }
        }
    }
    return out;
}

// The section drawing's canvas with the element styles of the master: a
// line or text style by item, and the graph's coordinates (X the vertical
// axis of the canvas: heights / H, distances / W).
class TSectionCanvas {
public:
    // Registers line and text styles under 10 + k, the number UseLine and UseText select later.
    // Items of other types get a layer but no style. The master's draw info is held by reference
    // and must outlive this object.
    TSectionCanvas(TDovCanvas& cv, const TLuxDrawInfo& info, double w, double h)
        : Cv(cv), Info(info), FW(w), FH(h) {
        for (int k = 0; k < kLuDrawItemsUsed; ++k) {
            const TLuxDrawItem& e = info.Items[k];
            const int32_t style = e.nStyle;
            if (e.nType == dtLine) {
                const TDash d = DashOf(style);
                cv.addLineStyle(10 + k, std::to_string(k).c_str(), style | 0x400, 0, double(e.fSize) * 100,
                                d.Line, d.Blank, d.Dot, 0, 0);
            } else if (e.nType == dtFont || e.nType == dtFontKeta) {
                cv.addTextStyle(10 + k, AnsiField(e.szFontName, 64), 1.0f, 0.5f, 0.0f);
            }
            FLayers[k] = cv.addLayer(AnsiField(e.szLayerName, 64), 7, 0);
        }
    }
    void UseLine(int k) {
        Cv.LineNo = 10 + k;
        Cv.Color = Info.Items[k].nColor;
        Cv.SetLayerNo(FLayers[k]);
    }
    void UseText(int k) {
        Cv.TextNo = 10 + k;
        Cv.TextColor = Info.Items[k].nColor;
        Cv.SetLayerNo(FLayers[k]);
    }
    // The axes are exchanged: height runs along the canvas X and distance along Y, each divided by
    // its scale. With W = 500 and H = 100, distance 100 at height 50 becomes (0.5, 0.2). FW and FH
    // must not be 0.
    TPointX Pt(double d, double z) const { return TPointX(z / FH, d / FW, 0); }
    void Line(double d1, double z1, double d2, double z2) {
        const TPointX a = Pt(d1, z1), b = Pt(d2, z2);
        Cv.PlotLine(a.dX, a.dY, b.dX, b.dY);
    }

    TDovCanvas& Cv;
    const TLuxDrawInfo& Info;

private:
    double FW, FH;
    int32_t FLayers[kLuDrawItemsUsed] = {};
};

// The graph's grid: height lines with their labels, distance lines.
void PlotGraphGrid(TSectionCanvas& sc, const TDrawRange& r) {
    const int32_t hpi = sc.Info.HPitch > 0 ? sc.Info.HPitch : 1,
                  lpi = sc.Info.LPitch > 0 ? sc.Info.LPitch : 1;
    const double HP = hpi, LP = lpi;
    const int32_t keta = std::clamp<int32_t>(int32_t(sc.Info.Items[4].nSKeta), 0, 15);
    for (int64_t n = 0;; ++n) {
        // Multiplied out from the start, not summed up, so rounding does not drift. The 1e-9 lets
        // the last line through despite rounding, and the limit on n ends the loop for huge
        // ranges.
        const double z = r.z0 + double(n) * HP;
        if (z > r.z1 + 1e-9 || n > 100000)
            break;
        // Set again for each height, because UseText at the end of the previous one switched the
        // layer.
        sc.UseLine(2);
        sc.Line(r.d0, z, r.d1, z);
        sc.Line(r.d0 - 25, z, r.d0 - 5, z);
        sc.Cv.StrBase = 30;
        sc.UseText(4);
        char label[64];
        std::snprintf(label, sizeof label, "%.*f", int(keta), z);
        const TPointX at = sc.Pt(r.d0 - 5, z);
        sc.Cv.PlotText(at.dX, at.dY, kPi / 2, double(sc.Info.Items[4].fSize), AnsiString(label));
    }
    sc.UseLine(2);
    for (int64_t n = 0;; ++n) {
        const double d = r.d0 + double(n) * LP;
        if (d > r.d1 + 1e-9 || n > 100000)
            break;
        sc.Line(d, r.z0, d, r.z1);
    }
}

// The extension lines at the ends and the lines of the two answers.
void PlotSectionLines(TSectionCanvas& sc, const TLuPoints& line) {
    sc.UseLine(6);
    // The end lines join a site answer to the stored end point, so they need at least one answer
    // as well as the flag.
    const int ns = line.GetAnsNn(1);
    if (ns > 0 && line.GetFirstFlg(1)) {
        const TPointX a = line.GetFirstPnt(1), b = line.GetAnsPoint(1, 0);
        sc.Line(a.dX, a.dY, b.dX, b.dY);
    }
    if (ns > 0 && line.GetLastFlg(1)) {
        const TPointX a = line.GetAnsPoint(1, ns - 1), b = line.GetLastPnt(1);
        sc.Line(a.dX, a.dY, b.dX, b.dY);
    }
    for (int lay = 0; lay < 2; ++lay) {
        const int n = line.GetAnsNn(lay);
        if (n == 0)
            continue;
        sc.UseLine(lay == 0 ? 1 : 5);
        std::vector<TPointX> pts;
        for (int k = 0; k < n; ++k) {
            // An answer point holds distance in dX and height in dY, the order Pt expects.
            const TPointX a = line.GetAnsPoint(lay, k);
            pts.push_back(sc.Pt(a.dX, a.dY));
        }
        sc.Cv.PlotPolyLine(int32_t(pts.size()), pts.data());
    }
}

// The areas' values at their text points, and with plotAreas their outlines.
void PlotAreaLabels(TSectionCanvas& sc, const TLuPoints& line, bool plotAreas) {
    sc.UseText(7);
    sc.Cv.LineNo = 0;
    // Half the width of the site line, item 5, plus a small gap, used to push a label off its
    // anchor. A width of 0.3 gives 0.25.
    const double sw = double(sc.Info.Items[5].fSize) / 2 + 0.1;
    const int32_t aketa = std::clamp<int32_t>(int32_t(sc.Info.Items[7].nSKeta), 0, 15);
    for (int k = 0; k < line.PolyNN(); ++k) {
        // The negated comparison also drops an area whose value is NaN.
        const TLuPolygon& a = line.Area(k);
        if (a.Polygon.size() < 3 || !(std::fabs(a.S) >= 1e-8))
            continue;
        char text[64];
        std::snprintf(text, sizeof text, "%.*f", int(aketa), a.S);
        sc.Cv.StrBase = a.StrBase;
        // The tens of StrBase choose the sign of dx and the last digit that of dy: 12 shifts by
        // (+sw, -sw), 31 by (-sw, 0), and codes outside both groups not at all.
        const double dx = (a.StrBase >= 10 && a.StrBase <= 12)   ? sw
                          : (a.StrBase >= 30 && a.StrBase <= 32) ? -sw
                                                                 : 0;
        const double dy = (a.StrBase == 10 || a.StrBase == 30)   ? sw
                          : (a.StrBase == 12 || a.StrBase == 32) ? -sw
                                                                 : 0;
        const TPointX at = sc.Pt(a.TxtPntX, a.TxtPntY);
        sc.Cv.PlotTextMM(at.dX, at.dY, kPi / 2, dx, dy, double(sc.Info.Items[7].fSize), 0, AnsiString(text));
        if (plotAreas) {
            std::vector<TPointX> outline;
            for (const TPointX& v : a.Polygon)
                outline.push_back(sc.Pt(v.dX, v.dY));
            // The outline colour is set directly on the canvas, so the previous one is put back
            // afterwards.
            const int32_t keep = sc.Cv.Color;
            sc.Cv.Color = k % 2 == 0 ? 1 : 4;
            sc.Cv.PlotPolygon(int32_t(outline.size()), outline.data());
            sc.Cv.Color = keep;
        }
    }
}

} // namespace

void MakeSectionDrawing(const TLuLineList& lines, int i, const TLuMstFile& mst, int32_t W, int32_t H,
                        const std::string& FileName, bool plotAreas) {
    TLuLineList& ll = const_cast<TLuLineList&>(lines);
    const TLuPoints& line = ll.GetItems(i);
    const TLuxDrawInfo& info = *mst.LuDrawInfo();
    // Pt divides by both scales, so 0 or less counts as 1.
    const double w = W > 0 ? W : 1, h = H > 0 ? H : 1;
    TDiskSetPaper P = MasterPaper(mst);
    // Copied, and the title placement filled in, before FindSectionFrame may zero the margins; the
    // graph's origin and the title thus keep the master's margins with a frame too.
    const TDiskSetPaper P0 = P;
    TBlockSpInfo T{};
    T.SpScale = 1000;
    T.dSpX = P.nLeft;
    T.dSpY = P.nTop;
    const TSectionFrame frame = FindSectionFrame(mst, P);

    const TDrawRange r = CalcDrawRange(line, mst);
    TDovCanvas cv;
    cv.BeginWriteData(Utf8ToUtf16(FileName), u"");
    cv.AddPaperFrame = false;
    cv.addViewAngle(1, 1, "Sclae-0", P0.nLeft + 30, P0.nBottom + 5, r.z0 / h, r.d0 / w, 0, &P);
    cv.addBlockSp(2000, ToAnsi("タイトル").c_str(), 1, &T);
    cv.addBlock(2100, ToAnsi("グラフ").c_str(), 0);
    TBlockSpInfo F = frame.Place;
    if (!frame.File.empty())
        cv.addBlockSp(20, ToAnsi("フレーム").c_str(), 0, &F);
    // Created after BeginWriteData, since its constructor already adds styles and layers to the
    // canvas.
    TSectionCanvas sc(cv, info, w, h);

    cv.BlockNo = 0;
    sc.UseLine(0);
    cv.Color2 = info.Items[0].nColor;
    cv.PlotPaperLineEx(frame.File.empty(), true);

    cv.BlockNo = 2000;
    sc.UseText(3);
    std::string title = "L" + std::to_string(i + 1);
    if (!line.Comment.empty())
        title += ":" + FromAnsi(line.Comment);
    cv.PlotText(2, -2, 0, double(info.Items[3].fSize), ToAnsi(title));

    cv.BlockNo = 2100;
    PlotGraphGrid(sc, r);
    PlotSectionLines(sc, line);
    if (!frame.File.empty()) {
        // The frame goes into its own block 20, which exists only when a frame was found. The
        // number is put back so that the area labels land in the graph block again.
        const int32_t keep = cv.BlockNo;
        cv.BlockNo = 20;
        cv.PlotDovFile_SetWidth(ToAnsi(frame.File), frame.Width);
        cv.BlockNo = keep;
    }
    PlotAreaLabels(sc, line, plotAreas);
    cv.EndWriteData();
}

} // namespace kel
