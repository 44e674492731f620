vs_add_bench(bench_largefile SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_largefile.cpp LINK vs_data)
# The add benchmark runs the command-line tool as a new process.
target_compile_definitions(bench_largefile PRIVATE VS_CLI_PATH="$<TARGET_FILE:vellumstone-cli>")
add_dependencies(bench_largefile vellumstone-cli)
