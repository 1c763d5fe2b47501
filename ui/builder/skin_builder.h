#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "ui/markup/markup_document.h"
#include "ui/resources/global_resources.h"

namespace ui {

class Box;
class Control;
class WindowHost;

// Turns skin markup into controls: the "Window" and "Global" roots, the
// resource elements "Font", "TextColor" and "Class", "Include", the event
// elements "Event" and "BubbledEvent", and the element table from names to
// control classes. One builder serves one build.
//
// The source is the markup itself when it begins with "<", otherwise a file
// name relative to the resource folder (from the skin package when one is
// open and holds it, else from disk). Every build returns nothing when the
// markup cannot be loaded or a control is placed under a non-container.
//
// Skins are input, so a build also fails, includes and all, when an include
// names a file that is already being built, when elements nest deeper than
// MarkupDocument::kMaxDepth counting through includes, when one build expands
// more than kMaxIncludes includes, or when a control's "class" expands into
// itself or too far (ClassExpansion). ErrorMessage() then says which.
class SkinBuilder {
 public:
  // Includes one build may expand, repetitions of "count" and nested ones included.
  static constexpr int kMaxIncludes = 1000;

  // Makes a control for an element name, or nothing.
  using Creator = std::function<std::unique_ptr<Control>()>;

  SkinBuilder() = default;
  SkinBuilder(const SkinBuilder&) = delete;
  SkinBuilder& operator=(const SkinBuilder&) = delete;

  // Builds a tree of its own: the first control at the top level, owned by
  // the caller (further top-level controls are discarded).
  std::unique_ptr<Control> Build(std::u16string_view source, const ControlFactory& factory, WindowHost* window);
  // Builds into `parent`, which owns what is created; returns the first control.
  Control* BuildInto(std::u16string_view source, const ControlFactory& factory, WindowHost* window, Box* parent);
  // Applies the first control element's attributes to `target` and builds
  // its children inside it; returns `target`, or null on failure.
  Box* BuildIntoTarget(std::u16string_view source, const ControlFactory& factory, WindowHost* window, Box* target);

  // Applies a "Global" root's attributes and resource children (fonts,
  // colours, classes) from `source` to the global resources.
  bool LoadGlobal(std::u16string_view source);

  const MarkupDocument& Document() const { return document_; }
  // Why the last build failed: the builder's own reason, else the markup
  // reader's message (empty when the build did not fail for either).
  std::u16string_view ErrorMessage() const;

  // Adds a name to the element table (for control classes that live in
  // other parts of the framework).
  static void RegisterElement(std::u16string_view name, Creator creator);
  // The control class of `name` in the element table, or nothing.
  static std::unique_ptr<Control> CreateBuiltIn(std::u16string_view name);

  // Makes GlobalResources::Initialize load "global.xml" through this builder.
  static void InstallGlobalStyleLoader();

 private:
  bool Load(std::u16string_view source);
  // Root attributes and resource children; then the controls.
  Control* Run(std::u16string_view source, WindowHost* window, Box* parent, Box* target,
               std::unique_ptr<Control>* top);
  // `depth`: nesting depth of the elements in the list, counted from the
  // outermost including document's root.
  Control* CreateControls(MarkupNode first, Control* parent, std::unique_ptr<Control>* top, size_t depth);
  void BuildInclude(MarkupNode node, Control* parent, size_t depth);
  // Ends the whole build, the builders that include this one too.
  void Abort(std::u16string message);
  // Aborts when the control's attributes met a broken "class"; true then.
  bool AbortOnBrokenClass(const Control& control);
  // The builder that started the whole build (this one when nothing includes it).
  SkinBuilder* Outermost();
  void ApplyRootAttributes(MarkupNode root);
  void ApplyResourceChildren(MarkupNode root);
  void AttachEventElement(MarkupNode node, Control* parent, bool bubbled);

  MarkupDocument document_;
  ControlFactory factory_;
  WindowHost* window_ = nullptr;
  bool failed_ = false;
  std::u16string abort_message_;
  // Set on the builders that an "Include" starts.
  SkinBuilder* includer_ = nullptr;
  std::u16string source_;
  size_t base_depth_ = 0;  // depth of the element the included root replaces, minus one
  int includes_ = 0;       // counted on the outermost builder
};

}  // namespace ui
