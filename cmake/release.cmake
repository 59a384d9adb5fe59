# The release flags, the same for both architectures: small, stripped, reproducible,
# with the debug information kept in a file of its own beside the program.

# No exceptions or RTTI: nothing in the program throws, and without them none of the
# C++ runtime's exception machinery is linked in (see platform/RuntimeSupport.cpp).
# Link-time optimisation across the whole program, in one partition: smallest,
# and the same output whatever the number of jobs.
add_compile_options(
  -Os -g -flto -flto-partition=one
  -ffunction-sections -fdata-sections
  -fno-exceptions -fno-rtti -fno-threadsafe-statics
  -fno-ident
  # No build paths in the debug file or the program.
  -ffile-prefix-map=${CMAKE_SOURCE_DIR}/=
  -ffile-prefix-map=${CMAKE_BINARY_DIR}/=)

add_link_options(
  -Os -flto -flto-partition=one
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

# objcopy stamps PE files with the time of day unless told the date to use.
set(QUELMO_OBJCOPY ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=0 ${QUELMO_MINGW_PREFIX}-objcopy)

# Moves a linked program's debug information into PROGRAM.debug beside it and
# leaves the program stripped, with a link to that file for debuggers.
function(quelmo_release_program target)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${QUELMO_OBJCOPY} --only-keep-debug $<TARGET_FILE_NAME:${target}> $<TARGET_FILE_NAME:${target}>.debug
    COMMAND ${QUELMO_OBJCOPY} --strip-all --add-gnu-debuglink=$<TARGET_FILE_NAME:${target}>.debug
            $<TARGET_FILE_NAME:${target}>
    WORKING_DIRECTORY $<TARGET_FILE_DIR:${target}>
    VERBATIM)
endfunction()
