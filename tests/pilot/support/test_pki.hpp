#pragma once
// Certificates made at run time for the tests: one authority the proxy pins, and host
// certificates that it must accept or refuse.
#include <string>

namespace morvast_test::pilot {

struct Identity {
  std::string cert_pem;
  std::string key_pem;
};

// The DNS name that `named_host` carries besides its address.
inline constexpr const char* kHostName = "voice-host.test";

struct TestPki {
  std::string ca_pem;      // the pinned authority (ECDSA P-256, self-signed)
  Identity host;           // 127.0.0.1, issued by the pinned authority
  Identity foreign_host;   // 127.0.0.1, issued by another authority
  Identity other_address;  // 127.0.0.2, issued by the pinned authority
  Identity expired_host;   // 127.0.0.1, issued by the pinned authority, expired
  // 127.0.0.1 and kHostName, issued by the pinned authority: also for a relay that checks names
  // against DNS entries only (as nginx's stream proxy does).
  Identity named_host;
};

// Made once per process.
const TestPki& test_pki();

}  // namespace morvast_test::pilot
