# The 64-bit Windows build of the same sources, which runs under wine64.
set(TSV_MINGW_ARCH x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw.cmake)
