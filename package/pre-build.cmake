# Run by CPack on the package's files in its staging folder, before it makes the package.
set(staging "${CPACK_TEMPORARY_DIRECTORY}")
set(root "${staging}${CPACK_PACKAGING_INSTALL_PREFIX}")
set(programs bin/zidozizivaz lib/zidozizivaz/ZIDoziziZivaz
	lib/zidozizivaz/libzidozizivaz-platform.so)
list(TRANSFORM programs PREPEND "${root}/")

# Debian's manual pages and changelogs are compressed.
foreach(file share/man/man6/zidozizivaz.6 share/doc/zidozizivaz/changelog)
	execute_process(COMMAND gzip -9nf ${file} WORKING_DIRECTORY "${root}"
		COMMAND_ERROR_IS_FATAL ANY)
endforeach()

# CPack has stripped the programs; the compiler's notes go too, as from Debian's own packages.
execute_process(COMMAND strip --remove-section=.comment --remove-section=.note ${programs}
	COMMAND_ERROR_IS_FATAL ANY)

# The packages of the libraries that the programs link, as dpkg-shlibdeps finds them; the
# private platform library is this package's own. CPack's search for them
# (CPACK_DEBIAN_PACKAGE_SHLIBDEPS) would also have the maintainer scripts call ldconfig for any
# library under usr/lib, which a library reached through the $ORIGIN RUNPATHs does not need.
# dpkg-shlibdeps wants a debian/control, which it does not read for this, and finds the
# package's root (for $ORIGIN) by its DEBIAN folder; as CPack's search, this leaves neither in
# the package. Its warnings say that the private library has no version in its name, which it
# needs none.
file(WRITE "${staging}/debian/control" "")
file(MAKE_DIRECTORY "${staging}/DEBIAN")
execute_process(COMMAND dpkg-shlibdeps --ignore-missing-info -O ${programs}
	WORKING_DIRECTORY "${staging}"
	RESULT_VARIABLE failed
	OUTPUT_VARIABLE depends
	ERROR_VARIABLE warnings
	OUTPUT_STRIP_TRAILING_WHITESPACE)
file(REMOVE_RECURSE "${staging}/debian" "${staging}/DEBIAN")
if(failed)
	message(FATAL_ERROR "dpkg-shlibdeps failed: ${warnings}")
endif()
string(REGEX REPLACE "^shlibs:Depends=" "" CPACK_DEBIAN_PACKAGE_DEPENDS "${depends}")
