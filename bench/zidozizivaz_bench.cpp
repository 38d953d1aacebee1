// Times each stage of a steady-state frame on its own, the saver's whole
// frame, and the anchors the frame is judged against, for three screen sizes
// and three details:
//
//   Clear/WxH, MakeReady/WxH          the buffer's per-frame steps
//   Set/dN, LiteralSet/dN, Roteer/dN  the mesh (no size involved)
//   Exp/dN, CLibraryExp/dN            the mesh's exponentials by our exp and by
//                                     the C library's
//   Draw/WxH/dN                       the surface's Draw (shading and fill)
//   Fill/WxH/dN                       our filler alone on the frame's triangles
//   Cairo/WxH/dN                      cairo filling the same triangles
//   Floor/WxH/dN                      what a frame cannot avoid (see Floor)
//   TriangleFloor/WxH/dN              the floor that counts triangles (see
//                                     TriangleFloor)
//   Saver/WxH/dN                      the saver's Draw, frame after frame
//                                     (once round, written from kept frames)
//   DrawnSaver/WxH/dN                 the saver's frame drawn afresh every time,
//                                     as before a frame is kept
//   ColdSaver/WxH/dN                  the saver's Draw with its data out of the
//                                     caches, as after the sleep between frames
//   SleptSaver/WxH/dN                 the saver's Draw after a sleep of most of
//                                     a tick, as it runs
//
// bench/compare runs this program and prints the ratios.
#include <benchmark/benchmark.h>

#include "geometry/RVTriangle.h"
#include "geometry/RVVertex.h"
#include "math/Functions.h"
#include "render/RVBuffer.h"
#include "saver/ZIDoziziZivaz.h"
#include "surface/RVParser.h"
#include "tests/support/CountingNew.h"
#include "tests/support/LiteralSet.h"
#include "tests/support/mesh_exponents.h"

#include <Bitmap.h>
#include <GraphicsDefs.h>
#include <Message.h>
#include <Point.h>
#include <Rect.h>
#include <ScreenSaver.h>
#include <View.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include <cairo.h>


namespace {

struct Size
{
	int width;
	int height;
};

const Size kSizes[] = {{640, 480}, {1920, 1080}, {3840, 2160}};
const int kDetails[] = {1, 5, 10};

// The frame whose triangles the fill, cairo and the floor are measured on:
// amplitude 0.6, on the way up.
const int kSampleFrame = 10;


// The saver's amplitude walk, by the saver's own step, on an amplitude of
// its own so that the saver's state is left alone: 0.1, 0.15, ... 1, back
// down to 0 and up again.
class Amplitude
{
public:
	float Next()
	{
		StepAmplitude(fF, fDx);
		return fF;
	}

private:
	float fF = 0.05f;
	float fDx = 0.05f;
};


// A buffer of the screen's size with the saver's scale, and a surface in
// flat mode drawing into it.
struct Scene
{
	Scene(Size size, int detail) :
		buffer(BRect(0, 0, size.width - 1, size.height - 1), (float)((size.height - 1) / 2)),
		surface("", &buffer, 2)
	{
		Create(&surface, detail);
	}

	void Prepare(float amplitude)
	{
		buffer.Clear();
		Set(&surface, amplitude);
		surface.Roteer(-15, 10, 0);
	}

	RVBuffer buffer;
	Vozo surface;
};


// A triangle as the flat fill receives it: projected corners and shaded
// colour, worked out as DrawFlat does.
struct FlatTriangle
{
	BPoint corner[3];
	rgb_color color;
};


std::vector<FlatTriangle>
FrameTriangles(const Scene& scene)
{
	RVVertex light(1.5f, 0.5f, -2.0f);
	light.Normalize();
	const RVBuffer& buffer = scene.buffer;
	std::vector<FlatTriangle> result;
	for (int32 i = 0; i < scene.surface.count; i++) {
		const RVTriangle& triangle = scene.surface.triangles[i];
		if (!(triangle.normal.z <= 0))
			continue;
		const RVVertex w = triangle.normal * light;
		const float shade = (float)(1 - std::sqrt((double)w.x * w.x + (double)w.y * w.y) / 1.5);
		FlatTriangle flat;
		flat.color = triangle.color;
		flat.color.red = (uint8)(int)(shade * triangle.color.red);
		flat.color.green = (uint8)(int)(shade * triangle.color.green);
		flat.color.blue = (uint8)(int)(shade * triangle.color.blue);
		for (int k = 0; k < 3; k++) {
			flat.corner[k]
				= BPoint((float)((double)buffer.scale * triangle.vertex[k].x + buffer.width / 2),
					(float)((double)buffer.scale * triangle.vertex[k].y + buffer.height / 2));
		}
		result.push_back(flat);
	}
	return result;
}


// Counts the pixels the filler writes for the triangles, overdraw included,
// by the filler's pixel rule tested at every pixel centre of each
// triangle's box, and marks them in `mask`.
int64
CountCovered(
	const std::vector<FlatTriangle>& triangles, int width, int height, std::vector<uint8>& mask)
{
	mask.assign((size_t)width * height, 0);
	int64 written = 0;
	for (const FlatTriangle& triangle : triangles) {
		int64 x[3];
		int64 y[3];
		bool usable = true;
		for (int k = 0; k < 3; k++) {
			const double cx = triangle.corner[k].x;
			const double cy = triangle.corner[k].y;
			if (!(std::fabs(cx) <= 4194304.0) || !(std::fabs(cy) <= 4194304.0))
				usable = false;
			x[k] = (int64)std::floor(cx * 256 + 0.5);
			y[k] = (int64)std::floor(cy * 256 + 0.5);
		}
		if (!usable)
			continue;
		const int64 area = (x[1] - x[0]) * (y[2] - y[0]) - (y[1] - y[0]) * (x[2] - x[0]);
		if (area == 0)
			continue;
		if (area < 0) {
			std::swap(x[1], x[2]);
			std::swap(y[1], y[2]);
		}
		const int64 left = std::max<int64>(0, (*std::min_element(x, x + 3) - 128) / 256 - 1);
		const int64 right = std::min<int64>(width - 1, (*std::max_element(x, x + 3)) / 256 + 1);
		const int64 top = std::max<int64>(0, (*std::min_element(y, y + 3) - 128) / 256 - 1);
		const int64 bottom = std::min<int64>(height - 1, (*std::max_element(y, y + 3)) / 256 + 1);
		for (int64 row = top; row <= bottom; row++) {
			for (int64 column = left; column <= right; column++) {
				const int64 px = 256 * column + 128;
				const int64 py = 256 * row + 128;
				bool covered = true;
				for (int e = 0; e < 3 && covered; e++) {
					const int f = (e + 1) % 3;
					const int64 dx = x[f] - x[e];
					const int64 dy = y[f] - y[e];
					const int64 edge = dx * (py - y[e]) - dy * (px - x[e]);
					const bool topLeft = dy < 0 || (dy == 0 && dx > 0);
					covered = edge > 0 || (edge == 0 && topLeft);
				}
				if (covered) {
					written++;
					mask[(size_t)row * width + column] = 1;
				}
			}
		}
	}
	return written;
}


// One size and detail, made once and shared by the benchmarks of that case.
struct Case
{
	Case(Size size, int detail) : size(size), detail(detail), scene(size, detail)
	{
		Amplitude amplitude;
		float sample = 0;
		for (int frame = 0; frame <= kSampleFrame; frame++)
			sample = amplitude.Next();
		scene.Prepare(sample);
		triangles = FrameTriangles(scene);

		std::vector<uint8> mask;
		written = CountCovered(triangles, size.width, size.height, mask);

		// The count stands for the filler only if it covers the same pixels.
		scene.surface.Draw();
		scene.buffer.MakeReady();
		const uint32* bits = static_cast<const uint32*>(scene.buffer.Bits());
		size_t differ = 0;
		for (size_t i = 0; i < mask.size(); i++)
			differ += (bits[i] != 0) != (mask[i] != 0);
		if (differ != 0) {
			fprintf(stderr,
				"warning: %dx%d detail %d: the pixel count and the filler "
				"disagree at %zu pixels\n",
				size.width, size.height, detail, differ);
		}
		exponents = test::MeshExponents(detail);
	}

	Size size;
	int detail;
	Scene scene;
	std::vector<FlatTriangle> triangles;
	int64 written;
	std::vector<double> exponents;
};


Case&
GetCase(Size size, int detail)
{
	static std::map<std::tuple<int, int, int>, std::unique_ptr<Case>> cases;
	std::unique_ptr<Case>& entry = cases[{size.width, size.height, detail}];
	if (!entry)
		entry = std::make_unique<Case>(size, detail);
	return *entry;
}


std::string
SizeName(Size size)
{
	return std::to_string(size.width) + "x" + std::to_string(size.height);
}


void
Clear(benchmark::State& state, Size size)
{
	Scene& scene = GetCase(size, 1).scene;
	for (auto _ : state) {
		scene.buffer.Clear();
		benchmark::ClobberMemory();
	}
	state.SetBytesProcessed(state.iterations() * int64(size.width) * size.height * 4);
}


void
MakeReady(benchmark::State& state, Size size)
{
	Scene& scene = GetCase(size, 1).scene;
	for (auto _ : state) {
		state.PauseTiming();
		scene.buffer.DrawFlat(scene.surface.triangles[0]);
		state.ResumeTiming();
		scene.buffer.MakeReady();
	}
}


void
SetMesh(benchmark::State& state, int detail, void (*set)(Vozo*, float))
{
	Scene& scene = GetCase(kSizes[0], detail).scene;
	Amplitude amplitude;
	for (auto _ : state) {
		set(&scene.surface, amplitude.Next());
		benchmark::ClobberMemory();
	}
}


void
Roteer(benchmark::State& state, int detail)
{
	Scene& scene = GetCase(kSizes[0], detail).scene;
	Amplitude amplitude;
	for (auto _ : state) {
		state.PauseTiming();
		Set(&scene.surface, amplitude.Next());
		state.ResumeTiming();
		scene.surface.Roteer(-15, 10, 0);
		benchmark::ClobberMemory();
	}
}


void
Draw(benchmark::State& state, Size size, int detail)
{
	Scene& scene = GetCase(size, detail).scene;
	Amplitude amplitude;
	for (auto _ : state) {
		state.PauseTiming();
		scene.Prepare(amplitude.Next());
		state.ResumeTiming();
		scene.surface.Draw();
		state.PauseTiming();
		scene.buffer.MakeReady();
		state.ResumeTiming();
	}
}


void
Fill(benchmark::State& state, Size size, int detail)
{
	Case& sample = GetCase(size, detail);
	RVBuffer& buffer = sample.scene.buffer;
	BView view(buffer.Bounds(), nullptr, 0, 0);
	buffer.AddChild(&view);
	for (auto _ : state) {
		for (const FlatTriangle& triangle : sample.triangles) {
			view.SetHighColor(triangle.color);
			view.FillTriangle(triangle.corner[0], triangle.corner[1], triangle.corner[2]);
		}
		benchmark::ClobberMemory();
	}
	buffer.RemoveChild(&view);
	state.counters["triangles"] = (double)sample.triangles.size();
	state.counters["pixels"] = (double)sample.written;
}


void
Cairo(benchmark::State& state, Size size, int detail)
{
	Case& sample = GetCase(size, detail);
	cairo_surface_t* surface
		= cairo_image_surface_create(CAIRO_FORMAT_RGB24, size.width, size.height);
	cairo_t* cr = cairo_create(surface);
	cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
	for (auto _ : state) {
		for (const FlatTriangle& triangle : sample.triangles) {
			cairo_set_source_rgb(cr, triangle.color.red / 255.0, triangle.color.green / 255.0,
				triangle.color.blue / 255.0);
			cairo_move_to(cr, triangle.corner[0].x, triangle.corner[0].y);
			cairo_line_to(cr, triangle.corner[1].x, triangle.corner[1].y);
			cairo_line_to(cr, triangle.corner[2].x, triangle.corner[2].y);
			cairo_close_path(cr);
			cairo_fill(cr);
		}
		cairo_surface_flush(surface);
	}
	cairo_destroy(cr);
	cairo_surface_destroy(surface);
}


// The six exponentials of every grid point that the heights are made of.
double
sum_exponentials(const Case& sample, double (*exponential)(double))
{
	double sum = 0;
	for (double exponent : sample.exponents)
		sum += exponential(exponent);
	return sum;
}


// std::exp as one function.
double
c_library_exp(double x)
{
	return std::exp(x);
}


// The mesh's exponentials by the module's exp or by the C library's.
void
Exponentials(benchmark::State& state, int detail, double (*exponential)(double))
{
	const Case& sample = GetCase(kSizes[0], detail);
	for (auto _ : state)
		benchmark::DoNotOptimize(sum_exponentials(sample, exponential));
	state.counters["exp_calls"] = (double)sample.exponents.size();
}


// What a frame cannot avoid: zeroing its words, writing as many words as its
// fill writes, and the exponentials of the heights.
void
Floor(benchmark::State& state, Size size, int detail)
{
	Case& sample = GetCase(size, detail);
	uint32* bits = static_cast<uint32*>(sample.scene.buffer.Bits());
	const size_t words = (size_t)size.width * size.height;
	for (auto _ : state) {
		std::memset(bits, 0, words * 4);
		for (size_t left = (size_t)sample.written; left > 0;) {
			const size_t chunk = std::min(left, words);
			std::memset(bits, 0, chunk * 4);
			left -= chunk;
		}
		benchmark::DoNotOptimize(sum_exponentials(sample, math::Exp));
		benchmark::ClobberMemory();
	}
	state.counters["exp_calls"] = (double)sample.exponents.size();
	state.counters["fill_words"] = (double)sample.written;
}


// The simplest float-slope span filler: the corners sorted by y, every pixel
// row whose centre lies between the top and the bottom corner, its span's ends
// stepped along the two edges by their slopes and rounded to the nearest pixel
// centre. No tie rule and no exactness; writes are only kept inside the
// bitmap. So it does strictly less per triangle than any exact filler.
// Returns the pixels written.
int64
fill_spans(uint32* bits, int width, int height, const FlatTriangle& triangle)
{
	BPoint p[3] = {triangle.corner[0], triangle.corner[1], triangle.corner[2]};
	if (p[1].y < p[0].y)
		std::swap(p[0], p[1]);
	if (p[2].y < p[1].y)
		std::swap(p[1], p[2]);
	if (p[1].y < p[0].y)
		std::swap(p[0], p[1]);
	const uint32 color = 0xff000000u | (uint32)triangle.color.red << 16
		| (uint32)triangle.color.green << 8 | triangle.color.blue;
	// The first row or column whose centre lies past `value` (a centre on it
	// goes either way), in [0, limit]; truncation rounds, since the value is
	// not negative.
	const auto index = [](float value, int limit) {
		return (int)(std::clamp(value, 0.0f, (float)limit) + 0.5f);
	};
	const int top = index(p[0].y, height);
	const int middle = index(p[1].y, height);
	const int bottom = index(p[2].y, height);
	if (top >= bottom)
		return 0;
	const float across = (p[2].x - p[0].x) / (p[2].y - p[0].y);
	int64 written = 0;
	// Rows [from, to): a on the edge from p[0] to p[2], b on the edge from
	// `start` to `stop`.
	const auto rows = [&](int from, int to, BPoint start, BPoint stop) {
		if (from >= to)
			return;
		const float along = (stop.x - start.x) / (stop.y - start.y);
		float a = p[0].x + ((float)from + 0.5f - p[0].y) * across;
		float b = start.x + ((float)from + 0.5f - start.y) * along;
		for (int row = from; row < to; row++, a += across, b += along) {
			const int left = index(std::min(a, b), width);
			const int right = index(std::max(a, b), width);
			uint32* line = bits + (size_t)row * width;
			for (int x = left; x < right; x++)
				line[x] = color;
			written += right - left;
		}
	};
	rows(top, middle, p[0], p[1]);
	rows(middle, bottom, p[1], p[2]);
	return written;
}


// The floor that counts triangles: the memset of the frame and the
// exponentials of Floor, plus the frame's triangles filled by fill_spans.
void
TriangleFloor(benchmark::State& state, Size size, int detail)
{
	Case& sample = GetCase(size, detail);
	uint32* bits = static_cast<uint32*>(sample.scene.buffer.Bits());
	const size_t words = (size_t)size.width * size.height;
	int64 written = 0;
	for (auto _ : state) {
		std::memset(bits, 0, words * 4);
		written = 0;
		for (const FlatTriangle& triangle : sample.triangles)
			written += fill_spans(bits, size.width, size.height, triangle);
		benchmark::DoNotOptimize(sum_exponentials(sample, math::Exp));
		benchmark::ClobberMemory();
	}
	state.counters["triangles"] = (double)sample.triangles.size();
	state.counters["pixels"] = (double)written;
}


// The saver's frame as it is drawn when no frame of its amplitude was kept:
// the band's frame, the mesh made, turned and drawn.
void
DrawnSaver(benchmark::State& state, Size size, int detail)
{
	Scene& scene = GetCase(size, detail).scene;
	Amplitude amplitude;
	for (auto _ : state) {
		scene.buffer.StartFrame();
		Set(&scene.surface, amplitude.Next());
		scene.surface.Roteer(-15, 10, 0);
		scene.surface.Draw();
		scene.buffer.MakeReady();
	}
}


// A saver of the detail, started on a view of the size and past the first
// rise and fall, after which every frame is written from a kept one.
struct RunningSaver
{
	RunningSaver(Size size, int detail) :
		view(BRect(0, 0, size.width - 1, size.height - 1), nullptr, 0, 0)
	{
		BMessage settings;
		settings.AddInt8("detail", (int8)detail);
		saver.reset(instantiate_screen_saver(&settings, 0));
		saver->StartSaver(&view, false);
		for (frame = 0; frame < kSteadyFrame; frame++)
			saver->Draw(&view, frame);
	}

	~RunningSaver() { saver->StopSaver(); }

	void Draw() { saver->Draw(&view, frame++); }

	// The first rise's 18 frames and a rise and fall's 40.
	static constexpr int32 kSteadyFrame = 58;

	BView view;
	std::unique_ptr<BScreenSaver> saver;
	int32 frame = 0;
};


// The whole frame as the host asks for it: the saver's Draw after frame 0.
void
Saver(benchmark::State& state, Size size, int detail)
{
	RunningSaver running(size, detail);
	const size_t before = counting_new::Allocations();
	for (auto _ : state)
		running.Draw();
	state.counters["allocs_per_frame"]
		= (double)(counting_new::Allocations() - before) / (double)state.iterations();
}


// Twice this machine's last-level cache: reading it leaves none of the
// frame's lines in any cache.
const size_t kEvictionBytes = size_t(64) << 20;


// The saver's Draw frame after frame, each timed alone after `between`,
// untimed.
template <typename Between>
void
TimeDrawsAfter(benchmark::State& state, RunningSaver& running, Between between)
{
	for (auto _ : state) {
		between();
		benchmark::ClobberMemory();
		const auto start = std::chrono::steady_clock::now();
		running.Draw();
		benchmark::ClobberMemory();
		const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
		state.SetIterationTime(spent.count());
	}
}


// The saver's Draw as a running saver pays for it: between two frames it
// sleeps for most of a tick, and other programs take the caches meanwhile.
// Reading a buffer larger than the caches, untimed, stands for that sleep.
void
ColdSaver(benchmark::State& state, Size size, int detail)
{
	RunningSaver running(size, detail);
	std::vector<uint64> other(kEvictionBytes / sizeof(uint64), 1);
	TimeDrawsAfter(state, running, [&] {
		uint64 sum = 0;
		for (uint64 word : other)
			sum += word;
		benchmark::DoNotOptimize(sum);
	});
}


// The saver's Draw at its running pace: 47 ms of sleep, untimed, before
// each frame, as between two ticks of the default delay; the caches and the
// processor's state are what a running saver finds.
void
SleptSaver(benchmark::State& state, Size size, int detail)
{
	RunningSaver running(size, detail);
	TimeDrawsAfter(
		state, running, [] { std::this_thread::sleep_for(std::chrono::milliseconds(47)); });
}


void
Register()
{
	// Milliseconds read best for everything but MakeReady.
	const auto add = [](const std::string& name, auto function, auto... arguments) {
		return benchmark::RegisterBenchmark(name.c_str(), function, arguments...)
			->Unit(benchmark::kMillisecond);
	};
	for (Size size : kSizes) {
		const std::string name = SizeName(size);
		add("Clear/" + name, Clear, size);
		add("MakeReady/" + name, MakeReady, size)->Unit(benchmark::kMicrosecond);
	}
	for (int detail : kDetails) {
		const std::string name = std::string("d").append(std::to_string(detail));
		add("Set/" + name, SetMesh, detail, Set);
		add("LiteralSet/" + name, SetMesh, detail, LiteralSet);
		add("Roteer/" + name, Roteer, detail);
		add("Exp/" + name, Exponentials, detail, math::Exp);
		add("CLibraryExp/" + name, Exponentials, detail, c_library_exp);
	}
	for (Size size : kSizes) {
		for (int detail : kDetails) {
			const std::string name = SizeName(size) + "/d" + std::to_string(detail);
			add("Draw/" + name, Draw, size, detail);
			add("Fill/" + name, Fill, size, detail);
			add("Cairo/" + name, Cairo, size, detail);
			add("Floor/" + name, Floor, size, detail);
			add("TriangleFloor/" + name, TriangleFloor, size, detail);
			add("Saver/" + name, Saver, size, detail);
			add("DrawnSaver/" + name, DrawnSaver, size, detail);
		}
	}
	for (const auto& [size, detail] : {std::pair{kSizes[1], 5}, {kSizes[1], 10}, {kSizes[2], 5}}) {
		const std::string name = SizeName(size) + "/d" + std::to_string(detail);
		add("ColdSaver/" + name, ColdSaver, size, detail)->UseManualTime();
		// Two seconds of sleep per repetition are enough.
		add("SleptSaver/" + name, SleptSaver, size, detail)->UseManualTime()->Iterations(40);
	}
}

} // namespace


int
main(int argc, char** argv)
{
	Register();
	benchmark::Initialize(&argc, argv);
	if (benchmark::ReportUnrecognizedArguments(argc, argv))
		return 1;
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	return 0;
}
