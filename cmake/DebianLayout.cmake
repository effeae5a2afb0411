# Run by CPack on each package's staged files before they are packed, to lay them out as Debian
# wants them: programs of a package in section "games" in /usr/games (Debian policy 11.11), with
# the sections strip leaves that the program does not need removed, and the manual pages and the
# changelog compressed with gzip -9n; static libraries lose their debugging sections. A plain
# `cmake --install` keeps bin/, uncompressed files and whole libraries.
file(GLOB staged_roots LIST_DIRECTORIES true "${CPACK_TEMPORARY_DIRECTORY}/*")
foreach(root IN LISTS staged_roots)
  if(NOT IS_DIRECTORY "${root}/usr/bin")
    continue()
  endif()
  file(GLOB programs "${root}/usr/bin/*")
  if(programs)
    file(MAKE_DIRECTORY "${root}/usr/games")
  endif()
  foreach(program IN LISTS programs)
    get_filename_component(name "${program}" NAME)
    file(RENAME "${program}" "${root}/usr/games/${name}")
    execute_process(COMMAND strip --remove-section=.comment --remove-section=.note "${root}/usr/games/${name}"
                    RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "strip ${root}/usr/games/${name} failed")
    endif()
  endforeach()
  file(GLOB left "${root}/usr/bin/*")
  if(NOT left)
    file(REMOVE_RECURSE "${root}/usr/bin")
  endif()
endforeach()

file(GLOB_RECURSE staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_DIRECTORY}/*")
foreach(file IN LISTS staged)
  if(file MATCHES "/share/man/man[^/]+/[^/]+$|/share/doc/[^/]+/changelog$" AND NOT file MATCHES "\\.gz$")
    execute_process(COMMAND gzip -9nf "${file}" RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "gzip -9nf ${file} failed")
    endif()
  endif()
endforeach()

# Static libraries keep their symbols but lose the debugging sections (as dh_strip does).
file(GLOB_RECURSE archives LIST_DIRECTORIES false "${CPACK_TEMPORARY_DIRECTORY}/*.a")
foreach(archive IN LISTS archives)
  execute_process(COMMAND strip --strip-debug --remove-section=.comment --remove-section=.note
                          --enable-deterministic-archives "${archive}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "strip --strip-debug ${archive} failed")
  endif()
endforeach()
