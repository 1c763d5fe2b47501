#pragma once

#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

// A task: a copyable callable without arguments or result. Callables up to
// kInlineSize bytes that move without throwing (a lambda capturing a few pointers,
// a shared_ptr, a weak callback's flag) live inside the closure, so posting one
// allocates nothing; larger ones are kept on the heap.
namespace nbase {

class Closure {
 public:
  static constexpr size_t kInlineSize = 56;  // the closure is one cache line

  Closure() noexcept = default;
  Closure(std::nullptr_t) noexcept {}  // NOLINT: an empty closure, as from a null function

  template <typename F, typename D = std::decay_t<F>,
            typename = std::enable_if_t<!std::is_same_v<D, Closure> && std::is_invocable_v<D&>>>
  Closure(F&& callable) {  // NOLINT: implicit, like any function wrapper
    // A null function pointer or an empty function wrapper makes an empty closure.
    if constexpr (std::is_constructible_v<bool, const D&>) {
      if (!static_cast<bool>(callable)) return;
    }
    if constexpr (kStoredInline<D>) {
      ::new (static_cast<void*>(storage_)) D(std::forward<F>(callable));
    } else {
      *reinterpret_cast<D**>(storage_) = new D(std::forward<F>(callable));
    }
    ops_ = &kOps<D>;
  }

  Closure(const Closure& other) : ops_(other.ops_) {
    if (ops_) ops_->copy(other.storage_, storage_);
  }
  Closure(Closure&& other) noexcept : ops_(other.ops_) {
    if (ops_) ops_->relocate(other.storage_, storage_);
    other.ops_ = nullptr;
  }
  Closure& operator=(const Closure& other) {
    if (this != &other) *this = Closure(other);
    return *this;
  }
  Closure& operator=(Closure&& other) noexcept {
    if (this != &other) {
      reset();
      ops_ = other.ops_;
      if (ops_) ops_->relocate(other.storage_, storage_);
      other.ops_ = nullptr;
    }
    return *this;
  }
  Closure& operator=(std::nullptr_t) noexcept {
    reset();
    return *this;
  }
  ~Closure() { reset(); }

  explicit operator bool() const noexcept { return ops_ != nullptr; }
  // Like a function wrapper, a const closure still runs its callable as it is.
  void operator()() const { ops_->invoke(const_cast<unsigned char*>(storage_)); }

 private:
  struct Ops {
    void (*invoke)(void* storage);
    void (*copy)(const void* from, void* to);
    // Moves the callable from one storage to another and ends the source's.
    void (*relocate)(void* from, void* to) noexcept;
    void (*destroy)(void* storage) noexcept;
  };

  template <typename D>
  static constexpr bool kStoredInline = sizeof(D) <= kInlineSize && alignof(D) <= alignof(void*) &&
                                        std::is_nothrow_move_constructible_v<D>;

  template <typename D>
  static D& Get(void* storage) {
    if constexpr (kStoredInline<D>) {
      return *std::launder(reinterpret_cast<D*>(storage));
    } else {
      return **reinterpret_cast<D**>(storage);
    }
  }

  template <typename D>
  static void Invoke(void* storage) {
    Get<D>(storage)();
  }
  template <typename D>
  static void Copy(const void* from, void* to) {
    const D& source = Get<D>(const_cast<void*>(from));
    if constexpr (kStoredInline<D>) {
      ::new (to) D(source);
    } else {
      *static_cast<D**>(to) = new D(source);
    }
  }
  template <typename D>
  static void Relocate(void* from, void* to) noexcept {
    if constexpr (!kStoredInline<D>) {
      *static_cast<D**>(to) = *static_cast<D**>(from);
    } else if constexpr (std::is_trivially_copyable_v<D>) {
      std::memcpy(to, from, sizeof(D));
    } else {
      D& source = Get<D>(from);
      ::new (to) D(std::move(source));
      source.~D();
    }
  }
  template <typename D>
  static void Destroy(void* storage) noexcept {
    if constexpr (kStoredInline<D>) {
      Get<D>(storage).~D();
    } else {
      delete *static_cast<D**>(storage);
    }
  }

  template <typename D>
  static constexpr Ops kOps = {&Invoke<D>, &Copy<D>, &Relocate<D>, &Destroy<D>};

  void reset() noexcept {
    if (ops_) ops_->destroy(storage_);
    ops_ = nullptr;
  }

  alignas(void*) unsigned char storage_[kInlineSize];
  const Ops* ops_ = nullptr;
};

}  // namespace nbase
