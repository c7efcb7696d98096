# The Jet file reader on arbitrary bytes: the same reading that the reader program runs and the
# decoding that readTable() runs, without the process between them. Seed it with the .mdb files of
# tests/fixtures/legacy.
add_fuzz_target(jetfile_fuzz jetfile_fuzz.cpp)
target_link_libraries(jetfile_fuzz PRIVATE virn_questfile virn_jetextract virn_testsupport)
