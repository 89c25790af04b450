# Writes a C++ source that defines a file's bytes and their count, for the game to hold in its
# own data:  cmake -DINPUT=file -DOUTPUT=out.cpp -DHEADER=dir/header.h -DDATA_NAME=Bytes
#                  -DSIZE_NAME=ByteCount -P embed_file.cmake
# The header declares both (extern), which gives the two constants external linkage.
foreach(variable INPUT OUTPUT HEADER DATA_NAME SIZE_NAME)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "embed_file.cmake: ${variable} is not set")
  endif()
endforeach()
if(NOT EXISTS "${INPUT}")
  message(FATAL_ERROR "embed_file.cmake: ${INPUT} does not exist")
endif()

file(SIZE "${INPUT}" size)
if(size EQUAL 0)
  message(FATAL_ERROR "embed_file.cmake: ${INPUT} is empty")
endif()
file(READ "${INPUT}" hex HEX)
# Sixteen bytes a line, each as 0xNN.
string(REPEAT "[0-9a-f]" 32 line)
string(REGEX REPLACE "(${line})" "\\1\n" hex "${hex}")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(STRIP "${bytes}" bytes)
string(REGEX REPLACE ",\n" ",\n    " bytes "${bytes}")

get_filename_component(name "${INPUT}" NAME)
file(
  WRITE "${OUTPUT}.tmp"
  "// Generated from ${name} at build time; do not edit.\n" "#include \"${HEADER}\"\n\n"
  "const uint8_t ${DATA_NAME}[] = {\n    ${bytes}\n};\n" "const uint32_t ${SIZE_NAME} = ${size};\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
