/* The cheapest client that puts a frame like the saver's on every tick: the
 * anchor of bench/user-cost that the saver's cost is judged against. It
 * draws on the root window through MIT-SHM, 20 frames a second: each frame
 * it rewrites the centre 58 % of the columns of the centre 96 % of the rows
 * with memcpy (from one of two pictures, so that every frame changes), puts
 * those rows whole, and waits for the server's completion event before it
 * writes into the segment again. It runs until it is killed.
 */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <time.h>

static const long kTickNanoseconds = 50000000L;

int
main(void)
{
	Display* display = XOpenDisplay(NULL);
	if (display == NULL || !XShmQueryExtension(display)) {
		fprintf(stderr, "full_frame_client: no display with MIT-SHM\n");
		return 1;
	}
	const int screen = DefaultScreen(display);
	const Window root = RootWindow(display, screen);
	const int width = DisplayWidth(display, screen);
	const int height = DisplayHeight(display, screen);
	XShmSegmentInfo segment;
	XImage* image = XShmCreateImage(display, DefaultVisual(display, screen),
		(unsigned)DefaultDepth(display, screen), ZPixmap, NULL, &segment, (unsigned)width,
		(unsigned)height);
	if (image == NULL) {
		fprintf(stderr, "full_frame_client: no shared image\n");
		return 1;
	}
	const size_t bytes = (size_t)image->bytes_per_line * (size_t)height;
	segment.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
	segment.shmaddr = image->data = shmat(segment.shmid, NULL, 0);
	segment.readOnly = False;
	XShmAttach(display, &segment);
	XSync(display, False);
	shmctl(segment.shmid, IPC_RMID, NULL);
	memset(image->data, 0, bytes);

	/* Two pictures of grey stripes, as the face's shades are. */
	char* pictures[2];
	for (int p = 0; p < 2; p++) {
		pictures[p] = malloc(bytes);
		for (size_t i = 0; i < bytes / 4; i++)
			((uint32_t*)pictures[p])[i] = (uint32_t)((i / 7 + (size_t)p) % 200) * 0x010101u;
	}
	const int completion = XShmGetEventBase(display) + ShmCompletion;
	const int firstColumn = width * 21 / 100;
	const int columns = width * 58 / 100;
	const int firstRow = height * 2 / 100;
	const int rows = height * 96 / 100;
	const int pixelBytes = image->bits_per_pixel / 8;
	GC gc = XCreateGC(display, root, 0, NULL);

	struct timespec next;
	clock_gettime(CLOCK_MONOTONIC, &next);
	for (unsigned long frame = 0;; frame++) {
		const char* picture = pictures[frame % 2];
		for (int row = firstRow; row < firstRow + rows; row++) {
			const size_t at
				= (size_t)row * (size_t)image->bytes_per_line + (size_t)(firstColumn * pixelBytes);
			memcpy(image->data + at, picture + at, (size_t)(columns * pixelBytes));
		}
		XShmPutImage(display, root, gc, image, 0, firstRow, 0, firstRow, (unsigned)width,
			(unsigned)rows, True);
		XFlush(display);
		XEvent event;
		do
			XNextEvent(display, &event);
		while (event.type != completion);

		next.tv_nsec += kTickNanoseconds;
		if (next.tv_nsec >= 1000000000L) {
			next.tv_nsec -= 1000000000L;
			next.tv_sec++;
		}
		clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, NULL);
	}
}
