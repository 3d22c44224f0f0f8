# Every target of the project builds with the same strict warning set, as errors.
add_library(jiema_warnings INTERFACE)
target_compile_options(jiema_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Werror
  -Wshadow -Wnon-virtual-dtor -Wcast-align -Wunused -Woverloaded-virtual
  -Wnull-dereference -Wdouble-promotion -Wformat=2 -Wimplicit-fallthrough)
