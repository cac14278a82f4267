# The sheet's print fonts: copies of the installed Noto Sans CJK SC faces without radical entries
# in their character map (make_print_font.py says why), made at build time into
# <build>/share/hechuan-doctor/fonts, where the program looks for them (clinic/sheet_fonts.cpp).
set(HC_PRINT_FONT_SOURCE_DIR "/usr/share/fonts/opentype/noto" CACHE PATH
  "Folder of the installed NotoSansCJK-Regular.ttc and NotoSansCJK-Bold.ttc")

set(hc_print_font_dir "${PROJECT_BINARY_DIR}/share/hechuan-doctor/fonts")
set(hc_print_fonts)
# Debian's interpreter, which has python3-fonttools; not a virtual environment's.
find_program(HC_FONT_PYTHON NAMES python3 HINTS /usr/bin)
set(hc_font_tools_found FALSE)
if(HC_FONT_PYTHON)
  execute_process(COMMAND "${HC_FONT_PYTHON}" -c "import fontTools"
    RESULT_VARIABLE hc_font_tools_missing OUTPUT_QUIET ERROR_QUIET)
  if(hc_font_tools_missing EQUAL 0)
    set(hc_font_tools_found TRUE)
  endif()
endif()

if(hc_font_tools_found AND EXISTS "${HC_PRINT_FONT_SOURCE_DIR}/NotoSansCJK-Regular.ttc"
   AND EXISTS "${HC_PRINT_FONT_SOURCE_DIR}/NotoSansCJK-Bold.ttc")
  foreach(style IN ITEMS Regular Bold)
    set(output "${hc_print_font_dir}/HechuanSheetSans-${style}.otf")
    add_custom_command(OUTPUT "${output}"
      COMMAND "${CMAKE_COMMAND}" -E make_directory "${hc_print_font_dir}"
      COMMAND "${HC_FONT_PYTHON}" "${CMAKE_CURRENT_LIST_DIR}/make_print_font.py"
        "${HC_PRINT_FONT_SOURCE_DIR}/NotoSansCJK-${style}.ttc" "Noto Sans CJK SC"
        "Hechuan Sheet Sans" ${style} "${output}"
      DEPENDS "${CMAKE_CURRENT_LIST_DIR}/make_print_font.py"
        "${HC_PRINT_FONT_SOURCE_DIR}/NotoSansCJK-${style}.ttc"
      COMMENT "Making the print font (${style})" VERBATIM)
    list(APPEND hc_print_fonts "${output}")
  endforeach()
  add_custom_target(hc_print_fonts ALL DEPENDS ${hc_print_fonts})
  add_dependencies(hc_logic hc_print_fonts)
elseif(NOT WIN32)
  message(WARNING "No python3-fonttools or fonts-noto-cjk: the sheet prints with the system's "
    "fonts, and the text of an exported PDF names some ideographs as radicals "
    "(scripts/install-deps.sh installs both).")
endif()
