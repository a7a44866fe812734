#pragma once
// Icons that a library module carries as named resources, and setting one
// on a window by its handle.
#include <QIcon>

#include <cstdint>
#include <string>

namespace kel {

// Loads the module ModuleFile (UTF-8 path; the running program itself when
// it names the program), takes its icon resource ResourceName and unloads
// the module again; the icon's pixels are copied first, so it stays valid.
// Throws EKelError "%sをロードできません" with the file name when the module
// cannot be loaded and "存在しないアイコンリソース" when it has no such icon.
QIcon LoadModuleIcon(const std::string& ModuleFile, const std::string& ResourceName);

// Sets the icon of the window with the handle (an edit window's handle or
// a window's system id); nothing when the handle is not a window.
void SetWindowIcon(std::uint64_t Window, const QIcon& Icon);

} // namespace kel
