// Table from small integer ids to objects. Id 0 stands for no object; freed ids
// are reused, the most recently freed first.
#pragma once

#include "base/os/win32/core/ederror.h"
#include "base/rtl/array.h"

template <class T>
class TIdMgr {
public:
    TIdMgr() { m_refArray.Add(nullptr); }
    TIdMgr(const TIdMgr&) = delete;
    TIdMgr& operator=(const TIdMgr&) = delete;

    unsigned Add(T* object) {
        ASSERT(object);
        if (!m_freeIds.Count())
            return m_refArray.Add(object);
        unsigned id = m_freeIds.Pop();
        m_refArray[id] = object;
        return id;
    }
    void Free(unsigned index) {
        ASSERT(index < m_refArray.Count());
        ASSERT(m_refArray[index]);
        m_refArray[index] = nullptr;
        m_freeIds.Add(index);
    }
    // Id 0 gives null; any other id must name a live object.
    T* Get(unsigned index) const {
        ASSERT(index < m_refArray.Count());
        ASSERT(!index || m_refArray[index]);
        return m_refArray[index];
    }

private:
    TArray<T*> m_refArray;      // indexed by id; entry 0 stays null
    TArray<unsigned> m_freeIds;  // reused last first
};
