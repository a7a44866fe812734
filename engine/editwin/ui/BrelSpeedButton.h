#pragma once
// A command button that a host or a tool adds to the edit window's command
// bar at run time (AddButton of the window interface). It carries the tag
// the adder looks it up by, the help of the command it starts and an
// optional click handler; clicking runs OnClick, the adder may also connect
// to clicked(). The window owns the button.
#include <QToolButton>

#include <cstdint>
#include <functional>
#include <string>

namespace kel {

class TBrelSpeedButton : public QToolButton {
public:
    explicit TBrelSpeedButton(QWidget* parent = nullptr) : QToolButton(parent) {
        setFixedSize(26, 26);
        setFocusPolicy(Qt::NoFocus);
        connect(this, &QToolButton::clicked, this, [this] {
            if (OnClick)
                OnClick();
        });
    }

    int32_t Tag = 0;
    // The help file (system code page) and context of the command.
    std::string HelpFile;
    int32_t HelpContext = 0;
    std::function<void()> OnClick;
};

} // namespace kel
