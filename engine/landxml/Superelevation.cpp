/*
 * Reads an alignment's Superelevation elements into a list of change points, ordered from runout
 * through full slope and back. MakeWkList collects the stated stations, InsertComputed then adds
 * reverse-crown and flat points between neighbours, and SetSlopes runs last so that the added
 * points get slopes too. CheckUnnecessaryFeatures builds such a list and uses the node handles
 * kept in it to delete from the document. MakeNode goes the other way and replaces the elements,
 * while the stream methods carry the values without the handles.
 */
#include "engine/landxml/Superelevation.h"

#include "core/base/Stream.h"
#include "core/base/XMLNode.h"
#include "engine/landxml/LandXMLData.h"
#include "engine/landxml/LandXMLFeatures.h"
#include "engine/landxml/LandXMLWriter.h"
#include "platform/sys/KelError.h"

#include <cmath>
#include <limits>

namespace kel::landxml {

namespace {
// Value given to reverse-crown and flat points read from the document, where no slope is stated.
// Comparisons with NaN are false, so a rate computed from it matches nothing in
// CheckUnnecessaryFeatures.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr const char* kHeader = "TwkSuperElevationList";
} // namespace

// Field order and widths are the stored format, so LoadFromStream must read the same sequence.
// XmlNode is left out because a handle has no meaning outside its document.
void TwkSuperElevation::SaveToStream(TStream& S) const {
    WriteValue(S, Sta);
    WriteString(S, Name);
    WriteValue(S, Value);
    WriteValue(S, int32_t(seType));
    WriteValue(S, slope[0]);
    WriteValue(S, slope[1]);
    WriteValue(S, FullValue);
}

void TwkSuperElevation::LoadFromStream(TStream& S) {
    // Filled aside and moved over at the end: a read that throws leaves the old point unchanged,
    // and a complete one also resets XmlNode, since r starts with an empty handle.
    TwkSuperElevation r;
    ReadValue(S, r.Sta);
    ReadString(S, r.Name);
    ReadValue(S, r.Value);
    int32_t t = 0;
    ReadValue(S, t);
    r.seType = static_cast<TSuperElevationType>(t);
    ReadValue(S, r.slope[0]);
    ReadValue(S, r.slope[1]);
    ReadValue(S, r.FullValue);
    *this = std::move(r);
}

void TwkSuperElevationList::SaveToStream(TStream& S) const {
    WriteString(S, std::string(kHeader));
    WriteValue(S, int32_t(Items.size()));
    for (const auto& p : Items)
        WriteBlock(S, [&p](TStream& b) { p.SaveToStream(b); });
}

void TwkSuperElevationList::LoadFromStream(TStream& S) {
    std::string header;
    ReadString(S, header);
    int32_t n = 0;
    ReadValue(S, n);
    // Every point takes at least its block length.
    if (n < 0 || int64_t(n) > BytesLeft(S) / 4)
        throw EReadError("TwkSuperElevationList: 件数が範囲外です");
    std::vector<TwkSuperElevation> items(static_cast<size_t>(n));
    for (auto& p : items)
        ReadBlock(S, [&p](TStream& b) { p.LoadFromStream(b); });
    Items = std::move(items);
}

// A following Property element is taken as the second point. A single point is placed by its
// station: with FullSuperSta 40, one at 70 lies past full slope and becomes Second, while one at
// 30 stays First. Without a FullSuperSta it stays First as well.
void GetReverseCrown(const pugi::xml_node& Superelevation, pugi::xml_node& First, pugi::xml_node& Second) {
    First = Second = pugi::xml_node();
    pugi::xml_node p = FindProperty(Superelevation, "ReverseCrown", "sta");
    if (!p)
        return;
    First = p;
    const double s = XmlTextToFloat(p.attribute("value").value());
    pugi::xml_node q = p.next_sibling();
    while (q && q.type() != pugi::node_element)
        q = q.next_sibling();
    if (q && LocalNameOf(q) == "Property") {
        Second = q;
        return;
    }
    pugi::xml_node full = FirstChildNamed(Superelevation, "FullSuperSta");
    if (full && XmlTextToFloat(ElemText(full)) < s) {
        First = pugi::xml_node();
        Second = p;
    }
}

pugi::xml_node GetFlatSta(const pugi::xml_node& Superelevation) {
    return FindProperty(Superelevation, "FlatSta", "sta");
}

namespace {

// Relative tolerance of 1e-12 with the same absolute floor, so values near zero still compare as
// equal. InsertComputed needs this before it divides by the difference.
bool SameValue(double a, double b) {
    return std::fabs(a - b) <= std::max(1e-12, 1e-12 * std::max(std::fabs(a), std::fabs(b)));
}
int Sign(double v) {
    return v > 0 ? 1 : v < 0 ? -1 : 0;
}

// Runs backwards so that an insertion at idx shifts just the points already visited. The bounds
// keep idx - 2 and idx + 1 inside the list; fewer than four points pass through unchanged. A
// stated point between two neighbours breaks the type pair, so nothing is computed beside it.
void InsertComputed(std::vector<TwkSuperElevation>& L) {
    for (int idx = int(L.size()) - 2; idx >= 2; --idx) {
        {
            // Copies, not references: the insert below may reallocate the vector.
            const TwkSuperElevation prev = L[size_t(idx - 1)], cur = L[size_t(idx)];
            TwkSuperElevation c;
            if (prev.seType == seRunoff && cur.seType == seStartofRunout) {
                const auto& next = L[size_t(idx + 1)];
                c.seType = seReverseCrown2;
                // The end runout's length is mirrored to the other side of StartofRunout: with
                // stations 80 and 90 the crown falls at 80 - 10 = 70.
                c.Sta = cur.Sta - (next.Sta - cur.Sta);
                c.Name = "*-*.ReverseCrown2:計算";
                c.Value = next.Value;
                c.FullValue = prev.FullValue;
                L.insert(L.begin() + idx, c);
            } else if (prev.seType == seBeginRunoff && cur.seType == seFullSuper) {
                const auto& before = L[size_t(idx - 2)];
                c.seType = seReverseCrown1;
                // The same mirroring at the start: runout at 10 and runoff at 20 put the crown at
                // 20 + 10 = 30.
                c.Sta = prev.Sta + (prev.Sta - before.Sta);
                c.Name = "*-*.ReverseCrown1:計算";
                c.Value = before.Value;
                c.FullValue = cur.FullValue;
                L.insert(L.begin() + idx, c);
            }
        }
        const TwkSuperElevation prev = L[size_t(idx - 1)], cur = L[size_t(idx)];
        if (prev.seType == seRunoff && cur.seType == seFullSuper && Sign(prev.Value) != Sign(cur.Value) &&
            !SameValue(prev.Value, cur.Value)) {
            TwkSuperElevation c;
            c.seType = seFlat;
            // Zero crossing of the straight line between two opposite full slopes. From -6 at 100
            // to 3 at 160: 160 - (-60 * 3 / -9) = 140.
            c.Sta = cur.Sta - (prev.Sta - cur.Sta) * cur.Value / (prev.Value - cur.Value);
            c.Name = "*-*.FlatSta:計算";
            c.Value = 0;
            c.FullValue = prev.FullValue;
            L.insert(L.begin() + idx, c);
        }
    }
}

// n is the negated crown. With n = -2 and a full value of 6, the left slope runs -2, 0, 2, 6 and
// the right one -2, -2, -2, -6 from BeginRunout to FullSuper; a negative full value swaps which
// side turns over first.
void SetSlopes(std::vector<TwkSuperElevation>& L, double n) {
    for (auto& p : L) {
        const bool pos = p.FullValue >= 0; // NaN counts as below 0
        switch (p.seType) {
        case seBeginRunout:
        case seEndofRunout:
            p.SetSlope(p.Value, p.Value);
            break;
        case seBeginRunoff:
        case seStartofRunout:
            p.SetSlope(pos ? 0 : n, pos ? n : 0);
            break;
        case seReverseCrown1:
        case seReverseCrown2:
            p.SetSlope(pos ? -n : n, pos ? n : -n);
            break;
        case seFullSuper:
        case seRunoff:
            p.SetSlope(p.Value, -p.Value);
            break;
        case seFlat:
            p.SetSlope(0, 0);
            break;
        }
    }
}

} // namespace

TwkSuperElevationList MakeWkList(const pugi::xml_node& Alignment) {
    TwkSuperElevationList list;
    auto& L = list.Items;
    double A = 2;
    int N = 0;
    ForEachChildNamed(Alignment, "Superelevation", [&](const pugi::xml_node& e) {
        ++N;
        const pugi::xml_node parent = e.parent();
        const double C = XmlTextToFloat(PropertyValue(parent, "SuperelevationConfig", "normalCrown", "0"));
        // A missing or zero crown falls back to 2; the slopes at the runout ends and the rates in
        // CheckUnnecessaryFeatures are built on this number.
        A = std::fabs(C) <= 1e-12 ? 2 : C;
        pugi::xml_node full = FirstChildNamed(e, "FullSuperelev");
        // Without a full value the element adds no points, but N has already counted it, so the
        // name prefixes still follow the element's position.
        if (!full)
            return;
        const double F = XmlTextToFloat(ElemText(full));
        const std::string prefix = std::to_string(N);
        auto station = [&](const char* elem, TSuperElevationType t, const char* text, double value) {
            pugi::xml_node n = FirstChildNamed(e, elem);
            if (!n)
                return;
            TwkSuperElevation p;
            p.Sta = XmlTextToFloat(ElemText(n));
            p.Name = prefix + text;
            p.Value = value;
            p.seType = t;
            p.FullValue = F;
            p.XmlNode = n;
            L.push_back(p);
        };
        auto feature = [&](const pugi::xml_node& prop, TSuperElevationType t, const char* text) {
            if (!prop)
                return;
            TwkSuperElevation p;
            p.Sta = XmlTextToFloat(prop.attribute("value").value());
            p.Name = prefix + text;
            p.Value = kNaN;
            p.seType = t;
            p.FullValue = F;
            p.XmlNode = prop;
            L.push_back(p);
        };
        pugi::xml_node rc1, rc2;
        GetReverseCrown(e, rc1, rc2);
        // The order of these calls is the order of the list; nothing sorts by Sta afterwards.
        // InsertComputed and CheckUnnecessaryFeatures both recognise a transition by the types of
        // neighbouring points, so a moved call changes what they find.
        station("BeginRunoutSta", seBeginRunout, "-1.BeginRunoutSta", -A);
        station("BeginRunoffSta", seBeginRunoff, "-2.BeginRunoffSta", 0);
        feature(rc1, seReverseCrown1, "-*.ReverseCrown1");
        station("FullSuperSta", seFullSuper, "-3.FullSuperSta", F);
        station("RunoffSta", seRunoff, "-4.RunoffSta", F);
        feature(rc2, seReverseCrown2, "-*.ReverseCrown2");
        feature(GetFlatSta(e), seFlat, "-*.FlatSta");
        station("StartofRunoutSta", seStartofRunout, "-5.StartofRunoutSta", 0);
        station("EndofRunoutSta", seEndofRunout, "-6.EndofRunoutSta", -A);
    });
    InsertComputed(L);
    SetSlopes(L, -A);
    return list;
}

namespace {

void AppendNumber(pugi::xml_node E, const char* Local, double V) {
    AddElement(E, Local).append_child(pugi::node_pcdata).set_value(XmlFloatToText(V).c_str());
}

} // namespace

// Reverse-crown and flat points are not written, and the old ones vanish with the elements that
// held them. XmlNode handles into those elements must not be used after this call.
void TwkSuperElevationList::MakeNode(pugi::xml_node Alignment) const {
    if (Items.size() < 2)
        return;
    // Gathered first, because removing a child during the walk would destroy the node the walk
    // stands on.
    std::vector<pugi::xml_node> old;
    ForEachChildNamed(Alignment, "Superelevation", [&](const pugi::xml_node& e) { old.push_back(e); });
    for (auto& e : old)
        Alignment.remove_child(e);
    pugi::xml_node E = AddElement(Alignment, "Superelevation");
    bool newElement = false;
    for (const auto& p : Items) {
        // A Runoff closes the full-slope part, but the runout stations after it still belong to
        // the same element. The next element therefore starts at the first point of a new rise,
        // not directly after the Runoff.
        if (newElement && (p.seType == seBeginRunout || p.seType == seBeginRunoff ||
                           p.seType == seReverseCrown1 || p.seType == seFullSuper)) {
            newElement = false;
            E = AddElement(Alignment, "Superelevation");
        }
        static constexpr const char* kLists[] = {"BeginRunoutSta", "BeginRunoffSta",   nullptr,
                                                 "FullSuperSta",   "RunoffSta",        nullptr,
                                                 nullptr,          "StartofRunoutSta", "EndofRunoutSta"};
        const int t = int(p.seType);
        // The table is indexed by the enum's numeric value, and a null entry marks a type without
        // an element. The bounds check is needed because a loaded type can be any int32.
        if (t >= 0 && t < 9 && kLists[t])
            AppendNumber(E, kLists[t], p.Sta);
        if (p.seType == seFullSuper) {
            // Removed before it is appended, so a second full-slope point in one element does not
            // leave two staStart attributes.
            E.remove_attribute("staStart");
            E.append_attribute("staStart").set_value(XmlFloatToText(p.Sta).c_str());
            AppendNumber(E, "FullSuperelev", p.FullValue);
        } else if (p.seType == seRunoff) {
            E.remove_attribute("staEnd");
            E.append_attribute("staEnd").set_value(XmlFloatToText(p.Sta).c_str());
            newElement = true;
        }
    }
}

bool CheckUnnecessaryFeatures(pugi::xml_node Alignment, std::vector<std::string>* Log, bool Remove) {
    try {
        const TwkSuperElevationList list = MakeWkList(Alignment);
        const auto& W = list.Items;
        const int n = int(W.size());
        std::vector<pugi::xml_node> R;
        // Compares rates, in station length per unit of slope, not stations. A NaN or infinite
        // rate gives false, so the point is kept.
        auto same = [](double a, double b) { return std::fabs(a - b) <= 0.001; };
        auto log = [&](const TwkSuperElevation& p) {
            if (Log)
                Log->push_back("不要なFeature:" + p.Name);
        };
        auto before = [&](int i, TSuperElevationType t) {
            for (int k = i - 1; k >= 1; --k)
                if (W[size_t(k)].seType == t)
                    return k;
            return -1;
        };
        auto after = [&](int i, TSuperElevationType t) {
            for (int k = i + 1; k < n; ++k)
                if (W[size_t(k)].seType == t)
                    return k;
            return -1;
        };
        for (int i = 0; i < n; ++i) {
            const auto& P = W[size_t(i)];
            if (P.seType == seReverseCrown1) {
                if (i >= 2 && i + 1 < n && W[size_t(i - 2)].seType == seBeginRunout &&
                    W[size_t(i - 1)].seType == seBeginRunoff) {
                    // Rates of the rise, measured from BeginRunoff, where the turning side is
                    // level. Runout at 10 with value -2, runoff at 20 and full slope 6 at 50 give
                    // 10/2 = 5 and 30/6 = 5; a crown at 30 gives 10/2 = 5 too and is redundant.
                    const double r1 =
                        (W[size_t(i - 1)].Sta - W[size_t(i - 2)].Sta) / std::fabs(W[size_t(i - 2)].Value);
                    const double r2 =
                        (W[size_t(i + 1)].Sta - W[size_t(i - 1)].Sta) / std::fabs(W[size_t(i + 1)].Value);
                    // The crown itself must lie on that rate as well.
                    const double rp = (P.Sta - W[size_t(i - 1)].Sta) / std::fabs(P.slope[0]);
                    if (same(r1, r2) && same(r1, rp)) {
                        log(P);
                        R.push_back(P.XmlNode);
                    }
                } else {
                    const int ro = before(i, seRunoff), rc = before(i, seReverseCrown2),
                              fs = after(i, seFullSuper);
                    if (ro < 0 || rc < 0 || fs < 0)
                        continue;
                    const auto &RO = W[size_t(ro)], &RC = W[size_t(rc)], &FS = W[size_t(fs)];
                    const double r1 = (RC.Sta - RO.Sta) / std::fabs(RO.Value);
                    const double r2 = (FS.Sta - RO.Sta) / std::fabs(FS.Value - RO.Value);
                    if (same(r1, r2)) {
                        log(RC);
                        log(P);
                        R.push_back(RC.XmlNode);
                        R.push_back(P.XmlNode);
                    }
                }
            } else if (P.seType == seReverseCrown2) {
                if (i >= 1 && i < n - 2 && W[size_t(i + 2)].seType == seEndofRunout &&
                    W[size_t(i + 1)].seType == seStartofRunout) {
                    // The mirrored check for the descent, measured back from StartofRunout, so the
                    // three rates are normally negative. With Runoff 6 at 60, crown at 80,
                    // StartofRunout 90 and -2 at 100, each is -5.
                    const double r1 =
                        (W[size_t(i + 1)].Sta - W[size_t(i + 2)].Sta) / std::fabs(W[size_t(i + 2)].Value);
                    const double r2 =
                        (W[size_t(i - 1)].Sta - W[size_t(i + 1)].Sta) / std::fabs(W[size_t(i - 1)].Value);
                    // The crown itself must lie on that rate as well.
                    const double rp = (P.Sta - W[size_t(i + 1)].Sta) / std::fabs(P.slope[0]);
                    if (same(r1, r2) && same(r1, rp)) {
                        log(P);
                        R.push_back(P.XmlNode);
                    }
                }
            } else if (P.seType == seFlat) {
                const int ro = before(i, seRunoff), fs = after(i, seFullSuper);
                if (ro < 0 || fs < 0)
                    continue;
                const auto &RO = W[size_t(ro)], &FS = W[size_t(fs)];
                // Redundant when the slope reaches zero at one rate from both sides: -6 at 100,
                // flat at 140 and 3 at 160 give 40/6 and 20/3, both about 6.667.
                const double r1 = (P.Sta - RO.Sta) / std::fabs(RO.Value);
                const double r2 = (FS.Sta - P.Sta) / std::fabs(FS.Value);
                if (same(r1, r2)) {
                    log(P);
                    R.push_back(P.XmlNode);
                }
            }
        }
        bool result = false;
        if (Remove)
            for (pugi::xml_node node : R) {
                // Computed points have no node to remove.
                if (!node || !node.parent())
                    continue;
                pugi::xml_node parent = node.parent();
                parent.remove_child(node);
                // Removing a property can leave its Feature empty, and that in turn its parent.
                // The climb deletes such emptied elements and stops at the first one that still
                // has a child.
                while (parent && parent.type() == pugi::node_element && !parent.first_child() &&
                       parent.parent()) {
                    pugi::xml_node up = parent.parent();
                    up.remove_child(parent);
                    parent = up;
                }
                result = true;
            }
        return result;
    } catch (...) {
        return true;
    }
}

} // namespace kel::landxml
