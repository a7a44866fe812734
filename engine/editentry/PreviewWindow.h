#pragma once
// A drawing window that an import form shows as its preview: opened over the
// form through the exported open call, modal, and closed before the call
// returns.
#include "engine/drawing/BrelInterface.h"
#include "engine/drawing/PageRecords.h"

#include <cstdint>
#include <string>
#include <vector>

#include <string>

class QWidget;

namespace kel {

struct TPlotCtl;

// Opens the pages with the style (its modal bit is answered here: the open
// export itself runs no modal loop); the window's title format and its first
// output name are the first page's comment, Owner (may be null) owns it.
// Returns after the window has gone; at once when it could not be opened.
void OpenModalPreviewWindow(QWidget* Owner, const std::vector<TDovFileList>& Pages, std::uint64_t Style);

// The modal plan-mode 3D model view of a drawing through the model viewer's
// export of a loaded module (the engine never loads the viewer itself),
// owned by Owner's window (may be null), FileName in its caption. False when
// no loaded module offers the viewer.
bool ShowLoadedModelViewer(QWidget* Owner, TPlotCtl* Plot, const std::string& FileName);

// The section drawings' preview: modeless over the pages with Owner's
// window as parent (file conversion, printing, pages, the font and layer
// buttons, figure moves, font edits, the move pitch, the hidden figure form
// and DXF in millimetres) with the write-all items, titled "地盤高確認 %%C",
// with the library's "PREVIEW" icon, drawing in order, each page's output
// name from OutNames (UTF-8), and help through Help (the opening edit
// window's; may be null): its help file, and of its help requests only the
// save-all dialog's, every other answered with -1. Its handle, 0 when it
// could not be opened. The icon is loaded before the window opens, so its
// errors (see LoadModuleIcon) leave no window behind.
std::uint64_t OpenSectionPreviewWindow(QWidget* Owner, const std::vector<TDovFileList>& Pages,
                                       const std::vector<std::string>& OutNames,
                                       IBrelHelpContext* Help = nullptr);

// The preview's answer to a help request: the save-all dialog's context
// from the opening window's event, -1 for any other request or without one.
std::int32_t PreviewHelpEvent(const TGetBrelHelpContextEvent& Opener, TDwaHelpGene Request);

} // namespace kel
