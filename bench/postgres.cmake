vs_add_bench(bench_postgres SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_postgres.cpp LINK vs_data PkgConfig::LIBPQ
             ${CMAKE_DL_LIBS})
