// The saver in a page: the module's frames in a canvas at the device's pixels,
// one frame per tick of the saver (20 a second), timed by the page's clock,
// none while the page is hidden. ?detail=N (1 to 10) sets the detail for one
// load; the control, shown when the pointer moves, keeps the one chosen.
'use strict';

(function () {
	const kStoredDetail = 'zidozizivaz.detail';
	// What the saver draws when it is given no detail.
	const kSaverDefaultDetail = 5;
	const kControlShownMs = 3000;

	const canvas = document.getElementById('saver');
	const control = document.getElementById('control');
	const detailInput = document.getElementById('detail');
	const detailValue = document.getElementById('detail-value');
	const fullScreenButton = document.getElementById('fullscreen');

	// 1 to 10 from a text, else null.
	function parseDetail(text) {
		return /^(?:[1-9]|10)$/.test(text ?? '') ? Number(text) : null;
	}

	// Storage may be switched off; the detail then holds for this load.
	function storedDetail() {
		try {
			return parseDetail(localStorage.getItem(kStoredDetail));
		} catch {
			return null;
		}
	}

	function storeDetail(detail) {
		try {
			localStorage.setItem(kStoredDetail, String(detail));
		} catch {
		}
	}

	function showDetail(detail) {
		detailInput.value = String(detail);
		detailValue.value = String(detail);
	}

	function toggleFullScreen() {
		if (document.fullscreenElement)
			document.exitFullscreen().catch(() => {});
		else
			document.documentElement.requestFullscreen().catch(() => {});
	}

	function run(saver) {
		const context = canvas.getContext('2d', {alpha: false});
		// The canvas's pixels in the module's memory, 0 before the first size.
		let pixels = 0;
		let running = false;
		let timer = null;

		// One frame of the saver, put once; then the wait for the next.
		function frame() {
			timer = null;
			if (saver._zz_tick()) {
				const at = saver._zz_changed() >> 2;
				const [left, top, width, height] = saver.HEAP32.subarray(at, at + 4);
				// A fresh view: the memory's buffer changes when it grows.
				const bytes = new Uint8ClampedArray(saver.HEAPU8.buffer, pixels,
					canvas.width * canvas.height * 4);
				context.putImageData(new ImageData(bytes, canvas.width, canvas.height), 0, 0,
					left, top, width, height);
			}
			schedule();
		}

		function schedule() {
			if (running && timer === null && !document.hidden)
				timer = setTimeout(frame, saver._zz_milliseconds_to_tick());
		}

		function pause() {
			clearTimeout(timer);
			timer = null;
		}

		// The frame that is due now, before the page shows the canvas again.
		function drawNow() {
			pause();
			if (running && !document.hidden)
				frame();
		}

		// A new size (which clears the canvas) is drawn at once, from the
		// saver's frame 0.
		function resize(width, height) {
			if (width === canvas.width && height === canvas.height && pixels !== 0)
				return;
			pixels = saver._zz_resize(width, height);
			if (pixels === 0) {
				pause();
				running = false;
				return;
			}
			canvas.width = width;
			canvas.height = height;
			if (!running)
				running = saver._zz_start(detail ?? 0);
			drawNow();
		}

		// Null for the saver's own.
		let detail = parseDetail(new URLSearchParams(location.search).get('detail'))
			?? storedDetail();
		showDetail(detail ?? kSaverDefaultDetail);

		// The CSS size times devicePixelRatio. Observing the device pixels also
		// hears of a new ratio that leaves the CSS size as it was.
		new ResizeObserver(entries => {
			const {width, height} = entries[entries.length - 1].contentRect;
			resize(Math.max(1, Math.round(width * devicePixelRatio)),
				Math.max(1, Math.round(height * devicePixelRatio)));
		}).observe(canvas, {box: 'device-pixel-content-box'});

		// Shown again, the run goes on where it was.
		document.addEventListener('visibilitychange', () => {
			if (document.hidden) {
				pause();
			} else {
				saver._zz_due_now();
				drawNow();
			}
		});

		detailInput.addEventListener('input', () => {
			detailValue.value = detailInput.value;
		});
		detailInput.addEventListener('change', () => {
			detail = Number(detailInput.value);
			storeDetail(detail);
			running = saver._zz_start(detail);
			drawNow();
		});
	}

	let hideTimer = null;
	document.addEventListener('pointermove', () => {
		control.hidden = false;
		document.body.classList.remove('idle');
		clearTimeout(hideTimer);
		hideTimer = setTimeout(() => {
			control.hidden = true;
			document.body.classList.add('idle');
		}, kControlShownMs);
	});

	fullScreenButton.hidden = !document.fullscreenEnabled;
	fullScreenButton.addEventListener('click', toggleFullScreen);
	document.addEventListener('keydown', event => {
		if (event.key === 'f' && !event.repeat && !event.ctrlKey && !event.altKey
			&& !event.metaKey)
			toggleFullScreen();
	});

	createSaverModule().then(run);
})();
