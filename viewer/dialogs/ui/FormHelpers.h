#pragma once
// Small shared pieces of the dialog forms: UTF-8 texts, message boxes with
// their captions, the designed size as minimum size.
#include <QBoxLayout>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include <string>

namespace kel {

inline QString Q(const std::string& s) {
    return QString::fromUtf8(s.data(), static_cast<int>(s.size()));
}
inline QString Q(const char* s) {
    return QString::fromUtf8(s);
}
inline std::string U(const QString& s) {
    return s.toUtf8().toStdString();
}

// Message box flags as the message layer reads them.
inline constexpr unsigned kMbOk = 0x00;
inline constexpr unsigned kMbYesNo = 0x04;
inline constexpr unsigned kMbIconError = 0x10;
inline constexpr unsigned kMbIconQuestion = 0x20;
inline constexpr unsigned kMbIconInformation = 0x40;
inline constexpr int kIdYes = 6;

void ShowError(const std::string& Text, const std::string& Caption = "エラー");
void ShowInformation(const std::string& Text, const std::string& Caption);
// True on Yes.
bool AskYesNo(const std::string& Text, const std::string& Caption);

// A right-aligned row of an OK and a cancel button below Lay's contents;
// cancel rejects, OK accepts when ConnectOk (else the caller checks first).
void AddOkCancel(QDialog* Dialog, QBoxLayout* Lay, QPushButton*& Ok, QPushButton*& Cancel, const char* OkText,
                 const char* CancelText, bool ConnectOk);

// The number in an edit (finite, locale-free); false when there is none.
bool EditNumber(const QLineEdit* Edit, double& Value);
// Shows a number with a fixed count of decimals.
void SetEditNumber(QLineEdit* Edit, double Value, int Decimals);

// The form's size as laid out becomes its minimum size.
void UseDesignSizeAsMinimum(QWidget* Form);

} // namespace kel

namespace kel {

// The form's placement in its class's settings section (the widget's
// object name), restored when it is created and saved when it closes.
void RestorePlacement(QWidget* Form);
void SavePlacement(QWidget* Form);
// One integer of a form's settings section.
int ReadFormInt(const std::string& Form, const std::string& Name, int Default);
void WriteFormInt(const std::string& Form, const std::string& Name, int Value);

} // namespace kel
