#pragma once
// The parameter registry: every tunable value of a run, under a dotted text key.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vendil {

class XmlElement;

// Type codes of a parameter's value object.
enum ParamType : std::int32_t {
  ParamInt = 0,       // std::int32_t
  ParamUnsigned = 1,  // std::uint32_t
  ParamText = 2,      // std::string
  ParamFloat = 3,     // float
  ParamDouble = 4,    // double
  ParamChar = 5,      // char
  ParamUnknown = 6    // answered by typeOf for an undeclared key
};

// One registry entry. The value object is shared: readers cast it to the type they declared.
struct Param {
  std::shared_ptr<void> value;
  std::int32_t type = ParamUnknown;
  bool assigned = false;
};

class Registry {
 public:
  // Inserts the (indexed) key unless it is already present; an existing entry is never replaced.
  void declare(const std::string& key, std::shared_ptr<void> value, std::int32_t type,
               std::uint32_t index = 0);
  // Replaces the value of a declared key and marks it assigned; reports an undeclared key.
  void assign(const std::string& key, std::shared_ptr<void> value);
  // The value object of the indexed key, or an empty pointer when it is not declared.
  std::shared_ptr<void> value(const std::string& key, std::uint32_t index = 0) const;
  std::int32_t typeOf(const std::string& key) const;
  bool isDeclared(const std::string& key) const;
  bool isAssigned(const std::string& key, std::uint32_t index = 0) const;
  // Converts the text by the declared key's type, as an Entry's text is converted, and assigns the
  // value; false, with nothing changed, when the key is not declared or the text is no such value.
  bool assignText(const std::string& key, const char* text);
  // Assigns the values of the Entry children of a configuration element. An Entry for an undeclared
  // key is reported and skipped, or, once unknown keys are refused, fails the section.
  bool readSection(const XmlElement& element, const std::string& prefix, std::uint32_t index);
  void refuseUnknownKeys(bool refuse) { refuseUnknownKeys_ = refuse; }
  // The value of a declared key as an Entry's text that reads back to the very same value (reals in
  // the fewest digits that do); empty for an undeclared key.
  std::string valueText(const std::string& key) const;
  // Every stored key (indexed keys with their suffix), in alphabetical order.
  std::vector<std::string> keys() const;

  // Typed reads of a declared value; the caller must know the key is declared with that type.
  template <typename T>
  const T& get(const std::string& key, std::uint32_t index = 0) const {
    return *static_cast<const T*>(value(key, index).get());
  }

 private:
  std::map<std::string, std::shared_ptr<Param>> entries_;
  bool refuseUnknownKeys_ = false;
};

// What a type code holds, for messages and listings ("unsigned 32-bit integer").
const char* typeName(std::int32_t type);

// The stored form of a key: the key, followed by the index in decimal when the index is not 0.
std::string indexedKey(const std::string& key, std::uint32_t index);

}  // namespace vendil
