// The page in headless Chromium: what its canvas shows, frame by frame, is
// what the headless host writes at the same size and detail, pixel for pixel.
import assert from 'node:assert/strict';
import {after, before, describe, test} from 'node:test';

import {
	framesPut,
	frameDifferences,
	headlessFrames,
	launchBrowser,
	openPage,
	servePage,
	takeFrames,
} from './support.mjs';

// One rise and fall of the relief.
const kCycle = 40;
const kViewport = {width: 160, height: 120};

let server;
let browser;

before(async () => {
	server = await servePage();
	browser = await launchBrowser();
});

after(async () => {
	await browser?.close();
	server?.close();
});


async function load(query = '', viewport = kViewport) {
	const page = await openPage(browser, viewport);
	await page.goto(`${server.origin}/${query}`);
	return page;
}


function assertFramesEqual(frames, expected, firstNumber = 0) {
	assert.deepEqual(frameDifferences(frames, expected, firstNumber), []);
}


describe('the page', () => {
	test('shows the headless host\'s frames of its size and detail', async t => {
		const cases = [
			{query: '', detail: undefined, frames: kCycle},
			...Array.from({length: 10}, (_, i) => (
				{query: `?detail=${i + 1}`, detail: i + 1, frames: kCycle})),
			// Outside 1 to 10: the saver's own default.
			{query: '?detail=0', detail: undefined, frames: 3},
			{query: '?detail=11', detail: undefined, frames: 3},
			{query: '?detail=5x', detail: undefined, frames: 3},
		];
		for (const c of cases) {
			await t.test(c.query || 'no detail', async () => {
				const page = await load(c.query);
				const frames = await takeFrames(page, c.frames);
				assertFramesEqual(frames, headlessFrames(160, 120, c.detail, c.frames));
				assert.deepEqual(page.errors, []);
				await page.close();
			});
		}
	});

	test('fills the window, loads nothing from elsewhere and says nothing', async () => {
		const page = await load();
		await takeFrames(page, 1);
		const layout = await page.evaluate(() => {
			const canvas = document.getElementById('saver');
			const root = document.documentElement;
			return {
				canvas: [canvas.width, canvas.height, canvas.clientWidth, canvas.clientHeight],
				scroll: [root.scrollWidth, root.scrollHeight],
				background: getComputedStyle(document.body).backgroundColor,
			};
		});
		assert.deepEqual(layout, {
			canvas: [160, 120, 160, 120],
			scroll: [160, 120],
			background: 'rgb(0, 0, 0)',
		});
		const elsewhere = page.requests.filter(url => !url.startsWith(`${server.origin}/`));
		assert.deepEqual(elsewhere, []);
		assert.deepEqual(page.errors, []);
		await page.close();
	});

	test('draws at the device\'s pixels at device scale 2', async () => {
		const page = await load('?detail=2', {...kViewport, deviceScaleFactor: 2});
		const frames = await takeFrames(page, 10);
		assertFramesEqual(frames, headlessFrames(320, 240, 2, 10));
		const css = await page.evaluate(() => {
			const canvas = document.getElementById('saver');
			return [canvas.clientWidth, canvas.clientHeight];
		});
		assert.deepEqual(css, [160, 120]);
		await page.close();
	});

	test('draws a new size\'s frames after a resize, the run going on', async () => {
		const page = await load('?detail=3');
		await takeFrames(page, 6);
		await page.setViewport({width: 200, height: 150});
		await page.waitForFunction(
			() => window.zzFrames.filter(f => f.width === 200).length >= 6, {timeout: 30000});
		const frames = await takeFrames(page, await framesPut(page));
		const before = frames.filter(f => f.width === 160);
		const after = frames.slice(before.length);
		assertFramesEqual(before, headlessFrames(160, 120, 3, before.length));
		// The amplitude goes on: the saver's next frame, at the new size.
		assertFramesEqual(after, headlessFrames(200, 150, 3, frames.length).slice(before.length),
			before.length);
		await page.close();
	});

	test('draws no frames while hidden, and goes on where it was when shown', async () => {
		const page = await load('?detail=4');
		await takeFrames(page, 5);
		const other = await browser.newPage();
		assert.equal(await page.evaluate(() => document.visibilityState), 'hidden');
		const hiddenAt = await framesPut(page);
		await new Promise(done => setTimeout(done, 1000));
		assert.equal(await framesPut(page), hiddenAt);
		await other.close();
		await page.bringToFront();
		const frames = await takeFrames(page, hiddenAt + 5);
		assertFramesEqual(frames, headlessFrames(160, 120, 4, frames.length));
		await page.close();
	});

	test('keeps the control\'s detail across a reload', async () => {
		const page = await load();
		const controlHidden = () => page.evaluate(() => document.getElementById('control').hidden);
		assert.equal(await controlHidden(), true);
		await page.mouse.move(80, 60);
		await page.mouse.move(90, 70);
		assert.equal(await controlHidden(), false);
		assert.equal(await page.$eval('#detail', input => input.value), '5');
		await page.focus('#detail');
		await page.keyboard.press('ArrowRight');
		await page.keyboard.press('ArrowRight');
		assert.equal(await page.$eval('#detail-value', output => output.value), '7');
		// The saver starts again at once with the new detail, its amplitude
		// going on.
		const changedAt = await framesPut(page);
		const changed = await takeFrames(page, changedAt + 3, changedAt);
		assertFramesEqual(changed, headlessFrames(160, 120, 7, changedAt + 3).slice(changedAt),
			changedAt);
		// Hidden again a few seconds after the pointer stopped.
		await page.waitForFunction(() => document.getElementById('control').hidden,
			{timeout: 10000});

		await page.reload();
		const frames = await takeFrames(page, kCycle);
		assertFramesEqual(frames, headlessFrames(160, 120, 7, kCycle));
		assert.equal(await page.$eval('#detail', input => input.value), '7');
		await page.close();
	});

	test('toggles full screen with f and with the control\'s button', async () => {
		const page = await load();
		await takeFrames(page, 1);
		const fullScreen = () => page.evaluate(() => document.fullscreenElement !== null);
		await page.keyboard.press('f');
		await page.waitForFunction(() => document.fullscreenElement !== null, {timeout: 10000});
		await page.keyboard.press('f');
		await page.waitForFunction(() => document.fullscreenElement === null, {timeout: 10000});
		await page.mouse.move(80, 60);
		await page.click('#fullscreen');
		await page.waitForFunction(() => document.fullscreenElement !== null, {timeout: 10000});
		assert.equal(await fullScreen(), true);
		await page.close();
	});
});
