# The resource functions for ELF programs (cmake/LumoraResources.cmake says what they do):
# each call writes a small assembly file that pulls the bytes in with .incbin and adds one
# entry to the section "lumora_resources", read by platform/posix/embedded_resources.cpp.
enable_language(ASM)

# The table entry: type name, id, data, size, and a pointer to a 32-bit length that overrides
# the size (used by the rewritable channel slot; 0 otherwise).
function(_lumora_resource_entry type id length_label out_var)
  set(${out_var} "
  .section .rodata.lumora_res_names,\"a\"
.Ltype:
  .asciz \"${type}\"
  .section lumora_resources,\"aw\"
  .balign 8
  .quad .Ltype, ${id}, .Ldata, .Lend - .Ldata, ${length_label}
  .section .note.GNU-stack,\"\",%progbits
" PARENT_SCOPE)
endfunction()

# One file's bytes as resource <type> <id>.
function(_lumora_embed_file target R_TYPE R_ID file)
  string(REPLACE "\\" "\\\\" quoted "${file}")
  string(REPLACE "\"" "\\\"" quoted "${quoted}")
  string(TOUPPER "${R_TYPE}" type)
  _lumora_resource_entry(${type} ${R_ID} 0 entry)
  _lumora_add_resource_source(${target} ${R_TYPE} ${R_ID} S "  .section .rodata.lumora_res_data,\"a\"
  .balign 16
.Ldata:
  .incbin \"${quoted}\"
.Lend:
${entry}" "${file}")
endfunction()

# A rewritable slot: marker, 32-bit little-endian length, <size> bytes of which the
# file's bytes fill the first <length>. Tools find the slot by its marker and rewrite
# it in a built program.
function(_lumora_embed_slot target type id marker size file what)
  # The 32-bit length follows the marker and must stay aligned.
  string(LENGTH "${marker}" marker_length)
  math(EXPR misaligned "${marker_length} % 4")
  if(misaligned)
    message(FATAL_ERROR "lumora resources: the marker '${marker}' must be a multiple of 4 bytes long")
  endif()
  _lumora_slot_bytes("${file}" ${size} "${what}" hex length)
  string(REGEX REPLACE "(..)" "0x\\1," bytes "${hex}")
  math(EXPR padding "${size} - ${length}")
  _lumora_resource_entry(${type} ${id} .Llength entry)
  set(byte_line "")
  if(length GREATER 0)
    set(byte_line "  .byte ${bytes}")
    string(REGEX REPLACE ",$" "" byte_line "${byte_line}")
  endif()
  string(TOLOWER "${type}" section)
  _lumora_add_resource_source(${target} ${type} ${id} S "  .section .rodata.lumora_${section},\"a\"
  .balign 16
  .ascii \"${marker}\"
.Llength:
  .long ${length}
.Ldata:
${byte_line}
  .fill ${padding}, 1, 0
.Lend:
${entry}" "${file}")
endfunction()

# The file version: four 16-bit numbers from the project version (1.6.1.6 -> 1, 6, 1, 6).
function(lumora_embed_version target)
  _lumora_version_parts(parts)
  list(JOIN parts ", " words)
  _lumora_resource_entry(VERSION 1 0 entry)
  _lumora_add_resource_source(${target} VERSION 1 S "  .section .rodata.lumora_res_data,\"a\"
  .balign 16
.Ldata:
  .short ${words}
.Lend:
${entry}")
endfunction()
