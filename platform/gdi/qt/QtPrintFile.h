#pragma once
// The file of a printer that writes PDF while a print is written: the
// printer writes a temporary beside it (the safe saver's, see
// platform/win/SafeFile.h), which replaces the file only when the print is
// complete, so that no half-written or empty file is ever seen under its
// name and a failed or killed print leaves the earlier file as it was.
// Printers without a file are left alone.
#include <QString>

#include <memory>

class QPrinter;

namespace kel::win {
class TSafeFileWriter;
}

namespace kel::gdi {

class TPrintFile {
public:
    // Raises EFCreateError naming the file when it is read-only or no
    // temporary can be made.
    explicit TPrintFile(QPrinter& printer);
    // Without Commit the temporary is removed; the printer names its file
    // again.
    ~TPrintFile();
    TPrintFile(const TPrintFile&) = delete;
    TPrintFile& operator=(const TPrintFile&) = delete;

    // The finished print (its painter ended) takes the file's name; raises
    // EWriteError naming the file when the printer failed or the file
    // cannot be replaced.
    void Commit();

private:
    QPrinter& FPrinter;
    QString FTarget;
    std::unique_ptr<win::TSafeFileWriter> FFile;
};

} // namespace kel::gdi
