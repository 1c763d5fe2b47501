/*
 * Describes the machine for reports: its native processor width and the kernel's own version
 * number.
 */
#include "platform/system_info.h"

#include <windows.h>

namespace platform {

// GetNativeSystemInfo reports the machine rather than the process, so a 32-bit build on a 64-bit
// system still says "64bit". Only AMD64 and IA64 count as 64-bit.
std::string BitnessWord() {
  SYSTEM_INFO info;
  GetNativeSystemInfo(&info);
  return info.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_AMD64 ||
                 info.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_IA64
             ? "64bit"
             : "32bit";
}

std::string OperatingSystemDescription() {
  // GetVersionEx answers what the manifest declares; the kernel's own call tells the truth.
  using RtlGetVersionCall = LONG(WINAPI*)(OSVERSIONINFOW*);
  OSVERSIONINFOW version{};
  version.dwOSVersionInfoSize = sizeof(version);
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  auto call = ntdll != nullptr ? reinterpret_cast<RtlGetVersionCall>(
                                     reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")))
                               : nullptr;
  // Without RtlGetVersion, or when it fails, the text is just "Windows"; otherwise major 10, minor
  // 0 and build 19045 give "Windows 10.0.19045".
  if (call == nullptr || call(&version) != 0) return "Windows";
  return "Windows " + std::to_string(version.dwMajorVersion) + "." +
         std::to_string(version.dwMinorVersion) + "." + std::to_string(version.dwBuildNumber);
}

}  // namespace platform
