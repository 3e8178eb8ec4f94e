# The frame-cost benchmark as a page of its own, corvale_bench.html: bench/bench.cpp over the
# browser backend, run by ./corvale.sh bench in headless Chromium (bench/web_bench.mjs). Built
# only on demand; made like the page itself, with the benchmark's own script last.
add_executable(corvale_bench EXCLUDE_FROM_ALL bench/bench.cpp world/world.cpp)
target_include_directories(corvale_bench PRIVATE ${CMAKE_SOURCE_DIR})
# The page lays the working folder at /classroom, where the benchmark's classroom takes its logo.
target_compile_definitions(corvale_bench PRIVATE CORVALE_SOURCE_DIR="/")
target_link_libraries(corvale_bench PRIVATE entry)
corvale_web_page(corvale_bench corvale_bench.html PRE_JS ${CMAKE_SOURCE_DIR}/bench/web_bench_pre.js)
add_custom_target(corvale_bench_page DEPENDS ${CMAKE_BINARY_DIR}/corvale_bench.html)
