# The Windows cross build (cmake/mingw-w64-x86_64.cmake): the window-system layer, the overlay and
# game test cores over it, and their tests, which the Linux build runs under Wine. Qt for Windows
# is not in Debian, so the host program is not part of it.
enable_language(RC)
find_package(Threads REQUIRED)
set(MORVAST_NATIVE_ONLY ON)

add_compile_definitions(WINVER=0x0A00 _WIN32_WINNT=0x0A00 UNICODE _UNICODE)
# Static programs: Wine then needs none of the cross compiler's DLLs.
add_link_options(-static)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bin")

# The build machine's header-only libraries serve this build too. Only their own folders go on
# its include path, never the build machine's /usr/include with its C library.
set(shared_headers "${CMAKE_BINARY_DIR}/shared-headers")
file(MAKE_DIRECTORY "${shared_headers}")
foreach(entry nlohmann asio asio.hpp)
  file(CREATE_LINK "/usr/include/${entry}" "${shared_headers}/${entry}" SYMBOLIC)
endforeach()
include_directories(SYSTEM "${shared_headers}")
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)

# GoogleTest from Debian's sources, built with this compiler (it names its targets GTest::…).
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL)

# The program's resources, as config/ names them for a Windows build of the program.
set(MORVAST_WINDOWS_RESOURCES "${PROJECT_SOURCE_DIR}/config/morvast.rc")

add_subdirectory(src/base)
add_subdirectory(src/runtime)
target_link_libraries(morvast_runtime INTERFACE ws2_32 mswsock)
add_subdirectory(src/host)
add_subdirectory(src/platform)
add_subdirectory(src/overlay)
add_subdirectory(tests/windows)
