#pragma once

namespace tonal {

// An intrusive list node of the DSP engine: the head is an inert node whose
// owner is null; an element's owner is the object that holds the node.
struct TonalLink {
    TonalLink* next;
    TonalLink* prev;
    void* owner;

    void init() { next = prev = this; }
    bool empty() const { return next == this; }
    void append(TonalLink* node) {
        node->next = this;
        node->prev = prev;
        prev->next = node;
        prev = node;
    }
    void prepend(TonalLink* node) {
        node->next = next;
        node->prev = this;
        next->prev = node;
        next = node;
    }
    void unlink() {
        prev->next = next;
        next->prev = prev;
        next = prev = this;
    }
};

}  // namespace tonal
