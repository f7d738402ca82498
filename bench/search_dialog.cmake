# The search dialog on a real tree: time from the click to "Searching...End." and the longest
# pause of the window meanwhile.
if(NOT QUINTEX_ENGINES_ONLY)
  add_executable(quintex_search_dialog_bench ${CMAKE_CURRENT_LIST_DIR}/search_dialog_bench.cpp)
  target_link_libraries(quintex_search_dialog_bench PRIVATE quintex_search_ui)
endif()
