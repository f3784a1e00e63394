#pragma once

#include <gmime/gmime.h>

#include <memory>

namespace lornet {

// Initialises GMime once per process; safe to call from any thread, any number of times.
void ensureGMimeInitialised();

struct GObjectUnref
{
    void operator()(gpointer object) const { g_object_unref(object); }
};

// Owns one reference to a GObject.
template<typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

} // namespace lornet
