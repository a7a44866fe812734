#pragma once
// The grid drawings' progress on the shared progress window, and the
// desktop's opener of exported documents.
namespace kel {

// Points the process's grid progress at the shared progress window
// (idempotent).
void InstallQtGridProgress();
// Opens exported documents (KMZ) with the desktop's program for them.
void InstallQtDocumentOpener();

} // namespace kel
