// The expansion converts the sheet's plain shapes as they come instead of
// copying them first: the figures, their order, their links to the stored
// shapes and the placement table must be those of copying every shape and
// converting the copies afterwards, which the reference below does through
// the same public steps.
#include "engine/sxfexpand/SxfExpand.h"

#include "core/base/Stream.h"
#include "engine/dov/DovFile.h"
#include "engine/drawing/BrelPoint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <numbers>
#include <random>
#include <vector>

using namespace kel;

namespace {

constexpr double kDeg = std::numbers::pi / 180.0;

// Copies every placed shape into its output list, then converts the lists.
void ExpandByCopies(TPlotCtl* ctl, TBlock* block, TSFigShapesList& list, int32_t index,
                    const TSfigloc_Struct& loc, bool solid) {
    TSFigExpandState st;
    st.Ctl = ctl;
    st.List = &list;
    st.Solid = solid;
    TSFigPlace pl;
    pl.Loc = loc;
    pl.Sin = std::sin(loc.angle * kDeg);
    pl.Cos = std::cos(loc.angle * kDeg);
    pl.LocNo =
        RegisterSfigLocParam(ctl, TBrel_Sfigloc_Struct{loc.x, loc.y, loc.angle, loc.ratio_x, loc.ratio_y});
    TSFigShapesList output;
    list.MakeTable();
    const TSFigShapes* src = list.GetItems(index);
    const int32_t mainOut = output.AddShapes(src->Name(), src->Flg());
    st.Path.push_back(index);
    for (int32_t i = 0; i < src->Count() && !st.Stopped; ++i) {
        TSFigShape* s = src->GetItems(i);
        TSFigShapes* out = output.GetItems(mainOut);
        if (s->FType == fnSFIG_LOCATE)
            out = output.GetItems(output.AddShapes(
                SxfText(static_cast<const TSfigloc_Struct*>(s->lpStruct)->name), src->Flg()));
        ExpandSFigShape(st, out, index, s, pl, 1.0);
    }
    for (int32_t c = 0; c < output.Count(); ++c)
        for (int32_t i = 0; i < output.GetItems(c)->Count(); ++i)
            ConvertSxfShape(list, ctl, block, output.GetItems(c), i);
    list.FreeMakePolyline();
    list.FreeSFigShapes();
}

// By value: the header is packed.
template <class T> void Put(TMemoryStream& m, T v) {
    m.WriteBuffer(&v, sizeof v);
}

// Everything a figure carries, as bytes: header fields, placement numbers,
// link, and the record in its stored form.
std::vector<uint8_t> FigureBytes(const THeader* h) {
    TMemoryStream m;
    Put(m, h->nType);
    Put(m, h->nAttr);
    Put(m, h->nLayer);
    Put(m, h->nColor);
    Put(m, h->nAllowZ);
    Put(m, h->bPlot);
    Put(m, h->OrgSxfShape);
    Put(m, h->OrgSxfID);
    Put(m, h->SFigLocCount);
    for (int32_t i = 0; i < h->SFigLocCount; ++i)
        Put(m, h->SFigLocList[i]);
    switch (h->nType) {
    case BREL_LINE:
        static_cast<const TLine*>(h->lpData)->WriteStm(m);
        break;
    case BREL_CIRCLE:
        static_cast<const TCircle*>(h->lpData)->WriteStm(m);
        break;
    case BREL_ELLIPSE:
        static_cast<const TEllipse*>(h->lpData)->WriteStm(m);
        break;
    case BREL_POLYLINE:
        static_cast<const TPolyLine*>(h->lpData)->WriteStm(m);
        break;
    case BREL_POINTZ:
        static_cast<const TPointX*>(h->lpData)->WriteStm(m);
        break;
    case BREL_LINEOFFSET:
        static_cast<const TBrelLineOffset*>(h->lpData)->WriteStm(m);
        break;
    case BREL_HATCHSOLID:
        static_cast<const THatchSolid*>(h->lpData)->WriteStm(m);
        break;
    case BREL_SXFTEXT:
        m.WriteBuffer(h->lpData, sizeof(TText_Struct));
        break;
    default:
        ADD_FAILURE() << "figure type " << h->nType << " not compared";
    }
    return m.Bytes();
}

struct TOutcome {
    std::vector<std::vector<uint8_t>> Figures;
    // Per stored shape, the positions of the figures its list names.
    std::map<const TSFigShape*, std::vector<size_t>> Listed;
    std::vector<TBrel_Sfigloc_Struct> Placements;
};

TOutcome Outcome(const TPlotCtl* ctl, const TBlock* block, TSFigShapesList& list) {
    TOutcome o;
    std::map<const THeader*, size_t> at;
    for (const THeader* h = block->lpTop; h; h = h->lpNext) {
        at[h] = o.Figures.size();
        o.Figures.push_back(FigureBytes(h));
    }
    for (int32_t i = 0; i < list.Count(); ++i) {
        TSFigShapes* f = list.GetItems(i);
        for (int32_t k = 0; k < f->Count(); ++k) {
            TSFigShape* s = f->GetItems(k);
            if (!s->SxfHeaderList)
                continue;
            for (THeader* h : *s->SxfHeaderList)
                o.Listed[s].push_back(at.count(h) ? at[h] : size_t(-1));
            s->SxfHeaderList->clear();
        }
    }
    for (int32_t i = 0; const TBrel_Sfigloc_Struct* p = GetSfigLocParam(ctl, i); ++i)
        o.Placements.push_back(*p);
    return o;
}

// A sheet of every kind the expansion meets, drawn from the seed: plain
// shapes (some with heights), splines, balloons, hatched and coloured fills
// with holes,
// and placements of parts (unequal ratios, layers, a contour part, a part
// with its own fill and a part placing another).
void SeededSheet(TSFigShapesList& list, uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(-50, 50), a(0, 360), r(0.2, 5);
    TSFigShapes* sheet = list.GetItems(list.AddShapes(AnsiString("sheet"), kSFigFlagSheet));
    TSFigShapes* part = list.GetItems(list.AddShapes(AnsiString("part"), 2));
    TSFigShapes* cont = list.GetItems(list.AddShapes(AnsiString("$$CONTOUR$$7.5"), 1));
    TSFigShapes* deep = list.GetItems(list.AddShapes(AnsiString("deep"), 2));
    int32_t curve = 0;
    auto square = [&](double x, double y, double size) {
        TSFigShapes* c = list.GetItems(list.AddShapes(AnsiString("c"), kSFigFlagCurve));
        c->SetCurveID(++curve);
        double xs[] = {x, x + size, x + size, x, x}, ys[] = {y, y, y + size, y + size, y};
        TPolyline_Struct pl{1, 7, 1, 1, 5, 0, xs, ys};
        c->AddShape("POLYLINE", &pl, nullptr);
        return curve;
    };
    auto add = [&](TSFigShapes* to, int kind) {
        const int32_t layer = 1 + int32_t(rng() % 4), color = 1 + int32_t(rng() % 16);
        const double x = u(rng), y = u(rng);
        switch (kind) {
        case 0: {
            TLine_Struct l{layer, color, 2, 1, x, y, u(rng), u(rng)};
            return to->AddShape("LINE", &l, nullptr);
        }
        case 1: {
            TCircle_Struct c{layer, color, 1, 1, x, y, r(rng)};
            return to->AddShape("CIRCLE", &c, nullptr);
        }
        case 2: {
            TArc_Struct c{layer, color, 1, 1, x, y, r(rng), int32_t(rng() % 2), 0, a(rng), a(rng)};
            return to->AddShape("ARC", &c, nullptr);
        }
        case 3: {
            TEllipse_Struct e{layer, color, 1, 1, x, y, r(rng), r(rng), a(rng)};
            return to->AddShape("ELLIPSE", &e, nullptr);
        }
        case 4: {
            TEllipse_Arc_Struct e{layer, color,  1,      1,     x, y, r(rng), r(rng), int32_t(rng() % 2),
                                  0,     a(rng), a(rng), a(rng)};
            return to->AddShape("ELLIPSE_ARC", &e, nullptr);
        }
        case 5: {
            const int n = 2 + int(rng() % 9);
            std::vector<double> xs, ys;
            for (int i = 0; i < n; ++i) {
                xs.push_back(u(rng));
                ys.push_back(u(rng));
            }
            TPolyline_Struct p{layer, color, 1, 1, n, 0, xs.data(), ys.data()};
            return to->AddShape("POLYLINE", &p, nullptr);
        }
        case 6: {
            TText_Struct t{};
            t.layer = layer;
            t.color = color;
            t.font = 1;
            SetSxfText(t.str, rng() % 2 ? "No.3+12.50" : "測点");
            t.text_x = x;
            t.text_y = y;
            t.width = r(rng);
            t.height = r(rng);
            t.spc = 0.1;
            t.angle = a(rng);
            t.b_pnt = 1 + int32_t(rng() % 9);
            t.direct = 1;
            return to->AddShape("TEXT", &t, nullptr);
        }
        case 7: {
            TPoint_Marker_Struct m{layer, color, x, y, 1 + int32_t(rng() % 7), 0, a(rng), r(rng)};
            return to->AddShape("POINT_MARKER", &m, nullptr);
        }
        case 8: {
            double xs[] = {x, x + 1, x + 3, x + 4}, ys[] = {y, y + 2, y + 2, y};
            TSpline_Struct sp{layer, color, 1, 1, 0, 4, xs, ys};
            return to->AddShape("SPLINE", &sp, nullptr);
        }
        case 9: {
            double xs[] = {x, x + 3}, ys[] = {y, y + 1};
            TBalloon_Struct b{};
            b.layer = layer;
            b.color = color;
            b.vertex_number = 2;
            b.vertex_x = xs;
            b.vertex_y = ys;
            b.center_x = x + 4;
            b.center_y = y + 1;
            b.radius = rng() % 2 ? 1.5 : 0;
            b.ter_type = 1 + int32_t(rng() % 7);
            b.ter_size = 1;
            return to->AddShape("BALLOON", &b, nullptr);
        }
        default: {
            int32_t hole = 0;
            if (rng() % 2) {
                const int32_t outer = square(x, y, 5);
                hole = square(x + 1, y + 1, 2);
                TFillArea_Style_Colour_Struct f{layer, color, outer, 1, &hole};
                return to->AddShape("FILL_AREA_STYLE_COLOUR", &f, nullptr);
            }
            TFillArea_Style_Hatching_Struct h{};
            h.layer = layer;
            h.hatch_number = 1;
            h.hatch_color[0] = color;
            h.hatch_spacing[0] = 0.7;
            h.hatch_angle[0] = a(rng);
            h.out_id = square(x, y, 6);
            hole = square(x + 2, y + 2, 1.5);
            h.number = 1;
            h.in_id = &hole;
            return to->AddShape("FILL_AREA_STYLE_HATCHING", &h, nullptr);
        }
        }
    };
    auto place = [&](TSFigShapes* to, const char* name, int32_t layer) {
        TSfigloc_Struct loc{layer, {}, {}, u(rng), u(rng), a(rng), r(rng), r(rng)};
        if (rng() % 2)
            loc.ratio_y = loc.ratio_x;
        SetSxfText(loc.name, name);
        to->AddShape("SFIG_LOCATE", &loc, nullptr);
    };
    for (int i = 0; i < 12; ++i) {
        add(part, int(i % 11));
        add(cont, int(rng() % 9));
        add(deep, int(rng() % 11));
    }
    place(part, "deep", -1);
    for (int i = 0; i < 600; ++i) {
        const uint32_t pick = rng() % 40;
        if (pick < 3)
            place(sheet, pick == 0 ? "part" : pick == 1 ? "$$CONTOUR$$7.5" : "deep", pick == 2 ? 3 : -1);
        else {
            const int32_t k = add(sheet, int(pick % 11));
            TSFigShape* s = sheet->GetItems(k);
            if (rng() % 4 == 0)
                SetShapeHeights(s, std::vector<double>{u(rng), u(rng), u(rng)});
        }
    }
}

struct TCase {
    const char* Name;
    TSfigloc_Struct Loc;
    bool Solid;
};

} // namespace

TEST(SxfExpandDirect, FiguresAreThoseOfExpandingCopies) {
    TSfigloc_Struct turned = IdentitySfigLoc();
    turned.x = 120;
    turned.y = -40;
    turned.angle = 33;
    turned.ratio_x = 2;
    turned.ratio_y = 0.5;
    TSfigloc_Struct layered = IdentitySfigLoc();
    layered.layer = 6;
    layered.angle = 90;
    const TCase cases[] = {
        {"identity", IdentitySfigLoc(), false},
        {"turned, unequal ratios", turned, false},
        {"on a layer", layered, false},
        {"solid", turned, true},
    };
    for (uint32_t seed : {1u, 2u, 3u}) {
        for (const TCase& c : cases) {
            SCOPED_TRACE(std::string(c.Name) + ", seed " + std::to_string(seed));
            TSFigShapesList list;
            SeededSheet(list, seed);
            TOutcome want, got;
            for (bool copies : {true, false}) {
                TPlotCtl* p = NewPlotCtl();
                TBlock* b = NewBlock();
                b->nBlock = 1;
                p->lpTopBlock = p->lpLastBlock = b;
                list.ClearTable();
                if (copies)
                    ExpandByCopies(p, b, list, 0, c.Loc, c.Solid);
                else
                    ExpandSFig(p, b, list, 0, c.Loc, c.Solid);
                (copies ? want : got) = Outcome(p, b, list);
                RemoveSxfExpansion(*p);
                DeletePlotCtl(p);
            }
            ASSERT_GT(want.Figures.size(), c.Solid ? 20u : 500u);
            ASSERT_EQ(got.Figures.size(), want.Figures.size());
            for (size_t i = 0; i < want.Figures.size(); ++i)
                ASSERT_EQ(got.Figures[i], want.Figures[i]) << "figure " << i;
            EXPECT_EQ(got.Listed, want.Listed);
            ASSERT_EQ(got.Placements.size(), want.Placements.size());
            EXPECT_EQ(std::memcmp(got.Placements.data(), want.Placements.data(),
                                  want.Placements.size() * sizeof(TBrel_Sfigloc_Struct)),
                      0);
        }
    }
}
