#include "platform/win/process_owner.h"

#include <vector>

namespace platform::win {

namespace {

// The user SID of the process's token, as bytes; empty when it cannot be read.
std::vector<BYTE> TokenUserOf(HANDLE process) {
  HANDLE token = nullptr;
  if (!OpenProcessToken(process, TOKEN_QUERY, &token)) return {};
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<BYTE> buffer(size);
  const bool read = size >= sizeof(TOKEN_USER) && GetTokenInformation(token, TokenUser, buffer.data(), size, &size);
  CloseHandle(token);
  if (!read) return {};
  const PSID sid = reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
  if (!IsValidSid(sid)) return {};
  const BYTE* bytes = static_cast<const BYTE*>(sid);
  return std::vector<BYTE>(bytes, bytes + GetLengthSid(sid));
}

}  // namespace

bool RunsAsCurrentUser(HANDLE process) {
  // Our own user does not change while we run.
  static const std::vector<BYTE> ours = TokenUserOf(GetCurrentProcess());
  if (ours.empty()) return false;
  const std::vector<BYTE> theirs = TokenUserOf(process);
  return !theirs.empty() && EqualSid(const_cast<BYTE*>(ours.data()), const_cast<BYTE*>(theirs.data()));
}

}  // namespace platform::win
