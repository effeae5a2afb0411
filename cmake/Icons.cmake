# The application icon rendered at build time from desktop/<id>.svg: the 256 x 256 PNG that is
# installed beside the SVG, and the 64 x 64 BMP the show's windows carry as an embedded resource.
# Sets QV_ICON_SVG, QV_ICON_PNG and QV_WINDOW_ICON_BMP; the target qv_icons makes the last two.
find_program(QV_RSVG_CONVERT rsvg-convert)
find_program(QV_IMAGEMAGICK_CONVERT convert)
if(NOT QV_RSVG_CONVERT OR NOT QV_IMAGEMAGICK_CONVERT)
  message(FATAL_ERROR "Rendering the icon needs rsvg-convert (Debian package librsvg2-bin) and "
                      "ImageMagick's convert (imagemagick); tools/deps.sh installs both")
endif()

set(QV_ICON_SVG "${PROJECT_SOURCE_DIR}/desktop/${QV_APP_ID}.svg")
set(icon_dir "${PROJECT_BINARY_DIR}/icons")
set(QV_ICON_PNG "${icon_dir}/${QV_APP_ID}.png")
set(QV_WINDOW_ICON_BMP "${icon_dir}/window-icon.bmp")
set(window_png "${icon_dir}/window-icon-64.png")

add_custom_command(OUTPUT "${QV_ICON_PNG}"
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${icon_dir}"
  COMMAND "${QV_RSVG_CONVERT}" -w 256 -h 256 -f png -o "${QV_ICON_PNG}" "${QV_ICON_SVG}"
  DEPENDS "${QV_ICON_SVG}"
  COMMENT "Rendering the 256 x 256 application icon"
  VERBATIM)
# A 32-bit BMP keeps the alpha channel, and SDL reads it from memory without an image library.
add_custom_command(OUTPUT "${QV_WINDOW_ICON_BMP}"
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${icon_dir}"
  COMMAND "${QV_RSVG_CONVERT}" -w 64 -h 64 -f png -o "${window_png}" "${QV_ICON_SVG}"
  COMMAND "${QV_IMAGEMAGICK_CONVERT}" "${window_png}" -define bmp:format=bmp4 -type TrueColorAlpha "BMP:${QV_WINDOW_ICON_BMP}"
  DEPENDS "${QV_ICON_SVG}"
  COMMENT "Rendering the 64 x 64 window icon"
  VERBATIM)
add_custom_target(qv_icons ALL DEPENDS "${QV_ICON_PNG}" "${QV_WINDOW_ICON_BMP}")
qv_resource_made_by("${QV_WINDOW_ICON_BMP}" qv_icons)
