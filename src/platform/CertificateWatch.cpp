#include "platform/CertificateWatch.h"

#include <QStringList>
#include <ctime>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

namespace {

using tFactsLink = std::weak_ptr<tCertificateFacts>;

// A context's link to its watch goes with the context.
void FreeLink(void *, void *link, CRYPTO_EX_DATA *, int, long, void *) {
  delete static_cast<tFactsLink *>(link);
}

int LinkIndex() {
  static const int index = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, &FreeLink);
  return index;
}

QString Day(const ASN1_TIME *time) {
  std::tm tm{};
  if (!time || ASN1_TIME_to_tm(time, &tm) != 1) return {};
  return QString::asprintf("%04d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

// The host names and addresses the certificate is for: its alternative names, else its
// common name.
QString Names(X509 *certificate) {
  QStringList names;
  auto *alternatives = static_cast<GENERAL_NAMES *>(
      X509_get_ext_d2i(certificate, NID_subject_alt_name, nullptr, nullptr));
  for (int i = 0; i < sk_GENERAL_NAME_num(alternatives); ++i) {
    const GENERAL_NAME *name = sk_GENERAL_NAME_value(alternatives, i);
    if (name->type == GEN_DNS) {
      const ASN1_STRING *dns = name->d.dNSName;
      names << QString::fromLatin1(reinterpret_cast<const char *>(ASN1_STRING_get0_data(dns)),
                                   ASN1_STRING_length(dns));
    } else if (name->type == GEN_IPADD && ASN1_STRING_length(name->d.iPAddress) == 4) {
      const unsigned char *ip = ASN1_STRING_get0_data(name->d.iPAddress);
      names << QString::asprintf("%u.%u.%u.%u", ip[0], ip[1], ip[2], ip[3]);
    }
  }
  GENERAL_NAMES_free(alternatives);
  if (names.isEmpty()) {
    char common[256] = {};
    if (X509_NAME_get_text_by_NID(X509_get_subject_name(certificate), NID_commonName, common,
                                  sizeof common) > 0)
      names << QString::fromUtf8(common);
  }
  return names.join(QStringLiteral(", "));
}

// OpenSSL's verification of each certificate of the chain, with its own verdict.
int OnVerify(int ok, X509_STORE_CTX *store) {
  auto *ssl = static_cast<SSL *>(
      X509_STORE_CTX_get_ex_data(store, SSL_get_ex_data_X509_STORE_CTX_idx()));
  auto *link = ssl ? static_cast<tFactsLink *>(SSL_CTX_get_ex_data(SSL_get_SSL_CTX(ssl),
                                                                   LinkIndex()))
                   : nullptr;
  const std::shared_ptr<tCertificateFacts> facts = link ? link->lock() : nullptr;
  X509 *certificate = X509_STORE_CTX_get_current_cert(store);
  if (facts && certificate) {
    if (X509_STORE_CTX_get_error_depth(store) == 0) facts->names = Names(certificate);
    if (!ok) {
      facts->validFrom = Day(X509_get0_notBefore(certificate));
      facts->validUntil = Day(X509_get0_notAfter(certificate));
    }
  }
  return ok;
}

// The records of the handshake, as OpenSSL reads and writes them: the first header from the
// server tells whether it speaks TLS (a content type from 20 to 24 and a major version of 3;
// a web server that speaks plain HTTP there answers "HTTP/1.1 400"), the server's hello which
// protocol it chose (TLS 1.3 says so in an extension, behind 1.2 here), an alert why it ended.
void OnMessage(int written, int, int type, const void *bytes, size_t size, SSL *ssl, void *) {
  auto *link = static_cast<tFactsLink *>(SSL_CTX_get_ex_data(SSL_get_SSL_CTX(ssl), LinkIndex()));
  const std::shared_ptr<tCertificateFacts> facts = link ? link->lock() : nullptr;
  const auto *data = static_cast<const unsigned char *>(bytes);
  if (!facts || size < 2) return;
  if (type == SSL3_RT_HEADER && !written && !facts->sawRecord && size >= 5) {
    facts->sawRecord = true;
    facts->plainAnswer = data[0] < SSL3_RT_CHANGE_CIPHER_SPEC || data[0] > 24 ||
                         data[1] != SSL3_VERSION_MAJOR;
  } else if (type == SSL3_RT_HANDSHAKE && !written && data[0] == SSL3_MT_SERVER_HELLO &&
             size >= 6) {
    facts->serverVersion = data[4] << 8 | data[5];
  } else if (type == SSL3_RT_ALERT && data[0] == SSL3_AL_FATAL && facts->alert == 0) {
    facts->alert = data[1];
  }
}

CURLcode OnContext(CURL *, void *context, void *self) {
  auto *ctx = static_cast<SSL_CTX *>(context);
  const auto &facts = *static_cast<std::shared_ptr<tCertificateFacts> *>(self);
  delete static_cast<tFactsLink *>(SSL_CTX_get_ex_data(ctx, LinkIndex()));
  if (SSL_CTX_set_ex_data(ctx, LinkIndex(), new tFactsLink(facts)) == 1) {
    SSL_CTX_set_verify(ctx, SSL_CTX_get_verify_mode(ctx), &OnVerify);
    SSL_CTX_set_msg_callback(ctx, &OnMessage);
  }
  return CURLE_OK;
}

} // namespace

tCertificateWatch::tCertificateWatch() : facts_(std::make_shared<tCertificateFacts>()) {}

void tCertificateWatch::Attach(CURL *easy) {
  if (curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, &OnContext) == CURLE_OK)
    curl_easy_setopt(easy, CURLOPT_SSL_CTX_DATA, static_cast<void *>(&facts_));
}

void tCertificateWatch::Clear() {
  *facts_ = {};
}
