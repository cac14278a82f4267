# Run by cpack before it makes the package (see package.cmake).
if(CPACK_HC_REFUSAL)
  message(FATAL_ERROR "Not packaging a release build: ${CPACK_HC_REFUSAL}. "
    "Set the release settings (README: The Debian package) or build the demo.")
endif()
