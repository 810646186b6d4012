# The Windows build: the portable core over platform/win32. Every program links statically
# (libgcc, libstdc++, winpthread, libjpeg) so that each is one file.
# libjpeg cross-built by scripts/windows-jpeg.sh into the build tree.
set(KESTROVA_JPEG_PREFIX ${CMAKE_BINARY_DIR}/jpeg CACHE PATH "libjpeg built for Windows")
list(APPEND CMAKE_FIND_ROOT_PATH ${KESTROVA_JPEG_PREFIX})
find_package(OpenGL REQUIRED)
find_package(JPEG REQUIRED)
set(THREADS_PREFER_PTHREAD_FLAG ON)
find_package(Threads REQUIRED)
set(GLU_LIBRARY ${OPENGL_glu_LIBRARY})
add_link_options(-static -static-libgcc -static-libstdc++ $<$<CONFIG:Release>:-s>)

include_directories(${CMAKE_SOURCE_DIR})
add_subdirectory(common)
add_subdirectory(saver)
add_subdirectory(platform/win32)
add_subdirectory(launchers)
add_subdirectory(tests/win32/probe)
