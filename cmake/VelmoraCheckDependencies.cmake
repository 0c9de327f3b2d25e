cmake_minimum_required (VERSION 3.22)

# Checks that includes between the source folders point only down the layout:
# dsp <- engine <- core <- browser <- editor, with images below both browser and editor.
# Run with -DSOURCE_ROOT=<source folder>; fails naming every include that points up.

set (allowed_dsp     dsp)
set (allowed_engine  engine dsp)
set (allowed_core    core engine dsp)
set (allowed_images  images)
set (allowed_browser browser core engine dsp images)
set (allowed_editor  editor browser core engine dsp images)
set (folders dsp engine core images browser editor)

set (violations "")
foreach (folder IN LISTS folders)
    file (GLOB_RECURSE files "${SOURCE_ROOT}/${folder}/*.h" "${SOURCE_ROOT}/${folder}/*.cpp" "${SOURCE_ROOT}/${folder}/*.inc")
    foreach (path IN LISTS files)
        file (STRINGS "${path}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[a-z]+/")
        foreach (line IN LISTS includes)
            string (REGEX REPLACE "^[^\"]*\"([a-z]+)/.*$" "\\1" target "${line}")
            if (target IN_LIST folders AND NOT target IN_LIST allowed_${folder})
                file (RELATIVE_PATH relative "${SOURCE_ROOT}" "${path}")
                string (APPEND violations "\n  ${relative}: ${line}")
            endif()
        endforeach()
    endforeach()
endforeach()

if (violations)
    message (FATAL_ERROR "Includes that point up the layout:${violations}")
endif()
