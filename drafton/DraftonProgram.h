#pragma once
// The drawing editor drafton: a thin host program over the drawing engine.
// It starts the engine as a design program does and opens the drawings it
// is given in edit windows; the windows' own menus open, import, edit,
// save, export and print.
#include <string>
#include <vector>

namespace kel {

class TKelAD00Form;

struct TDraftonOptions {
    bool Help = false, Version = false, NoSplash = false;
    // "--assoc" / "--remove-assoc": the desktop's file association of the
    // drawings and SXF files, changed only when asked (the first wins).
    enum class TAssoc { None, Register, Remove } Assoc = TAssoc::None;
    std::vector<std::string> Files;
    std::string Error; // the first fault of the command line
};

// "--" ends the switches; any other parameter beginning with "-" that is
// not one of UsageText's switches is a fault.
TDraftonOptions ParseDraftonCommandLine(const std::vector<std::string>& args);
std::string DraftonUsageText();
// The association switch run for the program at ExePath: the message told
// the user, false when a file could not be written.
bool RunDraftonAssoc(TDraftonOptions::TAssoc assoc, const std::string& exePath, std::string& message);
std::string DraftonVersionText();
// The text of the about box (ヘルプ → バージョン情報): the program and its version.
std::string DraftonAboutText();

// Starts the engine as a host program does: the toolkit's message boxes
// and text measures, the engine's one start through its edit windows'
// lists (StartDraftonEngine), then the input kinds of a design program, the
// export library and the 3D view. Once the application object exists; once.
void StartDraftonHost();

// The program's window on the files (UTF-8 names): none an empty window on
// a new drawing, drawings one window with their pages, one file of another
// format an empty window that converts it through its open command. Shown;
// null with problem set when nothing could be opened (the message names
// the file).
TKelAD00Form* OpenDraftonWindow(const std::vector<std::string>& files, std::string& problem);

// The program: its exit status (0, 1 when no file could be opened, 2 for a
// faulty command line).
int DraftonMain(int argc, char** argv);

} // namespace kel
