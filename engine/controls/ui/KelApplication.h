#pragma once
// The application object of the suite's programs. An exception that
// escapes the handling of an event (a menu command, a key, a button, a
// timer) ends that command only: its message is shown in an error box over
// the window the user works in and the program goes on. The silent abort
// (EAbort) ends a command without a box. An exception met while such a box
// is up goes to stderr, so that a failing paint cannot stack boxes. A
// write beyond the file-size limit fails as a write, without ending the
// program.
#include <QApplication>

#include <exception>
#include <string>

namespace kel {

class TKelApplication : public QApplication {
public:
    TKelApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// The text of the box for an exception that ended a command: the system's
// own message of an error of ours, else a general one with what is known.
std::string CommandFailureText(std::exception_ptr error);

} // namespace kel
