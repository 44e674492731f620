vs_add_bench(bench_richtext SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_richtext.cpp LINK vs_richtext)
