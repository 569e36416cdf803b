#pragma once
// An owned, opaque reference to data an output back end attaches to a frame
// slot (a picture record with its lock, pixel buffer and bitmap, or one
// subtitle image). The engine does not know the type; the back end that
// attaches the data gives the hook that releases it.
//
// Threads: not shared by itself; it follows the rules of the slot it sits in.

#include <utility>

using TBackEndReleaseHook = void (*)(void* data);

class TBackEndRef {
 public:
  TBackEndRef() = default;
  TBackEndRef(void* data, TBackEndReleaseHook release) : data_(data), release_(release) {}
  ~TBackEndRef() { Reset(); }

  TBackEndRef(const TBackEndRef&) = delete;
  TBackEndRef& operator=(const TBackEndRef&) = delete;
  TBackEndRef(TBackEndRef&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)), release_(std::exchange(other.release_, nullptr)) {}
  TBackEndRef& operator=(TBackEndRef&& other) noexcept {
    if (this != &other) {
      Reset();
      data_ = std::exchange(other.data_, nullptr);
      release_ = std::exchange(other.release_, nullptr);
    }
    return *this;
  }

  // Releases the held data (through its hook) and holds nothing.
  void Reset() {
    void* data = std::exchange(data_, nullptr);
    TBackEndReleaseHook release = std::exchange(release_, nullptr);
    if (data && release) release(data);
  }
  // Releases the held data and takes `data` with its hook.
  void Reset(void* data, TBackEndReleaseHook release) {
    Reset();
    data_ = data;
    release_ = release;
  }

  void* Get() const { return data_; }
  template <class T>
  T* As() const { return static_cast<T*>(data_); }
  explicit operator bool() const { return data_ != nullptr; }

 private:
  void* data_ = nullptr;
  TBackEndReleaseHook release_ = nullptr;
};
