// A module image with the version markers that Haiku's compiler links into
// every shared object, beside the two entry points and a function of its own,
// linked with the saver's export map.
#include <cstdint>

extern "C" {
uint32_t _gSharedObjectHaikuVersion = 1;
uint32_t _gSharedObjectHaikuABI = 2;
int32_t saverVersionID = 0;

void*
instantiate_screen_saver(void*, int32_t)
{
	return nullptr;
}

int
own_helper()
{
	return 3;
}
}
