// The base of a test fixture on the X server of the X11 tests: the test is
// skipped where there is no server, and fails where it cannot be opened.
#ifndef TESTS_SUPPORT_X11_DISPLAY_FIXTURE_H
#define TESTS_SUPPORT_X11_DISPLAY_FIXTURE_H

// GoogleTest first: Xlib's macros (None, Bool) would break its templates.
#include <gtest/gtest.h>

#include "tests/support/x11_test_display.h"


class X11DisplayFixture : public testing::Test
{
protected:
	void SetUp() override
	{
		if (fDisplay.Name().empty())
			GTEST_SKIP() << "no X server (ZZ_DISPLAY_FILE)";
		ASSERT_TRUE(fDisplay.IsOpen()) << "cannot open display " << fDisplay.Name();
	}

	X11TestDisplay fDisplay;
};

#endif
