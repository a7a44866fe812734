// Reversal of main points, element lists and fixed-element inputs, in place
// and in the caller's coordinates.
#include "alignment/SorvanSolve.h"
#include "alignment/internal/SolveCommon.h"
#include "platform/sys/CBoundary.h"

namespace kel::solve {
namespace {

#define KEL_SWAP_MEMBER(a, b, f)                                                                             \
    do {                                                                                                     \
        auto t_ = (a).f;                                                                                     \
        (a).f = (b).f;                                                                                       \
        (b).f = t_;                                                                                          \
    } while (0)

void SyuRev(TTeskSYU* syu) {
    if (!syu || !syu->data || syu->nn <= 0)
        return;
    const int n = syu->nn;
    std::vector<TTeskSYU_DATA> r(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        r[i] = syu->data[i];
    // An angle point between two straights: in the reversed order the
    // element that starts there is the former previous one.
    for (int i = n - 2; i >= 1; --i)
        if (r[i].curve == 1 && r[i - 1].curve == 1)
            r[i].s1 = r[i - 1].s1;
    for (int i = 0; i < n / 2; ++i) {
        TTeskSYU_DATA& a = r[i];
        TTeskSYU_DATA& b = r[n - 1 - i];
        KEL_SWAP_MEMBER(a, b, sta);
        KEL_SWAP_MEMBER(a, b, x1);
        KEL_SWAP_MEMBER(a, b, y1);
        KEL_SWAP_MEMBER(a, b, s1);
    }
    for (int i = 0; i < (n - 1) / 2; ++i) {
        TTeskSYU_DATA& a = r[i];
        TTeskSYU_DATA& b = r[n - 2 - i];
        KEL_SWAP_MEMBER(a, b, curve);
        KEL_SWAP_MEMBER(a, b, len);
        KEL_SWAP_MEMBER(a, b, sr);
        KEL_SWAP_MEMBER(a, b, para);
        KEL_SWAP_MEMBER(a, b, er);
        KEL_SWAP_MEMBER(a, b, xa);
        KEL_SWAP_MEMBER(a, b, xm1);
        KEL_SWAP_MEMBER(a, b, ym1);
        KEL_SWAP_MEMBER(a, b, xm2);
        KEL_SWAP_MEMBER(a, b, ym2);
    }
    for (TTeskSYU_DATA& x : r) {
        x.s1 = NormRad(x.s1 + kPi);
        double sr = x.sr;
        x.sr = -x.er;
        x.er = -sr;
        double t = x.xm1;
        x.xm1 = x.xm2;
        x.xm2 = t;
        t = x.ym1;
        x.ym1 = x.ym2;
        x.ym2 = t;
    }
    for (int i = 0; i < n; ++i) {
        TTeskSYU_DATA& x = r[i];
        const TTeskSYU_DATA& nx = i + 1 < n ? r[i + 1] : r[i];
        x.x2 = nx.x1;
        x.y2 = nx.y1;
        x.s2 = nx.s1;
        if (x.curve == 1) {
            x.s2 = x.s1;
            Pt p = Gbl(kSurv, x.x1, x.y1, x.s1, x.len, 0);
            x.x2 = p.x;
            x.y2 = p.y;
        }
    }
    r[0].sta = syu->ssta;
    for (int i = 1; i < n; ++i)
        r[i].sta = r[i - 1].sta + std::fabs(r[i - 1].len);
    sorvan::NoteRowsWritten();
    for (int i = 0; i < n; ++i)
        syu->data[i] = r[i];
}

void KatRev(int n, TTeskKAT_DATA* rows) {
    if (!rows || n <= 0)
        return;
    std::vector<TTeskKAT_DATA> r(rows, rows + n);
    for (int i = 0; i < n / 2; ++i) {
        KEL_SWAP_MEMBER(r[i], r[n - 1 - i], xx);
        KEL_SWAP_MEMBER(r[i], r[n - 1 - i], yy);
    }
    for (int i = 0; i < (n - 1) / 2; ++i) {
        const int j = n - 2 - i;
        double t = r[i].sr;
        r[i].sr = r[j].er;
        r[j].er = t;
        KEL_SWAP_MEMBER(r[i], r[j], para);
        t = r[i].er;
        r[i].er = r[j].sr;
        r[j].sr = t;
        KEL_SWAP_MEMBER(r[i], r[j], ll);
    }
    if ((n - 1) % 2 == 1) {
        TTeskKAT_DATA& m = r[(n - 1) / 2];
        double t = m.sr;
        m.sr = m.er;
        m.er = t;
    }
    for (int i = 0; i + 1 < n; ++i) {
        r[i].sr = -r[i].sr;
        r[i].er = -r[i].er;
    }
    for (int i = 0; i < n; ++i)
        rows[i] = r[i];
}

void FixRev(int n, TTeskFIX_DATA* rows) {
    if (!rows || n <= 0)
        return;
    std::vector<TTeskFIX_DATA> r(rows, rows + n);
    for (int i = 0; i < n / 2; ++i)
        std::swap(r[i], r[n - 1 - i]);
    for (int i = 0; i < n; ++i) {
        TTeskFIX_DATA& x = r[i];
        x.tl = i + 1 < n ? r[i + 1].tl : 0.0;
        double t = x.al1;
        x.al1 = x.al2;
        x.al2 = t;
        if (x.al1 < 0 && i > 0) {
            r[i - 1].al2 = x.al1;
            x.al1 = 0;
        }
        x.rr = -x.rr;
        switch (x.mode1) {
        case 2:
            t = x.x1;
            x.x1 = x.x2;
            x.x2 = t;
            t = x.y1;
            x.y1 = x.y2;
            x.y2 = t;
            break;
        case 6:
            t = x.x1;
            x.x1 = x.xm;
            x.xm = t;
            t = x.y1;
            x.y1 = x.ym;
            x.ym = t;
            break;
        case 3:
            x.s1 = NormRad(x.s1 + kPi);
            break;
        case 5:
            x.s1 = -x.s1;
            break;
        default:
            break;
        }
    }
    for (int i = 0; i < n; ++i)
        rows[i] = r[i];
}

} // namespace
} // namespace kel::solve

extern "C" {

KEL_EXPORT void orvSyuRev(kel::TTeskSYU* Syu) {
    kel::CBoundaryVoid([&] { kel::solve::SyuRev(Syu); });
}

KEL_EXPORT void orvKatRev(std::int32_t Count, kel::TTeskKAT_DATA* Rows) {
    kel::CBoundaryVoid([&] { kel::solve::KatRev(Count, Rows); });
}

KEL_EXPORT void orvFixRev(std::int32_t Count, kel::TTeskFIX_DATA* Rows) {
    kel::CBoundaryVoid([&] { kel::solve::FixRev(Count, Rows); });
}

} // extern "C"
