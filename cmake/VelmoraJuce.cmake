# JUCE's modules, compiled once into one static library. Every target links
# this library and so sees identical JUCE settings. The plug-in format wrappers
# are the exception: each plug-in target compiles its own wrapper (see plugin/),
# against the same settings.

# The 2.4 plug-in ABI comes from Debian's free header set (fst-dev); a small
# include layout of ours gives its headers the folder names JUCE includes.
juce_set_vst2_sdk_path ("${CMAKE_CURRENT_LIST_DIR}/abi24")
# Its notes on findings that still need a source come as #warning lines.
set_property (TARGET juce_vst2_sdk APPEND PROPERTY INTERFACE_COMPILE_OPTIONS -Wno-cpp)

add_library (velmora_juce STATIC)

set (VELMORA_JUCE_MODULES
    juce_core
    juce_events
    juce_data_structures
    juce_audio_basics
    juce_audio_devices
    juce_audio_formats
    juce_audio_processors
    juce_audio_utils
    juce_graphics
    juce_gui_basics
    juce_gui_extra)
list (TRANSFORM VELMORA_JUCE_MODULES PREPEND "juce::" OUTPUT_VARIABLE velmora_juce_module_targets)

target_link_libraries (velmora_juce
    PRIVATE
        ${velmora_juce_module_targets}
        juce_vst2_sdk
    PUBLIC
        juce::juce_recommended_config_flags)

# Debian's JUCE uses the system's zlib, libpng and libjpeg instead of embedded
# copies; they are linked after this library so static links resolve.
find_package (ZLIB REQUIRED)
target_link_libraries (velmora_juce PUBLIC juce::pkgconfig_JUCE_IMG_LINUX_DEPS ZLIB::ZLIB)

target_compile_definitions (velmora_juce
    PUBLIC
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_USE_FLAC=0
        JUCE_USE_OGGVORBIS=0
        JUCE_JACK=1
        JUCE_MODAL_LOOPS_PERMITTED=1
        JUCE_STRICT_REFCOUNTEDPOINTER=1
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0
        JUCE_SILENCE_XCODE_15_LINKER_WARNING=1
        # Hosting, for the tests and the developer tools that load the built plug-ins.
        JUCE_PLUGINHOST_VST3=1
        JUCE_PLUGINHOST_LV2=1
        JUCE_PLUGINHOST_VST=1
        # The VST3 build keeps its own identity; it never stands in for the 2.4-ABI build.
        JUCE_VST3_CAN_REPLACE_VST2=0)

# JUCE's sources take most of a fresh build; their debug information costs a fifth of that
# and is seldom read, so they are compiled without it.
target_compile_options (velmora_juce PRIVATE -g0)

# Consumers get the modules' include paths and definitions, but not their
# sources: those are compiled here only.
target_include_directories (velmora_juce
    INTERFACE $<TARGET_PROPERTY:velmora_juce,INCLUDE_DIRECTORIES>)
target_compile_definitions (velmora_juce
    INTERFACE $<TARGET_PROPERTY:velmora_juce,COMPILE_DEFINITIONS>)

set_target_properties (velmora_juce PROPERTIES
    VISIBILITY_INLINES_HIDDEN OFF
    C_VISIBILITY_PRESET default
    CXX_VISIBILITY_PRESET default)

# Parsing JUCE's module headers costs most sources of ours more than compiling the source
# itself, so they are parsed once, precompiled. Extra arguments are further headers for the
# same precompiled set (the test framework, for test programs).
#
# Targets of one kind share one precompiled set: the first target of a kind compiles it and
# the others reuse it. GCC takes a precompiled header only into a compilation with the same
# code-generation options, and libraries (-fPIC) and programs (-fPIE) differ there, so they
# are kinds of their own, as are programs whose set holds further headers.
function (velmora_precompile_juce target)
    get_target_property (type ${target} TYPE)
    string (MAKE_C_IDENTIFIER "velmora_pch_${type}_${ARGN}" kind)
    get_property (donor GLOBAL PROPERTY ${kind})

    if (donor)
        target_precompile_headers (${target} REUSE_FROM ${donor})
    else()
        target_precompile_headers (${target} PRIVATE
            <juce_audio_processors/juce_audio_processors.h>
            <juce_audio_formats/juce_audio_formats.h>
            ${ARGN})
        set_property (GLOBAL PROPERTY ${kind} ${target})
    endif()
endfunction()

# The fuzz targets are a clang project of their own (tests/fuzz). They link this library
# instead of compiling JUCE again, and compile their own sources against exactly the
# definitions and include folders it was compiled with, so both sides agree on every JUCE
# class's layout. This file tells them where it is and how it was configured.
file (GENERATE OUTPUT "${CMAKE_BINARY_DIR}/velmora-juce.cmake" CONTENT
"set (VELMORA_JUCE_LIBRARY \"$<TARGET_FILE:velmora_juce>\")
set (VELMORA_JUCE_MODULES \"${VELMORA_JUCE_MODULES}\")
set (VELMORA_JUCE_DEFINITIONS \"$<TARGET_PROPERTY:velmora_juce,COMPILE_DEFINITIONS>\")
set (VELMORA_JUCE_INCLUDE_DIRECTORIES \"$<TARGET_PROPERTY:velmora_juce,INCLUDE_DIRECTORIES>\")
set (VELMORA_JUCE_SANITIZED \"$<OR:$<BOOL:${VELMORA_ASAN}>,$<BOOL:${VELMORA_TSAN}>>\")
")
