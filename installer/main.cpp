// The installer's entry: the command line into CommandLineArgs, then the UI
// thread on the process's main thread until its loop ends.

#include <string>
#include <vector>

#include "installer/command_line_args.h"
#include "installer/main_thread.h"
#include "platform/diagnostics_log.h"
#include "platform/utf.h"

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  CommandLineArgs& args = CommandLineArgs::Instance();
  args.set_raw_text(JoinArguments(arguments));
  args.Parse(args.raw_text());
  platform::LogDiagnostic("start command line=", platform::Utf16ToUtf8(args.raw_text()));
  {
    MainThread thread;
    thread.RunOnCurrentThreadWithLoop(nbase::MessageLoop::kUIMessageLoop);
  }
  platform::LogDiagnostic("exit 0");
  return 0;
}
