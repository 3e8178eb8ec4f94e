# The browser edition: the program compiled to WebAssembly (inlined into its JavaScript, which
# make_page.py takes out again into an element of its own), then one self-contained page,
# corvale.html, holding that script, the WebAssembly, the asset set, the title logo and the
# example rosters. Nothing is fetched at run time, so the page also opens from file://.
target_link_options(corvale PRIVATE
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB
  -sENVIRONMENT=web -sSINGLE_FILE=1
  -sFORCE_FILESYSTEM=1 "-sEXPORTED_RUNTIME_METHODS=['FS']"
  -sEXIT_RUNTIME=0)
# The backend's own JavaScript (storage, the bar) runs inside the program's script, before it.
file(GLOB web_scripts CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/platform/*/web/*.js)
list(SORT web_scripts)
foreach(script IN LISTS web_scripts)
  target_link_options(corvale PRIVATE "SHELL:--pre-js ${script}")
endforeach()
set_property(TARGET corvale APPEND PROPERTY LINK_DEPENDS ${web_scripts})

set(page_args "")
set(page_deps "")
foreach(entry IN LISTS CORVALE_ASSETS)
  string(REPLACE "=" ";" pair "${entry}")
  list(GET pair 0 rel)
  list(GET pair 1 file)
  if(EXISTS "${file}")
    list(APPEND page_args --asset "${rel}=${file}")
    list(APPEND page_deps "${file}")
  elseif(NOT rel MATCHES "^SoundsSet/")
    message(FATAL_ERROR "missing ${file} for ${rel} (install fonts-mplus and fonts-morisawa-bizud-gothic)")
  endif()
endforeach()
# The working folder the program starts in: the title logo and the example rosters.
file(GLOB_RECURSE home_files CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}/classroom
  ${CMAKE_SOURCE_DIR}/classroom/tovalo_app_logo.png ${CMAKE_SOURCE_DIR}/classroom/data/*)
foreach(rel IN LISTS home_files)
  list(APPEND page_args --home "${rel}=${CMAKE_SOURCE_DIR}/classroom/${rel}")
  list(APPEND page_deps "${CMAKE_SOURCE_DIR}/classroom/${rel}")
endforeach()

find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(web_dir ${CMAKE_SOURCE_DIR}/web)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/corvale.html
  COMMAND Python3::Interpreter ${web_dir}/make_page.py
    --template ${web_dir}/page.html --script ${web_dir}/page.js
    --program $<TARGET_FILE:corvale> --icon ${CMAKE_SOURCE_DIR}/corvale_icon.png
    ${page_args} --later font/BIZUDGothic-Bold.ttf --out ${CMAKE_BINARY_DIR}/corvale.html
  DEPENDS corvale ${web_dir}/make_page.py ${web_dir}/page.html ${web_dir}/page.js
    ${CMAKE_SOURCE_DIR}/corvale_icon.png ${page_deps}
  COMMENT "Writing the page corvale.html"
  VERBATIM)
add_custom_target(corvale_page ALL DEPENDS ${CMAKE_BINARY_DIR}/corvale.html)

include(cmake/web_site.cmake)
include(cmake/web_bench.cmake)
