/*
 * Keeps a thread-local pointer to the innermost live collector: constructing one pushes it,
 * destroying it restores the outer one, and reports reach only the current collector or are
 * dropped.
 */
#include "ui/core/attribute_issues.h"

namespace ui {
namespace {

thread_local AttributeIssueCollector* t_collector = nullptr;

}  // namespace

AttributeIssueCollector::AttributeIssueCollector() : outer_(t_collector) { t_collector = this; }

AttributeIssueCollector::~AttributeIssueCollector() { t_collector = outer_; }

void ReportAttributeIssue(AttributeIssue::Kind kind, std::u16string_view name, std::u16string_view value) {
  if (t_collector) t_collector->issues_.push_back({kind, std::u16string(name), std::u16string(value)});
}

}  // namespace ui
