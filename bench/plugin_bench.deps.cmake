# The built bundle loaded through its entry point by the test host, the LSP peer the same
# way, and FFTW as the yardstick of the transforms; the plug-in itself never links FFTW.
find_library(FFTW3 fftw3 REQUIRED)
find_path(FFTW3_INCLUDE_DIR fftw3.h PATHS /usr/include REQUIRED)
target_include_directories(plugin_bench PRIVATE ${FFTW3_INCLUDE_DIR})
target_link_libraries(plugin_bench PRIVATE vorandel_testhost vorandel_allocation_counter ${FFTW3})
target_compile_definitions(plugin_bench PRIVATE VORANDEL_PLUGIN_PATH="${VORANDEL_PLUGIN_PATH}")
add_dependencies(plugin_bench vorandel_vst_module)
