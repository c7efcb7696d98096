# virn_jetread_relative(VAR BINDIR): the path of the reader of Jet files (installed in
# libexec/virn) relative to a programs' folder BINDIR below the install prefix, as the programs
# find it from their own folder.
function(virn_jetread_relative var bindir)
    file(RELATIVE_PATH path ${CMAKE_INSTALL_PREFIX}/${bindir}
         ${CMAKE_INSTALL_FULL_LIBEXECDIR}/virn/virn-jetread)
    set(${var} ${path} PARENT_SCOPE)
endfunction()
