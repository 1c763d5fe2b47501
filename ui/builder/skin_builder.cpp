/*
 * Builds control trees from skin markup and applies a skin's window and global settings. Run loads
 * the source and, when a window is given, applies the root's attributes and resource children.
 * CreateControls then walks the element list recursively: it makes each control from the element
 * table or a factory, sets its attributes and adds it to its parent Box. An Include starts a
 * nested builder linked through includer_, which shares the outermost builder's include count,
 * continues the nesting depth and is checked against every source still being built; Abort marks
 * every builder on that chain failed. The element table is shared by the whole process and
 * RegisterElement can extend it.
 */
#include "ui/builder/skin_builder.h"

#include <cstdlib>
#include <map>

#include "ui/controls/button.h"
#include "ui/controls/check_box.h"
#include "ui/controls/label.h"
#include "ui/controls/option.h"
#include "ui/controls/progress.h"
#include "ui/controls/rich_edit.h"
#include "ui/core/attribute_value.h"
#include "ui/core/box.h"
#include "ui/core/control.h"
#include "ui/core/h_layout.h"
#include "ui/core/headless_window.h"
#include "ui/core/tile_layout.h"
#include "ui/core/v_layout.h"
#include "ui/core/window_host.h"
#include "ui/markup/utf.h"

namespace ui {

namespace {

// "Include" sources longer than this are cut.
constexpr size_t kMaxIncludeSource = 499;

GlobalResources& Res() { return GlobalResources::Instance(); }

template <typename T>
SkinBuilder::Creator Make() {
  // Each call of the returned creator makes a new control, so one table entry serves any number of
  // elements.
  return [] { return std::make_unique<T>(); };
}

template <typename L>
SkinBuilder::Creator MakeBox() {
  // A Box that owns a new layout of type L; plain "Box" gets the base Layout.
  return [] { return std::make_unique<Box>(std::make_unique<L>()); };
}

std::map<std::u16string, SkinBuilder::Creator, std::less<>>& ElementTable() {
  // Allocated once and never freed; the transparent comparator lets CreateBuiltIn look names up by
  // string view without building a string.
  static auto* table = new std::map<std::u16string, SkinBuilder::Creator, std::less<>>{
      {u"Control", Make<Control>()},
      {u"Box", MakeBox<Layout>()},
      {u"HBox", MakeBox<HLayout>()},
      {u"VBox", MakeBox<VLayout>()},
      {u"TileBox", MakeBox<TileLayout>()},
      {u"Label", Make<Label>()},
      {u"LabelBox", Make<LabelBox>()},
      {u"Button", Make<Button>()},
      {u"ButtonBox", Make<ButtonBox>()},
      {u"CheckBox", Make<CheckBox>()},
      {u"CheckBoxBox", Make<CheckBoxBox>()},
      {u"Option", Make<Option>()},
      {u"OptionBox", Make<OptionBox>()},
      {u"Progress", Make<Progress>()},
      {u"RichEdit", Make<RichEdit>()},
  };
  return *table;
}

// These four are skipped when controls are built and when Run looks for the first control element;
// ApplyResourceChildren reads Font, TextColor and Class, and nothing here reads Image.
bool IsResourceElement(std::u16string_view name) {
  return name == u"Image" || name == u"Font" || name == u"Class" || name == u"TextColor";
}

// Hexadecimal digits up to the first other character; none gives 0.
uint32_t ParseHex(std::u16string_view text) {
  uint32_t value = 0;
  for (char16_t c : text) {
    int digit;
    if (c >= u'0' && c <= u'9') digit = c - u'0';
    else if (c >= u'a' && c <= u'f') digit = c - u'a' + 10;
    else if (c >= u'A' && c <= u'F') digit = c - u'A' + 10;
    else break;
    // More than eight digits wrap around in unsigned arithmetic; "ff8800" gives 0xFF8800, and
    // "12g4" stops at "g" and gives 0x12.
    value = value * 16 + static_cast<uint32_t>(digit);
  }
  return value;
}

// The leading decimal fraction of a text ("0.8"); 0 when there is none.
double ParseFraction(std::u16string_view text) {
  // Copying stops at the first non-ASCII character; strtod then reads the longest number at the
  // front, so "0.8x" gives 0.8 and "x" gives 0.
  std::string narrow;
  for (char16_t c : SkipBlanks(text)) {
    if (c > 0x7F) break;
    narrow.push_back(static_cast<char>(c));
  }
  return std::strtod(narrow.c_str(), nullptr);
}

UiSize ScalePair(UiSize pair) { return {Res().ScaleValue(pair.cx), Res().ScaleValue(pair.cy)}; }

}  // namespace

// Replaces any entry already under the name, built-in ones included, for every builder and check
// that runs afterwards.
void SkinBuilder::RegisterElement(std::u16string_view name, Creator creator) {
  ElementTable()[std::u16string(name)] = std::move(creator);
}

// Null for names not in the table; CreateControls asks the table before any factory, so a factory
// cannot take over these names.
std::unique_ptr<Control> SkinBuilder::CreateBuiltIn(std::u16string_view name) {
  auto& table = ElementTable();
  auto it = table.find(name);
  if (it == table.end()) return nullptr;
  return it->second();
}

void SkinBuilder::InstallGlobalStyleLoader() {
  // Each load gets a fresh builder of its own, and LoadGlobal's result is not passed back.
  Res().SetStyleLoader([](std::u16string_view file_name) {
    SkinBuilder builder;
    builder.LoadGlobal(file_name);
  });
}

// Builds that use the global style sheet get its loader without further wiring.
[[maybe_unused]] static const bool kStyleLoaderInstalled = [] {
  // Runs during static initialization of this file, so linking the file in is enough to install
  // the loader.
  SkinBuilder::InstallGlobalStyleLoader();
  return true;
}();

bool SkinBuilder::Load(std::u16string_view source) {
  // Only a leading "<" marks markup; any other text, the empty one included, is taken as a file
  // name.
  if (!source.empty() && source[0] == u'<') return document_.LoadFromText(source);
  if (Res().HasPackage()) {
    std::u16string path = Res().ResourceFolder();
    path.append(source);
    // When a package is open but lacks the file, the code falls through to the disk path below.
    if (std::optional<std::string> bytes = Res().ReadPackageFile(path)) {
      const size_t zero = bytes->find('\0');
      // Only the bytes before the first NUL are parsed.
      if (zero != std::string::npos) bytes->resize(zero);
      return document_.LoadFromUtf8(*bytes);
    }
  }
  return document_.LoadFromFile(Res().SkinFilePath(source));
}

std::unique_ptr<Control> SkinBuilder::Build(std::u16string_view source, const ControlFactory& factory,
                                            WindowHost* window) {
  // Kept so that builders started by an Include use the same factory.
  factory_ = factory;
  std::unique_ptr<Control> top;
  Run(source, window, nullptr, nullptr, &top);
  // On failure the top control is destroyed here, even when one was made.
  if (failed_) return nullptr;
  return top;
}

Control* SkinBuilder::BuildInto(std::u16string_view source, const ControlFactory& factory, WindowHost* window,
                                Box* parent) {
  factory_ = factory;
  std::unique_ptr<Control> top;
  Control* first = Run(source, window, parent, nullptr, &top);
  // The result is null on failure, but controls already added to `parent` before the failure stay
  // there.
  return failed_ ? nullptr : first;
}

Box* SkinBuilder::BuildIntoTarget(std::u16string_view source, const ControlFactory& factory, WindowHost* window,
                                  Box* target) {
  factory_ = factory;
  std::unique_ptr<Control> top;
  Control* result = Run(source, window, nullptr, target, &top);
  // The result is also null when the source holds no control element, since Run then returns null.
  return failed_ || !result ? nullptr : target;
}

bool SkinBuilder::LoadGlobal(std::u16string_view source) {
  // window_ points at this local window only while the root is applied, and it is cleared before
  // return, so no pointer to the window outlives the call.
  HeadlessWindow style_window;
  std::unique_ptr<Control> top;
  if (!Load(source)) return false;
  window_ = &style_window;
  MarkupNode root = document_.GetRoot();
  ApplyRootAttributes(root);
  ApplyResourceChildren(root);
  window_ = nullptr;
  return true;
}

std::u16string_view SkinBuilder::ErrorMessage() const {
  if (!abort_message_.empty()) return abort_message_;
  return document_.LastErrorMessage();
}

void SkinBuilder::Abort(std::u16string message) {
  // Walks from this builder up through every includer; each keeps the first message it got, so a
  // nested reason reaches the outermost builder unless that builder already had one.
  for (SkinBuilder* builder = this; builder; builder = builder->includer_) {
    builder->failed_ = true;
    if (builder->abort_message_.empty()) builder->abort_message_ = message;
  }
}

bool SkinBuilder::AbortOnBrokenClass(const Control& control) {
  if (control.GetBrokenClass().empty()) return false;
  Abort(u"Class expands into itself or too far: " + control.GetBrokenClass());
  return true;
}

SkinBuilder* SkinBuilder::Outermost() {
  SkinBuilder* builder = this;
  while (builder->includer_) builder = builder->includer_;
  return builder;
}

Control* SkinBuilder::Run(std::u16string_view source, WindowHost* window, Box* parent, Box* target,
                          std::unique_ptr<Control>* top) {
  // Recorded before loading, so that includes started from this build can detect a cycle back to
  // it.
  source_.assign(source);
  if (!Load(source)) {
    // Only this builder is marked, so an included file that cannot be loaded does not fail the
    // builders that include it.
    failed_ = true;
    return nullptr;
  }
  window_ = window;
  MarkupNode root = document_.GetRoot();
  // An empty document builds nothing without setting failed_.
  if (!root.IsValid()) return nullptr;
  // Root settings and resources are applied only when a window is given.
  if (window_) {
    ApplyRootAttributes(root);
    ApplyResourceChildren(root);
  }

  // The first child that is not a resource element decides.
  MarkupNode first = root.FirstChild();
  while (first.IsValid() && IsResourceElement(first.Name())) first = first.NextSibling();
  // A document that holds only resource elements builds nothing.
  if (!first.IsValid()) return nullptr;

  // The root sits at base_depth_ + 1, its children one deeper.
  if (!target) return CreateControls(root.FirstChild(), parent, top, base_depth_ + 2);
  // With a target, the first control element is not created itself. `target` takes its attributes
  // and its children go one level deeper, at base_depth_ + 3. Its element name is never looked up,
  // and the elements after it are ignored.
  for (size_t i = 0; i < first.AttributeCount(); ++i) target->SetAttribute(first.AttributeName(i), first.AttributeValue(i));
  if (AbortOnBrokenClass(*target)) return nullptr;
  CreateControls(first.FirstChild(), target, nullptr, base_depth_ + 3);
  return failed_ ? nullptr : target;
}

void SkinBuilder::ApplyRootAttributes(MarkupNode root) {
  const std::u16string_view kind = root.Name();
  // A Global root sets only the two default text colour names; its other attributes are ignored.
  if (kind == u"Global") {
    for (size_t i = 0; i < root.AttributeCount(); ++i) {
      const std::u16string_view name = root.AttributeName(i);
      const std::u16string_view value = root.AttributeValue(i);
      if (name == u"disabledfontcolor") Res().SetDefaultDisabledTextColorName(value);
      else if (name == u"defaultfontcolor") Res().SetDefaultTextColorName(value);
    }
    return;
  }
  // Window attributes are applied only when the window has a native window behind it, and names
  // not listed below are ignored.
  if (kind != u"Window" || !window_->HasNativeWindow()) return;
  // In document order: "size" sees the shadow settings read before it.
  for (size_t i = 0; i < root.AttributeCount(); ++i) {
    const std::u16string_view name = root.AttributeName(i);
    const std::u16string_view value = root.AttributeValue(i);
    if (name == u"size") {
      // size, roundcorner, mininfo and maxinfo are scaled as pairs, caption and alphafixcorner as
      // rects, while sizebox and shadowcorner are passed on unscaled.
      const UiSize size = ScalePair(ParsePair(value));
      window_->SetInitSize(size.cx, size.cy);
    } else if (name == u"heightpercent") {
      window_->SetHeightPercent(ParseFraction(value));
    } else if (name == u"sizebox") {
      window_->SetSizeBox(ParseFrame(value));
    } else if (name == u"caption") {
      window_->SetCaptionRect(Res().ScaleRect(ParseFrame(value)));
    } else if (name == u"textid") {
      window_->SetTextId(value);
    } else if (name == u"roundcorner") {
      const UiSize round = ScalePair(ParsePair(value));
      window_->SetRoundCorner(round.cx, round.cy);
    } else if (name == u"mininfo") {
      const UiSize size = ScalePair(ParsePair(value));
      window_->SetMinInfo(size.cx, size.cy);
    } else if (name == u"maxinfo") {
      const UiSize size = ScalePair(ParsePair(value));
      window_->SetMaxInfo(size.cx, size.cy);
    } else if (name == u"shadowattached") {
      window_->SetShadowAttached(ParseBool(value));
    } else if (name == u"shadowimage") {
      window_->SetShadowImage(value);
    } else if (name == u"shadowcorner") {
      window_->SetShadowCorner(ParseFrame(value));
    } else if (name == u"alphafixcorner" || name == u"custom_shadow") {
      window_->SetAlphaFixCorner(Res().ScaleRect(ParseFrame(value)));
    }
  }
}

void SkinBuilder::ApplyResourceChildren(MarkupNode root) {
  const bool global = root.Name() == u"Global";
  // Only Window and Global roots carry resource children.
  if (!global && root.Name() != u"Window") return;
  for (MarkupNode node = root.FirstChild(); node.IsValid(); node = node.NextSibling()) {
    const std::u16string_view kind = node.Name();
    // The last occurrence of an attribute wins.
    auto attribute = [&node](std::u16string_view wanted, std::u16string_view fallback) {
      std::u16string_view found = fallback;
      for (size_t i = 0; i < node.AttributeCount(); ++i) {
        if (node.AttributeName(i) == wanted) found = node.AttributeValue(i);
      }
      return found;
    };
    if (kind == u"Class") {
      const std::u16string_view name = attribute(u"name", {});
      // A Class without a name is skipped; one without a value registers an empty value.
      if (name.empty()) continue;
      if (global) {
        Res().RegisterClassStyle(name, attribute(u"value", {}));
      } else {
        // In a Window document a class belongs to that window rather than to the global resources.
        window_->AddClass(name, attribute(u"value", {}));
      }
      continue;
    }
    // Font and TextColor count only in a Global document.
    if (!global) continue;
    if (kind == u"Font") {
      const std::u16string_view name = attribute(u"name", {});
      if (name.empty()) continue;
      const std::u16string_view size = attribute(u"size", {});
      // A missing size gives 12, and missing bold, underline or italic values are read from empty
      // text.
      Res().RegisterFont(name, size.empty() ? 12 : ParseInt(size), ParseBool(attribute(u"bold", {})),
                         ParseBool(attribute(u"underline", {})), ParseBool(attribute(u"italic", {})));
    } else if (kind == u"TextColor") {
      const std::u16string_view name = attribute(u"name", {});
      const std::u16string_view value = attribute(u"value", {});
      if (name.empty() || value.empty()) continue;
      // The first character of the value is dropped unread, so "#ff8800" registers 0xFF8800.
      Res().RegisterColor(name, ParseHex(value.substr(1)));
    }
  }
}

void SkinBuilder::BuildInclude(MarkupNode node, Control* parent, size_t depth) {
  // A missing count means one copy; counts below one and a missing source build nothing.
  int count = 1;
  if (auto text = node.FindAttribute(u"count")) count = ParseInt(*text);
  std::u16string source;
  if (!node.FindAttribute(u"source", source, kMaxIncludeSource) || count < 1) return;
  for (SkinBuilder* builder = this; builder; builder = builder->includer_) {
    // Sources are compared as written along the whole includer chain, so a file that includes
    // itself, directly or through other files, aborts the build.
    if (builder->source_ == source) return Abort(u"Include of a file that is being built: " + source);
  }
  Box* box = dynamic_cast<Box*>(parent);
  for (int i = 0; i < count && !failed_; ++i) {
    // Every repetition counts against the outermost builder's total, so nested includes and
    // "count" share the one kMaxIncludes limit.
    if (++Outermost()->includes_ > kMaxIncludes) return Abort(u"Too many includes");
    SkinBuilder builder;
    builder.includer_ = this;
    // With the Include at depth 5, the nested base is 4, so its root sits at 5 and its children at
    // 6, as if they replaced the Include.
    builder.base_depth_ = depth - 1;  // the included root takes the Include element's place
    if (box) {
      builder.BuildInto(source, factory_, window_, box);
    } else {
      // The tree built here is dropped at once; only its effects on the window and resources, and
      // any abort, remain.
      builder.Build(source, factory_, window_);  // nowhere to put them
    }
  }
}

Control* SkinBuilder::CreateControls(MarkupNode node, Control* parent, std::unique_ptr<Control>* top,
                                     size_t depth) {
  // One document is bounded by the reader; includes add to the depth of their place.
  if (node.IsValid() && depth > MarkupDocument::kMaxDepth) {
    Abort(std::u16string(u"Elements nested too deeply"));
    return nullptr;
  }
  Control* first = nullptr;
  // Stops as soon as this build or a nested one has aborted.
  for (; node.IsValid() && !failed_; node = node.NextSibling()) {
    const std::u16string_view kind = node.Name();
    // Pass 1: resource elements were read with the root.
    if (IsResourceElement(kind)) continue;

    // Pass 2: includes put their controls straight into the parent.
    if (kind == u"Include") {
      BuildInclude(node, parent, depth);
      continue;
    }

    // Pass 3: the element table, then the event elements, then the factories.
    std::unique_ptr<Control> control = CreateBuiltIn(kind);
    if (!control) {
      if (kind == u"Event" || kind == u"BubbledEvent") {
        // Event elements at the top level, with no parent, are dropped.
        if (parent) AttachEventElement(node, parent, kind == u"BubbledEvent");
        continue;
      }
      // After the element table, the global factory is asked before the factory given to this
      // build.
      if (const ControlFactory& global = Res().GetControlFactory()) control = global(kind);
      if (!control && factory_) control = factory_(kind);
      if (!control) continue;  // unknown: skipped with its subtree
    }

    // Pass 4: the window first, then the attributes in document order.
    control->SetElementName(kind);
    control->SetWindow(window_);
    for (size_t i = 0; i < node.AttributeCount(); ++i) {
      control->SetAttribute(node.AttributeName(i), node.AttributeValue(i));
    }
    // Checked only once all attributes are set.
    if (AbortOnBrokenClass(*control)) return nullptr;

    // Pass 5: children, then into the parent.
    if (node.HasChildren()) {
      // Children are built into the control before it joins its parent.
      CreateControls(node.FirstChild(), control.get(), nullptr, depth + 1);
      // The half-built control is destroyed on return.
      if (failed_) return nullptr;
    }
    Control* raw = control.get();
    if (parent) {
      Box* box = dynamic_cast<Box*>(parent);
      if (!box) {
        // Sets only this builder's flag, with no Abort and no message, so the builders that
        // include this one carry on.
        failed_ = true;  // controls only go into containers
        return nullptr;
      }
      // A child the Box refuses is neither returned nor counted as the first control.
      if (!box->AddChild(std::move(control))) continue;
    } else if (top && !*top) {
      *top = std::move(control);
    }
    if (!first) first = raw;
  }
  // Null when no control joined the parent or the top slot.
  return first;
}

void SkinBuilder::AttachEventElement(MarkupNode node, Control* parent, bool bubbled) {
  Box* box = dynamic_cast<Box*>(parent);
  // BubbledEvent needs a Box parent; a plain Event works on any control.
  if (bubbled && !box) return;
  // Copied into owned strings because the handlers keep the receiver and apply texts after the
  // builder and its document are gone.
  const std::u16string types = std::u16string(node.FindAttribute(u"type").value_or(u""));
  const std::u16string receivers = std::u16string(node.FindAttribute(u"receiver").value_or(u""));
  const std::u16string apply = std::u16string(node.FindAttribute(u"applyattribute").value_or(u""));
  // One callback is attached for each pair of type and receiver, so type "click select" with
  // receiver "a b" attaches four.
  for (std::u16string_view type_name : SplitWords(types)) {
    const EventType type = EventTypeFromName(type_name);
    for (std::u16string_view receiver_view : SplitWords(receivers)) {
      std::u16string receiver(receiver_view);
      auto handler = [parent, receiver, apply](EventArgs*) {
        Control* target = nullptr;
        // A receiver starting with "./" or ".\" is looked up by the rest of its name inside the
        // parent's subtree, and only when the parent is a Box. Any other receiver is looked up in
        // the parent's window at the time the event fires.
        if (receiver.size() >= 2 && receiver[0] == u'.' && (receiver[1] == u'/' || receiver[1] == u'\\')) {
          if (Box* scope = dynamic_cast<Box*>(parent)) target = scope->FindSubControl(receiver.substr(2));
        } else if (WindowHost* window = parent->GetWindow()) {
          target = window->FindControl(receiver);
        }
        if (target) target->ApplyAttributeText(apply);
        // The result is true whether or not a receiver was found.
        return true;
      };
      EventCallback callback = parent->ToWeakCallback(handler);
      if (bubbled) {
        box->AttachXmlBubbledEvent(type, std::move(callback));
      } else {
        parent->AttachXmlEvent(type, std::move(callback));
      }
    }
  }
}

}  // namespace ui
