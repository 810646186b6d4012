# Wayland protocol code, generated with wayland-scanner at build time. The wlroots protocols are in
# no Debian binary package: scripts/wayland-protocols.sh fetches them from Debian's wlroots source
# package into this build tree, once. xdg-shell comes from the installed wayland-protocols.


find_package(PkgConfig REQUIRED)
pkg_check_modules(WAYLAND REQUIRED IMPORTED_TARGET wayland-client wayland-egl xkbcommon)
pkg_get_variable(WAYLAND_PROTOCOLS_DIR wayland-protocols pkgdatadir)
find_program(WAYLAND_SCANNER wayland-scanner REQUIRED)

# A folder that already holds them (the package test's, from its own build tree) spares the fetch.
if(DEFINED ENV{KESTROVA_WLR_PROTOCOLS})
    set(KESTROVA_WLR_PROTOCOLS $ENV{KESTROVA_WLR_PROTOCOLS})
else()
    set(KESTROVA_WLR_PROTOCOLS ${CMAKE_BINARY_DIR}/wayland-protocols)
endif()
if(NOT EXISTS ${KESTROVA_WLR_PROTOCOLS}/wlr-layer-shell-unstable-v1.xml OR
   NOT EXISTS ${KESTROVA_WLR_PROTOCOLS}/wlr-virtual-pointer-unstable-v1.xml)
    message(STATUS "Fetching the wlroots protocols from Debian's wlroots source package")
    execute_process(COMMAND ${CMAKE_SOURCE_DIR}/scripts/wayland-protocols.sh ${KESTROVA_WLR_PROTOCOLS}
                    RESULT_VARIABLE fetched)
    if(NOT fetched EQUAL 0)
        message(FATAL_ERROR "scripts/wayland-protocols.sh could not fetch the wlroots protocols")
    endif()
endif()

# kestrova_wayland_protocols(<library> <protocol.xml>...): a static library of the protocols'
# client code, its headers (<name>-client-protocol.h) on the include path of its users.
function(kestrova_wayland_protocols library)
    set(dir ${CMAKE_CURRENT_BINARY_DIR}/${library})
    file(MAKE_DIRECTORY ${dir})
    set(sources)
    foreach(xml ${ARGN})
        get_filename_component(name ${xml} NAME_WE)
        add_custom_command(
            OUTPUT ${dir}/${name}-client-protocol.h ${dir}/${name}-protocol.c
            COMMAND ${WAYLAND_SCANNER} client-header ${xml} ${dir}/${name}-client-protocol.h
            COMMAND ${WAYLAND_SCANNER} private-code ${xml} ${dir}/${name}-protocol.c
            DEPENDS ${xml}
            VERBATIM)
        list(APPEND sources ${dir}/${name}-client-protocol.h ${dir}/${name}-protocol.c)
    endforeach()
    add_library(${library} STATIC ${sources})
    target_include_directories(${library} PUBLIC ${dir})
    target_link_libraries(${library} PUBLIC PkgConfig::WAYLAND)
endfunction()
