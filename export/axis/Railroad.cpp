#include "export/axis/Railroad.h"

#include "engine/roaddata/OrvLine.h"
#include "platform/sys/CBoundary.h"
#include "platform/sys/Codec.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace kel {

namespace {

enum class TElem { Clothoid, Arc, Straight };

struct TElemInfo {
    TElem Kind;
    uint8_t Code = spNONE; // start code of a clothoid
    bool Entry = false, Exit = false, Compound = false;
};

double Sign(double v) noexcept {
    return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

std::vector<TElemInfo> Classify(const TTeskSYU& Syu) {
    const int32_t nn = Syu.nn;
    std::vector<TElemInfo> e(size_t(std::max(nn, 0)));
    for (int32_t j = 0; j < nn; ++j) {
        const TTeskSYU_DATA& d = Syu.data[j];
        TElemInfo& x = e[size_t(j)];
        const double sr = d.sr, er = d.er;
        if (d.para != 0) {
            x.Kind = TElem::Clothoid;
            x.Entry = sr == 0 && er != 0;
            x.Exit = sr != 0 && er == 0;
            if (x.Entry)
                x.Code = spBTC;
            else if (x.Exit)
                x.Code = spECC;
            else
                x.Code = sr * er < 0 ? spBRT : spBIT;
        } else if (sr != 0) {
            x.Kind = TElem::Arc;
            if (j > 0 && e[size_t(j - 1)].Kind == TElem::Arc && Sign(sr) == Sign(Syu.data[j - 1].er)) {
                x.Compound = true;
                x.Code = sp;
            }
        } else {
            x.Kind = TElem::Straight;
        }
    }
    return e;
}

// Column of the element before a main point in the kind table.
int Column(const TElemInfo& p) noexcept {
    if (p.Kind == TElem::Clothoid)
        switch (p.Code) {
        case spBTC:
            return 0;
        case spBIT:
            return 1;
        case spBRT:
            return 2;
        default:
            return 3; // spECC
        }
    return p.Kind == TElem::Arc ? 4 : 5;
}

} // namespace

std::vector<TARASPKind> GetSpKinds_Railroad(const TTeskSYU& Syu) {
    const int32_t nn = Syu.nn;
    std::vector<TARASPKind> r(size_t(std::max(nn, 0)), TARASPKind{});
    if (nn <= 0 || !Syu.data)
        return r;
    const std::vector<TElemInfo> e = Classify(Syu);
    static constexpr uint8_t kTable[4][6] = {
        {spNONE, spBTC, spBTC, spBTC, spBTC, spBTC},
        {spBIT, spEIT, spBIT, spBIT, spBIT, spBIT},
        {spBRT, spBRT, spERT, spBRT, spBRT, spBRT},
        {spJTC, spEIT, spERT, spNONE, spECC, spNONE},
    };
    int32_t group = 0;
    for (int32_t k = 0; k < nn; ++k) {
        const TElemInfo& cur = e[size_t(k)];
        uint8_t kind = spNONE;
        if (k == 0) {
            kind = cur.Kind == TElem::Clothoid ? cur.Code
                                               : (cur.Kind == TElem::Arc ? uint8_t(spBCC) : uint8_t(spBP));
        } else {
            const TElemInfo& prev = e[size_t(k - 1)];
            if (k == nn - 1) {
                if (prev.Kind == TElem::Clothoid)
                    kind = prev.Code == spBTC   ? spBCC
                           : prev.Code == spBIT ? spEIT
                           : prev.Code == spECC ? spETC
                                                : spERT;
                else
                    kind = prev.Kind == TElem::Arc ? spECC : spEP;
            } else {
                const int col = Column(prev);
                if (cur.Kind == TElem::Clothoid) {
                    const int row = cur.Code == spBTC ? 0 : cur.Code == spBIT ? 1 : cur.Code == spBRT ? 2 : 3;
                    kind = kTable[row][col];
                    if (row == 0 && col == 3 && Sign(Syu.data[k - 1].sr) != Sign(Syu.data[k].er))
                        kind = spPRT;
                } else if (cur.Kind == TElem::Arc) {
                    static constexpr uint8_t kArc[6] = {spBCC, spEIT, spERT, spBCC, spPRC, spBCC};
                    kind = kArc[col];
                    if (col == 4 && cur.Compound)
                        kind = spPCC;
                } else {
                    static constexpr uint8_t kStraight[6] = {spETC, spEIT, spERT, spETC, spECC, spXXX};
                    kind = kStraight[col];
                }
            }
            // A new IP group starts here.
            const bool entry = cur.Kind == TElem::Clothoid && cur.Entry;
            const bool arc = cur.Kind == TElem::Arc, straight = cur.Kind == TElem::Straight;
            const bool prevExit = prev.Kind == TElem::Clothoid && prev.Exit;
            const bool prevArc = prev.Kind == TElem::Arc, prevStraight = prev.Kind == TElem::Straight;
            if ((entry && (prevExit || prevArc || (prevStraight && k > 1))) ||
                (arc && (prevExit || (prevArc && !cur.Compound) || (prevStraight && k > 1))) ||
                (straight && prevStraight))
                ++group;
        }
        r[size_t(k)].flg = kind;
        r[size_t(k)].IpNo = group;
    }
    return r;
}

std::string SpKindText(uint8_t type) {
    static const char* const kText[] = {"????", "BP  ", "BTC ",  "BCC ",  "BIT ", "EIT ", "ECC ",
                                        "ETC ", "PCC ", "PRC ",  "BRT ",  "PRT ", "ERT ", "EP  ",
                                        "JTC ", "EC  ", "BREAK", nullptr, "????"};
    if (type == spXXX)
        return ToAnsi("折れ").bytes();
    return type < std::size(kText) ? kText[type] : "????";
}

std::vector<std::string> SyuName_Railroad(TTeskSYU& Syu, int32_t StartIp, int32_t Digits,
                                          const std::string& Header) {
    std::vector<std::string> names;
    const int32_t nn = Syu.nn;
    if (nn <= 0 || !Syu.data)
        return names;
    const int d = std::clamp(Digits, 1, 64);
    const std::vector<TARASPKind> kinds = GetSpKinds_Railroad(Syu);
    int counter[256] = {};
    for (int32_t k = 0; k < nn; ++k) {
        const TARASPKind& c = kinds[size_t(k)];
        if (k == 0 || c.IpNo != kinds[size_t(k - 1)].IpNo)
            std::fill(std::begin(counter), std::end(counter), 0);
        std::string text = SpKindText(c.flg);
        if (text.size() < 4)
            text.append(4 - text.size(), ' ');
        std::string name = Header + text;
        if (c.flg != spBP && c.flg != spEP) {
            char num[96];
            std::snprintf(num, sizeof num, "%*.*d-%1d", d, d, int(c.IpNo + StartIp), counter[c.flg]);
            name += num;
            ++counter[c.flg];
        }
        const size_t b = name.find_first_not_of(' ');
        name = b == std::string::npos ? std::string() : name.substr(b, name.find_last_not_of(' ') - b + 1);
        char* sok = Syu.data[k].sokmei;
        std::memset(sok, 0, sizeof Syu.data[k].sokmei);
        const size_t n = AnsiPrefixLength(name, sizeof Syu.data[k].sokmei - 1);
        std::memcpy(sok, name.data(), n);
        names.push_back(std::move(name));
    }
    return names;
}

int32_t GetNearSyuNo(const TTeskSYU& Syu, double Sta) noexcept {
    const int32_t nn = Syu.nn;
    if (nn <= 0 || !Syu.data || Sta <= Syu.ssta)
        return 0;
    for (int32_t i = 1; i < nn; ++i) {
        const double s = Syu.data[i].sta;
        if (s >= Sta) {
            const double p = Syu.data[i - 1].sta;
            return std::fabs(p - Sta) <= std::fabs(s - Sta) ? i - 1 : i;
        }
    }
    return nn - 1;
}

} // namespace kel

extern "C" {
KEL_EXPORT void dovGetSpKinds_Railroad(const kel::TTeskSYU* Syu, kel::TARASPKind* Kinds) {
    kel::CBoundaryVoid([&] {
        if (!Syu || !Kinds)
            return;
        const auto k = kel::GetSpKinds_Railroad(*Syu);
        std::memcpy(static_cast<void*>(Kinds), k.data(), k.size() * sizeof(kel::TARASPKind));
    });
}

KEL_EXPORT void dovSyuName_Railroad(kel::TTeskSYU* Syu, int32_t StartIp, int32_t Digits, const char* Header,
                                    char*** Names, int32_t* NameCount) {
    if (Names)
        *Names = nullptr;
    if (NameCount)
        *NameCount = 0;
    kel::CBoundaryVoid([&] {
        if (!Syu)
            return;
        const auto names = kel::SyuName_Railroad(*Syu, StartIp, Digits, Header ? Header : "");
        if (!Names || names.empty())
            return;
        auto** arr = static_cast<char**>(kel::AllocOrvMem(int32_t(names.size() * sizeof(char*))));
        for (size_t i = 0; i < names.size(); ++i) {
            arr[i] = static_cast<char*>(kel::GetOrvMem(int32_t(names[i].size() + 1)));
            std::memcpy(arr[i], names[i].c_str(), names[i].size() + 1);
        }
        *Names = arr;
        if (NameCount)
            *NameCount = int32_t(names.size());
    });
}

KEL_EXPORT int32_t dovGetNearSyuNo(const kel::TTeskSYU* Syu, double Sta) {
    return kel::CBoundary(int32_t(0), [&] { return Syu ? kel::GetNearSyuNo(*Syu, Sta) : 0; });
}
}
