#include "viewer/slope/NoriPolyline.h"

#include "core/base/ByteReader.h"
#include "core/base/Stream.h"
#include "platform/mathul/Mathul.h"
#include "platform/sys/KelError.h"

#include <cmath>
#include <cstring>

namespace kel {

// --- slope line with modes ---

void TNoriPolyline::clear() {
    MakePoly.Clear();
    FMode.clear();
}

bool TNoriPolyline::AddPoint(const TPointX& p, std::int32_t Mode) {
    MakePoly.AddPoint(p);
    FMode.resize(static_cast<std::size_t>(MakePoly.Count()));
    if (!FMode.empty())
        FMode.back() = Mode;
    return true;
}

void TNoriPolyline::DelPoint(int idx, int Count) {
    if (Count <= 0 || idx < 1 || idx >= MakePoly.Count() || idx >= static_cast<int>(FMode.size()))
        return;
    MakePoly.DelPoint(idx, 1);
    const auto i = static_cast<std::size_t>(idx);
    if (FMode[i - 1] == 1 && FMode[i] != 1)
        FMode.erase(FMode.begin() + idx);
    else
        FMode.erase(FMode.begin() + (idx - 1));
}

double TNoriPolyline::CalcLen_Nori() const {
    const int n = MakePoly.Count();
    if (n < 2)
        return 0;
    double len = 0;
    for (int i = 1; i < n && i < static_cast<int>(FMode.size()); ++i) {
        if (FMode[static_cast<std::size_t>(i)] != 1)
            continue;
        const TPointX& a = MakePoly.GetPoint(i - 1);
        const TPointX& b = MakePoly.GetPoint(i);
        len += std::hypot(b.dX - a.dX, b.dY - a.dY);
    }
    return len;
}

void TNoriPolyline::NoriPoly_check1() {
    for (int i = MakePoly.Count() - 1; i >= 1; --i) {
        const TPointX& a = MakePoly.GetPoint(i - 1);
        const TPointX& b = MakePoly.GetPoint(i);
        if (std::fabs(a.dX - b.dX) < 1e-8 && std::fabs(a.dY - b.dY) < 1e-8)
            DelPoint(i, 1);
    }
}

double TNoriPolyline::Len_kei(const TPointX& a, const TPointX& b) {
    if (std::fabs(a.dX - b.dX) < 1e-8)
        return 0;
    double dir = 0, dist = 0;
    nubDirectiond(2, a.dX, a.dY, b.dX, b.dY, &dir, &dist);
    return dist;
}

double TNoriPolyline::KiriLen_KEI(const TMakePolyline& Poly) const {
    const int n = MakePoly.Count();
    if (n < 2)
        return 0;
    double len = 0;
    for (int i = 1; i < n && i < static_cast<int>(FMode.size()); ++i) {
        if (FMode[static_cast<std::size_t>(i)] != 1)
            continue;
        for (int j = 0; j + 1 < Poly.Count(); ++j) {
            const TPointX& p = Poly.GetPoint(j);
            const TPointX& q = Poly.GetPoint(j + 1);
            if (MakePoly.Online_hani_Check(i - 1, i, p) && MakePoly.Online_hani_Check(i - 1, i, q))
                len += Len_kei(p, q);
        }
    }
    return len;
}

// --- earth-volume data ---

TDryouData::TDryouData() {
    clear();
}

void TDryouData::clear() {
    for (auto& list : KMLIST)
        for (auto& layer : list)
            layer.clear();
    for (auto& k : KMSS)
        for (double& v : k)
            v = 0;
    KMSSALL[0] = KMSSALL[1] = 0;
    for (auto& k : KMLen)
        for (auto& l : k)
            l[0] = l[1] = 0;
}

void TDryouData::GetKMSSALL() {
    for (int k = 0; k < 2; ++k) {
        KMSSALL[k] = 0;
        for (int l = 0; l < kDryouLayers; ++l) {
            double a = 0;
            for (const auto& p : KMLIST[k][l])
                a += p->Menseki();
            KMSS[k][l] = a;
            KMSSALL[k] += a;
        }
    }
}

namespace {

// The fixed part of the record: the layer areas, the two totals and the
// layer lengths.
constexpr std::size_t kDryouFixedBytes = (2 * kDryouLayers + 2 + 2 * kDryouLayers * 2) * sizeof(double);

} // namespace

void TDryouData::SaveToStream(TStream& S) const {
    // The record composed in one buffer and written at once: a slope file
    // holds one per head, of about 130 values and 42 polygons each.
    std::size_t n = kDryouFixedBytes;
    for (const auto& k : KMLIST)
        for (const auto& layer : k) {
            n += 4;
            for (const auto& p : layer)
                n += 4 + p->Points().size() * sizeof(TPointX);
        }
    thread_local std::vector<std::uint8_t> bytes;
    bytes.resize(n);
    std::uint8_t* at = bytes.data();
    const auto put = [&at](const void* v, std::size_t len) {
        std::memcpy(at, v, len);
        at += len;
    };
    put(KMSS, sizeof KMSS);
    put(KMSSALL, sizeof KMSSALL);
    put(KMLen, sizeof KMLen);
    for (const auto& k : KMLIST)
        for (const auto& layer : k) {
            const auto count = static_cast<std::int32_t>(layer.size());
            put(&count, 4);
            for (const auto& p : layer) {
                const auto points = static_cast<std::int32_t>(p->Points().size());
                put(&points, 4);
                if (points > 0)
                    put(p->Points().data(), p->Points().size() * sizeof(TPointX));
            }
        }
    S.WriteBuffer(bytes.data(), static_cast<std::int64_t>(n));
}

void TDryouData::LoadFromStream(TStream& S) {
    if (IsStreamEnd(S))
        return;
    clear();
    try {
        // From memory, the values are taken where they lie; other streams
        // read them one by one. Both fail alike on short data.
        if (auto* m = dynamic_cast<TMemoryStream*>(&S)) {
            TByteReader r(m->Memory(), m->Size(), m->Position());
            LoadFromBytes(m->Memory(), r);
            m->SetPosition(r.Pos());
            return;
        }
        for (auto& k : KMSS)
            for (double& v : k)
                ReadValue(S, v);
        ReadValue(S, KMSSALL[0]);
        ReadValue(S, KMSSALL[1]);
        for (auto& k : KMLen)
            for (auto& l : k) {
                ReadValue(S, l[0]);
                ReadValue(S, l[1]);
            }
        for (auto& k : KMLIST)
            for (auto& layer : k) {
                std::int32_t n = 0;
                ReadValue(S, n);
                // Every polygon takes at least its count.
                if (n < 0 || n > BytesLeft(S) / 4)
                    throw EReadError("TDryouData: polygon count " + std::to_string(n) + " beyond the data");
                layer.reserve(static_cast<std::size_t>(n));
                for (std::int32_t i = 0; i < n; ++i) {
                    auto p = std::make_unique<TMakePolyline>();
                    p->LoadFromStream(S);
                    p->AdjustCapacity();
                    layer.push_back(std::move(p));
                }
            }
    } catch (...) {
        clear();
        throw;
    }
}

void TDryouData::LoadFromBytes(const std::uint8_t* AData, TByteReader& r) {
    const auto take = [&](void* v, std::size_t len) {
        if (len == 0)
            return;
        if (r.Left() < static_cast<std::int64_t>(len))
            throw EReadError("Stream read error");
        std::memcpy(v, AData + r.Pos(), len);
        r.Skip(static_cast<std::int64_t>(len));
    };
    take(KMSS, sizeof KMSS);
    take(KMSSALL, sizeof KMSSALL);
    take(KMLen, sizeof KMLen);
    for (auto& k : KMLIST)
        for (auto& layer : k) {
            const auto n = r.Get<std::int32_t>();
            if (n < 0 || n > r.Left() / 4)
                throw EReadError("TDryouData: polygon count " + std::to_string(n) + " beyond the data");
            layer.reserve(static_cast<std::size_t>(n));
            for (std::int32_t i = 0; i < n; ++i) {
                // As TMakePolyline::LoadFromStream reads a polyline.
                const auto points = r.Get<std::int32_t>();
                if (points < 0)
                    throw EReadError("点列の点数が不正です");
                const auto bytes = static_cast<std::size_t>(points) * sizeof(TPointX);
                if (r.Left() < static_cast<std::int64_t>(bytes))
                    throw EReadError("ストリームの読み込みエラー");
                auto p = std::make_unique<TMakePolyline>();
                p->Points().resize(static_cast<std::size_t>(points));
                take(p->Points().data(), bytes);
                layer.push_back(std::move(p));
            }
        }
}

void TDryouData::ReverseSta() {
    for (auto& k : KMLen)
        for (auto& l : k)
            std::swap(l[0], l[1]);
}

void TDryouData::Assign(const TDryouData& Source) {
    if (this == &Source)
        return;
    TMemoryStream m;
    Source.SaveToStream(m);
    m.SetPosition(0);
    LoadFromStream(m);
}

} // namespace kel
