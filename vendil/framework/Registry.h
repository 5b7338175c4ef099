#pragma once
/// @file
/// The parameter registry: every tunable value of a run, under a dotted text key.
#include <cstdint>
#include <iosfwd>
#include <map>
#include <set>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace vendil {

class XmlElement;

/// Type codes of a parameter's value object.
enum ParamType : std::int32_t {
  ParamInt = 0,       ///< std::int32_t
  ParamUnsigned = 1,  ///< std::uint32_t
  ParamText = 2,      ///< std::string
  ParamFloat = 3,     ///< float
  ParamDouble = 4,    ///< double
  ParamChar = 5,      ///< char
  ParamUnknown = 6    ///< answered by typeOf for an undeclared key
};

/// The stored form of a key: the key, followed by the index in decimal when the index is not 0.
std::string indexedKey(const std::string& key, std::uint32_t index);

/// One registry entry. The value object is shared: readers cast it to the type they declared.
struct Param {
  /// The value object, of the type the type code names.
  std::shared_ptr<void> value;
  /// The type code (ParamType).
  std::int32_t type = ParamUnknown;
  /// Whether assign, rather than only declare, gave the value.
  bool assigned = false;
};

/// The type code of a value's C++ type; only the six types of the codes above are parameters.
template <typename T>
constexpr ParamType paramTypeOf() {
  if constexpr (std::is_same_v<T, std::int32_t>) {
    return ParamInt;
  } else if constexpr (std::is_same_v<T, std::uint32_t>) {
    return ParamUnsigned;
  } else if constexpr (std::is_same_v<T, std::string>) {
    return ParamText;
  } else if constexpr (std::is_same_v<T, float>) {
    return ParamFloat;
  } else if constexpr (std::is_same_v<T, double>) {
    return ParamDouble;
  } else {
    static_assert(std::is_same_v<T, char>,
                  "a parameter is a std::int32_t, std::uint32_t, std::string, float, double or char");
    return ParamChar;
  }
}

/// A parameter read or assigned as it was not declared: the key is not declared, or its value is of
/// another type. The message names the (indexed) key.
class ParameterError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

/// The parameter registry: every tunable value of a run, under a dotted text key.
class Registry {
 public:
  /// Inserts the (indexed) key with the value, its type code taken from the value's type, unless the
  /// key is already present; an existing entry is never replaced.
  template <typename T>
  void declare(const std::string& key, T value, std::uint32_t index = 0) {
    insert(indexedKey(key, index), std::make_shared<T>(std::move(value)), paramTypeOf<T>());
  }
  /// Replaces the value of a declared key and marks it assigned; reports an undeclared key with a line
  /// on standard output that names it, and changes nothing. Throws ParameterError when the key holds another type.
  template <typename T>
  void assign(const std::string& key, T value) {
    replace(key, std::make_shared<T>(std::move(value)), paramTypeOf<T>());
  }
  /// The value of the indexed key, read as the type it was declared with. Throws ParameterError when
  /// the key is not declared or holds another type; the context's initialize and run turn that into a
  /// line on standard error and a false result.
  template <typename T>
  const T& get(const std::string& key, std::uint32_t index = 0) const {
    return *static_cast<const T*>(checkedValue(indexedKey(key, index), paramTypeOf<T>()));
  }
  /// The untyped value object of the indexed key, or an empty pointer when it is not declared.
  std::shared_ptr<void> value(const std::string& key, std::uint32_t index = 0) const;
  /// The key's type code, or ParamUnknown when it is not declared.
  std::int32_t typeOf(const std::string& key) const;
  /// Whether the (stored) key is declared.
  bool isDeclared(const std::string& key) const;
  /// Whether the indexed key's value was assigned, not only declared.
  bool isAssigned(const std::string& key, std::uint32_t index = 0) const;
  /// Converts the text by the declared key's type, as an Entry's text is converted, and assigns the
  /// value; false, with nothing changed, when the key is not declared or the text is no such value.
  bool assignText(const std::string& key, const char* text);
  /// Assigns the values of the Entry children of a configuration element. An Entry for an undeclared
  /// key is reported ("Kljuc KEY nije registriran.", then for the first three such keys a line with
  /// the closest declared keys) and skipped, or, once unknown keys are refused, fails the section.
  bool readSection(const XmlElement& element, const std::string& prefix, std::uint32_t index);
  /// Whether readSection refuses an Entry for an undeclared key (strict reading) rather than skipping it.
  void refuseUnknownKeys(bool refuse) { refuseUnknownKeys_ = refuse; }
  /// The value of a declared key as an Entry's text that reads back to the very same value (reals in
  /// the fewest digits that do); empty for an undeclared key.
  std::string valueText(const std::string& key) const;
  /// Every stored key (indexed keys with their suffix), in alphabetical order.
  std::vector<std::string> keys() const;
  /// The three declared keys nearest to the key by edit distance, nearest first, ties alphabetical,
  /// for a message: "a, b, c".
  std::string closestKeys(const std::string& key) const;
  /// Marks the (stored) key as one whose value a check refused while a run was prepared, after that
  /// check's line, so that a host can tell which of the values it gave is to blame.
  void markRefused(const std::string& key) { refused_.insert(key); }
  /// Whether a check refused the (stored) key's value.
  bool isRefused(const std::string& key) const { return refused_.count(key) != 0; }
  /// Where readSection reports its entries' faults; standard error until the context sets its own.
  void useErrors(std::ostream& errors) { errors_ = &errors; }

 private:
  void insert(const std::string& storedKey, std::shared_ptr<void> value, ParamType type);
  void replace(const std::string& key, std::shared_ptr<void> value, ParamType type);
  const void* checkedValue(const std::string& storedKey, ParamType type) const;

  std::map<std::string, std::shared_ptr<Param>> entries_;
  bool refuseUnknownKeys_ = false;
  static constexpr std::uint32_t suggestedUnknownKeys = 3;  ///< unknown keys given the closest keys
  std::uint32_t unknownKeysTold_ = 0;
  std::ostream* errors_ = nullptr;  ///< null for standard error
  std::set<std::string> refused_;
};

/// What a type code holds, for messages and listings ("unsigned 32-bit integer").
const char* typeName(std::int32_t type);

}  // namespace vendil
