/*
 * Fills flag records directly, so tests can choose the kind, stations, level and texts without
 * going through a canvas. The constructor builds the alignment, its offset line and the flag style
 * in one drawing; AddFlag then adds a figure to that drawing, and Offset measures a point against
 * the same alignment.
 */
#pragma once
// A drawing with one route and a flag style, in which flag figures are
// placed as records (not through a canvas).
#include "engine/dov/ParaDimRecord.h"
#include "engine/dov/tests/RouteFixture.h"
#include "engine/drawing/BrelArrow.h"
#include "engine/roaddata/SyuGeoHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <new>

namespace kel::routetest {

struct FlagDrawing : RouteDrawing {
    // The elements add up to 50 + 50 + 50 = 150, so the offset line at 4 runs beside the whole
    // alignment.
    FlagDrawing() : RouteDrawing({Straight(50), Arc(200, 50), Straight(50)}, {{0, 150, 4}}) {
        auto* st = static_cast<TSetHata*>(BrelAllocMem(sizeof(TSetHata)));
        st->nNo = 1;
        st->dLen1 = 10;
        st->dLen2 = 5;
        p->lpHataInfo[1] = st;
    }
    THeader* AddFlag(int32_t kind, double s1, double s2, int32_t level, int32_t outFlg, const char* t1,
                     const char* t2, const char* t3, const char* t4) {
        THeader* h = brelAddHeader_mem(p, 0);
        h->nType = BREL_PARADIM;
        h->bPlot = true;
        h->nAttr = 1;
        auto* r = static_cast<TBrelParaDim*>(BrelAllocMem(sizeof(TBrelParaDim)));
        // The constructor runs in place on the allocated memory and must come before the members
        // are set, or it could overwrite them.
        new (r) TBrelParaDim();
        TParaDimFixed f{};
        f.nKind = kind;
        f.dBlank1 = f.dBlank2 = 1;
        f.nOfkNo = -1;
        f.nHeiFLg = 1;
        f.nHataMode = 1;
        f.nLevel = level;
        f.nOutFlg = outFlg;
        f.nTextColor3 = 13;
        f.nTextColor = 11;
        f.nTextColor2 = 12;
        f.dHeight1 = f.dHeight2 = f.dHeightSta = 2;
        f.stSta = s1;
        f.edSta = s2;
        f.dSta1 = s1;
        f.dSta2 = s2;
        SetParaDimFixed(*r, f);
        const char* texts[4] = {t1, t2, t3, t4};
        // A null argument stays a null pointer in the record, distinct from an empty text.
        for (int i = 0; i < 4; ++i)
            r->lpStr[i] = texts[i] ? BrelStrAlloc(AnsiString(std::string(texts[i]))) : nullptr;
        static const int32_t kExt[8] = {5000, -10, 5000, 10, 0, 0, 0, 0};
        std::memcpy(r->nBlock8, kExt, sizeof kExt);
        r->Arrow[0].lFlg = r->Arrow[1].lFlg = awNone;
        h->lpData = r;
        return h;
    }
    // Distance of a point from the alignment and its nearest station.
    double Offset(double x, double y, double& sta) {
        double fx = 0, fy = 0, dir = 0;
        EXPECT_TRUE(SyuNearestStaAll(nullptr, Syu(), nullptr, x, y, sta, fx, fy, dir));
        return std::hypot(x - fx, y - fy);
    }
};

} // namespace kel::routetest
