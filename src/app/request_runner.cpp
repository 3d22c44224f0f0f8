/*
 * Provides one shared inline runner, created on the first call and kept until the program ends.
 */
#include "app/request_runner.h"

namespace jiema {

RequestRunner& InlineRequests() {
  static InlineRequestRunner runner;
  return runner;
}

}  // namespace jiema
