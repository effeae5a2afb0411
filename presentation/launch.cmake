# Launch dialog and start-up: the display modes, the dialog's logic and its SDL window, the command line, and the quelvane program.
# The version string is written from project(VERSION) into a generated header, the one place it is set.
configure_file("${CMAKE_CURRENT_LIST_DIR}/Version.h.in" "${PROJECT_BINARY_DIR}/generated/presentation/Version.h" @ONLY)

add_library(qv_launch STATIC
  "${CMAKE_CURRENT_LIST_DIR}/CommandLine.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/DisplayModes.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/LaunchDialog.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/LaunchDialogSdl.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/StartUp.cpp"
)
target_include_directories(qv_launch PUBLIC "${PROJECT_BINARY_DIR}/generated")
target_link_libraries(qv_launch PUBLIC qv_core qv_app qv_params PkgConfig::SDL2 PkgConfig::EPOXY)
target_link_libraries(qv_launch PRIVATE CLI11::CLI11 qv_record)

add_executable(quelvane "${CMAKE_CURRENT_LIST_DIR}/Main.cpp")
# tools/show.sh runs it from the top of the build folder.
set_target_properties(quelvane PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}")
# qv_show comes from show.cmake, which this folder includes after this file.
target_link_libraries(quelvane PRIVATE qv_launch qv_app)
if(EXISTS "${CMAKE_CURRENT_LIST_DIR}/show.cmake")
  target_link_libraries(quelvane PRIVATE qv_show)
endif()
qv_embed_resources(quelvane ${QV_SHOW_RESOURCES})
