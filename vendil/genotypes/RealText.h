#pragma once
/// @file
/// The element in which the real-valued genotypes (Binary, FloatingPoint) write their values.
#include <cstdint>
#include <string>
#include <vector>

namespace vendil {

class XmlElement;

/// Makes the handle a new element of that name with attribute "size" and a text of the values,
/// each after a tab and written by format.
void writeRealText(XmlElement& element, const char* name, std::int64_t size,
                   const std::vector<double>& values, std::string (*format)(double));

}  // namespace vendil
