// The writer: renders an element tree as XML text in two passes (measure exactly, then write into one
// allocation), and writes it to a file with its header, replacing the file whole.
#include <cstring>
#include <string>
#include <vector>

#include <vendil/xml/atomicfile.h>
#include <vendil/xml/xmlparser.h>
#include <vendil/xml/xmlrecord.h>

namespace vendil {
namespace {

using detail::XmlRecord;

struct Entity {
  const char* text;
  size_t length;
};

// The entity for each byte that needs one.
struct EntityTable {
  Entity entities[256] = {};
  EntityTable() {
    for (const detail::XmlEntity& entity : detail::xmlEntities) {
      entities[static_cast<unsigned char>(entity.value)] = {entity.text, entity.length};
    }
  }
};
const EntityTable entityTable;

// How escaping treats each byte under an encoding.
enum EscapeClass : unsigned char { Copied, Escaped, Lead, Terminator };

struct EscapeTable {
  explicit EscapeTable(const unsigned char* characterLengths) : lengths(characterLengths) {
    for (int byte = 0; byte < 256; ++byte) {
      classes[byte] = byte == 0                                    ? Terminator
                      : entityTable.entities[byte].text != nullptr ? Escaped
                      : lengths[byte] > 1                          ? Lead
                                                                   : Copied;
    }
  }
  const unsigned char* lengths;
  unsigned char classes[256];
};

// The first pass only counts what the second one writes.
class Measure {
 public:
  void put(char) { ++size_; }
  void put(const char*, size_t length) { size_ += length; }
  void put(const char* text) {
    while (*text++ != '\0') ++size_;
  }
  void tabs(int count) { size_ += static_cast<size_t>(count); }
  size_t size() const { return size_; }

 private:
  size_t size_ = 0;
};

class Output {
 public:
  explicit Output(char* at) : at_(at) {}
  void put(char c) { *at_++ = c; }
  void put(const char* text, size_t length) {
    std::memcpy(at_, text, length);
    at_ += length;
  }
  // Names and such are short: a plain copy beats measuring them first.
  void put(const char* text) {
    while (*text != '\0') *at_++ = *text++;
  }
  void tabs(int count) {
    std::memset(at_, '\t', static_cast<size_t>(count));
    at_ += count;
  }

 private:
  char* at_;
};

// Copies whole characters and replaces the five special characters by their entities; a byte inside a
// multi-byte character is never escaped. The text ends at its zero byte; when end is given, zero bytes
// before it belong to the text (end itself must hold a zero).
template <class Sink>
void putEscaped(Sink& out, const char* text, const char* end, const EscapeTable& table) {
  const char* run = text;
  const char* p = text;
  for (;;) {
    while (table.classes[static_cast<unsigned char>(*p)] == Copied) ++p;
    switch (table.classes[static_cast<unsigned char>(*p)]) {
      case Escaped: {
        const Entity& entity = entityTable.entities[static_cast<unsigned char>(*p)];
        out.put(run, static_cast<size_t>(p - run));
        out.put(entity.text, entity.length);
        run = ++p;
        break;
      }
      case Lead: p += detail::characterLength(table.lengths, p); break;
      default:
        if (end == nullptr || p >= end) {
          out.put(run, static_cast<size_t>(p - run));
          return;
        }
        ++p;
        break;
    }
  }
}

template <class Sink>
class Renderer {
 public:
  Renderer(Sink& out, bool indent, const unsigned char* lengths)
      : out_(out), indent_(indent), escaping_(lengths) {}

  // Walks the tree with a stack of its own, so that no depth of nesting can exhaust the call stack.
  void render(const XmlRecord* top) {
    open(top, 0);
    while (!stack_.empty()) {
      Frame& frame = stack_.back();
      if (frame.next == frame.record->contentCount()) {
        close(frame);
        stack_.pop_back();
        continue;
      }
      int entry = frame.record->order()[frame.next++];
      int index = entry >> 2;
      int level = frame.contentLevel;
      bool inlineText = frame.inlineText;
      const XmlRecord* record = frame.record;
      switch (entry & 3) {
        case detail::ChildContent: open(record->children()[index], level); break;
        case detail::TextContent: text(record->texts()[index], level, inlineText); break;
        default: raw(record->raws()[index], level); break;
      }
    }
  }

 private:
  struct Frame {
    const XmlRecord* record;
    int level;
    int contentLevel;
    bool inlineText;
    int next;
  };

  void newline() {
    if (indent_) out_.put('\n');
  }
  void indentation(int level) {
    if (indent_) out_.tabs(level);
  }
  void escaped(const char* text) { putEscaped(out_, text, nullptr, escaping_); }
  void name(const char* text) { out_.put(text); }

  void open(const XmlRecord* record, int level) {
    bool named = record->name != nullptr;
    bool hasContent = record->contentCount() > 0;
    bool inlineText =
        indent_ && named && !record->isDeclaration && record->contentCount() == 1 && record->textCount == 1;
    if (named) {
      openingTag(*record, level);
      if (record->isDeclaration) {
        out_.put("?>", 2);
        newline();
      } else if (hasContent) {
        out_.put('>');
        if (!inlineText) newline();
      } else {
        out_.put("/>", 2);
        newline();
      }
    }
    if (!hasContent) return;
    int contentLevel = named && !record->isDeclaration ? level + 1 : level;
    stack_.push_back({record, level, contentLevel, inlineText, 0});
  }

  // "<", the name and each attribute with a space before it: the space that would follow the last
  // one is the place of the tag's end.
  void openingTag(const XmlRecord& record, int level) {
    indentation(level);
    out_.put('<');
    if (record.isDeclaration) out_.put('?');
    name(record.name);
    const detail::XmlAttribute* attributes = record.attributes();
    for (int i = 0; i < record.attributeCount; ++i) {
      const detail::XmlAttribute& attribute = attributes[i];
      if (attribute.name[0] == '\0') continue;
      out_.put(' ');
      name(attribute.name);
      if (attribute.value != nullptr) {
        out_.put("=\"", 2);
        escaped(attribute.value);
        out_.put('"');
      }
    }
  }

  void close(const Frame& frame) {
    const XmlRecord& record = *frame.record;
    if (record.name == nullptr || record.isDeclaration) return;
    if (!frame.inlineText) indentation(frame.level);
    out_.put("</", 2);
    name(record.name);
    out_.put('>');
    newline();
  }

  void text(const char* value, int level, bool inlineText) {
    if (inlineText) {
      escaped(value);
      return;
    }
    indentation(level);
    escaped(value);
    newline();
  }

  void raw(const detail::XmlRawSection& section, int level) {
    indentation(level);
    name(section.openTag);
    name(section.value);
    name(section.closeTag);
    newline();
  }

  Sink& out_;
  bool indent_;
  EscapeTable escaping_;
  std::vector<Frame> stack_;
};

}  // namespace

std::string XmlElement::toText(bool format) const { return toText(format, detail::xmlOptions()); }

std::string XmlElement::toText(bool format, const XmlOptions& options) const {
  if (record_ == nullptr) return std::string();
  bool indent = format && options.trimWhitespace;
  const unsigned char* lengths = detail::characterLengths(options.encoding);
  Measure measure;
  Renderer<Measure>(measure, indent, lengths).render(record_);
  std::string text(measure.size(), '\0');
  Output output(&text[0]);
  Renderer<Output>(output, indent, lengths).render(record_);
  return text;
}

std::string escapeXml(const std::string& text) { return escapeXml(text, detail::xmlOptions()); }

std::string escapeXml(const std::string& text, const XmlOptions& options) {
  const char* begin = text.c_str();
  const char* end = begin + text.size();
  EscapeTable table(detail::characterLengths(options.encoding));
  Measure measure;
  putEscaped(measure, begin, end, table);
  std::string escaped(measure.size(), '\0');
  Output output(&escaped[0]);
  putEscaped(output, begin, end, table);
  return escaped;
}

namespace {

// A file that starts with a declaration of its own gets no header.
bool needsHeader(const XmlRecord& record) {
  if (record.isDeclaration) return false;
  return !(record.name == nullptr && record.childCount > 0 && record.children()[0]->isDeclaration);
}

}  // namespace

XmlStatus XmlElement::writeFile(const char* path, const char* encoding, bool format,
                                std::string* reason) const {
  return writeFile(path, detail::xmlOptions(), encoding, format, reason);
}

XmlStatus XmlElement::writeFile(const char* path, const XmlOptions& options, const char* encoding, bool format,
                                std::string* reason) const {
  if (record_ == nullptr) return XmlNoError;
  if (path == nullptr) return XmlErrorCannotOpenWriteFile;
  int encodingCode = options.encoding;
  std::string content = encodingCode == 1 ? "\xEF\xBB\xBF" : "";
  if (needsHeader(*record_)) {
    const char* name = encodingCode == 1     ? "utf-8"
                       : encodingCode == 3   ? "SHIFT-JIS"
                       : encoding != nullptr ? encoding
                                             : "ISO-8859-1";
    content.append("<?xml version=\"1.0\" encoding=\"").append(name).append("\"?>\n");
  }
  content += toText(format, options);
  switch (detail::writeWholeFile(path, content, reason)) {
    case detail::WholeFileWrite::Written: return XmlNoError;
    case detail::WholeFileWrite::NotCreated: return XmlErrorCannotOpenWriteFile;
    case detail::WholeFileWrite::NotWritten: break;
  }
  return XmlErrorCannotWriteFile;
}

}  // namespace vendil
