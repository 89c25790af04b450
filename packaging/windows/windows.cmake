# What a Windows player downloads, both made from the cross-built plumvane.exe:
#   plumvane-<version>-win64.zip   the exe, README.txt and LICENSE.txt (CRLF line ends)
#   plumvane-<version>-setup.exe   a per-user installer, made by NSIS's makensis
# `ninja plumvane_release` makes both; ./build-windows asks for it.
set(PLUMVANE_WIN_NAME plumvane-${PROJECT_VERSION}-win64)
set(PLUMVANE_WIN_STAGE ${CMAKE_BINARY_DIR}/${PLUMVANE_WIN_NAME})
set(PLUMVANE_WIN_ZIP ${CMAKE_BINARY_DIR}/${PLUMVANE_WIN_NAME}.zip)
set(PLUMVANE_WIN_SETUP ${CMAKE_BINARY_DIR}/plumvane-${PROJECT_VERSION}-setup.exe)
set(PLUMVANE_CRLF ${CMAKE_SOURCE_DIR}/packaging/windows/crlf.cmake)

add_custom_command(
  OUTPUT ${PLUMVANE_WIN_STAGE}/README.txt ${PLUMVANE_WIN_STAGE}/LICENSE.txt
  COMMAND ${CMAKE_COMMAND} -DINPUT=${CMAKE_SOURCE_DIR}/README.md
          -DOUTPUT=${PLUMVANE_WIN_STAGE}/README.txt -P ${PLUMVANE_CRLF}
  COMMAND ${CMAKE_COMMAND} -DINPUT=${CMAKE_SOURCE_DIR}/LICENSE
          -DOUTPUT=${PLUMVANE_WIN_STAGE}/LICENSE.txt -P ${PLUMVANE_CRLF}
  DEPENDS ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/LICENSE ${PLUMVANE_CRLF}
  COMMENT "Writing README.txt and LICENSE.txt with CRLF line ends"
  VERBATIM)

add_custom_command(
  OUTPUT ${PLUMVANE_WIN_ZIP}
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:plumvane> ${PLUMVANE_WIN_STAGE}/plumvane.exe
  COMMAND ${CMAKE_COMMAND} -E rm -f ${PLUMVANE_WIN_ZIP}
  COMMAND
    ${CMAKE_COMMAND} -E tar cf ${PLUMVANE_WIN_ZIP} --format=zip ${PLUMVANE_WIN_NAME}/plumvane.exe
    ${PLUMVANE_WIN_NAME}/README.txt ${PLUMVANE_WIN_NAME}/LICENSE.txt
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
  DEPENDS plumvane ${PLUMVANE_WIN_STAGE}/README.txt ${PLUMVANE_WIN_STAGE}/LICENSE.txt
  COMMENT "Packing ${PLUMVANE_WIN_NAME}.zip"
  VERBATIM)

find_program(MAKENSIS_PROGRAM makensis)
if(NOT MAKENSIS_PROGRAM)
  message(STATUS "makensis missing (Debian package nsis): the installer is not made")
  add_custom_target(plumvane_release DEPENDS ${PLUMVANE_WIN_ZIP})
  return()
endif()

set(PLUMVANE_NSIS_SCRIPT ${CMAKE_SOURCE_DIR}/packaging/windows/plumvane.nsi)
set(PLUMVANE_ICO ${CMAKE_SOURCE_DIR}/assets/icons/plumvane.ico)
# The zip's command copies the exe into the stage, so the installer follows the zip.
add_custom_command(
  OUTPUT ${PLUMVANE_WIN_SETUP}
  COMMAND
    ${MAKENSIS_PROGRAM} -V2 -INPUTCHARSET UTF8 -DVERSION=${PROJECT_VERSION}
    "-DCOPYRIGHT=${PLUMVANE_COPYRIGHT}" -DSTAGE=${PLUMVANE_WIN_STAGE} -DICON=${PLUMVANE_ICO}
    -DOUTFILE=${PLUMVANE_WIN_SETUP} ${PLUMVANE_NSIS_SCRIPT}
  DEPENDS ${PLUMVANE_WIN_ZIP} ${PLUMVANE_NSIS_SCRIPT} ${PLUMVANE_ICO}
  COMMENT "Making plumvane-${PROJECT_VERSION}-setup.exe"
  VERBATIM)
add_custom_target(plumvane_release DEPENDS ${PLUMVANE_WIN_ZIP} ${PLUMVANE_WIN_SETUP})
