# Compiles the song's score again and checks that it gives the committed file byte for byte:
#   cmake -DSONGC=songc -DSCORE=plumvane.song -DMIDI=plumvane.mid -DOUT=regenerated.mid
#         -P check_song.cmake
execute_process(COMMAND "${SONGC}" "${SCORE}" "${OUT}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "songc failed on ${SCORE} (${result})")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${OUT}" "${MIDI}"
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${MIDI} is not what ${SCORE} compiles to; regenerate it with\n"
                      "  songc ${SCORE} ${MIDI}")
endif()
