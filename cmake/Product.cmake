# The product as the user meets it: its version (project(... VERSION), the one place to change it),
# the generated header that --version prints, the application icon rendered from
# packaging/icons/jiema.svg, and the Windows version resource of the executables. The install rules
# and the packages are in packaging/CMakeLists.txt.
#
# The product version is not the version text the service's version check accepts: that one is
# kClientVersion (src/app/client_version.h) and changes only when the service changes it.

# The release date of this version, for the AppStream metainfo (update it with the version).
set(JIEMA_RELEASE_DATE "2026-12-16")
set(JIEMA_PRODUCT_NAME "jiema")
set(JIEMA_PRODUCT_TITLE "jiema 接码客户端")
# The AppStream component id, a reverse domain name (the metainfo is named after it).
set(JIEMA_APP_ID "example.jiema.client" CACHE STRING "AppStream id of the Linux package")

configure_file(${PROJECT_SOURCE_DIR}/packaging/product_version.h.in ${PROJECT_BINARY_DIR}/generated/product_version.h
               @ONLY)
add_library(jiema_product INTERFACE)
target_include_directories(jiema_product INTERFACE ${PROJECT_BINARY_DIR}/generated)

# Release builds on Linux (the Debian package comes from linux-release) get the hardening Debian builds
# its own packages with: fortified libc calls, stack protector, read-only relocations bound at start.
if(NOT WIN32 AND CMAKE_BUILD_TYPE STREQUAL "Release" AND NOT JIEMA_SANITIZE)
  add_compile_options(-D_FORTIFY_SOURCE=2 -fstack-protector-strong)
  add_link_options(-Wl,-z,relro,-z,now)
endif()

# The icon: PNGs for the Linux windows and the hicolor theme, an ICO for the Windows resources.
set(JIEMA_ICON_SVG ${PROJECT_SOURCE_DIR}/packaging/icons/jiema.svg)
set(JIEMA_ICON_DIR ${PROJECT_BINARY_DIR}/icons)
set(JIEMA_ICON_SIZES 16 24 32 48 64 128 256)
# Needed by the client's windows and by the Windows resources of both programs.
if(JIEMA_BUILD_GUI OR (WIN32 AND JIEMA_BUILD_TOOLS))
  find_program(JIEMA_RSVG_CONVERT rsvg-convert REQUIRED)  # librsvg2-bin
  set(icon_files)
  foreach(size IN LISTS JIEMA_ICON_SIZES)
    add_custom_command(
      OUTPUT ${JIEMA_ICON_DIR}/jiema-${size}.png
      COMMAND ${CMAKE_COMMAND} -E make_directory ${JIEMA_ICON_DIR}
      COMMAND ${JIEMA_RSVG_CONVERT} --width=${size} --height=${size} --output=${JIEMA_ICON_DIR}/jiema-${size}.png
              ${JIEMA_ICON_SVG}
      DEPENDS ${JIEMA_ICON_SVG}
      COMMENT "Rendering the ${size} px icon"
      VERBATIM)
    list(APPEND icon_files ${JIEMA_ICON_DIR}/jiema-${size}.png)
  endforeach()
  if(WIN32)
    find_program(JIEMA_ICOTOOL icotool REQUIRED)  # icoutils
    # Classic bitmaps for the small sizes; the 256 px image stays PNG-compressed, as Windows expects.
    add_custom_command(
      OUTPUT ${JIEMA_ICON_DIR}/jiema.ico
      COMMAND ${JIEMA_ICOTOOL} --create --output=${JIEMA_ICON_DIR}/jiema.ico ${JIEMA_ICON_DIR}/jiema-16.png
              ${JIEMA_ICON_DIR}/jiema-24.png ${JIEMA_ICON_DIR}/jiema-32.png ${JIEMA_ICON_DIR}/jiema-48.png
              --raw=${JIEMA_ICON_DIR}/jiema-256.png
      DEPENDS ${icon_files}
      COMMENT "Making the Windows icon"
      VERBATIM)
    list(APPEND icon_files ${JIEMA_ICON_DIR}/jiema.ico)
  endif()
  add_custom_target(jiema_icons ALL DEPENDS ${icon_files})
endif()

# jiema_add_windows_resources(<target> <file description> [INCLUDED_BY <rc file of the target>])
# Gives a Windows executable the version resource (product name, version, description) and the
# application icon; does nothing elsewhere. A target with resources of its own includes the generated
# "<target>_product.rc" from its rc file (INCLUDED_BY): windres numbers the images of the icons of
# each file from 1, so icons compiled in separate files would collide.
function(jiema_add_windows_resources target description)
  if(NOT WIN32)
    return()
  endif()
  cmake_parse_arguments(R "" "INCLUDED_BY" "" ${ARGN})
  set(JIEMA_RC_TARGET ${target})
  set(JIEMA_RC_DESCRIPTION "${description}")
  set(JIEMA_RC_ICON ${JIEMA_ICON_DIR}/jiema.ico)
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}_product.rc)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/product.rc.in ${rc} @ONLY)
  if(R_INCLUDED_BY)
    set_property(SOURCE ${R_INCLUDED_BY} APPEND PROPERTY INCLUDE_DIRECTORIES ${CMAKE_CURRENT_BINARY_DIR})
    set_property(SOURCE ${R_INCLUDED_BY} APPEND PROPERTY OBJECT_DEPENDS ${rc} ${JIEMA_RC_ICON})
  else()
    target_sources(${target} PRIVATE ${rc})
    set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${JIEMA_RC_ICON})
  endif()
  add_dependencies(${target} jiema_icons)
endfunction()
