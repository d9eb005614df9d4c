# cmake -DSOURCE=... -DTARGET=... -P copy-if-absent.cmake
if(NOT EXISTS "${TARGET}")
  file(COPY_FILE "${SOURCE}" "${TARGET}")
endif()
