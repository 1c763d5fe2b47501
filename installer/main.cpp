// The installer's entry: the command line into CommandLineArgs, then the UI
// thread on the process's main thread until its loop ends.

#include <string>
#include <vector>

#include "installer/command_line_args.h"
#include "installer/main_thread.h"
#include "installer/product_names.h"
#include "platform/diagnostics_log.h"
#include "platform/environment.h"
#include "platform/display/message_box.h"
#include "platform/utf.h"

namespace {

// An argument whose text would change on its way to the install folder is
// refused in words the user can act on, never silently altered.
void ExplainRefusedArgument(const std::string& argument) {
  const std::string shown = EscapeInvalidUtf8(argument);
  platform::LogDiagnostic("start refused: argument is not valid UTF-8: ", shown);
  const std::string name = platform::Utf16ToUtf8(kProductDisplayName);
  platform::MessageBox(0,
                       "安装参数“" + shown +
                           "”含有无法识别的文字（不是有效的 UTF-8），安装程序不能使用它。"
                           "请改用只含有效文字的文件夹名称后重新运行。",
                       name + "安装提示", platform::kMbOk | platform::kMbIconError);
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments = platform::ProgramArguments(argc, argv);
  CommandLineArgs& args = CommandLineArgs::Instance();
  std::string refused;
  if (!args.SetArguments(arguments, &refused)) {
    ExplainRefusedArgument(refused);
    return 1;
  }
  platform::LogDiagnostic("start command line=", platform::Utf16ToUtf8(args.raw_text()));
  {
    MainThread thread;
    thread.RunOnCurrentThreadWithLoop(nbase::MessageLoop::kUIMessageLoop);
  }
  platform::LogDiagnostic("exit 0");
  return 0;
}
