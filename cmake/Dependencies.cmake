# Static libraries from the pinned sources in QOR_DEPS_DIR, built the same way for both targets.
# They are built without our warning flags.
set(_src "${QOR_DEPS_DIR}/src")
foreach(dep enet lua5.4 imgui nlohmann-json3 fmtlib zlib libspng)
  if(NOT EXISTS "${_src}/${dep}/.sum")
    message(FATAL_ERROR "dependency ${dep} is missing: run tools/setup first")
  endif()
endforeach()

# ENet
file(GLOB _enet_sources "${_src}/enet/*.c")
add_library(qor_dep_enet STATIC ${_enet_sources})
target_include_directories(qor_dep_enet SYSTEM PUBLIC "${_src}/enet/include")
if(WIN32)
  target_link_libraries(qor_dep_enet PUBLIC ws2_32 winmm)
else()
  target_compile_definitions(qor_dep_enet PRIVATE HAS_FCNTL=1 HAS_POLL=1 HAS_GETADDRINFO=1 HAS_GETNAMEINFO=1
    HAS_GETHOSTBYNAME_R=1 HAS_GETHOSTBYADDR_R=1 HAS_INET_PTON=1 HAS_INET_NTOP=1 HAS_MSGHDR_FLAGS=1 HAS_SOCKLEN_T=1)
endif()
add_library(qor::enet ALIAS qor_dep_enet)

# Lua, compiled as C++ so that a Lua error unwinds C++ frames.
file(GLOB _lua_sources "${_src}/lua5.4/src/*.c")
list(FILTER _lua_sources EXCLUDE REGEX "/(lua|luac|onelua)\\.c$")
set_source_files_properties(${_lua_sources} PROPERTIES LANGUAGE CXX)
add_library(qor_dep_lua STATIC ${_lua_sources})
target_include_directories(qor_dep_lua SYSTEM PUBLIC "${_src}/lua5.4/src")
if(NOT WIN32)
  target_compile_definitions(qor_dep_lua PRIVATE LUA_USE_LINUX)
endif()
target_compile_options(qor_dep_lua PRIVATE -w)
add_library(qor::lua ALIAS qor_dep_lua)

# Dear ImGui: the core everywhere, the Win32 and Direct3D 11 back ends on Windows.
set(_imgui "${_src}/imgui")
add_library(qor_dep_imgui STATIC
  "${_imgui}/imgui.cpp" "${_imgui}/imgui_draw.cpp" "${_imgui}/imgui_tables.cpp"
  "${_imgui}/imgui_widgets.cpp" "${_imgui}/imgui_demo.cpp" "${_imgui}/misc/cpp/imgui_stdlib.cpp")
target_include_directories(qor_dep_imgui SYSTEM PUBLIC "${_imgui}" "${_imgui}/misc/cpp")
target_compile_definitions(qor_dep_imgui PUBLIC IMGUI_DISABLE_OBSOLETE_FUNCTIONS)
if(WIN32)
  target_sources(qor_dep_imgui PRIVATE
    "${_imgui}/backends/imgui_impl_win32.cpp" "${_imgui}/backends/imgui_impl_dx11.cpp")
  # The backend unloads XInput at shutdown while XInput's own device thread still runs in it (seen under Wine:
  # the launcher faulted on exit inside xinput1_4.dll); nothing here uses a gamepad.
  set_source_files_properties("${_imgui}/backends/imgui_impl_win32.cpp" PROPERTIES
    COMPILE_DEFINITIONS IMGUI_IMPL_WIN32_DISABLE_GAMEPAD)
  target_include_directories(qor_dep_imgui SYSTEM PUBLIC "${_imgui}/backends")
  target_link_libraries(qor_dep_imgui PUBLIC d3d11 dxgi d3dcompiler dwmapi imm32 gdi32)
endif()
add_library(qor::imgui ALIAS qor_dep_imgui)

# nlohmann json and fmt are header-only.
add_library(qor_dep_json INTERFACE)
target_include_directories(qor_dep_json SYSTEM INTERFACE "${_src}/nlohmann-json3/single_include")
add_library(qor::json ALIAS qor_dep_json)
add_library(qor_dep_fmt INTERFACE)
target_include_directories(qor_dep_fmt SYSTEM INTERFACE "${_src}/fmtlib/include")
target_compile_definitions(qor_dep_fmt INTERFACE FMT_HEADER_ONLY)
add_library(qor::fmt ALIAS qor_dep_fmt)

# zlib and libspng decode the PNG paint frames of the Chromium runtime. libspng is one file whose encoder needs
# zlib's deflate to link; zlib's gz* file functions are left out.
set(_zlib "${_src}/zlib")
add_library(qor_dep_zlib STATIC
  "${_zlib}/adler32.c" "${_zlib}/compress.c" "${_zlib}/crc32.c" "${_zlib}/deflate.c" "${_zlib}/inffast.c" "${_zlib}/inflate.c"
  "${_zlib}/inftrees.c" "${_zlib}/trees.c" "${_zlib}/zutil.c")
target_include_directories(qor_dep_zlib SYSTEM PUBLIC "${_zlib}")
target_compile_options(qor_dep_zlib PRIVATE -w)
add_library(qor::zlib ALIAS qor_dep_zlib)
add_library(qor_dep_spng STATIC "${_src}/libspng/spng/spng.c")
target_include_directories(qor_dep_spng SYSTEM PUBLIC "${_src}/libspng/spng")
target_compile_definitions(qor_dep_spng PUBLIC SPNG_STATIC)
target_compile_options(qor_dep_spng PRIVATE -w)
target_link_libraries(qor_dep_spng PUBLIC qor_dep_zlib)
if(NOT WIN32)
  target_link_libraries(qor_dep_spng PUBLIC m)
endif()
add_library(qor::spng ALIAS qor_dep_spng)

# Undefined-behaviour checks are for our own code; the libraries keep their address checks.
if(QOR_SANITIZE OR QOR_FUZZ)
  foreach(dep qor_dep_enet qor_dep_lua qor_dep_imgui qor_dep_zlib qor_dep_spng)
    target_compile_options(${dep} PRIVATE -fno-sanitize=undefined)
  endforeach()
endif()

# GoogleTest from the Debian package's sources.
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL SYSTEM)
