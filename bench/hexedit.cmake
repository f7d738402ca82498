# The hex editor on big files: first screen and memory of a 2 GiB file, jumping and scrolling,
# and a one-byte edit saved over a 1 GiB file against cp. A timing program of its own (it
# needs a widget and files on disk), run as: hexedit_bench [folder for the test files].
if(TARGET quintex_hexedit_ui)
  quintex_add_benchmark(hexedit_bench SOURCE hexedit_bench.cpp LIBS quintex_hexedit_ui)
endif()
