# The icons' PNG files at every size of the icon theme and an SVG, written by makeicons (icons/)
# from the same pixels the windows show. virn_add_icon(<name> <program>) makes and installs the
# icon <name> with <program>, which needs it: building the program builds its icon.
function(virn_add_icon name program)
    set(dir ${CMAKE_CURRENT_BINARY_DIR}/icons)
    set(outputs ${dir}/scalable/${name}.svg)
    foreach(size IN ITEMS 16 22 24 32 48 64 128 256)
        list(APPEND outputs ${dir}/${size}x${size}/${name}.png)
        install(FILES ${dir}/${size}x${size}/${name}.png
                DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
    endforeach()
    install(FILES ${dir}/scalable/${name}.svg
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
    add_custom_command(
        OUTPUT ${outputs}
        COMMAND makeicons ${dir} ${name}
        DEPENDS makeicons
        COMMENT "Writing the icon ${name}")
    add_custom_target(${name}_icon ALL DEPENDS ${outputs})
    add_dependencies(${program} ${name}_icon)
    virn_install_needs(${outputs})
endfunction()
