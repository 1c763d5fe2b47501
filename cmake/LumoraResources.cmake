# lumora_embed_resources(<exe> TYPE <type> ID <id> FILE <path>): link the file's bytes into <exe>,
#   found at run time by platform::FindEmbeddedResource(<type>, <id>) (platform/embedded_resources.h).
# lumora_embed_channel(<exe> TEXT <text>) and lumora_embed_version(<exe>): the channel slot and the file version.
# lumora_embed_publisher(<exe> [FILE <pem>]): the slot of the pinned publisher certificate.
#
# Each call writes a small assembly file that pulls the bytes in with .incbin (fast for files of
# many MiB) and adds one entry to the section "lumora_resources"; the reader walks that section
# between the linker's __start_/__stop_ symbols. Only executables may carry resources: objects
# of a static library would be dropped by the linker when nothing references them.

set(LUMORA_RESOURCE_MAX_CHANNEL 260)
# Unique bytes in front of the channel slot; tools/set-channel searches for them.
set(LUMORA_CHANNEL_MARKER "LUMORA_CHANNEL_SLOT:9e4b71c2d05a")
set(LUMORA_RESOURCE_MAX_PUBLISHER 8192)
set(LUMORA_PUBLISHER_MARKER "LUMORA_PUBLISHER_SLOT:5c83f0a9e7")
set(LUMORA_PUBLISHER_CERT "${PROJECT_SOURCE_DIR}/tools/test-server/test-publisher-cert.pem" CACHE FILEPATH
    "PEM certificate of the publisher whose signature a downloaded setup must carry")

# The file a backend writes for one resource of <target>, after checking the
# target, the type and id, and that the target has no such resource yet.
function(_lumora_resource_file target type id extension out_var)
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
  set(${out_var} "${CMAKE_CURRENT_BINARY_DIR}/lumora_res/${target}_${type_upper}_${id}.${extension}" PARENT_SCOPE)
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

# Writes <content> as the source of one resource of <target> (a file with
# <extension> in the build tree) and adds it to the target; the files in ARGN
# are what the resource is built from, so a change to them rebuilds it.
function(_lumora_add_resource_source target type id extension content)
  _lumora_resource_file(${target} ${type} ${id} ${extension} path)
  _lumora_write_if_changed("${path}" "${content}")
  if(ARGN)
    set_source_files_properties("${path}" PROPERTIES OBJECT_DEPENDS "${ARGN}")
  endif()
  target_sources(${target} PRIVATE "${path}")
endfunction()

# The project version as four numbers, a missing one 0 (1.6.1.6 -> 1;6;1;6).
function(_lumora_version_parts out_var)
  set(parts ${PROJECT_VERSION_MAJOR} ${PROJECT_VERSION_MINOR} ${PROJECT_VERSION_PATCH} ${PROJECT_VERSION_TWEAK})
  list(TRANSFORM parts REPLACE "^$" "0")
  set(${out_var} ${parts} PARENT_SCOPE)
endfunction()

# A slot's content: the file's bytes as hexadecimal text and their count, which
# must fit the slot's <size>.
function(_lumora_slot_bytes file size what hex_var length_var)
  file(READ "${file}" hex HEX)
  string(LENGTH "${hex}" hex_length)
  math(EXPR length "${hex_length} / 2")
  if(length GREATER size)
    message(FATAL_ERROR "${what} is ${length} bytes, at most ${size} fit")
  endif()
  set(${hex_var} "${hex}" PARENT_SCOPE)
  set(${length_var} ${length} PARENT_SCOPE)
endfunction()

# Each backend's file defines _lumora_embed_file, lumora_embed_version and the
# slot writer _lumora_embed_slot: assembly for ELF programs, resource scripts for
# Windows programs (the system's own resources).
if(LUMORA_BACKEND STREQUAL "win32")
  include(${CMAKE_CURRENT_LIST_DIR}/LumoraResourcesRc.cmake)
else()
  include(${CMAKE_CURRENT_LIST_DIR}/LumoraResourcesAsm.cmake)
endif()

function(lumora_embed_resources target)
  cmake_parse_arguments(R "" "TYPE;ID;FILE" "" ${ARGN})
  if(NOT R_TYPE OR R_ID STREQUAL "" OR NOT R_FILE)
    message(FATAL_ERROR "usage: lumora_embed_resources(<exe> TYPE <type> ID <id> FILE <path>)")
  endif()
  # Relative to the calling folder; the file may also be the output of a build rule.
  get_filename_component(file "${R_FILE}" ABSOLUTE)
  _lumora_embed_file(${target} ${R_TYPE} ${R_ID} "${file}")
endfunction()

# The channel sits in a fixed slot of 260 bytes (tools/set-channel rewrites it).
function(lumora_embed_channel target)
  cmake_parse_arguments(R "" "TEXT" "" ${ARGN})
  set(text_file "${CMAKE_CURRENT_BINARY_DIR}/lumora_res/${target}_channel.txt")
  file(WRITE "${text_file}" "${R_TEXT}")
  _lumora_embed_slot(${target} CHANNEL 138 "${LUMORA_CHANNEL_MARKER}" ${LUMORA_RESOURCE_MAX_CHANNEL}
    "${text_file}" "lumora_embed_channel: '${R_TEXT}'")
endfunction()

# The pinned publisher certificate (PEM) that downloaded setups must be signed by,
# in a fixed slot (tools/set-publisher rewrites it). Default: LUMORA_PUBLISHER_CERT.
function(lumora_embed_publisher target)
  cmake_parse_arguments(R "" "FILE" "" ${ARGN})
  if(NOT R_FILE)
    set(R_FILE "${LUMORA_PUBLISHER_CERT}")
  endif()
  get_filename_component(file "${R_FILE}" ABSOLUTE)
  file(READ "${file}" pem)
  if(NOT pem MATCHES "-----BEGIN CERTIFICATE-----")
    message(FATAL_ERROR "lumora_embed_publisher: ${file} holds no PEM certificate")
  endif()
  _lumora_embed_slot(${target} PUBLISHER 139 "${LUMORA_PUBLISHER_MARKER}" ${LUMORA_RESOURCE_MAX_PUBLISHER}
    "${file}" "lumora_embed_publisher: ${file}")
endfunction()
