# The overlay: portable rules and drawing, built natively too, with the Windows fonts and keys.
set(QOR_WEB_SITE "https://tarvex.net" CACHE STRING "The product's web site, opened from the overlay's brand line")
set(overlay_sources runtime/Overlay.cpp runtime/OverlayRules.cpp runtime/OverlayText.cpp runtime/OverlayFonts.cpp
  runtime/StatusScreen.cpp runtime/WorldProjection.cpp runtime/WorldText.cpp runtime/ChatHistory.cpp
  runtime/ChatWindow.cpp runtime/ConsoleWindow.cpp runtime/InputCapture.cpp game/InputCaptureFlag.cpp)
if(WIN32)
  list(APPEND overlay_sources runtime/OverlayFontsWin32.cpp runtime/OverlayPlatformWin32.cpp)
else()
  list(APPEND overlay_sources runtime/OverlayPlatformPosix.cpp)
endif()
qor_library(qor_overlay SOURCES ${overlay_sources}
  LIBS qor_net qor_script_host qor_client_texts qor_shared_ui qor_shared qor::imgui)
set_source_files_properties(runtime/Overlay.cpp PROPERTIES
  COMPILE_DEFINITIONS "QOR_WEB_DOMAIN=\"${QOR_WEB_DOMAIN}\";QOR_WEB_SITE=\"${QOR_WEB_SITE}\"")
if(WIN32)
  target_link_libraries(qor_overlay PUBLIC shell32)
endif()
