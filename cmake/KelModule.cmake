# One way to declare a module, its tests and a deliverable.
#
#   kel_module(<name> [SOURCES a.cpp ...] [DEPS kel_x ...] [PUBLIC_LIBS lib ...])
#     Static library kel_<name>. Without SOURCES every *.cpp beside the
#     CMakeLists is compiled.
#   kel_tests(<name> [SOURCES t.cpp ...] [LIBS ...])
#     GoogleTest executable kel_<name>_tests from tests/*.cpp (or SOURCES),
#     linked with kel_<name>, registered as ctest entries of whole test suites (kel_discover_tests).
#   kel_ui_module(<name> SOURCES ... [QT ...] [DEPS ...] [TESTS dir])
#     The Qt widget library beside a logic module (see below).
#   Each module is registered in the global property KEL_MODULES_<layer>
#   (the top folder: platform, core, engine, viewer, ...) in the order of
#   building, so that a deliverable can hold every module of its layer.
#   kel_shared_library(<target> OUTPUT <name> MODULES kel_a ... EXPORTS file... [LIBS ...]
#                      [SHARES_CPP] [STANDS_ON lib ...])
#     Shared library lib<name>.so holding the whole of the listed modules;
#     only the names in the EXPORTS files (one per line) are exported, and
#     with SHARES_CPP also the C++ names of namespace kel, which our own
#     libraries call across libraries (hosts see only the C names). The
#     libraries of STANDS_ON (libdrafton.so, libquillon.so) are linked
#     first: every module they hold is taken from them, never copied in.
#     A test checks with nm -D that every listed name is exported.
#   kel_whole_modules(<target> LAYERS layer... [EXCLUDE kel_x ...])
#     At the end of configuration, the whole of every module registered in
#     the named layers goes into <target> (libdrafton.so: platform, core,
#     alignment, plot and engine), each listed before the modules it uses.

set(KEL_WARNINGS -Wall -Wextra)
# The modules' objects go into shared libraries (position-independent, names
# of default visibility, see CMakeLists.txt). A library's own calls bind to
# its own definitions: a function called in the unit that defines it is
# inlined or called directly, never through its exported name as if another
# library could replace it (each function has one definition in the
# process; globals are still reached through the library's tables).
set(KEL_MODULE_CODE_OPTIONS)
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  set(KEL_MODULE_CODE_OPTIONS -fno-semantic-interposition)
endif()

function(kel_register_module target)
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(REGEX REPLACE "/.*" "" layer "${rel}")
  set_property(GLOBAL APPEND PROPERTY KEL_MODULES_${layer} ${target})
endfunction()

function(kel_module name)
  cmake_parse_arguments(KM "" "" "SOURCES;DEPS;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  if(NOT KM_SOURCES)
    file(GLOB KM_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  add_library(kel_${name} STATIC ${KM_SOURCES})
  target_include_directories(kel_${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_compile_options(kel_${name} PRIVATE ${KEL_WARNINGS} ${KEL_MODULE_CODE_OPTIONS})
  target_compile_definitions(kel_${name} PRIVATE KEL_BUILDING=1)
  target_link_libraries(kel_${name} PUBLIC ${KM_DEPS} ${KM_PUBLIC_LIBS} PRIVATE ${KM_PRIVATE_LIBS})
  kel_register_module(kel_${name})
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/tests/CMakeLists.txt)
    add_subdirectory(tests)
  endif()
endfunction()

# The test entry point and the outside readers' tools (cmake/KelTestTools.h):
# the npm packages live in the build's npm/ folder (scripts/install-deps
# --npm <build>/npm, as `make deps` runs it).
add_library(kel_test_main STATIC ${CMAKE_CURRENT_LIST_DIR}/KelTestMain.cpp ${CMAKE_CURRENT_LIST_DIR}/KelTestTools.cpp)
target_link_libraries(kel_test_main PUBLIC GTest::gtest)
target_include_directories(kel_test_main PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_definitions(kel_test_main PRIVATE KEL_TEST_CONFIG_HOME="${CMAKE_BINARY_DIR}/test-config"
  KEL_NPM_DIR="${CMAKE_BINARY_DIR}/npm")

function(kel_tests name)
  cmake_parse_arguments(KT "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT KT_SOURCES)
    file(GLOB KT_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  if(NOT KT_SOURCES)
    return()
  endif()
  add_executable(kel_${name}_tests ${KT_SOURCES})
  # Tests write into the output folder without making it first.
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/test-output)
  target_compile_options(kel_${name}_tests PRIVATE ${KEL_WARNINGS})
  target_compile_definitions(kel_${name}_tests PRIVATE
    KEL_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data"
    KEL_TEST_OUTPUT_DIR="${CMAKE_BINARY_DIR}/test-output"
    KEL_SHARED_DATA_DIR="${CMAKE_SOURCE_DIR}/../shared/data"
    KEL_NPM_DIR="${CMAKE_BINARY_DIR}/npm")
  target_link_libraries(kel_${name}_tests PRIVATE kel_${name} ${KT_LIBS} kel_test_main GTest::gtest GTest::gmock)
  kel_discover_tests(kel_${name}_tests
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300)
endfunction()

function(kel_shared_library target)
  cmake_parse_arguments(KS "SHARES_CPP" "OUTPUT" "EXPORTS;MODULES;LIBS;STANDS_ON" ${ARGN})
  set(stub ${CMAKE_CURRENT_BINARY_DIR}/${target}_stub.cpp)
  if(NOT EXISTS ${stub})
    file(WRITE ${stub} "// The shared library's code lives in its module archives.\n")
  endif()
  add_library(${target} SHARED ${stub})
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${KS_OUTPUT})
  set(names "")
  foreach(f IN LISTS KS_EXPORTS)
    file(STRINGS ${f} part REGEX "^[A-Za-z_][A-Za-z0-9_]*$")
    list(APPEND names ${part})
  endforeach()
  list(REMOVE_DUPLICATES names)
  list(JOIN names "\n" joined)
  set(all_exports ${CMAKE_CURRENT_BINARY_DIR}/${target}.exports)
  file(WRITE ${all_exports}.tmp "${joined}\n")
  file(COPY_FILE ${all_exports}.tmp ${all_exports} ONLY_IF_DIFFERENT)
  set(script "{\n  global:\n")
  foreach(n IN LISTS names)
    string(APPEND script "    ${n};\n")
  endforeach()
  if(KS_SHARES_CPP)
    # Functions, data, local statics and their guards, type information,
    # virtual tables and thunks of namespace kel, and the instances of
    # templates over its types, so that one definition serves the process.
    string(APPEND script "    _Z*3kel*;\n")
  endif()
  string(APPEND script "  local: *;\n};\n")
  set(vs ${CMAKE_CURRENT_BINARY_DIR}/${target}.map)
  file(WRITE ${vs}.tmp "${script}")
  file(COPY_FILE ${vs}.tmp ${vs} ONLY_IF_DIFFERENT)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${KS_EXPORTS})
  target_link_options(${target} PRIVATE "LINKER:--version-script=${vs}" "LINKER:--no-undefined")
  set_property(GLOBAL APPEND PROPERTY KEL_SHARED_LIBRARIES ${target})
  set_property(TARGET ${target} APPEND PROPERTY KEL_LIBRARY_MODULES ${KS_MODULES})
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${vs})
  foreach(lower IN LISTS KS_STANDS_ON)
    # The lower library comes first on the link line, before the objects
    # and archives: what it defines is taken from it, and no archive member
    # of a module it holds is copied in.
    target_link_options(${target} PRIVATE $<TARGET_FILE:${lower}>)
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS $<TARGET_FILE:${lower}>)
    add_dependencies(${target} ${lower})
    list(APPEND KS_LIBS ${lower})
  endforeach()
  if(KS_MODULES)
    target_link_libraries(${target} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${KS_MODULES}>")
  endif()
  target_link_libraries(${target} PRIVATE ${KS_LIBS})
  # A module that depends on another module of the library brings it in
  # again without the feature: the whole archive wins for all of them.
  foreach(m IN LISTS KS_MODULES)
    set_property(TARGET ${target} PROPERTY LINK_LIBRARY_OVERRIDE_${m} WHOLE_ARCHIVE)
  endforeach()
  add_test(NAME ${target}_exports
    COMMAND ${CMAKE_SOURCE_DIR}/scripts/check-exports $<TARGET_FILE:${target}> ${all_exports})
endfunction()

# kel_ui_module(<name> SOURCES a.cpp ... [QT Component ...] [DEPS kel_x ...] [TESTS dir])
#   Static library kel_<name> of Qt widget code beside a logic module: Qt 6
#   Widgets and the further QT components named, the warning set and the
#   module's public DEPS. TESTS names its test folder, added when testing is
#   on and the folder has a CMakeLists.
function(kel_ui_module name)
  cmake_parse_arguments(KU "" "TESTS" "SOURCES;QT;DEPS" ${ARGN})
  find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets ${KU_QT})
  add_library(kel_${name} STATIC ${KU_SOURCES})
  target_include_directories(kel_${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_compile_options(kel_${name} PRIVATE ${KEL_WARNINGS} ${KEL_MODULE_CODE_OPTIONS})
  target_compile_definitions(kel_${name} PRIVATE KEL_BUILDING=1)
  set(qt_libs Qt6::Widgets)
  foreach(c IN LISTS KU_QT)
    list(APPEND qt_libs Qt6::${c})
  endforeach()
  target_link_libraries(kel_${name} PUBLIC ${KU_DEPS} ${qt_libs})
  if(KEL_UI_PCH)
    _kel_ui_pch()
    target_precompile_headers(kel_${name} REUSE_FROM kel_ui_pch)
  endif()
  kel_register_module(kel_${name})
  if(KU_TESTS AND BUILD_TESTING AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${KU_TESTS}/CMakeLists.txt)
    add_subdirectory(${KU_TESTS})
  endif()
endfunction()

# The widget headers most windows include (KEL_QT_PCH_HEADERS) precompiled
# once for every widget module, compiled as their code is.
function(_kel_ui_pch)
  if(TARGET kel_ui_pch)
    return()
  endif()
  set(src ${CMAKE_BINARY_DIR}/kel_ui_pch.cpp)
  if(NOT EXISTS ${src})
    file(WRITE ${src} "// Holds the widget modules' precompiled header.\n")
  endif()
  add_library(kel_ui_pch OBJECT ${src})
  target_compile_options(kel_ui_pch PRIVATE ${KEL_WARNINGS} ${KEL_MODULE_CODE_OPTIONS})
  target_compile_definitions(kel_ui_pch PRIVATE KEL_BUILDING=1)
  target_link_libraries(kel_ui_pch PRIVATE Qt6::Widgets)
  target_precompile_headers(kel_ui_pch PRIVATE ${KEL_QT_PCH_HEADERS})
endfunction()

# kel_whole_modules(<target> LAYERS layer... [EXCLUDE kel_x ...])
function(kel_whole_modules target)
  cmake_parse_arguments(KW "" "" "LAYERS;EXCLUDE" ${ARGN})
  cmake_language(EVAL CODE "
    cmake_language(DEFER DIRECTORY [[${CMAKE_SOURCE_DIR}]] CALL _kel_whole_modules [[${target}]] [[${KW_LAYERS}]] [[${KW_EXCLUDE}]])")
endfunction()

function(_kel_whole_modules target layers exclude)
  set(modules)
  foreach(layer IN LISTS layers)
    get_property(m GLOBAL PROPERTY KEL_MODULES_${layer})
    list(APPEND modules ${m})
  endforeach()
  if(exclude)
    list(REMOVE_ITEM modules ${exclude})
  endif()
  # Each module before every module it links, so that no whole archive has
  # to come again after the modules using it.
  set_property(GLOBAL PROPERTY _KEL_TOPO_ORDER "")
  set_property(GLOBAL PROPERTY _KEL_TOPO_DONE "${exclude}")
  foreach(m IN LISTS modules)
    _kel_topo_visit(${m} "${modules}")
  endforeach()
  get_property(ordered GLOBAL PROPERTY _KEL_TOPO_ORDER)
  list(REVERSE ordered)
  set_property(TARGET ${target} APPEND PROPERTY KEL_LIBRARY_MODULES ${ordered})
  target_link_libraries(${target} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${ordered}>")
  foreach(m IN LISTS ordered)
    set_property(TARGET ${target} PROPERTY LINK_LIBRARY_OVERRIDE_${m} WHOLE_ARCHIVE)
  endforeach()
endfunction()

# Depth-first: a module goes into the order after everything it links.
function(_kel_topo_visit m modules)
  get_property(done GLOBAL PROPERTY _KEL_TOPO_DONE)
  if(m IN_LIST done)
    return()
  endif()
  set_property(GLOBAL APPEND PROPERTY _KEL_TOPO_DONE ${m})
  get_target_property(type ${m} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    get_target_property(deps ${m} INTERFACE_LINK_LIBRARIES)
  else()
    get_target_property(deps ${m} LINK_LIBRARIES)
  endif()
  if(deps)
    foreach(d IN LISTS deps)
      # Header-only modules (kel_core_records) lie between modules too.
      if(d IN_LIST modules OR (d MATCHES "^kel_" AND TARGET ${d}))
        _kel_topo_visit(${d} "${modules}")
      endif()
    endforeach()
  endif()
  set_property(GLOBAL APPEND PROPERTY _KEL_TOPO_ORDER ${m})
endfunction()

# A test program's cases as ctest entries of whole suites (a few small ones
# together): the cases of an entry run in one process, since starting a
# sanitized test program (loading it, the sanitizers' start and the leak
# check at its end) costs more than most cases take. Takes DISCOVERY_TIMEOUT and PROPERTIES as
# gtest_discover_tests does; a case's TIMEOUT is given to each suite three
# times over.
set(KEL_SUITE_TESTS_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/KelSuiteTests.cmake)
# Suites whose cases each take long enough to be entries of their own, so
# that they run side by side instead of one after another at the end.
set(KEL_SPLIT_SUITES LazFile DwgFile RwpFile HostedProject SampleProjectWindow)
# WRAPPER names a command that starts each entry's process (a virtual X
# server's runner, say).
function(kel_discover_tests target)
  cmake_parse_arguments(PARSE_ARGV 1 KD "" "DISCOVERY_TIMEOUT" "PROPERTIES;WRAPPER")
  if(NOT KD_DISCOVERY_TIMEOUT)
    set(KD_DISCOVERY_TIMEOUT 60)
  endif()
  set(timeout 300)
  set(key "")
  set(keys "")
  foreach(token IN LISTS KD_PROPERTIES)
    if(token MATCHES "^(TIMEOUT|ENVIRONMENT|LABELS|RUN_SERIAL|RESOURCE_LOCK|PROCESSORS)$")
      set(key ${token})
      list(APPEND keys ${key})
      set(value_${key} "")
    else()
      list(APPEND value_${key} "${token}")
    endif()
  endforeach()
  set(props "")
  foreach(k IN LISTS keys)
    if(k STREQUAL "TIMEOUT")
      set(timeout ${value_TIMEOUT})
    else()
      string(APPEND props "${k} [==[${value_${k}}]==] ")
    endif()
  endforeach()
  math(EXPR timeout "${timeout} * 3")
  set(base ${CMAKE_CURRENT_BINARY_DIR}/${target})
  file(WRITE ${base}_suite_props.txt "${props}")
  set(wrapper "")
  foreach(w IN LISTS KD_WRAPPER)
    string(APPEND wrapper "[==[${w}]==] ")
  endforeach()
  file(WRITE ${base}_suite_wrapper.txt "${wrapper}")
  list(JOIN KEL_SPLIT_SUITES "," split)
  # The entries are written again when the script that writes them changes.
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${KEL_SUITE_TESTS_SCRIPT})
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -D EXE=$<TARGET_FILE:${target}> -D DIR=${CMAKE_CURRENT_BINARY_DIR}
      -D OUT=${base}_suites.cmake -D PROPS=${base}_suite_props.txt -D WRAPPER=${base}_suite_wrapper.txt
      -D TIMEOUT=${timeout}
      -D DISCOVERY_TIMEOUT=${KD_DISCOVERY_TIMEOUT} -DSPLIT=${split} -P ${KEL_SUITE_TESTS_SCRIPT}
    BYPRODUCTS ${base}_suites.cmake
    VERBATIM)
  file(WRITE ${base}_suites_include.cmake
    "if(EXISTS \"${base}_suites.cmake\")\n  include(\"${base}_suites.cmake\")\n"
    "else()\n  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${base}_suites_include.cmake)
endfunction()

# Test code: every target defined in a folder named tests (the module test
# programs, their helper libraries and the programs declared by hand) gets
# KEL_TEST_CODE_OPTIONS after its own options, at the end of configuration,
# so that a test folder needs nothing of its own for it.
#
# With KEL_UNITY_TESTS each test program is compiled a few sources to a unit
# (KEL_UNITY_TEST_BATCH): the sources of a program share the templates of
# the test framework and the inline code of the modules they test, which
# each unit otherwise compiles again for itself (a third of a test program's
# compile time). Names that two test sources define in their anonymous
# namespaces meet in one unit: a source whose helpers have the names of
# another source's of its program (KEL_UNITY_TEST_ALONE) is compiled by
# itself.
set(KEL_UNITY_TEST_BATCH 4)
set(KEL_UNITY_TEST_ALONE
  alignment/tests/IpMethodTest.cpp
  alignment/tests/MainPointsTest.cpp
  core/values/tests/dwaCollectionTest.cpp
  drafton/tests/DraftonButtonsTest.cpp
  drafton/tests/DraftonNewcomerTest.cpp
  drafton/tests/DraftonViewButtonsTest.cpp
  engine/canvas/tests/CanvasScriptTest.cpp
  engine/controls/tests/ui/KelGridTest.cpp
  engine/dovcalc/tests/DosouDrawingTest.cpp
  engine/dovcalc/tests/PointPickTest.cpp
  engine/dxfimport/tests/DxfImportTest.cpp
  engine/dxfimport/tests/RasterImportTest.cpp
  engine/dxfimport/tests/WrittenKindsImportTest.cpp
  engine/dxfimport/ui/tests/DxfInForm2Test.cpp
  engine/dxfimport/ui/tests/PdfInFormTest.cpp
  engine/editwin/tests/ui/CutLineFixture.cpp
  engine/editwin/tests/ui/EditFormInputTest.cpp
  engine/editwin/tests/ui/HostLuxFixture.cpp
  engine/editwin/tests/ui/ViewCommandsFormLux.cpp
  engine/gis/tests/WebTilesTest.cpp
  engine/gis/ui/tests/DMGridFormTest.cpp
  engine/gisimport/tests/DmReaderTest.cpp
  engine/gisimport/tests/EsriShapeTest.cpp
  engine/gisimport/tests/GmlDemImportTest.cpp
  engine/gisimport/tests/JPGMLTest.cpp
  engine/gisimport/tests/LasFileTest.cpp
  engine/gisimport/tests/PointToDovTest.cpp
  engine/gisimport/tests/SimaToDovTest.cpp
  engine/gisimport/tests/TeskSIMATest.cpp
  engine/gisimport/ui/tests/KelDMF00FormTest.cpp
  engine/gisimport/ui/tests/KelGML00FormTest.cpp
  engine/gisimport/ui/tests/ShpSimaFormTest.cpp
  engine/gisimport/ui/tests/TxtFile00FormTest.cpp
  engine/glview/ui/tests/DialogsTest.cpp
  engine/landxml/tests/LandXMLDataTest.cpp
  engine/landxml/tests/LandXMLInfoTest.cpp
  engine/landxml/tests/LandXMLListsTest.cpp
  engine/landxml/tests/ui/LandXMLImportFormTest.cpp
  engine/rail/tests/RailCurveTest.cpp
  engine/rail/tests/RailListTest.cpp
  engine/rail/tests/ui/RailLineFormsTest.cpp
  engine/raster/tests/TiffHedTest.cpp
  engine/rasterdrawing/tests/GdalWrapperTest.cpp
  engine/rasterdrawing/ui/tests/RasterPlacementFormTest.cpp
  engine/roaddata/tests/HabDataTest.cpp
  engine/roaddata/tests/HeiDataTest.cpp
  engine/roaddata/tests/JbdDataTest.cpp
  engine/roaddata/tests/JsfEditTest.cpp
  engine/roaddata/tests/JsfFileTest.cpp
  engine/roaddata/tests/JspDataTest.cpp
  engine/roaddata/tests/KikaMstTest.cpp
  engine/roaddata/tests/SyuGeoHelpersTest.cpp
  engine/section/tests/GenkyouFileTest.cpp
  engine/section/tests/OfkMstBlock2Test.cpp
  engine/subeditors/tests/CreateJbdTinTest.cpp
  engine/subeditors/ui/tests/HostDrawing.cpp
  engine/sxf/tests/P21FileTest.cpp
  engine/sxf/tests/SfcFileTest.cpp
  engine/sxf/tests/SxfConstTest.cpp
  engine/tin/tests/MeshMakingTest.cpp
  engine/tin/tests/PositionTest.cpp
  engine/tools/tests/ShapeExtendTrimTest.cpp
  engine/tools/tests/ui/CutLineSetupFormUiTest.cpp
  engine/tools/tests/ui/FrameMasterFormUiTest.cpp
  engine/tools/tests/ui/HeightDrawSetupUiTest.cpp
  engine/tools/tests/ui/HeightSettingsFormsUiTest.cpp
  engine/tools/tests/ui/HeightToolFormsUiTest.cpp
  engine/tools/tests/ui/HeightViewFormUiTest.cpp
  engine/tools/tests/ui/Lin00DialogsUiTest.cpp
  engine/tools/tests/ui/LuToolFormUiTest.cpp
  engine/tools/tests/ui/MeshSettingsFormUiTest.cpp
  engine/tools/tests/ui/RasterMasterLux.cpp
  engine/tools/tests/ui/SoilLayerFormUiTest.cpp
  engine/tools/tests/ui/StraightAlignmentFile.cpp
  export/dxf/tests/DxfRoundTripTest.cpp
  platform/dwgfile/tests/DwgReadTest.cpp
  platform/mathul/tests/MathulTest.cpp
  platform/mathul/tests/MathulTransitionTest.cpp
  viewer/autocad/tests/AcadDxfDocumentTest.cpp
  viewer/earthwork/tests/AOOdnCalcTest.cpp
  viewer/earthwork/tests/AOOdnFkPolyTest.cpp
  viewer/earthwork/tests/OrvODNNRDataTest.cpp
  viewer/railmodel/tests/PlatDataTest.cpp
  viewer/railmodel/tests/ZimpDataTest.cpp
  viewer/roadmodel/tests/DriveRouteTest.cpp
  viewer/scene/tests/NoriLineStepTest.cpp
  viewer/scene/tests/SceneMathTest.cpp
  viewer/scene/tests/SettingsFileTest.cpp
  viewer/scene/tests/TerrainTriangulateTest.cpp
  viewer/scene3d/tests/PLAN3DModelTest.cpp
  viewer/slopegen/tests/EarthLayersTest.cpp
  viewer/slopegen/tests/RoadPartTest.cpp
  viewer/slopegen/tests/SlopeBlendTest.cpp
  viewer/slopegen/tests/SlopeLineEndsTest.cpp
  viewer/slopegen/tests/SlopePlanTest.cpp
  viewer/structures/tests/ClmEnvelopeTest.cpp
  viewer/structures/tests/CstBoxCalcTest.cpp
  viewer/structures/tests/CstDirListTest.cpp
  viewer/structures/tests/CstKindsTest.cpp
  viewer/tinclip/tests/GroundCutTest.cpp
)
function(kel_test_code_options)
  kel_test_pch()
  if(KEL_TEST_CODE_OPTIONS OR KEL_TEST_PCH OR KEL_UNITY_TESTS)
    cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL _kel_test_code_options ${CMAKE_SOURCE_DIR})
  endif()
endfunction()

function(_kel_test_code_options dir)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(d IN LISTS subdirs)
    _kel_test_code_options(${d})
  endforeach()
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${dir})
  if(NOT "/${rel}/" MATCHES "/tests/")
    return()
  endif()
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      set_property(TARGET ${t} APPEND PROPERTY COMPILE_OPTIONS ${KEL_TEST_CODE_OPTIONS})
    endif()
    get_target_property(libs ${t} LINK_LIBRARIES)
    if(KEL_UNITY_TESTS AND type STREQUAL "EXECUTABLE")
      set_target_properties(${t} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${KEL_UNITY_TEST_BATCH})
      # A unit includes its sources, so GCC takes a fixture in an anonymous
      # namespace for one in a header and warns on every test deriving from it.
      if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options(${t} PRIVATE -Wno-subobject-linkage)
      endif()
      foreach(alone IN LISTS KEL_UNITY_TEST_ALONE)
        set_source_files_properties(${CMAKE_SOURCE_DIR}/${alone} DIRECTORY ${dir}
          PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endforeach()
    endif()
    get_target_property(sources ${t} SOURCES)
    list(FILTER sources INCLUDE REGEX "\\.c$")
    if(KEL_TEST_PCH AND type STREQUAL "EXECUTABLE" AND libs AND NOT sources AND
       ("kel_test_main" IN_LIST libs OR "GTest::gtest" IN_LIST libs))
      _kel_links_qt(${t} qt)
      if(qt)
        # The widget headers too where a source of the program includes
        # Qt's (a window test). Not Qt's test header: the test module
        # defines QT_TESTCASE_BUILDDIR as each program's own folder, which
        # that header reads, so a header precompiled once fits no program.
        _kel_includes_qt(${t} widgets)
        if(widgets)
          target_precompile_headers(${t} REUSE_FROM kel_test_pch_qtwidgets)
        else()
          target_precompile_headers(${t} REUSE_FROM kel_test_pch_qt)
        endif()
      else()
        target_precompile_headers(${t} REUSE_FROM kel_test_pch)
      endif()
    endif()
  endforeach()
endfunction()

# Whether a source of a target includes a Qt header itself.
function(_kel_includes_qt t out)
  get_target_property(sources ${t} SOURCES)
  get_target_property(dir ${t} SOURCE_DIR)
  set(v 0)
  foreach(src IN LISTS sources)
    cmake_path(ABSOLUTE_PATH src BASE_DIRECTORY ${dir})
    if(src MATCHES "\\.(cpp|cc|cxx)$" AND EXISTS ${src})
      file(STRINGS ${src} qt_lines REGEX "^[ \t]*#[ \t]*include[ \t]*<Q")
      if(qt_lines)
        set(v 1)
        break()
      endif()
    endif()
  endforeach()
  set(${out} ${v} PARENT_SCOPE)
endfunction()

# Whether a target reaches Qt through the libraries it links (Qt's code is
# compiled as position-independent code for libraries, the rest of a test
# program as position-independent code for programs: one precompiled header
# for each).
function(_kel_links_qt t out)
  get_property(known GLOBAL PROPERTY _KEL_QT_${t} SET)
  if(known)
    get_property(v GLOBAL PROPERTY _KEL_QT_${t})
    set(${out} ${v} PARENT_SCOPE)
    return()
  endif()
  set_property(GLOBAL PROPERTY _KEL_QT_${t} 0)
  set(v 0)
  get_target_property(type ${t} TYPE)
  get_target_property(imported ${t} IMPORTED)
  if(NOT imported)
    set(props INTERFACE_LINK_LIBRARIES)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      list(APPEND props LINK_LIBRARIES)
    endif()
    foreach(p IN LISTS props)
      get_target_property(deps ${t} ${p})
      foreach(d IN LISTS deps)
        string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" d "${d}")
        if(d MATCHES "^Qt6::")
          set(v 1)
        elseif(d MATCHES "^kel_" AND TARGET ${d})
          _kel_links_qt(${d} sub)
          if(sub)
            set(v 1)
          endif()
        endif()
        if(v)
          break()
        endif()
      endforeach()
      if(v)
        break()
      endif()
    endforeach()
  endif()
  set_property(GLOBAL PROPERTY _KEL_QT_${t} ${v})
  set(${out} ${v} PARENT_SCOPE)
endfunction()

# The Qt headers that most windows and window tests include (about 1.5 s
# of reading for each of their sources), precompiled with the test
# framework's for the window tests and alone for the widget modules.
set(KEL_QT_PCH_HEADERS <QAction> <QApplication> <QCheckBox> <QComboBox> <QDialog> <QDoubleSpinBox>
  <QGroupBox> <QImage> <QLabel> <QLineEdit> <QListWidget> <QMenu> <QPainter> <QPlainTextEdit>
  <QPushButton> <QRadioButton> <QScrollBar> <QSpinBox> <QTabWidget> <QTableWidget> <QTimer>
  <QToolButton>)

# The test framework's header precompiled once for every test program (it
# takes a test source 1-2 s to read): one for programs and three for
# programs with Qt (the framework's alone, with the widget headers, and with
# Qt's test library too), compiled with the test code's options.
function(kel_test_pch)
  if(NOT KEL_TEST_PCH)
    return()
  endif()
  set(src ${CMAKE_BINARY_DIR}/kel_test_pch.cpp)
  if(NOT EXISTS ${src})
    file(WRITE ${src} "// Holds the test programs' precompiled header.\n")
  endif()
  add_library(kel_test_pch OBJECT ${src})
  # As a program's code (the object library would be compiled for a library).
  set_target_properties(kel_test_pch PROPERTIES POSITION_INDEPENDENT_CODE OFF)
  target_compile_options(kel_test_pch PRIVATE -fPIE ${KEL_WARNINGS} ${KEL_TEST_CODE_OPTIONS})
  target_link_libraries(kel_test_pch PRIVATE GTest::gtest)
  target_precompile_headers(kel_test_pch PRIVATE <gtest/gtest.h>)
  if(KEL_WITH_QT)
    find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets)
    set(variants qt qtwidgets)
    foreach(name IN LISTS variants)
      add_library(kel_test_pch_${name} OBJECT ${src})
      target_compile_options(kel_test_pch_${name} PRIVATE ${KEL_WARNINGS} ${KEL_TEST_CODE_OPTIONS})
      target_link_libraries(kel_test_pch_${name} PRIVATE GTest::gtest Qt6::Widgets)
      set(headers <gtest/gtest.h>)
      if(NOT name STREQUAL "qt")
        list(APPEND headers ${KEL_QT_PCH_HEADERS})
      endif()
      target_precompile_headers(kel_test_pch_${name} PRIVATE ${headers})
    endforeach()
  endif()
endfunction()

# kel_odr_checks(LIBRARIES lib ...)
#   The link-time check of the one definition rule over each named shared
#   library (target kel_odr, `make odr`): the library's own and its modules' objects
#   carry GCC's intermediate code beside their machine code (fat objects,
#   which every link uses as ordinary objects), and an incremental link of
#   that code alone (scripts/odr-link) merges the types of all the units,
#   where -Werror=odr fails on a class or object defined differently in two
#   of them; it generates no code. Call at the end of the top CMakeLists:
#   the libraries' module lists are complete only at the end of
#   configuration.
function(kel_odr_checks)
  cmake_parse_arguments(KO "" "" "LIBRARIES" ${ARGN})
  if(NOT KEL_ODR_CHECK)
    return()
  endif()
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    message(FATAL_ERROR "KEL_ODR_CHECK needs GCC (its link-time type merging)")
  endif()
  cmake_language(EVAL CODE "
    cmake_language(DEFER DIRECTORY [[${CMAKE_SOURCE_DIR}]] CALL _kel_odr_checks [[${KO_LIBRARIES}]])")
endfunction()

function(_kel_odr_checks libraries)
  set(stamps "")
  set(with_code "")
  foreach(lib IN LISTS libraries)
    if(NOT TARGET ${lib})
      continue()
    endif()
    get_target_property(modules ${lib} KEL_LIBRARY_MODULES)
    list(REMOVE_DUPLICATES modules)
    # The library's own units (its stub and any sources of its own) and
    # the whole of its modules.
    set_property(TARGET ${lib} APPEND PROPERTY COMPILE_OPTIONS -flto -ffat-lto-objects)
    set(objects "$<TARGET_OBJECTS:${lib}>")
    set(archives ${lib})
    foreach(m IN LISTS modules)
      get_target_property(type ${m} TYPE)
      if(NOT type STREQUAL "STATIC_LIBRARY")
        continue()
      endif()
      if(NOT m IN_LIST with_code)
        # Compile only: the machine code beside serves every link as before.
        set_property(TARGET ${m} APPEND PROPERTY COMPILE_OPTIONS -flto -ffat-lto-objects)
        list(APPEND with_code ${m})
      endif()
      list(APPEND objects "$<TARGET_OBJECTS:${m}>")
      list(APPEND archives ${m})
    endforeach()
    set(base ${CMAKE_BINARY_DIR}/odr/${lib})
    get_target_property(name ${lib} OUTPUT_NAME)
    file(GENERATE OUTPUT ${base}.objects CONTENT "$<JOIN:${objects},\n>\n")
    add_custom_command(OUTPUT ${base}.ok
      COMMAND ${CMAKE_SOURCE_DIR}/scripts/odr-link ${CMAKE_CXX_COMPILER} ${base}.objects ${base}.ok
      DEPENDS ${archives} ${base}.objects ${CMAKE_SOURCE_DIR}/scripts/odr-link
      COMMENT "Checking the one definition rule across the units of lib${name}.so"
      VERBATIM)
    list(APPEND stamps ${base}.ok)
  endforeach()
  add_custom_target(kel_odr DEPENDS ${stamps})
endfunction()
