# Flags shared by every target of ours and by the JUCE library, so that the
# plug-in, the tests and the benchmarks run exactly the same code.

# DSP results depend on the order of single-precision operations: never let the
# compiler fuse or reorder them.
add_compile_options (-ffp-contract=off -fno-fast-math)

if (VELMORA_ASAN AND VELMORA_TSAN)
    message (FATAL_ERROR "VELMORA_ASAN and VELMORA_TSAN cannot be combined")
endif()

if (VELMORA_ASAN)
    add_compile_options (-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options (-fsanitize=address,undefined)
endif()

if (VELMORA_TSAN)
    add_compile_options (-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options (-fsanitize=thread)
endif()

# Warnings for the project's own code (JUCE's sources are compiled without them).
add_library (velmora_warnings INTERFACE)
target_compile_options (velmora_warnings INTERFACE -Wall -Wextra -Wno-unused-parameter)

# Adds a library for one subsystem folder: every .cpp below the folder, with source/
# exported as include root, so that includes name subsystem and concern
# ("dsp/filters/BiQuad.h"). Further arguments name sub-folders that another library
# compiles and that this one leaves out.
set (VELMORA_SOURCE_ROOT "${CMAKE_CURRENT_SOURCE_DIR}/source")
function (velmora_add_subsystem_library name folder)
    file (GLOB_RECURSE sources CONFIGURE_DEPENDS "${folder}/*.cpp")
    file (GLOB_RECURSE headers CONFIGURE_DEPENDS "${folder}/*.h" "${folder}/*.inc")
    foreach (excluded IN LISTS ARGN)
        list (FILTER sources EXCLUDE REGEX "/${excluded}/")
        list (FILTER headers EXCLUDE REGEX "/${excluded}/")
    endforeach()
    if (sources)
        add_library (${name} STATIC ${sources} ${headers})
        target_include_directories (${name} PUBLIC "${VELMORA_SOURCE_ROOT}")
        target_link_libraries (${name} PRIVATE velmora_warnings)
        set (${name}_SCOPE PUBLIC PARENT_SCOPE)
    else()
        # A folder with headers only (or none yet) still gives a library to link.
        add_library (${name} INTERFACE)
        target_include_directories (${name} INTERFACE "${VELMORA_SOURCE_ROOT}")
        set (${name}_SCOPE INTERFACE PARENT_SCOPE)
    endif()
endfunction()
