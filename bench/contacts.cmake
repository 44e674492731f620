vs_add_bench(bench_contacts SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_contacts.cpp LINK vs_contacts vs_resources)
