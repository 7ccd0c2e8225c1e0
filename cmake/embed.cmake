# talvoran_embed(<target> <function> <folder> [DEPENDS <file>...])
#
# Compiles every file below <folder> into <target>. The code declares and calls
#     namespace talvoran { std::span<const EmbeddedFile> <function>(); }
# A folder that the build itself fills is named with DEPENDS on what fills it.
if(NOT CMAKE_SCRIPT_MODE_FILE)
    function(talvoran_embed target function folder)
        cmake_parse_arguments(PARSE_ARGV 3 arg "" "" DEPENDS)
        if(NOT arg_DEPENDS)
            file(GLOB_RECURSE arg_DEPENDS CONFIGURE_DEPENDS ${folder}/*)
        endif()
        set(source ${CMAKE_CURRENT_BINARY_DIR}/${function}.cpp)
        add_custom_command(
            OUTPUT ${source}
            COMMAND ${CMAKE_COMMAND} -Dfunction=${function} -Dfolder=${folder} -Dsource=${source}
                    -P ${CMAKE_CURRENT_FUNCTION_LIST_FILE}
            DEPENDS ${arg_DEPENDS} ${CMAKE_CURRENT_FUNCTION_LIST_FILE})
        target_sources(${target} PRIVATE ${source})
    endfunction()
    return()
endif()

file(GLOB_RECURSE names RELATIVE ${folder} ${folder}/*)
foreach(name ${names})
    file(SIZE ${folder}/${name} size)
    file(READ ${folder}/${name} bytes HEX)
    string(REGEX REPLACE "(..)" "\\\\x\\1" bytes "${bytes}")
    string(APPEND entries "        {\"${name}\", {\"${bytes}\", ${size}}},\n")
endforeach()
file(WRITE ${source} "#include \"core/embedded_file.h\"
namespace talvoran {
std::span<const EmbeddedFile> ${function}() {
    static constexpr EmbeddedFile files[] = {
${entries}    };
    return files;
}
}
")
