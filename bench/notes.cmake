vs_add_bench(bench_notes SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_notes.cpp LINK vs_notes vs_resources Qt6::Test)
