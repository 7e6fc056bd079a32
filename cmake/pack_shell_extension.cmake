# Builds one module form of a GNOME Shell extension (quindarvel's own, or the tests'
# fixture) into a zip that `gnome-extensions install` takes: extension.js as HEAD, the
# shared BODY and TAIL joined, metadata.json from METADATA naming the shell versions
# SHELL_VERSIONS (a ;-list) and the VERSION. Run with cmake -P by add_shell_extension
# (ShellExtension.cmake), with STAGE (a folder of its own), ZIP and ZIP_PROGRAM
# (Info-ZIP's zip). The zip is the same bytes on every build: fixed file order, modes
# and time.
foreach(var HEAD BODY TAIL METADATA SHELL_VERSIONS VERSION STAGE ZIP ZIP_PROGRAM)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "pack_shell_extension.cmake: ${var} is not set")
    endif()
endforeach()

set(script "")
foreach(part "${HEAD}" "${BODY}" "${TAIL}")
    file(READ "${part}" text)
    string(APPEND script "${text}")
endforeach()
file(REMOVE_RECURSE "${STAGE}")
file(MAKE_DIRECTORY "${STAGE}")
file(WRITE "${STAGE}/extension.js" "${script}")

list(JOIN SHELL_VERSIONS "\", \"" SHELL_VERSIONS)
set(SHELL_VERSIONS "\"${SHELL_VERSIONS}\"")
configure_file("${METADATA}" "${STAGE}/metadata.json" @ONLY)

# zip -X leaves out the extra fields that would carry each file's owner and its times
# of access and change; the one time kept, a DOS time, is read in UTC.
file(CHMOD "${STAGE}/metadata.json" "${STAGE}/extension.js"
     PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
get_filename_component(zip_folder "${ZIP}" DIRECTORY)
file(MAKE_DIRECTORY "${zip_folder}")
file(REMOVE "${ZIP}")
execute_process(
    COMMAND "${CMAKE_COMMAND}" -E env TZ=UTC touch -d "2000-01-01 00:00:00" metadata.json
            extension.js
    COMMAND_ERROR_IS_FATAL ANY
    WORKING_DIRECTORY "${STAGE}")
execute_process(
    COMMAND "${CMAKE_COMMAND}" -E env TZ=UTC "${ZIP_PROGRAM}" -X -D -q "${ZIP}" metadata.json
            extension.js
    WORKING_DIRECTORY "${STAGE}"
    RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    file(REMOVE "${ZIP}")
    message(FATAL_ERROR "pack_shell_extension.cmake: could not write ${ZIP}")
endif()
