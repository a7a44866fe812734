// Folding width-stake rows that carry one side each into rows with both
// sides: the simple pairing by rounded station, and the careful one that
// pairs only rows of runs going the same way.
#include "engine/roaddata/HabData.h"

#include "core/values/StaText.h"
#include "engine/roaddata/RoadDataNotice.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace kel {

namespace {

double RoundedSta(double x, int Aketa) {
    double v = 0;
    const std::string t = FloatToStrDec(x, Aketa < 0 ? 0 : Aketa);
    if (!TextToFloatHalfWidth(t, v))
        v = x;
    return v;
}

struct TCMergeSta {
    int lrIdx[2][5];
    TCMergeSta() {
        for (auto& side : lrIdx)
            for (int& v : side)
                v = -1;
    }
};

void CopySide(TINP& K, const TINP& M, int side) {
    if (side == 1) {
        K.dr = M.dr;
    } else {
        K.dl = M.dl;
    }
    K.name[size_t(side)] = M.name[size_t(side)];
    K.teki[size_t(side)] = M.teki[size_t(side)];
}

} // namespace

void TTeskHAB_BLOCK::MergeSta(int Aketa) {
    std::map<double, TCMergeSta> keys;
    for (int i = 0; i < n(); ++i) {
        const TINP& r = data[size_t(i)];
        const bool l = r.EnableDL(), rr = r.EnableDR();
        if (!l && !rr)
            continue;
        for (int cat = 0; cat < 2; ++cat) {
            if ((cat == 0 && rr) || (cat == 1 && l))
                continue;
            TCMergeSta& m = keys[RoundedSta(r.sta, Aketa)];
            for (int& place : m.lrIdx[cat])
                if (place < 0) {
                    place = i;
                    break;
                }
        }
    }
    std::vector<int> removed;
    for (auto& [key, m] : keys) {
        for (int k = 0; k < 5 && m.lrIdx[0][k] >= 0 && m.lrIdx[1][k] >= 0; ++k) {
            TINP& K = data[size_t(m.lrIdx[0][k])];
            const TINP& M = data[size_t(m.lrIdx[1][k])];
            K.dr = M.dr;
            K.dxr = M.dxr;
            K.dyr = M.dyr;
            K.name[1] = M.name[1];
            K.teki[1] = M.teki[1];
            removed.push_back(m.lrIdx[1][k]);
        }
    }
    std::sort(removed.begin(), removed.end(), std::greater<int>());
    for (int i : removed)
        data.erase(data.begin() + i);
}

void THabData::MergeSta(int Idx, int Aketa) {
    if (Valid(Idx))
        FData.block[size_t(Idx)].MergeSta(Aketa);
}

namespace {

struct TMergeEntry {
    int no;
    int order = 0;
};

int FindNo(const std::vector<TMergeEntry>& list, int no) {
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].no == no)
            return int(i);
    return -1;
}

bool Contains(const std::vector<int>& v, int x) {
    return std::find(v.begin(), v.end(), x) != v.end();
}

} // namespace

void THabData::MergeSta2(int Idx, int Aketa) {
    if (!Valid(Idx))
        return;
    std::vector<TINP>& rows = FData.block[size_t(Idx)].data;
    auto R = [&](int no) { return RoundedSta(rows[size_t(no)].sta, Aketa); };
    auto Equal = [&](int a, int b) { return std::fabs(R(a) - R(b)) < 1e-6; };

    std::vector<TMergeEntry> All, L, Rt;
    for (int i = 0; i < int(rows.size()); ++i) {
        All.push_back({i});
        if (rows[size_t(i)].EnableDL())
            L.push_back({i});
        if (rows[size_t(i)].EnableDR())
            Rt.push_back({i});
    }
    auto direct = [&](std::vector<TMergeEntry>& list) {
        bool undecided = false;
        if (list.size() < 2)
            return undecided;
        const int e0 = list[0].no, e1 = list[1].no, eZ = list.back().no;
        if (Equal(e0, e1)) {
            if (Equal(e0, eZ)) {
                undecided = true;
                list[0].order = 1;
            } else {
                list[0].order = R(eZ) > R(e0) ? 1 : -1;
            }
        } else {
            list[0].order = R(e1) > R(e0) ? 1 : -1;
        }
        for (size_t k = 1; k < list.size(); ++k) {
            const int a = list[k - 1].no, b = list[k].no;
            list[k].order = Equal(a, b) ? list[k - 1].order : (R(b) > R(a) ? 1 : -1);
        }
        return undecided;
    };
    const bool uL = direct(L);
    const bool uR = direct(Rt);
    if (uL || uR) {
        const std::string Q = "測点順の判定に失敗しました。始点部分を昇順データとして結合処理を行います。実行"
                              "してよろしいですか？";
        const std::string prefix = uL && uR ? "両側の" : uL ? "左側の" : "右側の";
        if (!DataConfirm(prefix + Q))
            return;
    }

    std::vector<int> A, B;
    for (const auto& e : All) {
        const TINP& row = rows[size_t(e.no)];
        const bool l = row.EnableDL(), r = row.EnableDR();
        if ((!l && !r) || Contains(A, e.no) || Contains(B, e.no))
            continue;
        const double s = R(e.no);
        if (l != r) {
            const std::vector<TMergeEntry>& own = l ? L : Rt;
            const std::vector<TMergeEntry>& other = l ? Rt : L;
            const int myOrder = own[size_t(FindNo(own, e.no))].order;
            for (const auto& o : other)
                if (o.order == myOrder && !Contains(B, o.no) && std::fabs(s - R(o.no)) < 1e-6) {
                    A.push_back(e.no);
                    B.push_back(o.no);
                }
        }
    }
    if (B.empty() || A.size() != B.size())
        return;

    std::sort(A.begin(), A.end(), std::greater<int>());
    std::sort(B.begin(), B.end(), std::greater<int>());
    for (int p = int(A.size()) - 1; p >= 0; --p) {
        TINP& K = rows[size_t(A[size_t(p)])];
        TINP& M = rows[size_t(B[size_t(p)])];
        if (!M.EnableDL() && !K.EnableDR()) {
            CopySide(K, M, 1);
            M.name[1] = "削除";
        } else if (!M.EnableDR() && !K.EnableDL()) {
            CopySide(K, M, 0);
            M.name[0] = "削除";
        } else {
            A.erase(A.begin() + p);
            B.erase(B.begin() + p);
        }
    }
    std::reverse(A.begin(), A.end());
    std::reverse(B.begin(), B.end());

    auto rearrange = [&](const std::vector<TMergeEntry>& list, const std::vector<TMergeEntry>& other) {
        for (int i = int(list.size()) - 1; i >= 0; --i) {
            const auto it = std::find(B.begin(), B.end(), list[size_t(i)].no);
            if (it == B.end())
                continue;
            const size_t p = size_t(it - B.begin());
            int o = FindNo(All, A[p]);
            if (o <= 0)
                o = 0;
            const int r = FindNo(All, B[p]);
            for (int k = 0; r > o && k < r - o; ++k) {
                if (FindNo(other, All[size_t(r)].no) >= 0)
                    break;
                const TMergeEntry moved = All[size_t(r)];
                All.erase(All.begin() + r);
                All.insert(All.begin() + o, moved);
            }
        }
    };
    rearrange(L, Rt);
    rearrange(Rt, L);
    for (int p = int(B.size()) - 1; p >= 0; --p)
        if (A[size_t(p)] != B[size_t(p)]) {
            const int at = FindNo(All, B[size_t(p)]);
            if (at >= 0)
                All.erase(All.begin() + at);
        }
    std::vector<TINP> merged;
    merged.reserve(All.size());
    for (const auto& e : All)
        merged.push_back(rows[size_t(e.no)]);
    rows = std::move(merged);
}

} // namespace kel
