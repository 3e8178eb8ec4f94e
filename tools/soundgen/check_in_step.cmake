# Renders the recordings afresh into WORK and compares them byte for byte with SOUNDS, so the
# generator and the committed files cannot drift apart. Run by ctest as sound_files_in_step.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
execute_process(COMMAND "${SOUNDGEN}" "${WORK}" RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "soundgen failed (${rc}); is lame installed?")
endif()
file(GLOB rendered RELATIVE "${WORK}" "${WORK}/*.mp3")
list(LENGTH rendered count)
if(count EQUAL 0)
  message(FATAL_ERROR "soundgen rendered nothing")
endif()
foreach(name IN LISTS rendered)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${WORK}/${name}" "${SOUNDS}/${name}"
    RESULT_VARIABLE differ)
  if(differ)
    message(FATAL_ERROR "SoundsSet/${name} differs from what soundgen renders now: "
      "run `cmake --build build --target sounds` and commit SoundsSet/")
  endif()
endforeach()
message(STATUS "${count} recordings in step with soundgen")
