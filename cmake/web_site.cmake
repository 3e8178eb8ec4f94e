# The installable site, site/: the page as index.html with a web app manifest, the icons drawn by
# tools/genart and a service worker that keeps them all, for a school's static web host. Written
# beside corvale.html from the same page, whenever it changes.
set(site_dir ${CMAKE_SOURCE_DIR}/web/site)
set(site_out ${CMAKE_BINARY_DIR}/site)
add_custom_command(
  OUTPUT ${site_out}/index.html ${site_out}/sw.js ${site_out}/manifest.webmanifest
    ${site_out}/icon-192.png ${site_out}/icon-512.png
  COMMAND Python3::Interpreter ${site_dir}/make_site.py --page ${CMAKE_BINARY_DIR}/corvale.html --out ${site_out}
  DEPENDS ${CMAKE_BINARY_DIR}/corvale.html ${site_dir}/make_site.py ${site_dir}/site.js ${site_dir}/sw.js
    ${site_dir}/manifest.webmanifest ${site_dir}/icon-192.png ${site_dir}/icon-512.png
  COMMENT "Writing the installable site site/"
  VERBATIM)
add_custom_target(corvale_site ALL DEPENDS ${site_out}/index.html)
# The page's rule is seen by both targets; built after the page's own target, the site finds the
# page written and does not write it a second time alongside it in a parallel build.
add_dependencies(corvale_site corvale_page)
