// The surfaces' point and face lists read from the text as the document
// loads, against the same documents read wholly into the tree: every
// surface, point (bit for bit), face, colour and log line the same, bad
// documents refused alike with the parser's own message, and the lists of
// a form the text reader does not take left in the tree.
#include <gtest/gtest.h>

#include "core/base/XMLDocument.h"
#include "engine/landxml/LandXMLData.h"
#include "engine/landxml/LandXMLLists.h"
#include "engine/landxml/LandXMLSource.h"
#include "platform/sys/Codec.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

using namespace kel;
using namespace kel::landxml;

namespace {

// The hexadecimal form is exact, so two dumps differ as soon as a coordinate differs in its last
// bit. to_chars writes no terminator; its end pointer bounds the string.
std::string Hex(double v) {
    char b[64];
    return std::string(b, std::to_chars(b, b + sizeof b, v, std::chars_format::hex).ptr);
}

// Everything the surface model holds after a load and MakeSurfDatas.
std::string Dump(TLandXMLData& d, bool loaded) {
    // A refused document gives this one line and nothing of the model's state. The wording of the
    // refusal is compared through LoadMessage instead.
    std::string s = loaded ? "loaded\n" : "refused\n";
    if (!loaded)
        return s;
    // Dump also builds the surfaces, so a test may call GetSurfaceData on the model after ReadBoth
    // without calling MakeSurfDatas itself.
    s += "made " + std::to_string(d.MakeSurfDatas()) + " factor " + Hex(d.LengthFactor()) + "\n";
    for (int i = 0; i < d.Count(); ++i) {
        const TLandXMLSurfaceData& sd = d.GetSurfaceData(i);
        s += "surface " + sd.LandXML_Name + " checked " + std::to_string(sd.Checked) + "\n";
        for (const auto& p : sd.TIN.PointList.FList)
            s += " P " + std::to_string(p.ID) + " " + Hex(p.xyz.dX) + " " + Hex(p.xyz.dY) + " " +
                 Hex(p.xyz.dZ) + " " + std::to_string(p.CadColor) + "\n";
        for (const auto& l : sd.Feature_AreaPnts) {
            s += " area";
            for (const auto& p : l.FList)
                s += " " + Hex(p.xyz.dX) + "," + Hex(p.xyz.dY) + "," + Hex(p.xyz.dZ);
            s += "\n";
        }
        for (const auto& f : sd.TIN.FaceList) {
            s += " F " + std::to_string(f.FDATA.IsOK);
            // Writes each corner as id@index: the id from the document and the place in the point
            // list. Point 2 of the usual four points appears as 2@1.
            for (int k = 0; k < 3; ++k)
                s += " " + std::to_string(f.FDATA.PointID[k]) + "@" + std::to_string(f.FDATA.PointIdx[k]);
            s += "\n";
        }
    }
    for (const std::string& l : d.LogList())
        s += "log " + l + "\n";
    return s;
}

// Keeps the two models beside their dumps, so a test can still look into the trees after the
// comparison.
struct TBoth {
    std::string FromText, FromTree;
    TLandXMLData Text, Tree;
};

// The document read both ways (point colours of names on).
void ReadBoth(const std::string& Xml, TBoth& r) {
    // Must be set before the load, as it decides whether the lists are taken from the text while
    // the document is read. The Text model keeps its default.
    r.Tree.ListsFromText = false;
    // Both models go through the same steps, so that the list reader is the one difference between
    // them.
    for (TLandXMLData* d : {&r.Text, &r.Tree}) {
        d->GeoFormColor = true;
        const bool loaded = d->LoadFromXML(Xml);
        (d == &r.Text ? r.FromText : r.FromTree) = Dump(*d, loaded);
    }
}

// Whether the tree of a load holds children of the first surface's first
// Pnts, or of one of its Faces.
bool TreeHolds(const TLandXMLData& d, const char* List) {
    // Looks at the first surface and its first definition alone; lists elsewhere in the document
    // do not affect the answer.
    const pugi::xml_node def =
        FirstChildNamed(FirstChildNamed(FirstChildNamed(d.Root(), "Surfaces"), "Surface"), "Definition");
    bool holds = false;
    if (std::string_view(List) == "Pnts")
        return bool(FirstChildNamed(def, "Pnts").first_child());
    // One face list with children is enough. A list that was empty in the document gives false
    // just like one taken by the text reader, so callers that may meet empty lists also ask the
    // plain tree.
    ForEachChildNamed(def, List, [&](const pugi::xml_node& n) { holds |= bool(n.first_child()); });
    return holds;
}

// The surfaces come after the units, so anything in front of them has the same position in Doc("")
// as in a filled document. Tests use this to find the place of a replacement. The lx prefix is
// declared here for the cases with prefixed names.
std::string Doc(const std::string& Surfaces, const char* Decl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
                const std::string& Doctype = "") {
    return std::string(Decl) + "\n" + Doctype +
           "<LandXML xmlns=\"http://www.landxml.org/schema/LandXML-1.2\" xmlns:lx=\"urn:x\">"
           "<Units><Metric linearUnit=\"meter\"/></Units><Surfaces>" +
           Surfaces + "</Surfaces></LandXML>";
}

// Puts the points before the faces in a single definition. The surface name is fixed as "s", so
// two surfaces in one document share it.
std::string Surface(const std::string& Pnts, const std::string& Faces, const char* Type = "TIN") {
    return std::string("<Surface name=\"s\"><Definition surfType=\"") + Type + "\">" + Pnts + Faces +
           "</Definition></Surface>";
}

// The corners of a 10 by 10 square with heights 1 to 4, each id one more than the point's index.
const std::string kFourPoints = "<Pnts><P id=\"1\">0 0 1</P><P id=\"2\">10 0 2</P><P id=\"3\">0 10 3</P>"
                                "<P id=\"4\">10 10 4</P></Pnts>";
// Two triangles that share the edge from point 2 to point 3 and together cover the square.
const std::string kTwoFaces = "<Faces><F>1 2 3</F><F>2 4 3</F></Faces>";

} // namespace

TEST(LandXMLLists, TextAndTreeGiveTheSameSurfaces) {
    const struct Case {
        const char* what;
        std::string doc;
        // The two lists are decided separately: a comment among the points leaves the points in
        // the tree while the faces still come from the text. False is also given where there is no
        // list to take.
        bool pntsFromText, facesFromText; // whether the text reader takes them
    } cases[] = {
        {"the writers' form", Doc(Surface(kFourPoints, kTwoFaces)), true, true},
        {"prefixed names, single quotes, blanks around '=', blanks in end tags",
         Doc(Surface("<lx:Pnts><lx:P id = '1' name='#FF0000Z'>0 0 1</lx:P ><lx:P\tid='2'>10 0 2</lx:P>"
                     "<lx:P id='3'>0 10 3</lx:P></lx:Pnts>",
                     "<lx:Faces ><lx:F i = '0'>1 2 3</lx:F></lx:Faces>")),
         true, true},
        {"CR LF, tabs and blank runs",
         Doc(Surface(
             "<Pnts>\r\n\t<P id=\"1\">\r\n0\t0  1\r\n</P>\r\n<P id=\"2\">10 0 2</P>\r<P id=\"3\">0 10 3</P>"
             "</Pnts>\r\n",
             "<Faces>\r\n<F>\t1 2\r\n3 </F>\r\n</Faces>")),
         true, true},
        {"empty and blank points, missing, signed and wrong ids, words that are no numbers",
         Doc(Surface(
             "<Pnts><P id=\"7\"/><P id=\"8\"> </P><P>1 1 1</P><P id=\"+3\">0 10 3</P><P id=\"n5\">5 5 5</P>"
             "<P id=\"1\">0 x 1</P><P id=\"2\">10 0 2 9 9</P><P id=\"4\">1e1 1E1 -0.5</P>"
             "<P id=\"9\">1.000000001 2.5e-3 +7</P><P id=\"99999999999\">3 3 3</P></Pnts>",
             "<Faces><F>1 2 3</F><F>2 4</F><F/><F>x 2 3</F><F>4 3 0</F><F>3 3 3</F></Faces>")),
         true, true},
        {"hidden faces, marks that are no numbers, other attributes, two face lists",
         Doc(Surface(kFourPoints, "<Faces><F i=\"1\">1 2 3</F><F n=\"1 2 3\" i=\"yes\">2 4 3</F><F i=\"0\" "
                                  "i=\"1\">2 4 3</F></Faces><Faces><F b=\"1\">1 2 3</F></Faces>")),
         true, true},
        {"a grid surface in feet",
         Doc(Surface(kFourPoints, "<Faces><F>1 2 4 3</F></Faces>", "grid"))
             .replace(Doc("").find("<Metric linearUnit=\"meter\"/>"), 28, "<Imperial linearUnit=\"foot\"/>"),
         true, true},
        {"duplicate points merged",
         Doc(Surface("<Pnts><P id=\"1\">0 0 1</P><P id=\"2\">10 0 2</P><P id=\"3\">0 10 3</P>"
                     "<P id=\"4\">0.0000001 0 1</P></Pnts>",
                     "<Faces><F>4 2 3</F></Faces>")),
         true, true},
        {"a comment among the points",
         Doc(Surface(std::string(kFourPoints).insert(kFourPoints.find("<P id=\"2\""), "<!-- x -->"),
                     kTwoFaces)),
         false, true},
        {"a section in a point",
         Doc(Surface("<Pnts><P id=\"1\"><![CDATA[0 0 1]]></P><P id=\"2\">10 0 2</P>"
                     "<P id=\"3\">0 10 3</P></Pnts>",
                     kTwoFaces)),
         false, true},
        {"references in a point and a name",
         Doc(Surface(
             "<Pnts><P id=\"1\">0&#32;0 1</P><P id=\"2\" name=\"a&amp;b\">10 0 2</P><P id=\"3\">0 10 3</P>"
             "</Pnts>",
             "<Faces><F>1&#x20;2 3</F></Faces>")),
         false, false},
        {"an instruction among the faces",
         Doc(Surface(kFourPoints, "<Faces><F>1 2 3</F><?pi x?><F>2 4 3</F></Faces>")), true, false},
        {"an element inside a point and among the faces",
         Doc(Surface("<Pnts><P id=\"1\">0 0 <b/>1</P><P id=\"2\">10 0 2</P><P id=\"3\">0 10 3</P></Pnts>",
                     "<Faces><F>1 2 3</F><G/></Faces>")),
         false, false},
        {"a name outside ASCII",
         Doc(Surface(
             "<Pnts><P id=\"1\" name=\"点\">0 0 1</P><P id=\"2\">10 0 2</P><P id=\"3\">0 10 3</P></Pnts>",
             kTwoFaces)),
         false, true},
        {"a second definition and a second point list",
         Doc("<Surface name=\"s\"><Definition surfType=\"TIN\">" + kFourPoints +
             "<Pnts><P id=\"1\">5 5 5</P></Pnts>" + kTwoFaces +
             "</Definition><Definition><Pnts><P id=\"1\">9 9 9</P></Pnts><Faces><F>1 1 2</F></Faces>"
             "</Definition></Surface>"),
         true, true},
        {"two surfaces, the second unchecked",
         Doc(Surface(kFourPoints, kTwoFaces) + Surface(kFourPoints, "<Faces><F>1 2 4</F></Faces>")), true,
         true},
        {"a document type with an entity",
         Doc(Surface(kFourPoints, kTwoFaces), "<?xml version=\"1.0\"?>",
             "<!DOCTYPE LandXML [<!ENTITY z \"0\">]>"),
         false, false},
        {"an empty point list, no face list", Doc(Surface("<Pnts></Pnts>", "")), false, false},
        {"no root of that name",
         "<Other><Surfaces>" + Surface(kFourPoints, kTwoFaces) + "</Surfaces></Other>", false, false},
    };
    for (const Case& c : cases) {
        // Names the case in a failure message, as the dumps alone do not tell which document they
        // came from.
        SCOPED_TRACE(c.what);
        TBoth r;
        ReadBoth(c.doc, r);
        // The main check. It holds for the forms the text reader leaves alone as well, since those
        // must reach the model through the tree.
        EXPECT_EQ(r.FromText, r.FromTree);
        // rfind from position 0 tests whether the dump starts with "loaded". The sole case
        // expected to be refused is the one without a LandXML root; it makes sure that two equal
        // dumps are not just two refusals.
        EXPECT_EQ(r.FromTree.rfind("loaded", 0) == 0, std::string(c.what) != "no root of that name")
            << r.FromTree;
        // Without a root there is no tree to look into for the checks below.
        if (!r.Text.Root())
            continue;
        // A list the text reader took must have left no children behind. One it did not take must
        // be there if the plain tree has it: for the empty point list both sides are false.
        EXPECT_EQ(TreeHolds(r.Text, "Pnts"), !c.pntsFromText && TreeHolds(r.Tree, "Pnts"));
        EXPECT_EQ(TreeHolds(r.Text, "Faces"), !c.facesFromText && TreeHolds(r.Tree, "Faces"));
    }
}

// A document in Shift_JIS is converted before its lists are read.
TEST(LandXMLLists, ShiftJisDocumentsReadAsTheirUtf8Form) {
    const std::string utf8 = Doc("<Surface name=\"地盤\"><Definition surfType=\"TIN\">" + kFourPoints +
                                 kTwoFaces + "</Definition></Surface>");
    // Converts the bytes alone; the declaration still says UTF-8 at this point.
    std::string sjis = ConvertEncoding(utf8, "UTF-8", "CP932");
    // The first "UTF-8" in the text is the one in the declaration. Without this change the bytes
    // would not match the encoding the document names.
    sjis.replace(sjis.find("UTF-8"), 5, "Shift_JIS");
    TBoth r;
    ReadBoth(sjis, r);
    EXPECT_EQ(r.FromText, r.FromTree);
    // The name is looked for in UTF-8, so this also shows that the text was converted and not
    // merely read alike by both readers.
    EXPECT_NE(r.FromText.find("surface 地盤"), std::string::npos) << r.FromText;
    EXPECT_FALSE(TreeHolds(r.Text, "Pnts"));
    TBoth u;
    ReadBoth(utf8, u);
    // Both encodings must end in the same surfaces, so the converted document takes no path of its
    // own.
    EXPECT_EQ(u.FromText, r.FromText);
}

// Lists of other elements than a surface's first definition stay in the
// tree: the text reader takes only what the surface model reads.
TEST(LandXMLLists, ListsOutsideTheSurfacePathStayInTheTree) {
    // Puts a second Surface/Definition/Pnts path under Other, in front of the real one. Its last
    // three names match, so the reader has to check the parent too, and it meets the wrong list
    // first.
    const std::string doc = Doc(Surface(kFourPoints, kTwoFaces))
                                .replace(Doc("").find("<Surfaces>"), 10,
                                         "<Other><Surface><Definition>" + kFourPoints +
                                             "</Definition></Surface></Other><Surfaces>");
    TLandXMLData d;
    ASSERT_TRUE(d.LoadFromXML(doc));
    const pugi::xml_node other = FirstChildNamed(d.Root(), "Other");
    const pugi::xml_node pnts =
        FirstChildNamed(FirstChildNamed(FirstChildNamed(other, "Surface"), "Definition"), "Pnts");
    int n = 0;
    ForEachChildNamed(pnts, "P", [&](const pugi::xml_node&) { ++n; });
    // All four points are still nodes of the tree, so other code that walks it can find them.
    EXPECT_EQ(n, 4);
    // The list under Surfaces was taken in the same load, so the one under Other did not turn the
    // text reader off.
    EXPECT_FALSE(TreeHolds(d, "Pnts"));
    // Loading does not fill the surfaces; they are built here, before GetSurfaceData is asked for
    // them.
    ASSERT_TRUE(d.MakeSurfDatas());
    EXPECT_EQ(d.GetSurfaceData(0).TIN.PointList.Count(), 4);
    EXPECT_EQ(d.GetSurfaceData(0).TIN.FaceList.size(), 2u);
}

namespace {

// The message a document load gives, with the lists' filter or without.
std::string LoadMessage(std::string_view Xml, bool Filtered) {
    auto doc = TXMLDocument::Create();
    // The filter holds this reader by reference, so it has to exist for as long as the load runs.
    TLXMLListReader lists;
    if (Filtered)
        doc->SetTextFilter([&](std::string_view t, std::string& s) { return lists.Filter(t, s); });
    try {
        doc->LoadFromXML(Xml);
    } catch (const EKelError& e) {
        // The message is returned as a value, so two loads can be compared for the same wording
        // and not merely for both failing.
        return e.what();
    }
    return "parsed";
}

} // namespace

// Cut at every byte, and damaged inside its lists, a document is refused
// by both readers with the same message, or read by both the same.
TEST(LandXMLLists, CutAndDamagedDocumentsReadAsTheTreeReadsThem) {
    const std::string whole =
        Doc(Surface("<Pnts><P id=\"1\" name=\"#00FF00Z\">0 0 1</P><P id=\"2\">10 0 2</P>"
                    "<P id=\"3\">0 10 3</P><P id=\"4\">10 10 4</P></Pnts>",
                    "<Faces><F i=\"0\">1 2 3</F><F>2 4 3</F></Faces>"));
    std::vector<std::string> docs;
    // Runs from the empty text up to the document without its last byte. The cuts therefore fall
    // inside tags, attribute values, numbers and the declaration.
    for (size_t n = 0; n < whole.size(); ++n)
        docs.push_back(whole.substr(0, n));
    // Pairs of a text to find and its damaged form. Not all of them need to be refused: what
    // counts is that both readers come to the same result.
    const std::pair<const char*, const char*> damage[] = {
        {"<P id=\"2\">10 0 2</P>", "<P id=\"2\">10 0 2</Q>"},
        {"<P id=\"2\">10 0 2</P>", "<P id=\"2\">10 0 2"},
        {"<P id=\"2\">10 0 2</P>", "<P id=\"2\"10 0 2</P>"},
        {"<P id=\"2\">10 0 2</P>", "<P id=\"2>10 0 2</P>"},
        {"<P id=\"2\">10 0 2</P>", "<P id=\"2\" id>10 0 2</P>"},
        {"<P id=\"2\">10 0 2</P>", "<P id=\"2\">10 0 2</P></Pnts>"},
        {"<P id=\"2\">10 0 2</P>", "<P id=\"2\">10 &bogus; 2</P>"},
        {"<P id=\"2\">10 0 2</P>", "<P id=\"2\">10 \x01 2</P>"},
        {"<P id=\"2\">10 0 2</P>", "<P id=\"2\">10 \xFF 2</P>"},
        {"<P id=\"2\">10 0 2</P>", "<P id=\"2\">10 <!-- 0 2</P>"},
        {"<F>2 4 3</F>", "<F>2 4 3</F></F>"},
        {"</Faces>", ""},
        {"</Pnts>", "</Pnt>"},
    };
    for (const auto& [from, to] : damage) {
        std::string d = whole;
        // Replaces the first place where the text occurs. Each text must be part of the whole
        // document: if find returned npos, replace would throw.
        d.replace(d.find(from), std::strlen(from), to);
        docs.push_back(d);
    }
    for (const std::string& d : docs) {
        SCOPED_TRACE(d);
        TBoth r;
        ReadBoth(d, r);
        // Stops at the first document that differs, as the many cuts would otherwise repeat much
        // the same failure.
        ASSERT_EQ(r.FromText, r.FromTree);
        // The dump of a refused document is one fixed line, so the parser's messages are compared
        // here.
        ASSERT_EQ(LoadMessage(d, true), LoadMessage(d, false));
    }
}

// Our writer's document laid out again by another program (xmllint's
// formatter and canonical form) reads as the tree reads it.
TEST(LandXMLLists, DocumentsLaidOutByXmllintReadAsTheTreeReadsThem) {
    // A status other than 0 means the program could not be run, and the test is skipped instead of
    // failed.
    if (std::system("xmllint --version >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xmllint is not installed";
    const std::string doc =
        Doc(Surface("<Pnts><P id=\"1\">0.5 0 1</P><P id=\"2\">10 0 2.25</P><P id=\"3\">0 10 3</P>"
                    "<P id=\"4\">10 10 4</P></Pnts>",
                    "<Faces><F>1 2 3</F><F i=\"1\">2 4 3</F><F>2 4 3</F></Faces>"));
    // mkstemp writes the chosen name over the X letters, so this has to be a writable array and
    // not a pointer to a literal.
    char tmpl[] = "/tmp/landxmllistsXXXXXX";
    const int fd = mkstemp(tmpl);
    ASSERT_GE(fd, 0);
    ::close(fd);
    // The temporary stream is closed at the end of the statement, so the whole document is on disk
    // before xmllint opens it.
    std::ofstream(tmpl, std::ios::binary) << doc;
    for (const char* option : {"--format", "--c14n", "--noblanks"}) {
        SCOPED_TRACE(option);
        std::string out;
        if (FILE* p = popen(("xmllint " + std::string(option) + " " + tmpl).c_str(), "r")) {
            char buf[4096];
            // fread gives 0 at the end of the output, which ends the loop. Shorter blocks before
            // that are appended with their real length.
            while (size_t n = std::fread(buf, 1, sizeof buf, p))
                out.append(buf, n);
            pclose(p);
        }
        // Empty output would be refused by both readers alike and so pass the comparison; this
        // makes sure there is a document to compare.
        ASSERT_NE(out.find("<P id=\"4\">"), std::string::npos) << out;
        TBoth r;
        ReadBoth(out, r);
        EXPECT_EQ(r.FromText, r.FromTree);
        // A face marked 1 with points 2, 4 and 3 at the zero-based places 1, 3 and 2 of the point
        // list.
        EXPECT_NE(r.FromText.find(" F 1 2@1 4@3 3@2"), std::string::npos) << r.FromText;
        EXPECT_FALSE(TreeHolds(r.Text, "Pnts"));
    }
    std::remove(tmpl);
}

// Area points are the first three words of the points their lines name,
// as a coordinate list reads them (unrounded, in the document's unit).
TEST(LandXMLLists, AreaPointsAreTheFirstThreeWordsOfTheirPoints) {
    // One text with a word too many, one with an exponent, one with too few words, one with a word
    // that is no number and one with blanks around it.
    const char* texts[] = {"1.5 2.25 3.125 9", "1e1 2 3", "1 2", "x 2 3", " 0.123456789 7 -8 "};
    std::string pnts = "<Pnts>";
    for (int i = 0; i < 5; ++i)
        pnts += "<P id=\"" + std::to_string(i + 1) + "\">" + texts[i] + "</P>";
    // The second point with id 1 must not replace the first, and an id that is no number must not
    // disturb the others.
    pnts += "<P id=\"1\">5 5 5</P><P id=\"z\">6 6 6</P></Pnts>";
    const std::string doc =
        Doc("<Surface name=\"s\"><Definition surfType=\"TIN\">" + pnts + kTwoFaces +
            "</Definition><Feature name=\"AreaPnts\"><Property label=\"areaList\" value=\"1 2 3 4 5\"/>"
            "<Property label=\"areaList\" value=\"2 9\"/></Feature></Surface>")
            .replace(Doc("").find("<Metric linearUnit=\"meter\"/>"), 28, "<Imperial linearUnit=\"foot\"/>");
    TBoth r;
    ReadBoth(doc, r);
    EXPECT_EQ(r.FromText, r.FromTree);
    EXPECT_FALSE(TreeHolds(r.Text, "Pnts"));
    const auto& area = r.Text.GetSurfaceData(0).Feature_AreaPnts;
    // The second area line names point 9, which does not exist, so one list remains.
    ASSERT_EQ(area.size(), 1u);
    std::vector<TPointX> want;
    for (const char* t : texts) {
        TLXMLPointList one;
        // The expected points come from the coordinate list parser itself. The factor is a foot in
        // metres, 0.3048, and the comparison below is exact to the last bit.
        ParsePntList3D(t, 12 * 0.0254, one);
        // A text that gives the parser no point adds nothing here, and the area list must leave it
        // out as well.
        if (!one.FList.empty())
            want.push_back(one.FList.front().xyz);
    }
    ASSERT_EQ(area[0].FList.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(Hex(area[0].FList[i].xyz.dX), Hex(want[i].dX)) << i;
        EXPECT_EQ(Hex(area[0].FList[i].xyz.dY), Hex(want[i].dY)) << i;
        EXPECT_EQ(Hex(area[0].FList[i].xyz.dZ), Hex(want[i].dZ)) << i;
    }
}
