/*
 * Loads, saves and edits a list of vehicles and works out from a vehicle's force and resistance
 * how its speed changes along a grade. Everything rests on one quadratic per gear: CoefOf gives
 * its coefficients, STorukuV solves it for the balance speed, and GearSpan integrates it to a
 * distance. GetSpeedTrend picks the gear and direction, SupDown turns that into one step ending at
 * a gear limit or a settled speed, and SKyori2 and SKoubaiZU chain such steps. The master class
 * keeps the records in a vector and falls back to a built-in table when its file is missing or
 * unreadable.
 */
#include "engine/roaddata/AjtMst.h"

#include "core/base/FileCache.h"
#include "engine/roaddata/internal/MasterFields.h"
#include "engine/roaddata/internal/RoadDataCommon.h"
#include "platform/win/FileSystem.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace kel {

using roaddata::CheckCount;
using roaddata::FieldText;
using roaddata::StoreAnsiField;

namespace {

const char* const kDefaultTitle = "**登坂車線・車両マスタ**";

// The same parabola in two forms: top - curv * (x - c)^2 and a2 * x^2 + a1 * x + a0, with x the
// speed divided by the gear's top speed. SToruku uses the first form and CoefOf the second, so a
// change to one must be carried into the other.
struct TorqueCurve {
    double c, a2, a1, a0, top, curv;
};
TorqueCurve CurveOf(int32_t tkeisan) {
    // Check of the expanded form: a1 = 2 * 1.3 * 0.6 = 1.56 and a0 = 1.2 - 1.3 * 0.36 = 0.732.
    if (tkeisan == 0)
        return {0.6, -1.3, 1.56, 0.732, 1.2, 1.3};
    return {0.7, -1.1, 1.54, 0.561, 1.1, 1.1};
}

bool ValidGear(int32_t k) {
    return k >= 0 && k < 6;
}

// The coefficients with which force minus resistance in gear k on grade i
// is h (v^2 + m v + l).
struct GearCoef {
    // h is the factor of v^2, divided out of the other two. It is negative for ordinary data,
    // because a2 is negative and the air resistance is subtracted, so the force exceeds the
    // resistance between the two roots.
    double h, m, l;
};
// Divides by the gear's top speed and by W, so the caller must have ruled out a gear without top
// speed.
GearCoef CoefOf(const TTeskAJTMST_DATA& d, int32_t k, double i) {
    const TorqueCurve c = CurveOf(d.tkeisan);
    const double vg = d.GIA[k];
    const double F = 270.0 / vg * d.eta[k] * d.PS;
    GearCoef g{};
    g.h = F * c.a2 / (vg * vg) - d.lamuda * d.S / d.W;
    g.m = F * c.a1 / vg / g.h;
    g.l = (F * c.a0 - (1000.0 * d.Mu + 10.0 * i)) / g.h;
    return g;
}

// Looks at all six entries because a vehicle with fewer gears has zeros at the end, so the last
// entry need not be the highest.
double MaxGear(const TTeskAJTMST_DATA& d) {
    double m = d.GIA[0];
    for (int j = 1; j < 6; ++j)
        m = std::max(m, double(d.GIA[j]));
    return m;
}

// The distance in one gear as the closed form of (1000 / 120.5) times the
// integral of v dv / (force minus resistance), with the gear's bounds.
struct GearSpan {
    bool valid = false;
    bool hasLower = false;
    double top = 0, lower = 0;
    GearCoef g{};
    double D = 0, t = 0;

    // The antiderivative without its constant factor: ln|Q| - m times the integral of 1 / Q, where
    // the sign of D selects the arctangent, logarithm or reciprocal form. Only differences of two
    // values have a meaning.
    double L(double u) const {
        const double Q = std::fabs(u * u + g.m * u + g.l);
        // Q is zero at a balance speed, where the logarithm has no value and its term is left out.
        double r = Q > 0 ? std::log(Q) : 0.0;
        const double w = u + g.m / 2.0;
        if (D > 0) {
            r -= (g.m / t) * std::atan2(w, t);
        } else if (D < 0) {
            const double R = std::fabs((w - t) / (w + t));
            if (R > 0)
                r -= (g.m / (2.0 * t)) * std::log(R);
        } else {
            r -= g.m * (-1.0 / w);
        }
        return r;
    }
    bool Outside(double v) const { return !valid || v > top; }
    double Clamp(double v) const { return hasLower ? std::max(v, lower) : v; }
    // The integral of v / Q is half of what L returns, so the 120.5 of the formula appears doubled
    // as 241.
    double Scale() const { return 1000.0 / (241.0 * g.h); }
};

// Returns an invalid span before CoefOf could divide by a zero top speed. The lower bound of a
// gear is the top speed of the one below; the lowest gear has none, so its speeds are not clamped.
GearSpan SpanOf(const TTeskAJTMST_DATA& d, int32_t k, double i) {
    GearSpan s;
    if (!ValidGear(k) || d.GIA[k] == 0)
        return s;
    s.valid = true;
    s.top = d.GIA[k];
    s.hasLower = k >= 1;
    s.lower = k >= 1 ? double(d.GIA[k - 1]) : 0.0;
    s.g = CoefOf(d, k, i);
    s.D = s.g.l - s.g.m * s.g.m / 4.0;
    s.t = std::sqrt(std::fabs(s.D));
    return s;
}

} // namespace

// --- the record ---

void TTeskAJTMST_DATA::LoadFromStream(TStream& St) {
    // Packed fields are read through locals (no reference to a misaligned member).
    auto rd = [&St] {
        double v = 0;
        ReadValue(St, v);
        return v;
    };
    // Filled completely before it replaces the record, so a read that throws leaves the old values
    // in place. The fields add up to 20 + 17 * 8 + 4 = 160 bytes.
    TTeskAJTMST_DATA r;
    St.ReadBuffer(r.name, 20);
    r.PS = rd();
    for (int j = 0; j < 6; ++j)
        r.GIA[j] = rd();
    for (int j = 0; j < 6; ++j)
        r.eta[j] = rd();
    r.lamuda = rd();
    r.S = rd();
    r.Mu = rd();
    r.W = rd();
    int32_t t = 0;
    ReadValue(St, t);
    r.tkeisan = t;
    *this = r;
}

// The field order must stay the same as in LoadFromStream; GetEqualIndex also compares records
// through these bytes.
void TTeskAJTMST_DATA::SaveToStream(TStream& St) const {
    St.WriteBuffer(name, 20);
    WriteValue(St, PS);
    for (int j = 0; j < 6; ++j)
        WriteValue(St, double(GIA[j]));
    for (int j = 0; j < 6; ++j)
        WriteValue(St, double(eta[j]));
    WriteValue(St, double(lamuda));
    WriteValue(St, double(S));
    WriteValue(St, double(Mu));
    WriteValue(St, double(W));
    WriteValue(St, int32_t(tkeisan));
}

// The force peaks at the fraction c of the gear's top speed. With PS 11, efficiency 0.9, top speed
// 12 and curve 0, F is 222.75 and the peak at 7.2 km/h is 222.75 * 1.2 = 267.3.
double TTeskAJTMST_DATA::SToruku(int32_t k, double v) const {
    if (!ValidGear(k) || GIA[k] == 0 || eta[k] == 0 || PS == 0)
        return 0;
    const TorqueCurve c = CurveOf(tkeisan);
    const double F = 270.0 / GIA[k] * eta[k] * PS;
    const double x = v / GIA[k] - c.c;
    return F * (c.top - c.curv * x * x);
}

// Rolling, grade and air parts added up. Mu 0.01, grade 5, lamuda 0.0043, S 7.2, W 36 and 50 km/h
// give 10 + 50 + 2.15 = 62.15. A zero in one of the four vehicle values makes the whole result 0,
// which also keeps W from dividing by zero.
double TTeskAJTMST_DATA::STeikou(double i, double v) const {
    if (W == 0 || Mu == 0 || lamuda == 0 || S == 0)
        return 0;
    return 1000.0 * Mu + 10.0 * i + lamuda * S * v * v / W;
}

double TTeskAJTMST_DATA::STorukuV(int32_t k, double i) const {
    if (!ValidGear(k))
        return 0;
    const double lower = k >= 1 ? double(GIA[k - 1]) : 0.0;
    if (GIA[k] == 0)
        return lower;
    const GearCoef g = CoefOf(*this, k, i);
    const double D = g.m * g.m - 4.0 * g.l;
    if (!(D >= 0)) // also NaN coefficients of incomplete data
        return lower;
    // The larger root is the stable one: with h negative the vehicle gains speed just below it and
    // loses speed just above it.
    double v = (-g.m + std::sqrt(D)) / 2.0;
    if (v > GIA[k])
        v = GIA[k];
    // The limits are returned as the exact GIA values, which GetSpeedTrend and SupDown rely on
    // when they compare with ==.
    if (lower > v)
        v = lower;
    return v;
}

// k is an output and may name the next higher gear. A speed equal to a gear's top speed is a shift
// point and is judged in both gears; another speed belongs to the first gear that reaches it.
int32_t TTeskAJTMST_DATA::GetSpeedTrend(double i, double v, int32_t& k) const {
    const double vmax = MaxGear(*this);
    if (v > vmax)
        v = vmax;
    k = -1;
    for (int j = 0; j < 6; ++j)
        if (GIA[j] != 0 && GIA[j] == v)
            k = j;
    if (k >= 0) {
        const double d = SToruku(k, v) - STeikou(i, v);
        if (GIA[k] == vmax)
            return d >= 0 ? 0 : -1;
        // Too little force at the top of this gear: the vehicle slows down within it.
        if (d < 0)
            return -1;
        if (k + 1 > 5)
            return 0;
        // The higher gear is taken only if it can hold the speed too. Otherwise the vehicle stays
        // at the shift point, which keeps the step loops from swinging between two gears.
        const double d2 = SToruku(k + 1, v) - STeikou(i, v);
        if (d2 < 0)
            return 0;
        k = k + 1;
        return 1;
    }
    k = 0;
    for (int j = 0; j < 6; ++j)
        if (GIA[j] >= v) {
            k = j;
            break;
        }
    double d = SToruku(k, v) - STeikou(i, v);
    // The balance speed from STorukuV carries rounding errors; without this tolerance a settled
    // vehicle would still show a trend.
    if (std::fabs(d) < 1e-6)
        d = 0;
    return d > 0 ? 1 : d < 0 ? -1 : 0;
}

// The result tells whether another step follows, so 0 can come with a vnext different from v: the
// vehicle changes speed in this step and then settles.
int32_t TTeskAJTMST_DATA::SupDown(double i, double v, int32_t& k, double& vnext, double& s) const {
    int32_t r = GetSpeedTrend(i, v, k);
    vnext = v;
    if (r != 0) {
        vnext = STorukuV(k, i);
        int32_t dummy = 0;
        if (r == 1) {
            // Acceleration goes on only if the step ended at the gear's top speed and the next
            // gear still pulls. The dummy keeps k at the gear of this step, which SKyori needs
            // below.
            if (!(vnext == GIA[k] && GetSpeedTrend(i, vnext, dummy) == 1))
                r = 0;
        } else {
            if (!(k > 0 && vnext == GIA[k - 1] && GetSpeedTrend(i, vnext, dummy) == -1))
                r = 0;
        }
    }
    s = SKyori(k, i, v, vnext);
    return r;
}

// A speed above the gear's top gives 0. Speeds below the gear's range are raised to its lower
// bound, so just the part driven in this gear counts.
double TTeskAJTMST_DATA::SKyori(int32_t k, double i, double va, double vb) const {
    const GearSpan sp = SpanOf(*this, k, i);
    if (sp.Outside(va) || sp.Outside(vb))
        return 0;
    return (sp.L(sp.Clamp(vb)) - sp.L(sp.Clamp(va))) * sp.Scale();
}

double TTeskAJTMST_DATA::SKyori2(double i, double va, double vb) const {
    if (std::fabs(va - vb) < 1e-6)
        return 0;
    double total = 0, v = va;
    for (int step = 0; step < kSpeedStepLimit; ++step) {
        int32_t k = 0;
        double vnext = 0, s = 0;
        const int32_t r = SupDown(i, v, k, vnext, s);
        // The product is negative when vb lies strictly between va and vnext. From 20 to 30 with a
        // step ending at 33 it is -10 * 3, so just the part up to 30 is added.
        if ((va - vb) * (vnext - vb) < 0) {
            total += SKyori(k, i, v, vb);
            break;
        }
        total += s;
        if (r == 0)
            break;
        v = vnext;
    }
    return total;
}

// Bisection by halving steps from va, which expects the distance to grow towards vb. It works
// downwards too: from 80 to 60 it tries 70, and if that is too far goes back to 80 and tries 75.
double TTeskAJTMST_DATA::FindSpeedAtDistance(int32_t k, double i, double va, double vb, double L) const {
    // SKyori(k, i, va, v) with the gear's coefficients and the start term computed once.
    const GearSpan sp = SpanOf(*this, k, i);
    const bool startOutside = sp.Outside(va);
    const double start = startOutside ? 0.0 : sp.L(sp.Clamp(va));
    auto distance = [&](double v) {
        if (startOutside || sp.Outside(v))
            return 0.0;
        return (sp.L(sp.Clamp(v)) - start) * sp.Scale();
    };
    double step = (vb - va) / 2.0;
    double v = va;
    for (int n = 0; n < kBisectionLimit; ++n) {
        v += step;
        const double s = distance(v);
        if (std::fabs(step) < 1e-6 || std::fabs(s - L) < 1e-6)
            return v;
        if (s > L)
            v -= step;
        step /= 2.0;
    }
    return v;
}

double TTeskAJTMST_DATA::SKoubaiZU(double ve, double i, double L, double vmax, double& d) const {
    d = 0;
    double vnext = ve;
    for (int step = 0; step < kSpeedStepLimit; ++step) {
        int32_t k = 0;
        double s = 0;
        int32_t r = SupDown(i, ve, k, vnext, s);
        // A step past the speed limit is cut there and becomes the last one.
        if (vnext > vmax) {
            r = 0;
            vnext = vmax;
            s = SKyori(k, i, ve, vmax);
        }
        // The section ends within this step, so the end speed is searched for inside it.
        if (s >= L) {
            vnext = FindSpeedAtDistance(k, i, ve, vnext, L);
            if (vnext > vmax) {
                vnext = vmax;
                d += SKyori(k, i, ve, vmax);
            } else {
                d += L;
            }
            break;
        }
        d += s;
        // Once settled the vehicle keeps its speed to the end of the section, so d can be shorter
        // than the section.
        if (r == 0)
            break;
        ve = vnext;
        L -= s;
    }
    if (vnext > vmax)
        vnext = vmax;
    return vnext;
}

// --- the master ---

TAJTMST::TAJTMST(NoLoad) {
    StoreAnsiField(FTitle, sizeof FTitle, kDefaultTitle, 29);
}

TAJTMST::TAJTMST() : TAJTMST(NoLoad{}) {
    LoadFromFile();
}

std::string TAJTMST::Title() const {
    return FieldText(FTitle, sizeof FTitle);
}

std::string TAJTMST::GetAjtMstFile() {
    return GetMasterFolder() + "TeskAJT.MST";
}

int TAJTMST::LoadFromFile(const std::string& FileName) {
    const std::string name = FileName.empty() ? GetAjtMstFile() : FileName;
    if (!win::FileExists(name)) {
        SetDefaultData();
        return 0;
    }
    // The whole file is read into memory first. An error raised there passes on to the caller;
    // only errors while parsing lead to the built-in vehicles.
    TMemoryStream m;
    roaddata::LoadWholeFile(name, m);
    LoadFromStream(m);
    return 1;
}

// The title goes straight into its member, while vehicles and speeds are taken over after the last
// record was read. A failure therefore gives built-in vehicles and speeds, possibly under the
// title just read.
void TAJTMST::LoadFromStream(TStream& St) {
    FData.clear();
    try {
        St.ReadBuffer(FTitle, sizeof FTitle);
        int32_t n = 0;
        ReadValue(St, n);
        ReadReserved(St, 4);
        double v1 = 0, v2 = 0;
        ReadValue(St, v1);
        ReadValue(St, v2);
        // The count comes from the stream and sizes the vector, so it has to be checked first.
        CheckCount(St, n, 160);
        std::vector<TTeskAJTMST_DATA> data(static_cast<size_t>(n));
        for (auto& r : data)
            r.LoadFromStream(St);
        FData = std::move(data);
        Fv1 = v1;
        Fv2 = v2;
    } catch (const EKelError&) {
        SetDefaultData();
    }
}

// A header of 30 + 4 + 4 + 8 + 8 = 54 bytes and then 160 per vehicle: five vehicles take 854
// bytes.
void TAJTMST::SaveToStream(TStream& St) const {
    St.WriteBuffer(FTitle, sizeof FTitle);
    WriteValue(St, int32_t(FData.size()));
    WriteValue(St, int32_t(0));
    WriteValue(St, Fv1);
    WriteValue(St, Fv2);
    for (const auto& r : FData)
        r.SaveToStream(St);
}

int TAJTMST::SaveToFile(const std::string& FileName) const {
    return roaddata::SaveBuiltImage(FileName.empty() ? GetAjtMstFile() : FileName,
                                    [this](TStream& m) { SaveToStream(m); })
               ? 1
               : 0;
}

// Compares complete images, title and speeds included. A missing file counts as the built-in
// vehicles, and an exception counts as a difference.
bool TAJTMST::NeedSave(const std::string& FileName) const {
    try {
        TAJTMST other(NoLoad{});
        other.LoadFromFile(FileName.empty() ? GetAjtMstFile() : FileName);
        TMemoryStream a, b;
        SaveToStream(a);
        other.SaveToStream(b);
        return a.Bytes() != b.Bytes();
    } catch (...) {
        return true;
    }
}

void TAJTMST::SetNn(int32_t n) {
    if (n < 0)
        n = 0;
    FData.resize(size_t(n), TTeskAJTMST_DATA{});
}

// The pointer leads into the vector, so adding, deleting, resizing or loading can invalidate it.
TTeskAJTMST_DATA* TAJTMST::GetData(int32_t Index) {
    if (FData.empty())
        return nullptr;
    Index = std::clamp(Index, 0, nn() - 1);
    return &FData[size_t(Index)];
}

std::string TAJTMST::GetName(int32_t Index) const {
    if (FData.empty())
        return {};
    Index = std::clamp(Index, 0, nn() - 1);
    return FieldText(FData[size_t(Index)].name, 20);
}

// An index out of range gives an empty text here, whereas GetName moves it to the nearest vehicle.
std::string TAJTMST::GetNamePS(int32_t Index) const {
    if (Index < 0 || Index >= nn())
        return {};
    return GetName(Index) + "(" + roaddata::ShortestNumberText(FData[size_t(Index)].PS) + "PS/t)";
}

int32_t TAJTMST::GetNameList(std::vector<std::string>& Strings) const {
    Strings.clear();
    for (int32_t i = 0; i < nn(); ++i)
        Strings.push_back(GetNamePS(i));
    return nn();
}

void TAJTMST::SetName(int32_t Index, const std::string& Name) {
    if (Index >= 0 && Index < nn())
        StoreAnsiField(FData[size_t(Index)].name, 20, Name, 19);
}

void TAJTMST::SetData(int32_t Index, const TTeskAJTMST_DATA& Rec) {
    if (Index >= 0 && Index < nn())
        FData[size_t(Index)] = Rec;
}

int32_t TAJTMST::Add() {
    FData.push_back(TTeskAJTMST_DATA{});
    return nn() - 1;
}

void TAJTMST::Delete(int32_t Index) {
    if (Index >= 0 && Index < nn())
        FData.erase(FData.begin() + Index);
}

// Reloads the default master file, dropping the present list, and keeps one vehicle, the first
// when Index is out of range. The returned 0 is that vehicle's new index.
int32_t TAJTMST::GetSelectData(int32_t Index) {
    FData.clear();
    LoadFromFile();
    if (Index < 0 || Index >= nn())
        Index = 0;
    if (!FData.empty()) {
        // A copy is needed because assign must not be given a reference into the vector it
        // refills.
        TTeskAJTMST_DATA keep = FData[size_t(Index)];
        FData.assign(1, keep);
    }
    return 0;
}

// Compares the stored bytes, so even differing bytes behind the end of a name make two vehicles
// unequal.
int32_t TAJTMST::GetEqualIndex(const TAJTMST& Mst, int32_t Index) const {
    if (Index < 0 || Index >= Mst.nn())
        return -1;
    TMemoryStream a;
    Mst.FData[size_t(Index)].SaveToStream(a);
    for (int32_t j = 0; j < nn(); ++j) {
        TMemoryStream b;
        FData[size_t(j)].SaveToStream(b);
        if (a.Bytes() == b.Bytes())
            return j;
    }
    return -1;
}

void TAJTMST::AssignTo(TAJTMST& Dest) const {
    Dest.FData = FData;
}

// Replaces vehicles and speeds but not the title. Unused gears are zeros at the end, which the
// gear checks of the model treat as absent.
void TAJTMST::SetDefaultData() {
    struct Row {
        const char* name;
        double ps, gia[6], eta[6], lam, s, mu, w;
        int32_t tk;
    };
    // clang-format off
    static const Row rows[5] = {
        {"セミトレーラ", 11.0, {12, 19, 33, 52, 75, 104}, {0.9, 0.9, 0.9, 0.9, 0.9, 0.9}, 0.0043, 7.2, 0.01, 36.0, 0},
        {"セミトレーラ", 7.0, {15, 25, 45, 80, 0, 0}, {0.8, 0.85, 0.85, 0.9, 0, 0}, 0.004, 7.0, 0.01, 32.0, 0},
        {"普通トラック", 13.0, {15, 20, 35, 60, 85, 100}, {0.9, 0.9, 0.9, 0.9, 0.9, 0.9}, 0.0044, 7.5, 0.0081, 19.0, 0},
        {"普通トラック", 10.0, {15, 25, 45, 80, 0, 0}, {0.8, 0.85, 0.85, 0.9, 0, 0}, 0.0035, 6.2, 0.01, 14.0, 0},
        {"乗用車", 50.0, {60, 90, 110, 150, 0, 0}, {0.8, 0.85, 0.85, 0.9, 0, 0}, 0.0025, 2.0, 0.015, 1.7, 1},
    };
    // clang-format on
    FData.assign(5, TTeskAJTMST_DATA{});
    Fv1 = 80.0;
    Fv2 = 35.0;
    for (size_t r = 0; r < 5; ++r) {
        TTeskAJTMST_DATA& d = FData[r];
        StoreAnsiField(d.name, 20, rows[r].name, 19);
        d.PS = rows[r].ps;
        for (int j = 0; j < 6; ++j) {
            d.GIA[j] = rows[r].gia[j];
            d.eta[j] = rows[r].eta[j];
        }
        d.lamuda = rows[r].lam;
        d.S = rows[r].s;
        d.Mu = rows[r].mu;
        d.W = rows[r].w;
        d.tkeisan = rows[r].tk;
    }
}

} // namespace kel
