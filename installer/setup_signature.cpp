/*
 * Checks the downloaded setup file's signature against the publisher text embedded in this
 * executable, logs the verdict with its detail, and deletes a rejected file before answering.
 */
#include "installer/setup_signature.h"

#include <cstdio>
#include <string_view>

#include "platform/diagnostics_log.h"
#include "platform/embedded_resources.h"
#include "platform/signature_check.h"
#include "platform/utf.h"

bool AcceptSetupSignature(const std::u16string& path) {
  // Stays empty when the embedded resource is missing; the check is then still asked with that
  // empty publisher.
  std::string_view publisher;
  if (auto bytes = platform::FindEmbeddedResource(platform::kPublisherResourceType,
                                                  platform::kPublisherResourceId)) {
    publisher = std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  }
  const std::string file = platform::Utf16ToUtf8(path);
  const platform::SignatureCheck check = platform::CheckProgramSignature(file, publisher);
  platform::LogDiagnostic("setup signature: ", check.trusted() ? "accepted, " : "rejected, ",
                          check.detail);
  if (!check.trusted()) std::remove(file.c_str());
  return check.trusted();
}
