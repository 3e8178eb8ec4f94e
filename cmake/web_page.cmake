# The browser edition: the program compiled to WebAssembly (inlined into its JavaScript, which
# make_page.py takes out again into an element of its own), then one self-contained page holding
# that script, the WebAssembly, the asset set, the title logo and the example rosters. Nothing is
# fetched at run time, so the page also opens from file://. The page corvale.html and the
# benchmark's page corvale_bench.html are both made by corvale_web_page below, so they are linked
# and put together alike.

# The backend's own JavaScript (storage, the bar, printing, spreadsheets) runs inside the
# program's script, before it.
file(GLOB web_scripts CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/platform/*/web/*.js)
list(SORT web_scripts)

# The asset set as cmake/assets.cmake found it, then the working folder the program starts in.
set(page_args ${CORVALE_ASSET_PAGE_ARGS})
set(page_deps ${CORVALE_ASSET_FILES})
# The title logo and the example rosters.
file(GLOB_RECURSE home_files CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}/classroom
  ${CMAKE_SOURCE_DIR}/classroom/tovalo_app_logo.png ${CMAKE_SOURCE_DIR}/classroom/data/*)
foreach(rel IN LISTS home_files)
  list(APPEND page_args --home "${rel}=${CMAKE_SOURCE_DIR}/classroom/${rel}")
  list(APPEND page_deps "${CMAKE_SOURCE_DIR}/classroom/${rel}")
endforeach()

find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(web_dir ${CMAKE_SOURCE_DIR}/web)

# corvale_web_page(<target> <page file name> [PRE_JS <scripts>...]): links <target> for the
# browser with the backend's scripts and then its own PRE_JS ones, and writes the page
# ${CMAKE_BINARY_DIR}/<page file name> from it. The fallback font comes after the other files,
# so the title shows before its 6 MB are read.
function(corvale_web_page target page)
  cmake_parse_arguments(P "" "" "PRE_JS" ${ARGN})
  target_link_options(${target} PRIVATE
    -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB
    -sENVIRONMENT=web -sSINGLE_FILE=1
    -sFORCE_FILESYSTEM=1 "-sEXPORTED_RUNTIME_METHODS=['FS']"
    -sEXIT_RUNTIME=0)
  foreach(script IN LISTS web_scripts P_PRE_JS)
    target_link_options(${target} PRIVATE "SHELL:--pre-js ${script}")
  endforeach()
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${web_scripts} ${P_PRE_JS})
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
  add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/${page}
    COMMAND Python3::Interpreter ${web_dir}/make_page.py
      --template ${web_dir}/page.html --script ${web_dir}/page.js
      --program $<TARGET_FILE:${target}> --icon ${CMAKE_SOURCE_DIR}/corvale_icon.png
      ${page_args} --later font/BIZUDGothic-Bold.ttf --out ${CMAKE_BINARY_DIR}/${page}
    DEPENDS ${target} ${web_dir}/make_page.py ${web_dir}/page.html ${web_dir}/page.js
      ${CMAKE_SOURCE_DIR}/corvale_icon.png ${page_deps}
    COMMENT "Writing the page ${page}"
    VERBATIM)
endfunction()

corvale_web_page(corvale corvale.html)
add_custom_target(corvale_page ALL DEPENDS ${CMAKE_BINARY_DIR}/corvale.html)

include(cmake/web_site.cmake)
include(cmake/web_bench.cmake)
