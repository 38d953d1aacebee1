// The settings in the registry: what a read makes of the value that is
// there, and what a save writes. A key of the tests' own under
// HKEY_CURRENT_USER stands in for the saver's.
#include <gtest/gtest.h>

#include "host/windows/RegistrySettings.h"

#include <string>

#include <windows.h>


namespace {

constexpr const wchar_t* kTestKey = L"Software\\ZIDoziziZivaz tests";


class WindowsRegistrySettings : public testing::Test
{
protected:
	void SetUp() override { RegDeleteTreeW(HKEY_CURRENT_USER, kTestKey); }
	void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, kTestKey); }

	static void Put(DWORD type, const void* data, DWORD size)
	{
		HKEY key;
		ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kTestKey, 0, nullptr, 0, KEY_SET_VALUE,
					  nullptr, &key, nullptr),
			ERROR_SUCCESS);
		EXPECT_EQ(RegSetValueExW(key, L"detail", 0, type, static_cast<const BYTE*>(data), size),
			ERROR_SUCCESS);
		RegCloseKey(key);
	}

	static void PutDword(DWORD value) { Put(REG_DWORD, &value, sizeof(value)); }

	host::RegistrySettings fStore{kTestKey};
};

} // namespace


TEST_F(WindowsRegistrySettings, NoKeyIsTheFirstRunWithoutAWord)
{
	std::string warning;
	EXPECT_TRUE(fStore.Load(warning).IsEmpty());
	EXPECT_EQ(warning, "");
}


TEST_F(WindowsRegistrySettings, ADwordFromOneToTenIsTheDetail)
{
	for (const DWORD value : {1u, 6u, 10u}) {
		PutDword(value);
		std::string warning;
		const BMessage settings = fStore.Load(warning);
		int8 detail = 0;
		ASSERT_EQ(settings.FindInt8("detail", &detail), B_OK);
		EXPECT_EQ(detail, int8(value));
		EXPECT_EQ(warning, "");
	}
}


TEST_F(WindowsRegistrySettings, AnyOtherValueIsLeftOutWithOneLine)
{
	const DWORD outOfRange[] = {0, 11, 256 + 6, 0xffffffff};
	for (const DWORD value : outOfRange) {
		SCOPED_TRACE(value);
		PutDword(value);
		std::string warning;
		EXPECT_TRUE(fStore.Load(warning).IsEmpty());
		EXPECT_EQ(warning,
			"HKEY_CURRENT_USER\\Software\\ZIDoziziZivaz tests: detail is not a DWORD from 1 to "
			"10; the default is used");
	}
	const wchar_t text[] = L"6";
	const ULONGLONG wide = 6;
	const BYTE shortValue[2] = {6, 0};
	const struct
	{
		DWORD type;
		const void* data;
		DWORD size;
	} others[] = {
		{REG_SZ, text, sizeof(text)},
		{REG_QWORD, &wide, sizeof(wide)},
		{REG_BINARY, shortValue, sizeof(shortValue)},
		{REG_DWORD, shortValue, sizeof(shortValue)},
		{REG_NONE, nullptr, 0},
	};
	for (const auto& other : others) {
		SCOPED_TRACE(other.type);
		Put(other.type, other.data, other.size);
		std::string warning;
		EXPECT_TRUE(fStore.Load(warning).IsEmpty());
		EXPECT_NE(warning.find("detail is not a DWORD from 1 to 10"), std::string::npos);
	}
}


TEST_F(WindowsRegistrySettings, ASaveWritesTheDetailAsADwordAndReadsBack)
{
	BMessage state;
	state.AddInt8("detail", 7);
	std::string error;
	ASSERT_TRUE(fStore.Save(state, error)) << error;

	DWORD value = 0;
	DWORD type = 0;
	DWORD size = sizeof(value);
	ASSERT_EQ(
		RegGetValueW(HKEY_CURRENT_USER, kTestKey, L"detail", RRF_RT_ANY, &type, &value, &size),
		ERROR_SUCCESS);
	EXPECT_EQ(type, DWORD(REG_DWORD));
	EXPECT_EQ(value, 7u);

	std::string warning;
	int8 detail = 0;
	EXPECT_EQ(fStore.Load(warning).FindInt8("detail", &detail), B_OK);
	EXPECT_EQ(detail, 7);
}


TEST_F(WindowsRegistrySettings, AStateWithoutADetailWritesNothing)
{
	std::string error;
	EXPECT_TRUE(fStore.Save(BMessage(), error));
	HKEY key;
	EXPECT_NE(RegOpenKeyExW(HKEY_CURRENT_USER, kTestKey, 0, KEY_READ, &key), ERROR_SUCCESS);
}


TEST_F(WindowsRegistrySettings, AKeyThatCannotBeMadeIsOneLine)
{
	// A key's name has at most 255 characters.
	const host::RegistrySettings store(std::wstring(kTestKey) + L"\\" + std::wstring(300, L'x'));
	BMessage state;
	state.AddInt8("detail", 7);
	std::string error;
	EXPECT_FALSE(store.Save(state, error));
	EXPECT_EQ(error.rfind("cannot save the settings in HKEY_CURRENT_USER\\", 0), 0u) << error;
	EXPECT_EQ(error.find('\n'), std::string::npos);
}
