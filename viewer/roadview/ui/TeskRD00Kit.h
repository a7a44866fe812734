#pragma once
// What the road window's files share beside the dialogs' short Qt text
// (FormHelpers.h): the clock of key repeats, the window-system key codes of
// Qt's keys, and the report of a scene file that cannot be opened.
#include "viewer/roadview/ui/TeskRD00Form.h"

#include "viewer/dialogs/ui/FormHelpers.h"
#include "viewer/roadview/ViewMove.h"

#include <QString>

#include <chrono>
#include <cstdint>
#include <exception>
#include <string>

namespace kel::roadform {

inline std::uint32_t NowMs() {
    using namespace std::chrono;
    return static_cast<std::uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

inline std::uint16_t VirtualKeyOf(int key) {
    switch (key) {
    case Qt::Key_Left:
        return VK_LEFT;
    case Qt::Key_Right:
        return VK_RIGHT;
    case Qt::Key_Up:
        return VK_UP;
    case Qt::Key_Down:
        return VK_DOWN;
    case Qt::Key_PageUp:
        return VK_PRIOR;
    case Qt::Key_PageDown:
        return VK_NEXT;
    case Qt::Key_End:
        return VK_END;
    case Qt::Key_Home:
        return VK_HOME;
    default:
        return 0;
    }
}

// A scene file that cannot be read, reported by its name with the reader's
// reason on the next line; the window stays as it was.
void ShowOpenError(TTeskRD00Form& Form, const std::string& FileName, const std::exception& ex);
// Opens a scene file in the window, a failure reported; false when the file
// was not shown.
bool OpenViewerFileReported(TTeskRD00Form& Form, const std::string& FileName);

} // namespace kel::roadform
