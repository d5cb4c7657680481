# The browser build's output, the folder build/web/ that any static web server can serve:
# index.html, the script, the wasm file and the packaged data (the database and the font).
set(DD_WEB_OUT "${PROJECT_SOURCE_DIR}/build/web" CACHE PATH "The folder of the browser build's files")
set(DD_AUTHOR_TOOL "" CACHE FILEPATH "A desktop dumbbell-dash that builds the packaged database")
if(NOT DD_AUTHOR_TOOL)
  message(FATAL_ERROR "DD_AUTHOR_TOOL must name a desktop dumbbell-dash (scripts/web sets it)")
endif()

# The packaged folder the page loads: the database authored from data/ and the desktop's font.
set(packaged "${CMAKE_BINARY_DIR}/Packaged")
file(GLOB DD_CONTENT_FILES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/data/*.json)
add_custom_command(OUTPUT ${packaged}/database_release.db
  COMMAND ${DD_AUTHOR_TOOL} author --content ${PROJECT_SOURCE_DIR}/data --out ${packaged}/database_release.db
  DEPENDS ${DD_AUTHOR_TOOL} ${DD_CONTENT_FILES}
  COMMENT "Building Packaged/database_release.db from data/"
  VERBATIM)
# The face fontconfig picks on desktop for Chinese text, so both builds draw the same letters.
execute_process(COMMAND fc-match -f "%{file}" "sans-serif:lang=zh-cn" OUTPUT_VARIABLE DD_UI_FONT)
if(NOT DD_UI_FONT OR NOT EXISTS "${DD_UI_FONT}")
  message(FATAL_ERROR "No font with Chinese characters was found (install fonts-wqy-microhei)")
endif()
add_custom_command(OUTPUT ${packaged}/ui-font.ttc
  COMMAND ${CMAKE_COMMAND} -E copy ${DD_UI_FONT} ${packaged}/ui-font.ttc
  DEPENDS ${DD_UI_FONT}
  VERBATIM)
add_custom_target(packaged_files DEPENDS ${packaged}/database_release.db ${packaged}/ui-font.ttc)

add_executable(dumbbell-dash WebMain.cpp BrowserGame.cpp)
target_link_libraries(dumbbell-dash PRIVATE app_shell game_persistence game_core game_autoplay)
add_dependencies(dumbbell-dash packaged_files)
set(web "${CMAKE_CURRENT_SOURCE_DIR}/web")
# The data file is made at the link: a new database or font links again.
set_target_properties(dumbbell-dash PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${DD_WEB_OUT}" SUFFIX ".js"
  LINK_DEPENDS "${web}/pre.js;${packaged}/database_release.db;${packaged}/ui-font.ttc")
target_link_options(dumbbell-dash PRIVATE
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=134217728
  -sFORCE_FILESYSTEM=1 -lidbfs.js -sFETCH=1
  -sENVIRONMENT=web
  "-sEXPORTED_RUNTIME_METHODS=['FS','UTF8ToString','ccall']"
  --pre-js "${web}/pre.js"
  --preload-file "${packaged}@/Packaged")
add_custom_command(TARGET dumbbell-dash POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy "${web}/index.html" "${DD_WEB_OUT}/index.html"
  VERBATIM)
