#pragma once
// Handles: references to nodes and components that read as empty once their object is gone.
//
//   Handle<Enemy> target = enemy;      // from a reference or a pointer
//   if (Enemy* e = target.get()) ...   // nullptr once the enemy was destroyed
//
// Every node and component takes a slot of one table when it is made; the slot's generation grows when its
// object goes, so a handle taken before reads as empty, even after the slot was taken again by another
// object. A handle is two numbers: it can be copied, stored and captured freely, and holding one never keeps
// anything alive.
//
// Copying a template: handles that a component of the template holds into the template's own tree point into
// the copy afterwards, without a line of remapping (see CloneMap in Node.h).
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace engine {

class Node;
class Component;

struct HandleId {
    uint32_t slot = UINT32_MAX;
    uint32_t gen = 0;
    bool operator==(const HandleId&) const = default;
};

class HandleTable {
  public:
    // A slot for a new object (nullptr: reserved, reads as empty until Bind).
    static HandleId Take(void* obj);
    static void Bind(HandleId id, void* obj);
    // The object goes: its handles read as empty from now on and the slot can be taken again.
    static void Release(HandleId id);
    static void* Find(HandleId id) {
        return id.slot < count_ && entries_[id.slot].gen == id.gen ? entries_[id.slot].obj : nullptr;
    }
    static int LiveCount();

  private:
    struct Entry {
        void* obj = nullptr;
        uint32_t gen = 1;
    };
    friend struct HandleStore;
    // The table's storage, mirrored here so that a look-up is two loads and a compare.
    static inline Entry* entries_ = nullptr;
    static inline uint32_t count_ = 0;
};

namespace detail {
// While a tree is copied: the copies' ids by their originals' slots (set by CloneMap).
struct HandleTranslation {
    virtual ~HandleTranslation() = default;
    virtual HandleId Translate(HandleId original) const = 0;
};
inline const HandleTranslation* copying = nullptr;
inline HandleId CopyId(HandleId id) {
    return copying ? copying->Translate(id) : id;
}
}  // namespace detail

template <class T>
class Handle {
  public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* p) : id_(p ? p->handleId() : HandleId{}) {}
    Handle(T& r) : id_(r.handleId()) {}
    template <class U>
    requires(!std::is_same_v<U, T> && std::is_convertible_v<U*, T*>) Handle(const Handle<U>& o)
        : id_(detail::CopyId(o.id())) {}
    Handle(const Handle& o) : id_(detail::CopyId(o.id_)) {}
    Handle& operator=(const Handle& o) {
        id_ = detail::CopyId(o.id_);
        return *this;
    }

    // The object, or nullptr once it is gone.
    T* get() const {
        static_assert(std::is_same_v<std::remove_const_t<T>, Node> || std::is_base_of_v<Component, T>,
                      "handles reach nodes and components");
        void* p = HandleTable::Find(id_);
        if constexpr (std::is_same_v<std::remove_const_t<T>, Node>)
            return static_cast<T*>(p);
        else
            return p ? static_cast<T*>(static_cast<Component*>(p)) : nullptr;
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Handle& o) const { return id_ == o.id_; }
    bool operator==(const T* p) const { return get() == p; }
    // Named an object once, whether or not it is still there.
    bool assigned() const { return id_.slot != UINT32_MAX; }
    void reset() { id_ = {}; }
    HandleId id() const { return id_; }

  private:
    HandleId id_;
};

}  // namespace engine
