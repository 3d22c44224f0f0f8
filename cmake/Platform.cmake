# Chooses the platform layer. The core never tests the platform itself: it sees only the
# interfaces in src/platform/*.h, and CMake picks the implementation directory here.
if(WIN32)
  set(JIEMA_PLATFORM_DIR win32)
  # Windows 7 is the oldest target; WinHTTP, WinINet and DPAPI are all there.
  add_compile_definitions(_WIN32_WINNT=0x0601 WINVER=0x0601 UNICODE _UNICODE NOMINMAX WIN32_LEAN_AND_MEAN)
else()
  set(JIEMA_PLATFORM_DIR posix)
endif()

# Sanitizer presets set JIEMA_SANITIZE to "address,undefined" or "thread" (linux-fuzz adds
# "fuzzer-no-link": coverage instrumentation everywhere, the libFuzzer runtime only in the fuzzers).
set(JIEMA_SANITIZE "" CACHE STRING "Sanitizers to build with (address,undefined | thread)")
if(JIEMA_SANITIZE)
  add_compile_options(-fsanitize=${JIEMA_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${JIEMA_SANITIZE})
endif()

if(WIN32 AND CMAKE_CROSSCOMPILING)
  # One self-contained exe per target: no MinGW runtime DLLs to ship or to find under wine.
  add_link_options(-static -static-libgcc -static-libstdc++)
endif()

# jiema_embed_bytes(<output.cpp> <namespace> <function> [<input file>] [DEPENDS <targets...>])
# Generates at build time a source whose <namespace>::<function>() returns the input's bytes.
function(jiema_embed_bytes output namespace function)
  cmake_parse_arguments(E "" "" "DEPENDS" ${ARGN})
  set(input "${E_UNPARSED_ARGUMENTS}")
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${input} -DOUTPUT=${output} -DNAMESPACE=${namespace}
            -DFUNCTION=${function} -P ${PROJECT_SOURCE_DIR}/cmake/EmbedBytes.cmake
    DEPENDS ${PROJECT_SOURCE_DIR}/cmake/EmbedBytes.cmake ${input} ${E_DEPENDS}
    COMMENT "Embedding ${function}"
    VERBATIM)
endfunction()

# jiema_embed_bytes_at_configure(<output.cpp> <namespace> <function> [<input file>])
# The same at configure time, for sources of a target that lives in another directory;
# a change of the input file runs the configuration again.
function(jiema_embed_bytes_at_configure output namespace function)
  set(input "${ARGN}")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -DINPUT=${input} -DOUTPUT=${output} -DNAMESPACE=${namespace}
            -DFUNCTION=${function} -P ${PROJECT_SOURCE_DIR}/cmake/EmbedBytes.cmake
    COMMAND_ERROR_IS_FATAL ANY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/cmake/EmbedBytes.cmake ${input})
endfunction()
