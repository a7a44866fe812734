#pragma once
// The common colour dialog and the slope-data format choice.
#include "viewer/dialogs/CommonColors.h"

#include <QDialog>

#include <functional>

class QButtonGroup;
class QGroupBox;
class QPushButton;
class QRadioButton;
class QWidget;

namespace kel {

class TKelGrid;

class TTeskRD12Form : public QDialog {
public:
    explicit TTeskRD12Form(QWidget* Owner);
    void Init(bool RoadMode);
    void DispData(const TCommonColors& C);
    // The colours of the grid ("$" hexadecimal, low 24 bits); a cell that
    // does not read as a colour keeps the value it was filled with.
    TCommonColors GetData() const;
    // The colour button of a cell: the chooser with that cell's colour; on
    // OK the colour goes into column 1 of every selected row.
    void GridButtonClick(std::int32_t ACol, std::int32_t ARow);
    // The colour chooser (tests replace it): true with a colour chosen.
    static std::function<bool(QWidget* Parent, std::int32_t& Color)> ChooseColor;

    TKelGrid* GridColor = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    TCommonColors FShown;
};

// Runs the colour dialog on the document; true when a colour changed
// (all seven are then written to the document). Prepare (tests) acts on
// the form before it is shown.
bool ExecuteColorSettingsDialog(QWidget* Owner, bool RoadMode, TTeskAPE& Document,
                                const std::function<void(TTeskRD12Form&)>& Prepare = {});

class TAODNROPEForm : public QDialog {
public:
    explicit TAODNROPEForm(QWidget* Owner, TSlopeSpecStore Store = TSlopeSpecStore::Settings());
    void Init(std::int32_t ACOperation);
    // The kind of the selected item, 0 for none.
    std::int32_t SelectedKind() const;
    void WriteACOperation();

    QGroupBox* rgItems = nullptr;
    QRadioButton* Items[3] = {nullptr, nullptr, nullptr};
    QPushButton* btnOk = nullptr;

private:
    QButtonGroup* FGroup = nullptr;
    TSlopeSpecStore FStore;
    bool FIniting = false;
};

bool ExecuteSlopeSpecDialog(QWidget* Owner, std::int32_t& Kind, const TSlopeSpecStore& Store,
                            const std::function<void(TAODNROPEForm&)>& Prepare = {});
// The window's choice at the start of a hosted road scene: Kind 1..3 is the
// preset (else the remembered choice); on OK Kind is the chosen kind.
bool ChooseSlopeDataSpec(QWidget* Owner, std::int32_t& Kind,
                         const TSlopeSpecStore& Store = TSlopeSpecStore::Settings(),
                         const std::function<void(TAODNROPEForm&)>& Prepare = {});

} // namespace kel
