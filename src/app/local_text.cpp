#include "app/local_text.h"

#include "text/cp936.h"

namespace jiema {

std::string Local(std::string_view utf8) {
  return Utf8ToCp936(utf8);
}

std::string DefaultMessageTitle() {
  return Local("信息：");
}

}  // namespace jiema
