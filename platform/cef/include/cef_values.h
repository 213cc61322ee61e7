#pragma once

#include "include/cef_base.h"

class CefListValue;

class CefDictionaryValue : public virtual CefBaseRefCounted {
 public:
  static CefRefPtr<CefDictionaryValue> Create();
  virtual bool IsValid() = 0;
  virtual size_t GetSize() = 0;
  virtual bool HasKey(const CefString& key) = 0;
  virtual CefString GetString(const CefString& key) = 0;
  virtual bool SetString(const CefString& key, const CefString& value) = 0;
};

class CefListValue : public virtual CefBaseRefCounted {
 public:
  static CefRefPtr<CefListValue> Create();
  virtual bool IsValid() = 0;
  virtual bool SetSize(size_t size) = 0;
  virtual size_t GetSize() = 0;
  virtual bool Clear() = 0;
  virtual cef_value_type_t GetType(size_t index) = 0;
  // An empty string for a missing entry or one that is not a string.
  virtual CefString GetString(size_t index) = 0;
  virtual int GetInt(size_t index) = 0;
  virtual bool SetString(size_t index, const CefString& value) = 0;
  virtual bool SetInt(size_t index, int value) = 0;
  virtual bool SetNull(size_t index) = 0;
};
