// The program's saves under faults, as the user's work meets them: the
// drawing save and the DXF, DWG and SXF exports of the window on a full
// disk, killed at the start, in the middle and at the end of the write,
// into a folder in place of the file, a folder that refuses files and
// through a symbolic link; the print to a PDF file likewise; two windows,
// of this program and of a second one started beside it, on one drawing.
#include "DraftonTestKit.h"

#include "platform/sys/FileErrors.h"
#include "platform/win/OpenFileMark.h"
#include "platform/win/tests/FileLimitChild.h"

#include <QFileInfo>
#include <QPrinter>

#include <csignal>
#include <fcntl.h>
#include <set>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#ifndef KEL_DRAFTON_PROGRAM
#define KEL_DRAFTON_PROGRAM "drafton"
#endif

using namespace kel::drafton_test;

namespace {

std::string Contents(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

std::set<std::string> Names(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.insert(e.path().filename().string());
    return names;
}

// The window's save in a child process whose files may grow to limit bytes
// (RunWithFileLimit): 0 saved, 1 not, 128 + the signal that ended it; the
// window's messages of the child in *log.
int SaveInChild(TKelAD00Form& form, const std::string& out, rlim_t limit, bool killed, std::string* log) {
    return kel::testing::RunWithFileLimit(
        limit, killed,
        [&](int fd) {
            ::dup2(fd, 2);
            ::setenv("KEL_DEBUG_WINDOW", "1", 1);
            TDxfOption opt;
            const bool ok = form.Model().SaveFileCore(form.Model().ZuIdx(), out, &opt);
            std::fflush(stderr);
            return ok ? 0 : 1;
        },
        log);
}

class DraftonSavesTest : public DraftonWindowTest {
protected:
    void SetUp() override {
        DraftonWindowTest::SetUp();
        Out = Dir / "出力 out";
        fs::create_directories(Out);
    }
    fs::path Out;
};

} // namespace

// Each output kind under each fault: the earlier file stays byte for byte
// (or the new one is complete), the next save leaves no file of ours
// behind, a link is saved through to its file and a folder in place of the
// file stays a folder. The faults that end the writer run the save in a
// child process of this one (a window on the screen's connection cannot be
// forked).
TEST_F(DraftonSavesTest, SavesUnderFaultsKeepTheEarlierFile) {
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        GTEST_SKIP() << "the saves are forked off-screen only";
    TKelAD00Form* form = OpenStartWindow();
    ASSERT_NE(form, nullptr);
    TEditWindow& m = form->Model();
    TDxfOption opt;
    const std::string earlier = "the earlier file\n";
    for (const char* ext : {".dov", ".dxf", ".dwg", ".sfc"}) {
        SCOPED_TRACE(ext);
        const fs::path file = Out / (std::string("図面") + ext);
        // The size of a complete output, for the bytes to stop at.
        ASSERT_TRUE(m.SaveFileCore(m.ZuIdx(), file.string(), &opt));
        const std::string complete = Contents(file);
        ASSERT_GT(complete.size(), 100u);
        for (const rlim_t at : {rlim_t(0), rlim_t(complete.size() / 2), rlim_t(complete.size() - 1)}) {
            SCOPED_TRACE(at);
            std::ofstream(file, std::ios::binary) << earlier;
            EXPECT_EQ(SaveInChild(*form, file.string(), at, true, nullptr), 128 + SIGXFSZ);
            EXPECT_EQ(Contents(file), earlier);
            ASSERT_TRUE(m.SaveFileCore(m.ZuIdx(), file.string(), &opt));
            EXPECT_EQ(Contents(file).size(), complete.size());
            EXPECT_EQ(Names(Out), std::set<std::string>{file.filename().string()});
        }
        // A full disk: the failure names the file and says why.
        std::ofstream(file, std::ios::binary) << earlier;
        std::string log;
        EXPECT_EQ(SaveInChild(*form, file.string(), complete.size() / 2, false, &log), 1);
        EXPECT_EQ(Contents(file), earlier);
        EXPECT_NE(log.find("出力に失敗しました\r\n[" + file.string() + "]"), std::string::npos) << log;
        EXPECT_NE(log.find(OsErrorText(EFBIG)), std::string::npos) << log;
        EXPECT_EQ(Names(Out), std::set<std::string>{file.filename().string()});
        fs::remove(file);

        // Through a link to its file; a folder in place of the file.
        const fs::path real = Out / (std::string("実体") + ext), link = Out / (std::string("リンク") + ext);
        std::ofstream(real, std::ios::binary) << earlier;
        fs::create_symlink(real.filename(), link);
        EXPECT_TRUE(m.SaveFileCore(m.ZuIdx(), link.string(), &opt));
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link)));
        EXPECT_EQ(Contents(real).size(), complete.size());
        const fs::path folder = Out / (std::string("フォルダー") + ext);
        fs::create_directory(folder);
        EXPECT_FALSE(m.SaveFileCore(m.ZuIdx(), folder.string(), &opt));
        EXPECT_TRUE(fs::is_directory(folder));
        EXPECT_EQ(Names(Out), (std::set<std::string>{real.filename().string(), link.filename().string(),
                                                     folder.filename().string()}));
        fs::remove_all(folder);
        fs::remove(link);
        fs::remove(real);

        // A read-only file is refused by name, also for the superuser.
        std::ofstream(file, std::ios::binary) << earlier;
        fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        EXPECT_EQ(SaveInChild(*form, file.string(), RLIM_INFINITY, false, &log), 1);
        EXPECT_NE(log.find("\"" + file.string() + "\"は読み取り専用ファイルです。"), std::string::npos)
            << log;
        EXPECT_EQ(Contents(file), earlier);
        EXPECT_EQ(Names(Out), std::set<std::string>{file.filename().string()});
        fs::remove(file);
    }
    // A folder that refuses files: nothing written, nothing left; the
    // failure names the file and says why.
    if (const std::string ro = UnwritableFolder(Dir); !ro.empty())
        for (const char* ext : {".dov", ".dxf", ".dwg", ".sfc"}) {
            const std::string file = ro + "/図面" + ext;
            std::string log;
            EXPECT_EQ(SaveInChild(*form, file, RLIM_INFINITY, false, &log), 1) << file;
            EXPECT_NE(log.find("出力に失敗しました\r\n[" + file + "]"), std::string::npos) << log;
            EXPECT_NE(log.find(OsErrorText(EACCES)), std::string::npos) << log;
            EXPECT_FALSE(fs::exists(file)) << file;
        }
}

namespace {

// 印刷(&P)... into the PDF file named, the print dialog confirmed; the
// window's messages.
std::vector<std::string> PrintThroughMenu(TKelAD00Form& form, const std::string& pdf) {
    TDialogScript print;
    print.Then(FileDialog(QStringLiteral("PDFファイルに印刷"),
                          [&](QFileDialog& d) { EnterName(d, pdf.substr(0, pdf.size() - 4)); }));
    print.Then({[](QWidget* w) { return w->windowTitle() == QStringLiteral("印刷"); },
                [](QWidget* w) {
                    QTest::qWait(200);
                    QTest::keyClick(w, Qt::Key_Return);
                }});
    MenuKeys(form, Qt::Key_F, Qt::Key_P);
    EXPECT_TRUE(print.Done()) << pdf;
    return print.Messages;
}

bool IsPdf(const std::string& file) {
    return Shell("pdfinfo '" + file + "'").find("Pages:") != std::string::npos;
}

} // namespace

// The print into a PDF file replaces the earlier PDF only when the new one
// is complete: a full disk keeps the earlier file, a killed print's
// temporary goes with the next print, a link is printed through to its
// file, a folder stays a folder.
TEST_F(DraftonSavesTest, APrintIntoAPdfKeepsTheEarlierFile) {
    if (!QPrinterInfo::availablePrinterNames().isEmpty())
        GTEST_SKIP() << "the system has a printer";
    TKelAD00Form* form = OpenStartWindow();
    ASSERT_NE(form, nullptr);
    const fs::path pdf = Out / "印刷 print.pdf";
    PrintThroughMenu(*form, pdf.string());
    ASSERT_TRUE(IsPdf(pdf.string()));
    const std::string earlier = Contents(pdf);
    // A print killed before it ended left its temporary.
    const fs::path killed = Out / ".印刷 print.pdf.00112233445566ff.tmp";
    std::ofstream(killed) << "%PDF-1.4 cut";
    {
        // The disk is full half way.
        const rlim_t limit = earlier.size() / 2;
        rlimit keep{};
        ::getrlimit(RLIMIT_FSIZE, &keep);
        const auto handler = ::signal(SIGXFSZ, SIG_IGN);
        const rlimit small{limit, keep.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &small);
        const std::vector<std::string> told = PrintThroughMenu(*form, pdf.string());
        ::setrlimit(RLIMIT_FSIZE, &keep);
        ::signal(SIGXFSZ, handler);
        if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
            ASSERT_EQ(told.size(), 1u);
            EXPECT_NE(told[0].find(CannotWriteFileText(pdf.string(), EFBIG)), std::string::npos) << told[0];
        }
    }
    EXPECT_EQ(Contents(pdf), earlier);
    EXPECT_EQ(Names(Out), std::set<std::string>{pdf.filename().string()});
    // Through a link; a folder in place of the file.
    const fs::path link = Out / "リンク.pdf";
    fs::create_symlink(pdf.filename(), link);
    fs::remove(pdf);
    std::ofstream(pdf) << "earlier";
    PrintThroughMenu(*form, link.string());
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link)));
    EXPECT_TRUE(IsPdf(pdf.string()));
    const fs::path folder = Out / "フォルダー.pdf";
    fs::create_directory(folder);
    PrintThroughMenu(*form, folder.string());
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(Names(Out), (std::set<std::string>{pdf.filename().string(), link.filename().string(),
                                                 folder.filename().string()}));
    // A read-only PDF is not replaced, also not by the superuser.
    const std::string kept = Contents(pdf);
    fs::permissions(pdf, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const std::vector<std::string> told = PrintThroughMenu(*form, pdf.string());
    EXPECT_EQ(Contents(pdf), kept);
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
        ASSERT_EQ(told.size(), 1u);
        EXPECT_NE(told[0].find(CannotWriteFileText(pdf.string(), EACCES)), std::string::npos) << told[0];
    }
    EXPECT_EQ(Names(Out), (std::set<std::string>{pdf.filename().string(), link.filename().string(),
                                                 folder.filename().string()}));
}

namespace {

// The shown page printed into a PDF file as the print command does, in a
// child process whose files may grow to limit bytes (SIGXFSZ at its
// default: the child dies at that byte). The child's exit status (0
// printed), or 128 + the signal that ended it.
int PrintInChild(TKelAD00Form& form, const std::string& pdf, rlim_t limit) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::signal(SIGXFSZ, SIG_DFL);
        const rlimit r{limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &r);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf));
        const bool ok = form.PrintPages({form.Model().ZuIdx()}, printer, true);
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

} // namespace

// A print into a PDF file killed at its start, in its middle and at its
// last byte leaves the earlier PDF byte for byte; the next print replaces
// it with a complete one and leaves nothing of the killed one behind.
TEST_F(DraftonSavesTest, AKilledPrintKeepsTheEarlierPdf) {
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        GTEST_SKIP() << "the prints are forked off-screen only";
    TKelAD00Form* form = OpenStartWindow();
    ASSERT_NE(form, nullptr);
    const fs::path pdf = Out / "印刷 print.pdf";
    ASSERT_EQ(PrintInChild(*form, pdf.string(), RLIM_INFINITY), 0);
    ASSERT_TRUE(IsPdf(pdf.string()));
    const size_t complete = Contents(pdf).size();
    const std::string earlier = "%PDF-1.4 the earlier print\n";
    for (const rlim_t at : {rlim_t(0), rlim_t(complete / 2), rlim_t(complete - 1)}) {
        SCOPED_TRACE(at);
        std::ofstream(pdf, std::ios::binary) << earlier;
        EXPECT_EQ(PrintInChild(*form, pdf.string(), at), 128 + SIGXFSZ);
        EXPECT_EQ(Contents(pdf), earlier);
        EXPECT_EQ(Names(Out).size(), 2u); // the killed print's temporary
        ASSERT_EQ(PrintInChild(*form, pdf.string(), RLIM_INFINITY), 0);
        EXPECT_TRUE(IsPdf(pdf.string()));
        EXPECT_EQ(Names(Out), std::set<std::string>{pdf.filename().string()});
    }
}

namespace {

// The program started on a drawing off-screen, its standard error read
// until a line holding what is awaited (or its end, or 60 s).
struct TSecondProgram {
    pid_t Pid = -1;
    int Err = -1;
    std::string Text;
    explicit TSecondProgram(const std::string& file) {
        int pipe[2];
        if (::pipe(pipe) != 0)
            return;
        Pid = ::fork();
        if (Pid == 0) {
            ::dup2(pipe[1], 2);
            ::close(pipe[0]);
            ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
            ::setenv("KEL_DEBUG_WINDOW", "1", 1);
            ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
            ::execl(KEL_DRAFTON_PROGRAM, "drafton", "--no-splash", file.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(pipe[1]);
        Err = pipe[0];
        ::fcntl(Err, F_SETFL, O_NONBLOCK);
    }
    bool Await(const std::string& what) {
        for (int i = 0; i < 600 && Text.find(what) == std::string::npos; ++i) {
            char buf[1024];
            const ssize_t n = ::read(Err, buf, sizeof buf);
            if (n > 0)
                Text.append(buf, size_t(n));
            else if (n == 0)
                break;
            else
                QTest::qWait(100);
        }
        return Text.find(what) != std::string::npos;
    }
    ~TSecondProgram() {
        if (Pid > 0) {
            ::kill(Pid, SIGKILL);
            int status = 0;
            ::waitpid(Pid, &status, 0);
        }
        if (Err >= 0)
            ::close(Err);
    }
};

} // namespace

// Two programs on one drawing: a second program started on the drawing
// this one shows is told that this process has it and opens it read-only,
// and this window's mark stays; a program that held a drawing and was
// killed leaves its mark, which this window takes over. A save finds out
// that the file changed on disk since it was read and asks: No keeps the
// other program's file, Yes saves.
TEST_F(DraftonSavesTest, TwoProgramsOnOneDrawing) {
    TKelAD00Form* form = OpenStartWindow();
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(form->Model().HoldsShownFile());
    {
        TSecondProgram second(Start);
        ASSERT_GT(second.Pid, 0);
        const std::string told =
            Start + " は開けません\r\n\r\n別のプログラム(プロセス番号 " + std::to_string(::getpid());
        EXPECT_TRUE(second.Await("読み取り専用で開きます")) << second.Text;
        EXPECT_NE(second.Text.find(told), std::string::npos) << second.Text;
    }
    ASSERT_TRUE(win::OpenFileHolder(Start).has_value());
    EXPECT_TRUE(win::OpenFileHolder(Start)->ThisProcess());

    // A drawing another program holds until it is killed.
    const std::string other = (Dir / "他の 図面.dov").string();
    fs::copy_file(Start, other);
    {
        TSecondProgram second(other);
        ASSERT_GT(second.Pid, 0);
        for (int i = 0; i < 600 && !win::OpenFileHolder(other); ++i)
            QTest::qWait(100);
        ASSERT_TRUE(win::OpenFileHolder(other).has_value()) << second.Text;
        EXPECT_EQ(win::OpenFileHolder(other)->Pid, long(second.Pid));
    }
    EXPECT_TRUE(fs::exists(win::OpenFileMarkName(other)));
    std::string problem;
    TKelAD00Form* taken = OpenDraftonWindow({other}, problem);
    ASSERT_NE(taken, nullptr) << problem;
    EXPECT_TRUE(taken->Model().HoldsShownFile());
    delete taken;
    EXPECT_FALSE(fs::exists(win::OpenFileMarkName(other)));

    // Changed on disk by another program; 上書き保存(&S) asks.
    std::ofstream(Start, std::ios::app) << "changed elsewhere";
    const std::string changed = Contents(Start);
    form->Model().SetModified(true);
    for (const QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
        std::string question;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !question.empty())
                return;
            question = box->text().toStdString();
            QTest::mouseClick(box->button(answer), Qt::LeftButton);
        });
        timer.start(50);
        MenuKeys(*form, Qt::Key_F, Qt::Key_S);
        EXPECT_EQ(question,
                  "[" + Start + "]は読み込んだ後に他のプログラムで変更されています。\r\n上書きしますか？");
        if (answer == QMessageBox::No) {
            EXPECT_EQ(Contents(Start), changed);
            EXPECT_TRUE(form->Model().Modified());
        } else {
            EXPECT_NE(Contents(Start), changed);
            EXPECT_FALSE(form->Model().Modified());
        }
    }
}
