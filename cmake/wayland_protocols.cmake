# Client code for Wayland protocols, generated from their descriptions in
# wayland-protocols: vorlo_wayland_protocols(OUT xml-path...) sets OUT to the
# generated headers and sources, which land in the current binary folder
# ("<name>-client-protocol.h"). The code is private to the target that
# compiles it, so two targets may each carry the same protocol.
find_package(PkgConfig REQUIRED)
pkg_check_modules(WAYLAND_CLIENT REQUIRED IMPORTED_TARGET wayland-client)
pkg_get_variable(WAYLAND_PROTOCOLS wayland-protocols pkgdatadir)
find_program(WAYLAND_SCANNER wayland-scanner REQUIRED)

function(vorlo_wayland_protocols out)
    set(sources)
    foreach(relative ${ARGN})
        set(xml ${WAYLAND_PROTOCOLS}/${relative})
        get_filename_component(protocol ${xml} NAME_WE)
        set(header ${CMAKE_CURRENT_BINARY_DIR}/${protocol}-client-protocol.h)
        set(code ${CMAKE_CURRENT_BINARY_DIR}/${protocol}-protocol.c)
        add_custom_command(OUTPUT ${header} ${code}
            COMMAND ${WAYLAND_SCANNER} client-header ${xml} ${header}
            COMMAND ${WAYLAND_SCANNER} private-code ${xml} ${code}
            DEPENDS ${xml} VERBATIM)
        list(APPEND sources ${header} ${code})
    endforeach()
    set(${out} ${sources} PARENT_SCOPE)
endfunction()
