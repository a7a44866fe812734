# The XML document layer parses and serialises through pugixml.
find_package(pugixml REQUIRED)
target_link_libraries(kel_core_base PUBLIC pugixml::pugixml)
