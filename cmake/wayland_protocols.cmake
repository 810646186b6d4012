# Wayland protocol code, generated with wayland-scanner at build time, from files that need no
# network: the wlroots protocols (in no Debian binary package) travel in platform/wayland/protocols,
# the others come from the installed wayland-protocols and plasma-wayland-protocols.
find_package(PkgConfig REQUIRED)
pkg_check_modules(WAYLAND REQUIRED IMPORTED_TARGET wayland-client wayland-egl xkbcommon)
pkg_get_variable(WAYLAND_PROTOCOLS_DIR wayland-protocols pkgdatadir)
find_program(WAYLAND_SCANNER wayland-scanner REQUIRED)

set(KESTROVA_WLR_PROTOCOLS ${CMAKE_SOURCE_DIR}/platform/wayland/protocols)
# KDE's protocols (the idle notifier that sway 1.7 offers, KWin's fake input for the tests).
find_path(PLASMA_WAYLAND_PROTOCOLS_DIR idle.xml PATHS /usr/share/plasma-wayland-protocols
          NO_DEFAULT_PATH REQUIRED)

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
