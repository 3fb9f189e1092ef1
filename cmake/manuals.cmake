# The manual pages brisalto(1) and brisalto-captions(5), and the bash completion script,
# installed with the command line; their tests check that groff renders the pages
# without a warning and that the script completes.
install(FILES ${CMAKE_SOURCE_DIR}/man/brisalto.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/man/brisalto-captions.5
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man5)

# Where bash-completion looks for the script, below the install prefix: its
# completionsdir with bash-completion's own prefix taken off, else the usual place.
set(BRISALTO_COMPLETIONS_DIR share/bash-completion/completions)
find_package(PkgConfig QUIET)
if(PKG_CONFIG_FOUND)
  pkg_get_variable(bash_completion_dir bash-completion completionsdir)
  pkg_get_variable(bash_completion_prefix bash-completion prefix)
  if(bash_completion_dir AND bash_completion_prefix)
    string(FIND "${bash_completion_dir}" "${bash_completion_prefix}/" at)
    if(at EQUAL 0)
      string(LENGTH "${bash_completion_prefix}/" skip)
      string(SUBSTRING "${bash_completion_dir}" ${skip} -1 BRISALTO_COMPLETIONS_DIR)
    endif()
  endif()
endif()
install(FILES ${CMAKE_SOURCE_DIR}/completion/brisalto DESTINATION ${BRISALTO_COMPLETIONS_DIR})

add_test(NAME ManPagesRenderWithoutWarnings COMMAND ${CMAKE_COMMAND}
  -DPAGES=${CMAKE_SOURCE_DIR}/man/brisalto.1|${CMAKE_SOURCE_DIR}/man/brisalto-captions.5
  -P ${CMAKE_SOURCE_DIR}/tests/cmake/man_pages_test.cmake)
add_test(NAME BashCompletion COMMAND bash ${CMAKE_SOURCE_DIR}/tests/cmake/completion_test.sh
  ${CMAKE_SOURCE_DIR}/completion/brisalto $<TARGET_FILE:brisalto>)
set_tests_properties(ManPagesRenderWithoutWarnings BashCompletion PROPERTIES LABELS unit)
add_test(NAME ManPageExamples COMMAND bash ${CMAKE_SOURCE_DIR}/tests/cmake/man_examples_test.sh
  ${CMAKE_SOURCE_DIR}/man/brisalto.1 $<TARGET_FILE:brisalto>)
set_tests_properties(ManPageExamples PROPERTIES LABELS integration SKIP_RETURN_CODE 77 TIMEOUT 300)
