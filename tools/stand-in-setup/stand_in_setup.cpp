// The Windows stand-in for the product's setup, built with the cross compiler
// and served by the test server (signed, padded to a setup's size). It behaves
// as a silent setup does:
//   stand-in-setup.exe /S /D=FOLDER   (FOLDER runs to the end of the command line)
// - appends one line per argument, "[argument]", to $LUMORA_TEST_SETUP_LOG: the
//   program path, "/S" and "/D=FOLDER" (as the setup reads them);
// - exits with the code for this run: $LUMORA_TEST_SETUP_EXIT is a comma list,
//   run n (counted by the "[/S]" lines already in the log) takes item n, the
//   last item repeats; without it, the code baked into kExitSlot;
// - on exit code 0 creates FOLDER with lumora.exe in it: a copy of this program,
//   which, started under that name, is the stand-in product and appends
//   "lumora started ARGS" to $LUMORA_TEST_PRODUCT_LOG.
#include <windows.h>

#include <shellapi.h>
#include <shlobj.h>

#include <cstdlib>
#include <string>

namespace {

// The test server writes the default exit code here (ten decimal digits of the
// unsigned 32-bit code) before signing; volatile so the text stays in the file.
volatile const char kExitSlot[] = "#!lumora-setup-exit=0000000000\n";

std::wstring Environment(const wchar_t* name) {
  wchar_t value[32768];
  const DWORD length = GetEnvironmentVariableW(name, value, 32768);
  return length > 0 && length < 32768 ? std::wstring(value, length) : std::wstring();
}

std::string Utf8(const std::wstring& text) {
  if (text.empty()) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                       nullptr, nullptr);
  std::string out(size, '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
  return out;
}

std::string ReadFile(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {};
  std::string text;
  char buffer[4096];
  DWORD read = 0;
  while (::ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0) text.append(buffer, read);
  CloseHandle(file);
  return text;
}

void AppendToFile(const std::wstring& path, const std::string& text) {
  if (path.empty()) return;
  HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                            0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(file);
}

unsigned long BakedExitCode() {
  std::string slot;
  for (size_t i = 0; kExitSlot[i] != '\0'; ++i) slot += kExitSlot[i];
  return std::strtoul(slot.c_str() + slot.find('=') + 1, nullptr, 10);
}

// Item `run` of the comma list (the last one repeats).
unsigned long ExitCodeForRun(const std::wstring& list, size_t run) {
  size_t start = 0;
  for (size_t i = 0; i < run; ++i) {
    const size_t comma = list.find(L',', start);
    if (comma == std::wstring::npos) break;
    start = comma + 1;
  }
  return std::wcstoul(list.c_str() + start, nullptr, 0);
}

size_t RunsLogged(const std::string& log) {
  size_t runs = 0;
  for (size_t at = log.find("[/S]\n"); at != std::string::npos; at = log.find("[/S]\n", at + 1)) {
    if (at == 0 || log[at - 1] == '\n') ++runs;
  }
  return runs;
}

std::wstring BaseName(const std::wstring& path) {
  const size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

int RunAsProduct(const std::wstring& command_line) {
  AppendToFile(Environment(L"LUMORA_TEST_PRODUCT_LOG"), "lumora started " + Utf8(command_line) + "\n");
  return 0;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  const std::wstring command_line = GetCommandLineW();
  int count = 0;
  wchar_t** arguments = CommandLineToArgvW(command_line.c_str(), &count);
  if (arguments == nullptr || count < 1) return 5;
  const std::wstring program = arguments[0];
  LocalFree(arguments);
  if (_wcsicmp(BaseName(program).c_str(), L"lumora.exe") == 0) {
    const size_t space = command_line.find(L' ', command_line[0] == L'"' ? command_line.find(L'"', 1) : 0);
    return RunAsProduct(space == std::wstring::npos ? std::wstring() : command_line.substr(space + 1));
  }

  // A setup reads the folder unquoted, from "/D=" to the end of its command line.
  const size_t folder_at = command_line.find(L" /D=");
  const std::wstring folder = folder_at == std::wstring::npos ? std::wstring() : command_line.substr(folder_at + 4);
  const std::wstring log_path = Environment(L"LUMORA_TEST_SETUP_LOG");
  const size_t run = RunsLogged(ReadFile(log_path));
  AppendToFile(log_path, "[" + Utf8(program) + "]\n[/S]\n[/D=" + Utf8(folder) + "]\n");

  const std::wstring codes = Environment(L"LUMORA_TEST_SETUP_EXIT");
  const unsigned long code = codes.empty() ? BakedExitCode() : ExitCodeForRun(codes, run);
  if (code != 0) return static_cast<int>(code);
  if (folder.empty()) return 3;
  const int made = SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
  if (made != ERROR_SUCCESS && made != ERROR_ALREADY_EXISTS) return 4;
  wchar_t self[MAX_PATH * 4];
  const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH * 4);
  if (length == 0 || length >= MAX_PATH * 4) return 6;
  return CopyFileW(self, (folder + L"\\lumora.exe").c_str(), FALSE) ? 0 : 7;
}
