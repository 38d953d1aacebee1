// The saver's settings on Windows, per user in the registry: the key
// HKEY_CURRENT_USER\Software\ZIDoziziZivaz, the detail as the DWORD value
// `detail`.
#ifndef HOST_WINDOWS_REGISTRY_SETTINGS_H
#define HOST_WINDOWS_REGISTRY_SETTINGS_H

#include <Message.h>

#include <string>


namespace host {

inline constexpr const wchar_t* kSettingsKey = L"Software\\ZIDoziziZivaz";


class RegistrySettings
{
public:
	// The key under HKEY_CURRENT_USER (another one for the tests).
	explicit RegistrySettings(std::wstring key = kSettingsKey);

	// The stored settings: `detail` (int8) when the value is a DWORD from 1
	// to 10. A missing key or value gives an empty message and no warning
	// (the first run); a value of another type or size, or out of that
	// range, is left out with one line in `warning` (the module's default
	// then holds). Otherwise `warning` is left empty.
	BMessage Load(std::string& warning) const;

	// Writes the state's `detail` (int8) as the DWORD value, making the key
	// where it is missing; a state without it writes nothing. False with
	// one line in `error` when the key cannot be made or written.
	bool Save(const BMessage& state, std::string& error) const;

private:
	// HKEY_CURRENT_USER\KEY, for messages.
	std::string _Name() const;

	std::wstring fKey;
};

} // namespace host

#endif
