# Runs the artwork generator into a scratch folder and fails when any image differs
# from the committed one in resources/images: a change to the generator must come
# with the images it draws (scripts/artwork redraws them).
#
#     cmake -DGENERATOR=<velmora_artwork> -DIMAGES=<resources/images> -DSCRATCH=<folder> -P CheckArtwork.cmake

file (REMOVE_RECURSE "${SCRATCH}")
execute_process (COMMAND "${GENERATOR}" "${SCRATCH}" RESULT_VARIABLE result)
if (NOT result EQUAL 0)
    message (FATAL_ERROR "the artwork generator failed (${result})")
endif()

file (GLOB drawn RELATIVE "${SCRATCH}" "${SCRATCH}/*.png")
file (GLOB committed RELATIVE "${IMAGES}" "${IMAGES}/*.png")
list (SORT drawn)
list (SORT committed)
if (NOT drawn STREQUAL committed)
    message (FATAL_ERROR "the generator draws other files than resources/images holds")
endif()

set (stale "")
foreach (name IN LISTS drawn)
    file (SHA256 "${SCRATCH}/${name}" drawnHash)
    file (SHA256 "${IMAGES}/${name}" committedHash)
    if (NOT drawnHash STREQUAL committedHash)
        list (APPEND stale "${name}")
    endif()
endforeach()

if (stale)
    message (FATAL_ERROR "out of date, run scripts/artwork: ${stale}")
endif()
