// Robustness of the library's exports on bad input: deterministic
// pseudo-random records (broken kinds, NaN, infinite, huge and tiny values,
// odd counts) and null pointers. Every call must return, hand back a code,
// stay inside the output room its header states and leave its input
// records byte for byte as they were. Output arrays are heap blocks of
// exactly the stated room, so a write past them is caught by the address
// sanitizer.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "alignment/tests/OfkTestSupport.h"
#include "alignment/tests/SolveTestSupport.h"

namespace kel::testing {
namespace {

using Bytes = std::vector<unsigned char>;

// Raw copy of n records, for comparing before and after. Bytes are compared instead of values
// because a NaN is unequal to itself and -0.0 equals 0.0, so a value comparison would report
// untouched records or miss a changed sign. The test on p and n keeps memcpy away from the null
// pointer an empty vector may give; a null p with n above zero yields zero bytes.
template <class T> Bytes ImageOf(const T* p, std::size_t n = 1) {
    Bytes b(sizeof(T) * n);
    if (p && n)
        std::memcpy(b.data(), p, b.size());
    return b;
}

// Source of the random cases. A fixed seed repeats the same run with one standard library; the
// distributions may give other numbers with another one. Each draw advances the shared state, so
// adding or removing one changes everything drawn after it. Where several draws stand in one
// call's argument list, the compiler chooses their order.
class Gen {
public:
    explicit Gen(unsigned seed) : rng_(seed) {}
    int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    bool Chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }
    double Real(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng_); }
    // Mostly ordinary values, sometimes one of the awkward ones.
    double Val(double lo = -500, double hi = 500) {
        static const double odd[] = {0.0,
                                     -0.0,
                                     1e-300,
                                     -1e-300,
                                     std::numeric_limits<double>::denorm_min(),
                                     1e300,
                                     -1e300,
                                     std::numeric_limits<double>::max(),
                                     std::numeric_limits<double>::infinity(),
                                     -std::numeric_limits<double>::infinity(),
                                     std::numeric_limits<double>::quiet_NaN(),
                                     1e-12,
                                     1e12};
        // One draw in four ignores lo and hi: Val(0, 300) can still return -1e300 or NaN. Code
        // that needs a value in range has to use Real.
        if (Chance(0.25))
            return odd[Int(0, int(sizeof odd / sizeof odd[0]) - 1)];
        return Real(lo, hi);
    }
    std::int32_t Kind() {
        // Each of the 22 entries is equally likely. 65535 is the kind carried by an alignment's
        // end row, so it can turn up in the middle of the rows as well.
        static const std::int32_t kinds[] = {1,
                                             2,
                                             3,
                                             4,
                                             5,
                                             6,
                                             7,
                                             8,
                                             9,
                                             10,
                                             11,
                                             12,
                                             13,
                                             14,
                                             0,
                                             -1,
                                             15,
                                             99,
                                             65535,
                                             65534,
                                             std::numeric_limits<std::int32_t>::max(),
                                             std::numeric_limits<std::int32_t>::min()};
        return kinds[Int(0, int(sizeof kinds / sizeof kinds[0]) - 1)];
    }
    // A count for an array of n entries: never more than n.
    std::int32_t CountFor(int n) {
        // Six equal cases: 0 gives zero, 1 a negative count, 2 the smallest int, whose negation
        // would overflow, and 3 to 5 a count from 1 to n. Staying at or below n matters, because a
        // larger count would send the library past the real rows and the overrun would be the
        // test's own.
        int c = Int(0, 5);
        if (c == 0)
            return 0;
        if (c == 1)
            return -Int(1, 1000);
        if (c == 2)
            return std::numeric_limits<std::int32_t>::min();
        return n > 0 ? Int(std::min(1, n), n) : 0;
    }
    std::mt19937& Rng() { return rng_; }

private:
    std::mt19937 rng_;
};

// An alignment: a plausible one built by the support code, then broken in
// places.
struct FuzzSyu {
    TestAlignment t;
    // Builds 0 to 5 elements, which gives one row more than elements, then damages single fields.
    // The neighbouring rows are not adjusted, so a changed sta or len also leaves rows that no
    // longer join up.
    void Make(Gen& g) {
        int ne = g.Int(0, 5);
        std::vector<Elem> es;
        for (int i = 0; i < ne; ++i) {
            int k = g.Int(0, 2);
            // The size stays between 30 and 800 with either sign, so r itself is never zero; a
            // clothoid gets its zero from the other end.
            double r = (g.Chance(0.5) ? 1 : -1) * g.Real(30, 800);
            if (k == 0)
                es.push_back(Straight(g.Real(0.5, 200)));
            else if (k == 1)
                es.push_back(Arc(r, g.Real(0.5, 150)));
            else
                es.push_back(g.Chance(0.5) ? Clothoid(g.Real(20, 80), 0, r) : Clothoid(g.Real(20, 80), r, 0));
        }
        // The integration of the support code is costly; short elements keep it fast.
        t.Build({g.Real(-1000, 1000), g.Real(-1000, 1000), g.Real(0, 6.3)}, g.Real(-100, 100), es);
        int n = int(t.rows.size());
        int breaks = g.Chance(0.3) ? 0 : g.Int(1, 4);
        tame = breaks == 0;
        for (int b = 0; b < breaks && n > 0; ++b) {
            TTeskSYU_DATA& r = t.rows[g.Int(0, n - 1)];
            switch (g.Int(0, 9)) {
            case 0:
                r.curve = g.Kind();
                break;
            case 1:
                r.sr = g.Val();
                break;
            case 2:
                r.er = g.Val();
                break;
            case 3:
                r.para = g.Val();
                break;
            case 4:
                r.len = g.Val();
                break;
            case 5:
                r.sta = g.Val();
                break;
            case 6:
                r.x1 = g.Val();
                r.y1 = g.Val();
                break;
            case 7:
                r.s1 = g.Val();
                break;
            case 8:
                r.x2 = g.Val();
                r.s2 = g.Val();
                break;
            default:
                r.xm1 = g.Val();
                r.ym1 = g.Val();
                break;
            }
        }
        // Unlike the changes to kind, count and data pointer below, a changed station range clears
        // tame, because the offset-line length calls are meant to get ordinary stations.
        if (g.Chance(0.15)) {
            t.syu.ssta = g.Val();
            tame = false;
        }
        if (g.Chance(0.15)) {
            t.syu.esta = g.Val();
            tame = false;
        }
        if (g.Chance(0.1))
            t.syu.curve = g.Kind();
        if (g.Chance(0.25))
            t.syu.nn = g.CountFor(n);
        if (g.Chance(0.05))
            t.syu.data = nullptr;
    }
    TTeskSYU* P() { return &t.syu; }
    // Rows, stations and lengths as built (only counts and kinds may be off).
    bool tame = true;
    // Rows the record claims and really has.
    int Rows() const { return t.syu.data && t.syu.nn > 0 ? t.syu.nn : 0; }
    Bytes Image() const { return t.Image(); }
};

struct FuzzHei {
    TestHei h;
    bool given = true;
    void Make(Gen& g, double lo, double hi) {
        given = !g.Chance(0.2);
        int n = g.Int(0, 4);
        double s = lo + g.Real(-20, 20);
        for (int i = 0; i < n; ++i) {
            // Items normally follow on from each other: a starts where the last b ended, and three
            // times in ten a gap of up to 10 is left. An odd value carries on through s, so one
            // NaN spoils the stations after it until Val replaces one of them.
            double a = g.Chance(0.85) ? s : g.Val();
            double b = g.Chance(0.85) ? a + g.Real(0, (hi - lo) / 2 + 1) : g.Val();
            h.Add(a, g.Chance(0.85) ? g.Real(-15, 15) : g.Val(), b,
                  g.Chance(0.85) ? g.Real(-15, 15) : g.Val());
            s = b + (g.Chance(0.7) ? 0 : g.Real(0, 10));
        }
        h.blk.Flg = g.Int(-1, 2);
        h.blk.Ssta = g.Chance(0.7) ? lo : g.Val();
        h.blk.Esta = g.Chance(0.7) ? hi : g.Val();
        if (g.Chance(0.3))
            h.blk.NN = g.CountFor(n);
        if (g.Chance(0.05))
            h.blk.DATA = nullptr;
    }
    TTeskHEI_BLOCK* P() { return given ? &h.blk : nullptr; }
    // True when the stations and offsets are all below 1e4 in size. The comparison has to stay
    // negated: NaN compares false with everything, so !(x < 1e4) rejects it, while a test for x >=
    // 1e4 would let it through. The items are checked even when the count hides them.
    bool Finite() const {
        for (const TTeskHEI_DATA& d : h.items)
            for (double v : {d.lsta1, d.d1, d.lsta2, d.d2})
                if (!(std::fabs(v) < 1e4))
                    return false;
        return std::fabs(h.blk.Ssta) < 1e4 && std::fabs(h.blk.Esta) < 1e4;
    }
    int Items() const { return given && h.blk.DATA && h.blk.NN > 0 ? h.blk.NN : 0; }
    // The block holds just a pointer to its items, so their bytes are appended; the block's image
    // alone would not show a write into them.
    Bytes Image() const {
        Bytes b = ImageOf(&h.blk);
        Bytes i = ImageOf(h.items.data(), h.items.size());
        b.insert(b.end(), i.begin(), i.end());
        return b;
    }
};

struct FuzzJsf {
    TTeskJSF_BLOCK b;
    std::vector<TTeskJSF_DATA> pts;
    std::vector<TTeskJSF_SHIFT> sh;
    // Lays up to five profile points from lo onwards, spaced at random by up to a third of the
    // span plus 1, and up to three shift records. The pointers in b are set after both vectors
    // have their final size, because a later resize could leave them dangling.
    void Make(Gen& g, double lo, double hi) {
        std::memset(&b, 0, sizeof b);
        int n = g.Int(0, 5);
        pts.assign(n, TTeskJSF_DATA{});
        double s = lo;
        for (auto& p : pts) {
            p.sta = g.Chance(0.85) ? s : g.Val();
            p.hyoko = g.Val(-50, 150);
            p.vcl = g.Chance(0.5) ? 0 : g.Val(0, 80);
            p.vcr = g.Val(0, 3000);
            s += g.Real(0, (hi - lo) / 3 + 1);
        }
        sh.assign(g.Int(0, 3), TTeskJSF_SHIFT{});
        for (auto& x : sh)
            x = {g.Val(lo, hi), g.Val(-5, 5)};
        b.flg = g.Int(0, 1);
        b.ssta = g.Chance(0.7) ? lo : g.Val();
        b.esta = g.Chance(0.7) ? hi : g.Val();
        b.vflg = g.Chance(0.5) ? 2 : g.Int(-1, 3);
        b.nn = g.Chance(0.3) ? g.CountFor(n) : n;
        b.Data = pts.data();
        b.snn = g.Chance(0.3) ? g.CountFor(int(sh.size())) : std::int32_t(sh.size());
        b.SHIFT = sh.empty() ? nullptr : sh.data();
        if (g.Chance(0.05))
            b.Data = nullptr;
    }
    Bytes Image() const {
        Bytes v = ImageOf(&b);
        Bytes p = ImageOf(pts.data(), pts.size()), s = ImageOf(sh.data(), sh.size());
        v.insert(v.end(), p.begin(), p.end());
        v.insert(v.end(), s.begin(), s.end());
        return v;
    }
};

struct FuzzOfk {
    TestOfk o;
    int maxComp = 0;
    // Width and surface rows given to each area, indexed like the areas; the room for orvOfkToHei
    // is worked out from them.
    std::vector<int> fkRows, sfdRows;
    void Make(Gen& g, double lo, double hi) {
        static const std::int32_t kinds[] = {AWRTP_CT, AWRTP_SY, AWRTP_RS, AWRTP_SF, AWRTP_CS, AWRTP_RO,
                                             AWRTP_EV, AWRTP_HG, AWRTP_OH, 0,        -1,       999};
        int areas = g.Int(0, 3);
        double s = lo;
        for (int a = 0; a < areas; ++a) {
            std::vector<std::int32_t> side[2];
            for (auto& v : side) {
                int n = g.Int(0, 4);
                for (int c = 0; c < n; ++c)
                    v.push_back(kinds[g.Int(0, 11)]);
                maxComp = std::max(maxComp, n);
            }
            int nl = int(side[0].size()), nr = int(side[1].size());
            int i = o.AddArea(g.Chance(0.85) ? s : g.Val(), side[0], side[1]);
            // Draws one value per component. The width, slope and step tables are given exactly as
            // many columns as the side has components, so the calls pass nl, nr or the side's
            // size.
            auto widths = [&](int n) {
                std::vector<double> w(n);
                for (auto& x : w)
                    x = g.Chance(0.9) ? g.Real(0, 5) : g.Val();
                return w;
            };
            int rows = g.Int(0, 3);
            double rs = s;
            for (int r = 0; r < rows; ++r) {
                o.AddWidthRow(i, g.Chance(0.9) ? rs : g.Val(), g.Chance(0.8) ? g.Real(-2, 2) : g.Val(),
                              widths(nl), widths(nr));
                rs += g.Real(0, 50);
            }
            fkRows.push_back(rows);
            int srows = g.Int(0, 3);
            for (int r = 0; r < srows; ++r)
                o.AddSlopeRow(i, g.Val(lo, hi), widths(nl), widths(nr));
            int frows = g.Int(0, 3);
            sfdRows.push_back(frows);
            for (int r = 0; r < frows; ++r)
                o.AddSurfaceRow(i, g.Val(lo, hi), g.Val(0, 3), g.Val(0, 3), g.Val(-1, 1), g.Val(-1, 1));
            for (int sd = 0; sd < 2; ++sd)
                o.SetSteps(i, sd, widths(int(side[sd].size())));
            static const std::int32_t words[] = {0,   1,   2,   3,   4,   255,        256, 257,
                                                 258, 259, 512, 514, 515, 0x7fffffff, -1};
            // The payload is filled either as four 32-bit integers or as two doubles, 16 bytes
            // each way, plus one random byte. The mode word is drawn independently of that choice,
            // so a given mode meets both layouts.
            unsigned char ph[17];
            if (g.Chance(0.5)) {
                std::int32_t k[4] = {g.Int(-2, 5), g.Int(-2, 5), g.Int(-2, 5), g.Int(-2, 5)};
                std::memcpy(ph, k, 16);
            } else {
                double d[2] = {g.Val(-10, 10), g.Val(-10, 10)};
                std::memcpy(ph, d, 16);
            }
            ph[16] = std::uint8_t(g.Int(0, 255));
            o.SetPh(i, words[g.Int(0, 14)], ph, sizeof ph);
            o.areas[i].PH.Mode[1] = g.Chance(0.7) ? o.areas[i].PH.Mode[0] : g.Int(-1, 600);
            if (g.Chance(0.1))
                o.DropMaster(i);
            s += g.Real(0, (hi - lo) / 2 + 1);
        }
        o.Block();
        if (g.Chance(0.2))
            o.blk.nn = g.CountFor(areas);
        if (g.Chance(0.05))
            o.blk.AREA = nullptr;
    }
    TTeskOFK_BLOCK* P() { return &o.blk; }
    int Areas() const { return o.blk.AREA && o.blk.nn > 0 ? o.blk.nn : 0; }
    // Room of an offset or slope array: the most components of any side, at least 1.
    int Room() const { return std::max(1, maxComp); }
    // Follows the pointers by hand: block, areas, and for each area its master record, tables and
    // per-side arrays. A comparison covers just what is added here, so a new array in TestArea or
    // TestSide needs its own line.
    Bytes Image() const {
        Bytes v = ImageOf(&o.blk);
        auto add = [&](const Bytes& b) { v.insert(v.end(), b.begin(), b.end()); };
        add(ImageOf(o.areas.data(), o.areas.size()));
        for (const TestArea& t : o.store) {
            add(ImageOf(&t.mst));
            for (auto* d : {&t.fkSta, &t.shift, &t.fkL, &t.fkR, &t.slpSta, &t.slpL, &t.slpR, &t.sfdSta,
                            &t.width, &t.height})
                add(ImageOf(d->data(), d->size()));
            for (const TestSide& s : t.side) {
                add(ImageOf(s.kinds.data(), s.kinds.size()));
                add(ImageOf(s.mh.data(), s.mh.size()));
                add(ImageOf(s.names.data(), s.names.size()));
            }
        }
        return v;
    }
};

// A heap array of exactly n doubles.
struct Out {
    std::unique_ptr<double[]> p;
    // The parentheses zero the array. The size is taken as given, with no spare elements, so with
    // room for n values a write to index n is already outside the block.
    explicit Out(std::uint64_t n) : p(new double[n]()) {}
    double* P() { return p.get(); }
};

// A random range: none, the whole alignment (0, 0), or two stations.
struct FuzzRange {
    double r[2] = {0, 0};
    bool given = true;
    void Make(Gen& g, double lo, double hi) {
        given = !g.Chance(0.15);
        if (g.Chance(0.3))
            r[0] = r[1] = 0;
        else {
            // The two stations are drawn independently, so the range may run backwards, lie partly
            // outside the alignment or have an odd value at one end.
            r[0] = g.Chance(0.7) ? g.Real(lo - 10, hi + 10) : g.Val();
            r[1] = g.Chance(0.7) ? g.Real(lo - 10, hi + 10) : g.Val();
        }
    }
    double* P() { return given ? r : nullptr; }
};

// Usually a station within 5 of the alignment's range, otherwise whatever Val gives. min and max
// put broken ends in order, and the finite test keeps NaN and infinity out of the bounds, which
// the distribution cannot take.
double StaNear(Gen& g, const FuzzSyu& s) {
    double lo = s.t.syu.ssta, hi = s.t.syu.esta;
    if (g.Chance(0.7) && std::isfinite(lo) && std::isfinite(hi))
        return g.Real(std::min(lo, hi) - 5, std::max(lo, hi) + 5);
    return g.Val();
}

// One complete set of inputs for a round. Image() joins the bytes of all of them, so a single
// comparison at the end of the round tells whether any was written.
struct Case {
    FuzzSyu a, b;
    FuzzHei ha, hb;
    FuzzJsf jsf;
    FuzzOfk ofk;
    FuzzRange ra, rb;
    explicit Case(Gen& g) {
        a.Make(g);
        b.Make(g);
        // sta0 and the last row's station give the span that ha, the profile, ofk and the ranges
        // are laid over; hb alone follows b. rb uses a's span too, so on b it can lie outside.
        double lo = a.t.sta0, hi = a.t.rows.empty() ? lo : a.t.rows.back().sta;
        ha.Make(g, lo, hi);
        hb.Make(g, b.t.sta0, b.t.rows.empty() ? b.t.sta0 : b.t.rows.back().sta);
        jsf.Make(g, lo, hi);
        ofk.Make(g, lo, hi);
        ra.Make(g, lo, hi);
        rb.Make(g, lo, hi);
    }
    Bytes Image() const {
        Bytes v;
        for (const Bytes& x : {a.Image(), b.Image(), ha.Image(), hb.Image(), jsf.Image(), ofk.Image()})
            v.insert(v.end(), x.begin(), x.end());
        v.insert(v.end(), reinterpret_cast<const unsigned char*>(ra.r),
                 reinterpret_cast<const unsigned char*>(ra.r) + sizeof ra.r);
        v.insert(v.end(), reinterpret_cast<const unsigned char*>(rb.r),
                 reinterpret_cast<const unsigned char*>(rb.r) + sizeof rb.r);
        return v;
    }
};

// Every export of the geometry header once over one random case.
void GeometryRound(Gen& g, int iter) {
    Case c(g);
    const Bytes before = c.Image();
    SCOPED_TRACE(::testing::Message() << "iteration " << iter);
    double sta = StaNear(g, c.a);
    TTeskXYD xyd;
    std::unique_ptr<TTeskXYD> xp(new TTeskXYD);
    orvSyuXYD1(c.a.P(), c.ha.P(), sta, xp.get());
    orvSyuXYD2(c.a.P(), sta, g.Val(-20, 20), g.Val(-4, 4), xp.get());
    double kh = 0, ph = 0, gr = 0;
    orvSyuXYD3(c.a.P(), &c.jsf.b, sta, &kh, &ph, &gr);
    orvSyuXYD3_Plot(c.a.P(), &c.jsf.b, sta, &kh, &ph, &gr);
    {
        Out r(6);
        orvSyuXYD4(c.a.P(), c.ofk.P(), sta, r.P());
    }
    TSENKEId e;
    orvSyuToSen(c.a.P(), g.Int(-3, c.a.Rows() + 3), &e);
    std::int32_t count = 0;
    {
        double line[3] = {g.Val(-1000, 1000), g.Val(-1000, 1000), g.Val(0, 6.3)};
        // Room for six stations per piece, computed from the same damaged records that go into the
        // call. The size function therefore has to cope with bad counts and null pointers too, and
        // its answer has to fit what the call does with them.
        Out st(sorvan::StationRoom(c.a.P(), c.ha.P(), 6));
        orvSyuLine(c.a.P(), c.ha.P(), c.ra.P(), line, &count, st.P());
        double circle[3] = {g.Val(-1000, 1000), g.Val(-1000, 1000), g.Val(0, 500)};
        Out st2(sorvan::StationRoom(c.a.P(), c.ha.P(), 6));
        orvSyuArc(c.a.P(), c.ha.P(), c.ra.P(), circle, &count, st2.P());
    }
    {
        const std::uint64_t room = sorvan::InterRoom(c.a.P(), c.ha.P(), c.b.P(), c.hb.P());
        // One count serves both lists, so both get the same room.
        Out sa(room), sb(room);
        orvInter(c.a.P(), c.ha.P(), c.ra.P(), c.b.P(), c.hb.P(), c.rb.P(), &count, sa.P(), sb.P());
        // An alignment against itself.
        const std::uint64_t room2 = sorvan::InterRoom(c.a.P(), c.ha.P(), c.a.P(), c.ha.P());
        Out s2a(room2), s2b(room2);
        orvInter(c.a.P(), c.ha.P(), c.ra.P(), c.a.P(), c.ha.P(), c.ra.P(), &count, s2a.P(), s2b.P());
    }
    {
        double pt[2] = {g.Val(-1000, 1000), g.Val(-1000, 1000)};
        int mode = g.Int(-1, 2);
        Out s1(sorvan::StationRoom(c.a.P(), c.ha.P(), 2)), s2(sorvan::StationRoom(c.a.P(), c.ha.P(), 2)),
            s3(sorvan::StationRoom(c.a.P(), c.ha.P(), 1));
        orvGeo1(mode, c.a.P(), c.ha.P(), c.ra.P(), pt, &count, s1.P());
        orvGeo2(mode, c.a.P(), c.ha.P(), c.ra.P(), pt, &count, s2.P());
        orvGeo3(mode, c.a.P(), c.ha.P(), c.ra.P(), g.Val(-7, 7), &count, s3.P());
        double sa = 0, sb = 0, d = 0;
        orvGeo4(mode, c.a.P(), c.ha.P(), c.ra.P(), c.b.P(), c.hb.P(), c.rb.P(), &sa, &sb, &d);
        double point48[6] = {pt[0], pt[1], 0, 0, 0, 0};
        orvGeo1x(c.a.P(), c.ra.P(), point48, &xyd);
    }
    {
        int side = g.Int(-1, 2);
        int room = c.ofk.Room();
        double one = 0;
        // Picks among the areas the block claims, so the index stays inside areas even if nn was
        // lowered. With no area claimed the direct area calls are left out.
        TTeskOFK_AREA* area = c.ofk.Areas() > 0 ? &c.ofk.o.areas[g.Int(0, c.ofk.Areas() - 1)] : nullptr;
        orvOfk_shift(c.ofk.P(), sta, &one);
        // The temporary lives until the end of the full call expression, so the pointer stays
        // valid while the library writes.
        orvOfk_f(side, c.ofk.P(), sta, Out(room).P());
        orvOfk_f_shift(g.Int(-1, 3), c.ofk.P(), sta, Out(room).P());
        orvOfk_f_line(g.Int(-1, 3), g.Int(-2, 6), c.ofk.P(), sta, &one);
        orvOfk_f_type(g.Int(-1, 3), g.Chance(0.5) ? AWRTP_SF : g.Int(-1, 70), c.ofk.P(), sta, &one);
        orvOfk_k(side, c.ofk.P(), sta, Out(room).P());
        orvOfk_ph(side, c.ofk.P(), sta, &one);
        if (area) {
            orvArea_shift(area, sta, &one);
            orvArea_f(side, area, sta, Out(room).P());
            orvArea_k(side, area, sta, Out(room).P());
            double w = 0, h = 0;
            orvArea_sf(side, area, sta, &w, &h);
            orvArea_ph(side, area, sta, &one);
            orvArea_h(c.a.P(), &c.jsf.b, area, sta, g.Val(-20, 20), Out(2).P());
        }
        double off = g.Val(-20, 20);
        orvOfk_h(c.a.P(), &c.jsf.b, c.ofk.P(), sta, off, Out(2).P());
        orvOfk_h2(c.a.P(), &c.jsf.b, c.ofk.P(), sta, off, Out(2).P());
        int brk = g.Int(-2, 2 * room + 2);
        orvOfk_hh(c.a.P(), &c.jsf.b, c.ofk.P(), sta, brk, Out(2).P());
        orvOfk_hh2(c.a.P(), &c.jsf.b, c.ofk.P(), sta, brk, Out(2).P());
    }
    {
        int ai = g.Int(-1, c.ofk.Areas());
        int room = 1;
        // One item per width row and per surface row, plus one: an area with 3 width rows and 2
        // surface rows gets 6. An index outside the areas keeps room for 1, since no area is there
        // to supply items.
        if (ai >= 0 && ai < c.ofk.Areas())
            room = c.ofk.fkRows[ai] + c.ofk.sfdRows[ai] + 1;
        std::vector<TTeskHEI_DATA> items(room);
        TTeskHEI_BLOCK out;
        std::memset(&out, 0, sizeof out);
        out.DATA = items.data();
        orvOfkToHei(c.a.P(), c.ofk.P(), ai, g.Int(-1, 4), g.Int(-1, 3), &out);
        EXPECT_LE(out.NN, room);
        // Offset-line lengths integrate along the elements; the math library's
        // cost of that grows steeply with the element length, so these get
        // alignments and blocks as built (counts and kinds may still be off).
        if (c.a.tame && c.ha.Finite() && std::fabs(sta) < 1e4) {
            double len = 0, s = 0;
            // Half of the time the length found here is the input of the second call, so that one
            // sees matching lengths as well as random ones.
            orvKfkHei(c.a.P(), c.ha.P(), sta, &len);
            orvKfkSyu(c.a.P(), c.ha.P(), g.Chance(0.5) ? len : g.Val(), &s);
        }
    }
    {
        std::vector<TTeskIPL2_DATA> rows(std::max(1, c.a.Rows()));
        TTeskIPL2 ipl;
        std::memset(&ipl, 0, sizeof ipl);
        ipl.DATA = rows.data();
        if (orvSyuToIPL2(c.a.P(), &ipl) == 0) {
            EXPECT_LE(ipl.ipnn, c.a.Rows());
        }
    }
    EXPECT_EQ(before, c.Image()) << "an input record was written";
}

TEST(SorvanRobustness, GeometryExportsSurviveRandomRecords) {
    // The state runs on from round to round, so iteration i needs the ones before it: to repeat a
    // failure, keep the seed and start from 0.
    Gen g(20261227u);
    for (int i = 0; i < 2000; ++i)
        GeometryRound(g, i);
}

// Every export that writes a station list, on an alignment of one row (no
// elements, so nothing is found), into heap arrays of exactly the room the
// header states: the failure writes the zero first slot, which must lie
// inside that room.
TEST(SorvanRobustness, StationListsOfAOneRowAlignmentFitTheStatedRoom) {
    TestAlignment one;
    one.Build({100, 200, 0.3}, 50, {});
    ASSERT_EQ(one.syu.nn, 1);
    TestAlignment other;
    other.Build({90, 190, 0.3}, 0, {Straight(40), Arc(150, 40)});
    TestHei none;
    double range[2] = {0, 0}, line[3] = {100, 200, 1.0}, circle[3] = {100, 200, 5}, pt[2] = {101, 201};
    struct Call {
        const char* name;
        int perPiece; // 0: orvInter
        // One signature for the six calls; the third argument is used by orvInter, which writes a
        // second list, and ignored by the others.
        std::function<std::int32_t(std::int32_t*, double*, double*)> run;
    } calls[] = {
        {"orvSyuLine", 6,
         [&](std::int32_t* n, double* s, double*) {
             return orvSyuLine(&one.syu, nullptr, range, line, n, s);
         }},
        {"orvSyuArc", 6,
         [&](std::int32_t* n, double* s, double*) {
             return orvSyuArc(&one.syu, nullptr, range, circle, n, s);
         }},
        {"orvGeo1", 2,
         [&](std::int32_t* n, double* s, double*) { return orvGeo1(0, &one.syu, nullptr, range, pt, n, s); }},
        {"orvGeo2", 2,
         [&](std::int32_t* n, double* s, double*) { return orvGeo2(1, &one.syu, nullptr, range, pt, n, s); }},
        {"orvGeo3", 1,
         [&](std::int32_t* n, double* s, double*) {
             return orvGeo3(0, &one.syu, nullptr, range, 0.3, n, s);
         }},
        {"orvInter", 0,
         [&](std::int32_t* n, double* s, double* t) {
             return orvInter(&one.syu, nullptr, range, &other.syu, nullptr, range, n, s, t);
         }},
    };
    for (const Call& c : calls) {
        SCOPED_TRACE(c.name);
        const std::uint64_t room = c.perPiece ? sorvan::StationRoom(&one.syu, nullptr, c.perPiece)
                                              : sorvan::InterRoom(&one.syu, nullptr, &other.syu, nullptr);
        // With no element there is no piece to count, yet one slot must remain for the zero.
        ASSERT_EQ(room, 1u);
        Out a(room), b(room);
        // Marker values that differ from the expected zeros, so a call that writes nothing at all
        // is noticed. n starts at -1 for the same reason.
        a.P()[0] = b.P()[0] = 7;
        std::int32_t n = -1;
        // Finding nothing is reported as 3009 with a count of zero, not as success with an empty
        // list.
        EXPECT_EQ(c.run(&n, a.P(), b.P()), 3009);
        EXPECT_EQ(n, 0);
        EXPECT_EQ(a.P()[0], 0.0);
        if (!c.perPiece) {
            EXPECT_EQ(b.P()[0], 0.0);
        }
    }
}

// Rows whose stations fall back (an element against its direction) let two
// elements cover the same stations, so the walk makes more pieces than the
// header counts. Two concentric arcs over the same stations, each cut into
// many pieces by the offset-line items, seen from their common centre: every
// point of an arc is a foot of the perpendicular from there, so every piece
// reports feet. The list stays inside the stated room, ascending.
TEST(SorvanRobustness, StationListsStayInsideTheRoomWhereStationsFallBack) {
    TestAlignment a;
    a.Build({0, 0, 0}, 0, {Arc(100, 60), Straight(60), Arc(80, 60)});
    // The second arc about the first one's centre, starting 3 beyond the
    // first one's start station; the straight between runs back.
    const Pose c = Offset(a.starts[0], 100);
    // The start of the second arc lies 80 from the centre towards the first arc's start, so both
    // arcs begin on one ray and their centres coincide.
    const Pose s2 = Offset(c, -80);
    TTeskSYU_DATA& r2 = a.rows[2];
    r2.x1 = s2.x;
    r2.y1 = s2.y;
    r2.s1 = 0;
    r2.xm1 = c.x;
    r2.ym1 = c.y;
    r2.sta = 3;
    // Keeps stations and lengths consistent: the straight begins at 60, and 60 - 57 = 3 is where
    // the second arc starts; its length of 60 gives 63 for the end row and esta. The arcs thus
    // cover 0 to 60 and 3 to 63, sharing 3 to 60.
    a.rows[1].len = -57;
    a.rows[3].sta = 63;
    a.syu.esta = 63;
    TestHei h;
    // Twelve items of 5 each cover 0 to 60. Their offset is zero, so they cut the arcs into pieces
    // without moving them.
    for (int k = 0; k < 12; ++k)
        h.Add(5.0 * k, 0, 5.0 * k + 5, 0);
    double range[2] = {0, 0}, pt[2] = {c.x, c.y};
    const std::uint64_t room = sorvan::StationRoom(&a.syu, &h.blk, 2);
    // Two per piece, times 3 elements plus 12 items: 30, while the two arcs alone can report 2 *
    // 12 * 2 = 48.
    ASSERT_EQ(room, 2u * (3 + 12));
    Out st(room);
    std::int32_t n = 0;
    ASSERT_EQ(orvGeo1(0, &a.syu, &h.blk, range, pt, &n, st.P()), 0);
    // Each arc makes 12 pieces of two feet each: more than the room, so the
    // list is cut at the room.
    EXPECT_EQ(std::uint64_t(n), room);
    // Strictly ascending, so one station reported by both arcs, or by two pieces meeting there,
    // may be in the list just once.
    for (int i = 1; i < n; ++i)
        EXPECT_LT(st.P()[i - 1], st.P()[i]);
}

// A reversing transition followed by a straight as the last row: the
// grouping of the IP list must not make more IPs than rows.
TEST(SorvanRobustness, IpListKeepsToItsRoomAfterAReversingTransition) {
    TestAlignment a;
    a.Build({0, 0, 0}, 0, {Straight(50), Arc(200, 30)});
    // Row 0 a transition from a right to a left radius, the end row a straight.
    a.rows[0].curve = 3;
    a.rows[0].sr = 100;
    a.rows[0].er = -100;
    a.rows[0].para = 60;
    a.rows[1].curve = 1;
    a.rows[1].sr = a.rows[1].er = a.rows[1].para = 0;
    // Build made three rows; the count of 2 leaves out the end row, so the straight in row 1 is
    // the last one seen.
    a.syu.nn = 2;
    const Bytes before = a.Image();
    std::vector<TTeskIPL2_DATA> rows(2);
    TTeskIPL2 ipl;
    std::memset(&ipl, 0, sizeof ipl);
    ipl.DATA = rows.data();
    std::int32_t rc = orvSyuToIPL2(&a.syu, &ipl);
    if (rc == 0) {
        EXPECT_LE(ipl.ipnn, 2);
    }
    EXPECT_EQ(before, a.Image());
}

// Two profile points in reverse station order with the station between
// them: the segment search must stay on the one segment there is. Both
// points lie on one straight grade line h = 10 + 0.02 (sta - 0), so any
// answer is the line's height.
TEST(SorvanRobustness, ProfileWithTwoPointsOutOfOrderStaysInside) {
    TestAlignment a;
    a.Build({0, 0, 0}, 0, {Straight(100)});
    std::vector<TTeskJSF_DATA> pts(2);
    // Check of the line: 10 + 0.02 * 80 = 11.6 and 10 + 0.02 * 20 = 10.4. Station 50 lies between
    // them, where the height is 11.0; the gradient comes back in percent, 2.0.
    pts[0] = {80, 11.6, 0, 0, 0, 0};
    pts[1] = {20, 10.4, 0, 0, 0, 0};
    TTeskJSF_BLOCK jsf;
    std::memset(&jsf, 0, sizeof jsf);
    jsf.nn = 2;
    jsf.Data = pts.data();
    jsf.esta = 100;
    double kh = -1, ph = -1, gr = -1;
    ASSERT_EQ(orvSyuXYD3(&a.syu, &jsf, 50, &kh, &ph, &gr), 0);
    EXPECT_NEAR(kh, 11.0, 1e-9);
    EXPECT_NEAR(ph, 11.0, 1e-9);
    EXPECT_NEAR(gr, 2.0, 1e-9);
}

// A width table of one row is constant, also at a station that compares
// with nothing (NaN): the interpolation must not look for a second row.
TEST(SorvanRobustness, OneRowTablesAtANanStation) {
    TestOfk o;
    int i = o.AddArea(0, {AWRTP_SY, AWRTP_SF}, {AWRTP_SY});
    o.AddWidthRow(i, 10, 0.5, {3.0, 1.0}, {3.5});
    o.AddSurfaceRow(i, 10, 0.75, 0.75, 0.02, 0.02);
    o.AddSlopeRow(i, 10, {2.0, 4.0}, {-2.0});
    TTeskOFK_AREA* area = o.Area(0);
    // Each ordered comparison with NaN is false, so a search by station gets no usable answer; a
    // table of one row has to give its row whatever the comparison says.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    double shift = 0;
    ASSERT_EQ(orvArea_shift(area, nan, &shift), 0);
    EXPECT_EQ(shift, 0.5);
    std::vector<double> f(2);
    ASSERT_EQ(orvArea_f(1, area, nan, f.data()), 0);
    // The shift of 0.5 is not part of the edge values: the right edge is the plain 3.5.
    EXPECT_DOUBLE_EQ(f[0], 3.5);
    std::vector<double> k(2);
    ASSERT_EQ(orvArea_k(1, area, nan, k.data()), 0);
    EXPECT_DOUBLE_EQ(k[0], -2.0);
    // Left: the lane to -3, the surface component adds the surface width
    // (0.75, negated on the left) to the running edge -3.
    ASSERT_EQ(orvArea_f(0, area, nan, f.data()), 0);
    // The width table's 1.0 for the surface component is not used; otherwise f[1] would be -4.
    EXPECT_DOUBLE_EQ(f[0], -3.0);
    EXPECT_DOUBLE_EQ(f[1], -3.75);
}

// Null for each pointer argument in turn, the others valid.
TEST(SorvanRobustness, GeometryExportsRefuseEachNullPointer) {
    TestAlignment a;
    a.Build({100, 200, 0.3}, 0, {Straight(40), Arc(150, 40), Straight(30)});
    TestHei h;
    h.Add(0, 2, 110, 2);
    TestOfk o;
    int i = o.AddArea(0, {AWRTP_SY, AWRTP_RO}, {AWRTP_SY, AWRTP_SF});
    o.AddWidthRow(i, 0, 0, {3.5, 1}, {3.5, 1});
    o.AddSlopeRow(i, 0, {2, 4}, {2, 4});
    o.AddSurfaceRow(i, 0, 1, 1, 0.1, 0.1);
    TTeskOFK_BLOCK* ofk = o.Block();
    TTeskOFK_AREA* area = &o.areas[0];
    TTeskJSF_DATA pts[2] = {{0, 10, 0, 0, 0, 0}, {110, 12, 0, 0, 0, 0}};
    TTeskJSF_BLOCK jsf;
    std::memset(&jsf, 0, sizeof jsf);
    jsf.nn = 2;
    jsf.Data = pts;
    jsf.esta = 110;
    TTeskXYD xyd;
    TSENKEId e;
    double range[2] = {0, 0}, line[3] = {120, 210, 1.8}, st[64], stb[64], d3[3], pt[6] = {120, 210};
    std::int32_t cnt = 0;
    TTeskHEI_DATA outItems[8];
    TTeskHEI_BLOCK outBlk;
    std::memset(&outBlk, 0, sizeof outBlk);
    outBlk.DATA = outItems;
    std::vector<TTeskIPL2_DATA> ipRows(8);
    TTeskIPL2 ipl;
    std::memset(&ipl, 0, sizeof ipl);
    ipl.DATA = ipRows.data();
    const Bytes before = a.Image();
    // Slot k of a call is replaced by null when k == drop.
    for (int drop = 0; drop < 9; ++drop) {
        // Nine rounds, because orvInter and orvGeo4 have nine slots. Calls with fewer slots run
        // with nothing dropped in the remaining rounds. Return codes are not checked, since a null
        // offset line, for one, is also passed by other tests as an ordinary input; what counts is
        // that each call returns and the alignment stays unchanged.
        SCOPED_TRACE(drop);
        // Returns the parameter's own pointer type, so a dropped argument is a typed null. Because
        // auto* cannot be deduced from nullptr, a slot that is null anyway needs a cast, as in the
        // orvInter call.
        auto N = [&](int k, auto* p) -> decltype(p) { return k == drop ? nullptr : p; };
        TTeskSYU* S = &a.syu;
        orvSyuXYD1(N(0, S), N(1, &h.blk), 20, N(2, &xyd));
        orvSyuXYD2(N(0, S), 20, 2, 0.1, N(1, &xyd));
        orvSyuXYD3(N(0, S), N(1, &jsf), 20, N(2, d3), N(3, d3 + 1), N(4, d3 + 2));
        orvSyuXYD3_Plot(N(0, S), N(1, &jsf), 20, N(2, d3), N(3, d3 + 1), N(4, d3 + 2));
        orvSyuXYD4(N(0, S), N(1, ofk), 20, N(2, st));
        orvSyuToSen(N(0, S), 1, N(1, &e));
        orvSyuLine(N(0, S), N(1, &h.blk), N(2, range), N(3, line), N(4, &cnt), N(5, st));
        orvSyuArc(N(0, S), N(1, &h.blk), N(2, range), N(3, line), N(4, &cnt), N(5, st));
        orvInter(N(0, S), N(1, &h.blk), N(2, range), N(3, S), N(4, (TTeskHEI_BLOCK*)nullptr), N(5, range),
                 N(6, &cnt), N(7, st), N(8, stb));
        orvGeo1(1, N(0, S), N(1, &h.blk), N(2, range), N(3, pt), N(4, &cnt), N(5, st));
        orvGeo2(1, N(0, S), N(1, &h.blk), N(2, range), N(3, pt), N(4, &cnt), N(5, st));
        orvGeo3(1, N(0, S), N(1, &h.blk), N(2, range), 1.0, N(3, &cnt), N(4, st));
        orvGeo4(1, N(0, S), N(1, &h.blk), N(2, range), N(3, S), N(4, &h.blk), N(5, range), N(6, d3),
                N(7, d3 + 1), N(8, d3 + 2));
        orvGeo1x(N(0, S), N(1, range), N(2, pt), N(3, &xyd));
        orvArea_shift(N(0, area), 20, N(1, d3));
        orvOfk_shift(N(0, ofk), 20, N(1, d3));
        orvArea_f(0, N(0, area), 20, N(1, st));
        orvOfk_f(1, N(0, ofk), 20, N(1, st));
        orvOfk_f_shift(1, N(0, ofk), 20, N(1, st));
        orvOfk_f_line(2, 1, N(0, ofk), 20, N(1, st));
        orvOfk_f_type(2, AWRTP_SF, N(0, ofk), 20, N(1, st));
        orvArea_k(0, N(0, area), 20, N(1, st));
        orvOfk_k(1, N(0, ofk), 20, N(1, st));
        orvArea_sf(1, N(0, area), 20, N(1, d3), N(2, d3 + 1));
        orvArea_ph(0, N(0, area), 20, N(1, d3));
        orvOfk_ph(1, N(0, ofk), 20, N(1, d3));
        orvArea_h(N(0, S), N(1, &jsf), N(2, area), 20, 3, N(3, st));
        orvOfk_h(N(0, S), N(1, &jsf), N(2, ofk), 20, 3, N(3, st));
        orvOfk_h2(N(0, S), N(1, &jsf), N(2, ofk), 20, 3, N(3, st));
        orvOfk_hh(N(0, S), N(1, &jsf), N(2, ofk), 20, 1, N(3, st));
        orvOfk_hh2(N(0, S), N(1, &jsf), N(2, ofk), 20, 1, N(3, st));
        orvOfkToHei(N(0, S), N(1, ofk), 0, 0, 1, N(2, &outBlk));
        orvKfkHei(N(0, S), N(1, &h.blk), 20, N(2, d3));
        orvKfkSyu(N(0, S), N(1, &h.blk), 20, N(2, d3));
        orvSyuToIPL2(N(0, S), N(1, &ipl));
    }
    EXPECT_EQ(before, a.Image());
}

// ---- Main-point solvers, conversions, reversals and ramps ---------------------

void FillKat(Gen& g, Kat& k, int rows) {
    // Radii are often zero and er often equals r, which gives straights and plain arcs besides the
    // transitions; fully random radii would hardly ever produce them.
    for (int i = 0; i < rows; ++i) {
        double r = g.Chance(0.4) ? 0 : g.Val(-800, 800);
        double a = g.Chance(0.5) ? 0 : g.Val(0, 300);
        double er = g.Chance(0.5) ? r : g.Val(-800, 800);
        k.Add(r, a, er, g.Val(0, 200), g.Val(-1000, 1000), g.Val(-1000, 1000));
        k.rows.back().curve = g.Kind();
    }
    k.kat.curve = g.Chance(0.7) ? 3 : g.Kind();
    k.kat.mode = g.Int(-1, 4);
    k.kat.hou = g.Int(-1, 3);
    k.kat.xx = g.Val(-1000, 1000);
    k.kat.yy = g.Val(-1000, 1000);
    k.kat.ss = g.Val(-7, 7);
    k.kat.xp = g.Val(-1000, 1000);
    k.kat.yp = g.Val(-1000, 1000);
    // Has to follow the loop, because Add sets nn again on each call.
    if (g.Chance(0.2))
        k.kat.nn = g.CountFor(rows);
}

void FillFix(Gen& g, Fix& f, int rows) {
    for (int i = 0; i < rows; ++i) {
        TTeskFIX_DATA& r = f.Add();
        r.al1 = g.Chance(0.5) ? 0 : g.Val(0, 300);
        r.rr = g.Chance(0.3) ? 0 : g.Val(-800, 800);
        r.al2 = g.Chance(0.5) ? 0 : g.Val(0, 300);
        r.tl = g.Chance(0.7) ? 0 : g.Val(0, 300);
        r.mode1 = g.Int(-1, 8);
        r.x1 = g.Val(-1000, 1000);
        r.y1 = g.Val(-1000, 1000);
        r.s1 = g.Val(-7, 7);
        r.x2 = g.Val(-1000, 1000);
        r.y2 = g.Val(-1000, 1000);
        r.xm = g.Val(-1000, 1000);
        r.ym = g.Val(-1000, 1000);
        r.mode2 = g.Int(-1, 8);
        r.ll = g.Val(0, 300);
        r.mode3 = g.Int(-1, 4);
    }
    f.fix.curve = g.Chance(0.7) ? 3 : g.Kind();
    if (g.Chance(0.2))
        f.fix.nn = g.CountFor(rows);
}

TAXISMode AxisMode(Gen& g) {
    return TAXISMode(g.Chance(0.9) ? g.Int(0, 2) : g.Int(3, 255));
}

void KatRev(Gen& g, Kat& k);

void SolverRound(Gen& g, int iter) {
    SCOPED_TRACE(::testing::Message() << "iteration " << iter);
    std::int32_t err = 0;
    {
        Kat k;
        FillKat(g, k, g.Int(0, 6));
        // The count the solvers can really use: zero for a null array or a negative count. Both
        // output rooms are based on it, n + 1 rows for orvSyu1 and at least one for orvSyu2.
        int n = k.kat.data && k.kat.nn > 0 ? k.kat.nn : 0;
        OutSyu s1(n + 1), s2(std::max(n, 1));
        orvSyu1(AxisMode(g), &k.kat, &s1.syu, &err);
        EXPECT_LE(s1.syu.nn, n + 1);
        orvSyu2(AxisMode(g), &k.kat, &s2.syu, &err);
        EXPECT_LE(s2.syu.nn, std::max(n, 1));
        // Comes after both solvers because it reverses the rows of k in place.
        KatRev(g, k);
    }
    {
        Fix f;
        FillFix(g, f, g.Int(0, 6));
        int n = f.fix.data && f.fix.nn > 0 ? f.fix.nn : 0;
        const Bytes fixBefore = ImageOf(f.rows.data(), f.rows.size());
        // Room for four rows per fixed element and one more: 6 elements get 25.
        OutSyu s(4 * n + 1);
        // These switches outlive the call and the round, so each round sets both before orvSyu4,
        // and the test sets them again at the end.
        newFixMode(g.Int(0, 1));
        newFixMode2(g.Int(0, 1));
        orvSyu4(AxisMode(g), &f.fix, &s.syu, &err);
        EXPECT_LE(s.syu.nn, 4 * n + 1);
        std::int32_t cnt = 0, *table = nullptr;
        GetLastFixIndexTable(&cnt, &table);
        // The sum itself does not matter; reading the cnt entries lets the sanitizer notice a
        // count larger than the table.
        long sum = 0;
        for (int i = 0; table && i < cnt; ++i)
            sum += table[i];
        (void)sum;
        // Only the length of a row measured between its points (mode2 2) is
        // handed back to the caller.
        std::vector<TTeskFIX_DATA> after = f.rows;
        std::vector<TTeskFIX_DATA> was(f.rows.size());
        if (!was.empty())
            std::memcpy(was.data(), fixBefore.data(), fixBefore.size());
        // Rows with mode2 2 get their old ll back in the copy, which cancels the one permitted
        // change. Any other changed field, including ll in a row with another mode2, still fails
        // the comparison.
        for (std::size_t i = 0; i < after.size(); ++i)
            if (was[i].mode2 == 2) {
                double ll = was[i].ll;
                after[i].ll = ll;
            }
        EXPECT_EQ(fixBefore, ImageOf(after.data(), after.size())) << "fixed-element input written";
        // Reversal works in place, hence after the comparison. The guard stops counts above the
        // real rows; zero and negative counts go through.
        orvFixRev(f.fix.nn <= int(f.rows.size()) ? f.fix.nn : 0, f.rows.data());
    }
    {
        int nip = g.Int(0, 5), ncurve = g.Int(0, 4);
        std::vector<TIpdPoint> ips(nip);
        for (auto& p : ips)
            p = {g.Val(-1000, 1000), g.Val(-1000, 1000), g.Int(0, 2) == 0 ? 1 : 0, g.Val(-7, 7)};
        std::vector<TIpdCurve> curves(ncurve);
        for (auto& c : curves) {
            c.Kind = g.Chance(0.85) ? g.Int(1, 16) : g.Int(-2, 40);
            for (int i = 0; i < 30; ++i)
                c.c[i] = g.Chance(0.6) ? g.Val(0, 400) : g.Val();
        }
        TIpdInput in{g.Chance(0.8) ? 3 : g.Kind(), nip, ips.data(), ncurve, curves.data()};
        if (g.Chance(0.1))
            in.IpCount = g.CountFor(nip);
        if (g.Chance(0.1))
            in.CurveCount = g.CountFor(ncurve);
        // Sized from the counts after they were spoiled, with negative ones taken as zero: 2
        // curves and 3 points give 1 + 8 + 3 = 12 fixed rows, and from these 4 * 12 + 1 = 49
        // alignment rows.
        int rows = 1 + 4 * std::max(0, in.CurveCount) + std::max(0, in.IpCount);
        Fix f;
        f.Room(rows);
        orvIPtoFix(AxisMode(g), &in, &f.fix, &err);
        EXPECT_LE(f.fix.nn, rows);
        OutSyu s(4 * rows + 1);
        orvSyu3(AxisMode(g), &in, &s.syu, &err);
        EXPECT_LE(s.syu.nn, 4 * rows + 1);
        OutSyu s2(4 * rows + 1);
        // One draw in seven passes 3, the selector the null-pointer test also pairs with this
        // record; the others pass 99. Further selectors are not tried with it.
        orvSyu(AxisMode(g), g.Int(-1, 5) == 3 ? 3 : 99, &in, &s2.syu, &err);
    }
    {
        FuzzSyu a;
        a.Make(g);
        int n = a.Rows();
        const Bytes before = a.Image();
        Kat k;
        k.rows.resize(std::max(n, 1));
        k.kat.data = k.rows.data();
        orvCvToKAT(a.P(), &k.kat);
        Fix f1, f2;
        f1.Room(n + 1);
        f2.Room(n + 1);
        orvCvToFIX(a.P(), &f1.fix);
        orvRmToFIX(g.Int(-1, 2), a.P(), &f2.fix);
        // Has to come before orvSyuRev, which rewrites the rows.
        EXPECT_EQ(before, a.Image()) << "main points written by a conversion";
        orvSyuRev(a.P());
    }
}

void KatRev(Gen& g, Kat& k) {
    (void)g;
    // Counts above the rows held are replaced by zero; negative ones are passed on as they are.
    orvKatRev(k.kat.nn <= int(k.rows.size()) ? k.kat.nn : 0, k.rows.data());
}

TEST(SorvanRobustness, SolverExportsSurviveRandomInputs) {
    Gen g(777u);
    // The mode is global to the library, so the earlier value is saved and set again after the
    // rounds; otherwise later tests would run with whatever the last round drew.
    bool prev = GetNewFixMode() != 0;
    for (int i = 0; i < 1500; ++i)
        SolverRound(g, i);
    newFixMode(prev);
    newFixMode2(0);
}

void NoseRound(Gen& g, int iter) {
    SCOPED_TRACE(::testing::Message() << "iteration " << iter);
    FuzzSyu m;
    m.Make(g);
    const Bytes before = m.Image();
    TTeskNOSE nose;
    std::memset(&nose, 0, sizeof nose);
    static const std::int32_t types[] = {0,     1,     0x100, 0x101, 0x200, 0x201,
                                         0x300, 0x301, 0x400, 0x500, -1,    0xFFFF};
    TNOSE_DATA& d = nose.NoseData;
    d.TypeK = types[g.Int(0, 11)];
    d.BpDirect = g.Int(-1, 2);
    double lo = m.t.syu.ssta, hi = m.t.syu.esta;
    // Usually a station inside the range, in whichever order its ends stand. The added 1e-9 keeps
    // the interval from being empty where ssta equals esta, as on an alignment without elements.
    auto sta = [&] {
        return g.Chance(0.7) && std::isfinite(lo) && std::isfinite(hi)
                   ? g.Real(std::min(lo, hi), std::max(lo, hi) + 1e-9)
                   : g.Val();
    };
    d.BpSta = sta();
    d.BpDist = g.Val(-20, 20);
    d.EpType = g.Int(-1, 3);
    d.EpSta = sta();
    d.EpDist = g.Val(-20, 20);
    d.EpSS = g.Val(-50, 50);
    d.NpSta = sta();
    d.NpDistC = g.Val(-20, 20);
    d.NpDistR = g.Val(-20, 20);
    d.NpDistRFlg = g.Int(0, 1);
    TNOSE_PARA& p = nose.ParaData;
    p.nn = g.Chance(0.85) ? g.Int(0, 10) : g.Int(-3, 10);
    // Both numbers go one beyond the count's usual range of 0 to 10 at either end, and they are
    // drawn without regard to nn.
    p.nEp = g.Int(-1, 11);
    p.nNp = g.Int(-1, 11);
    for (auto& it : p.Para)
        it = {0, g.Chance(0.4) ? 0 : g.Val(-500, 500), g.Chance(0.5) ? 0 : g.Val(0, 200),
              g.Chance(0.4) ? 0 : g.Val(-500, 500), g.Val(0, 200)};
    nose.Mode2 = g.Int(0, 2);
    nose.ninSta = g.Val();
    nose.ModeSS = g.Int(-1, 2);
    nose.ModeSta = g.Val();
    // The calls below each start from a fresh copy, so what one of them writes into the record
    // cannot influence the next, and a failure can be traced to one call.
    TTeskNOSE copy = nose;
    orvNoseXY(m.P(), &copy);
    copy = nose;
    RMP_GetBpXY(m.P(), &copy);
    copy = nose;
    RMP_GetEpXY(m.P(), &copy);
    copy = nose;
    RMP_GetNpXY(m.P(), &copy);
    {
        TestHei h;
        h.Add(0, 0, 0, 0);
        RMP_SetHei(m.P(), g.Val(-20, 20), &h.blk);
        EXPECT_EQ(h.blk.NN, 1);
        FuzzHei fh;
        fh.Make(g, lo, hi);
        double line[3] = {g.Val(-1000, 1000), g.Val(-1000, 1000), g.Val(-7, 7)}, s = 0;
        FuzzRange r;
        r.Make(g, lo, hi);
        // The offset line is not part of before, which holds just the main line, so it gets its
        // own image.
        const Bytes hb = fh.Image();
        RMP_SyuLine(m.P(), fh.P(), r.P(), line, &s);
        EXPECT_EQ(hb, fh.Image());
        double point[6] = {g.Val(-1000, 1000), g.Val(-1000, 1000), 0, 0, 0, g.Val(-20, 20)}, sh = 0;
        orvShift(m.P(), g.Int(-2, m.Rows() + 2), point, &sh);
    }
    {
        Fix f;
        f.Room(kRampFixRows);
        OutSyu ramp(kRampSyuRows, g.Val(-100, 100));
        copy = nose;
        std::int32_t err = 0;
        orvNose(&copy, m.P(), &f.fix, &ramp.syu, &err);
        EXPECT_LE(f.fix.nn, kRampFixRows);
        EXPECT_LE(ramp.syu.nn, kRampSyuRows);
    }
    EXPECT_EQ(before, m.Image()) << "the main line was written";
}

TEST(SorvanRobustness, RampExportsSurviveRandomNoses) {
    Gen g(4242u);
    for (int i = 0; i < 1500; ++i)
        NoseRound(g, i);
}

TEST(SorvanRobustness, SolverExportsRefuseEachNullPointer) {
    Kat k;
    k.Add(0, 0, 0, 50, 0, 0);
    k.Add(300, 0, 300, 40, 50, 0);
    Fix f;
    f.Room(16);
    TestAlignment a;
    a.Build({0, 0, 0.2}, 0, {Straight(40), Arc(200, 30), Straight(20)});
    OutSyu out(32);
    TTeskNOSE nose;
    std::memset(&nose, 0, sizeof nose);
    TIpdPoint ips[2] = {{0, 0, 0, 0}, {100, 0, 0, 0}};
    TIpdInput in{3, 2, ips, 0, nullptr};
    std::int32_t err = 0, cnt = 0;
    double xc, yc, r, pt[6] = {10, 10, 0, 0, 0, 1}, sh, line[3] = {10, -10, 1.5};
    TestHei h;
    h.Add(0, 0, 0, 0);
    // Five rounds for the five pointers of orvNose; calls with fewer slots run with nothing
    // dropped in the later rounds.
    for (int drop = 0; drop < 5; ++drop) {
        SCOPED_TRACE(drop);
        auto N = [&](int k2, auto* p) -> decltype(p) { return k2 == drop ? nullptr : p; };
        std::int32_t rc1 = orvSyu1(2, N(0, &k.kat), N(1, &out.syu), N(2, &err));
        std::int32_t rc2 = orvSyu2(2, N(0, &k.kat), N(1, &out.syu), N(2, &err));
        // Round 2 drops the error output, and no result is demanded for that; a missing input or
        // output record must give a nonzero code.
        if (drop < 2) {
            EXPECT_NE(rc1, 0);
            EXPECT_NE(rc2, 0);
        }
        orvArcCenter3(2, 0, 0, 10, 10, 20, 0, N(0, &xc), N(1, &yc), N(2, &r));
        orvSyu4(2, N(0, &f.fix), N(1, &out.syu), N(2, &err));
        GetLastFixIndexTable(N(0, &cnt), (std::int32_t**)nullptr);
        orvSyu(2, 3, N(0, &in), N(1, &out.syu), N(2, &err));
        orvIPtoFix(2, N(0, &in), N(1, &f.fix), N(2, &err));
        orvSyu3(2, N(0, &in), N(1, &out.syu), N(2, &err));
        Kat room; // Syu->nn rows
        room.rows.resize(a.rows.size());
        room.kat.data = room.rows.data();
        orvCvToKAT(N(0, &a.syu), N(1, &room.kat));
        orvCvToFIX(N(0, &a.syu), N(1, &f.fix));
        orvRmToFIX(0, N(0, &a.syu), N(1, &f.fix));
        orvNoseXY(N(0, &a.syu), N(1, &nose));
        RMP_GetBpXY(N(0, &a.syu), N(1, &nose));
        RMP_GetEpXY(N(0, &a.syu), N(1, &nose));
        RMP_GetNpXY(N(0, &a.syu), N(1, &nose));
        RMP_SetHei(N(0, &a.syu), 1, N(1, &h.blk));
        RMP_SyuLine(N(0, &a.syu), N(1, &h.blk), (double*)nullptr, N(2, line), N(3, &sh));
        orvShift(N(0, &a.syu), 1, N(1, pt), N(2, &sh));
        std::int32_t rcn = orvNose(N(0, &nose), N(1, &a.syu), N(2, &f.fix), N(3, &out.syu), N(4, &err));
        // Slots 0 to 3 are records orvNose cannot do without; slot 4 is the error output, whose
        // absence is left open here.
        if (drop < 4) {
            EXPECT_NE(rcn, 0);
        }
        // The calls above may leave a count or other rows in f, so the next round starts again
        // from 16 rows and an nn of zero.
        f.Room(16);
        f.fix.nn = 0;
    }
    // With null rows and a positive count the reversals have to return without touching memory; a
    // real alignment is then reversed after them.
    orvSyuRev(nullptr);
    orvKatRev(3, nullptr);
    orvFixRev(3, nullptr);
    orvSyuRev(&a.syu);
}

} // namespace
} // namespace kel::testing
