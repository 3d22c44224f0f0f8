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
// The store is complete before it is shared, so that concurrent handshakes only read it: the system's
// bundle is read whole (the hashed folder only where there is none, since OpenSSL reads that folder's
// certificates into the store when a handshake first asks for them), and every certificate's derived
// fields, which OpenSSL otherwise fills in at its first verification, are computed when it is built.
//
// Beside it a share of resolved names. Never cookies: the transports keep none. Never TLS sessions:
// a TLS 1.3 client replaces the session it resumed whenever a ticket arrives (it copies the session,
// then drops it), and with one session cache for every handle the last reference to a session could
// be dropped by another connection's thread (evicting it from the cache) while the first was still
// copying its certificate chain: nothing but the session's reference count, which OpenSSL 3.0 lowers
// without ordering the reads made before, hands the session from one thread to the other.
// Each handle keeps the sessions of its own connections instead; a handle serves one request at a
// time and goes from thread to thread only through the pool's lock, so it resumes its own sessions
// safely, and its connections are reused anyway while the polls keep them busy.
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
