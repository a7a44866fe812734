#include "platform/gdi/qt/QtPrintFile.h"

#include "platform/sys/FileErrors.h"
#include "platform/sys/KelError.h"
#include "platform/win/FileSystem.h"
#include "platform/win/SafeFile.h"

#include <QPrinter>

#include <cerrno>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace kel::gdi {

namespace {

// Whether the PDF file ends with its trailer: the printer does not tell of
// a write that failed (a full disk), it leaves the file cut.
bool EndsWithTrailer(const std::string& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char tail[64] = {};
    const off_t size = ::lseek(fd, 0, SEEK_END);
    const off_t from = size > off_t(sizeof tail) ? size - off_t(sizeof tail) : 0;
    const ssize_t n = size > 0 ? ::pread(fd, tail, size_t(size - from), from) : 0;
    ::close(fd);
    std::string t(tail, n > 0 ? size_t(n) : 0);
    while (!t.empty() && (t.back() == '\n' || t.back() == '\r' || t.back() == ' '))
        t.pop_back();
    return t.ends_with("%%EOF");
}

// Why more cannot be written to the file (one byte tried): the system's
// error number, 0 when it can.
int WriteProblem(const std::string& file) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const int err = ::write(fd, "\n", 1) == 1 ? 0 : errno;
    ::close(fd);
    return err;
}

} // namespace

TPrintFile::TPrintFile(QPrinter& printer) : FPrinter(printer) {
    if (printer.outputFormat() != QPrinter::PdfFormat || printer.outputFileName().isEmpty())
        return;
    FTarget = printer.outputFileName();
    // A read-only file is not replaced (as a drawing is not saved over
    // one), also not by the superuser.
    const std::string target = FTarget.toStdString();
    if (win::IsReadOnlyFile(target))
        throw EFCreateError(CannotWriteFileText(target, EACCES));
    FFile = std::make_unique<win::TSafeFileWriter>(target);
    printer.setOutputFileName(QString::fromStdString(FFile->TempName()));
}

TPrintFile::~TPrintFile() {
    if (!FFile)
        return;
    FFile.reset(); // a print that did not finish
    FPrinter.setOutputFileName(FTarget);
}

void TPrintFile::Commit() {
    if (!FFile)
        return;
    if (FPrinter.printerState() == QPrinter::Error || FPrinter.printerState() == QPrinter::Aborted)
        throw EWriteError(CannotWriteFileText(FTarget.toStdString()));
    if (!EndsWithTrailer(FFile->TempName()))
        throw EWriteError(CannotWriteFileText(FTarget.toStdString(), WriteProblem(FFile->TempName())));
    FFile->Commit();
    FFile.reset();
    FPrinter.setOutputFileName(FTarget);
}

} // namespace kel::gdi
