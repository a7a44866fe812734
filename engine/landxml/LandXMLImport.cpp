/*
 * Takes one LandXML file through load, choice of surfaces, surface building and conversion into a
 * drawing. Run holds these steps and stops at the first one that fails, while LandXMLInEx turns
 * exceptions into a false result and hands over the log. The choice and the reader flags are set
 * before MakeSurfDatas is called.
 */
#include "engine/landxml/LandXMLImport.h"

#include "engine/landxml/LandXMLCertification.h"
#include "engine/landxml/LandXMLInfo.h"
#include "engine/landxml/LandXMLText.h"
#include "engine/tin/HalfEdge.h"

#include <optional>

namespace kel::landxml {

// Created on first call, so a module may install its dialog at any point of start-up.
TLandXMLImportDialog& LandXMLImportDialog() {
    static TLandXMLImportDialog dialog;
    return dialog;
}

bool IsGeoFormApplication(const TLandXMLData& Data) {
    const pugi::xml_node app = FirstChildNamed(Data.Root(), "Application");
    return app && SameAscii(app.attribute("name").value(), "GeoForm");
}

namespace {

bool Run(TLandXMLImportArgs& A, TLandXMLData& Data) {
    auto message = [&](const std::string& m) {
        Data.LogList().push_back(m);
        if (!A.Silent && A.OnMessage)
            A.OnMessage(m);
    };
    // The reader's warnings: boxes for an interactive import, the log only
    // for a silent one.
    if (!A.Silent && A.OnMessage)
        Data.OnWarning = A.OnMessage;
    // The names are tested first, so no load is tried when either is empty.
    if (A.XmlFile.empty() || A.DovFile.empty() || !Data.LoadFromFile(A.XmlFile)) {
        message(kMsgLoadFailed);
        return false;
    }
    TLandXMLImportChoice choice;
    if (A.Silent) {
        // The dialog would load the certification switch; a silent import
        // takes it the same way.
        LoadLandXMLCertification();
        if (!Data.SetGrdSurfaceCheck(A.SurfAlignRef))
            return false;
        choice.Vertex8 = true;
    } else {
        const TLandXMLImportDialog& dialog = LandXMLImportDialog();
        if (!dialog) {
            message(kMsgNoImportDialog);
            return false;
        }
        // The dialog gets DovFile by reference and may change it, hence the second test for an
        // empty name.
        if (!dialog(Data, A.XmlFile, A.DovFile, A.HelpContext, choice) || A.DovFile.empty())
            return false;
    }
    // Written as a negated comparison so that NaN also falls back to 5, as 0, -1 and 0.00005 do.
    if (!(choice.Options.IndexInterval >= 1e-4))
        choice.Options.IndexInterval = 5;
    // Held outside the if so that the guard lasts through surface building and conversion, until
    // Run returns.
    std::optional<TVertexMatchGuard> vertex8;
    if (choice.Vertex8)
        vertex8.emplace(8, true);
    Data.GeoFormColor = IsGeoFormApplication(Data);
    Data.noMergePoint = choice.NoMergePoint;
    if (!Data.MakeSurfDatas()) {
        message(kMsgNoSurfaceData);
        return false;
    }
    const bool ok = LandXMLDataToDovFile(Data, A.DovFile, choice.Options, message);
    // Certification files follow whatever the conversion gave.
    if (LandXMLCertification()) {
        // A failure here is only logged; the result of the conversion stands.
        try {
            for (const std::string& f : WriteCertificationOutput(A.DovFile, JLXMLVersion()))
                Data.LogList().push_back(f);
        } catch (const std::exception& e) {
            Data.LogList().push_back(e.what());
        }
    }
    return ok;
}

} // namespace

bool LandXMLInEx(TLandXMLImportArgs& Args, TLogList* Log) {
    TLandXMLData data;
    bool ok = false;
    try {
        ok = Run(Args, data);
    } catch (const std::exception& e) {
        data.LogList().push_back(e.what());
        ok = false;
    } catch (...) {
        ok = false;
    }
    // Copied on failure too, since data and its log end with this function.
    if (Log)
        *Log = data.LogList();
    return ok;
}

} // namespace kel::landxml
