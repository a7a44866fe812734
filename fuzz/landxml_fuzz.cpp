// LandXML documents read as surface models (engine/landxml LandXMLData.h)
// the LandXML header record of mesh files (LandXMLInfo.h) and superelevation
// lists in their stream form (Superelevation.h). The first byte chooses (by
// its remainder of 3): 0 a document, 1 a header record, 2 a list; a document
// whose first byte is 3 is also imported into a drawing (LandXMLDov.h).
// Documents are also read through the element binding's typed feature
// values (LandXMLBinding.h).
// The surfaces' lists are read from the text as the document loads
// (LandXMLLists.h); each document is read again wholly into the tree, and
// both reads must give the same surfaces, points bit for bit, and logs.
// Properties: a document is refused with nothing held or taken with faces
// whose points all resolve within a point list sorted by id, and its
// surfaces written again read back with the same counts; the binding's
// values raise only the engine's errors, sorted cross-sections come in
// station order and written area points read back; an import either
// writes a drawing that loads or leaves its folder empty; a header record
// that reads writes bytes that read and write to themselves.
#include "core/base/Stream.h"
#include "engine/dov/DovFile.h"
#include "engine/drawing/PlotCtl.h"
#include "engine/landxml/LandXMLBinding.h"
#include "engine/landxml/LandXMLData.h"
#include "engine/landxml/LandXMLDov.h"
#include "engine/landxml/LandXMLInfo.h"
#include "engine/landxml/LandXMLWriter.h"
#include "engine/landxml/Superelevation.h"
#include "engine/tin/DwaDelaunay.h"
#include "fuzz/FuzzSupport.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace {

std::string TwoTriangleDocument() {
    kel::TDwaDelaunay m;
    auto* a = m.AddPoint(0, 0, 1);
    auto* b = m.AddPoint(10, 0, 2);
    auto* c = m.AddPoint(0, 10, 3);
    auto* d = m.AddPoint(10, 10, 4);
    m.VertexList().SetAttr_ListIndex();
    m.Tin().AddTriangle(a, b, c, false, 0, true);
    m.Tin().AddTriangle(b, d, c, false, 0, true);
    kel::TLandXMLInfo info;
    info.horizontalDatum = "JGD2011";
    info.horizontalCoordinateSystemName = "9";
    auto doc = kel::landxml::NewLandXMLDocument(info);
    auto surfaces = kel::landxml::FirstChildNamed(doc->DOMDocument()->doc.document_element(), "Surfaces");
    kel::landxml::WriteTinSurface(surfaces, "site", "ExistingGround", m, true, true);
    std::string s;
    doc->SaveToXML(s);
    return s;
}

// Each value read on its own: a value that is no number raises the
// engine's conversion error, nothing else.
template <class F> void Guarded(F&& f) {
    try {
        f();
    } catch (const kel::EConvertError&) {
    }
}

// The typed values of the binding over every alignment and surface.
void BindingValues(std::string_view Body) {
    using namespace kel::landxml;
    kel::IXMLDocumentPtr doc;
    try {
        doc = kel::LoadXMLData(std::string(Body));
    } catch (const kel::EKelError&) {
        return;
    }
    IXMLLandXMLPtr root = GetLandXMLBinding(doc);
    if (!root)
        return;
    IXMLAlignmentsListPtr als = root->Get_Alignments();
    for (int i = 0; i < als->Count(); ++i) {
        IXMLAlignmentListPtr al = als->Get_Item(i)->Get_Alignment();
        for (int k = 0; k < al->Count(); ++k) {
            IXMLAlignmentPtr a = al->Get_Item(k);
            TXMLFeature_SlopeList::TSlopeList slopes;
            TXMLFeature_WideningList::TWideningList widenings[2];
            Guarded([&] { a->GetSlopeList(slopes); });
            Guarded([&] { a->GetWideningList(widenings); });
            Guarded([&] { (void)a->GetNormalCrown(); });
            IXMLCrossSectsPtr cs = a->Get_CrossSects();
            if (!cs)
                continue;
            IXMLCrossSectListPtr l = cs->Get_CrossSect();
            bool numbers = true;
            Guarded([&] {
                numbers = false;
                for (int j = 0; j < l->Count(); ++j)
                    (void)l->Get_Item(j)->Get_Sta();
                numbers = true;
            });
            if (!numbers)
                continue;
            const int n = l->Count();
            KEL_FUZZ_CHECK(l->SortBySta());
            KEL_FUZZ_CHECK(l->Count() == n);
            for (int j = 1; j < n; ++j) {
                const double a0 = l->Get_Item(j - 1)->Get_Sta(), a1 = l->Get_Item(j)->Get_Sta();
                KEL_FUZZ_CHECK(!(a1 < a0) || std::fabs(a1 - a0) <= std::max(1e-12, 1e-12 * std::fabs(a0)) ||
                               std::isnan(a0) || std::isnan(a1));
            }
        }
    }
    IXMLSurfacesListPtr ss = root->Get_Surfaces();
    for (int i = 0; i < ss->Count(); ++i) {
        IXMLSurfaceListPtr sl = ss->Get_Item(i)->Get_Surface();
        for (int k = 0, n = sl->Count(); k < n; ++k) {
            IXMLSurfacePtr s = sl->Get_Item(k);
            Guarded([&] { (void)s->GetBulkingFactorL(); });
            (void)s->GetMaterialUpper();
            (void)s->GetCriteriaVersion();
            const std::vector<std::string> lines = s->GetAreaPnts();
            // Written to a new surface they read back as they were.
            if (!lines.empty()) {
                IXMLSurfacePtr copy = sl->Add();
                copy->SetAreaPnts(lines);
                KEL_FUZZ_CHECK(copy->GetAreaPnts() == lines);
            }
        }
    }
}

// Two reads of one document hold the same surfaces.
bool SameSurfaces(kel::landxml::TLandXMLData& a, kel::landxml::TLandXMLData& b) {
    if (a.Count() != b.Count() || a.LogList() != b.LogList())
        return false;
    for (int i = 0; i < a.Count(); ++i) {
        const auto &s = a.GetSurfaceData(i), &t = b.GetSurfaceData(i);
        const auto &p = s.TIN.PointList.FList, &q = t.TIN.PointList.FList;
        if (p.size() != q.size() || s.TIN.FaceList.size() != t.TIN.FaceList.size() ||
            s.Feature_AreaPnts.size() != t.Feature_AreaPnts.size())
            return false;
        for (size_t k = 0; k < p.size(); ++k)
            if (p[k].ID != q[k].ID || p[k].CadColor != q[k].CadColor ||
                std::memcmp(&p[k].xyz, &q[k].xyz, sizeof p[k].xyz) != 0)
                return false;
        for (size_t k = 0; k < s.TIN.FaceList.size(); ++k)
            if (std::memcmp(s.TIN.FaceList[k].FDATA.PointID, t.TIN.FaceList[k].FDATA.PointID,
                            sizeof s.TIN.FaceList[k].FDATA.PointID) != 0 ||
                std::memcmp(s.TIN.FaceList[k].FDATA.PointIdx, t.TIN.FaceList[k].FDATA.PointIdx,
                            sizeof s.TIN.FaceList[k].FDATA.PointIdx) != 0)
                return false;
        for (size_t k = 0; k < s.Feature_AreaPnts.size(); ++k) {
            const auto &u = s.Feature_AreaPnts[k].FList, &v = t.Feature_AreaPnts[k].FList;
            if (u.size() != v.size())
                return false;
            for (size_t j = 0; j < u.size(); ++j)
                if (std::memcmp(&u[j].xyz, &v[j].xyz, sizeof u[j].xyz) != 0)
                    return false;
        }
    }
    return true;
}

// The import writes a drawing that loads, or nothing at all.
void ImportChecked(kel::landxml::TLandXMLData& d) {
    namespace fs = std::filesystem;
    static const fs::path dir = fs::temp_directory_path() / ("landxml_fuzz_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    kel::landxml::TLandXMLToDovOptions o;
    o.CheckNonManifold = true;
    o.PlotOuter = true;
    const fs::path dov = dir / "a.dov";
    if (kel::landxml::LandXMLDataToDovFile(d, dov.string(), o)) {
        kel::TPlotCtl* p = kel::NewPlotCtl();
        KEL_FUZZ_CHECK(brelFileToMem_NoUpdate(dov.string().c_str(), p));
        kel::DeletePlotCtl(p);
    } else {
        KEL_FUZZ_CHECK(fs::is_empty(dir));
    }
    fs::remove_all(dir);
}

} // namespace

void kel::fuzz::Seeds(std::vector<std::string>& out) {
    out.push_back(std::string(1, '\0') + TwoTriangleDocument());
    out.push_back(std::string(1, '\3') + TwoTriangleDocument());
    out.push_back(std::string(1, '\0') + R"(<?xml version="1.0"?>
<LandXML xmlns="http://www.landxml.org/schema/LandXML-1.2"><Units><Imperial linearUnit="foot"/></Units>
<Surfaces><Surface name="g"><SourceData><Contours><Contour elev="3"><PntList2D>1 2 3 4</PntList2D></Contour>
</Contours><Breaklines><Breakline><PntList3D>1 2 3 4 5 6</PntList3D></Breakline><RetWall><RetWallPnt>0 0 0</RetWallPnt>
<RetWallPnt>5 5 1</RetWallPnt><RetWallPnt>9 2 1</RetWallPnt></RetWall></Breaklines><DataPoints><PntList3D>1 1 1</PntList3D>
</DataPoints></SourceData><Definition surfType="grid"><Pnts><P id="1">0 0 0</P><P id="2">1 0 0</P><P id="3">1 1 0</P>
<P id="4">0 1 0</P><P id="5">0 0 0</P></Pnts><Faces><F>1 2 3 4</F><F i="1">5 2 3</F><F>5 3 9</F></Faces></Definition>
<Feature name="AreaPnts"><Property label="areaList" value="1 2 3 4"/></Feature></Surface></Surfaces></LandXML>)");
    // The forms the text reader of the lists takes and those it leaves to
    // the tree.
    out.push_back(
        std::string(1, '\0') +
        "<?xml version=\"1.0\"?>\r\n<lx:LandXML xmlns:lx=\"urn:x\"><lx:Surfaces>"
        "<lx:Surface name='a'><lx:Definition surfType='TIN'><lx:Pnts>\r\n<lx:P id = '1' name='#FF00FFZ'>"
        "0 0 1</lx:P >\r\n<lx:P id='2'>1e1 0 2</lx:P><lx:P id='3'/><lx:P id='4'>0\t10 3 x</lx:P>"
        "</lx:Pnts><lx:Faces><lx:F i='0'>1 2 4</lx:F><lx:F i='x'>1 2 3</lx:F></lx:Faces><lx:Faces>"
        "<!-- c --><lx:F>2 4 1</lx:F></lx:Faces></lx:Definition></lx:Surface><lx:Surface name='b'>"
        "<lx:Definition><lx:Pnts><lx:P id='1'><![CDATA[0 0 0]]></lx:P><lx:P id='2'>5&#32;5 5</lx:P>"
        "</lx:Pnts></lx:Definition></lx:Surface></lx:Surfaces></lx:LandXML>");
    out.push_back(std::string(1, '\0') + R"(<?xml version="1.0"?>
<LandXML xmlns="http://www.landxml.org/schema/LandXML-1.2"><Alignments><Alignment name="a" length="10" staStart="0">
<CoordGeom/><CrossSects><CrossSect sta="20"/><CrossSect sta="5"/><CrossSect sta="5.0000000000001"/></CrossSects>
<Superelevation><BeginRunoutSta>1</BeginRunoutSta><FullSuperSta>3</FullSuperSta><FullSuperelev>4</FullSuperelev>
</Superelevation><Feature name="SlopeList"><Property label="slopeValue" value="1 2 3"/></Feature>
<Feature name="WideningList"><Property label="widthLeftValue" value="1 0.5 2"/>
<Property label="widthRightValue" value="2 x"/></Feature></Alignment></Alignments>
<Surfaces><Surface name="s"><Feature name="material"><Property label="bulkingFactorL" value="1.2"/></Feature>
<Feature name="AreaPnts"><Property label="areaList" value="1 2 3"/></Feature></Surface></Surfaces></LandXML>)");
    kel::TLandXMLInfo r;
    r.applicationCriterion = "MlitLandXmlVer.1.6";
    r.projectName = "名前";
    r.stratumMaindata = "Surface";
    r.bAreaPnts = true;
    kel::TMemoryStream m;
    r.SaveToStream(m);
    std::string s(1, '\1');
    s.append(m.Bytes().begin(), m.Bytes().end());
    out.push_back(s);
    pugi::xml_document al;
    al.load_string(
        "<Alignment><Superelevation><BeginRunoutSta>100</BeginRunoutSta><BeginRunoffSta>110</BeginRunoffSta>"
        "<FullSuperSta>130</FullSuperSta><RunoffSta>200</RunoffSta><StartofRunoutSta>220</StartofRunoutSta>"
        "<EndofRunoutSta>230</EndofRunoutSta><FullSuperelev>6</FullSuperelev></Superelevation></Alignment>");
    kel::TMemoryStream sm;
    kel::landxml::MakeWkList(al.first_child()).SaveToStream(sm);
    std::string se(1, '\2');
    se.append(sm.Bytes().begin(), sm.Bytes().end());
    out.push_back(se);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::string_view body(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] % 3 == 2) {
        kel::TMemoryStream in(data + 1, size - 1);
        kel::landxml::TwkSuperElevationList l;
        try {
            l.LoadFromStream(in);
        } catch (const kel::EKelError&) {
            KEL_FUZZ_CHECK(l.Count() == 0);
            return 0;
        }
        kel::TMemoryStream out;
        l.SaveToStream(out);
        out.SetPosition(0);
        kel::landxml::TwkSuperElevationList back;
        back.LoadFromStream(out);
        kel::TMemoryStream again;
        back.SaveToStream(again);
        KEL_FUZZ_CHECK(again.Bytes() == out.Bytes());
        return 0;
    }
    if (data[0] % 3 == 1) {
        kel::TMemoryStream in(data + 1, size - 1);
        kel::TLandXMLInfo r;
        try {
            r.LoadFromStream(in);
        } catch (const kel::EKelError&) {
            return 0;
        }
        kel::TMemoryStream out;
        r.SaveToStream(out);
        out.SetPosition(0);
        kel::TLandXMLInfo back;
        back.LoadFromStream(out);
        kel::TMemoryStream again;
        back.SaveToStream(again);
        KEL_FUZZ_CHECK(again.Bytes() == out.Bytes());
        return 0;
    }
    BindingValues(body);
    kel::landxml::TLandXMLData d, tree;
    d.GeoFormColor = tree.GeoFormColor = data[0] % 2 == 0;
    tree.ListsFromText = false;
    const bool loaded = d.LoadFromXML(body);
    KEL_FUZZ_CHECK(loaded == tree.LoadFromXML(body));
    if (!loaded) {
        KEL_FUZZ_CHECK(d.Count() == 0 && !d.Root());
        return 0;
    }
    // A surface value that is no number (a bulking factor) raises the
    // engine's conversion error, for both reads alike.
    int made[2] = {0, 0};
    for (int k = 0; k < 2; ++k)
        try {
            made[k] = (k == 0 ? d : tree).MakeSurfDatas() ? 1 : 0;
        } catch (const kel::EConvertError&) {
            made[k] = -1;
        }
    KEL_FUZZ_CHECK(made[0] == made[1]);
    if (made[0] < 0)
        return 0;
    KEL_FUZZ_CHECK(SameSurfaces(d, tree));
    KEL_FUZZ_CHECK(d.SurfaceCheckedCount() <= d.Count());
    for (int i = 0; i < d.Count(); ++i) {
        const auto& s = d.GetSurfaceData(i);
        const auto& pts = s.TIN.PointList.FList;
        KEL_FUZZ_CHECK(
            std::is_sorted(pts.begin(), pts.end(), [](const auto& a, const auto& b) { return a.ID < b.ID; }));
        for (const auto& f : s.TIN.FaceList) {
            KEL_FUZZ_CHECK(f.FDATA.IsOK);
            for (int k = 0; k < 3; ++k) {
                KEL_FUZZ_CHECK(f.FDATA.PointIdx[k] >= 0 && f.FDATA.PointIdx[k] < int(pts.size()));
                KEL_FUZZ_CHECK(pts[size_t(f.FDATA.PointIdx[k])].ID == f.FDATA.PointID[k]);
            }
        }
        for (const auto* g : {&s.Contour, &s.BreakLine2D, &s.BreakLine3D, &s.BoundaryLine2D,
                              &s.BoundaryLine3D, &s.DataPoints3D})
            for (const auto& l : *g)
                KEL_FUZZ_CHECK(l.Count() > 0);
        KEL_FUZZ_CHECK(s.RetWallLine3D.size() % 2 == 0);
    }
    if (data[0] == 3)
        ImportChecked(d);
    return 0;
}
