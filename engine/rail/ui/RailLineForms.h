#pragma once
// The railway line data of a route on a form: a record of the form's
// controls (any of them may be missing) that the route fills, empties and
// reads back, with station edits that show, take and offer stations in the
// base route's notation; and the settings dialog's track type, up/down type
// and base and constant routes of a railway settings file.
#include "engine/rail/RailLineData.h"

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;

namespace kel {

class TDblEdit;
class TKelGrid;
class TKelRadioGroup;
class TRWBData;
class TStaEdit;

struct TDispComponentInfo {
    QLineEdit* edtFileName = nullptr;
    QLineEdit* edtComment = nullptr;
    QLineEdit* edtBaseComment = nullptr;
    QLineEdit* edtConstComment = nullptr;
    QLineEdit* edtTrackType = nullptr;
    QLineEdit* edtUpDownType = nullptr;
    QLineEdit* edtSpeed = nullptr;
    TStaEdit* edtSSta = nullptr;
    TStaEdit* edtESta = nullptr;
    TDblEdit* edtSokPit = nullptr;
    TStaEdit* edtCalcSSta = nullptr;
    TStaEdit* edtCalcESta = nullptr;
    QComboBox* cbxJsf = nullptr;
    QComboBox* cbxRail = nullptr;
    TDblEdit* edtCalcPitch = nullptr;
    TDblEdit* edtStartNo = nullptr;
    TKelRadioGroup* grpPitMode = nullptr;
    QCheckBox* chkIncludeMain = nullptr;
    QCheckBox* chkRevOrder = nullptr;
    QCheckBox* chkIncludeJsf = nullptr;
    QCheckBox* chkExcludeVCL = nullptr;
    QCheckBox* chkIncludeNin = nullptr;
    QComboBox* cbxNin = nullptr;
    QGroupBox* grpBox = nullptr;
    QAbstractButton* btnSan = nullptr;
    TDblEdit* edtSokuPitch = nullptr;

    // Every control to its empty state (pitch 0 in the railway mode, 20
    // outside it).
    void Clear(TRldRwMode ARwMode) const;
};

// The form side of a route's railway line data.
class TRailLineDisp {
public:
    explicit TRailLineDisp(TRailLineData& AData) : FData(AData) {}

    void SetDispComponent(const TDispComponentInfo& ADispComp);
    const TDispComponentInfo& DispComp() const { return FDispComp; }
    void DispClear();
    void DispData();
    void DispSpeed();
    void DispMaxDesignSpeed() { DispSpeed(); }
    void GetData();
    void GetRailIndex();
    void GetJsfIndex();
    // The alignment whose notation is shown and the one whose stations are
    // converted: this route's for both without a base route or conversion.
    void GetStyleSyu(TTeskSYU*& StyleSyu, TTeskSYU*& ValueSyu) const;
    bool SetStaEdit(TStaEdit* AStaEdit, bool ForceCombo);
    bool SetStaEdit(TStaEdit* AStaEdit, bool ForceCombo, double Value);
    // This route's station for the base station typed; 0 without an edit.
    void GetStaEdit(TStaEdit* AStaEdit, double& Value) const;
    // Station column ix (1 to 16) of a grid like a station edit, offering
    // every main point.
    void SetStaGrid(TKelGrid* AGrid, int ix);

private:
    TRailLineData& FData;
    TDispComponentInfo FDispComp;
};

// The settings dialog of a railway settings file.
void RWBDispData(TRWBData& ARWB, QComboBox* cbxRailTrackType, QComboBox* cbxRailUpDownType,
                 QLineEdit* edtRailFileBase, QLineEdit* edtRailCommentBase, QLineEdit* edtRailFileConst,
                 QLineEdit* edtRailCommentConst);
void RWBGetData(TRWBData& ARWB, QComboBox* cbxRailTrackType, QComboBox* cbxRailUpDownType,
                QLineEdit* edtRailFileBase, QLineEdit* edtRailCommentBase, QLineEdit* edtRailFileConst,
                QLineEdit* edtRailCommentConst);
// The up/down list is enabled unless the track type is the survey centre
// line.
void RWBChgTrackType(QComboBox* cbxRailTrackType, QComboBox* cbxRailUpDownType);

} // namespace kel
