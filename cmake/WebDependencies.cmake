# The browser build's libraries: SDL2, Bullet, FreeType and SQLite built to WebAssembly by
# scripts/web-deps into DD_WEB_PREFIX, OpenAL from Emscripten itself, and the header-only
# libraries from this machine's Debian packages. The targets carry the desktop build's names.
set(DD_WEB_PREFIX "${PROJECT_SOURCE_DIR}/build/web-deps/prefix" CACHE PATH "Where scripts/web-deps installed the libraries")
if(NOT EXISTS "${DD_WEB_PREFIX}/.sqlite.done")
  message(FATAL_ERROR "No WebAssembly libraries in ${DD_WEB_PREFIX}: run scripts/web")
endif()

# Only the header-only libraries' own folders, never the host's whole /usr/include.
set(DD_WEB_HOST_HEADERS "${CMAKE_BINARY_DIR}/host-headers")
foreach(lib nlohmann glm fmt CLI stb fast_float)
  if(NOT EXISTS "/usr/include/${lib}")
    message(FATAL_ERROR "/usr/include/${lib} is missing: run scripts/setup web")
  endif()
  file(MAKE_DIRECTORY "${DD_WEB_HOST_HEADERS}")
  file(CREATE_LINK "/usr/include/${lib}" "${DD_WEB_HOST_HEADERS}/${lib}" SYMBOLIC)
endforeach()

function(dd_web_target name)
  cmake_parse_arguments(T "" "" "INCLUDES;LIBS;DEFINES;OPTIONS" ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${T_INCLUDES}"
    INTERFACE_LINK_LIBRARIES "${T_LIBS}"
    INTERFACE_COMPILE_DEFINITIONS "${T_DEFINES}"
    INTERFACE_LINK_OPTIONS "${T_OPTIONS}")
endfunction()

set(lib "${DD_WEB_PREFIX}/lib")
set(inc "${DD_WEB_PREFIX}/include")
dd_web_target(SDL2::SDL2 INCLUDES "${inc}/SDL2" LIBS "${lib}/libSDL2.a")
dd_web_target(PkgConfig::BULLET INCLUDES "${inc}/bullet"
  LIBS "${lib}/libBulletDynamics.a;${lib}/libBulletCollision.a;${lib}/libLinearMath.a")
dd_web_target(Freetype::Freetype INCLUDES "${inc}/freetype2" LIBS "${lib}/libfreetype.a")
dd_web_target(SQLite::SQLite3 INCLUDES "${inc}" LIBS "${lib}/libsqlite3.a")
dd_web_target(OpenAL::OpenAL OPTIONS "-lopenal")
dd_web_target(nlohmann_json::nlohmann_json INCLUDES "${DD_WEB_HOST_HEADERS}")
dd_web_target(glm::glm INCLUDES "${DD_WEB_HOST_HEADERS}")
dd_web_target(fmt::fmt INCLUDES "${DD_WEB_HOST_HEADERS}" DEFINES "FMT_HEADER_ONLY=1")
dd_web_target(CLI11::CLI11 INCLUDES "${DD_WEB_HOST_HEADERS}")
dd_web_target(PkgConfig::STB INCLUDES "${DD_WEB_HOST_HEADERS}/stb")
dd_web_target(FastFloat::fast_float INCLUDES "${DD_WEB_HOST_HEADERS}")
# The browser has one thread here: nothing to link.
dd_web_target(Threads::Threads)

# The engine catches what a game rule throws, so the browser build keeps C++ exceptions.
add_compile_options(-fexceptions)
# A sequence hands control to the next one by a tail call (coroutines' symmetric transfer).
add_compile_options(-mtail-call)
add_link_options(-mtail-call)
# Emscripten's own SDL headers would come before SDL2's own.
add_compile_options(-sUSE_SDL=0)
add_link_options(-fexceptions)
