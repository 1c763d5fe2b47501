#include <cstdio>

#include "tools/skin/skin_command.h"
#include "ui/builder/attribute_check.h"

namespace skin_tool {
namespace {

int RunCheck(const std::vector<std::string>& args) {
  ui::MarkupDocument document;
  if (int code = LoadSingleArgument(args, document); code != kExitOk) return code;
  // Warnings only: a skin with them loads as it always did, so the exit code stays.
  for (const ui::AttributeWarning& warning : ui::CheckControlAttributes(document)) {
    std::fprintf(stderr, "lumora-skin: warning: %s\n", ui::DescribeAttributeWarning(warning).c_str());
  }
  std::printf("ok\n");
  return kExitOk;
}

const SkinCommandRegistration kCheck({"check", "check FILE|PACKAGE.zip:PATH",
                                      "parse a markup file; print \"ok\" or the error and where it happened; "
                                      "warn about control attributes not understood",
                                      &RunCheck});

}  // namespace
}  // namespace skin_tool
