# The frame-cost benchmark as a page of its own, corvale_bench.html: bench/bench.cpp over the
# browser backend, run by ./corvale.sh bench in headless Chromium (bench/web_bench.mjs). Built
# only on demand. Included from web_page.cmake, whose page_args and page_deps it reuses.
add_executable(corvale_bench EXCLUDE_FROM_ALL bench/bench.cpp tests/support/world.cpp)
target_include_directories(corvale_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests)
# The page lays the working folder at /classroom, where the benchmark's classroom takes its logo.
target_compile_definitions(corvale_bench PRIVATE CORVALE_SOURCE_DIR="/")
target_link_libraries(corvale_bench PRIVATE entry)
target_link_options(corvale_bench PRIVATE
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB
  -sENVIRONMENT=web -sSINGLE_FILE=1
  -sFORCE_FILESYSTEM=1 "-sEXPORTED_RUNTIME_METHODS=['FS']"
  -sEXIT_RUNTIME=0
  "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/bench/web_bench_pre.js")
set_target_properties(corvale_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/corvale_bench.html
  COMMAND Python3::Interpreter ${web_dir}/make_page.py
    --template ${web_dir}/page.html --script ${web_dir}/page.js
    --program $<TARGET_FILE:corvale_bench> --icon ${CMAKE_SOURCE_DIR}/corvale_icon.png
    ${page_args} --out ${CMAKE_BINARY_DIR}/corvale_bench.html
  DEPENDS corvale_bench ${web_dir}/make_page.py ${web_dir}/page.html ${web_dir}/page.js ${page_deps}
  COMMENT "Writing the benchmark page corvale_bench.html"
  VERBATIM)
add_custom_target(corvale_bench_page DEPENDS ${CMAKE_BINARY_DIR}/corvale_bench.html)
