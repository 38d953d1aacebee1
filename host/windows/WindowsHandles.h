// Owners of the Win32 handles that the Windows host opens: each is closed by
// its own call when its owner goes.
#ifndef HOST_WINDOWS_WINDOWS_HANDLES_H
#define HOST_WINDOWS_WINDOWS_HANDLES_H

#include <memory>
#include <type_traits>

#include <windows.h>


namespace host {

template <typename Handle, auto Close> struct HandleClose
{
	void operator()(Handle handle) const { Close(handle); }
};

template <typename Handle, auto Close>
using OwnedHandle = std::unique_ptr<std::remove_pointer_t<Handle>, HandleClose<Handle, Close>>;

// Events, mutexes, timers, processes.
using KernelHandle = OwnedHandle<HANDLE, CloseHandle>;
using KeyHandle = OwnedHandle<HKEY, RegCloseKey>;
using WindowHandle = OwnedHandle<HWND, DestroyWindow>;
using BrushHandle = OwnedHandle<HBRUSH, DeleteObject>;
using BitmapHandle = OwnedHandle<HBITMAP, DeleteObject>;
// A DC of CreateCompatibleDC.
using MemoryDcHandle = OwnedHandle<HDC, DeleteDC>;

} // namespace host

#endif
