// The display fixture's Windows side. The program runs under wine on an X
// server; input comes from xdotool, a program of the host started by its path,
// and the screen is read back through the screen DC, which shows what the server shows.
#include "platform/display/tests/win/input_connection.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/win/quoted_argument.h"
#include "platform/win/wide_text.h"

namespace platform::testing {
namespace {

// Where the host's tools are, as wine names the host's root.
constexpr wchar_t kHostBin[] = L"Z:\\usr\\bin\\";

bool HostProgramExists(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::wstring Number(unsigned long value, bool hex = false) {
  wchar_t text[32];
  std::swprintf(text, 32, hex ? L"0x%lx" : L"%lu", value);
  return text;
}

// A path of this program's view of the host's root (Z:\\usr\\bin\\x) as the host names it.
std::wstring HostPath(const std::wstring& path) {
  std::wstring host = path.rfind(L"Z:", 0) == 0 ? path.substr(2) : path;
  for (wchar_t& c : host) {
    if (c == L'\\') c = L'/';
  }
  return host;
}

HANDLE g_input_lock = nullptr;

}  // namespace

bool RunHostProgram(const std::wstring& program, const std::vector<std::wstring>& arguments) {
  // Wine starts a host program without a process object of its own: nothing to
  // wait on. The host's shell runs it and then leaves its exit status in a file,
  // which appears whole (renamed into place) once the program has ended.
  static int serial = 0;
  const std::wstring marker = L"/tmp/lumora-host-" + Number(::GetCurrentProcessId()) + L"-" +
                              Number(static_cast<unsigned long>(++serial));
  using win::QuotedArgument;
  std::wstring command = QuotedArgument(std::wstring(kHostBin) + L"sh") + L" -c " +
                         QuotedArgument(L"\"$@\"; echo $? > \"$0.part\"; mv \"$0.part\" \"$0\"") + L" " +
                         QuotedArgument(marker) + L" " + QuotedArgument(HostPath(program));
  for (const std::wstring& argument : arguments) command += L" " + QuotedArgument(argument);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                        &process)) {
    return false;
  }
  // The process information of a host program holds no handles of ours: it is
  // left alone (closing what it holds could close one of this program's handles).
  const std::wstring seen = L"Z:" + marker;
  for (int waited = 0; waited < 10000; waited += 2) {
    if (::GetFileAttributesW(seen.c_str()) != INVALID_FILE_ATTRIBUTES) {
      FILE* file = _wfopen(seen.c_str(), L"r");
      int status = 1;
      if (file) {
        if (std::fscanf(file, "%d", &status) != 1) status = 1;
        std::fclose(file);
      }
      ::DeleteFileW(seen.c_str());
      return status == 0;
    }
    ::Sleep(2);
  }
  return false;
}

int LockInputDevices() {
  const char* display = std::getenv("DISPLAY");
  if (!display) return -1;
  // Programs of this wine server take turns at the X server's pointer and keyboard.
  const std::wstring name = L"lumora-x11-input-" + win::Wide(display);
  g_input_lock = ::CreateMutexW(nullptr, FALSE, name.c_str());
  if (!g_input_lock) return -1;
  const DWORD waited = ::WaitForSingleObject(g_input_lock, INFINITE);
  return waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED ? 1 : -1;
}

void ReleaseInputLock(int lock) {
  if (lock < 0 || !g_input_lock) return;
  ::ReleaseMutex(g_input_lock);
  ::CloseHandle(g_input_lock);
  g_input_lock = nullptr;
}

DisplayTest::DisplayTest() = default;
DisplayTest::~DisplayTest() = default;

bool DisplayTest::ConnectInput() {
  input_ = std::make_unique<InputConnection>();
  input_->xdotool = std::wstring(kHostBin) + L"xdotool";
  return HostProgramExists(input_->xdotool);
}

void DisplayTest::DisconnectInput() {
  if (input_ && !input_->xdotool.empty()) {
    RunHostProgram(input_->xdotool, {L"mouseup", L"1", L"mouseup", L"2", L"mouseup", L"3"});
  }
  input_.reset();
}

bool DisplayTest::ServerViewable(WindowHandle window) {
  const HWND hwnd = reinterpret_cast<HWND>(NativeWindowHandle(window));
  return hwnd && ::IsWindowVisible(hwnd) && !::IsIconic(hwnd);
}

bool DisplayTest::Focus(WindowHandle window) {
  // Without a window manager the server gives the keyboard to the window under
  // the pointer: the pointer goes into the window, the program makes it the
  // active window with the focus.
  Rect rect;
  GetWindowRect(window, &rect);
  MovePointer(rect.left + rect.Width() / 2, rect.top + rect.Height() / 2);
  SetForegroundWindow(window);
  return PumpUntil([&] { return GetFocus() == window; });
}

Rect DisplayTest::ServerRect(WindowHandle window) {
  Rect rect;
  GetWindowRect(window, &rect);
  return rect;
}

Rect DisplayTest::ServerScreenRect(WindowHandle window) { return ServerRect(window); }

bool DisplayTest::ServerShowsMaximized(WindowHandle window) { return IsZoomed(window); }

void DisplayTest::MovePointer(int x, int y) {
  RunHostProgram(input_->xdotool, {L"mousemove", Number(static_cast<unsigned long>(x)), Number(static_cast<unsigned long>(y))});
}

void DisplayTest::Button(unsigned button, bool press) {
  RunHostProgram(input_->xdotool, {press ? L"mousedown" : L"mouseup", Number(button)});
}

void DisplayTest::Key(unsigned long keysym, bool press) {
  RunHostProgram(input_->xdotool, {press ? L"keydown" : L"keyup", Number(keysym, true)});
}

void DisplayTest::KeysAtOnce(const std::vector<std::pair<unsigned long, bool>>& keys) {
  std::vector<std::wstring> arguments;
  for (const auto& [keysym, press] : keys) {
    arguments.push_back(press ? L"keydown" : L"keyup");
    arguments.push_back(Number(keysym, true));
  }
  RunHostProgram(input_->xdotool, arguments);
}

void DisplayTest::Type(const std::u16string& text) {
  // The tool gives characters without a key of their own one for the moment.
  RunHostProgram(input_->xdotool, {L"type", L"--delay", L"15", L"--", std::wstring(text.begin(), text.end())});
  PumpFor(15);
}

uint32_t DisplayTest::ScreenPixel(int x, int y) {
  FlushDisplay();
  HDC screen = ::GetDC(nullptr);
  const COLORREF colour = ::GetPixel(screen, x, y);
  ::ReleaseDC(nullptr, screen);
  return (static_cast<uint32_t>(GetRValue(colour)) << 16) | (static_cast<uint32_t>(GetGValue(colour)) << 8) |
         GetBValue(colour);
}

void DisplayTest::SetDesktopColour(uint32_t rgb) {
  wchar_t colour[16];
  std::swprintf(colour, 16, L"#%06x", rgb & 0xFFFFFF);
  RunHostProgram(std::wstring(kHostBin) + L"xsetroot", {L"-solid", colour});
}

void DisplayTest::Screenshot(const Rect& rect, const char* name) {
  const char* dir = std::getenv("LUMORA_SCREENSHOT_DIR");
  if (!dir) return;
  wchar_t geometry[64];
  std::swprintf(geometry, 64, L"%dx%d+%d+%d", rect.Width(), rect.Height(), rect.left, rect.top);
  // The host's own path: the tool is a host program.
  const std::wstring path = win::Wide(std::string(dir) + "/" + name);
  EXPECT_TRUE(RunHostProgram(std::wstring(kHostBin) + L"import", {L"-window", L"root", L"-crop", geometry, path}));
}

}  // namespace platform::testing
