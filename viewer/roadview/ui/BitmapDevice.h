#pragma once
// The toolkit's drawing device over a 24-bit bitmap's own pixels, installed
// as the device of big-bitmap strips and movie frames.
namespace kel {
// Installs the device factory (idempotent).
void InstallBitmapDeviceFactory();
} // namespace kel
