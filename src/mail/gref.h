#pragma once
// Owns one GObject reference (GMime objects).
#include <glib-object.h>

namespace qm {

template <typename T> struct GRef {
    T *p = nullptr;
    explicit GRef(T *object) : p(object) { }
    ~GRef()
    {
        if (p)
            g_object_unref(p);
    }
    GRef(const GRef &) = delete;
    GRef &operator=(const GRef &) = delete;
};

} // namespace qm
