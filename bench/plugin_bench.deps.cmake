# The whole plug-in, built in (not loaded), and FFTW as the yardstick of its transforms;
# the plug-in itself never links FFTW.
find_library(FFTW3 fftw3 REQUIRED)
find_path(FFTW3_INCLUDE_DIR fftw3.h PATHS /usr/include REQUIRED)
target_include_directories(plugin_bench PRIVATE ${FFTW3_INCLUDE_DIR})
target_link_libraries(plugin_bench PRIVATE vorandel_plugin ${FFTW3})
