#pragma once

#include <curl/curl.h>

#include <memory>

// The process-wide state behind every libcurl handle of the transports.
//
// One certificate store serves every TLS connection. libcurl would otherwise read and parse the
// whole system bundle for each new connection, which costs far more CPU than the handshake itself
// and keeps a copy of the store per connection. The store holds the system's certificates and the
// additionally trusted ones (SetAdditionalTrustedCaFile).
//
// Beside it a share of TLS sessions (new connections resume a session instead of a full handshake)
// and of resolved names. Never cookies: the transports keep none.
//
// A change of the trusted certificates starts a new generation; handles of an older one are dropped
// when they come back to the pool, so that no connection or TLS session that was verified under the
// old trust is used again.
namespace jiema::platform::curl {

class Generation;

std::shared_ptr<Generation> CurrentGeneration();

// Puts the generation's share and certificate store on a handle (again after each easy reset).
void Attach(CURL* handle, Generation& generation);

}  // namespace jiema::platform::curl
