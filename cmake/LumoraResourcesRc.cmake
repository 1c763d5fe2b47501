# The resource functions of cmake/LumoraResources.cmake for Windows: each call
# writes a small resource script that the resource compiler links into the
# executable, found at run time through FindResourceW (platform/win/embedded_resources.cpp):
#   lumora_embed_resources  -> <id> <TYPE> "<file>"
#   lumora_embed_channel    -> 138 CHANNEL: the marker, the 32-bit length and the
#                              260-byte slot that tools/set-channel rewrites in the .exe
#   lumora_embed_publisher  -> 139 PUBLISHER: the same kind of slot, 8192 bytes
#   lumora_embed_version    -> VERSIONINFO with the project version, and the manifest
#                              (platform/win/program.manifest: display awareness)
enable_language(RC)

# A path inside a resource script's double quotes.
function(_lumora_rc_quote path out_var)
  string(REPLACE "\\" "\\\\" quoted "${path}")
  string(REPLACE "\"" "\"\"" quoted "${quoted}")
  set(${out_var} "${quoted}" PARENT_SCOPE)
endfunction()

# One file's bytes as resource <type> <id>.
function(_lumora_embed_file target R_TYPE R_ID file)
  _lumora_rc_quote("${file}" quoted)
  string(TOUPPER "${R_TYPE}" type)
  _lumora_add_resource_source(${target} ${R_TYPE} ${R_ID} rc "${R_ID} ${type} \"${quoted}\"\n" "${file}")
endfunction()

# A rewritable slot as raw data: the marker (a string without terminator), the
# length as a 32-bit number ("L") and <size> bytes as 16-bit little-endian words, of
# which the file's bytes fill the first <length>. Tools find the slot by its marker.
function(_lumora_embed_slot target type id marker size file what)
  _lumora_slot_bytes("${file}" ${size} "${what}" hex length)
  math(EXPR padding "(${size} - ${length}) * 2")
  string(REPEAT "0" ${padding} zeros)
  string(APPEND hex "${zeros}")
  string(REGEX REPLACE "(..)(..)" "0x\\2\\1," words "${hex}")
  string(REGEX REPLACE ",$" "" words "${words}")
  _lumora_add_resource_source(${target} ${type} ${id} rc "${id} ${type}
BEGIN
  \"${marker}\", ${length}L,
  ${words}
END
" "${file}")
endfunction()

function(lumora_embed_version target)
  _lumora_version_parts(parts)
  list(JOIN parts "," numbers)
  list(JOIN parts "." dotted)
  set(manifest_file "${PROJECT_SOURCE_DIR}/platform/win/program.manifest")
  _lumora_rc_quote("${manifest_file}" manifest)
  _lumora_add_resource_source(${target} VERSION 1 rc "#include <winver.h>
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
" "${manifest_file}")
endfunction()
