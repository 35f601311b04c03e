// Owners of libcurl's handles (easy, multi, header list): each frees its handle once and
// cannot be copied. CurlOk turns libcurl's codes into a result in one place.
#pragma once

#include <curl/curl.h>

// True for CURLE_OK / CURLM_OK, false for everything else.
bool CurlOk(CURLcode code);
bool CurlOk(CURLMcode code);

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
