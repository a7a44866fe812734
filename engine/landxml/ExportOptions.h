#pragma once
// The header settings confirmed before a surface file is saved as LandXML:
// the choices offered (criteria up to the highest output version), their
// transfer from and to the mesh file's LandXML record, and the rule that
// refuses JGD2024 before criterion 1.7. The dialog shows this state.
#include "engine/landxml/LandXMLInfo.h"

#include <string>
#include <vector>

namespace kel::landxml {

extern const char* const kProjectPhases[11];
extern const char* const kHorizontalDatums[5]; // the last is "なし"
struct TVerticalDatum {
    const char* Caption;
    const char* Code;
    const char* DifferTP;
};
extern const TVerticalDatum kVerticalDatums[9];

struct TLandXMLOptionsState {
    std::string ProjectName;
    std::string ProjectPhase = "概略";
    int ProjectPhaseIndex = 0;         // -1 for a text typed in
    std::vector<std::string> Criteria; // newest first
    int CriteriaColumns = 1;
    bool OptionVisible = false;
    int CriterionIndex = -1;
    std::string CreatedBy, Company;
    std::string BakCreatedBy, BakCompany;
    int DatumIndex = -1;
    int ZoneIndex = 8; // zone 9
    int VerticalIndex = 0;
    bool AreaPnts = false;

    // The criteria offered under the highest output version.
    void BuildCriteriaList();
    bool AreaPntsEnabled() const;
    bool ZoneEnabled() const { return DatumIndex >= 0 && DatumIndex < 4; }
    int32_t SelectedEpsgCode() const;
    // The settings of a record; EpsgCodeNo of the record is set on the way.
    void LoadLandXMLInfo(TLandXMLInfo& R);
    // The record from the settings; true when its stream form changed.
    bool StoreLandXMLInfo(TLandXMLInfo& R) const;
    // False with the message for JGD2024 before criterion 1.7.
    bool CanClose(std::string& Message) const;
};

} // namespace kel::landxml
