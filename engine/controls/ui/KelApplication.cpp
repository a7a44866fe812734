#include "engine/controls/ui/KelApplication.h"

#include "engine/controls/MessageDlg.h"
#include "platform/sys/KelError.h"

#include <csignal>
#include <cstdio>
#include <new>

namespace kel {

TKelApplication::TKelApplication(int& argc, char** argv) : QApplication(argc, argv) {
    // A write beyond the process's file-size limit fails as a write (the
    // save reports it) instead of ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
}

std::string CommandFailureText(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const EKelError& e) {
        return e.what();
    } catch (const std::bad_alloc&) {
        return "メモリが不足しています。操作を中止しました。";
    } catch (const std::exception& e) {
        return std::string("予期しないエラーが発生しました。操作を中止しました。\n") + e.what();
    } catch (...) {
    }
    return "予期しないエラーが発生しました。操作を中止しました。";
}

bool TKelApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const EAbort&) {
        return false;
    } catch (...) {
        const std::string text = CommandFailureText(std::current_exception());
        static bool showing = false;
        std::fprintf(stderr, "%s\n", text.c_str());
        if (!showing) {
            showing = true;
            try {
                dwaMessageDlg(text, mtError, {mbOK}, 0);
            } catch (...) {
            }
            showing = false;
        }
        return false;
    }
}

} // namespace kel
