/*
 * Builds the element of a real-valued genotype; size comes from the caller and is not compared
 * with the number of values, and no values give an empty text.
 */
#include <vendil/genotypes/RealText.h>

#include <vendil/xml/xmlparser.h>

namespace vendil {

void writeRealText(XmlElement& element, const char* name, std::int64_t size,
                   const std::vector<double>& values, std::string (*format)(double)) {
  element = XmlElement::createTopElement(name);
  element.addAttribute("size", std::to_string(size).c_str());
  std::string text;
  for (const double value : values) {
    text += '\t';
    text += format(value);
  }
  element.addText(text.c_str());
}

}  // namespace vendil
