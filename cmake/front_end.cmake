# talvoran_front_end(<folder> <output folder>)
#
# Builds the page in <folder> with its own package lock into <output folder>, which the build then embeds. The
# sources are copied into the build folder first, so that several builds of one tree never share node_modules; the
# page's tests run in that copy too (the global property talvoran_front_end_folder names it). The command types are
# written there by talvoran-typegen before the types are checked, so a record that the page does not follow stops the
# build.
function(talvoran_front_end folder output)
    find_program(NPM npm REQUIRED)
    set(work ${CMAKE_CURRENT_BINARY_DIR}/front_end)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${folder}/src/* ${folder}/test/* ${folder}/window/* ${folder}/index.html
         ${folder}/*.json ${folder}/*.config.ts)
    list(FILTER sources EXCLUDE REGEX "/node_modules/|/src/generated/")
    add_custom_command(
        OUTPUT ${work}/installed.stamp
        COMMAND ${CMAKE_COMMAND} -E make_directory ${work}
        COMMAND ${CMAKE_COMMAND} -E copy ${folder}/package.json ${folder}/package-lock.json ${work}
        COMMAND ${NPM} ci --no-audit --no-fund --loglevel=error
        COMMAND ${CMAKE_COMMAND} -E touch ${work}/installed.stamp
        WORKING_DIRECTORY ${work}
        DEPENDS ${folder}/package.json ${folder}/package-lock.json
        COMMENT "Installing the page's packages")
    add_custom_command(
        OUTPUT ${work}/built.stamp
        COMMAND ${CMAKE_COMMAND} -E rm -rf ${work}/src ${work}/test ${work}/window
        COMMAND ${CMAKE_COMMAND} -E copy_directory ${folder}/src ${work}/src
        COMMAND ${CMAKE_COMMAND} -E copy_directory ${folder}/test ${work}/test
        COMMAND ${CMAKE_COMMAND} -E copy_directory ${folder}/window ${work}/window
        COMMAND ${CMAKE_COMMAND} -E copy ${folder}/index.html ${folder}/tsconfig.json ${folder}/vite.config.ts
                ${folder}/vitest.config.ts ${work}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${work}/src/generated
        COMMAND talvoran-typegen ${work}/src/generated/commands.ts
        COMMAND ${work}/node_modules/.bin/tsc --noEmit -p ${work}
        COMMAND ${CMAKE_COMMAND} -E env TALVORAN_UI_OUT=${output} ${work}/node_modules/.bin/vite build --logLevel warn
        COMMAND ${CMAKE_COMMAND} -E touch ${work}/built.stamp
        WORKING_DIRECTORY ${work}
        DEPENDS ${work}/installed.stamp ${sources} talvoran-typegen
        COMMENT "Building the page")
    set_property(DIRECTORY APPEND PROPERTY ADDITIONAL_CLEAN_FILES ${output})
    set_property(GLOBAL PROPERTY talvoran_front_end_folder ${work})
endfunction()
