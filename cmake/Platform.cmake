# Chooses the platform layer. The core never tests the platform itself: it sees only the
# interfaces in src/platform/*.h, and CMake picks the implementation directory here.
if(WIN32)
  set(JIEMA_PLATFORM_DIR win32)
  # Windows 7 is the oldest target; WinHTTP, WinINet and DPAPI are all there.
  add_compile_definitions(_WIN32_WINNT=0x0601 WINVER=0x0601 UNICODE _UNICODE NOMINMAX WIN32_LEAN_AND_MEAN)
else()
  set(JIEMA_PLATFORM_DIR posix)
endif()

# Sanitizer presets set JIEMA_SANITIZE to "address,undefined" or "thread".
set(JIEMA_SANITIZE "" CACHE STRING "Sanitizers to build with (address,undefined | thread)")
if(JIEMA_SANITIZE)
  add_compile_options(-fsanitize=${JIEMA_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${JIEMA_SANITIZE})
endif()

if(WIN32 AND CMAKE_CROSSCOMPILING)
  # One self-contained exe per target: no MinGW runtime DLLs to ship or to find under wine.
  add_link_options(-static -static-libgcc -static-libstdc++)
endif()
