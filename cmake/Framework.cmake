# The framework as a library for other programs: its public headers, the Quelvane:: targets
# (aliases in this build, exported ones in an install), the CMake package that finds their
# dependencies, quelvane.pc for builds without CMake, all in the install component "dev" that
# becomes the package quelvane-dev. Libraries install as libquelvane_<name>.a.
include(CMakePackageConfigHelpers)

# Libraries go where Debian puts them for the machine's architecture (lib/x86_64-linux-gnu), under
# any prefix: the package's files are laid out at configure time, whatever prefix cpack uses.
if(CMAKE_LIBRARY_ARCHITECTURE)
  set(qv_default_libdir "lib/${CMAKE_LIBRARY_ARCHITECTURE}")
else()
  set(qv_default_libdir "${CMAKE_INSTALL_LIBDIR}")
endif()
set(QV_INSTALL_LIBDIR "${qv_default_libdir}" CACHE PATH "Where the framework's libraries, CMake package and quelvane.pc are installed (under the prefix)")
set(QV_INCLUDE_DIR "${CMAKE_INSTALL_INCLUDEDIR}/quelvane")
set(QV_PACKAGE_DIR "${QV_INSTALL_LIBDIR}/cmake/Quelvane")

# qv_framework_library(<target> <name> HEADERS <header> ...)
# Makes <target> the package's Quelvane::<name>, with the headers (paths from the top of the
# source tree) as its public ones: installed under include/quelvane/ as they lie here.
function(qv_framework_library target name)
  cmake_parse_arguments(L "" "" "HEADERS" ${ARGN})
  set_target_properties(${target} PROPERTIES EXPORT_NAME ${name} OUTPUT_NAME quelvane_${name})
  add_library(Quelvane::${name} ALIAS ${target})
  target_sources(${target} PUBLIC FILE_SET HEADERS BASE_DIRS "${PROJECT_SOURCE_DIR}" FILES ${L_HEADERS})
  target_include_directories(${target} INTERFACE "$<INSTALL_INTERFACE:${QV_INCLUDE_DIR}>")
  set_property(GLOBAL APPEND PROPERTY QV_FRAMEWORK_TARGETS ${target})
endfunction()

qv_framework_library(qv_core core HEADERS
  core/Buffer.h core/DataSource.h core/Exception.h core/Rect.h core/Stream.h core/Surface.h core/Utf.h
  core/Vector.h)
qv_framework_library(qv_app app HEADERS
  app/App.h app/AppBasic.h app/CallbackList.h app/Clock.h app/DefaultMatricesGl.h app/DefaultProjection.h
  app/Display.h app/Event.h app/FrameDriver.h app/KeyCodes.h app/QuitSignals.h app/Renderer.h
  app/RendererGl.h app/Resources.h app/Timer.h)
qv_framework_library(qv_gl gl HEADERS
  gl/Fbo.h gl/Font.h gl/Gl.h gl/PixelReadback.h gl/Texture.h gl/TextureFont.h)
qv_framework_library(qv_audio audio HEADERS
  audio/Device.h audio/DeviceManual.h audio/DeviceNull.h audio/Io.h audio/IoException.h audio/IoRegistrar.h
  audio/Output.h audio/OutputImplSdl.h audio/PcmBuffer.h audio/WaveFormat.h)
qv_framework_library(qv_params params HEADERS
  params/ParamPanel.h params/TweakBar.h)
qv_framework_library(qv_analysis analysis HEADERS
  presentation/Kiss.h)
qv_framework_library(qv_record record HEADERS
  record/Encoder.h record/RecordOptions.h record/Recorder.h record/RunOrRecord.h)

# Quelvane::Quelvane: every library at once.
get_property(qv_framework_targets GLOBAL PROPERTY QV_FRAMEWORK_TARGETS)
add_library(qv_framework INTERFACE)
set_target_properties(qv_framework PROPERTIES EXPORT_NAME Quelvane)
target_link_libraries(qv_framework INTERFACE ${qv_framework_targets})
add_library(Quelvane::Quelvane ALIAS qv_framework)

install(TARGETS ${qv_framework_targets} qv_framework EXPORT QuelvaneTargets
  ARCHIVE DESTINATION "${QV_INSTALL_LIBDIR}" COMPONENT dev
  FILE_SET HEADERS DESTINATION "${QV_INCLUDE_DIR}" COMPONENT dev)
install(EXPORT QuelvaneTargets NAMESPACE Quelvane:: DESTINATION "${QV_PACKAGE_DIR}" COMPONENT dev)

configure_package_config_file("${CMAKE_CURRENT_LIST_DIR}/QuelvaneConfig.cmake.in"
  "${PROJECT_BINARY_DIR}/package/QuelvaneConfig.cmake" INSTALL_DESTINATION "${QV_PACKAGE_DIR}")
write_basic_package_version_file("${PROJECT_BINARY_DIR}/package/QuelvaneConfigVersion.cmake"
  COMPATIBILITY SameMajorVersion)
install(FILES "${PROJECT_BINARY_DIR}/package/QuelvaneConfig.cmake"
              "${PROJECT_BINARY_DIR}/package/QuelvaneConfigVersion.cmake"
              "${CMAKE_CURRENT_LIST_DIR}/EmbedResources.cmake"
  DESTINATION "${QV_PACKAGE_DIR}" COMPONENT dev)

# quelvane.pc: the libraries in link order, every dependency's module as a requirement (the
# libraries are static, so a program links what they use).
set(QV_PC_LIBS "")
foreach(name record params analysis gl audio app core)
  string(APPEND QV_PC_LIBS " -lquelvane_${name}")
endforeach()
# The prefix is found from the file's own place, so the same file serves any install prefix.
file(RELATIVE_PATH QV_PC_TO_PREFIX "/prefix/${QV_INSTALL_LIBDIR}/pkgconfig" "/prefix")
configure_file("${CMAKE_CURRENT_LIST_DIR}/quelvane.pc.in" "${PROJECT_BINARY_DIR}/package/quelvane.pc" @ONLY)
install(FILES "${PROJECT_BINARY_DIR}/package/quelvane.pc" DESTINATION "${QV_INSTALL_LIBDIR}/pkgconfig"
  COMPONENT dev)

# The guide, and the copyright and changelog a Debian package carries beside its files.
install(FILES "${PROJECT_SOURCE_DIR}/docs/guide.md" "${PROJECT_SOURCE_DIR}/desktop/copyright"
              "${PROJECT_SOURCE_DIR}/desktop/changelog"
  DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/doc/quelvane-dev" COMPONENT dev)
