// Watches the server's certificate while a secure connection is set up, so that a failed
// check can say what was wrong with it: the dates of the certificate that failed and the
// names the server's own certificate is for; and the handshake around it, so that a failed
// handshake can say whether the server spoke TLS at all and which alert ended it. It only
// looks: the verification stays libcurl's and OpenSSL's.
#pragma once

#include <QString>
#include <curl/curl.h>
#include <memory>

struct tCertificateFacts {
  QString validFrom;  // the failing certificate's first valid day, YYYY-MM-DD
  QString validUntil; // its last valid day
  QString names;      // the server certificate's host names, comma-separated
  bool sawRecord = false;   // a record's header has come from the server
  bool plainAnswer = false; // the first bytes from the server were no TLS record
  int alert = 0;            // the first fatal alert, sent or received (SSL_AD_*)
  int serverVersion = 0;    // the protocol the server's hello chose (TLS1_2_VERSION...), 0: none
};

class tCertificateWatch {
public:
  tCertificateWatch();
  tCertificateWatch(const tCertificateWatch &) = delete;
  tCertificateWatch &operator=(const tCertificateWatch &) = delete;

  // Watches the connections that easy sets up from now on. Where libcurl's TLS library is
  // not OpenSSL nothing is watched, and nothing fails.
  void Attach(CURL *easy);
  // Forgets what an earlier connection showed.
  void Clear();
  const tCertificateFacts &Facts() const { return *facts_; }

private:
  // Shared with the TLS contexts of the connections, which may outlive the watch.
  std::shared_ptr<tCertificateFacts> facts_;
};
