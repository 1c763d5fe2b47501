/*
 * Finds the attributes of a skin's control elements that their controls do not understand, by
 * applying each element's attributes to a throwaway control, and words each finding as one UTF-8
 * line. CheckControlAttributes walks everything below the root with one headless window shared by
 * all the controls, and DescribeAttributeWarning formats what the walk returns.
 */
#include "ui/builder/attribute_check.h"

#include "ui/builder/skin_builder.h"
#include "ui/core/control.h"
#include "ui/core/headless_window.h"
#include "ui/markup/utf.h"

namespace ui {
namespace {

void CheckSubtree(MarkupNode node, HeadlessWindow& window, std::vector<AttributeWarning>* warnings) {
  for (; node.IsValid(); node = node.NextSibling()) {
    if (std::unique_ptr<Control> control = SkinBuilder::CreateBuiltIn(node.Name())) {
      control->SetElementName(node.Name());
      control->SetWindow(&window);
      // Created before the attributes are set, so the issues those calls report are gathered for
      // this element alone.
      AttributeIssueCollector collector;
      for (size_t i = 0; i < node.AttributeCount(); ++i) {
        control->SetAttribute(node.AttributeName(i), node.AttributeValue(i));
      }
      for (const AttributeIssue& issue : collector.issues()) {
        warnings->push_back({std::u16string(node.Name()), issue});
      }
    }
    // Runs for every element, whether or not it made a control, so control elements nested inside
    // resource, event or unknown elements are still checked.
    CheckSubtree(node.FirstChild(), window, warnings);
  }
}

}  // namespace

std::vector<AttributeWarning> CheckControlAttributes(const MarkupDocument& document) {
  std::vector<AttributeWarning> warnings;
  HeadlessWindow window;
  MarkupNode root = document.GetRoot();
  if (root.IsValid()) CheckSubtree(root.FirstChild(), window, &warnings);
  return warnings;
}

std::string DescribeAttributeWarning(const AttributeWarning& warning) {
  const std::string element = Utf16ToUtf8(warning.element);
  const std::string name = Utf16ToUtf8(warning.issue.name);
  if (warning.issue.kind == AttributeIssue::Kind::kUnknownName) {
    return "unknown attribute \"" + name + "\" on <" + element + ">";
  }
  return "attribute " + name + "=\"" + Utf16ToUtf8(warning.issue.value) + "\" on <" + element +
         ">: value not understood";
}

}  // namespace ui
