# The resource functions of cmake/LumoraResources.cmake for Windows: each call
# writes a small resource script that the resource compiler links into the
# executable, found at run time through FindResourceW (platform/win/embedded_resources.cpp):
#   lumora_embed_resources  -> <id> <TYPE> "<file>"
#   lumora_embed_channel    -> 138 CHANNEL: the marker, the 32-bit length and the
#                              260-byte slot that tools/set-channel rewrites in the .exe
#   lumora_embed_version    -> VERSIONINFO with the project version, and the manifest
#                              (platform/win/program.manifest: display awareness)
enable_language(RC)

function(_lumora_resource_rc target type id out_var)
  get_target_property(kind ${target} TYPE)
  if(NOT kind STREQUAL "EXECUTABLE")
    message(FATAL_ERROR "lumora resources: ${target} is not an executable")
  endif()
  if(NOT id MATCHES "^[0-9]+$" OR NOT type MATCHES "^[A-Za-z0-9_]+$")
    message(FATAL_ERROR "lumora resources: bad type/id '${type}'/'${id}' for ${target}")
  endif()
  string(TOUPPER "${type}" type_upper)
  get_target_property(known ${target} LUMORA_RESOURCES)
  if(known AND "${type_upper}/${id}" IN_LIST known)
    message(FATAL_ERROR "lumora resources: ${target} already has ${type_upper} ${id}")
  endif()
  set_property(TARGET ${target} APPEND PROPERTY LUMORA_RESOURCES "${type_upper}/${id}")
  set(${out_var} "${CMAKE_CURRENT_BINARY_DIR}/lumora_res/${target}_${type_upper}_${id}.rc" PARENT_SCOPE)
endfunction()

function(_lumora_write_if_changed path content)
  if(EXISTS "${path}")
    file(READ "${path}" old)
    if(old STREQUAL content)
      return()
    endif()
  endif()
  file(WRITE "${path}" "${content}")
endfunction()

# A path inside a resource script's double quotes.
function(_lumora_rc_quote path out_var)
  string(REPLACE "\\" "\\\\" quoted "${path}")
  string(REPLACE "\"" "\"\"" quoted "${quoted}")
  set(${out_var} "${quoted}" PARENT_SCOPE)
endfunction()

function(lumora_embed_resources target)
  cmake_parse_arguments(R "" "TYPE;ID;FILE" "" ${ARGN})
  if(NOT R_TYPE OR R_ID STREQUAL "" OR NOT R_FILE)
    message(FATAL_ERROR "usage: lumora_embed_resources(<exe> TYPE <type> ID <id> FILE <path>)")
  endif()
  get_filename_component(file "${R_FILE}" ABSOLUTE)
  _lumora_rc_quote("${file}" quoted)
  _lumora_resource_rc(${target} ${R_TYPE} ${R_ID} rc)
  string(TOUPPER "${R_TYPE}" type)
  _lumora_write_if_changed("${rc}" "${R_ID} ${type} \"${quoted}\"\n")
  set_source_files_properties("${rc}" PROPERTIES OBJECT_DEPENDS "${file}")
  target_sources(${target} PRIVATE "${rc}")
endfunction()

# The slot as raw data: the marker (a string without terminator), the length as a
# 32-bit number ("L") and the 260 bytes as 16-bit little-endian words.
function(lumora_embed_channel target)
  cmake_parse_arguments(R "" "TEXT" "" ${ARGN})
  set(text_file "${CMAKE_CURRENT_BINARY_DIR}/lumora_res/${target}_channel.txt")
  file(WRITE "${text_file}" "${R_TEXT}")
  file(READ "${text_file}" hex HEX)
  string(LENGTH "${hex}" hex_length)
  math(EXPR length "${hex_length} / 2")
  if(length GREATER LUMORA_RESOURCE_MAX_CHANNEL)
    message(FATAL_ERROR "lumora_embed_channel: '${R_TEXT}' is ${length} bytes, at most ${LUMORA_RESOURCE_MAX_CHANNEL} fit")
  endif()
  math(EXPR padding "(${LUMORA_RESOURCE_MAX_CHANNEL} - ${length}) * 2")
  string(REPEAT "0" ${padding} zeros)
  string(APPEND hex "${zeros}")
  string(REGEX REPLACE "(..)(..)" "0x\\2\\1," words "${hex}")
  string(REGEX REPLACE ",$" "" words "${words}")
  _lumora_resource_rc(${target} CHANNEL 138 rc)
  _lumora_write_if_changed("${rc}" "138 CHANNEL
BEGIN
  \"${LUMORA_CHANNEL_MARKER}\", ${length}L,
  ${words}
END
")
  target_sources(${target} PRIVATE "${rc}")
endfunction()

function(lumora_embed_version target)
  set(parts ${PROJECT_VERSION_MAJOR} ${PROJECT_VERSION_MINOR} ${PROJECT_VERSION_PATCH} ${PROJECT_VERSION_TWEAK})
  list(TRANSFORM parts REPLACE "^$" "0")
  list(JOIN parts "," numbers)
  list(JOIN parts "." dotted)
  _lumora_resource_rc(${target} VERSION 1 rc)
  _lumora_rc_quote("${PROJECT_SOURCE_DIR}/platform/win/program.manifest" manifest)
  _lumora_write_if_changed("${rc}" "#include <winver.h>
1 24 \"${manifest}\"
1 VERSIONINFO
FILEVERSION ${numbers}
PRODUCTVERSION ${numbers}
FILEOS VOS_NT_WINDOWS32
FILETYPE VFT_APP
BEGIN
  BLOCK \"StringFileInfo\"
  BEGIN
    BLOCK \"040904b0\"
    BEGIN
      VALUE \"FileVersion\", \"${dotted}\"
      VALUE \"ProductVersion\", \"${dotted}\"
      VALUE \"ProductName\", \"Lumora\"
      VALUE \"OriginalFilename\", \"${target}.exe\"
    END
  END
  BLOCK \"VarFileInfo\"
  BEGIN
    VALUE \"Translation\", 0x409, 1200
  END
END
")
  set_source_files_properties("${rc}" PROPERTIES OBJECT_DEPENDS "${PROJECT_SOURCE_DIR}/platform/win/program.manifest")
  target_sources(${target} PRIVATE "${rc}")
endfunction()
