vs_add_bench(bench_frame SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_frame.cpp LINK vs_shell)
