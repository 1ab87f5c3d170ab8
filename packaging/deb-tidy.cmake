# Run by CPack on the staged tree before it packs it: what Debian asks of installed files
# beyond what cmake/Install.cmake lays out. The programs lose the compiler's version
# notes (.comment), as dh_strip takes them out; man pages are compressed (gzip -9n, so
# that the same sources give the same bytes), and the changelog is laid beside the
# copyright.
set(stage ${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})
if(NOT IS_DIRECTORY ${stage})
  message(FATAL_ERROR "deb-tidy: no staged tree at ${stage}")
endif()

# The target's objcopy (a cross build's own): the host's may not know its format.
file(GLOB programs LIST_DIRECTORIES false ${stage}/${CPACK_ZORBELIN_BINDIR}/*)
foreach(file IN LISTS programs)
  execute_process(COMMAND ${CPACK_ZORBELIN_OBJCOPY} --remove-section=.comment ${file} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "deb-tidy: ${CPACK_ZORBELIN_OBJCOPY} --remove-section=.comment ${file} failed")
  endif()
endforeach()

set(docdir ${stage}/${CPACK_ZORBELIN_DOCDIR})
file(MAKE_DIRECTORY ${docdir})
file(COPY_FILE ${CPACK_ZORBELIN_CHANGELOG} ${docdir}/changelog)

file(GLOB_RECURSE man_pages LIST_DIRECTORIES false ${stage}/${CPACK_ZORBELIN_MANDIR}/*)
list(FILTER man_pages EXCLUDE REGEX "\\.gz$")
foreach(file IN LISTS man_pages ITEMS ${docdir}/changelog)
  execute_process(COMMAND gzip -9nf ${file} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "deb-tidy: gzip ${file} failed")
  endif()
endforeach()
