# Runs kelmar-ttsphon over the shipped data with a sample text. Any load failure, and any message the
# loaders show (a bad duration, a key line without "="), fails the build.
set(ENV{KELMAR_BACKEND} headless)
execute_process(COMMAND ${TTSPHON} --pho --data ${DATA}
  INPUT_FILE ${SAMPLE}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT err STREQUAL "")
  message(FATAL_ERROR "the text-to-speech data in ${DATA} does not load cleanly:\n${err}")
endif()
if(NOT out MATCHES "\n[a-z][a-zA-Z2]? [0-9]+ [0-9]+ [0-9]+")
  message(FATAL_ERROR "kelmar-ttsphon made no phoneme line with a pitch point from ${SAMPLE}")
endif()
