// Stands in for a folder chooser program in the folder chooser's tests: writes
// its arguments (UTF-8, one a line) to the file named by
// $LUMORA_FAKE_CHOOSER_RECORD, waits $LUMORA_FAKE_CHOOSER_DELAY_MS, prints
// $LUMORA_FAKE_CHOOSER_ANSWER (UTF-8) and ends with $LUMORA_FAKE_CHOOSER_EXIT.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string Utf8(const wchar_t* text) {
  const int n = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string out(n > 0 ? static_cast<size_t>(n - 1) : 0, '\0');
  if (n > 1) ::WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
  return out;
}

}  // namespace

int main() {
  int argc = 0;
  wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
  if (const wchar_t* record = _wgetenv(L"LUMORA_FAKE_CHOOSER_RECORD")) {
    if (FILE* file = _wfopen(record, L"wb")) {
      for (int i = 1; i < argc; ++i) std::fprintf(file, "%s\n", Utf8(argv[i]).c_str());
      std::fclose(file);
    }
  }
  if (const wchar_t* delay = _wgetenv(L"LUMORA_FAKE_CHOOSER_DELAY_MS")) ::Sleep(static_cast<DWORD>(_wtoi(delay)));
  if (const wchar_t* answer = _wgetenv(L"LUMORA_FAKE_CHOOSER_ANSWER")) {
    std::fputs((Utf8(answer) + "\n").c_str(), stdout);
    std::fflush(stdout);
  }
  const wchar_t* code = _wgetenv(L"LUMORA_FAKE_CHOOSER_EXIT");
  return code ? _wtoi(code) : 0;
}
