# The Jet file reader on arbitrary bytes: the same extraction and decoding that readTable()
# runs, without the helper process around it. Seed it with the .mdb files of
# tests/fixtures/legacy.
add_fuzz_target(jetfile_fuzz jetfile_fuzz.cpp)
target_link_libraries(jetfile_fuzz PRIVATE virn_questfile virn_jetextract virn_testsupport)
