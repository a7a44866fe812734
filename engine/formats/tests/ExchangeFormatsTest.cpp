#include "engine/formats/ExchangeFormats.h"

#include "platform/sys/KelError.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace kel {
namespace {

// Each test registers its own formats under names of its own and removes
// them again, so that the process-wide list is left as it was found.
class FormatsFixture : public ::testing::Test {
protected:
    void TearDown() override {
        for (const char* n : {"Aa", "Bb", "Cc", "Dd", "Ee", "Ff"})
            UnregisterExchangeFormat(n);
    }
    static TExchangeFormat Part(const char* name, std::vector<std::string> exts) {
        TExchangeFormat f;
        f.Name = name;
        f.Extensions = std::move(exts);
        return f;
    }
    static TFormatReader Reader(const char* tag) {
        return [tag](const TFormatReadArgs& a) {
            TFormatReadResult r;
            r.Written = a.Source + ":" + tag;
            return r;
        };
    }
};

// The reading side and the writing side of one format come from two
// modules: they make one record, in the order of first registration.
TEST_F(FormatsFixture, PartsOfOneNameMergeIntoOneRecord) {
    TExchangeFormat read = Part("Aa", {".AA"});
    read.Description = "Aaファイル";
    read.OpenKind = TDwaOpenFileType::mftDm;
    read.Options = foSpDivCount;
    read.Read = Reader("a");
    RegisterExchangeFormat(read);
    RegisterExchangeFormat(Part("Bb", {".bb"}));
    TExchangeFormat write = Part("Aa", {".aa", ".aa2"});
    write.Options = foPaperFrame;
    write.SaveRows = {{-1, "Aa (*.aa)", ".AA", 5, {}}};
    write.Write = [](const TFormatWriteArgs&) { return true; };
    RegisterExchangeFormat(write);

    const TExchangeFormat* a = FindFormat("Aa");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Extensions, (std::vector<std::string>{".aa", ".aa2"}));
    EXPECT_EQ(a->Description, "Aaファイル");
    EXPECT_TRUE(a->Has(foSpDivCount) && a->Has(foPaperFrame));
    EXPECT_TRUE(a->Read && a->Write);
    EXPECT_EQ(a->Patterns(), "*.aa;*.aa2");
    ASSERT_EQ(a->SaveRows.size(), 1u);
    EXPECT_EQ(a->SaveRows[0].Ext, ".aa");
    // A row without a kind gets the first free one above the system's.
    EXPECT_EQ(a->SaveRows[0].Kind, int32_t(stDovV3) + 1);
    EXPECT_EQ(FormatOfSaveKind(a->SaveRows[0].Kind), a);

    // Registered order; readers and writers listed apart.
    std::vector<std::string> names;
    for (const TExchangeFormat* f : ExchangeFormats())
        if (f == a || f->Name == "Bb")
            names.push_back(f->Name);
    EXPECT_EQ(names, (std::vector<std::string>{"Aa", "Bb"}));
    auto lists = [](const std::vector<const TExchangeFormat*>& l, const TExchangeFormat* f) {
        return std::find(l.begin(), l.end(), f) != l.end();
    };
    EXPECT_TRUE(lists(FormatReaders(), a));
    EXPECT_TRUE(lists(FormatWriters(), a));
    EXPECT_FALSE(lists(FormatReaders(), FindFormat("Bb")));

    // Registering the same part again changes nothing.
    RegisterExchangeFormat(write);
    EXPECT_EQ(FindFormat("Aa")->SaveRows.size(), 1u);
}

// A part that contradicts the record is refused whole: the record keeps
// what it had, and a refused new name leaves no record behind.
TEST_F(FormatsFixture, ContradictingPartsAreRefused) {
    TExchangeFormat a = Part("Aa", {".aa"});
    a.Description = "Aaファイル";
    a.SaveRows = {{int32_t(stDovV3) + 2, "Aa", ".aa", 1, {}}};
    RegisterExchangeFormat(a);
    struct Case {
        const char* What;
        TExchangeFormat Part;
    };
    TExchangeFormat otherText = Part("Aa", {".zz"});
    otherText.Description = "別の説明";
    TExchangeFormat takenKind = Part("Bb", {".bb"});
    takenKind.SaveRows = {{int32_t(stDovV3) + 2, "Bb", ".bb", 1, {}}};
    TExchangeFormat outOfRange = Part("Cc", {".cc"});
    outOfRange.SaveRows = {{64, "Cc", ".cc", 1, {}}};
    TExchangeFormat noName = Part("", {".nn"});
    for (const Case& c : {Case{"other description", otherText}, Case{"kind taken", takenKind},
                          Case{"kind out of range", outOfRange}, Case{"no name", noName}}) {
        SCOPED_TRACE(c.What);
        EXPECT_THROW(RegisterExchangeFormat(c.Part), EKelError);
    }
    EXPECT_EQ(FindFormat("Aa")->Extensions, std::vector<std::string>{".aa"});
    EXPECT_EQ(FindFormat("Bb"), nullptr);
    EXPECT_EQ(FindFormat("Cc"), nullptr);
    EXPECT_EQ(FormatOfFile("x.nn"), nullptr);
}

// The free save kinds run out at the width of the kinds' set.
TEST_F(FormatsFixture, FreeSaveKindsRunOut) {
    TExchangeFormat d = Part("Dd", {".dd"});
    for (int i = 0; i < 16; ++i)
        d.SaveRows.push_back({-1, "Dd " + std::to_string(i), ".dd", 1, {}});
    size_t free = 0;
    for (int k = int32_t(stDovV3) + 1; k < 16; ++k)
        free += FormatOfSaveKind(k) == nullptr;
    EXPECT_THROW(RegisterExchangeFormat(d), EKelError);
    EXPECT_EQ(FindFormat("Dd"), nullptr);
    d.SaveRows.resize(free);
    EXPECT_EQ(RegisterExchangeFormat(d).SaveRows.size(), free);
}

// Look-ups by extension (case does not count, the first registered wins),
// by content where a sniffer can tell, and the refusal of the unknown.
TEST_F(FormatsFixture, FindByExtensionAndByContent) {
    TExchangeFormat a = Part("Aa", {".aa", ".shared"});
    a.Read = Reader("a");
    a.Sniff = [](std::string_view head) { return head.starts_with("AAHEAD"); };
    RegisterExchangeFormat(a);
    TExchangeFormat b = Part("Bb", {".shared", ".bb"});
    RegisterExchangeFormat(b);
    struct Case {
        const char* File;
        const char* Found; // null: none
    };
    for (const Case c : {Case{"dir.x/plan.AA", "Aa"}, Case{"p.Shared", "Aa"}, Case{"p.bB", "Bb"},
                         Case{"p.aa.zip", nullptr}, Case{"noext", nullptr}, Case{".aa", nullptr}}) {
        SCOPED_TRACE(c.File);
        const TExchangeFormat* f = FormatOfFile(c.File);
        EXPECT_EQ(f ? f->Name : std::string("none"), c.Found ? c.Found : "none");
    }
    EXPECT_EQ(SniffFormat("AAHEAD 1"), FindFormat("Aa"));
    EXPECT_EQ(SniffFormat("BBHEAD"), nullptr);

    const std::string misnamed = std::string(KEL_TEST_OUTPUT_DIR) + "/formats-misnamed.txt";
    std::ofstream(misnamed, std::ios::binary) << "AAHEAD and more";
    EXPECT_EQ(&RequireReader(misnamed), FindFormat("Aa"));
    std::ofstream(misnamed, std::ios::binary) << "plain text";
    try {
        RequireReader(misnamed);
        ADD_FAILURE() << "an unknown file was taken";
    } catch (const EKelError& e) {
        EXPECT_EQ(std::string(e.what()), "[" + misnamed + "]はサポートされていない形式です");
    }
    // Known by its extension but without a reader: refused as well.
    EXPECT_THROW(RequireReader("plan.bb"), EKelError);
    std::remove(misnamed.c_str());
}

// Entries are filled and emptied by name, as a library loaded later does.
TEST_F(FormatsFixture, EntriesSetByName) {
    RegisterExchangeFormat(Part("Aa", {".aa"}));
    EXPECT_FALSE(SetFormatWriter("Zz", [](const TFormatWriteArgs&) { return true; }));
    EXPECT_TRUE(SetFormatWriter("Aa", [](const TFormatWriteArgs& a) { return a.OutFile == "x"; }));
    TFormatWriteArgs args;
    args.OutFile = "x";
    EXPECT_TRUE(FindFormat("Aa")->Write(args));
    EXPECT_TRUE(SetFormatWriter("Aa", nullptr));
    EXPECT_FALSE(FindFormat("Aa")->Write);
    EXPECT_TRUE(SetFormatReader("Aa", Reader("late")));
    TFormatReadArgs r;
    r.Source = "s";
    EXPECT_EQ(ReadFormat(*FindFormat("Aa"), r).Written, "s:late");
    EXPECT_TRUE(SetFormatReader("Aa", nullptr));
    EXPECT_THROW(ReadFormat(*FindFormat("Aa"), r), EKelError);
}

// The dialogs' lists: the open list by gate and open kind (new formats
// after the stored kinds), the save kinds by gate and row order, and the
// filter text with its indexes.
TEST_F(FormatsFixture, DialogListsFollowGatesAndOrder) {
    TExchangeFormat a = Part("Aa", {".aa"});
    a.Description = "新形式";
    a.Read = Reader("a");
    a.SaveRows = {{-1, "新形式 (*.aa)", ".aa", 1, FormatSwitches({fsDebug})}};
    RegisterExchangeFormat(a);
    TExchangeFormat b = Part("Bb", {".b1", ".b2"});
    b.Description = "Bbファイル";
    b.OpenKind = TDwaOpenFileType::mftPdf;
    b.OpenGate = FormatSwitches({fsDm, fsDebug});
    b.Read = Reader("b");
    b.SaveRows = {{-1, "Bb (*.b1)", ".b1", 0, {}}};
    RegisterExchangeFormat(b);
    auto mine = [](const std::vector<const TExchangeFormat*>& l) {
        std::vector<const TExchangeFormat*> r;
        for (const TExchangeFormat* f : l)
            if (f->Name == "Aa" || f->Name == "Bb")
                r.push_back(f);
        return r;
    };
    const TExchangeFormat* fa = FindFormat("Aa");
    const TExchangeFormat* fb = FindFormat("Bb");
    EXPECT_EQ(mine(OpenFormats({})), std::vector<const TExchangeFormat*>{fa});
    EXPECT_EQ(mine(OpenFormats(FormatSwitches({fsDm}))), (std::vector<const TExchangeFormat*>{fb, fa}));
    // Without a reader a format is not offered for opening.
    SetFormatReader("Aa", nullptr);
    EXPECT_EQ(mine(OpenFormats(FormatSwitches({fsDm}))), std::vector<const TExchangeFormat*>{fb});

    auto kinds = [&](TFormatSwitches on) {
        std::vector<int32_t> r;
        for (int32_t k : OfferedSaveKinds(on))
            if (FormatOfSaveKind(k) == fa || FormatOfSaveKind(k) == fb)
                r.push_back(k);
        return r;
    };
    const int32_t ka = fa->SaveRows[0].Kind, kb = fb->SaveRows[0].Kind;
    EXPECT_EQ(kinds({}), std::vector<int32_t>{kb});
    EXPECT_EQ(kinds(FormatSwitches({fsDebug})), (std::vector<int32_t>{kb, ka}));
    EXPECT_EQ(SaveRowOf(ka)->Caption, "新形式 (*.aa)");
    EXPECT_EQ(FormatOfSaveFile("out.B1"), fb);
    EXPECT_EQ(FormatOfSaveFile("out.b2"), nullptr);

    const TFormatFilter filter = FormatFilter("すべて", {fb, fa});
    EXPECT_EQ(filter.Text,
              "すべて(*.b1;*.b2;*.aa)|*.b1;*.b2;*.aa|Bbファイル(*.b1;*.b2)|*.b1;*.b2|新形式(*.aa)|*.aa");
    EXPECT_EQ(filter.IndexOf(nullptr), 1);
    EXPECT_EQ(filter.IndexOf(fa), 3);
    const TFormatFilter bare = FormatFilter("", {fb});
    EXPECT_EQ(bare.Text, "Bbファイル(*.b1;*.b2)|*.b1;*.b2");
    EXPECT_EQ(bare.IndexOf(nullptr), -1);
    EXPECT_EQ(bare.IndexOf(fb), 1);
    EXPECT_EQ(bare.IndexOf(fa), -1);
}

TEST(FormatGates, OpenWhenEmptyOrAnySwitchOn) {
    EXPECT_TRUE(GateOpen({}, {}));
    EXPECT_FALSE(GateOpen(FormatSwitches({fsDebug, fsDm}), FormatSwitches({fsSxf})));
    EXPECT_TRUE(GateOpen(FormatSwitches({fsDebug, fsDm}), FormatSwitches({fsDm, fsSxf})));
}

// The conversion dialog's side of a record: its offer, gate and help
// context, merged like the others; a record may be converted through
// another one while a switch of its via gate is on. The dialog calls the
// record's one reader, as the open command does.
TEST_F(FormatsFixture, ConversionOffersMergeGateAndRoute) {
    auto reader = [](const char* tag) {
        return [tag](const TFormatReadArgs& a) {
            return TFormatReadResult{kReaderOk, a.Source + ":" + tag + ":" + std::to_string(a.HelpContext)};
        };
    };
    TExchangeFormat a = Part("Aa", {".aa"});
    a.OpenKind = TDwaOpenFileType::mftSim;
    a.ConvertGate = FormatSwitches({fsProjel});
    a.ConvertHelpContext = 8400;
    a.Options = foConversionDialog;
    a.Read = reader("a");
    RegisterExchangeFormat(a);
    TExchangeFormat b = Part("Bb", {".bb"});
    b.OpenKind = TDwaOpenFileType::mftDm;
    b.ConvertVia = "Aa";
    b.ConvertViaGate = FormatSwitches({fsAllowDwg});
    RegisterExchangeFormat(b);
    TExchangeFormat c = Part("Cc", {".cc"}); // a reader, but not the dialog's: never offered
    c.OpenKind = TDwaOpenFileType::mftShp;
    c.Read = reader("c");
    RegisterExchangeFormat(c);
    TExchangeFormat other = Part("Aa", {});
    other.ConvertHelpContext = 8100;
    EXPECT_THROW(RegisterExchangeFormat(other), EKelError);

    const TExchangeFormat* fa = FindFormat("Aa");
    const TExchangeFormat* fb = FindFormat("Bb");
    auto names = [](TFormatSwitches on) {
        std::vector<std::string> n;
        for (const TExchangeFormat* f : ConversionFormats(on))
            if (f->Name.size() == 2)
                n.push_back(f->Name);
        return n;
    };
    EXPECT_EQ(names({}), std::vector<std::string>{});
    // By open kind: DM (Bb) before SIMA (Aa), whatever the registration order.
    EXPECT_EQ(names(FormatSwitches({fsProjel, fsAllowDwg})), (std::vector<std::string>{"Bb", "Aa"}));
    EXPECT_EQ(names(FormatSwitches({fsAllowDwg})), std::vector<std::string>{"Bb"});
    EXPECT_EQ(ConversionOf(*fb, FormatSwitches({fsAllowDwg})), fa);
    EXPECT_EQ(ConversionOf(*fb, {}), nullptr);
    EXPECT_EQ(ConversionOf(*fa, {}), fa); // the gate decides the offer, not the route
    // The open command takes the same route: the via record while its gate
    // is open, the record itself otherwise; a via record the open command
    // never calls (conversion only, or no reader) leaves the record's own.
    EXPECT_EQ(&OpenRoute(*fb, FormatSwitches({fsAllowDwg})), fa);
    EXPECT_EQ(&OpenRoute(*fb, FormatSwitches({fsProjel})), fb);
    EXPECT_EQ(&OpenRoute(*fb, {}), fb);
    EXPECT_EQ(&OpenRoute(*fa, FormatSwitches({fsAllowDwg})), fa);
    TExchangeFormat d = Part("Dd", {".dd"});
    d.ConvertVia = "Cc";
    d.ConvertViaGate = FormatSwitches({fsAllowDwg});
    RegisterExchangeFormat(d);
    TExchangeFormat e = Part("Ee", {".ee"});
    e.ConvertVia = "Ff";
    e.ConvertViaGate = FormatSwitches({fsAllowDwg});
    RegisterExchangeFormat(e);
    TExchangeFormat f = Part("Ff", {".ff"});
    f.Read = reader("f");
    f.Options = foConversionOnly;
    RegisterExchangeFormat(f);
    EXPECT_EQ(&OpenRoute(*FindFormat("Dd"), FormatSwitches({fsAllowDwg})), FindFormat("Cc"));
    EXPECT_EQ(&OpenRoute(*FindFormat("Ee"), FormatSwitches({fsAllowDwg})), FindFormat("Ee"));
    TFormatReadArgs args;
    args.Source = "in";
    args.Dest = "out";
    args.HelpContext = fa->ConvertHelpContext;
    EXPECT_EQ(ReadFormat(*fa, args).Written, "in:a:8400");
    // A test's reader in place of the record's; without one, no offer.
    SetFormatReader("Aa", reader("t"));
    EXPECT_EQ(ReadFormat(*fa, {"x"}).Written, "x:t:0");
    SetFormatReader("Aa", nullptr);
    EXPECT_EQ(names(FormatSwitches({fsProjel, fsAllowDwg})), std::vector<std::string>{});
}

// A record only the conversion dialog reads (the raster images) is offered
// there and nowhere else: the open command neither lists nor opens it.
TEST_F(FormatsFixture, AConversionOnlyReaderIsNotOpened) {
    TExchangeFormat a = Part("Aa", {".aa"});
    a.Description = "Aa画像";
    a.OpenKind = TDwaOpenFileType::mftRst;
    a.Options = foConversionDialog | foConversionOnly;
    a.Read = Reader("a");
    RegisterExchangeFormat(a);
    const TExchangeFormat* fa = FindFormat("Aa");
    EXPECT_TRUE(fa->Converts());
    EXPECT_FALSE(fa->Opens());
    const std::string file = std::string(KEL_TEST_OUTPUT_DIR) + "/formats-only.aa";
    std::ofstream(file, std::ios::binary) << "image";
    EXPECT_EQ(FormatToOpen(file), nullptr);
    EXPECT_THROW(RequireReader(file), EKelError);
    const auto has = [fa](const std::vector<const TExchangeFormat*>& l) {
        return std::find(l.begin(), l.end(), fa) != l.end();
    };
    EXPECT_FALSE(has(OpenFormats(FormatSwitches({fsDebug, fsDm}))));
    EXPECT_FALSE(has(FormatReaders()));
    EXPECT_TRUE(has(ConversionFormats({})));
    std::remove(file.c_str());
}

// The callers call a copy of the record's reader: a module replacing the
// entry while the reader runs (a library loaded from inside a reader's
// dialog, say) leaves the running reader whole.
TEST_F(FormatsFixture, AReaderReplacedWhileItRunsRunsOn) {
    const std::string tag(64, 'k'); // held by the reader: freed with it
    TExchangeFormat a = Part("Aa", {".aa"});
    a.Read = [tag](const TFormatReadArgs& r) {
        SetFormatReader("Aa", [](const TFormatReadArgs&) { return TFormatReadResult{kReaderOk, "new"}; });
        return TFormatReadResult{kReaderOk, r.Source + tag};
    };
    RegisterExchangeFormat(a);
    const TExchangeFormat* fa = FindFormat("Aa");
    EXPECT_EQ(ReadFormat(*fa, {"s"}).Written, "s" + tag);
    EXPECT_EQ(ReadFormat(*fa, {"s"}).Written, "new");
}

// One overwrite question for every reader's drawing: asked only of a file
// that exists (not of a folder), and only Yes writes over it.
TEST(FormatOverwrite, OneQuestionOnlyForAnExistingFile) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(KEL_TEST_OUTPUT_DIR) / "formats-overwrite";
    fs::create_directories(dir / "folder.dov");
    const std::string have = (dir / "図面.dov").string(), none = (dir / "none.dov").string();
    std::ofstream(have) << "x";
    std::vector<std::string> asked;
    const auto answer = [&](bool yes) {
        return [&asked, yes](const std::string& q) {
            asked.push_back(q);
            return yes;
        };
    };
    EXPECT_TRUE(MayOverwrite(none, answer(false)));
    EXPECT_TRUE(MayOverwrite((dir / "folder.dov").string(), answer(false)));
    EXPECT_TRUE(asked.empty());
    EXPECT_FALSE(MayOverwrite(have, answer(false)));
    EXPECT_TRUE(MayOverwrite(have, answer(true)));
    EXPECT_FALSE(MayOverwrite(have, nullptr)); // nobody to ask: nothing written over
    EXPECT_EQ(asked, std::vector<std::string>(2, "[" + have + "]は既に存在します\r\n上書きしますか？"));
    fs::remove_all(dir);
}

// A file opens through the record of its extension when that one reads
// it, else through the record its content names; that reader, which may
// decide by the extension, is handed a copy under its own extension, gone
// afterwards.
TEST_F(FormatsFixture, FilesKnownByTheirContentReadUnderTheirFormatsExtension) {
    TExchangeFormat a = Part("Aa", {".aa"});
    a.Sniff = [](std::string_view head) { return head.starts_with("AA-FILE"); };
    a.Read = Reader("a");
    RegisterExchangeFormat(a);
    RegisterExchangeFormat(Part("Bb", {".bb"})); // knows the extension, reads nothing
    const std::string dir = ::testing::TempDir();
    const std::string named = dir + "/plan.aa", bare = dir + "/plan", other = dir + "/plan.bb",
                      unknown = dir + "/plan.cc";
    for (const std::string& f : {named, bare, other})
        std::ofstream(f, std::ios::binary) << "AA-FILE body";
    std::ofstream(unknown, std::ios::binary) << "nothing";
    const TExchangeFormat* fa = FindFormat("Aa");
    EXPECT_EQ(FormatToOpen(named), fa);
    EXPECT_EQ(FormatToOpen(bare), fa);
    EXPECT_EQ(FormatToOpen(other), fa); // its extension's record reads nothing
    EXPECT_EQ(FormatToOpen(unknown), nullptr);
    {
        const TReadableFile same(*fa, named);
        EXPECT_EQ(same.Path(), named);
    }
    std::string copyPath;
    {
        const TReadableFile copy(*fa, bare);
        copyPath = copy.Path();
        EXPECT_NE(copyPath, bare);
        EXPECT_EQ(std::filesystem::path(copyPath).filename().string(), "plan.aa");
        std::ifstream in(copyPath, std::ios::binary);
        std::string body((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(body, "AA-FILE body");
    }
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(copyPath).parent_path()));
    EXPECT_THROW(TReadableFile(*fa, dir + "/missing"), EKelError);
    // A format of two forms names the form its content says.
    TExchangeFormat forms = Part("Aa", {".ab"});
    forms.ContentExtension = [](std::string_view head) {
        return std::string(head.find("second form") != std::string_view::npos ? ".AB" : ".aa");
    };
    RegisterExchangeFormat(forms);
    const std::string second = dir + "/second";
    std::ofstream(second, std::ios::binary) << "AA-FILE second form";
    {
        const TReadableFile copy(*fa, second);
        EXPECT_EQ(std::filesystem::path(copy.Path()).filename().string(), "second.ab");
        const TReadableFile first(*fa, bare);
        EXPECT_EQ(std::filesystem::path(first.Path()).filename().string(), "plan.aa");
    }
    // A file is looked at once: its record and the form its copy takes are
    // what that look saw, whatever the file holds by the time it is read.
    {
        const TOpenInfo look(second);
        std::ofstream(second, std::ios::binary) << "nothing of the kind";
        EXPECT_EQ(FormatToOpen(look), fa);
        const TReadableFile copy(*fa, look);
        EXPECT_EQ(std::filesystem::path(copy.Path()).filename().string(), "second.ab");
        EXPECT_EQ(FormatToOpen(second), nullptr);
    }
    // A folder or a missing file is no file to look into.
    for (const std::string& none : {dir, dir + "/missing.cc"}) {
        const TOpenInfo look(none);
        EXPECT_FALSE(look.Readable) << none;
        EXPECT_EQ(FormatToOpen(look), nullptr) << none;
    }
    std::remove(second.c_str());
    for (const std::string& f : {named, bare, other, unknown})
        std::remove(f.c_str());
}

} // namespace
} // namespace kel
