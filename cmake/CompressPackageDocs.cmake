# Run by CPack after staging a package's files: compresses the manual pages and the changelog in
# the staged tree with gzip -9n, as Debian packages carry them.
file(GLOB_RECURSE staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_DIRECTORY}/*")
foreach(file IN LISTS staged)
  if(file MATCHES "/share/man/man[^/]+/[^/]+$|/share/doc/[^/]+/changelog$" AND NOT file MATCHES "\\.gz$")
    execute_process(COMMAND gzip -9nf "${file}" RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "gzip -9nf ${file} failed")
    endif()
  endif()
endforeach()
