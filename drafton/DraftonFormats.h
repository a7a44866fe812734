#pragma once
// What the drawing editor does with a file named on its command line: the
// engine's own drawing opens as it is, a file of an exchange format the
// engine reads goes through the edit window's open and conversion command,
// anything else is refused with a message. The one place where the program
// asks the engine which formats it knows.
#include <string>

namespace kel {

enum class TDraftonFile {
    dfDrawing, // the engine's own drawing file (.dov)
    dfImport,  // a file of a format the engine converts into a drawing
    dfUnknown, // a kind no reader of this build knows
    dfMissing  // no such file, or not a file
};

struct TOpenInfo;

TDraftonFile ClassifyDraftonFile(const std::string& file);
// The same for a file looked at once; the look is handed on to its open.
TDraftonFile ClassifyDraftonFile(const TOpenInfo& info);
// The message for a file that cannot be opened (naming it); empty for the
// kinds that open.
std::string DraftonFileProblem(TDraftonFile kind, const std::string& file);

} // namespace kel
