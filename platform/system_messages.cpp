/*
 * Turns a platform result code into English text. An exact match in a fixed table comes first.
 * Then HTTP statuses carried as 0x8019xxxx get a generic sentence. Otherwise the text is whatever
 * the system itself has for the number.
 */
#include "platform/system_messages.h"

#include "platform/system_error_text.h"

namespace platform {

namespace {

// One table row: a code's 32-bit pattern and its text.
struct Message {
  uint32_t code;
  const char* text;
};

// The codes this layer returns that are not errno values.
constexpr Message kMessages[] = {
    {0x80004001u, "Not implemented."},
    {0x80004002u, "No such interface supported."},
    {0x80004004u, "Operation aborted."},
    {0x80004005u, "Unspecified error."},
    {0x8007000Eu, "Not enough memory resources are available to complete this operation."},
    {0x80070005u, "Access is denied."},
    {0x80070002u, "The system cannot find the file specified."},
    {0x80070003u, "The system cannot find the path specified."},
    {0x80070057u, "The parameter is incorrect."},
    {0x80070070u, "There is not enough space on the disk."},
    {0x80070013u, "The disk is write-protected."},
    {0x8007001Du, "The file could not be written."},
    {0x800700DFu, "The file size exceeds the limit allowed and cannot be saved."},
    {0x80010109u, "Retry the operation."},
    {0x800C0002u, "The address is not valid."},
    {0x800C0003u, "No Internet session has been established."},
    {0x800C0004u, "The server refused the connection or cannot be reached."},
    {0x800C0005u, "The server's name could not be found."},
    {0x800C0006u, "The system cannot locate the object specified."},
    {0x800C0007u, "The server closed the connection without sending the file."},
    {0x800C0008u, "The download failed."},
    {0x800C0009u, "Authentication is required to access this resource."},
    {0x800C000Bu, "The server stopped sending (time-out)."},
    {0x800C000Cu, "The server returned an invalid or unrecognized response."},
    {0x800C000Du, "The address uses an unsupported protocol."},
    {0x800C000Eu, "A secure connection to the server could not be made."},
    {0x800C0014u, "The server redirected too often."},
    {0x800C0019u, "The server's security certificate is not valid."},
    {0x800C001Du, "The connection broke before the whole file arrived."},
    {0x80190194u, "The file was not found on the server (HTTP 404)."},
    {0x801901F4u, "The server had an internal error (HTTP 500)."},
    {1016u, "An I/O operation initiated by the registry failed unrecoverably."},
};

}  // namespace

std::string SystemMessageText(int32_t code) {
  // Negative codes are compared as their unsigned bit pattern, so -2147467259 matches 0x80004005.
  uint32_t bits = static_cast<uint32_t>(code);
  // The table is searched first, so 404 and 500 keep their own wording ahead of the generic HTTP
  // form below.
  for (const Message& m : kMessages) {
    if (m.code == bits) return m.text;
  }
  // Other HTTP error answers (0x80190000 + status).
  if ((bits & 0xFFFF0000u) == 0x80190000u && (bits & 0xFFFFu) >= 100 && (bits & 0xFFFFu) < 1000) {
    return "The server answered with an error (HTTP " + std::to_string(bits & 0xFFFFu) + ").";
  }
  // Every remaining code, negative or not, goes to the system text, which may be empty.
  return SystemErrorText(code);
}

}  // namespace platform
