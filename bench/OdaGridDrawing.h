#pragma once
// The large drawing of the DWG library backend's benchmarks: n figures on
// a grid of 10 m, 1000 a row (lines, circles, arcs, texts and four-point
// polylines in turn, on ten layers), written through the backend's calls.
// The circles' and arcs' sizes come from the caller: arc(i) gives the
// radius of circle i, or of arc i with its start and end angle.
#include "platform/dwgate/DwgateWriter.h"
#include "platform/sys/Codec.h"

#include <string>

namespace kel::bench {

struct TOdaArc {
    double R = 0, Start = 0, End = 0;
};

template <class ArcOf> void AddOdaGridFigures(IDwgateWriter& w, TOdaHandle h, int n, ArcOf&& arc) {
    for (int l = 0; l < 10; ++l)
        w.odaAddLayer(h, Utf8ToUtf16("画層" + std::to_string(l)).c_str(), 0);
    for (int i = 0; i < n; ++i) {
        w.odaSetLayer(h, 0, Utf8ToUtf16("画層" + std::to_string(i % 10)).c_str());
        const double x = (i % 1000) * 10.0, y = (i / 1000) * 10.0;
        const TOdaPoint p{x, y, 0}, q{x + 7.5, y + 3.25, 0};
        switch (i % 5) {
        case 0:
            w.odaAddLine(h, &p, &q);
            break;
        case 1:
            w.odaAddCircle(h, &p, arc(i).R, 0);
            break;
        case 2: {
            const TOdaArc a = arc(i);
            w.odaAddArc(h, &p, a.R, a.Start, a.End, 0);
            break;
        }
        case 3:
            w.odaAddText(h, &p, 0, 2.5, 1, 0, u"測点 No.1");
            break;
        default: {
            const TOdaPoint pts[4] = {p, q, {x + 9, y, 0}, {x, y + 9, 0}};
            w.odaAddPolyline2d(h, 4, pts, 0, 0, 0);
            break;
        }
        }
    }
}

} // namespace kel::bench
