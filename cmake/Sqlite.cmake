# jiema_sqlite: the SQLite the client links, as one interface target.
#   Linux: the system's libsqlite3 (libsqlite3-dev).
#   Windows: the static library that tools/sqlite-mingw/build makes once from Debian's sqlite3 source
#   package and caches; JIEMA_SQLITE_PREFIX names it, found in the build script's cache folders when
#   not given. It is linked statically, so the executables stay single files.
add_library(jiema_sqlite INTERFACE)
if(WIN32)
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "86$|i686")
    set(_sqlite_arch i686)
  else()
    set(_sqlite_arch x86_64)
  endif()
  set(_sqlite_candidates)
  if(DEFINED ENV{JIEMA_CACHE})
    list(APPEND _sqlite_candidates "$ENV{JIEMA_CACHE}/sqlite-mingw-3-${_sqlite_arch}")
  endif()
  list(APPEND _sqlite_candidates "/var/cache/jiema/sqlite-mingw-3-${_sqlite_arch}"
       "$ENV{HOME}/.cache/jiema/sqlite-mingw-3-${_sqlite_arch}")
  if(NOT JIEMA_SQLITE_PREFIX)
    foreach(candidate IN LISTS _sqlite_candidates)
      if(EXISTS "${candidate}/.complete")
        set(JIEMA_SQLITE_PREFIX "${candidate}")
        break()
      endif()
    endforeach()
  endif()
  set(JIEMA_SQLITE_PREFIX "${JIEMA_SQLITE_PREFIX}"
      CACHE PATH "Static SQLite for Windows prefix (tools/sqlite-mingw/build prints it)")
  if(NOT EXISTS "${JIEMA_SQLITE_PREFIX}/lib/libsqlite3.a")
    message(FATAL_ERROR "No static SQLite for ${_sqlite_arch}: run tools/sqlite-mingw/build ${_sqlite_arch} "
                        "first (./run does), or set JIEMA_SQLITE_PREFIX")
  endif()
  target_include_directories(jiema_sqlite SYSTEM INTERFACE "${JIEMA_SQLITE_PREFIX}/include")
  target_link_libraries(jiema_sqlite INTERFACE "${JIEMA_SQLITE_PREFIX}/lib/libsqlite3.a")
else()
  find_package(SQLite3 REQUIRED)
  target_link_libraries(jiema_sqlite INTERFACE SQLite::SQLite3)
endif()
