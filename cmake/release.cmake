# The release flags, the same for both architectures: small, stripped, reproducible,
# with the debug information kept in a file of its own beside the program.

# No exceptions or RTTI: nothing in the program throws, and without them none of the
# C++ runtime's exception machinery is linked in (see platform/RuntimeSupport.cpp).
# -Oz: size before speed even where -Os would not (constants pushed and popped,
# no alignment); nothing here is hot. Link-time optimisation across the whole
# program, in one partition: smallest, and the same output whatever the number of jobs.
add_compile_options(
  -Oz -g -flto -flto-partition=one
  -ffunction-sections -fdata-sections
  -fno-exceptions -fno-rtti -fno-threadsafe-statics
  -fno-ident
  # No build paths in the debug file or the program.
  -ffile-prefix-map=${CMAKE_SOURCE_DIR}/=
  -ffile-prefix-map=${CMAKE_BINARY_DIR}/=)

add_link_options(
  -Oz -flto -flto-partition=one
  -Wl,--gc-sections
  -Wl,--no-insert-timestamp
  # Windows 7 and later, as the manifest says; a terminal-server-aware program.
  -Wl,--major-os-version,6 -Wl,--minor-os-version,1
  -Wl,--major-subsystem-version,6 -Wl,--minor-subsystem-version,1
  -Wl,--tsaware -Wl,--dynamicbase -Wl,--nxcompat)
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  add_link_options(-Wl,--high-entropy-va)
else()
  # On i686 the unwind tables serve only C++ exceptions, which the program does not
  # use; debuggers take the frames from the debug file. (On x86_64 they are the
  # system's own unwind data, which Windows needs to walk the stack: kept there.)
  add_compile_options(-fno-asynchronous-unwind-tables -fno-unwind-tables)
  add_link_options(-fno-asynchronous-unwind-tables -fno-unwind-tables)
endif()

# Fewer sections: each is padded to 512 bytes in the file. The linker script is
# ld's own default with the small writable sections (.data, .CRT, .tls) moved into
# .idata, which is writable too and must stay first there, so that the import
# directory, found by that section's name, still starts with the import
# descriptors; and with the read-only unwind data (.xdata on x86_64, .eh_frame
# on i686) moved into .rdata. No section changes its protection. The exception
# directory is found by the name .pdata, so that one stays on its own.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(unwind .xdata)
else()
  set(unwind .eh_frame)
endif()
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-prog-name=ld
  OUTPUT_VARIABLE linker OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${linker} --verbose
  OUTPUT_FILE ${CMAKE_BINARY_DIR}/ld-default.txt COMMAND_ERROR_IS_FATAL ANY)
set(QUELMO_LINKER_SCRIPT ${CMAKE_BINARY_DIR}/Quelmo.ld)
execute_process(COMMAND awk -v "folds=.data=.idata .CRT=.idata .tls=.idata ${unwind}=.rdata"
    -f ${CMAKE_CURRENT_LIST_DIR}/fold-sections.awk
    ${CMAKE_BINARY_DIR}/ld-default.txt ${CMAKE_BINARY_DIR}/ld-default.txt
  OUTPUT_FILE ${QUELMO_LINKER_SCRIPT} COMMAND_ERROR_IS_FATAL ANY)
# Thread-local data addressed relative to its section (SECREL) would need .tls at
# the start of one; GCC here emulates thread-locals, so .tls holds only the
# runtime's two markers, a pointer's room each: 16 bytes on x86_64, 8 on i686.
# Any byte more is thread-local data at a wrong offset: the link fails rather
# than the program. (tests/check-exe.sh checks the shipped program for the same.)
math(EXPR tls_markers "2 * ${CMAKE_SIZEOF_VOID_P}")
file(APPEND ${QUELMO_LINKER_SCRIPT}
  "ASSERT(___tls_end__ - ___tls_start__ == ${tls_markers}, \"thread-local data needs .tls at the start of its own section\")\n")
# The start-up fix-ups of data imported without being declared so are left out
# (platform/RuntimeSupport.cpp): the program must have none to fix.
file(APPEND ${QUELMO_LINKER_SCRIPT}
  "ASSERT(___RUNTIME_PSEUDO_RELOC_LIST_END__ == ___RUNTIME_PSEUDO_RELOC_LIST__, \"data imported from a DLL needs the runtime's fix-ups\")\n")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/fold-sections.awk)
add_link_options(-Wl,-T,${QUELMO_LINKER_SCRIPT})

# objcopy stamps PE files with the time of day unless told the date to use.
set(QUELMO_OBJCOPY ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=0 ${QUELMO_MINGW_PREFIX}-objcopy)

# Moves a linked program's debug information into PROGRAM.debug beside it and
# leaves the program stripped. No .gnu_debuglink section points to that file: it
# would cost the program 531 bytes (a section padded to 512 and its long name).
# Give the file to the debugger yourself: gdb -e Quelmo.exe -s Quelmo.exe.debug.
function(quelmo_release_program target)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${QUELMO_LINKER_SCRIPT})
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${QUELMO_OBJCOPY} --only-keep-debug $<TARGET_FILE_NAME:${target}> $<TARGET_FILE_NAME:${target}>.debug
    COMMAND ${QUELMO_OBJCOPY} --strip-all $<TARGET_FILE_NAME:${target}>
    WORKING_DIRECTORY $<TARGET_FILE_DIR:${target}>
    VERBATIM)
endfunction()
