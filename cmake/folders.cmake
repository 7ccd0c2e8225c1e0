# talvoran_folder(<folder> [LINKS <library>...])
#
# Makes src/<folder> a library named talvoran_<last part of the folder>. A folder may include only itself and the
# folders declared before it, which rules out cycles; any other include stops the configuration.
function(talvoran_folder folder)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" LINKS)
    get_property(folders GLOBAL PROPERTY talvoran_folders)
    get_property(libraries GLOBAL PROPERTY talvoran_libraries)
    list(APPEND folders ${folder})

    file(GLOB_RECURSE files CONFIGURE_DEPENDS ${folder}/*.cpp ${folder}/*.h)
    if(NOT files MATCHES "\\.cpp")
        return()
    endif()
    list(JOIN folders "|" allowed)
    foreach(file ${files})
        file(STRINGS ${file} includes REGEX "^#include \"")
        list(FILTER includes EXCLUDE REGEX "\"(${allowed})/")
        if(includes)
            message(SEND_ERROR "${file} reaches into a folder that is built on its own: ${includes}")
        endif()
    endforeach()

    cmake_path(GET folder FILENAME name)
    add_library(talvoran_${name} STATIC ${files})
    target_include_directories(talvoran_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(talvoran_${name} PUBLIC ${libraries} fmt::fmt Threads::Threads PRIVATE ${arg_LINKS})

    list(PREPEND libraries talvoran_${name})
    set_property(GLOBAL PROPERTY talvoran_folders ${folders})
    set_property(GLOBAL PROPERTY talvoran_libraries ${libraries})
endfunction()
