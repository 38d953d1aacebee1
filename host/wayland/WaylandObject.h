// Wayland and xkbcommon objects that are destroyed when their owner goes.
#ifndef HOST_WAYLAND_WAYLAND_OBJECT_H
#define HOST_WAYLAND_WAYLAND_OBJECT_H

#include <memory>


namespace host {

// Calls `Destroy` on the object held, if any.
template <typename Type, void (*Destroy)(Type*)> struct WaylandDeleter
{
	void operator()(Type* object) const { Destroy(object); }
};

// An object of a Wayland or xkbcommon interface, with its destructor request
// or unref function.
template <typename Type, void (*Destroy)(Type*)>
using WaylandObject = std::unique_ptr<Type, WaylandDeleter<Type, Destroy>>;

} // namespace host

#endif
