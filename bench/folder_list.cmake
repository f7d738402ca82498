# The file list over a folder of 100,000 entries: reading, filtering and sorting it, and the
# model behind the list views. folder_list_once lists a folder once, for hyperfine beside ls -l.
if(TARGET quintex_browser_core)
  quintex_add_benchmark(folder_list_bench SOURCE folder_list_bench.cpp
                        LIBS quintex_app_ui Qt6::Widgets)
  set_target_properties(folder_list_bench PROPERTIES AUTOMOC ON)
  target_compile_definitions(folder_list_bench PRIVATE QUINTEX_SOURCE_DATA_DIR="${QUINTEX_DATA_SOURCE}")
  add_executable(folder_list_once folder_list_once.cpp)
  target_link_libraries(folder_list_once PRIVATE quintex_browser_engine)
endif()
