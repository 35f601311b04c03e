#include "platform/CurlHandles.h"

#include <mutex>

bool CurlOk(CURLcode code) {
  return code == CURLE_OK;
}

bool CurlOk(CURLMcode code) {
  return code == CURLM_OK;
}

// Initialises libcurl once for the process (thread-safe); every owner below calls it.
static void EnsureCurlInitialised() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

tCurlEasy::tCurlEasy() {
  EnsureCurlInitialised();
  handle_ = curl_easy_init();
}

tCurlEasy::~tCurlEasy() {
  if (handle_) curl_easy_cleanup(handle_);
}

tCurlMulti::tCurlMulti() {
  EnsureCurlInitialised();
  handle_ = curl_multi_init();
}

tCurlMulti::~tCurlMulti() {
  if (handle_) curl_multi_cleanup(handle_);
}

tCurlHeaderList::~tCurlHeaderList() {
  if (list_) curl_slist_free_all(list_);
}

bool tCurlHeaderList::Append(const char *line) {
  curl_slist *longer = curl_slist_append(list_, line);
  if (!longer) return false;
  list_ = longer;
  return true;
}
