/*
 * Turns a TimelineView into XTL text. WriteXtl first reads a live timeline into a view; XtlWriter
 * then walks the view depth first and appends one indented line per element to the caller's
 * string. Each element with children is opened, filled and closed under the same HasChildren test,
 * which keeps depth_ balanced. Helper functions write times as exact decimal seconds and numbers
 * as the shortest round-trip text, and they escape attribute text so the file always parses.
 */
#include "platform/des/Xtl.h"

#include <charconv>
#include <ostream>

#include "platform/win32/codepage.h"

namespace platform::des {
namespace {

// Exact decimal seconds from 100 ns units. For 15000000 the whole part is 1; the fraction text is
// 15000000 with its leading 1 dropped, 5000000, trimmed to 5, giving "1.5". For 500 it gives
// "0.00005", since the added 10000000 keeps the leading zeros. For -5000000 it gives "-0.5".
std::string Seconds(REFERENCE_TIME units) {
  std::string text = units < 0 ? "-" : "";
  // Negating in unsigned arithmetic also handles the most negative value, which has no positive
  // signed counterpart.
  unsigned long long magnitude = units < 0 ? 0ull - static_cast<unsigned long long>(units) : units;
  text += std::to_string(magnitude / 10000000);
  std::string fraction = std::to_string(magnitude % 10000000 + 10000000).substr(1);
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  if (!fraction.empty()) text += "." + fraction;
  return text;
}

template <class Number>
std::string Shortest(Number value) {
  char buffer[64];
  // to_chars with no precision writes the shortest text that reads back to the same value of the
  // argument's own type, so a float is never written with its double digits.
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

// U+FFFE and U+FFFF in UTF-8, which XML cannot hold either.
bool IsNonCharacterAt(std::string_view text, std::size_t i) {
  // Matches the three-byte sequences EF BF BE and EF BF BF. The bounds check keeps text[i + 2] in
  // range when the string ends early.
  return text.substr(i, 2) == "\xEF\xBF" && i + 2 < text.size() &&
         (text[i + 2] == '\xBE' || text[i + 2] == '\xBF');
}

// Attribute text (UTF-8). Line breaks and tabs are written as references: a
// reader turns them into spaces otherwise. The characters that XML cannot hold
// at all, not even as references (the other controls below U+0020, U+FFFE,
// U+FFFF), become U+FFFD, so the file always parses.
std::string Escaped(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\t': out += "&#9;"; break;
      case '\n': out += "&#10;"; break;
      case '\r': out += "&#13;"; break;
      default:
        // Other bytes below 0x20 are controls that XML cannot hold. Bytes of 0x80 and above belong
        // to UTF-8 sequences and pass through.
        if (static_cast<unsigned char>(c) < 0x20) {
          out += kReplacementCharacter;
        } else if (IsNonCharacterAt(text, i)) {
          out += kReplacementCharacter;
          // Skips the last two bytes of the sequence just replaced.
          i += 2;
        } else {
          out += c;
        }
    }
  }
  return out;
}

std::string ValueText(const PropertyValue& value) {
  switch (value.vt) {
    // Narrowed back to float so that Shortest uses float precision: 1.3333334f stays 1.3333334.
    case VT_R4: return Shortest(static_cast<float>(value.real));
    case VT_R8: return Shortest(value.real);
    case VT_BSTR: return WideToUtf8(value.text);
    case VT_EMPTY: return "";
    // Every other type prints the integer: VT_BOOL as -1 or 0, VT_ERROR as its code.
    default: return std::to_string(value.integer);
  }
}

class XtlWriter {
 public:
  // Writes into the caller's string, which must outlive the writer.
  explicit XtlWriter(std::string& out) : out_(out) {}

  void Timeline(const TimelineView& view) {
    // With no groups, the timeline element is self-closing and nothing is closed.
    Open("timeline", Attr("framerate", Shortest(view.defaultFps)), !view.groups.empty());
    for (const auto& group : view.groups) Group(group);
    if (!view.groups.empty()) Close("timeline");
  }

 private:
  static std::string Attr(std::string_view name, std::string_view value) {
    return " " + std::string(name) + "=\"" + Escaped(value) + "\"";
  }

  void Line(const std::string& text) {
    // Two spaces of indent per open element.
    out_.append(static_cast<size_t>(depth_) * 2, ' ');
    out_ += text;
    out_ += '\n';
  }
  // Opens an element that has children, or writes one that has none.
  void Open(std::string_view name, const std::string& attributes, bool hasChildren) {
    Line("<" + std::string(name) + attributes + (hasChildren ? ">" : "/>"));
    if (hasChildren) ++depth_;
  }
  void Close(std::string_view name) {
    // Decrements before writing so that the closing tag lines up with its opening tag.
    --depth_;
    Line("</" + std::string(name) + ">");
  }

  // Properties count too: a node whose only content is params still gets a closing tag.
  static bool HasChildren(const NodeView& node) {
    return !node.properties.empty() || !node.effects.empty() || !node.transitions.empty() ||
           !node.layers.empty() || !node.sources.empty();
  }

  static std::string Times(const NodeView& node) {
    return Attr("start", Seconds(node.start)) + Attr("stop", Seconds(node.stop));
  }
  static std::string Optional(const NodeView& node) {
    std::string attributes;
    if (node.userId != 0) attributes += Attr("userid", std::to_string(node.userId));
    if (node.subObject != GUID_NULL) attributes += Attr("clsid", GuidToString(node.subObject));
    return attributes;
  }
  // Compositions and tracks take their span from their contents; theirs is written only when set.
  static std::string LayerAttributes(const NodeView& node) {
    // A composition spanning 0 to 0 writes no times; a non-zero start or stop writes both.
    return (node.start != 0 || node.stop != 0 ? Times(node) : std::string()) + Optional(node);
  }

  static std::string GroupAttributes(const NodeView& group) {
    const AM_MEDIA_TYPE& mt = group.mediaType.get();
    std::string attributes;
    if (mt.majortype == MEDIATYPE_Video) {
      attributes += Attr("type", "video");
      // width, height and bitdepth appear only when the format block reads as a VIDEOINFOHEADER; a
      // group without one writes only its type.
      if (const auto* vih = group.mediaType.FormatAs<VIDEOINFOHEADER>()) {
        attributes += Attr("width", std::to_string(vih->bmiHeader.biWidth)) +
                      Attr("height", std::to_string(vih->bmiHeader.biHeight)) +
                      Attr("bitdepth", std::to_string(vih->bmiHeader.biBitCount));
      }
    } else if (mt.majortype == MEDIATYPE_Audio) {
      attributes += Attr("type", "audio");
      if (const auto* wfx = group.mediaType.FormatAs<WAVEFORMATEX>())
        attributes += Attr("samplingrate", std::to_string(wfx->nSamplesPerSec));
    } else {
      // Any other major type is written as its braced GUID.
      attributes += Attr("type", GuidToString(mt.majortype));
    }
    if (!group.groupName.empty()) attributes += Attr("name", WideToUtf8(group.groupName));
    attributes += Attr("framerate", Shortest(group.outputFps)) + Attr("previewmode", group.previewMode ? "1" : "0") +
                  Attr("buffering", std::to_string(group.outputBuffering));
    // Group attributes end with the layer attributes, so a group's userid, clsid or set span come
    // after buffering.
    return attributes + LayerAttributes(group);
  }

  void Group(const NodeView& group) {
    Open("group", GroupAttributes(group), HasChildren(group));
    Contents(group);
    if (HasChildren(group)) Close("group");
  }

  void Node(const NodeView& node) {
    std::string attributes;
    std::string_view name;
    switch (node.type) {
      case TIMELINE_MAJOR_TYPE_COMPOSITE:
        name = "composite";
        attributes = LayerAttributes(node);
        break;
      case TIMELINE_MAJOR_TYPE_TRACK:
        name = "track";
        attributes = LayerAttributes(node);
        break;
      case TIMELINE_MAJOR_TYPE_EFFECT:
        name = "effect";
        attributes = Times(node) + Optional(node);
        break;
      case TIMELINE_MAJOR_TYPE_TRANSITION:
        name = "transition";
        attributes = Times(node) + Optional(node);
        if (node.swapInputs) attributes += Attr("swapinputs", "1");
        break;
      case TIMELINE_MAJOR_TYPE_SOURCE:
        name = "clip";
        // A generated source (a colour source) has no media name.
        attributes = Times(node) + (node.mediaName.empty() ? "" : Attr("src", WideToUtf8(node.mediaName))) +
                     Attr("mstart", Seconds(node.mediaStart)) + Attr("mstop", Seconds(node.mediaStop)) +
                     Optional(node);
        break;
      case TIMELINE_MAJOR_TYPE_GROUP:
        // A group met as a child is written as a full group element with its settings.
        Group(node);
        return;
    }
    Open(name, attributes, HasChildren(node));
    Contents(node);
    if (HasChildren(node)) Close(name);
  }

  void Contents(const NodeView& node) {
    for (const auto& property : node.properties) Param(property);
    // Order inside an element: params first, then effects, transitions, layers and sources.
    for (const auto* list : {&node.effects, &node.transitions, &node.layers, &node.sources})
      for (const auto& child : *list) Node(child);
  }

  void Param(const Property& property) {
    const auto& values = property.values;
    // The value attribute takes the first value only when it is a jump at time 0. A first value
    // that is interpolated, or set at another time, becomes a child like the rest. With no values,
    // the param holds only its name and is self-closing.
    bool firstAsValue = !values.empty() && values.front().time == 0 && !values.front().interpolate;
    std::string attributes = Attr("name", WideToUtf8(property.name));
    if (firstAsValue) attributes += Attr("value", ValueText(values.front()));
    bool hasChildren = values.size() > (firstAsValue ? 1u : 0u);
    Open("param", attributes, hasChildren);
    for (size_t i = firstAsValue ? 1 : 0; i < values.size(); ++i) {
      // Children are written at the depth that Open raised, one line each, with times in seconds.
      Line(std::string(values[i].interpolate ? "<linear" : "<at") + Attr("time", Seconds(values[i].time)) +
           Attr("value", ValueText(values[i])) + "/>");
    }
    if (hasChildren) Close("param");
  }

  std::string& out_;
  int depth_ = 0;
};

}  // namespace

std::string WriteXtl(const TimelineView& view) {
  std::string out;
  XtlWriter(out).Timeline(view);
  return out;
}

// Throws whatever ReadTimeline throws: std::invalid_argument for objects that are not this
// layer's.
std::string WriteXtl(IAMTimeline* timeline) { return WriteXtl(ReadTimeline(timeline)); }

// The whole text is built before anything reaches the stream, so a read that throws writes
// nothing.
void WriteXtl(IAMTimeline* timeline, std::ostream& out) { out << WriteXtl(timeline); }

}  // namespace platform::des
