// The fuzz targets' checks built into the test program, so that every
// saved input is replayed by the ordinary test run (with g++ and its
// sanitizers) and not only where clang and libFuzzer are at hand. They make
// one translation unit here, so their file-private helpers need distinct
// names.
#include "../../fuzz/fixture.cpp"
#include "../../fuzz/team_file_target.cpp"
#include "../../fuzz/team_fields_target.cpp"
#include "../../fuzz/locator_target.cpp"
#include "../../fuzz/keydecode_target.cpp"
#include "../../fuzz/lineinput_target.cpp"
#include "../../fuzz/dialogs_target.cpp"
#include "../../fuzz/import_target.cpp"
