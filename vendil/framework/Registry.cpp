/*
 * Keeps parameter values of several types behind untyped pointers, each with a type code that
 * guards typed reading and assigning. Declaring a key stores a first value through insert. Later
 * readSection builds the stored key of each Entry and hands its text to assignText, which converts
 * it by the declared type and passes the result to replace. Typed reads go through checkedValue,
 * which compares the codes before get casts the pointer. A key must therefore be declared before
 * it is assigned or read, since its entry supplies the type.
 */
#include <vendil/framework/Registry.h>

#include <cctype>
#include <cmath>
#include <iostream>
#include <limits>
#include <optional>
#include <string>

#include <vendil/framework/Format.h>
#include <vendil/framework/NumberConversion.h>
#include <vendil/xml/xmlparser.h>

namespace vendil {

namespace {

// The cast is needed because isspace is undefined for a negative char, which a byte above 127
// becomes where char is signed.
bool isBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// An entry's text may end in blanks (a value on a line of its own); the number is what precedes them.
std::string withoutTrailingBlanks(const char* text) {
  std::string trimmed(text);
  while (!trimmed.empty() && isBlank(trimmed.back())) {
    trimmed.pop_back();
  }
  return trimmed;
}

std::optional<std::int32_t> toInt(const char* text) {
  const auto number = toWholeNumber(withoutTrailingBlanks(text).c_str());
  // The range is tested before the narrowing cast, so 2147483648 gives an empty result instead of
  // a changed number.
  if (!number || *number < std::numeric_limits<std::int32_t>::min() ||
      *number > std::numeric_limits<std::int32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(*number);
}

// An unsigned entry takes no minus sign at all, not even before a zero.
std::optional<std::uint32_t> toUnsigned(const char* text) {
  const char* first = text;
  // No length check is needed, because the terminating null is not a blank and ends the loop.
  while (isBlank(*first)) {
    ++first;
  }
  const auto number = toWholeNumber(withoutTrailingBlanks(text).c_str());
  // The range test alone would let "-0" through as 0, so the first non-blank character is tested
  // as well.
  if (*first == '-' || !number || *number < 0 || *number > std::numeric_limits<std::uint32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::uint32_t>(*number);
}

// Infinities and not-a-number are refused: no parameter of the framework can use them.
template <typename Real>
std::optional<Real> toReal(const char* text) {
  const auto number = toRealNumber<Real>(withoutTrailingBlanks(text).c_str());
  if (!number || !std::isfinite(*number)) {
    return std::nullopt;
  }
  return number;
}

// A new value object of the type the code names, or an empty pointer when the text is no such value.
std::shared_ptr<void> convertValue(std::int32_t type, const char* text) {
  switch (type) {
    case ParamInt:
      if (auto number = toInt(text)) return std::make_shared<std::int32_t>(*number);
      return nullptr;
    case ParamUnsigned:
      if (auto number = toUnsigned(text)) return std::make_shared<std::uint32_t>(*number);
      return nullptr;
    // Text is stored as it stands, with its trailing blanks, unlike the numbers.
    case ParamText: return std::make_shared<std::string>(text);
    case ParamFloat:
      if (auto number = toReal<float>(text)) return std::make_shared<float>(*number);
      return nullptr;
    case ParamDouble:
      if (auto number = toReal<double>(text)) return std::make_shared<double>(*number);
      return nullptr;
    // Only the first character counts, even when it is a blank: "xy" gives 'x'.
    case ParamChar: return std::make_shared<char>(text[0]);
    default: return nullptr;
  }
}

}  // namespace

const char* typeName(std::int32_t type) {
  switch (type) {
    case ParamInt: return "signed 32-bit integer";
    case ParamUnsigned: return "unsigned 32-bit integer";
    case ParamText: return "text";
    case ParamFloat: return "32-bit real number";
    case ParamDouble: return "64-bit real number";
    case ParamChar: return "character";
    default: return "unknown";
  }
}

std::string indexedKey(const std::string& key, std::uint32_t index) {
  // Index 0 adds no suffix: "rate" stays "rate", while index 2 gives "rate2".
  return index == 0 ? key : key + std::to_string(index);
}

// A new entry starts as not assigned, so isAssigned can tell a declared value from one that came
// through replace. When the key is already present, the value passed in is dropped.
void Registry::insert(const std::string& storedKey, std::shared_ptr<void> value, ParamType type) {
  // emplace leaves an existing entry alone, which is what lets a host fix a value in advance.
  entries_.emplace(storedKey, std::make_shared<Param>(Param{std::move(value), type, false}));
}

void Registry::replace(const std::string& key, std::shared_ptr<void> value, ParamType type) {
  const auto entry = entries_.find(key);
  if (entry == entries_.end()) {
    // The message's trailing blank leads to the key, which a reader needs to find the slip.
    std::cout << "Error! Ne postoji vrijednost u registru! " << key << std::endl;
    return;
  }
  // The types are compared before anything changes, so a throw leaves the old value and its mark
  // in place.
  if (entry->second->type != type) {
    throw ParameterError("parameter \"" + key + "\" is declared as " + typeName(entry->second->type) +
                         ", not assigned as " + typeName(type));
  }
  // The entry gets a new object; the old one is not overwritten. A pointer obtained from value
  // keeps the former value alive, but a reference from get dangles once no such pointer is left,
  // so do not hold one across an assignment.
  entry->second->value = std::move(value);
  entry->second->assigned = true;
}

const void* Registry::checkedValue(const std::string& storedKey, ParamType type) const {
  const auto entry = entries_.find(storedKey);
  if (entry == entries_.end()) {
    throw ParameterError("parameter \"" + storedKey + "\" is not declared");
  }
  if (entry->second->type != type) {
    throw ParameterError("parameter \"" + storedKey + "\" is declared as " + typeName(entry->second->type) +
                         ", not read as " + typeName(type));
  }
  // The caller casts this pointer back to a concrete type, which is valid only because the codes
  // matched above.
  return entry->second->value.get();
}

std::shared_ptr<void> Registry::value(const std::string& key, std::uint32_t index) const {
  const auto entry = entries_.find(indexedKey(key, index));
  return entry == entries_.end() ? nullptr : entry->second->value;
}

std::int32_t Registry::typeOf(const std::string& key) const {
  const auto entry = entries_.find(key);
  return entry == entries_.end() ? ParamUnknown : entry->second->type;
}

bool Registry::isDeclared(const std::string& key) const { return entries_.count(key) != 0; }

bool Registry::isAssigned(const std::string& key, std::uint32_t index) const {
  const auto entry = entries_.find(indexedKey(key, index));
  return entry != entries_.end() && entry->second->assigned;
}

bool Registry::assignText(const std::string& key, const char* text) {
  // An undeclared key gives ParamUnknown, for which convertValue returns an empty pointer. So
  // replace is reached only with a declared key and its own type, and neither its message nor its
  // exception arises on this path.
  const std::int32_t type = typeOf(key);
  std::shared_ptr<void> converted = convertValue(type, text);
  if (!converted) {
    return false;
  }
  replace(key, std::move(converted), static_cast<ParamType>(type));
  return true;
}

std::string Registry::valueText(const std::string& key) const {
  // The key must be the stored form, suffix included, because get is called with index 0.
  // Switching on the declared type keeps the type check in get from throwing.
  switch (typeOf(key)) {
    case ParamInt: return std::to_string(get<std::int32_t>(key));
    case ParamUnsigned: return std::to_string(get<std::uint32_t>(key));
    case ParamText: return get<std::string>(key);
    case ParamFloat: return formatExact(get<float>(key));
    case ParamDouble: return formatExact(get<double>(key));
    case ParamChar: return std::string(1, get<char>(key));
    default: return "";
  }
}

std::vector<std::string> Registry::keys() const {
  std::vector<std::string> list;
  list.reserve(entries_.size());
  // The map orders keys character by character, so "rate10" comes before "rate2".
  for (const auto& entry : entries_) {
    list.push_back(entry.first);
  }
  return list;
}

// Entries are applied one by one, so a fault returns false but leaves the values assigned before
// it in place. When a key occurs twice, the later Entry wins.
bool Registry::readSection(const XmlElement& element, const std::string& prefix, std::uint32_t index) {
  std::ostream& errors = errors_ != nullptr ? *errors_ : std::cerr;
  const int count = element.childCount("Entry");
  int position = 0;
  for (int i = 0; i < count; ++i) {
    const XmlElement entry = element.findChild("Entry", &position);
    const char* attribute = entry.attributeValue("key");
    const char* text = entry.textAt(0);
    if (attribute == nullptr) {
      errors << "Error: no key in Entry node! text: " << (text != nullptr ? text : "") << std::endl;
      return false;
    }
    const std::string key = prefix.empty() ? attribute : prefix + "." + attribute;
    // This test comes before the lookup, so an Entry without text fails the section even if its
    // key is undeclared and would otherwise be skipped.
    if (text == nullptr || *text == '\0') {
      errors << "Error: no text in Entry node! key: " << key << std::endl;
      return false;
    }
    // With prefix "deme", attribute "size" and index 1, the stored key is "deme.size1".
    const std::string stored = indexedKey(key, index);
    if (!isDeclared(stored)) {
      errors << "Kljuc " << stored << " nije registriran." << std::endl;
      if (refuseUnknownKeys_) {
        return false;
      }
      continue;
    }
    if (!assignText(stored, text)) {
      errors << "Error: bad value in Entry node! key: " << stored << " value: " << text << std::endl;
      return false;
    }
  }
  return true;
}

}  // namespace vendil
