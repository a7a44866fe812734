#pragma once
// The grid drawings' progress on the shared progress window.
namespace kel {

// Points the process's grid progress at the shared progress window
// (idempotent).
void InstallQtGridProgress();

} // namespace kel
