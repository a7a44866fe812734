/*
 * Holds the choices behind the export settings and moves them between a LandXML record and indexes
 * into fixed tables. The criteria list has to be built before a record is loaded, since loading
 * looks up the record's criterion in it. Storing writes the choices back and reports a change by
 * comparing serialized forms, and the closing check vetoes one combination of datum and criterion.
 */
#include "engine/landxml/ExportOptions.h"

#include "core/base/Stream.h"
#include "engine/gis/CSInfo.h"
#include "engine/landxml/LandXMLSave.h"
#include "engine/landxml/LandXMLText.h"

namespace kel::landxml {

const char* const kProjectPhases[11] = {"概略", "概略A", "概略B", "予備",     "予備A", "予備B",
                                        "詳細", "施工",  "供用",  "維持管理", "ITS"};
const char* const kHorizontalDatums[5] = {"JGD2024", "JGD2011", "JGD2000", "TD", "なし"};
const TVerticalDatum kVerticalDatums[9] = {
    {"東京湾中等潮位[T.P(±0）]", "T.P", "0"},
    {"北上川[K.P(-0.8745)]", "K.P", "-0.8745"},
    {"鳴瀬川[S.P(-0.0873)]", "S.P", "-0.0873"},
    {"利根川[Y.P(-0.8402)]", "Y.P", "-0.8402"},
    {"荒川・中川・多摩川[A.P(-1.1344)]", "A.P", "-1.1344"},
    {"淀川[O.P(-1.3000)]", "O.P", "-1.3000"},
    {"吉野川[A.P(-0.8333)]", "A.P", "-0.8333"},
    {"渡川[T.P.W(+0.113)]", "T.P.W", "+0.113"},
    {"琵琶湖[B.S.L(+84.371)]", "B.S.L", "+84.371"},
};

namespace {
// Runs parallel to kHorizontalDatums: the same index must mean the same datum in both, with csNone
// for the last entry.
constexpr TLuCSType kDatumTypes[5] = {csJGD2024, csJGD2011, csJGD2000, csJPN, csNone};

// Turns a zero-based index into the one-based zone text: 8 gives "9(X,Y)". Loading compares
// against this same text, so both directions must agree.
std::string ZoneText(int index) {
    return std::to_string(index + 1) + "(X,Y)";
}

std::string Bytes(const TLandXMLInfo& R) {
    TMemoryStream m;
    R.SaveToStream(m);
    return std::string(m.Bytes().begin(), m.Bytes().end());
}
} // namespace

void TLandXMLOptionsState::BuildCriteriaList() {
    const int32_t v = JLXMLVersion();
    Criteria.clear();
    // The version packs the minor number in the second byte: 0x010600 admits 6 down to 0, seven
    // entries in all.
    for (int m = 8; m >= 0; --m)
        if (v >= 0x010000 + m * 0x100)
            Criteria.push_back("MlitLandXmlVer.1." + std::to_string(m));
    const int n = static_cast<int>(Criteria.size());
    // Fewer than eight entries are laid out for two rows, more for three, rounding accordingly: 7
    // entries give 4 columns, 9 give 3.
    CriteriaColumns = n < 8 ? (n + 1) / 2 : (n + 1) / 3;
    if (CriteriaColumns < 1)
        CriteriaColumns = 1;
    OptionVisible = v >= 0x10600;
    // The choice is a position in the list, so one beyond the rebuilt list becomes no choice.
    if (CriterionIndex >= n)
        CriterionIndex = -1;
}

bool TLandXMLOptionsState::AreaPntsEnabled() const {
    return CriterionIndex >= 0 && GetCriteriaMinorVersion(Criteria[size_t(CriterionIndex)]) > 5;
}

int32_t TLandXMLOptionsState::SelectedEpsgCode() const {
    TLuCSInfo cs;
    cs.SetCSType(DatumIndex >= 0 && DatumIndex < 5 ? kDatumTypes[DatumIndex] : csNone);
    cs.SetZone(ZoneIndex + 1);
    return cs.GetEpsgCode();
}

// Empty name, phase, zone and height fields leave the current settings alone, while an empty or
// unknown datum resets to the last entry. The record is not const because its EPSG code is updated
// here.
void TLandXMLOptionsState::LoadLandXMLInfo(TLandXMLInfo& R) {
    if (!R.projectName.empty())
        ProjectName = R.projectName;
    if (!R.projectPhase.empty()) {
        ProjectPhase = R.projectPhase;
        // Stays -1 when the text matches no table entry, which marks it as free text.
        ProjectPhaseIndex = -1;
        for (int i = 0; i < 11; ++i)
            if (ProjectPhase == kProjectPhases[i])
                ProjectPhaseIndex = i;
    }
    if (!R.applicationCriterion.empty())
        for (size_t i = 0; i < Criteria.size(); ++i)
            if (SameAscii(Criteria[i], R.applicationCriterion))
                CriterionIndex = static_cast<int>(i);
    // With no criterion matched or chosen before, the last and therefore oldest entry is taken,
    // unless 1.7 is on offer.
    if (CriterionIndex < 0 && !Criteria.empty()) {
        CriterionIndex = static_cast<int>(Criteria.size()) - 1;
        for (size_t i = 0; i < Criteria.size(); ++i)
            if (Criteria[i] == "MlitLandXmlVer.1.7")
                CriterionIndex = static_cast<int>(i);
    }
    // A record without a criterion only overrides author and company where it has them. One with a
    // criterion replaces both even with empty text, so the values about to be lost are first
    // copied to the Bak fields.
    if (R.applicationCriterion.empty()) {
        if (!R.createdBy.empty())
            CreatedBy = R.createdBy;
        if (!R.company.empty())
            Company = R.company;
    } else {
        if (R.createdBy.empty())
            BakCreatedBy = CreatedBy;
        if (R.company.empty())
            BakCompany = Company;
        CreatedBy = R.createdBy;
        Company = R.company;
    }
    DatumIndex = -1;
    if (!R.horizontalDatum.empty())
        for (int i = 0; i < 5; ++i)
            if (SameAscii(R.horizontalDatum, kHorizontalDatums[i]))
                DatumIndex = i;
    if (DatumIndex < 0)
        DatumIndex = 4;
    // The zone first: the code of the zone shown before it would make a
    // dialog closed without a change look like a change.
    if (!R.horizontalCoordinateSystemName.empty())
        for (int i = 0; i < 19; ++i)
            if (SameAscii(R.horizontalCoordinateSystemName, ZoneText(i)))
                ZoneIndex = i;
    R.EpsgCodeNo = ZoneEnabled() ? SelectedEpsgCode() : 0;
    // Matched by offset and not by code, because "A.P" stands for two entries, -1.1344 and
    // -0.8333.
    if (!R.differTP.empty())
        for (int i = 8; i >= 0; --i)
            if (R.differTP == kVerticalDatums[i].DifferTP)
                VerticalIndex = i;
    AreaPnts = R.bAreaPnts;
}

bool TLandXMLOptionsState::StoreLandXMLInfo(TLandXMLInfo& R) const {
    // Taken before the first assignment; the comparison at the end depends on it.
    const std::string before = Bytes(R);
    R.projectName = ProjectName;
    // Index 10, the last phase in the table, is stored as empty text.
    R.projectPhase = ProjectPhaseIndex == 10 ? "" : ProjectPhase;
    R.applicationCriterion = CriterionIndex >= 0 ? Criteria[size_t(CriterionIndex)] : "";
    R.createdBy = CreatedBy;
    R.company = Company;
    // "なし" (and no choice) clears the coordinate system.
    if (DatumIndex >= 0 && DatumIndex < 4) {
        R.horizontalDatum = kHorizontalDatums[DatumIndex];
        R.horizontalCoordinateSystemName = ZoneText(ZoneIndex);
        R.EpsgCodeNo = SelectedEpsgCode();
    } else {
        R.horizontalDatum.clear();
        R.horizontalCoordinateSystemName.clear();
        R.EpsgCodeNo = 0;
    }
    // An index outside the table falls back to the first entry, so a vertical datum is always
    // written.
    const TVerticalDatum& vd = kVerticalDatums[VerticalIndex >= 0 && VerticalIndex < 9 ? VerticalIndex : 0];
    R.verticalDatum = vd.Code;
    R.differTP = vd.DifferTP;
    R.bAreaPnts = AreaPnts;
    return Bytes(R) != before;
}

bool TLandXMLOptionsState::CanClose(std::string& Message) const {
    // No chosen criterion counts as -1, so JGD2024 is refused then as well.
    const int32_t n = CriterionIndex >= 0 ? GetCriteriaMinorVersion(Criteria[size_t(CriterionIndex)]) : -1;
    if (n <= 6 && DatumIndex == 0) {
        Message = kJGD2024Refused;
        return false;
    }
    return true;
}

} // namespace kel::landxml
