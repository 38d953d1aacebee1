// Keeps wine's desktop process while the tests run: wine ends it a few
// seconds after its last program, and the test program that starts it again
// gives it its output, which the desktop then holds open to the end.
#include <windows.h>


int
main()
{
	GetDesktopWindow();
	Sleep(INFINITE);
	return 0;
}
