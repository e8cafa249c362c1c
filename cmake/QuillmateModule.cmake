# qm_add_module(NAME <name>
#   RULES <sources> [RULES_LIBS <targets>]
#   [WINDOWS <sources> [LIBS <targets>] [QT <components>]]
#   [MODULE <file name> ENTRY <sources> [ENTRY_LIBS <targets>]])
#
# A subsystem in its two layers, and the part of it the program loads on first use:
# - qm_<name>_rules: the widget-free rules, linking RULES_LIBS (also in the rules-only build);
# - qm_<name>: the windows over them, linking LIBS and the Qt components QT (full build only);
# - libquillmate-<file name>.so: the module made of the ENTRY sources (the extern "C" entry
#   points of src/core/*seam.h) over qm_<name> and ENTRY_LIBS, put beside the executable
#   and installed with it. The executable exports its symbols, so the module shares the
#   program's statics (the data module, Ui::instance, the program folder); tests link
#   qm_<name> in-process instead.
# The link lists may hold PRIVATE for what stays inside the library.
function(qm_add_module)
  cmake_parse_arguments(M "" "NAME;MODULE" "RULES;RULES_LIBS;WINDOWS;LIBS;QT;ENTRY;ENTRY_LIBS" ${ARGN})
  add_library(qm_${M_NAME}_rules STATIC ${M_RULES})
  target_include_directories(qm_${M_NAME}_rules PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(qm_${M_NAME}_rules PUBLIC ${M_RULES_LIBS})
  if(QM_RULES_ONLY OR NOT M_WINDOWS)
    return()
  endif()
  if(M_QT)
    find_package(Qt6 REQUIRED COMPONENTS ${M_QT})
  endif()
  add_library(qm_${M_NAME} STATIC ${M_WINDOWS})
  target_include_directories(qm_${M_NAME} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(qm_${M_NAME} PUBLIC qm_${M_NAME}_rules ${M_LIBS})
  if(NOT M_MODULE)
    return()
  endif()
  add_library(quillmate-${M_MODULE} MODULE ${M_ENTRY})
  target_link_libraries(quillmate-${M_MODULE} PRIVATE qm_${M_NAME} ${M_ENTRY_LIBS})
  set_target_properties(quillmate-${M_MODULE} PROPERTIES PREFIX "lib" SUFFIX ".so"
    LIBRARY_OUTPUT_DIRECTORY ${QM_PROGRAM_DIR})
  include(GNUInstallDirs)
  install(TARGETS quillmate-${M_MODULE} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/quillmate)
endfunction()
