#pragma once
// A list of listeners that the listeners themselves may change while it is walked.
//
//   WalkList<Listener> list;
//   list.ForEach([](Listener& l) { l.OnEvent(); });   // a listener may Add or Remove meanwhile
//
// What is added during a walk joins the list when the walk ends (its first call is in the next walk); what
// is removed during a walk is not visited again and leaves the list when the walk ends. A walk inside a walk
// follows the same rules. Nothing is copied to walk it, so a steady walk allocates nothing.
#include <cstddef>
#include <utility>
#include <vector>

namespace engine {

template <class T>
class WalkList {
  public:
    void Add(T value) { (walking_ ? added_ : items_).push_back({std::move(value), false}); }

    // Removes the first (or, with last, the last) live entry that `pred` accepts; false when there is none.
    template <class Pred>
    bool Remove(Pred pred, bool last = false) {
        std::vector<Entry>* lists[2] = {&items_, &added_};
        if (last) std::swap(lists[0], lists[1]);
        for (auto* list : lists) {
            const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(list->size());
            for (std::ptrdiff_t k = 0; k < n; ++k) {
                const size_t i = static_cast<size_t>(last ? n - 1 - k : k);
                Entry& e = (*list)[i];
                if (e.gone || !pred(e.value)) continue;
                if (walking_) {
                    e.gone = true;
                    holes_ = true;
                } else {
                    list->erase(list->begin() + static_cast<std::ptrdiff_t>(i));
                }
                return true;
            }
        }
        return false;
    }
    void Clear() {
        if (walking_) {
            for (auto& e : items_) e.gone = true;
            holes_ = true;
        } else {
            items_.clear();
        }
        added_.clear();
    }

    // Calls fn on every live entry that was in the list when the walk began, in the order they were added.
    template <class Fn>
    void ForEach(Fn&& fn) {
        ++walking_;
        const size_t n = items_.size();
        for (size_t i = 0; i < n; ++i)
            if (!items_[i].gone) fn(items_[i].value);
        if (--walking_ == 0) Settle();
    }

    template <class Pred>
    bool Any(Pred pred) const {
        for (auto* list : {&items_, &added_})
            for (auto& e : *list)
                if (!e.gone && pred(e.value)) return true;
        return false;
    }
    int Count() const {
        int n = 0;
        for (auto& e : items_) n += !e.gone;
        for (auto& e : added_) n += !e.gone;
        return n;
    }
    bool Empty() const { return Count() == 0; }
    bool Walking() const { return walking_ > 0; }

  private:
    struct Entry {
        T value;
        bool gone;
    };
    void Settle() {
        if (holes_) std::erase_if(items_, [](const Entry& e) { return e.gone; });
        for (auto& e : added_)
            if (!e.gone) items_.push_back(std::move(e));
        added_.clear();
        holes_ = false;
    }

    std::vector<Entry> items_, added_;
    int walking_ = 0;
    bool holes_ = false;
};

}  // namespace engine
