// The element tree: handles and their reference counting, the records, the queries and the building
// operations, the process-wide options and the status messages.
#include <vendil/xml/xmlparser.h>

#include <cstring>
#include <initializer_list>
#include <new>

#include <vendil/xml/xmlrecord.h>

namespace vendil {
namespace detail {

namespace {

// Fills a 256-entry length table: byte 0 has length 0, every byte in [from, to] the given length,
// every other byte length 1.
struct LengthTable {
  unsigned char lengths[256];
  explicit LengthTable(std::initializer_list<int> ranges) {
    std::memset(lengths, 1, sizeof lengths);
    const int* r = ranges.begin();
    // The list is read in steps of three, from, to and length, so its size must be a multiple of
    // three. The empty list leaves all non-zero bytes at length 1.
    for (; r != ranges.end(); r += 3) {
      for (int b = r[0]; b <= r[1]; ++b) lengths[b] = static_cast<unsigned char>(r[2]);
    }
    // Set last, so that no range can give the terminator a length: a scan that advances by these
    // lengths stands still at the end of the text.
    lengths[0] = 0;
  }
};

// The position in this array is the encoding code minus 1, so the order is tied to the codes. A
// byte outside the ranges counts as one character: in the UTF-8 table a stray 0x80 has length 1,
// while 0xC3 has length 2.
const LengthTable encodingTables[6] = {
    LengthTable({0xC2, 0xDF, 2, 0xE0, 0xEF, 3, 0xF0, 0xF4, 4}),  // 1 UTF-8
    LengthTable(std::initializer_list<int>{}),                   // 2 single-byte
    LengthTable({0x81, 0x9F, 2, 0xE0, 0xEF, 2}),                 // 3 Shift-JIS
    LengthTable({0xA1, 0xF7, 2}),                                // 4 GB2312
    LengthTable({0x81, 0xFE, 2}),                                // 5 Big5
    LengthTable({0x81, 0xFE, 2}),                                // 6 GBK
};

}  // namespace

// Built on the first call, so it can be used while other statics are still being initialised.
// Callers get a reference to the one object, which is how setXmlOptions changes what later calls
// read.
XmlOptions& xmlOptions() {
  static XmlOptions options;
  return options;
}

// The code must be from 1 to 6, as it is turned into an index without a check.
const unsigned char* characterLengths(int encoding) { return encodingTables[encoding - 1].lengths; }


bool sameName(const char* a, const char* b) {
  // Null equals nothing, not even another null, so an unnamed element is not found by a lookup
  // with a null name.
  if (a == nullptr || b == nullptr) return false;
  for (; *a != '\0' && *b != '\0'; ++a, ++b) {
    if (lowerAscii(*a) != lowerAscii(*b)) return false;
  }
  // The loop also ends when just one name is used up; "ab" against "abc" then compares the
  // terminator with 'c' and fails.
  return *a == *b;
}

// Here b may be a piece of a longer text without its own terminator. The length of a is tested
// last, by its terminator, once the first bLength characters have matched.
bool sameName(const char* a, const char* b, size_t bLength) {
  return a != nullptr && sameWithoutCase(a, b, bLength) && a[bLength] == '\0';
}

const XmlEntity xmlEntities[xmlEntityCount] = {
    {"&amp;", 5, '&'}, {"&lt;", 4, '<'}, {"&gt;", 4, '>'}, {"&quot;", 6, '"'}, {"&apos;", 6, '\''}};

// The system error is reset too, so a caller that has one to report must store it after this call.
void fillReport(XmlParseReport* report, XmlStatus code, int line, int column) {
  if (report == nullptr) return;
  report->error = code;
  report->line = line;
  report->column = column;
  report->systemError = 0;
}

const RawSectionKind rawSectionKinds[rawSectionKindCount] = {
    {"<![CDATA[", "]]>"}, {"<!DOCTYPE", ">"}, {"<!--", "-->"}, {"<PRE>", "</PRE>"}};
// The declarations inside an internal subset end in > themselves, so the plain > of the table
// would close such a DOCTYPE too early.
const char* const doctypeSubsetCloseTag = "]>";

// A chunk, or a part too large for one, with the link that the arena frees it by.
struct XmlArenaPart {
  XmlArenaPart* next;
};

namespace {

constexpr size_t firstChunkSize = 4096;
constexpr size_t largestChunkSize = size_t{1} << 20;
constexpr size_t partAlign = alignof(XmlRecord);
// The link's size rounded up to the alignment, so that the memory behind it is aligned for a
// record.
constexpr size_t partHeader = (sizeof(XmlArenaPart) + partAlign - 1) & ~(partAlign - 1);

}  // namespace

char* XmlArena::carve(size_t size) {
  // Rounding the sizes keeps the free pointer aligned for the next part: with an alignment of 8, a
  // request for 13 bytes takes 16.
  size = (size + partAlign - 1) & ~(partAlign - 1);
  if (static_cast<size_t>(end - free) >= size) {
    char* memory = free;
    free += size;
    return memory;
  }
  // Chunks grow with the document, so that a small one stays small and a large one takes few.
  if (chunkSize < largestChunkSize) chunkSize = chunkSize == 0 ? firstChunkSize : chunkSize * 2;
  // A part above an eighth of the chunk size, 512 bytes at 4096, gets an allocation of its own,
  // and the current chunk stays in use for later parts. When a new chunk is started instead, the
  // tail given up in the old one is smaller than the request, hence less than an eighth of the new
  // chunk.
  bool alone = size > chunkSize / 8;
  size_t partSize = partHeader + (alone ? size : chunkSize);
  XmlArenaPart* part = static_cast<XmlArenaPart*>(::operator new(partSize));
  part->next = parts;
  parts = part;
  char* memory = reinterpret_cast<char*>(part) + partHeader;
  if (!alone) {
    free = memory + size;
    end = memory + chunkSize;
  }
  return memory;
}

// Frees the memory without visiting the records in it. Arrays and texts that a record holds
// outside the arena must therefore be gone already, which is what the intact flag and the count of
// live records stand for.
void XmlArena::destroy() {
  for (XmlArenaPart* part = parts; part != nullptr;) {
    XmlArenaPart* next = part->next;
    ::operator delete(part);
    part = next;
  }
  delete this;
}

// Packed contents lie in the record's own block and go with it; anything else must have come from
// ::operator new, as copyText and growFor allocate it.
void XmlRecord::release(void* p) const {
  if (p != nullptr && !insideBlock(p)) ::operator delete(p);
}

char* XmlRecord::copyText(const char* text) const {
  size_t length = std::strlen(text) + 1;
  char* copy = static_cast<char*>(::operator new(length));
  std::memcpy(copy, text, length);
  return copy;
}

// Must run before any change to the contents. The new arrays live outside the arena, so clearing
// intact rules out freeing the arena in one go, which would leak them. As the capacities equal the
// counts, the first addition moves the array to larger memory.
XmlArrays& XmlRecord::ownArrays() {
  if (arrays == nullptr) {
    if (arena != nullptr) arena->intact = false;
    // At first they are the packed ones, full to their exact sizes.
    arrays = new XmlArrays{children(), texts(),   raws(),   attributes(),   order(),
                           childCount, textCount, rawCount, attributeCount, contentCount()};
  }
  return *arrays;
}

// The name is placed directly behind the record, so the memory must hold sizeof(XmlRecord) plus
// nameLength + 1 bytes when there is a name. The name passed in needs no terminator.
XmlRecord* XmlRecord::createAt(void* memory, XmlArena* arena, const char* name, size_t nameLength,
                               bool isDeclaration) {
  XmlRecord* record = new (memory) XmlRecord();
  record->arena = arena;
  record->isDeclaration = isDeclaration;
  if (name != nullptr) {
    record->name = reinterpret_cast<char*>(record + 1);
    std::memcpy(record->name, name, nameLength);
    record->name[nameLength] = '\0';
  }
  return record;
}

XmlRecord* XmlRecord::create(const char* name, bool isDeclaration) {
  size_t nameLength = name == nullptr ? 0 : std::strlen(name);
  // An empty name still takes one byte for its terminator and is not null, so addChild treats such
  // an element as named; a null name takes no room.
  void* memory = ::operator new(sizeof(XmlRecord) + (name == nullptr ? 0 : nameLength + 1));
  return createAt(memory, nullptr, name, nameLength, isDeclaration);
}

// Frees what this record owns but not its children, whose references dropReference has let go
// before. Without separate arrays there is nothing to release singly.
void XmlRecord::destroy() {
  if (arrays != nullptr) {
    XmlRawSection* rawArray = arrays->raws;
    XmlAttribute* attributeArray = arrays->attributes;
    for (int i = 0; i < textCount; ++i) release(arrays->texts[i]);
    for (int i = 0; i < rawCount; ++i) release(rawArray[i].value);
    for (int i = 0; i < attributeCount; ++i) {
      release(attributeArray[i].name);
      release(attributeArray[i].value);
    }
    release(arrays->children);
    release(arrays->texts);
    release(rawArray);
    release(attributeArray);
    release(arrays->order);
    delete arrays;
  }
  // The record and its block belong to the arena, if it has one.
  XmlArena* owner = arena;
  // The arena pointer was read beforehand because the fields are gone after this call. The
  // releases above also had to come first, since they ask the record whether a pointer lies in its
  // block.
  this->~XmlRecord();
  if (owner == nullptr) {
    ::operator delete(this);
  } else if (--owner->liveRecords == 0) {
    owner->destroy();
  }
}

void XmlRecord::dropReference(XmlRecord* record) {
  if (record == nullptr || --record->refCount > 0) return;
  XmlArena* arena = record->arena;
  // With no handle into the arena and no record changed or moved, nothing outside can still need
  // it, so the whole tree goes at once. Otherwise the records are let go one by one, and those
  // still held survive.
  if (arena != nullptr && arena->intact && arena->handles == 0) {
    arena->destroy();
    return;
  }
  // Freed depth first without recursion, in document order (the order the reader allocated in): a
  // record without references no longer needs its parent field, which then leads back up, nor its
  // count, which then says how many of its children have been let go.
  record->parent = nullptr;
  XmlRecord* current = record;
  while (current != nullptr) {
    // The count serves as a cursor here. With two children it goes from 0 to 1 while the first is
    // let go, then to 2 for the second; 2 < 2 fails and the record itself is destroyed.
    if (current->refCount < current->childCount) {
      XmlRecord* child = current->children()[current->refCount++];
      // A child that someone still holds lives on as a top element, without a pointer to the
      // parent about to be freed. If this was its last reference, the field is set again as the
      // way back up.
      child->parent = nullptr;
      if (--child->refCount == 0) {
        child->parent = current;
        current = child;
      }
      continue;
    }
    XmlRecord* up = current->parent;
    current->destroy();
    current = up;
  }
}

namespace {

// Arrays built through the interface grow geometrically: appending one at a time stays linear.
template <class T>
void growFor(const XmlRecord& record, T*& array, int count, int& capacity) {
  if (count < capacity) return;
  // Capacities run 4, 8, 16 from an empty array; a full packed array of 5 grows to 10.
  int fresh = capacity < 4 ? 4 : capacity * 2;
  T* grown = static_cast<T*>(::operator new(sizeof(T) * static_cast<size_t>(fresh)));
  // A bytewise copy hands the texts and children over to the new array, so just the old array is
  // released, not what its items point to.
  if (count > 0) std::memcpy(static_cast<void*>(grown), array, sizeof(T) * static_cast<size_t>(count));
  record.release(array);
  array = grown;
  capacity = fresh;
}

// The array must have room for count + 1 items. With 3 items and index 1, items 1 and 2 move to 2
// and 3.
template <class T>
void insertAt(T* array, int count, int index, const T& item) {
  std::memmove(static_cast<void*>(array + index + 1), array + index,
               sizeof(T) * static_cast<size_t>(count - index));
  array[index] = item;
}

}  // namespace

// Makes room in both the order and the array of the kind. It must come before placeInOrder and
// insertAt, which write without looking at the capacity.
void XmlRecord::reserveOneMore(ContentKind kind) {
  XmlArrays& a = ownArrays();
  growFor(*this, a.order, contentCount(), a.orderCapacity);
  switch (kind) {
    case ChildContent: growFor(*this, a.children, childCount, a.childCapacity); break;
    case TextContent: growFor(*this, a.texts, textCount, a.textCapacity); break;
    case RawContent: growFor(*this, a.raws, rawCount, a.rawCapacity); break;
  }
}

// Records a new item in the common order and returns its index in the array of its kind. An entry
// is that index times 4 plus the kind, so the low two bits tell the kind. The caller must then
// insert at the returned index and raise the count, which is still the old one here.
int XmlRecord::placeInOrder(ContentKind kind, int position) {
  int* entries = ownArrays().order;
  int total = contentCount();
  int kindCount = kind == ChildContent ? childCount : kind == TextContent ? textCount : rawCount;
  if (position < 0 || position >= total) {
    entries[total] = kindCount * 4 + kind;
    return kindCount;
  }
  // The new item takes the place of the first item of its kind at or after the position.
  int index = kindCount;
  for (int i = position; i < total; ++i) {
    if ((entries[i] & 3) == kind) {
      index = entries[i] >> 2;
      break;
    }
  }
  // Later items of the kind move up by one index, which is 4 in an entry. Take child 0, text 0,
  // child 1 and a new child at position 1: it gets index 1, the old child 1 becomes 2, and the
  // order reads child 0, child 1, text 0, child 2.
  for (int i = 0; i < total; ++i) {
    if ((entries[i] & 3) == kind && (entries[i] >> 2) >= index) entries[i] += 4;
  }
  insertAt(entries, total, position, index * 4 + static_cast<int>(kind));
  return index;
}

// Takes over a reference that the caller already holds for the child; the count is not touched
// here.
void XmlRecord::insertChild(XmlRecord* child, int position) {
  reserveOneMore(ChildContent);
  int index = placeInOrder(ChildContent, position);
  insertAt(arrays->children, childCount, index, child);
  ++childCount;
  child->parent = this;
}

// The child must be one of this record's children, as both searches run until they find it. Its
// reference is left to the caller.
void XmlRecord::removeChild(XmlRecord* child) {
  XmlArrays& a = ownArrays();
  int index = 0;
  while (a.children[index] != child) ++index;
  std::memmove(a.children + index, a.children + index + 1,
               sizeof(XmlRecord*) * static_cast<size_t>(childCount - index - 1));
  --childCount;
  // The child count is already lowered, but the order still has the child's entry, hence the 1.
  int total = contentCount() + 1;
  int entry = index * 4 + ChildContent;
  int at = 0;
  while (a.order[at] != entry) ++at;
  std::memmove(a.order + at, a.order + at + 1, sizeof(int) * static_cast<size_t>(total - at - 1));
  // Among entries of one kind a larger value means a higher index, so the children behind the
  // removed one move down by one.
  for (int i = 0; i < total - 1; ++i) {
    if ((a.order[i] & 3) == ChildContent && a.order[i] > entry) a.order[i] -= 4;
  }
  child->parent = nullptr;
}

bool XmlRecord::isSelfOrAncestorOf(const XmlRecord* record) const {
  // Only a record with children can hold another one; this spares the walk when a tree is built
  // downwards, one new element at a time.
  if (this == record) return true;
  if (childCount == 0) return false;
  for (const XmlRecord* r = record->parent; r != nullptr; r = r->parent) {
    if (r == this) return true;
  }
  return false;
}

}  // namespace detail

using detail::XmlRecord;

// Handles go through addHandle rather than addReference, so that an arena can tell whether any
// handle still points into it.
XmlElement::XmlElement(detail::XmlRecord* record) : record_(record) {
  if (record_ != nullptr) XmlRecord::addHandle(record_);
}

XmlElement::XmlElement(const XmlElement& other) : XmlElement(other.record_) {}

XmlElement::XmlElement(XmlElement&& other) noexcept : record_(other.record_) { other.record_ = nullptr; }

// The new element is taken before the old one is dropped; otherwise assigning a handle to itself
// could free the element in between.
XmlElement& XmlElement::operator=(const XmlElement& other) {
  if (other.record_ != nullptr) XmlRecord::addHandle(other.record_);
  XmlRecord::dropHandle(record_);
  record_ = other.record_;
  return *this;
}

XmlElement& XmlElement::operator=(XmlElement&& other) noexcept {
  if (this != &other) {
    XmlRecord::dropHandle(record_);
    record_ = other.record_;
    other.record_ = nullptr;
  }
  return *this;
}

XmlElement::~XmlElement() { XmlRecord::dropHandle(record_); }

XmlElement XmlElement::createTopElement(const char* name, bool isDeclaration) {
  return XmlElement(XmlRecord::create(name, isDeclaration));
}

namespace {

// Moves a named child under the parent; a child that would become its own ancestor stays where it is.
void adopt(XmlRecord* parent, XmlRecord* child, int position) {
  // Without this test the tree could close into a ring, in which upward walks would not end and
  // the references would keep each other alive.
  if (child->isSelfOrAncestorOf(parent)) return;
  // From here on a record of the child's arena is held from outside it.
  if (child->arena != nullptr) child->arena->intact = false;
  if (child->parent != nullptr) {
    child->parent->removeChild(child);  // the old parent's reference passes to the new one
  } else {
    XmlRecord::addReference(child);
  }
  // The position counts the contents after the removal above. With children A, B, C under the same
  // parent, moving A to position 1 gives B, A, C.
  parent->insertChild(child, position);
}

}  // namespace

// The by-value parameter keeps the child alive while it changes parents. The child is returned
// even when nothing was moved.
XmlElement XmlElement::addChild(XmlElement child, int position) {
  XmlRecord* moved = child.record_;
  if (record_ == nullptr || moved == nullptr) return child;
  if (moved->name != nullptr) {
    adopt(record_, moved, position);
    return child;
  }
  // Moving an unnamed element's children to itself would put each back where it came from, so the
  // loop below would not end.
  if (moved == record_) return child;
  int index = 0;
  // The index stays put after a move, because adopt takes the grandchild out of this array and the
  // next one slides into its place.
  while (index < moved->childCount) {
    XmlRecord* grandchild = moved->children()[index];
    if (grandchild->isSelfOrAncestorOf(record_)) {
      ++index;  // would hold its own new parent: it stays behind
      continue;
    }
    adopt(record_, grandchild, position);
    // Keeps the children in their order: given position 2, the first lands at 2 and the next at 3.
    if (position >= 0) ++position;
  }
  return child;
}

// A name already present is not replaced. Both attributes are kept, and attributeValue without a
// position returns the first.
void XmlElement::addAttribute(const char* name, const char* value) {
  if (record_ == nullptr || name == nullptr) return;
  XmlRecord& r = *record_;
  detail::XmlArrays& a = r.ownArrays();
  detail::growFor(r, a.attributes, r.attributeCount, a.attributeCapacity);
  a.attributes[r.attributeCount++] = {r.copyText(name), value == nullptr ? nullptr : r.copyText(value)};
}

void XmlElement::addText(const char* text, int position) {
  if (record_ == nullptr || text == nullptr) return;
  XmlRecord& r = *record_;
  r.reserveOneMore(detail::TextContent);
  int index = r.placeInOrder(detail::TextContent, position);
  detail::insertAt(r.arrays->texts, r.textCount, index, r.copyText(text));
  ++r.textCount;
}

void XmlElement::addRawSection(const char* value, const char* openTag, const char* closeTag, int position) {
  if (record_ == nullptr || value == nullptr) return;
  XmlRecord& r = *record_;
  r.reserveOneMore(detail::RawContent);
  int index = r.placeInOrder(detail::RawContent, position);
  // Just the value is copied. A null tag becomes an empty string, so the stored tags are not null.
  detail::XmlRawSection section{r.copyText(value), openTag == nullptr ? "" : openTag,
                                closeTag == nullptr ? "" : closeTag};
  detail::insertAt(r.arrays->raws, r.rawCount, index, section);
  ++r.rawCount;
}

const char* XmlElement::elementName() const { return record_ == nullptr ? nullptr : record_->name; }

int XmlElement::childCount() const { return record_ == nullptr ? 0 : record_->childCount; }

int XmlElement::childCount(const char* name) const {
  if (record_ == nullptr) return 0;
  int count = 0;
  for (int i = 0; i < record_->childCount; ++i) {
    if (detail::sameName(record_->children()[i]->name, name)) ++count;
  }
  return count;
}

XmlElement XmlElement::childAt(int index) const {
  if (record_ == nullptr || index < 0 || index >= record_->childCount) return XmlElement();
  return XmlElement(record_->children()[index]);
}

// When nothing is found, *position keeps its value. For children a, b, a a search for "a" from 0
// leaves 1, then 3, and the third call returns the empty handle. A negative start finds nothing.
XmlElement XmlElement::findChild(const char* name, int* position) const {
  if (record_ == nullptr) return XmlElement();
  for (int i = position == nullptr ? 0 : *position; i >= 0 && i < record_->childCount; ++i) {
    XmlRecord* child = record_->children()[i];
    if (detail::sameName(child->name, name)) {
      if (position != nullptr) *position = i + 1;
      return XmlElement(child);
    }
  }
  return XmlElement();
}

// An attribute without a value also gives null; a caller can tell it from a missing one by
// *position, which advances just for a match.
const char* XmlElement::attributeValue(const char* name, int* position) const {
  if (record_ == nullptr) return nullptr;
  for (int i = position == nullptr ? 0 : *position; i >= 0 && i < record_->attributeCount; ++i) {
    const detail::XmlAttribute& attribute = record_->attributes()[i];
    if (detail::sameName(attribute.name, name)) {
      if (position != nullptr) *position = i + 1;
      return attribute.value;
    }
  }
  return nullptr;
}

const char* XmlElement::textAt(int index) const {
  if (record_ == nullptr || index < 0 || index >= record_->textCount) return nullptr;
  return record_->texts()[index];
}

bool XmlElement::isDeclaration() const { return record_ != nullptr && record_->isDeclaration; }

int XmlElement::elementCount() const {
  if (record_ == nullptr) return 0;
  // Raw sections are included, since contentCount covers all three kinds of content.
  return record_->contentCount() + record_->attributeCount;
}

bool setXmlOptions(int encoding, bool detectUtf16, bool trimWhitespace, bool joinTextsAcrossComments) {
  XmlOptions& options = detail::xmlOptions();
  options.detectUtf16 = detectUtf16;
  options.trimWhitespace = trimWhitespace;
  options.joinTextsAcrossComments = joinTextsAcrossComments;
  // The flags are stored by now, so a code such as 0 changes them alone and leaves the encoding as
  // it was.
  if (encoding < 1 || encoding > 6) return true;
  options.encoding = encoding;
  return false;
}

// Returns a copy, which later calls of setXmlOptions do not change.
XmlOptions defaultXmlOptions() { return detail::xmlOptions(); }

const char* errorMessage(XmlStatus status) {
  // Indexed by the status code, so the messages must stay in the order of XmlStatus, and a new
  // code needs its text at the matching place.
  static const char* const messages[] = {
      "No error",
      "Warning: Unmatched end tag",
      "Warning: No XML tag found",
      "Error: No XML data",
      "Error: Missing start tag name",
      "Error: Missing end tag name",
      "Error: Unmatched end tag",
      "Error: Unmatched clear tag end",
      "Error: Unexpected token found",
      "Error: No elements found",
      "Error: File not found",
      "Error: First Tag not found",
      "Error: Unknown character entity",
      "Error: Character code above 255 is forbidden in MultiByte char mode.",
      "Error: unable to convert between WideChar and MultiByte chars",
      "Error: unable to open file for writing",
      "Error: cannot write into file",
      "Warning: Base64-string length is not a multiple of 4",
      "Error: Base64-string contains an illegal character",
      "Warning: Base64-string is truncated",
      "Error: Base64 decode output buffer is too small",
      "Error: File too large",
      "Error: Not a regular file or a pipe"};
  int code = static_cast<int>(status);
  // Covers numbers cast to the enumeration: 22 has the last message, while 23 and -1 give
  // "Unknown".
  if (code < 0 || code >= static_cast<int>(sizeof messages / sizeof messages[0])) return "Unknown";
  return messages[code];
}

}  // namespace vendil
