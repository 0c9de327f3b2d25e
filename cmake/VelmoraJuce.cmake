# JUCE's modules, compiled once into one static library. Every target links
# this library and so sees identical JUCE settings.

add_library (velmora_juce STATIC)

target_link_libraries (velmora_juce
    PRIVATE
        juce::juce_core
        juce::juce_events
        juce::juce_data_structures
        juce::juce_audio_basics
        juce::juce_audio_processors
        juce::juce_graphics
        juce::juce_gui_basics
        juce::juce_gui_extra
    PUBLIC
        juce::juce_recommended_config_flags)

# Debian's JUCE decodes images with the system's libpng and libjpeg.
target_link_libraries (velmora_juce PRIVATE juce::pkgconfig_JUCE_IMG_LINUX_DEPS)

target_compile_definitions (velmora_juce
    PUBLIC
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_USE_FLAC=0
        JUCE_USE_OGGVORBIS=0
        JUCE_MODAL_LOOPS_PERMITTED=1
        JUCE_STRICT_REFCOUNTEDPOINTER=1
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0
        JUCE_SILENCE_XCODE_15_LINKER_WARNING=1)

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
