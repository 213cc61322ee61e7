#pragma once
// Reference-counted pointer of the framework's objects.

#include <cstddef>
#include <type_traits>
#include <utility>

template <class T>
class CefRefPtr {
 public:
  CefRefPtr() = default;
  CefRefPtr(std::nullptr_t) {}
  CefRefPtr(T* p) : ptr_(p) {
    if (ptr_) ptr_->AddRef();
  }
  CefRefPtr(const CefRefPtr& r) : CefRefPtr(r.ptr_) {}
  CefRefPtr(CefRefPtr&& r) noexcept : ptr_(r.ptr_) { r.ptr_ = nullptr; }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  CefRefPtr(const CefRefPtr<U>& r) : CefRefPtr(r.get()) {}
  ~CefRefPtr() {
    if (ptr_) ptr_->Release();
  }
  CefRefPtr& operator=(CefRefPtr r) noexcept {
    std::swap(ptr_, r.ptr_);
    return *this;
  }
  CefRefPtr& operator=(std::nullptr_t) {
    reset();
    return *this;
  }

  T* get() const { return ptr_; }
  T& operator*() const { return *ptr_; }
  T* operator->() const { return ptr_; }
  explicit operator bool() const { return ptr_ != nullptr; }
  void reset() { CefRefPtr().swap(*this); }
  void swap(CefRefPtr& r) noexcept { std::swap(ptr_, r.ptr_); }

  template <class U>
  bool operator==(const CefRefPtr<U>& r) const {
    return ptr_ == r.get();
  }
  bool operator==(std::nullptr_t) const { return ptr_ == nullptr; }

 private:
  T* ptr_ = nullptr;
};

// A pointer handed into a call that the callee must not keep.
template <class T>
using CefRawPtr = T*;
