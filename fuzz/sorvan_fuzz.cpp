// Sorvan's exports (alignment/Sorvan.h) over alignment records taken from
// the input as they lie in the design data files: raw main-point rows, a raw
// offset-line block and the query values. Properties: every call returns a
// code; output arrays are heap blocks of exactly the room the header states,
// so a write past them is caught; counts never exceed that room; the
// caller's records are byte for byte unchanged; every call returns within
// the fuzzer's time limit.
#include "alignment/Sorvan.h"
#include "fuzz/FuzzSupport.h"

#include <cmath>
#include <memory>

// The seeds' alignments and the cross-section records: the tests' record
// builders (they link the pointers; every value comes from the input).
#include "alignment/tests/OfkTestSupport.h"
#include "alignment/tests/SorvanTestSupport.h"

namespace {

using namespace kel;

constexpr int kMaxRows = 8;
constexpr int kMaxItems = 4;
constexpr int kMaxPoints = 6;
constexpr int kMaxShifts = 3;

template <class T> void RawRecords(fuzz::Input& in, std::vector<T>& out, int max) {
    out.resize(static_cast<std::size_t>(in.Byte() % (max + 1)));
    for (auto& r : out)
        std::memcpy(&r, in.Raw(sizeof r).append(sizeof r, '\0').data(), sizeof r);
}

struct Records {
    TTeskSYU syu;
    std::vector<TTeskSYU_DATA> rows;
    TTeskHEI_BLOCK hei;
    std::vector<TTeskHEI_DATA> items;
    bool withBlock = false;
    TTeskJSF_BLOCK jsf;
    std::vector<TTeskJSF_DATA> points;
    std::vector<TTeskJSF_SHIFT> shifts;

    std::vector<std::uint8_t> Image() const {
        std::vector<std::uint8_t> v;
        auto add = [&](const void* p, std::size_t n) {
            const auto* b = static_cast<const std::uint8_t*>(p);
            v.insert(v.end(), b, b + n);
        };
        add(&syu, sizeof syu);
        add(rows.data(), rows.size() * sizeof(TTeskSYU_DATA));
        add(&hei, sizeof hei);
        add(items.data(), items.size() * sizeof(TTeskHEI_DATA));
        add(&jsf, sizeof jsf);
        add(points.data(), points.size() * sizeof(TTeskJSF_DATA));
        add(shifts.data(), shifts.size() * sizeof(TTeskJSF_SHIFT));
        return v;
    }
    // Rows the record claims and really has.
    int Rows() const { return syu.nn > 0 && syu.data ? syu.nn : 0; }
    int Items() const { return withBlock && hei.NN > 0 && hei.DATA ? hei.NN : 0; }
    TTeskHEI_BLOCK* Block() { return withBlock ? &hei : nullptr; }
    // Offset pieces of a walk, as the header counts them.
    int Pieces() const { return std::max(0, Rows() - 1) + Items(); }
};

// A heap array of exactly the stated room: n doubles, at least one.
struct Out {
    std::unique_ptr<double[]> p;
    explicit Out(int n) : p(new double[static_cast<std::size_t>(std::max(n, 1))]()) {}
    double* P() { return p.get(); }
};

void Parse(fuzz::Input& in, Records& r, std::uint8_t flags) {
    std::memset(&r.syu, 0, sizeof r.syu);
    std::memset(&r.hei, 0, sizeof r.hei);
    const int n = in.Byte() % (kMaxRows + 1);
    r.rows.resize(static_cast<std::size_t>(n));
    for (auto& row : r.rows)
        std::memcpy(&row, in.Raw(sizeof row).append(sizeof row, '\0').data(), sizeof row);
    r.syu.curve = in.Take<std::int32_t>();
    r.syu.ssta = in.Take<double>();
    r.syu.esta = in.Take<double>();
    // The claimed count: the rows there are, or fewer (never more: the
    // caller's array would be read past, which is the caller's fault).
    const int claim = in.Byte();
    r.syu.nn = (flags & 0x10) ? std::min(n, claim % (kMaxRows + 1)) - (claim & 0x80 ? 1000 : 0) : n;
    r.syu.data = r.rows.empty() ? nullptr : r.rows.data();
    r.withBlock = flags & 1;
    RawRecords(in, r.items, kMaxItems);
    const int m = static_cast<int>(r.items.size());
    r.hei.Flg = in.Take<std::int32_t>();
    r.hei.Ssta = in.Take<double>();
    r.hei.Esta = in.Take<double>();
    r.hei.NN = m;
    r.hei.DATA = r.items.empty() ? nullptr : r.items.data();
}

// The profile, read after the query values.
void ParseProfile(fuzz::Input& in, Records& r) {
    std::memset(&r.jsf, 0, sizeof r.jsf);
    RawRecords(in, r.points, kMaxPoints);
    RawRecords(in, r.shifts, kMaxShifts);
    r.jsf.flg = in.Take<std::int32_t>();
    r.jsf.ssta = in.Take<double>();
    r.jsf.esta = in.Take<double>();
    r.jsf.vflg = in.Take<std::int32_t>();
    r.jsf.nn = static_cast<std::int32_t>(r.points.size());
    r.jsf.Data = r.points.empty() ? nullptr : r.points.data();
    r.jsf.snn = static_cast<std::int32_t>(r.shifts.size());
    r.jsf.SHIFT = r.shifts.empty() ? nullptr : r.shifts.data();
}

// Cross-section widths: areas with their component masters and rows, every
// value from the input, every array exactly as long as its rows.
struct Section {
    testing::TestOfk o;
    int maxComp = 0;
    std::vector<int> fkRows, sfdRows;

    void Parse(fuzz::Input& in) {
        static const std::int32_t kinds[] = {AWRTP_CT, AWRTP_SY, AWRTP_RS, AWRTP_SF, AWRTP_CS, AWRTP_RO,
                                             AWRTP_EV, AWRTP_HG, AWRTP_OH, 0,        -1,       999};
        const int areas = in.Byte() % 4;
        for (int a = 0; a < areas; ++a) {
            std::vector<std::int32_t> side[2];
            for (auto& v : side) {
                const int n = in.Byte() % 5;
                for (int c = 0; c < n; ++c)
                    v.push_back(kinds[in.Byte() % std::size(kinds)]);
                maxComp = std::max(maxComp, n);
            }
            const std::size_t nl = side[0].size(), nr = side[1].size();
            const int i = o.AddArea(in.Take<double>(), side[0], side[1]);
            auto values = [&](std::size_t n) {
                std::vector<double> w(n);
                for (auto& x : w)
                    x = in.Take<float>();
                return w;
            };
            const int rows = in.Byte() % 4;
            for (int r = 0; r < rows; ++r) {
                const double sta = in.Take<double>(), shift = in.Take<float>();
                o.AddWidthRow(i, sta, shift, values(nl), values(nr));
            }
            fkRows.push_back(rows);
            const int srows = in.Byte() % 3;
            for (int r = 0; r < srows; ++r) {
                const double sta = in.Take<double>();
                o.AddSlopeRow(i, sta, values(nl), values(nr));
            }
            const int frows = in.Byte() % 3;
            sfdRows.push_back(frows);
            for (int r = 0; r < frows; ++r) {
                const auto v = values(5);
                o.AddSurfaceRow(i, v[0], v[1], v[2], v[3], v[4]);
            }
            o.SetSteps(i, 0, values(nl));
            o.SetSteps(i, 1, values(nr));
            const std::int32_t mode = in.Take<std::int32_t>();
            const std::string ph = in.Raw(17).append(17, '\0');
            o.SetPh(i, mode, ph.data(), 17);
            o.areas[static_cast<std::size_t>(i)].PH.Mode[1] = in.Take<std::int32_t>();
            if (in.Byte() == 0xFF)
                o.DropMaster(i);
        }
        for (testing::TestArea& t : o.store)
            for (auto* v : {&t.fkSta, &t.shift, &t.fkL, &t.fkR, &t.slpSta, &t.slpL, &t.slpR, &t.sfdSta,
                            &t.width, &t.height, &t.side[0].mh, &t.side[1].mh})
                v->shrink_to_fit();
        o.Block();
    }
    int Areas() const { return o.blk.AREA && o.blk.nn > 0 ? o.blk.nn : 0; }
    // Room of an offset or slope array: the most components of any side, at least 1.
    int Room() const { return std::max(1, maxComp); }
    std::vector<std::uint8_t> Image() const {
        std::vector<std::uint8_t> v;
        auto add = [&](const void* p, std::size_t n) {
            const auto* b = static_cast<const std::uint8_t*>(p);
            v.insert(v.end(), b, b + n);
        };
        add(&o.blk, sizeof o.blk);
        add(o.areas.data(), o.areas.size() * sizeof(TTeskOFK_AREA));
        for (const testing::TestArea& t : o.store) {
            add(&t.mst, sizeof t.mst);
            for (auto* d : {&t.fkSta, &t.shift, &t.fkL, &t.fkR, &t.slpSta, &t.slpL, &t.slpR, &t.sfdSta,
                            &t.width, &t.height, &t.side[0].mh, &t.side[1].mh})
                add(d->data(), d->size() * sizeof(double));
            for (const auto& s : t.side)
                add(s.kinds.data(), s.kinds.size() * sizeof(std::int32_t));
        }
        return v;
    }
};

void CrossSections(Records& r, Section& sec, fuzz::Input& in, double sta) {
    const std::vector<std::uint8_t> before = sec.Image();
    TTeskOFK_BLOCK* ofk = &sec.o.blk;
    const int room = sec.Room();
    const std::int32_t side = in.Take<std::int8_t>() % 3;
    const std::int32_t mode = in.Take<std::int8_t>() % 4;
    const std::int32_t index = in.Take<std::int8_t>() % 8;
    const double offset = in.Take<float>();
    double one = 0;
    {
        Out res(6);
        orvSyuXYD4(&r.syu, ofk, sta, res.P());
    }
    orvOfk_shift(ofk, sta, &one);
    orvOfk_f(side, ofk, sta, Out(room).P());
    orvOfk_f_shift(mode, ofk, sta, Out(room).P());
    orvOfk_f_line(mode, index, ofk, sta, &one);
    orvOfk_f_type(mode, in.Byte() % 2 ? AWRTP_SF : in.Take<std::int8_t>(), ofk, sta, &one);
    orvOfk_k(side, ofk, sta, Out(room).P());
    orvOfk_ph(side, ofk, sta, &one);
    if (sec.Areas() > 0) {
        TTeskOFK_AREA* area = &sec.o.areas[in.Byte() % static_cast<std::size_t>(sec.Areas())];
        orvArea_shift(area, sta, &one);
        orvArea_f(side, area, sta, Out(room).P());
        orvArea_k(side, area, sta, Out(room).P());
        double w = 0, h = 0;
        orvArea_sf(side, area, sta, &w, &h);
        orvArea_ph(side, area, sta, &one);
        orvArea_h(&r.syu, &r.jsf, area, sta, offset, Out(2).P());
    }
    orvOfk_h(&r.syu, &r.jsf, ofk, sta, offset, Out(2).P());
    orvOfk_h2(&r.syu, &r.jsf, ofk, sta, offset, Out(2).P());
    const std::int32_t brk = in.Take<std::int8_t>();
    orvOfk_hh(&r.syu, &r.jsf, ofk, sta, brk, Out(2).P());
    orvOfk_hh2(&r.syu, &r.jsf, ofk, sta, brk, Out(2).P());
    {
        const int ai = static_cast<int>(in.Take<std::int8_t>()) % (sec.Areas() + 2);
        int items = 1;
        if (ai >= 0 && ai < sec.Areas())
            items = sec.fkRows[static_cast<std::size_t>(ai)] + sec.sfdRows[static_cast<std::size_t>(ai)] + 1;
        std::unique_ptr<TTeskHEI_DATA[]> data(new TTeskHEI_DATA[static_cast<std::size_t>(items)]());
        TTeskHEI_BLOCK out;
        std::memset(&out, 0, sizeof out);
        out.DATA = data.get();
        if (orvOfkToHei(&r.syu, ofk, ai, in.Take<std::int8_t>() % 6, in.Take<std::int8_t>() % 4, &out) == 0)
            KEL_FUZZ_CHECK(out.NN >= 0 && out.NN <= items);
    }
    KEL_FUZZ_CHECK(sec.Image() == before);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    const std::uint8_t flags = in.Byte();
    Records r;
    Parse(in, r, flags);
    double q[12];
    for (double& v : q)
        v = in.Take<double>();
    const std::int32_t mode = in.Take<std::int8_t>() % 3;
    const std::int32_t index = in.Take<std::int8_t>();
    double range[2] = {q[10], q[11]};
    double* rangeP = (flags & 2) ? range : nullptr;
    ParseProfile(in, r);
    const std::vector<std::uint8_t> before = r.Image();

    TTeskXYD xyd;
    orvSyuXYD1(&r.syu, r.Block(), q[0], &xyd);
    orvSyuXYD2(&r.syu, q[0], q[1], q[2], &xyd);
    TSENKEId e;
    orvSyuToSen(&r.syu, index, &e);
    {
        double grade = 0, height = 0, gradient = 0;
        orvSyuXYD3(&r.syu, &r.jsf, q[0], &grade, &height, &gradient);
        orvSyuXYD3_Plot(&r.syu, &r.jsf, q[0], &grade, &height, &gradient);
    }

    const int pieces = r.Pieces();
    std::int32_t count = -1;
    {
        double line[3] = {q[3], q[4], q[5]};
        Out st(6 * pieces);
        if (orvSyuLine(&r.syu, r.Block(), rangeP, line, &count, st.P()) == 0)
            KEL_FUZZ_CHECK(count >= 0 && count <= 6 * std::max(pieces, 1));
        double circle[3] = {q[3], q[4], q[6]};
        Out st2(6 * pieces);
        count = -1;
        if (orvSyuArc(&r.syu, r.Block(), rangeP, circle, &count, st2.P()) == 0)
            KEL_FUZZ_CHECK(count >= 0 && count <= 6 * std::max(pieces, 1));
    }
    {
        // The alignment against itself.
        const int room = 6 * pieces * pieces;
        Out sa(room), sb(room);
        count = -1;
        if (orvInter(&r.syu, r.Block(), rangeP, &r.syu, r.Block(), rangeP, &count, sa.P(), sb.P()) == 0)
            KEL_FUZZ_CHECK(count >= 0 && count <= std::max(room, 1));
    }
    {
        double pt[2] = {q[7], q[8]};
        Out s1(2 * pieces), s2(2 * pieces), s3(pieces);
        count = -1;
        if (orvGeo1(mode, &r.syu, r.Block(), rangeP, pt, &count, s1.P()) == 0)
            KEL_FUZZ_CHECK(count >= 0 && count <= 2 * std::max(pieces, 1));
        count = -1;
        if (orvGeo2(mode, &r.syu, r.Block(), rangeP, pt, &count, s2.P()) == 0)
            KEL_FUZZ_CHECK(count >= 0 && count <= 2 * std::max(pieces, 1));
        count = -1;
        if (orvGeo3(mode, &r.syu, r.Block(), rangeP, q[9], &count, s3.P()) == 0)
            KEL_FUZZ_CHECK(count >= 0 && count <= std::max(pieces, 1));
        {
            double sa = 0, sb = 0, d = 0;
            orvGeo4(mode, &r.syu, r.Block(), rangeP, &r.syu, r.Block(), rangeP, &sa, &sb, &d);
        }
        double point48[6] = {pt[0], pt[1], 0, 0, 0, 0};
        orvGeo1x(&r.syu, rangeP, point48, &xyd);
    }
    {
        double len = 0, sta = 0;
        orvKfkHei(&r.syu, r.Block(), q[0], &len);
        orvKfkSyu(&r.syu, r.Block(), (flags & 4) ? len : q[1], &sta);
    }
    {
        std::vector<TTeskIPL2_DATA> ipRows(static_cast<std::size_t>(std::max(1, r.Rows())));
        TTeskIPL2 ipl;
        std::memset(&ipl, 0, sizeof ipl);
        ipl.DATA = ipRows.data();
        if (orvSyuToIPL2(&r.syu, &ipl) == 0)
            KEL_FUZZ_CHECK(ipl.ipnn >= 0 && ipl.ipnn <= std::max(r.Rows(), 1));
    }
    KEL_FUZZ_CHECK(r.Image() == before);
    Section sec;
    sec.Parse(in);
    CrossSections(r, sec, in, q[0]);
    KEL_FUZZ_CHECK(r.Image() == before);
    return 0;
}

namespace kel::fuzz {

void Seeds(std::vector<std::string>& out) {
    using namespace kel::testing;
    const std::vector<std::vector<Elem>> shapes = {
        {Straight(100)},
        {Straight(50), Arc(200, 60), Straight(40)},
        {Straight(30), Clothoid(60, 0, 150), Arc(150, 40), Clothoid(60, 150, 0), Straight(30)},
        {Arc(-80, 30), Arc(120, 30)},
        {},
    };
    std::uint8_t flags[] = {0x00, 0x01, 0x03, 0x13};
    int k = 0;
    for (const auto& es : shapes) {
        TestAlignment t;
        t.Build({100, 200, 0.3}, 1000, es);
        const double lo = t.syu.ssta, hi = t.syu.esta;
        TestHei h;
        h.Add(lo, 3.5, (lo + hi) / 2, 3.5);
        h.Add((lo + hi) / 2, 3.5, hi, 5);
        for (std::uint8_t f : flags) {
            SeedWriter w;
            w.Byte(f).Byte(static_cast<std::uint8_t>(t.rows.size()));
            for (const auto& row : t.rows)
                w.Put(row);
            w.Put(t.syu.curve)
                .Put(t.syu.ssta)
                .Put(t.syu.esta)
                .Byte(static_cast<std::uint8_t>(t.rows.size() - (k % 2)));
            w.Byte(static_cast<std::uint8_t>(h.items.size()));
            for (const auto& it : h.items)
                w.Put(it);
            w.Put<std::int32_t>(1).Put(lo).Put(hi);
            const TTeskSYU_DATA& r0 = t.rows.front();
            for (double v : {(lo + hi) / 2, 4.0, 0.5, r0.x1 + 10, r0.y1 - 10, 1.2, 25.0, r0.x1 + 5, r0.y1 + 5,
                             0.7, lo, hi})
                w.Put(v);
            w.Put<std::int8_t>(static_cast<std::int8_t>(k % 3)).Put<std::int8_t>(1);
            // A profile: three points with a vertical curve and one shift.
            w.Byte(3);
            const double mid = (lo + hi) / 2;
            for (const TTeskJSF_DATA& p :
                 {TTeskJSF_DATA{lo, 10, 0, 0, 0, 0}, TTeskJSF_DATA{mid, 12, 40, 1500, 0, 0},
                  TTeskJSF_DATA{hi, 11, 0, 0, 0, 0}})
                w.Put(p);
            w.Byte(1).Put(TTeskJSF_SHIFT{mid, 0.25});
            w.Put<std::int32_t>(k % 2).Put(lo).Put(hi).Put<std::int32_t>(2);
            // One width area: lane and shoulder on each side, two width
            // rows, a slope row, a surface row.
            w.Byte(1).Byte(2).Byte(1).Byte(5).Byte(2).Byte(1).Byte(5).Put(lo).Byte(2);
            for (double s : {lo, hi})
                w.Put(s).Put<float>(0.25f).Put<float>(3.5f).Put<float>(0.75f).Put<float>(3.5f).Put<float>(
                    1.25f);
            w.Byte(1).Put(mid).Put<float>(-0.02f).Put<float>(-0.04f).Put<float>(-0.02f).Put<float>(-0.04f);
            w.Byte(1)
                .Put<float>(static_cast<float>(mid))
                .Put<float>(1)
                .Put<float>(1)
                .Put<float>(0.1f)
                .Put<float>(0.1f);
            w.Put<float>(0).Put<float>(0.1f).Put<float>(0).Put<float>(0.1f);
            w.Put<std::int32_t>(k % 4).Raw(std::string(17, '\0')).Put<std::int32_t>(k % 4).Byte(0);
            w.Put<std::int8_t>(static_cast<std::int8_t>(k % 2))
                .Put<std::int8_t>(1)
                .Put<std::int8_t>(1)
                .Put<float>(2.5f);
            w.Byte(1).Byte(0).Put<std::int8_t>(2).Put<std::int8_t>(0).Put<std::int8_t>(1).Put<std::int8_t>(1);
            out.push_back(w.Str());
            ++k;
        }
    }
}

} // namespace kel::fuzz
