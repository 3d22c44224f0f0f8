/*
 * Gives the rental texts a run-time conversion from UTF-8 to code page 936.
 */
#include "rental/rental_texts.h"

#include "text/cp936.h"

namespace jiema::rental_text {

std::string ToLocal(std::string_view utf8) {
  return Utf8ToCp936(utf8);
}

}  // namespace jiema::rental_text
