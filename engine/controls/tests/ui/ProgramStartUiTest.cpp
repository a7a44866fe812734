// The toolkit's part of a program's start: the language of the toolkit's
// own texts from the locale variables, and those texts in that language
// once the start has run (the buttons of a message box as a user sees them).
#include "engine/controls/ui/ProgramStart.h"
#include "engine/controls/ui/QtMessageDialogs.h"
#include "platform/win/SettingsStore.h"

#include "WidgetApp.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

namespace kel {
namespace {

TEST(ProgramStart, ToolkitLanguageFromTheLocale) {
    struct Case {
        const char *all, *messages, *lang, *want;
    } cases[] = {
        {nullptr, nullptr, nullptr, "ja"}, // nothing set
        {"", "", "", "ja"},                // set but empty
        {nullptr, nullptr, "C", "ja"},     // the plain locale
        {nullptr, nullptr, "POSIX", "ja"},
        {nullptr, nullptr, "C.UTF-8", "ja"},
        {nullptr, nullptr, "ja_JP.UTF-8", "ja"},
        {nullptr, nullptr, "de_DE.UTF-8", "de"},
        {nullptr, "fr_FR", "de_DE.UTF-8", "fr"},       // LC_MESSAGES before LANG
        {"en_US.UTF-8", "fr_FR", "de_DE.UTF-8", "en"}, // LC_ALL first
        {"", "", "sv_SE@euro", "sv"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UiLanguage(c.all, c.messages, c.lang), c.want)
            << (c.all ? c.all : "-") << " " << (c.messages ? c.messages : "-") << " "
            << (c.lang ? c.lang : "-");
}

// Command-line arguments as UTF-8 under the locale's encoding: valid UTF-8
// stands (a real U+FFFD too); other bytes in the locale's encoding, or one
// byte a character where it cannot read them.
TEST(ProgramStart, ArgumentsAreReadAsUtf8OrInTheLocalesEncoding) {
    const std::string plan = "平面図.dov";
    struct Case {
        std::string bytes, codeset, want;
    } cases[] = {
        {plan, "ANSI_X3.4-1968", plan},
        {plan, "EUC-JP", plan},
        {"-\xEF\xBF\xBD-", "EUC-JP", "-\xEF\xBF\xBD-"},
        {"\xCA\xBF\xCC\xCC\xBF\xDE.dov", "EUC-JP", plan}, // 平面図 in EUC-JP
        {"\xCA\xBF\xCC\xCC\xBF\xDE.dov", "eucJP", plan},  // as a locale's name gives it
        {"\x95\xBD\x96\xCA\x90\x7D.dov", "SHIFT_JIS", plan},
        {"caf\xE9.dov", "ANSI_X3.4-1968", "café.dov"},
        {"caf\xE9.dov", "UTF-8", "café.dov"},
        {"caf\xE9.dov", "ISO-8859-1", "café.dov"},
        {"caf\xE9.dov", "no-such-encoding", "café.dov"},
        {"\xE9-", "EUC-JP", "\xC3\xA9-"}, // a lead byte EUC-JP cannot end
        {"", "EUC-JP", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ArgumentAsUtf8(c.bytes, c.codeset), c.want) << c.codeset;
}

TEST(ProgramStart, TheLocalesEncodingFromTheEnvironment) {
    struct Saved {
        const char* name;
        std::string value;
        bool set;
    } saved[] = {{"LC_ALL", {}, false}, {"LC_CTYPE", {}, false}, {"LANG", {}, false}};
    for (auto& v : saved)
        if (const char* c = std::getenv(v.name)) {
            v.value = c;
            v.set = true;
        }
    struct Case {
        const char *all, *ctype, *lang, *want;
    } cases[] = {
        {nullptr, nullptr, nullptr, "ANSI_X3.4-1968"},
        {nullptr, nullptr, "C", "ANSI_X3.4-1968"},
        {"POSIX", nullptr, "ja_JP.eucJP", "ANSI_X3.4-1968"},
        {nullptr, nullptr, "C.UTF-8", "UTF-8"},     // installed: the C library's answer
        {nullptr, nullptr, "ja_JP.eucJP", "eucJP"}, // not installed: the name's own
        {nullptr, "ja_JP.SJIS@x", "C", "SJIS"},
        {"", "", "xx_YY", "ANSI_X3.4-1968"},
    };
    for (const auto& c : cases) {
        for (const auto& [name, value] :
             {std::pair{"LC_ALL", c.all}, std::pair{"LC_CTYPE", c.ctype}, std::pair{"LANG", c.lang}})
            value ? ::setenv(name, value, 1) : ::unsetenv(name);
        EXPECT_EQ(EnvironmentCodeset(), c.want) << (c.lang ? c.lang : "-");
    }
    for (const auto& v : saved)
        v.set ? ::setenv(v.name, v.value.c_str(), 1) : ::unsetenv(v.name);
    // The program's arguments, decoded under the environment's locale.
    char arg0[] = "vistrel", arg1[] = "caf\xE9.dov", arg2[] = "--no-splash";
    char* argv[] = {arg0, arg1, arg2, nullptr};
    ::setenv("LC_ALL", "C", 1);
    EXPECT_EQ(CommandLineArguments(3, argv), (std::vector<std::string>{"café.dov", "--no-splash"}));
    saved[0].set ? ::setenv("LC_ALL", saved[0].value.c_str(), 1) : ::unsetenv("LC_ALL");
}

// A Japanese desktop: the message box's Yes, No and Cancel read in
// Japanese after the start, and a second start changes nothing.
TEST(ProgramStart, TheToolkitsOwnTextsFollowTheLocale) {
    const std::string qm = QLibraryInfo::path(QLibraryInfo::TranslationsPath).toStdString() + "/qtbase_ja.qm";
    if (!std::filesystem::exists(qm))
        GTEST_SKIP() << qm << " is not installed";
    ::setenv("LC_ALL", "ja_JP.UTF-8", 1);
    testing::EnsureWidgetApp();
    StartQtProgram();
    StartQtProgram();
    EXPECT_EQ(InstallToolkitTranslation(), "ja");
    QMessageBox box(QMessageBox::Question, QString(), QStringLiteral("変更を保存しますか？"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    for (auto [button, english] : {std::pair{QMessageBox::Yes, "&Yes"}, std::pair{QMessageBox::No, "&No"},
                                   std::pair{QMessageBox::Cancel, "Cancel"}}) {
        const QString text = box.button(button)->text();
        EXPECT_NE(text, QString::fromLatin1(english));
        // Japanese characters, not Latin letters alone.
        EXPECT_TRUE(std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() > 0x3000; }))
            << text.toStdString();
    }
}

// A settings file with a line that does not read, in a started program:
// the user is told once, in a warning box over the running program that
// names the file and the line, and closes it with Enter; every line that
// reads is kept; another reading of the file tells nothing more.
TEST(ProgramStart, ADamagedSettingsFileIsToldOnceInABox) {
    testing::EnsureWidgetApp();
    StartQtProgram();
    const std::filesystem::path dir =
        std::filesystem::path(KEL_TEST_OUTPUT_DIR) / ("settings_notice_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "settings.txt").string();
    std::ofstream(file, std::ios::binary) << "[K]\nA=i:1\nB=i:x\nC=i:3\n";
    std::vector<QString> boxes;
    const auto closeTheBox = [&boxes] {
        QTimer::singleShot(0, [&boxes] {
            if (auto* f = dynamic_cast<TMessageForm*>(QApplication::activeModalWidget())) {
                boxes.push_back(f->Message());
                QTest::keyClick(f, Qt::Key_Return);
            }
        });
    };
    for (int reading = 0; reading < 2; ++reading) {
        SCOPED_TRACE(reading);
        {
            win::SettingsStore store(file);
            ASSERT_TRUE(store.GetValue("K", "A"));
            EXPECT_TRUE(store.GetValue("K", "C")) << "the line after the damaged one is kept";
        }
        EXPECT_EQ(boxes.size(), 0u + reading) << "shown once the program's loop runs";
        closeTheBox();
        QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        ASSERT_EQ(boxes.size(), 1u);
    }
    const std::string told = boxes[0].toStdString();
    EXPECT_NE(told.find(file), std::string::npos) << told;
    EXPECT_NE(told.find("3 行目"), std::string::npos) << told;
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace kel
