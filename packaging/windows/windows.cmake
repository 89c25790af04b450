# What a Windows player downloads, both made from the cross-built plumvane.exe:
#   plumvane-<version>-win64.zip   the exe, README.txt, LICENSE.txt and THIRD-PARTY.txt (CRLF)
#   plumvane-<version>-setup.exe   a per-user installer, made by NSIS's makensis
# `ninja plumvane_release` makes both; ./build-windows asks for it. Every file in them carries the
# time tools/source-date-epoch gives, so one commit gives the same bytes.
set(PLUMVANE_WIN_NAME plumvane-${PROJECT_VERSION}-win64)
set(PLUMVANE_WIN_STAGE ${CMAKE_BINARY_DIR}/${PLUMVANE_WIN_NAME})
set(PLUMVANE_WIN_ZIP ${CMAKE_BINARY_DIR}/${PLUMVANE_WIN_NAME}.zip)
set(PLUMVANE_WIN_SETUP ${CMAKE_BINARY_DIR}/plumvane-${PROJECT_VERSION}-setup.exe)
set(PLUMVANE_CRLF ${CMAKE_SOURCE_DIR}/packaging/windows/crlf.cmake)
set(PLUMVANE_WIN_FILES plumvane.exe README.txt LICENSE.txt THIRD-PARTY.txt)

# The application manifest, which the version resource's file compiles in.
set(PLUMVANE_MANIFEST_VERSION ${PROJECT_VERSION}.0)
configure_file(${CMAKE_SOURCE_DIR}/platform/windows/plumvane.manifest.in
               ${CMAKE_BINARY_DIR}/generated/plumvane.manifest @ONLY)
set_property(SOURCE ${CMAKE_SOURCE_DIR}/platform/windows/plumvane.rc APPEND
             PROPERTY OBJECT_DEPENDS ${CMAKE_BINARY_DIR}/generated/plumvane.manifest)
# A release build is what players get: no symbols (they would double its size). The link's PE
# timestamp is SOURCE_DATE_EPOCH when that is set (./build-windows sets it), as ld reads it.
target_link_options(plumvane PRIVATE $<$<CONFIG:Release>:-s>)

configure_file(${CMAKE_SOURCE_DIR}/packaging/windows/README.txt.in
               ${CMAKE_BINARY_DIR}/generated/README.txt @ONLY)
set(PLUMVANE_NOTICES ${CMAKE_BINARY_DIR}/generated/THIRD-PARTY.txt)
file(GLOB PLUMVANE_LICENCE_TEXTS ${CMAKE_SOURCE_DIR}/packaging/licences/*.txt)
add_custom_command(
  OUTPUT ${PLUMVANE_NOTICES}
  COMMAND ${CMAKE_SOURCE_DIR}/tools/notices windows ${PLUMVANE_NOTICES}
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/notices ${CMAKE_SOURCE_DIR}/packaging/third-party.list
          ${CMAKE_SOURCE_DIR}/LICENSE ${PLUMVANE_LICENCE_TEXTS}
  COMMENT "Writing THIRD-PARTY.txt"
  VERBATIM)

set(PLUMVANE_WIN_TEXTS "")
foreach(text README.txt:${CMAKE_BINARY_DIR}/generated/README.txt
             LICENSE.txt:${CMAKE_SOURCE_DIR}/LICENSE THIRD-PARTY.txt:${PLUMVANE_NOTICES})
  string(REPLACE ":" ";" text ${text})
  list(GET text 0 name)
  list(GET text 1 input)
  add_custom_command(
    OUTPUT ${PLUMVANE_WIN_STAGE}/${name}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${input} -DOUTPUT=${PLUMVANE_WIN_STAGE}/${name} -P
            ${PLUMVANE_CRLF}
    DEPENDS ${input} ${PLUMVANE_CRLF}
    COMMENT "Writing ${name} with CRLF line ends"
    VERBATIM)
  list(APPEND PLUMVANE_WIN_TEXTS ${PLUMVANE_WIN_STAGE}/${name})
endforeach()

set(PLUMVANE_PACK ${CMAKE_SOURCE_DIR}/packaging/windows/pack-zip)
add_custom_command(
  OUTPUT ${PLUMVANE_WIN_ZIP}
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:plumvane> ${PLUMVANE_WIN_STAGE}/plumvane.exe
  COMMAND ${PLUMVANE_PACK} ${PLUMVANE_WIN_ZIP} ${PLUMVANE_WIN_NAME} ${PLUMVANE_WIN_FILES}
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
  DEPENDS plumvane ${PLUMVANE_WIN_TEXTS} ${PLUMVANE_PACK}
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
set(PLUMVANE_INSTALLER_BMP ${CMAKE_SOURCE_DIR}/assets/icons/installer.bmp)
# The zip's commands copy the exe into the stage and set the stage's file times, so the installer
# follows the zip.
add_custom_command(
  OUTPUT ${PLUMVANE_WIN_SETUP}
  COMMAND
    ${MAKENSIS_PROGRAM} -V2 -INPUTCHARSET UTF8 -DVERSION=${PROJECT_VERSION}
    "-DCOPYRIGHT=${PLUMVANE_COPYRIGHT}" -DSTAGE=${PLUMVANE_WIN_STAGE} -DICON=${PLUMVANE_ICO}
    -DBITMAP=${PLUMVANE_INSTALLER_BMP} -DOUTFILE=${PLUMVANE_WIN_SETUP} ${PLUMVANE_NSIS_SCRIPT}
  DEPENDS ${PLUMVANE_WIN_ZIP} ${PLUMVANE_NSIS_SCRIPT} ${PLUMVANE_ICO} ${PLUMVANE_INSTALLER_BMP}
  COMMENT "Making plumvane-${PROJECT_VERSION}-setup.exe"
  VERBATIM)
add_custom_target(plumvane_release DEPENDS ${PLUMVANE_WIN_ZIP} ${PLUMVANE_WIN_SETUP})
