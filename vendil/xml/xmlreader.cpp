// The reader: turns XML text into an element tree, repairing missing and mismatched end tags.
//
// Elements are parsed with a stack of frames rather than by recursion, so that no depth of nesting can
// exhaust the call stack. An element's record (with its name) is made when its tag opens; while it is
// open, its content waits in scratch stacks shared by all open elements (a child's items always sit
// above its parent's), and when it ends, its arrays and texts are packed into one block at their exact
// sizes. Records and blocks are carved out of the document's arena.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include <vendil/xml/xmlparser.h>
#include <vendil/xml/xmlrecord.h>

namespace vendil {

using detail::fillReport;
using detail::sameWithoutCase;
using detail::xmlEntities;
using detail::XmlEntity;
using detail::XmlRecord;

namespace {

int digitValue(char c, int base) {
  if (c >= '0' && c <= '9') return c - '0';
  if (base == 16 && c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (base == 16 && c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The character reference or entity at p ("&"), within a text that ends at end.
XmlStatus decodeReference(const char* p, const char* end, char& value, size_t& consumed) {
  if (end - p >= 2 && p[1] == '#') {
    const char* digits = p + 2;
    int base = 10;
    if (digits < end && (*digits == 'x' || *digits == 'X')) {
      base = 16;
      ++digits;
    }
    const char* semicolon =
        static_cast<const char*>(std::memchr(digits, ';', static_cast<size_t>(end - digits)));
    if (semicolon == nullptr || semicolon == digits) return XmlErrorUnknownCharacterEntity;
    int code = 0;
    for (const char* d = digits; d < semicolon; ++d) {
      int digit = digitValue(*d, base);
      if (digit < 0) return XmlErrorUnknownCharacterEntity;
      code = code * base + digit;
      if (code > 255) code = 256;  // large enough to refuse, small enough never to overflow
    }
    if (code > 255) return XmlErrorCharacterCodeAbove255;
    // A zero byte would silently cut the text short.
    if (code == 0) return XmlErrorUnknownCharacterEntity;
    value = static_cast<char>(code);
    consumed = static_cast<size_t>(semicolon + 1 - p);
    return XmlNoError;
  }
  for (const XmlEntity& entity : xmlEntities) {
    if (static_cast<size_t>(end - p) >= entity.length && sameWithoutCase(p, entity.text, entity.length)) {
      value = entity.value;
      consumed = entity.length;
      return XmlNoError;
    }
  }
  return XmlErrorUnknownCharacterEntity;
}

// The first target byte at or after p on the character grid that starts at p, or end. Bytes below 0x80
// are characters of their own in every encoding, so eight of them are examined at once; a byte with
// the high bit set may begin a longer character, which is stepped over whole.
const char* findOnGrid(const char* p, const char* end, char target, const unsigned char* lengths,
                       bool singleByte) {
  if (singleByte) {
    // Most texts between tags are short: a few bytes are looked at before calling out.
    for (const char* stop = end - p > 16 ? p + 16 : end; p < stop; ++p) {
      if (*p == target) return p;
    }
    const void* found = std::memchr(p, target, static_cast<size_t>(end - p));
    return found == nullptr ? end : static_cast<const char*>(found);
  }
  const uint64_t ones = 0x0101010101010101ULL;
  const uint64_t highs = 0x8080808080808080ULL;
  const uint64_t pattern = ones * static_cast<unsigned char>(target);
  while (p < end) {
    if (end - p >= 8) {
      uint64_t word;
      std::memcpy(&word, p, 8);
      uint64_t differs = word ^ pattern;
      // Flags each byte equal to the target or with its high bit set; the lowest flag is exact.
      uint64_t flags = ((differs - ones) & ~differs & highs) | (word & highs);
      if (flags == 0) {
        p += 8;
        continue;
      }
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
      p += __builtin_clzll(flags) / 8;
#else
      p += __builtin_ctzll(flags) / 8;
#endif
    }
    unsigned char byte = static_cast<unsigned char>(*p);
    if (byte == static_cast<unsigned char>(target)) return p;
    p += lengths[byte] > 1 ? detail::characterLength(lengths, p, end) : 1;
  }
  return end;
}

// Entity decoding in two passes: measure (and check) first, then write exactly that many bytes.
class Decoder {
 public:
  explicit Decoder(const unsigned char* lengths, bool singleByte)
      : lengths_(lengths), singleByte_(singleByte) {}

  XmlStatus measure(const char* text, size_t length, size_t& decoded) const {
    const char* end = text + length;
    decoded = 0;
    for (const char* p = text;;) {
      const char* amp = next(p, end);
      decoded += static_cast<size_t>(amp - p);
      if (amp == end) return XmlNoError;
      char value;
      size_t consumed;
      XmlStatus status = decodeReference(amp, end, value, consumed);
      if (status != XmlNoError) return status;
      ++decoded;
      p = amp + consumed;
    }
  }

  // Writes the decoded text of one that measure accepted; returns the end of what it wrote.
  char* write(const char* text, size_t length, size_t decoded, char* out) const {
    if (decoded == length) {  // every reference is longer than its character: there was none
      std::memcpy(out, text, length);
      return out + length;
    }
    const char* end = text + length;
    for (const char* p = text;;) {
      const char* amp = next(p, end);
      std::memcpy(out, p, static_cast<size_t>(amp - p));
      out += amp - p;
      if (amp == end) return out;
      size_t consumed = 0;
      decodeReference(amp, end, *out++, consumed);
      p = amp + consumed;
    }
  }

 private:
  const char* next(const char* p, const char* end) const {
    return findOnGrid(p, end, '&', lengths_, singleByte_);
  }

  const unsigned char* lengths_;
  bool singleByte_;
};

}  // namespace

class XmlReader {
 public:
  XmlReader(const char* text, const XmlOptions& options)
      : text_(text),
        position_(text),
        options_(options),
        lengths_(detail::characterLengths(options.encoding)),
        singleByte_(options_.encoding == 2),
        decoder_(lengths_, singleByte_),
        arena_(new detail::XmlArena) {
    for (int byte = 0; byte < 256; ++byte) {
      char c = static_cast<char>(byte);
      bool lead = lengths_[byte] > 1;
      plainStops_[byte] = lead ? MultiByte
                          : (c == '\0' || detail::isBlank(c) || c == '<' || c == '>' || c == '=' || c == '/')
                              ? Stop
                              : Plain;
      quoteStops_[byte] = lead                                               ? MultiByte
                          : (c == '\0' || c == '<' || c == '"' || c == '\'') ? Stop
                          : c == '&'                                         ? Reference
                                                                             : Plain;
      blanks_[byte] = detail::isBlank(c) ? Blank : Stop;
    }
  }

  // Parses the whole text into an unnamed top element.
  XmlElement parse();
  XmlStatus code() const { return code_; }
  // Where parsing stopped (for code 1, where the repair was made).
  const char* stop() const { return code_ == XmlWarningUnmatchedEndTag ? remembered_ : position_; }

 private:
  enum Token {
    End,
    RawSection,
    QuotedText,
    PlainText,
    TagStart,
    EndTagStart,
    DeclarationStart,
    EmptyTagEnd,
    Equals,
    TagEnd
  };
  enum State { ExpectName, ExpectEquals, ExpectValue, InContent };

  // The scratch items are built where they are stored (emplace_back with a constructor): a copy from
  // a temporary would read whole what was just written field by field, which stalls the processor.
  struct Span {
    const char* start = nullptr;
    size_t length = 0;
  };
  struct PendingText {
    PendingText(Span text, size_t decodedLength) : source(text), decoded(decodedLength) {}
    Span source;
    size_t decoded;
    char* built = nullptr;  // a text joined across a comment, already decoded; else null
  };
  struct PendingAttribute {
    PendingAttribute(Span nameSpan, Span valueSpan, size_t decodedLength, bool withValue)
        : name(nameSpan), value(valueSpan), decoded(decodedLength), hasValue(withValue) {}
    Span name;
    Span value;
    size_t decoded;
    bool hasValue;
  };
  struct PendingRaw {
    PendingRaw(Span text, const char* open, const char* close)
        : value(text), openTag(open), closeTag(close) {}
    Span value;
    const char* openTag;
    const char* closeTag;
  };
  struct Frame {
    Frame(XmlRecord* element, State entered, const XmlReader& reader)
        : record(element),
          state(entered),
          childBase(reader.children_.size()),
          textBase(reader.texts_.size()),
          rawBase(reader.raws_.size()),
          attributeBase(reader.attributes_.size()),
          orderBase(reader.order_.size()) {}
    XmlRecord* record;  // its content waits in the scratch stacks until the element ends
    State state;
    size_t childBase, textBase, rawBase, attributeBase, orderBase;
    size_t textBytes = 0;  // of its texts, raw sections and attributes, each with its zero
  };

  void run();
  bool content();
  bool insideTag();
  bool startChild(bool isDeclaration);
  bool endTag();
  bool rawSection(int kind);
  bool complete();
  bool fail(XmlStatus status) {
    code_ = status;
    return false;
  }

  Token next(int* rawKind = nullptr);
  const char* plainTextEnd(const char* p) const;
  const char* quickPlainEnd(const char* p) const;
  const char* skipBlanks(const char* p) const { return skipWhile(blanks_, Blank, p); }
  // Steps over the bytes of one class; unrolled, as names, values and indentation run to several
  // bytes. A byte is looked at only when the ones before it were of the class (so never past a zero).
  static const char* skipWhile(const unsigned char* classes, unsigned char byteClass, const char* p) {
    for (;; p += 4) {
      if (classes[static_cast<unsigned char>(p[0])] != byteClass) return p;
      if (classes[static_cast<unsigned char>(p[1])] != byteClass) return p + 1;
      if (classes[static_cast<unsigned char>(p[2])] != byteClass) return p + 2;
      if (classes[static_cast<unsigned char>(p[3])] != byteClass) return p + 3;
    }
  }
  const char* nextTagInContent(const char* p);
  size_t step(const char* p) const { return detail::characterLength(lengths_, p); }
  XmlRecord* newRecord(const Span& name, bool isDeclaration);

  bool storeText(const char* tokenEnd);
  bool joinAcrossComment(Frame& frame, const Span& text, size_t decoded);
  // Checks and measures the value's references, then stores the attribute.
  bool addAttribute(Frame& frame, Span name, Span value, bool hasValue);
  void storeAttribute(Frame& frame, Span name, Span value, size_t decoded, bool hasValue);
  void finishFrame();

  const char* text_;
  const char* end_ = nullptr;  // measured only when a scan needs it
  const char* position_;
  const XmlOptions options_;
  const unsigned char* lengths_;
  bool singleByte_;
  Decoder decoder_;
  // How the scans of plain and quoted texts treat each byte.
  // Reference marks the "&" that may begin an entity, so that a value scanned without meeting one
  // needs no decoding.
  enum ByteClass : unsigned char { Plain, Stop, MultiByte, Blank, Reference };
  unsigned char plainStops_[256];
  unsigned char blanks_[256];  // Blank or Stop
  unsigned char quoteStops_[256];

  detail::XmlArena* arena_;

  Span token_;          // the text of the last plain or quoted text token
  Span attributeName_;  // of the attribute being read in the innermost open tag
  const char* textStart_ = nullptr;
  XmlStatus code_ = XmlNoError;
  const char* remembered_ = nullptr;
  bool endTagPending_ = false;
  Span pendingEndTag_;

  std::vector<Frame> frames_;
  std::vector<XmlRecord*> children_;
  std::vector<PendingText> texts_;
  std::vector<PendingRaw> raws_;
  std::vector<PendingAttribute> attributes_;
  std::vector<int> order_;
  XmlRecord* top_ = nullptr;
};

// --- tokens ---

const char* XmlReader::plainTextEnd(const char* p) const {
  for (;;) {
    p = skipWhile(plainStops_, Plain, p);
    if (plainStops_[static_cast<unsigned char>(*p)] == MultiByte) {
      p += step(p);
    } else if (*p == '/' && p[1] != '>') {
      ++p;  // a "/" ends a text only before ">"
    } else {
      return p;
    }
  }
}

// Most plain texts are single-byte characters up to a blank, "<", ">", "=" or the end of the text. This
// finds the end of such a token at p, or gives null at anything else (a quote that opens the token,
// a "/" or a longer character), which the token scan then reads: both ways take the same token.
const char* XmlReader::quickPlainEnd(const char* p) const {
  if (plainStops_[static_cast<unsigned char>(*p)] != Plain || *p == '"' || *p == '\'') return nullptr;
  p = skipWhile(plainStops_, Plain, p + 1);
  return *p == '/' || plainStops_[static_cast<unsigned char>(*p)] == MultiByte ? nullptr : p;
}

XmlReader::Token XmlReader::next(int* rawKind) {
  const char* start = skipBlanks(position_);
  position_ = start;
  char c = *start;
  switch (c) {
    case '\0': return End;
    case '<':
      // Every opening tag of a raw section begins with "<!" or "<P".
      for (int kind = 0; (start[1] == '!' || start[1] == 'P') && kind < detail::rawSectionKindCount; ++kind) {
        const char* open = detail::rawSectionKinds[kind].openTag;
        size_t length = std::strlen(open);
        if (open[1] == start[1] && std::strncmp(start, open, length) == 0) {
          position_ = start + length;
          if (rawKind != nullptr) *rawKind = kind;
          return RawSection;
        }
      }
      if (start[1] == '/' || start[1] == '?') {
        position_ = start + 2;
        return start[1] == '/' ? EndTagStart : DeclarationStart;
      }
      position_ = start + 1;
      return TagStart;
    case '"':
    case '\'': {
      const char* p = start + 1;
      for (;;) {
        unsigned char byteClass = quoteStops_[static_cast<unsigned char>(*p)];
        if (byteClass == Stop && (*p == c || *p == '<' || *p == '\0')) break;
        p += byteClass == MultiByte ? step(p) : 1;
      }
      if (*p == c) {
        position_ = p + 1;
        token_ = {start, static_cast<size_t>(position_ - start)};
        return QuotedText;
      }
      // No closing quote before a tag: read on as plain text that begins at the quote.
      const char* tokenEnd = plainTextEnd(start + 1);
      token_ = {start, static_cast<size_t>(tokenEnd - start)};
      position_ = detail::isBlank(*tokenEnd) ? tokenEnd + 1 : tokenEnd;
      return PlainText;
    }
    case '/':
      if (start[1] == '>') {
        position_ = start + 2;
        return EmptyTagEnd;
      }
      break;
    case '=': position_ = start + 1; return Equals;
    case '>': position_ = start + 1; return TagEnd;
    default: break;
  }
  const char* tokenEnd = plainTextEnd(start + step(start));
  token_ = {start, static_cast<size_t>(tokenEnd - start)};
  position_ = detail::isBlank(*tokenEnd) ? tokenEnd + 1 : tokenEnd;
  return PlainText;
}

// In content only tokens that begin with "<" (or the end) do anything, and every "<" on the character
// grid begins a token (plain and quoted texts stop there), so the reader can skip straight to it.
const char* XmlReader::nextTagInContent(const char* p) {
  if (singleByte_) {
    // Most texts between tags are short: a few bytes are looked at before calling out.
    for (const char* stop = p + 16; p < stop; ++p) {
      if (*p == '<' || *p == '\0') return p;
    }
    const char* tag = std::strchr(p, '<');
    return tag != nullptr ? tag : p + std::strlen(p);
  }
  if (end_ == nullptr) end_ = p + std::strlen(p);
  return findOnGrid(p, end_, '<', lengths_, false);
}

// --- element parsing ---

XmlElement XmlReader::parse() {
  frames_.emplace_back(newRecord(Span(), false), InContent, *this);
  textStart_ = text_;
  run();
  // Whatever ended the parse, the elements still open keep what was built so far.
  while (!frames_.empty()) finishFrame();
  XmlElement top = XmlRecord::handle(top_);
  return top;
}

// Runs until the top element ends or the parse fails.
void XmlReader::run() {
  for (;;) {
    bool going = frames_.back().state == InContent ? content() : insideTag();
    if (!going) return;
  }
}

bool XmlReader::content() {
  if (options_.trimWhitespace && textStart_ == position_) {
    // Blanks up to a tag make no text: the usual indentation costs no text scan.
    const char* p = skipBlanks(position_);
    if (*p == '<') {
      position_ = p;
      textStart_ = nullptr;
    }
  }
  position_ = nextTagInContent(position_);
  const char* tokenStart = position_;
  // Opening and end tags are told by the byte after "<" (raw sections begin with "<!" or "<P").
  if (*position_ == '<') {
    char second = position_[1];
    if (second == '/') {
      position_ += 2;
      return storeText(tokenStart) && endTag();
    }
    if (second != '!' && second != 'P' && second != '?') {
      position_ += 1;
      return storeText(tokenStart) && startChild(false);
    }
  }
  int rawKind = 0;
  switch (next(&rawKind)) {
    case TagStart: return storeText(tokenStart) && startChild(false);
    case DeclarationStart: return storeText(tokenStart) && startChild(true);
    case EndTagStart: return storeText(tokenStart) && endTag();
    case RawSection: return storeText(tokenStart) && rawSection(rawKind);
    case End: {
      const Frame& frame = frames_.back();
      if (!frame.record->isDeclaration && frames_.size() > 1) {
        code_ = XmlWarningUnmatchedEndTag;  // never closed
        remembered_ = position_;
      }
      storeText(position_);
      return false;
    }
    default: return true;  // cannot happen: the content scan stops only at "<" or the end
  }
}

bool XmlReader::startChild(bool isDeclaration) {
  const char* start = skipBlanks(position_);
  const char* end = quickPlainEnd(start);
  if (end != nullptr) {
    token_ = {start, static_cast<size_t>(end - start)};
    position_ = detail::isBlank(*end) ? end + 1 : end;
  } else if (next() != PlainText) {
    return fail(XmlErrorMissingTagName);
  }
  Frame& parent = frames_.back();
  XmlRecord* child = newRecord(token_, isDeclaration);
  child->parent = parent.record;
  child->refCount = 1;  // the parent's reference
  order_.push_back(static_cast<int>(children_.size() - parent.childBase) * 4 + detail::ChildContent);
  children_.push_back(child);
  frames_.emplace_back(child, ExpectName, *this);
  return true;
}

bool XmlReader::endTag() {
  // Mostly the end tag spells the element's own name, straight up to its ">": then its tokens need no
  // reading. (A name ending in "/" would be cut short before "/>" as a token: it takes the long way.)
  const char* own = frames_.back().record->name;
  if (own != nullptr) {
    const char* p = position_;
    const char* n = own;
    while (*n != '\0' && *n == *p) {
      ++n;
      ++p;
    }
    if (*n == '\0' && n != own && n[-1] != '/' && *p == '>') {
      position_ = p + 1;
      textStart_ = position_;
      return complete();
    }
  }
  if (next() != PlainText) return fail(XmlErrorMissingEndTagName);
  Span name = token_;
  if (next() != TagEnd) return fail(XmlErrorMissingEndTagName);
  textStart_ = position_;
  if (!detail::sameName(frames_.back().record->name, name.start, name.length)) {
    code_ = XmlWarningUnmatchedEndTag;
    remembered_ = position_;
    endTagPending_ = true;
    pendingEndTag_ = name;
  }
  return complete();
}

bool XmlReader::rawSection(int kind) {
  const char* open = detail::rawSectionKinds[kind].openTag;
  const char* close = detail::rawSectionKinds[kind].closeTag;
  const char* valueEnd;
  if (kind == 1) {
    // A document-type declaration ends at ">", unless an internal subset ("<") comes first.
    const char* p = position_;
    while (*p != '\0' && *p != '>' && *p != '<') p += step(p);
    if (*p == '<') {
      close = detail::doctypeSubsetCloseTag;
      valueEnd = std::strstr(position_, close);
    } else {
      valueEnd = *p == '>' ? p : nullptr;
    }
  } else {
    valueEnd = std::strstr(position_, close);
  }
  if (valueEnd == nullptr) return fail(XmlErrorUnmatchedEndClearTag);
  Frame& frame = frames_.back();
  order_.push_back(static_cast<int>(raws_.size() - frame.rawBase) * 4 + detail::RawContent);
  raws_.emplace_back(Span{position_, static_cast<size_t>(valueEnd - position_)}, open, close);
  frame.textBytes += static_cast<size_t>(valueEnd - position_) + 1;
  position_ = valueEnd + std::strlen(close);
  textStart_ = position_;
  return true;
}

// Reads the tokens of an open tag, its attributes, until the tag ends.
bool XmlReader::insideTag() {
  Frame& frame = frames_.back();
  // The usual shapes first, each read whole: the end of the tag, and name="value" (or 'value') with
  // a plain name and a value of single-byte characters without references. Anything else is left
  // to the tokens.
  while (frame.state == ExpectName) {
    const char* p = skipBlanks(position_);
    if (*p == '>' || (*p == '/' && p[1] == '>')) {
      bool empty = *p == '/';
      position_ = p + (empty ? 2 : 1);
      textStart_ = position_;
      frame.state = InContent;
      return !empty || complete();
    }
    const char* nameEnd = quickPlainEnd(p);
    if (nameEnd == nullptr) break;
    const char* q = skipBlanks(nameEnd);
    if (*q != '=') break;
    q = skipBlanks(q + 1);
    char quote = *q;
    if (quote != '"' && quote != '\'') break;
    const char* valueStart = ++q;
    q = skipWhile(quoteStops_, Plain, q);
    if (*q != quote) break;
    position_ = q + 1;
    size_t length = static_cast<size_t>(q - valueStart);
    storeAttribute(frame, {p, static_cast<size_t>(nameEnd - p)}, {valueStart, length}, length, true);
  }
  for (;;) {
    Token token = next();
    switch (frame.state) {
      case ExpectName:
        if (token == PlainText) {
          attributeName_ = token_;
          frame.state = ExpectEquals;
          continue;
        }
        if (token == TagEnd || token == EmptyTagEnd) {
          textStart_ = position_;
          frame.state = InContent;
          return token == TagEnd || complete();
        }
        return fail(XmlErrorUnexpectedToken);
      case ExpectEquals:
        if (token == PlainText) {
          if (!addAttribute(frame, attributeName_, Span(), false)) return false;
          attributeName_ = token_;
          continue;
        }
        if (token == TagEnd || token == EmptyTagEnd) {
          textStart_ = position_;
          bool done = token == EmptyTagEnd;
          Span& name = attributeName_;
          if (frame.record->isDeclaration && name.start[name.length - 1] == '?') {
            --name.length;
            // A declaration inside an element ends at its "?>"; only one at the top holds what follows.
            if (frames_.size() > 2) done = true;
          }
          if (name.length > 0 && !addAttribute(frame, attributeName_, Span(), false)) return false;
          frame.state = InContent;
          return !done || complete();
        }
        if (token == Equals) {
          frame.state = ExpectValue;
          continue;
        }
        return fail(XmlErrorUnexpectedToken);
      case ExpectValue: {
        if (token != PlainText && token != QuotedText) return fail(XmlErrorUnexpectedToken);
        Span value = token_;
        if (frame.record->isDeclaration && value.start[value.length - 1] == '?') --value.length;
        if (token == QuotedText) value = {value.start + 1, value.length - 2};
        frame.state = ExpectName;
        if (attributeName_.length > 0 && !addAttribute(frame, attributeName_, value, true)) return false;
        continue;
      }
      case InContent: return true;
    }
  }
}

bool XmlReader::addAttribute(Frame& frame, Span name, Span value, bool hasValue) {
  size_t decoded = 0;
  if (hasValue) {
    XmlStatus status = decoder_.measure(value.start, value.length, decoded);
    if (status != XmlNoError) return fail(status);
  }
  storeAttribute(frame, name, value, decoded, hasValue);
  return true;
}

void XmlReader::storeAttribute(Frame& frame, Span name, Span value, size_t decoded, bool hasValue) {
  attributes_.emplace_back(name, value, decoded, hasValue);
  frame.textBytes += name.length + 1 + (hasValue ? decoded + 1 : 0);
}

// The open element is complete. An unmatched end tag then closes the open elements up to and
// including the one it names; reaching the top with it still pending is an error.
bool XmlReader::complete() {
  if (frames_.size() == 1) return false;
  finishFrame();
  while (endTagPending_) {
    if (frames_.size() == 1) return fail(XmlErrorUnmatchedEndTag);
    if (detail::sameName(frames_.back().record->name, pendingEndTag_.start, pendingEndTag_.length)) {
      endTagPending_ = false;
    }
    finishFrame();
  }
  return true;
}

// --- texts ---

bool XmlReader::storeText(const char* tokenEnd) {
  if (textStart_ == nullptr) return true;
  const char* start = textStart_;
  const char* end = tokenEnd;
  textStart_ = nullptr;
  if (options_.trimWhitespace) {
    while (start < end && detail::isBlank(*start)) ++start;
    while (end > start && detail::isBlank(end[-1])) --end;
  }
  if (start == end) return true;
  Span text{start, static_cast<size_t>(end - start)};
  size_t decoded = 0;
  XmlStatus status = decoder_.measure(text.start, text.length, decoded);
  if (status != XmlNoError) return fail(status);
  Frame& frame = frames_.back();
  if (options_.joinTextsAcrossComments && joinAcrossComment(frame, text, decoded)) return true;
  order_.push_back(static_cast<int>(texts_.size() - frame.textBase) * 4 + detail::TextContent);
  texts_.emplace_back(text, decoded);
  frame.textBytes += decoded + 1;
  return true;
}

// A comment between two texts gives way: the texts become one.
bool XmlReader::joinAcrossComment(Frame& frame, const Span& text, size_t decoded) {
  size_t count = order_.size() - frame.orderBase;
  if (count < 2 || (order_.back() & 3) != detail::RawContent ||
      (order_[order_.size() - 2] & 3) != detail::TextContent)
    return false;
  if (raws_.back().openTag != detail::rawSectionKinds[2].openTag) return false;
  PendingText& before = texts_.back();
  char* joined = static_cast<char*>(::operator new(before.decoded + decoded + 1));
  char* out = joined;
  if (before.built != nullptr) {
    std::memcpy(out, before.built, before.decoded);
    out += before.decoded;
    ::operator delete(before.built);
  } else {
    out = decoder_.write(before.source.start, before.source.length, before.decoded, out);
  }
  out = decoder_.write(text.start, text.length, decoded, out);
  *out = '\0';
  before.built = joined;
  before.decoded += decoded;
  frame.textBytes += decoded - (raws_.back().value.length + 1);
  raws_.pop_back();
  order_.pop_back();
  return true;
}

// --- records ---

namespace {

char* packText(char*& cursor, const char* text, size_t length) {
  char* copy = cursor;
  std::memcpy(copy, text, length);
  copy[length] = '\0';
  cursor += length + 1;
  return copy;
}

}  // namespace

XmlRecord* XmlReader::newRecord(const Span& name, bool isDeclaration) {
  char* memory = arena_->carve(sizeof(XmlRecord) + (name.start == nullptr ? 0 : name.length + 1));
  ++arena_->liveRecords;
  return XmlRecord::createAt(memory, arena_, name.start, name.length, isDeclaration);
}

// Builds the record of the innermost open element and closes it.
void XmlReader::finishFrame() {
  const Frame& frame = frames_.back();
  size_t childCount = children_.size() - frame.childBase;
  size_t textCount = texts_.size() - frame.textBase;
  size_t rawCount = raws_.size() - frame.rawBase;
  size_t attributeCount = attributes_.size() - frame.attributeBase;
  size_t orderCount = order_.size() - frame.orderBase;

  size_t size = XmlRecord::packedSize(childCount, textCount, rawCount, attributeCount) + frame.textBytes;

  XmlRecord* record = frame.record;
  record->childCount = static_cast<int>(childCount);
  record->textCount = static_cast<int>(textCount);
  record->rawCount = static_cast<int>(rawCount);
  record->attributeCount = static_cast<int>(attributeCount);
  if (size == 0) {
    frames_.pop_back();
    if (frames_.empty()) top_ = record;
    return;
  }
  record->block = arena_->carve(size);
  record->blockEnd = record->block + size;
  XmlRecord::Packed packed = record->packed();
  XmlRecord** children = packed.children;
  char** texts = packed.texts;
  detail::XmlRawSection* raws = packed.raws;
  detail::XmlAttribute* attributes = packed.attributes;
  int* order = packed.order;
  char* cursor = reinterpret_cast<char*>(order + orderCount);
  if (childCount > 0) std::memcpy(children, &children_[frame.childBase], childCount * sizeof(XmlRecord*));
  if (orderCount > 0) std::memcpy(order, &order_[frame.orderBase], orderCount * sizeof(int));
  for (size_t i = 0; i < textCount; ++i) {
    const PendingText& text = texts_[frame.textBase + i];
    texts[i] = cursor;
    if (text.built != nullptr) {
      std::memcpy(cursor, text.built, text.decoded);
      cursor += text.decoded;
      ::operator delete(text.built);
    } else {
      cursor = decoder_.write(text.source.start, text.source.length, text.decoded, cursor);
    }
    *cursor++ = '\0';
  }
  for (size_t i = 0; i < rawCount; ++i) {
    const PendingRaw& raw = raws_[frame.rawBase + i];
    raws[i] = {packText(cursor, raw.value.start, raw.value.length), raw.openTag, raw.closeTag};
  }
  for (size_t i = 0; i < attributeCount; ++i) {
    const PendingAttribute& attribute = attributes_[frame.attributeBase + i];
    detail::XmlAttribute& stored = attributes[i];
    stored.name = packText(cursor, attribute.name.start, attribute.name.length);
    stored.value = nullptr;
    if (attribute.hasValue) {
      stored.value = cursor;
      cursor = decoder_.write(attribute.value.start, attribute.value.length, attribute.decoded, cursor);
      *cursor++ = '\0';
    }
  }

  children_.resize(frame.childBase);
  texts_.erase(texts_.begin() + static_cast<std::ptrdiff_t>(frame.textBase), texts_.end());
  raws_.erase(raws_.begin() + static_cast<std::ptrdiff_t>(frame.rawBase), raws_.end());
  attributes_.erase(attributes_.begin() + static_cast<std::ptrdiff_t>(frame.attributeBase),
                    attributes_.end());
  order_.resize(frame.orderBase);
  frames_.pop_back();  // frame is gone from here on
  if (frames_.empty()) top_ = record;
}

namespace {

// Line and column of stop, counted in characters from the start of the text.
void locate(const char* text, const char* stop, const unsigned char* lengths, int& line, int& column) {
  line = 1;
  column = 1;
  for (const char* p = text; p < stop && *p != '\0';) {
    if (*p == '\n') {
      ++line;
      column = 1;
      ++p;
    } else {
      ++column;
      p += detail::characterLength(lengths, p);
    }
  }
}

bool isWarning(XmlStatus code) {
  return code == XmlNoError || code == XmlWarningUnmatchedEndTag || code == XmlWarningNoXmlTagFound;
}

}  // namespace

XmlElement parseText(const char* text, const char* firstTag, XmlParseReport* report) {
  return parseText(text, detail::xmlOptions(), firstTag, report);
}

XmlElement parseText(const char* text, const XmlOptions& options, const char* firstTag, XmlParseReport* report) {
  if (text == nullptr) {
    fillReport(report, XmlErrorNoElements, 0, 0);
    return XmlElement();
  }
  XmlReader reader(text, options);
  XmlElement top = reader.parse();
  XmlStatus code = reader.code();
  const XmlRecord& record = *XmlRecord::of(top);
  if (record.childCount == 0) code = XmlWarningNoXmlTagFound;
  bool onlyOneChild =
      record.childCount == 1 && record.textCount == 0 && record.rawCount == 0 && record.attributeCount == 0;
  XmlElement result = onlyOneChild ? top.childAt(0) : top;
  top = XmlElement();
  if (!isWarning(code)) {
    result = XmlElement();
  } else if (firstTag != nullptr && firstTag[0] != '\0' &&
             !detail::sameName(result.elementName(), firstTag)) {
    result = result.findChild(firstTag);
    if (result.isEmpty()) {
      fillReport(report, XmlErrorFirstTagNotFound, 0, 0);
      return result;
    }
  }
  int line = 0;
  int column = 0;
  if (code != XmlNoError) locate(text, reader.stop(), detail::characterLengths(options.encoding), line, column);
  fillReport(report, code, line, column);
  return result;
}

}  // namespace vendil
