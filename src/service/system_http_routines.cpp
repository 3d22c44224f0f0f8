#include "service/http_routines.h"

namespace jiema {

// Apart from the reply helpers, so that code which brings its own routines does not link the
// system's HTTP stack.
HttpRoutines SystemHttpRoutines() {
  return HttpRoutines{
      [](const HttpFetchArgs& args) { return HttpFetch(args); },
      [](const HttpObjectFetchArgs& args) { return HttpObjectFetch(args); },
  };
}

}  // namespace jiema
