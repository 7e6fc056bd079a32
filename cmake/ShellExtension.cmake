# add_shell_extension(<zip> <sources folder> <form> <shell versions> <stage folder>):
# the rule that packs a GNOME Shell extension's module form into <zip>, from
# <form>_head.js, body.js and <form>_tail.js and metadata.json.in in the sources folder
# ("old" for the module form of GNOME Shell 43 and 44, "esm" for the ES modules of 45
# and later), naming the shell versions given (a ;-list). Shared by quindarvel's own
# extension (src/host/linux/gnome/extension) and the tests' fixture extension.
find_program(QV_ZIP zip REQUIRED)

function(add_shell_extension zip sources form versions stage)
    set(parts ${sources}/${form}_head.js ${sources}/body.js ${sources}/${form}_tail.js)
    add_custom_command(
        OUTPUT ${zip}
        COMMAND ${CMAKE_COMMAND} -DHEAD=${sources}/${form}_head.js -DBODY=${sources}/body.js
                -DTAIL=${sources}/${form}_tail.js -DMETADATA=${sources}/metadata.json.in
                "-DSHELL_VERSIONS=${versions}" -DVERSION=${PROJECT_VERSION} -DSTAGE=${stage}
                -DZIP=${zip} -DZIP_PROGRAM=${QV_ZIP}
                -P ${PROJECT_SOURCE_DIR}/cmake/pack_shell_extension.cmake
        DEPENDS ${parts} ${sources}/metadata.json.in
                ${PROJECT_SOURCE_DIR}/cmake/pack_shell_extension.cmake
        COMMENT "Packing ${zip}"
        VERBATIM)
endfunction()
