// Owners of libcurl's handles (easy, multi, header list): each frees its handle once and
// cannot be copied. CurlResult turns libcurl's codes into the request's result in one place.
#pragma once

#include "platform/HttpRequest.h"

#include <curl/curl.h>

// Ok for CURLE_OK / CURLM_OK, Failed for everything else.
tHttpStatus CurlResult(CURLcode code);
tHttpStatus CurlResult(CURLMcode code);

class tCurlEasy {
public:
  tCurlEasy();
  ~tCurlEasy();
  tCurlEasy(const tCurlEasy &) = delete;
  tCurlEasy &operator=(const tCurlEasy &) = delete;
  CURL *get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }

private:
  CURL *handle_;
};

class tCurlMulti {
public:
  tCurlMulti();
  ~tCurlMulti();
  tCurlMulti(const tCurlMulti &) = delete;
  tCurlMulti &operator=(const tCurlMulti &) = delete;
  CURLM *get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }

private:
  CURLM *handle_;
};

class tCurlHeaderList {
public:
  tCurlHeaderList() = default;
  ~tCurlHeaderList();
  tCurlHeaderList(const tCurlHeaderList &) = delete;
  tCurlHeaderList &operator=(const tCurlHeaderList &) = delete;
  // False when libcurl could not copy the line.
  bool Append(const char *line);
  curl_slist *get() const { return list_; }

private:
  curl_slist *list_ = nullptr;
};
