vs_add_bench(bench_exchange SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_exchange.cpp LINK vs_exchange vs_data)
