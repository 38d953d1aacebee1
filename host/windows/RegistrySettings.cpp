#include "host/windows/RegistrySettings.h"

#include "host/windows/WindowsHandles.h"

#include <WindowsText.h>

#include <string_view>
#include <utility>

#include <windows.h>


namespace host {

namespace {

constexpr const wchar_t* kDetailValue = L"detail";
constexpr DWORD kLowestDetail = 1;
constexpr DWORD kHighestDetail = 10;


// The system's text for an error code, on one line.
std::string
system_error_text(LSTATUS status)
{
	wchar_t* text = nullptr;
	const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM
			| FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_MAX_WIDTH_MASK,
		nullptr, DWORD(status), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
	std::string message = length > 0 ? BPrivate::utf8_text(std::wstring_view(text, length)) : "";
	LocalFree(text);
	while (!message.empty() && (message.back() == ' ' || message.back() == '.'))
		message.pop_back();
	return message.empty() ? "error " + std::to_string(status) : message;
}

} // namespace


RegistrySettings::RegistrySettings(std::wstring key) : fKey(std::move(key))
{
}


std::string
RegistrySettings::_Name() const
{
	return "HKEY_CURRENT_USER\\" + BPrivate::utf8_text(fKey);
}


BMessage
RegistrySettings::Load(std::string& warning) const
{
	BMessage settings;
	HKEY opened = nullptr;
	if (RegOpenKeyExW(HKEY_CURRENT_USER, fKey.c_str(), 0, KEY_QUERY_VALUE, &opened)
		!= ERROR_SUCCESS) {
		return settings;
	}
	const KeyHandle key(opened);
	DWORD type = REG_NONE;
	DWORD value = 0;
	DWORD size = sizeof(value);
	const LSTATUS status = RegQueryValueExW(
		key.get(), kDetailValue, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
	if (status == ERROR_FILE_NOT_FOUND)
		return settings;
	if (status != ERROR_SUCCESS || type != REG_DWORD || size != sizeof(value)
		|| value < kLowestDetail || value > kHighestDetail) {
		warning = _Name() + ": detail is not a DWORD from 1 to 10; the default is used";
		return settings;
	}
	settings.AddInt8("detail", int8(value));
	return settings;
}


bool
RegistrySettings::Save(const BMessage& state, std::string& error) const
{
	int8 detail;
	if (state.FindInt8("detail", &detail) != B_OK)
		return true;
	HKEY created = nullptr;
	LSTATUS status = RegCreateKeyExW(HKEY_CURRENT_USER, fKey.c_str(), 0, nullptr,
		REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr, &created, nullptr);
	if (status == ERROR_SUCCESS) {
		const KeyHandle key(created);
		const DWORD value = DWORD(detail);
		status = RegSetValueExW(key.get(), kDetailValue, 0, REG_DWORD,
			reinterpret_cast<const BYTE*>(&value), sizeof(value));
	}
	if (status != ERROR_SUCCESS) {
		error = "cannot save the settings in " + _Name() + ": " + system_error_text(status);
		return false;
	}
	return true;
}

} // namespace host
