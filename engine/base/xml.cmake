# The XML document layer parses and serialises through pugixml.
find_package(pugixml REQUIRED)
target_link_libraries(kel_engine_base PUBLIC pugixml::pugixml)
