/*
 * Checks how BMessage stores typed fields by name: values come back only under the type they were
 * added with, failed lookups return distinct error codes, and fields can be listed by index. Each
 * test builds its own message.
 */
#include <gtest/gtest.h>

#include <Message.h>

#include <cstring>


TEST(PlatformMessage, FindsWhatWasAddedAndReportsMissingOrMistypedFields)
{
	BMessage message;
	ASSERT_EQ(message.AddInt8("detail", 3), B_OK);
	ASSERT_EQ(message.AddString("name", "face"), B_OK);

	int8 detail = 0;
	EXPECT_EQ(message.FindInt8("detail", &detail), B_OK);
	EXPECT_EQ(detail, 3);

	// Starts at 7 so a write by the failed lookup would show.
	int32 wide = 7;
	EXPECT_EQ(message.FindInt32("detail", &wide), B_BAD_TYPE);
	EXPECT_EQ(wide, 7);
	EXPECT_EQ(message.FindInt8("missing", &detail), B_NAME_NOT_FOUND);
	EXPECT_EQ(message.FindInt8("detail", 1, &detail), B_BAD_INDEX);
	EXPECT_EQ(message.AddInt32("detail", 4), B_BAD_TYPE);

	const char* name = nullptr;
	EXPECT_EQ(message.FindString("name", &name), B_OK);
	EXPECT_STREQ(name, "face");
}


TEST(PlatformMessage, ListsFieldsInTheOrderTheyWereAdded)
{
	BMessage message;
	message.AddBool("b", true);
	message.AddFloat("f", 0.5f);
	message.AddFloat("f", 1.5f);

	// Three adds make two names, because both floats share "f"; valid indices are therefore 0 and
	// 1.
	EXPECT_EQ(message.CountNames(B_ANY_TYPE), 2);
	char* name = nullptr;
	type_code type = 0;
	int32 count = 0;
	ASSERT_EQ(message.GetInfo(B_ANY_TYPE, 1, &name, &type, &count), B_OK);
	EXPECT_STREQ(name, "f");
	EXPECT_EQ(type, B_FLOAT_TYPE);
	EXPECT_EQ(count, 2);
	EXPECT_EQ(message.GetInfo(B_ANY_TYPE, 2, &name, &type), B_BAD_INDEX);
}
