vs_add_bench(bench_windows SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_windows.cpp LINK vs_notes vs_windows vs_resources Qt6::Widgets)
