#pragma once
// The progress window of list printing (TMesForm): one panel whose text
// says how far printing has come, and a cancel button. Writing Mes sets
// the text and repaints at once, so the text is current while the printing
// loop runs. While shown the window is application modal: the printing
// loop's pass over pending events reaches this window only.
#include <QDialog>

class QLabel;
class QPushButton;

namespace kel {

class TMesForm : public QDialog {
public:
    explicit TMesForm(QWidget* parent = nullptr);

    QString Mes() const;
    void SetMes(const QString& text);
    // Set by the cancel button, Escape or closing the window; the printing
    // loop stops before its next page.
    bool Cancelled() const noexcept { return FCancelled; }

    QLabel* Panel1 = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    void reject() override;
    void closeEvent(QCloseEvent* e) override;

private:
    bool FCancelled = false;
};

} // namespace kel
