#include "tests/support/wayland_virtual_pointer.h"

#include "host/wayland/WaylandObject.h"

#include <cstring>

#include <linux/input-event-codes.h>
#include <wayland-client.h>

#include <wlr-virtual-pointer-unstable-v1-client-protocol.h>


namespace test {

using host::WaylandObject;


struct VirtualPointer::Objects
{
	WaylandObject<wl_display, wl_display_disconnect> display;
	WaylandObject<wl_registry, wl_registry_destroy> registry;
	WaylandObject<wl_seat, wl_seat_destroy> seat;
	WaylandObject<zwlr_virtual_pointer_manager_v1, zwlr_virtual_pointer_manager_v1_destroy> manager;
	WaylandObject<zwlr_virtual_pointer_v1, zwlr_virtual_pointer_v1_destroy> pointer;
};


namespace {

void
global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t)
{
	auto& objects = *static_cast<VirtualPointer::Objects*>(data);
	if (std::strcmp(interface, wl_seat_interface.name) == 0 && objects.seat == nullptr) {
		objects.seat.reset(
			static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1)));
	} else if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0) {
		objects.manager.reset(static_cast<zwlr_virtual_pointer_manager_v1*>(
			wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1)));
	}
}


const wl_registry_listener kRegistry = {
	.global = global,
	.global_remove = [](void*, wl_registry*, uint32_t) {},
};

} // namespace


VirtualPointer::VirtualPointer(const std::string& socket) : fObjects(std::make_unique<Objects>())
{
	Objects& objects = *fObjects;
	objects.display.reset(wl_display_connect(socket.c_str()));
	if (objects.display == nullptr)
		return;
	objects.registry.reset(wl_display_get_registry(objects.display.get()));
	wl_registry_add_listener(objects.registry.get(), &kRegistry, &objects);
	wl_display_roundtrip(objects.display.get());
	if (objects.manager == nullptr)
		return;
	objects.pointer.reset(zwlr_virtual_pointer_manager_v1_create_virtual_pointer(
		objects.manager.get(), objects.seat.get()));
	wl_display_roundtrip(objects.display.get());
}


VirtualPointer::~VirtualPointer()
{
	fObjects->pointer.reset();
	fObjects->manager.reset();
	fObjects->seat.reset();
	fObjects->registry.reset();
}


bool
VirtualPointer::Ok() const
{
	return fObjects->pointer != nullptr;
}


void
VirtualPointer::Move(double dx, double dy)
{
	zwlr_virtual_pointer_v1_motion(
		fObjects->pointer.get(), fTime++, wl_fixed_from_double(dx), wl_fixed_from_double(dy));
	_Send();
}


void
VirtualPointer::Click()
{
	for (const auto state : {WL_POINTER_BUTTON_STATE_PRESSED, WL_POINTER_BUTTON_STATE_RELEASED}) {
		zwlr_virtual_pointer_v1_button(fObjects->pointer.get(), fTime++, BTN_LEFT, state);
		_Send();
	}
}


void
VirtualPointer::_Send()
{
	zwlr_virtual_pointer_v1_frame(fObjects->pointer.get());
	wl_display_roundtrip(fObjects->display.get());
}

} // namespace test
