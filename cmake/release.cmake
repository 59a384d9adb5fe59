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
# Nothing sets up thread-local storage: the programs' own entry point (below)
# leaves out MinGW's start-up code, whose TLS directory had the loader lay out
# .tls, and which ran the tables in .CRT (initialisers, TLS callbacks,
# terminators). Both must stay empty, or the link fails rather than the program.
# (tests/check-exe.sh checks the shipped program for the same.)
file(APPEND ${QUELMO_LINKER_SCRIPT}
  "ASSERT(___tls_end__ == ___tls_start__, \"thread-local data needs the TLS directory of the start-up code left out\")\n"
  "ASSERT(___crt_xt_end__ == ___crt_xc_start__, \".CRT holds initialisers or callbacks that only the start-up code left out would run\")\n")
# Nor does it run the start-up code's fix-ups of data imported from DLLs without
# being declared so: the program must have none to fix.
file(APPEND ${QUELMO_LINKER_SCRIPT}
  "ASSERT(___RUNTIME_PSEUDO_RELOC_LIST_END__ == ___RUNTIME_PSEUDO_RELOC_LIST__, \"data imported from a DLL needs the runtime's fix-ups\")\n")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/fold-sections.awk)
add_link_options(-Wl,-T,${QUELMO_LINKER_SCRIPT})

# The programs start at their own entry point (platform/Entry.cpp), without
# MinGW's start-up files; the entry symbol is decorated with an underscore on
# i686. The compiler's own libraries are left out with them (-nostdlib) and
# named at the end of every link instead, followed by an empty object: ld 2.40
# drops the library members that only the optimised code calls for (memcmp,
# abort, exit...) from its list of input files when they would go after the
# last one, and then crashes writing .reloc; a plain object last keeps that
# place taken.
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(QUELMO_ENTRY _ProgramEntry)
else()
  set(QUELMO_ENTRY ProgramEntry)
endif()
set(QUELMO_LINK_END ${CMAKE_BINARY_DIR}/LinkEnd.obj)
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -c -x assembler /dev/null -o ${QUELMO_LINK_END}
  COMMAND_ERROR_IS_FATAL ANY)
add_link_options(-nostdlib)
string(APPEND CMAKE_CXX_STANDARD_LIBRARIES " -Wl,--start-group -lstdc++ -lmingw32 -lgcc -lgcc_eh"
  " -lmoldname -lmingwex -lmsvcrt -lpthread -lkernel32 -Wl,--end-group ${QUELMO_LINK_END}")

# objcopy stamps PE files with the time of day unless told the date to use.
set(QUELMO_OBJCOPY ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=0 ${QUELMO_MINGW_PREFIX}-objcopy)

# Builds a release program: its own entry point, the C++ runtime's failure paths
# (platform/RuntimeSupport.cpp); after the link, moves its debug information
# into PROGRAM.debug beside it and leaves the program stripped. No
# .gnu_debuglink section points to that file: it would cost the program 531
# bytes (a section padded to 512 and its long name). Give the file to the
# debugger yourself: gdb -e Quelmo.exe -s Quelmo.exe.debug.
function(quelmo_release_program target)
  target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/platform/Entry.cpp ${CMAKE_SOURCE_DIR}/platform/RuntimeSupport.cpp)
  target_link_libraries(${target} PRIVATE quelmo_core)
  target_link_options(${target} PRIVATE -Wl,-e,${QUELMO_ENTRY})
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${QUELMO_LINKER_SCRIPT})
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${QUELMO_OBJCOPY} --only-keep-debug $<TARGET_FILE_NAME:${target}> $<TARGET_FILE_NAME:${target}>.debug
    COMMAND ${QUELMO_OBJCOPY} --strip-all $<TARGET_FILE_NAME:${target}>
    WORKING_DIRECTORY $<TARGET_FILE_DIR:${target}>
    VERBATIM)
endfunction()
