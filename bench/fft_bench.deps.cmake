# FFTW is the yardstick of the FFT benchmark only; the plug-in never links it.
find_library(FFTW3 fftw3 REQUIRED)
find_path(FFTW3_INCLUDE_DIR fftw3.h PATHS /usr/include REQUIRED)
target_include_directories(fft_bench PRIVATE ${FFTW3_INCLUDE_DIR})
target_link_libraries(fft_bench PRIVATE ${FFTW3})
