#pragma once
// A tool's window behind the tool's narrow form interface: the window's
// apply and close events reach the interface's handlers, the interface's
// show, hide, enable and widget go to the window, and the window dies with
// the link. A window that is gone (closed by Qt) is left alone.
#include <QPointer>
#include <QWidget>

namespace kel {

template <class TForm, class TIntf> class TFormLink : public TIntf {
public:
    explicit TFormLink(TForm* f) : F(f) {
        if constexpr (
            requires { f->OnApply; } && requires { this->OnApply; })
            f->OnApply = [this] {
                if (this->OnApply)
                    this->OnApply();
            };
        f->OnClose = [this] {
            if (this->OnClose)
                this->OnClose();
        };
    }
    TFormLink(const TFormLink&) = delete;
    TFormLink& operator=(const TFormLink&) = delete;
    ~TFormLink() override { delete F.data(); }
    void Show() override {
        if (F)
            F->show();
    }
    void Hide() override {
        if (F)
            F->hide();
    }
    void SetEnabled(bool on) override {
        if (F)
            F->setEnabled(on);
    }
    void* Widget() override { return static_cast<QWidget*>(F.data()); }

protected:
    QPointer<TForm> F;
};

} // namespace kel
