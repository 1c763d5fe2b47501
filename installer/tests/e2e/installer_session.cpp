/*
 * Runs the installer end to end on a virtual X display and steers it like a user. Each test gets
 * its own temporary folder, an Xvfb server, the Python test server and the installer as child
 * processes; SetUp, StartDisplay, StartServer and StartInstaller must run in that order, because
 * each one uses what the one before it set up (folder, display and layout, server.env entries).
 * Where controls sit on screen is worked out from a headless copy of the installer's skin, built
 * from the same embedded theme at the same density. That copy is kept in step with the installer's
 * log lines ("page", "customize bar", "startup window") and offset by the window's position.
 * Clicks and keys go in through XTest, and usage reports are read back from the server's request
 * log through kLogReader.
 */
#include "installer/tests/e2e/installer_session.h"

#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "installer/installer_config.h"
#include "platform/embedded_resources.h"
#include "ui/builder/skin_builder.h"
#include "ui/controls/button.h"
#include "ui/core/attribute_value.h"
#include "ui/core/box.h"
#include "ui/core/control.h"
#include "ui/core/headless_window.h"
#include "ui/markup/utf.h"
#include "ui/resources/global_resources.h"

// The process's environment, which Spawn copies as the base for every child it starts.
extern char** environ;

namespace installer_e2e {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Returns the whole file as bytes; a file that cannot be opened yields an empty string, so polling
// the log before the installer creates it just counts nothing.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The scripts the installer is told to run: the shebang comes first, and owner_all replaces the
// mode so the file can be executed.
void WriteScript(const fs::path& path, const std::string& text) {
  std::ofstream(path) << "#!/bin/sh\n" << text;
  fs::permissions(path, fs::perms::owner_all);
}

// Starts a program with the process's environment plus `env` (NAME=VALUE
// entries override), its output going to `output`; -1 when it cannot be started.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& output) {
  // Drops each inherited entry whose name `env` also sets, then appends `env`, so an inherited
  // name appears once; e.g. an inherited DISPLAY=:0 gives way to DISPLAY=:5 from `env`, while PATH
  // is kept.
  std::vector<std::string> entries;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    bool overridden = false;
    for (const std::string& o : env) overridden |= o.substr(0, o.find('=')) == name;
    if (!overridden) entries.push_back(entry);
  }
  entries.insert(entries.end(), env.begin(), env.end());
  // The pointers borrow from `argv` and `entries`, which outlive the spawn; the const_cast is only
  // for the POSIX signature.
  std::vector<char*> args, envp;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  for (const std::string& e : entries) envp.push_back(const_cast<char*>(e.c_str()));
  args.push_back(nullptr);
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Output is opened for appending and stderr is duplicated onto it, so both streams interleave in
  // one file without overwriting each other.
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  pid_t pid = -1;
  // posix_spawnp searches PATH for the program, so bare names such as "Xvfb" and "python3" work;
  // it returns an error number, not -1, which is why success is tested against 0.
  const int started = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return started == 0 ? pid : -1;
}

// Asks politely first: up to 100 polls of 20 ms (about 2 s) for the child to exit after SIGTERM,
// then SIGKILL and a blocking wait. Setting pid to -1 makes a second call, or a call after Running
// reaped the child, do nothing.
void Stop(pid_t& pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  for (int i = 0; i < 100 && waitpid(pid, nullptr, WNOHANG) == 0; ++i) SleepMs(20);
  if (waitpid(pid, nullptr, WNOHANG) == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  pid = -1;
}

// Runs `command` through the shell and returns all of its standard output; the exit status is
// ignored and a failed start gives an empty string.
std::string RunAndRead(const std::string& command) {
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return {};
  std::string out;
  char buffer[4096];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  pclose(pipe);
  return out;
}

// Wraps text in single quotes for sh, closing and reopening around each quote: it's becomes
// 'it'\''s'.
std::string Quote(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Reads the test server's request log: one line per usage report
// ("R<TAB>event id<TAB>data as sorted compact JSON", "INVALID" in place of the
// data when the record is not JSON) and per other request ("Q<TAB>source").
constexpr char kLogReader[] = R"PY(
import json, sys
for line in open(sys.argv[1], encoding="utf-8"):
    e = json.loads(line)
    if e["source"] != "writelog":
        print("Q\t" + e["source"]); continue
    r = e.get("record_json")
    if r is None:
        print("R\t?\tINVALID " + (e.get("record") or "").replace("\n", " ")); continue
    print("R\t" + r.get("eventId", "") + "\t" + json.dumps(r.get("data", {}), ensure_ascii=False, sort_keys=True, separators=(",", ":")))
)PY";

// The "size" of the skin's Window element, scaled as the window scales it.
ui::UiSize WindowSizeOf(const ui::SkinBuilder& builder) {
  // Reads the root element's size attribute as a pair; when it is missing the test fails but a
  // zero size is returned so the caller can go on.
  const auto size = builder.Document().GetRoot().FindAttribute(u"size");
  EXPECT_TRUE(size.has_value()) << "the skin gives its window no size";
  const ui::UiSize unscaled = size ? ui::ParsePair(*size) : ui::UiSize{};
  ui::GlobalResources& res = ui::GlobalResources::Instance();
  return {res.ScaleValue(unscaled.cx), res.ScaleValue(unscaled.cy)};
}

// The messages of the diagnostics log's lines ("DATE TIME PID/TID MESSAGE")
// that start with `prefix`, in order.
std::vector<std::string> LogMessages(const std::string& log, const std::string& prefix) {
  // Skips the first three space-separated fields, leaving `at` at the message; e.g. "D T 12/34
  // page installedpage" leaves "page installedpage". Lines with fewer than three spaces never
  // match.
  std::vector<std::string> messages;
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    size_t at = 0;
    for (int field = 0; field < 3 && at != std::string::npos; ++field) {
      at = line.find(' ', at);
      if (at != std::string::npos) ++at;
    }
    if (at != std::string::npos && line.compare(at, prefix.size(), prefix) == 0) messages.push_back(line.substr(at));
  }
  return messages;
}

}  // namespace

void InstallerSession::SetUp() {
  // The installer counts (and may end) every running copy of the product: each
  // test watches a product name of its own, so runs sharing a machine do not
  // see each other's.
  product_process_ = "lumora-e2e-" + std::to_string(getpid()) + ".exe";
  // The download folder lies in this test's folder only when its file system
  // has the room the installer asks for; otherwise the installer would move
  // on to the machine's own /var/tmp.
  std::error_code error;
  // The space check comes before dir_ is set, so a skipped test leaves dir_ empty, which TearDown
  // takes as nothing started.
  const fs::space_info space = fs::space(fs::temp_directory_path(), error);
  if (error || space.available < kMinDownloadFolderFreeBytes) {
    GTEST_SKIP() << "the temporary folder " << fs::temp_directory_path() << " has "
                 << (error ? 0 : space.available >> 20) << " MiB free; the installer needs 403.5 MiB "
                 << "(point TMPDIR at a roomier file system)";
  }
  // A random suffix keeps concurrent runs from sharing a folder.
  dir_ = fs::temp_directory_path() / ("lumora-e2e-" + std::to_string(std::random_device{}()));
  // XDG_CONFIG_HOME will point at config, so user-dirs.dirs there sends the desktop folder into
  // this test's folder too.
  for (const char* sub : {"config/lumora", "data", "run", "home", "desktop", "programs", "chosen"})
    fs::create_directories(dir_ / sub);
  // The XDG base directory rules require the runtime folder to be accessible to its owner only.
  fs::permissions(dir_ / "run", fs::perms::owner_all);
  std::ofstream(dir_ / "config" / "user-dirs.dirs") << "XDG_DESKTOP_DIR=\"" << (dir_ / "desktop").string() << "\"\n";
  log_path_ = dir_ / "installer.log";
  server_log_ = dir_ / "server.log";
  install_root_ = (dir_ / "programs").string();
  // open.sh appends each target the installer opens to opened.txt, which OpenedTargets reads back.
  WriteScript(dir_ / "open.sh", "echo \"$@\" >> '" + (dir_ / "opened.txt").string() + "'\n");
  // chooser.sh records how it was called and prints the chosen folder, which the installer reads
  // as the user's answer.
  WriteScript(dir_ / "chooser.sh", "echo \"$@\" >> '" + (dir_ / "chooser-args.txt").string() + "'\necho '" +
                                       (dir_ / "chosen").string() + "'\n");
}

// The installer is stopped first so its output is complete before it is searched for sanitizer
// findings; the display connection is closed before Xvfb is killed.
void InstallerSession::TearDown() {
  if (dir_.empty()) return;  // skipped before anything started
  Stop(installer_pid_);
  // A sanitizer build of the program reports its findings on its own output.
  for (const char* output : {"installer.out"}) {
    const std::string text = ReadFile(dir_ / output);
    EXPECT_EQ(text.find("Sanitizer"), std::string::npos) << text;
    EXPECT_EQ(text.find("runtime error:"), std::string::npos) << text;
  }
  Stop(server_pid_);
  if (display_) XCloseDisplay(display_);
  display_ = nullptr;
  Stop(xvfb_pid_);
  // Dropping the layout before resetting the global resources leaves the next test's BuildLayout a
  // fresh start; on failure the folder is kept for inspection.
  layout_.reset();
  ui::GlobalResources::Instance().Reset();
  if (!HasFailure())
    fs::remove_all(dir_);
  else
    std::fprintf(stderr, "kept %s\n", dir_.c_str());
}

// With -displayfd, Xvfb picks a free display number and writes it followed by a newline to the
// pipe. The parent closes its write end, so if Xvfb dies the read sees end of file and the number
// stays empty.
void InstallerSession::StartDisplay(int dpi) {
  dpi_ = dpi;
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  xvfb_pid_ = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                     "-noreset", "+extension", "RANDR"},
                    {}, (dir_ / "xvfb.out").string());
  close(fds[1]);
  ASSERT_GT(xvfb_pid_, 0);
  std::string number;
  char c;
  while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  ASSERT_FALSE(number.empty()) << "Xvfb did not start";
  display_name_ = ":" + number;
  // Xft.dpi in the display's resources is how the program learns the density under test.
  ASSERT_EQ(
      std::system(("echo 'Xft.dpi: " + std::to_string(dpi) + "' | DISPLAY=" + display_name_ + " xrdb -merge").c_str()),
      0);
  display_ = XOpenDisplay(display_name_.c_str());
  ASSERT_NE(display_, nullptr);
  int event_base, error_base, major, minor;
  // ClickAt and Key need XTest, so a display without it fails here rather than later.
  ASSERT_TRUE(XTestQueryExtension(display_, &event_base, &error_base, &major, &minor));
  // The layout depends on dpi_, so it is built only after the density is known.
  BuildLayout();
}

// Builds headless copies of the main window and the message box from the embedded theme at the
// test's density. Position queries use them, not the installer's own windows.
void InstallerSession::BuildLayout() {
  ui::GlobalResources& res = ui::GlobalResources::Instance();
  res.Reset();
  const auto bytes = platform::FindEmbeddedResource(platform::kThemeResourceType, platform::kThemeResourceId);
  ASSERT_TRUE(bytes);
  ASSERT_TRUE(res.OpenPackage(bytes->data(), bytes->size()));
  const int density = dpi_;
  res.SetDensitySource([density] { return density; });
  ui::SkinBuilder::InstallGlobalStyleLoader();
  // Density picks the theme: 96 gives default, 120 gives default-hdpi and 144 gives default-xhdpi.
  const char16_t* theme = dpi_ <= 100   ? u"themes\\default"
                          : dpi_ <= 131 ? u"themes\\default-hdpi"
                                        : u"themes\\default-xhdpi";
  res.Initialize(u"resources\\", nullptr, theme, u"lang\\zh_CN");
  scale_ = res.Dpi().Scale();
  layout_ = std::make_unique<ui::HeadlessWindow>();
  layout_->SetResourcePath(u"basic\\");
  ui::SkinBuilder builder;
  auto root = builder.Build(u"basic\\basic.xml", nullptr, layout_.get());
  ASSERT_TRUE(root);
  // The builder is reused for the message box, so each window's size is read right after its own
  // Build.
  client_size_ = WindowSizeOf(builder);
  layout_->AttachRoot(std::move(root));
  // The installer opens on the welcome page; FollowLog moves this copy on as the log reports new
  // pages.
  ShowPage("welcompage");

  msgbox_layout_ = std::make_unique<ui::HeadlessWindow>();
  msgbox_layout_->SetResourcePath(u"msgbox\\");
  auto box = builder.Build(u"msgbox\\msgbox.xml", nullptr, msgbox_layout_.get());
  ASSERT_TRUE(box);
  msgbox_size_ = WindowSizeOf(builder);
  msgbox_layout_->AttachRoot(std::move(box));
  // The box is arranged once here and again only when SetMsgBoxButtons changes its texts; the main
  // layout is arranged on each ScreenRect.
  msgbox_layout_->Arrange(msgbox_size_);
}

// The server writes server.env once it is ready. Its NAME=VALUE lines, collected here, become part
// of the installer's environment; lines without '=' are ignored.
void InstallerSession::StartServer(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {"python3", LUMORA_TEST_SERVER,  "--env-file", (dir_ / "server.env").string(),
                                   "--log",   server_log_.string()};
  argv.insert(argv.end(), args.begin(), args.end());
  // The Windows program runs the Windows stand-in setup.
  if (program_.under_wine()) argv.insert(argv.end(), {"--setup-program", LUMORA_STAND_IN_SETUP});
  server_pid_ = Spawn(argv, {}, (dir_ / "server.out").string());
  ASSERT_GT(server_pid_, 0);
  // Waits up to 15 s, polling every 20 ms, for the file to appear.
  const auto deadline = Clock::now() + std::chrono::seconds(15);
  while (!fs::exists(dir_ / "server.env") && Clock::now() < deadline) SleepMs(20);
  ASSERT_TRUE(fs::exists(dir_ / "server.env")) << "test server did not start";
  std::istringstream lines(ReadFile(dir_ / "server.env"));
  for (std::string line; std::getline(lines, line);)
    if (auto eq = line.find('='); eq != std::string::npos) server_env_[line.substr(0, eq)] = line.substr(eq + 1);
}

void InstallerSession::StartInstaller(const std::vector<std::string>& extra_env, const std::vector<std::string>& args) {
  std::vector<std::string> env = {
      "DISPLAY=" + display_name_,
      "HOME=" + (dir_ / "home").string(),
      "XDG_CONFIG_HOME=" + (dir_ / "config").string(),
      "XDG_DATA_HOME=" + (dir_ / "data").string(),
      "XDG_RUNTIME_DIR=" + (dir_ / "run").string(),
      "LUMORA_MACHINE_HIVE=" + (dir_ / "machine-registry.db").string(),
      "LUMORA_LOG=" + program_.ProgramPath(log_path_.string()),
      "LUMORA_PE_RUNNER=" + std::string(LUMORA_SETUP_RUNNER),
      "LUMORA_OPEN_COMMAND=" + (dir_ / "open.sh").string(),
      "LUMORA_FOLDER_CHOOSER=" + (dir_ / "chooser.sh").string(),
      "LUMORA_PRODUCT_PROCESS=" + product_process_,
  };
  // Order of the entries: fixed paths, then server entries, then the program's system entries,
  // then the caller's extras.
  for (const auto& [name, value] : server_env_) env.push_back(name + "=" + value);
  const std::vector<std::string> system_env = program_.Environment(dir_, dpi_);
  env.insert(env.end(), system_env.begin(), system_env.end());
  env.insert(env.end(), extra_env.begin(), extra_env.end());
  // The program-files folder of a root user is /opt: keep the test's install inside its folder.
  std::vector<std::string> program_args = {"installPath:" + program_.ProgramPath(install_root_ + "/zorv/lumora")};
  program_args.insert(program_args.end(), args.begin(), args.end());
  installer_pid_ = Spawn(program_.Command(program_args), env, (dir_ / "installer.out").string());
  ASSERT_GT(installer_pid_, 0);
  // The "startup window" line also holds the rectangle that every screen position is computed
  // from.
  ASSERT_TRUE(WaitForLog("startup window ")) << LogText();
  // Everything the installer writes stays in the test's own folder (or prefix).
  ASSERT_TRUE(WaitForLog(" setup path=" + program_.DownloadFolderPrefix(dir_))) << LogText();
  // Input before the first paint (which lays the window out) would find no
  // control under the pointer: wait until the start button is painted. The
  // root under the unpainted window is black. The window fades in over 250 ms.
  const platform::Rect button = ScreenRect("btn_startinstall");
  // Polls the pixel 3 px below the start button's top edge for up to 30 s; a black pixel, or one
  // that cannot be read, counts as unpainted. The extra 300 ms lets the 250 ms fade-in finish.
  const auto deadline = Clock::now() + std::chrono::seconds(30);
  while (ScreenPixel((button.left + button.right) / 2, button.top + 3) == 0 && Clock::now() < deadline) SleepMs(20);
  ASSERT_NE(ScreenPixel((button.left + button.right) / 2, button.top + 3), 0u) << "window not painted\n" << LogText();
  SleepMs(300);
}

// An ASSERT inside a helper only returns from that helper, so each later step checks
// HasFatalFailure and false is returned for the caller to assert on.
bool InstallerSession::ClickUntilPage(const std::vector<std::string>& server_args, const std::string& button,
                                      const std::string& page) {
  StartDisplay(96);
  if (!HasFatalFailure()) StartServer(server_args);
  if (!HasFatalFailure()) StartInstaller();
  if (HasFatalFailure()) return false;
  Click(button);
  return WaitForLog("page " + page, 30000);
}

// occurrence counts non-overlapping matches, so 2 waits for the second appearance of the text in
// the log.
bool InstallerSession::WaitForLog(const std::string& text, int timeout_ms, int occurrence) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  while (CountLog(text) < occurrence) {
    if (Clock::now() >= deadline) return false;
    SleepMs(20);
  }
  return true;
}

int InstallerSession::CountLog(const std::string& text) const {
  const std::string log = LogText();
  int count = 0;
  // The search resumes after each match: "aa" in "aaa" counts once.
  for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + text.size())) ++count;
  return count;
}

std::string InstallerSession::LogText() const { return ReadFile(log_path_); }

// Exactly one of the five pages is visible; the exit page also swaps the background image.
void InstallerSession::ShowPage(const std::string& page) {
  shown_page_ = page;
  for (const char* p : {"welcompage", "installpage", "ExitStartpage", "installedpage", "installfaildpage"})
    layout_->FindControl(ui::Utf8ToUtf16(p))->SetVisible(page == p);
  const bool exit_page = page == "ExitStartpage";
  layout_->FindControl(u"bkimage1")->SetVisible(exit_page);
  layout_->FindControl(u"bkimage2")->SetVisible(!exit_page);
}

void InstallerSession::FollowLog() {
  const std::string log = LogText();
  const std::vector<std::string> pages = LogMessages(log, "page ");
  // substr(5) strips "page "; the page is re-shown only when the latest one differs from the page
  // already shown.
  if (!pages.empty() && pages.back().substr(5) != shown_page_) ShowPage(pages.back().substr(5));
  const std::vector<std::string> bar = LogMessages(log, "customize bar ");
  // The bar counts as open only when the latest bar message is an opening one.
  SetVisible("customizebar", !bar.empty() && bar.back().starts_with("customize bar open"));
}

void InstallerSession::SetVisible(const std::string& name, bool visible) {
  layout_->FindControl(ui::Utf8ToUtf16(name))->SetVisible(visible);
}

// Sums every delta= value the bar has logged; if it logged delta=120 and then delta=-120, the
// window is back to its original height.
int InstallerSession::ExtraHeight() const {
  int height = 0;
  for (const std::string& message : LogMessages(LogText(), "customize bar ")) {
    const size_t at = message.find(" delta=");
    if (at != std::string::npos) height += std::atoi(message.c_str() + at + 7);
  }
  return height;
}

// Parses the first "startup window L,T,R,B" line; before that line is logged the rectangle stays
// zero.
platform::Rect InstallerSession::StartupWindowRect() const {
  const std::string log = LogText();
  const size_t at = log.find("startup window ");
  platform::Rect rect;
  if (at != std::string::npos)
    std::sscanf(log.c_str() + at, "startup window %d,%d,%d,%d", &rect.left, &rect.top, &rect.right, &rect.bottom);
  return rect;
}

// Assumes equal shadow on both sides: a 900 px wide window around an 860 px client area gives 20.
// A zero rectangle gives 0.
int InstallerSession::ShadowMargin() const {
  const platform::Rect rect = StartupWindowRect();
  return rect.right == 0 ? 0 : (rect.right - rect.left - client_size_.cx) / 2;
}

platform::Rect InstallerSession::ClientOrigin() {
  const platform::Rect rect = StartupWindowRect();
  const int margin = ShadowMargin();
  return {rect.left + margin, rect.top + margin, rect.right - margin, rect.bottom - margin};
}

// Brings the layout up to date with the log, arranges it at the client size plus the bar's extra
// height, and shifts the control into screen coordinates; an unknown name fails the test and
// yields an empty rectangle.
platform::Rect InstallerSession::ScreenRect(const std::string& name) {
  FollowLog();
  layout_->Arrange({client_size_.cx, client_size_.cy + ExtraHeight()});
  const ui::Control* control = layout_->FindControl(ui::Utf8ToUtf16(name));
  EXPECT_NE(control, nullptr) << name;
  if (!control) return {};
  const platform::Rect origin = ClientOrigin();
  ui::UiRect r = control->Pos();
  return {r.left + origin.left, r.top + origin.top, r.right + origin.left, r.bottom + origin.top};
}

// The rectangle grows downward only, matching how ExtraHeight is added to the layout height.
platform::Rect InstallerSession::WindowRect() {
  platform::Rect rect = StartupWindowRect();
  rect.bottom += ExtraHeight();
  return rect;
}

// XQueryTree lists the root's children bottom to top in stacking order; only viewable ones are
// kept.
std::vector<platform::Rect> InstallerSession::TopLevelWindows() {
  std::vector<platform::Rect> rects;
  ::Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count)) return rects;
  // A window listed may be gone when it is asked about (a box closing): that
  // is no error, the window is just not there any more.
  XSync(display_, False);
  XErrorHandler previous = XSetErrorHandler([](::Display*, XErrorEvent*) { return 0; });
  for (unsigned i = 0; i < count; ++i) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(display_, children[i], &a) || a.map_state != IsViewable) continue;
    rects.push_back({a.x, a.y, a.x + a.width, a.y + a.height});
  }
  XSync(display_, False);
  XSetErrorHandler(previous);
  if (children) XFree(children);
  return rects;
}

// Button texts change widths, so the box is re-arranged; a control that is not a Button is left
// alone.
void InstallerSession::SetMsgBoxButtons(const std::string& yes, const std::string& no) {
  for (const auto& [name, text] : {std::pair{"btn_yes", yes}, std::pair{"btn_no", no}})
    if (auto* button = dynamic_cast<ui::Button*>(msgbox_layout_->FindControl(ui::Utf8ToUtf16(name))))
      button->SetText(ui::Utf8ToUtf16(text));
  msgbox_layout_->Arrange(msgbox_size_);
}

// A shown box needs a "message box laid out" line beyond those already counted and a window of the
// box's width. boxes_laid_out_ is increased so the next wait needs the next box; a hidden box
// needs no such window.
bool InstallerSession::WaitForMsgBox(bool shown, int timeout_ms) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  const auto done = [&] {
    if (!shown) return MsgBoxButton("btn_no").right == 0;
    return CountLog("message box laid out") > boxes_laid_out_ && MsgBoxButton("btn_no").right != 0;
  };
  while (!done()) {
    if (Clock::now() >= deadline) return false;
    SleepMs(30);
  }
  if (shown) {
    ++boxes_laid_out_;
    SleepMs(300);  // its fade-in
  }
  return true;
}

// Takes the topmost window whose width is the box plus twice the main window's shadow margin. The
// box is as tall as its content, so the layout is aligned to that window's bottom right. If the
// content ends at 180 and the client area's bottom is at 600, dy is 420. Without a box the result
// is empty, and WaitForMsgBox reads its zero right edge.
platform::Rect InstallerSession::MsgBoxButton(const std::string& name) {
  const int margin = ShadowMargin();
  const std::vector<platform::Rect> windows = TopLevelWindows();
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
    if (it->right - it->left != msgbox_size_.cx + 2 * margin) continue;
    const ui::Control* button = msgbox_layout_->FindControl(ui::Utf8ToUtf16(name));
    if (!button || !button->GetParent()) return {};
    // The box is as tall as its content: the buttons' row ends its content,
    // above the row's bottom margin.
    const ui::Control* row = button->GetParent();
    const int content_bottom = row->Pos().bottom + row->GetMargin().bottom;
    const int client_right = it->right - margin, client_bottom = it->bottom - margin;
    const ui::UiRect b = button->Pos();
    const int dx = client_right - msgbox_size_.cx, dy = client_bottom - content_bottom;
    return {b.left + dx, b.top + dy, b.right + dx, b.bottom + dy};
  }
  return {};
}

// Screen -1 means the pointer's current screen. Each XSync flushes the event to the server before
// the pause, so the move, the press and the release reach the program as separate steps.
void InstallerSession::ClickAt(int x, int y) {
  XTestFakeMotionEvent(display_, -1, x, y, 0);
  XSync(display_, False);
  SleepMs(60);
  XTestFakeButtonEvent(display_, 1, True, 0);
  XSync(display_, False);
  SleepMs(30);
  XTestFakeButtonEvent(display_, 1, False, 0);
  XSync(display_, False);
  SleepMs(150);
}

void InstallerSession::Click(const std::string& control) {
  const platform::Rect r = ScreenRect(control);
  ClickAt((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// Modifiers are pressed in the given order and released in reverse, around a single press and
// release of the key.
void InstallerSession::Key(const std::string& keysym_name, const std::vector<std::string>& modifiers) {
  std::vector<KeyCode> held;
  for (const std::string& m : modifiers) held.push_back(XKeysymToKeycode(display_, XStringToKeysym(m.c_str())));
  const KeyCode code = XKeysymToKeycode(display_, XStringToKeysym(keysym_name.c_str()));
  for (KeyCode m : held) XTestFakeKeyEvent(display_, m, True, 0);
  XTestFakeKeyEvent(display_, code, True, 0);
  XTestFakeKeyEvent(display_, code, False, 0);
  for (auto it = held.rbegin(); it != held.rend(); ++it) XTestFakeKeyEvent(display_, *it, False, 0);
  XSync(display_, False);
  SleepMs(40);
}

// Lowercase letters and digits are their own keysym names; uppercase letters are sent as their
// keysym with Shift held.
void InstallerSession::Type(const std::string& ascii) {
  for (char c : ascii) {
    if (c == '\n')
      Key("Return");
    else if (c == ' ')
      Key("space");
    else if (c == '"')
      Key("quotedbl", {"Shift_L"});
    else if (c == '\\')
      Key("backslash");
    else if (c >= 'A' && c <= 'Z')
      Key(std::string(1, c), {"Shift_L"});
    else
      Key(std::string(1, c));
  }
}

// Masks the pixel to 24-bit RGB. A failed read also gives 0, so callers cannot tell it from black.
uint32_t InstallerSession::ScreenPixel(int x, int y) {
  XImage* image = XGetImage(display_, DefaultRootWindow(display_), x, y, 1, 1, AllPlanes, ZPixmap);
  if (!image) return 0;
  const uint32_t pixel = static_cast<uint32_t>(XGetPixel(image, 0, 0)) & 0xFFFFFF;
  XDestroyImage(image);
  return pixel;
}

// Does nothing unless LUMORA_SCREENSHOT_DIR is set and non-empty. ImageMagick's import crops the
// root window to the installer's WxH+X+Y rectangle.
void InstallerSession::Screenshot(const std::string& name) {
  const char* out = std::getenv("LUMORA_SCREENSHOT_DIR");
  if (!out || !*out) return;
  fs::create_directories(out);
  const platform::Rect r = WindowRect();
  const std::string geometry = std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top) + "+" +
                               std::to_string(r.left) + "+" + std::to_string(r.top);
  const std::string path = (fs::path(out) / (name + ".png")).string();
  std::system(
      ("DISPLAY=" + display_name_ + " import -silent -window root -crop " + geometry + " +repage " + Quote(path))
          .c_str());
}

// Reaps the child at most once: its status is kept for WaitExit and the pid is cleared, so
// TearDown's Stop skips it.
bool InstallerSession::Running() {
  if (installer_pid_ <= 0) return false;
  int status = 0;
  if (waitpid(installer_pid_, &status, WNOHANG) == installer_pid_) {
    installer_status_ = status;
    installer_pid_ = -1;
    return false;
  }
  return true;
}

// Returns -1 both on timeout, with the installer still running, and when the process ended by a
// signal rather than by exiting.
int InstallerSession::WaitExit(int timeout_ms) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  while (Running()) {
    if (Clock::now() >= deadline) return -1;
    SleepMs(20);
  }
  return WIFEXITED(installer_status_) ? WEXITSTATUS(installer_status_) : -1;
}

// Keeps only the "R" lines. E.g. "R<TAB>OnClick<TAB>{...}" gives event id OnClick and the JSON as
// data; data starting with INVALID marks a record that was not JSON.
std::vector<Report> InstallerSession::Reports() const {
  std::vector<Report> reports;
  if (!fs::exists(server_log_)) return reports;
  std::istringstream lines(RunAndRead("python3 -c " + Quote(kLogReader) + " " + Quote(server_log_.string())));
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("R\t", 0) != 0) continue;
    const size_t tab = line.find('\t', 2);
    Report r{line.substr(2, tab - 2), line.substr(tab + 1)};
    r.valid = r.data.rfind("INVALID", 0) != 0;
    reports.push_back(r);
  }
  return reports;
}

// Polls every 50 ms for up to 30 s until at least `count` reports carry `event_id`.
bool InstallerSession::WaitForReport(const std::string& event_id, size_t count) {
  const auto deadline = Clock::now() + std::chrono::seconds(30);
  for (;;) {
    size_t seen = 0;
    for (const std::string& id : ReportIds()) seen += id == event_id;
    if (seen >= count) return true;
    if (Clock::now() >= deadline) return false;
    SleepMs(50);
  }
}

std::vector<std::string> InstallerSession::ReportIds() const {
  std::vector<std::string> ids;
  for (const Report& r : Reports()) ids.push_back(r.event_id);
  return ids;
}

// Counts "Q" lines whose source equals `source` exactly.
int InstallerSession::RequestCount(const std::string& source) const {
  if (!fs::exists(server_log_)) return 0;
  const std::string out = RunAndRead("python3 -c " + Quote(kLogReader) + " " + Quote(server_log_.string()));
  int count = 0;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) count += line == "Q\t" + source;
  return count;
}

// Points the registry tool at this test's config folder and machine hive, queries the AppInfo key,
// and hands the command to program_.RegistryQuery. Errors are discarded and trailing CR/LF are
// trimmed.
std::string InstallerSession::RegistryValue(const std::string& name) const {
  std::string out = RunAndRead(program_.RegistryQuery(
      dir_, name,
      "XDG_CONFIG_HOME=" + Quote((dir_ / "config").string()) + " LUMORA_MACHINE_HIVE=" +
          Quote((dir_ / "machine-registry.db").string()) + " " + Quote(LUMORA_REG_TOOL) +
          " query 'HKCU\\Software\\zorv\\lumora\\AppInfo' " + Quote(name) + " 2>/dev/null"));
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

// One line per target opened, each holding that call's arguments; empty when nothing was opened.
std::string InstallerSession::OpenedTargets() const { return ReadFile(dir_ / "opened.txt"); }

}  // namespace installer_e2e
