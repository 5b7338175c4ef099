#pragma once
// Private to the XML support: the element record behind XmlElement, the process-wide options with the
// encoding tables, the helpers shared by reader and writer, and the raw-section table. Nothing outside xml/
// includes this header.
#include <cstddef>

#include <vendil/xml/xmlparser.h>

namespace vendil {
namespace detail {

// The process-wide default options, for calls given none.
XmlOptions& xmlOptions();
// For the first byte of a character, its length in bytes under the encoding code (1..6); byte 0 has 0.
const unsigned char* characterLengths(int encoding);

// The length of the character at p, cut short where a zero byte would fall inside it, so that stepping
// over a broken multi-byte character never passes the end of a zero-terminated text.
inline size_t characterLength(const unsigned char* lengths, const char* p) {
  size_t length = lengths[static_cast<unsigned char>(*p)];
  for (size_t k = 1; k < length; ++k) {
    if (p[k] == '\0') return k;
  }
  return length;
}

// The same, bounded by the end of a text whose length is known.
inline size_t characterLength(const unsigned char* lengths, const char* p, const char* end) {
  size_t length = lengths[static_cast<unsigned char>(*p)];
  if (length == 0) length = 1;  // an embedded zero byte of a counted text is copied like any byte
  size_t left = static_cast<size_t>(end - p);
  return length < left ? length : left;
}

inline bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// ASCII lower case; every other byte stays as it is.
inline char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Equality of the first length bytes of a and b without regard to (ASCII) case; a zero byte in a
// matches only a zero byte in b, so a shorter a is never read past its end.
inline bool sameWithoutCase(const char* a, const char* b, size_t length) {
  for (size_t k = 0; k < length; ++k) {
    if (a[k] != b[k] && lowerAscii(a[k]) != lowerAscii(b[k])) return false;
  }
  return true;
}

// Equality of names without regard to (ASCII) case; a null name equals nothing.
bool sameName(const char* a, const char* b);
bool sameName(const char* a, const char* b, size_t bLength);

// The five predefined entities, each naming a single-byte character in every encoding.
struct XmlEntity {
  const char* text;
  size_t length;
  char value;
};
constexpr int xmlEntityCount = 5;
extern const XmlEntity xmlEntities[xmlEntityCount];

// Sets the report's code and position; does nothing when report is null.
void fillReport(XmlParseReport* report, XmlStatus code, int line = 0, int column = 0);

struct RawSectionKind {
  const char* openTag;
  const char* closeTag;
};
// Matched in this order; opening tags with case.
constexpr int rawSectionKindCount = 4;
extern const RawSectionKind rawSectionKinds[rawSectionKindCount];
// The closing tag of a document-type declaration that has an internal subset.
extern const char* const doctypeSubsetCloseTag;

struct XmlAttribute {
  char* name;
  char* value;  // null for an attribute written without "="
};

struct XmlRawSection {
  char* value;
  const char* openTag;  // not owned
  const char* closeTag;
};

struct XmlArenaPart;

// The memory of one parsed document: its records and their blocks are carved out of large chunks that
// are all freed together, so that parsing costs a few allocations instead of several per element.
// Records stay reference-counted one by one; the arena lives until the last of its records is gone.
// While no record in it has been changed through the interface, its records refer to nothing outside
// it and are referred to from outside only by handles: when no handle is left, none of its records
// can be reached, and the whole arena is freed without visiting them.
struct XmlArena {
  size_t handles = 0;             // the XmlElement handles on its records
  size_t liveRecords = 0;         // its records not yet let go
  bool intact = true;             // no record in it changed through the interface
  XmlArenaPart* parts = nullptr;  // chunks and large parts, newest first
  char* free = nullptr;
  char* end = nullptr;
  size_t chunkSize = 0;

  // Memory for a record or a block, aligned for records.
  char* carve(size_t size);
  void destroy();
};

enum ContentKind : int { ChildContent = 0, TextContent = 2, RawContent = 3 };

// The arrays of an element that was built or changed through the interface, with their capacities.
struct XmlArrays {
  XmlRecord** children;  // each holds one reference
  char** texts;
  XmlRawSection* raws;
  XmlAttribute* attributes;
  int* order;  // index * 4 + ContentKind, one per child, text and raw section
  int childCapacity;
  int textCapacity;
  int rawCapacity;
  int attributeCapacity;
  int orderCapacity;
};

// One element, allocated together with its name (by itself, or in the arena of a parsed document).
// The reader packs the arrays and texts it builds into one block, the arrays one after the other at their
// exact sizes, so that their places follow from the counts. The first change through the interface gives the
// record arrays of its own (which may still point into the block); parts added later are allocations of their
// own, so freeing a part means freeing it only when it lies outside the block.
struct XmlRecord {
  char* name;
  int childCount;
  int textCount;
  int rawCount;
  int attributeCount;
  int refCount;
  bool isDeclaration;
  XmlArena* arena;    // null for an element built through the interface
  XmlRecord* parent;  // also leads back up while a tree is being freed
  char* block;        // null for an element built through the interface
  const char* blockEnd;
  XmlArrays* arrays;  // null while the arrays are the ones packed in the block

  int contentCount() const { return childCount + textCount + rawCount; }
  // The arrays packed at the start of the block, placed by the counts.
  struct Packed {
    XmlRecord** children;
    char** texts;
    XmlRawSection* raws;
    XmlAttribute* attributes;
    int* order;
  };
  Packed packed() const {
    Packed p;
    p.children = reinterpret_cast<XmlRecord**>(block);
    p.texts = reinterpret_cast<char**>(p.children + childCount);
    p.raws = reinterpret_cast<XmlRawSection*>(p.texts + textCount);
    p.attributes = reinterpret_cast<XmlAttribute*>(p.raws + rawCount);
    p.order = reinterpret_cast<int*>(p.attributes + attributeCount);
    return p;
  }
  XmlRecord** children() const { return arrays != nullptr ? arrays->children : packed().children; }
  char** texts() const { return arrays != nullptr ? arrays->texts : packed().texts; }
  XmlRawSection* raws() const { return arrays != nullptr ? arrays->raws : packed().raws; }
  XmlAttribute* attributes() const { return arrays != nullptr ? arrays->attributes : packed().attributes; }
  int* order() const { return arrays != nullptr ? arrays->order : packed().order; }
  // The size of the arrays packed at the start of a block.
  static size_t packedSize(size_t children, size_t texts, size_t raws, size_t attributes) {
    return children * sizeof(XmlRecord*) + texts * sizeof(char*) + raws * sizeof(XmlRawSection) +
           attributes * sizeof(XmlAttribute) + (children + texts + raws) * sizeof(int);
  }

  bool insideBlock(const void* p) const {
    return static_cast<const void*>(block) <= p && p < static_cast<const void*>(blockEnd);
  }
  void release(void* p) const;
  char* copyText(const char* text) const;
  // Gives the record arrays of its own before anything changes them.
  XmlArrays& ownArrays();

  // A record in memory with room for it and its name (allocated alone, or in the arena).
  static XmlRecord* createAt(void* memory, XmlArena* arena, const char* name, size_t nameLength,
                             bool isDeclaration);
  static XmlRecord* create(const char* name, bool isDeclaration);
  // A parent's reference; a record of an arena that gains a parent from outside leaves it not intact.
  static void addReference(XmlRecord* record) { ++record->refCount; }
  // A handle's reference, and its end.
  static void addHandle(XmlRecord* record) {
    ++record->refCount;
    if (record->arena != nullptr) ++record->arena->handles;
  }
  static void dropHandle(XmlRecord* record) {
    if (record == nullptr) return;
    if (record->arena != nullptr) --record->arena->handles;
    dropReference(record);
  }
  // Frees the record when this was the last reference, and in turn every child left without one.
  static void dropReference(XmlRecord* record);
  void destroy();

  // Makes room in the content order for an item of the kind at the position; returns its index in the
  // array of its kind, where the caller then stores it (arrays already have room for one more).
  int placeInOrder(ContentKind kind, int position);
  void reserveOneMore(ContentKind kind);
  void insertChild(XmlRecord* child, int position);
  void removeChild(XmlRecord* child);
  bool isSelfOrAncestorOf(const XmlRecord* record) const;

  static XmlElement handle(XmlRecord* record) { return XmlElement(record); }
  static XmlRecord* of(const XmlElement& element) { return element.record_; }
};

}  // namespace detail
}  // namespace vendil
