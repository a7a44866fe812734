// P21 files (engine/sxf P21File.h), read as bytes and through the SXF
// library's entry points in the importer's order (SxfLibrary.h). A read
// ends within the bytes and refuses with a message or takes only features
// whose codes and counts are in range; what it takes writes P21 that reads
// back without a message and writes to the same bytes again, and its SFC
// form reads to the same SFC bytes.
#include "engine/sxf/P21File.h"
#include "engine/sxf/SfcFile.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/SxfLibraryRead.h"
#include "fuzz/SxfSeedDocument.h"
#include "platform/sys/Codec.h"

#include <cstring>

using namespace kel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    TSfcDocument doc;
    std::vector<TSfcIssue> issues;
    if (!ReadP21(bytes, doc, issues)) {
        KEL_FUZZ_CHECK(!issues.empty());
        KEL_FUZZ_CHECK(doc.layers.empty() && doc.sheets.empty() && doc.sfigs.empty() && doc.curves.empty());
    } else {
        for (const auto* list : {&doc.curves, &doc.sfigs, &doc.sheets})
            for (const TSfcAssembly& a : *list)
                for (const TSfcFeature& f : a.features) {
                    std::vector<TSfcIssue> none;
                    KEL_FUZZ_CHECK(CheckSfcFeature(f.kind, f.record, none));
                }
        const std::string once = WriteP21(doc);
        TSfcDocument again;
        std::vector<TSfcIssue> more;
        KEL_FUZZ_CHECK(ReadP21(once, again, more));
        KEL_FUZZ_CHECK(more.empty());
        KEL_FUZZ_CHECK(fuzz::SameBytes(WriteP21(again), once));
        const std::string sfc = WriteSfc(again);
        TSfcDocument fromSfc;
        KEL_FUZZ_CHECK(ReadSfc(sfc, fromSfc, more));
        KEL_FUZZ_CHECK(fuzz::SameBytes(WriteP21(fromSfc), once));
    }
    if (size < 65536)
        fuzz::ReadThroughSxfLibrary(bytes, false);
    return 0;
}

namespace kel::fuzz {

void Seeds(std::vector<std::string>& out) {
    TSfcDocument doc;
    FillSxfSeedDocument(doc, "seed.p21");
    out.push_back(WriteP21(doc));
    TSfcDocument empty;
    out.push_back(WriteP21(empty));
    // A graph as other writers give it: empty names, angles as directions,
    // a dimension's parts in another order.
    out.push_back(
        "ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION(('SCADEC level2 entity_mode'),'2;1');\n"
        "FILE_NAME('a.p21','',(''),(''),'','','');\nFILE_SCHEMA(('ASSOCIATIVE_DRAUGHTING'));\n"
        "ENDSEC;\nDATA;\n"
        "#1=DRAUGHTING_PRE_DEFINED_COLOUR('red');\n#2=DRAUGHTING_PRE_DEFINED_CURVE_FONT('continuous');\n"
        "#3=GROUP('pre_defined_font','');\n#4=APPLIED_GROUP_ASSIGNMENT(#3,(#2));\n"
        "#5=SI_UNIT(.MILLI.,.METRE.);\n#6=LENGTH_MEASURE_WITH_UNIT(POSITIVE_LENGTH_MEASURE(0.25),#5);\n"
        "#7=GROUP('width','');\n#8=APPLIED_GROUP_ASSIGNMENT(#7,(#6));\n"
        "#9=DRAUGHTING_PRE_DEFINED_TEXT_FONT('gothic');\n#10=GROUP('text_font','');\n"
        "#11=APPLIED_GROUP_ASSIGNMENT(#10,(#9));\n#12=CURVE_STYLE('',#2,#6,#1);\n"
        "#13=PRESENTATION_STYLE_ASSIGNMENT((#12));\n#14=CARTESIAN_POINT('',(0.0,0.0));\n"
        "#15=CARTESIAN_POINT('',(10.0,0.0));\n#16=DIRECTION('',(1.0,0.0));\n#17=VECTOR('',#16,10.0);\n"
        "#18=LINE('',#14,#17);\n#19=TRIMMED_CURVE('',#18,(#14),(#15),.T.,.CARTESIAN.);\n"
        "#20=ANNOTATION_CURVE_OCCURRENCE('',(#13),#19);\n#21=DIRECTION('',(0.0,1.0));\n"
        "#22=AXIS2_PLACEMENT_2D('',#15,#21);\n#23=CIRCLE('',#22,5.0);\n"
        "#24=TRIMMED_CURVE('',#23,(PARAMETER_VALUE(0.0)),(PARAMETER_VALUE(90.0)),.F.,.PARAMETER.);\n"
        "#25=ANNOTATION_CURVE_OCCURRENCE('',(#13),#24);\n#26=TEXT_STYLE_FOR_DEFINED_FONT(#1);\n"
        "#27=TEXT_STYLE_WITH_BOX_CHARACTERISTICS('',#26,(BOX_HEIGHT(3.5),BOX_WIDTH(3.0),"
        "BOX_SLANT_ANGLE(0.0)));\n#28=PRESENTATION_STYLE_ASSIGNMENT((#27));\n"
        "#29=TEXT_LITERAL('','10.0',#22,'',.RIGHT.,#9);\n#30=ANNOTATION_TEXT_OCCURRENCE('',(#28),#29);\n"
        "#31=DIMENSION_CURVE('',(#13),#19);\n#32=PRE_DEFINED_TERMINATOR_SYMBOL('');\n"
        "#33=AXIS2_PLACEMENT_2D('',#14,$);\n#34=SYMBOL_TARGET('',#33,2.0,2.0);\n"
        "#35=DEFINED_SYMBOL('',#32,#34);\n#36=DIMENSION_CURVE_TERMINATOR('',(),#35,#31,.TARGET.);\n"
        "#37=RADIUS_DIMENSION('',(#30,#36,#31));\n#38=COMPOSITE_CURVE('',(#25),.U.);\n"
        "#39=ANNOTATION_CURVE_OCCURRENCE('',(#13),#38);\n#40=FILL_AREA_STYLE_COLOUR('',#1);\n"
        "#41=FILL_AREA_STYLE('',(#40));\n#42=PRESENTATION_STYLE_ASSIGNMENT((#41));\n"
        "#43=ANNOTATION_FILL_AREA('',(#38));\n#44=ANNOTATION_FILL_AREA_OCCURRENCE('',(#42),#43,#14);\n"
        "#45=DRAWING_SHEET_REVISION('s',(#20,#37,#44),1,1,0,0);\n"
        "#46=PRESENTATION_LAYER_ASSIGNMENT('road','',(#20,#25,#37,#44));\n#47=GROUP('layer','');\n"
        "#48=APPLIED_GROUP_ASSIGNMENT(#47,(#46));\nENDSEC;\nEND-ISO-10303-21;\n");
}

} // namespace kel::fuzz
