#pragma once

#include <string>
#include <vector>

#include "ui/core/attribute_issues.h"
#include "ui/markup/markup_document.h"

namespace ui {

// An attribute of a control element that no class of the element understood,
// or whose value its reader could not read.
struct AttributeWarning {
  std::u16string element;  // "Label"
  AttributeIssue issue;
};

// Applies every attribute of every control element of the element table (as
// the builder would, each element on a fresh control of its class) and
// returns what was not understood, in document order. Roots, resource, event
// and include elements and elements of program-made classes are not checked.
std::vector<AttributeWarning> CheckControlAttributes(const MarkupDocument& document);

// 'unknown attribute "widht" on <Label>' or
// 'attribute width="abc" on <Label>: value not understood', in UTF-8.
std::string DescribeAttributeWarning(const AttributeWarning& warning);

}  // namespace ui
