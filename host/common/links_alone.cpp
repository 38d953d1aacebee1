// Nothing to run: the program exists so that the shared part is linked
// whole without the outputs' libraries (see CMakeLists.txt).
int
main()
{
	return 0;
}
