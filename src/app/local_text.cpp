/*
 * Supplies the common message box title, converted through Local on each call.
 */
#include "app/local_text.h"

namespace jiema {

std::string DefaultMessageTitle() {
  return Local("信息：");
}

}  // namespace jiema
