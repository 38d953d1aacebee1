// What the page's tests share: the page served from its build folder, Debian's
// Chromium driven by puppeteer-core, the frames the page puts into its canvas,
// and the headless host's frames of the same size and detail to compare them
// with.
import {execFileSync} from 'node:child_process';
import {accessSync, constants, mkdtempSync, readFileSync, readdirSync, rmSync} from 'node:fs';
import {createServer} from 'node:http';
import {createRequire} from 'node:module';
import {tmpdir} from 'node:os';
import {extname, join, resolve} from 'node:path';
import {inflateSync} from 'node:zlib';

const sourceDir = resolve(import.meta.dirname, '../..');
const pageDir = join(sourceDir, 'build-web/page');
const hostProgram = join(sourceDir, 'build/bin/zidozizivaz');
// scripts/test-web installs puppeteer-core there.
const puppeteer = createRequire(join(sourceDir, 'build-web/node/package.json'))('puppeteer-core');

const kTypes = {
	'.html': 'text/html',
	'.js': 'text/javascript',
	'.wasm': 'application/wasm',
};


// The page's folder on an address of its own; resolves to the server, its
// origin in `origin`.
export async function servePage() {
	const server = createServer((request, response) => {
		const name = new URL(request.url, 'http://localhost').pathname.slice(1) || 'index.html';
		const type = kTypes[extname(name)];
		if (type === undefined || name.includes('/')) {
			response.writeHead(404).end();
			return;
		}
		try {
			const body = readFileSync(join(pageDir, name));
			response.writeHead(200, {'Content-Type': type}).end(body);
		} catch {
			response.writeHead(404).end();
		}
	});
	await new Promise(done => server.listen(0, '127.0.0.1', done));
	server.origin = `http://127.0.0.1:${server.address().port}`;
	return server;
}


function chromiumPath() {
	if (process.env.ZZ_CHROMIUM)
		return process.env.ZZ_CHROMIUM;
	for (const dir of (process.env.PATH ?? '').split(':')) {
		try {
			accessSync(join(dir, 'chromium'), constants.X_OK);
			return join(dir, 'chromium');
		} catch {
		}
	}
	throw new Error('no chromium on PATH (scripts/install-deps installs it)');
}


// Headless Chromium with a profile of its own that is removed at close; the
// machine's network may be closed, so nothing in the background reaches out.
export async function launchBrowser() {
	const profile = mkdtempSync(join(tmpdir(), 'zz-chromium-'));
	const args = ['--disable-gpu', '--disable-quic', '--no-first-run',
		'--disable-background-networking', '--disable-component-update', '--disable-sync'];
	// Chromium refuses to start as root inside its sandbox.
	if (process.getuid?.() === 0)
		args.push('--no-sandbox');
	const browser = await puppeteer.launch({
		executablePath: chromiumPath(),
		headless: true,
		userDataDir: profile,
		args,
	});
	const close = browser.close.bind(browser);
	browser.close = async () => {
		await close();
		rmSync(profile, {recursive: true, force: true});
	};
	return browser;
}


// A page that keeps every frame put into its canvas, as window.zzFrames:
// {width, height, pixels} with the canvas's whole RGBA pixels in base64, and
// every request it makes in `requests`.
export async function openPage(browser, viewport) {
	const page = await browser.newPage();
	page.requests = [];
	page.on('request', request => page.requests.push(request.url()));
	page.errors = [];
	page.on('pageerror', error => page.errors.push(String(error)));
	page.on('console', message => {
		if (message.type() === 'error')
			page.errors.push(message.text());
	});
	await page.setViewport({deviceScaleFactor: 1, ...viewport});
	await page.evaluateOnNewDocument(() => {
		const put = CanvasRenderingContext2D.prototype.putImageData;
		window.zzFrames = [];
		CanvasRenderingContext2D.prototype.putImageData = function (...args) {
			put.apply(this, args);
			const {width, height} = this.canvas;
			const bytes = this.getImageData(0, 0, width, height).data;
			let text = '';
			for (let i = 0; i < bytes.length; i += 0x8000)
				text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
			window.zzFrames.push({width, height, pixels: btoa(text)});
		};
	});
	return page;
}


// How many frames the page has put so far.
export function framesPut(page) {
	return page.evaluate(() => window.zzFrames.length);
}


// Waits until the page has put `count` frames in all, and returns frames
// `from` to `count` - 1 as {width, height, pixels: Buffer}.
export async function takeFrames(page, count, from = 0) {
	await page.waitForFunction(n => window.zzFrames.length >= n, {timeout: 30000}, count);
	const frames = await page.evaluate((a, b) => window.zzFrames.slice(a, b), from, count);
	return frames.map(f => ({...f, pixels: Buffer.from(f.pixels, 'base64')}));
}


// The RGBA pixels of an 8-bit RGB PNG file, as the headless host writes them.
export function readPng(path) {
	const file = readFileSync(path);
	let width = 0;
	let height = 0;
	const data = [];
	for (let at = 8; at < file.length;) {
		const length = file.readUInt32BE(at);
		const type = file.toString('latin1', at + 4, at + 8);
		const body = file.subarray(at + 8, at + 8 + length);
		if (type === 'IHDR') {
			width = body.readUInt32BE(0);
			height = body.readUInt32BE(4);
			if (body[8] !== 8 || body[9] !== 2 || body[12] !== 0)
				throw new Error(`${path}: not an 8-bit RGB picture without interlace`);
		} else if (type === 'IDAT') {
			data.push(body);
		}
		at += 12 + length;
	}
	const raw = inflateSync(Buffer.concat(data));
	const stride = width * 3;
	const rgb = Buffer.alloc(stride * height);
	for (let y = 0; y < height; y++) {
		const filter = raw[y * (stride + 1)];
		const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
		for (let x = 0; x < stride; x++) {
			const a = x >= 3 ? rgb[y * stride + x - 3] : 0;
			const b = y > 0 ? rgb[(y - 1) * stride + x] : 0;
			const c = x >= 3 && y > 0 ? rgb[(y - 1) * stride + x - 3] : 0;
			const p = a + b - c;
			const paeth = Math.abs(p - a) <= Math.abs(p - b) && Math.abs(p - a) <= Math.abs(p - c)
				? a : Math.abs(p - b) <= Math.abs(p - c) ? b : c;
			const predictor = [0, a, b, (a + b) >> 1, paeth][filter];
			rgb[y * stride + x] = (line[x] + predictor) & 0xff;
		}
	}
	const pixels = Buffer.alloc(width * height * 4, 0xff);
	for (let i = 0; i < width * height; i++)
		rgb.copy(pixels, i * 4, i * 3, i * 3 + 3);
	return {width, height, pixels};
}


// The headless host's first `count` frames of this size and detail (none:
// the saver's default), with no settings file.
export function headlessFrames(width, height, detail, count) {
	const home = mkdtempSync(join(tmpdir(), 'zz-headless-'));
	try {
		const out = join(home, 'frames');
		const args = ['--output', out, '--size', `${width}x${height}`, '--frames', String(count)];
		if (detail !== undefined)
			args.push('-detail', String(detail));
		execFileSync(hostProgram, args, {
			env: {...process.env, HOME: home, XDG_CONFIG_HOME: join(home, 'config')},
			stdio: ['ignore', 'ignore', 'inherit'],
		});
		return readdirSync(out).filter(name => /^frame-\d{4}\.png$/.test(name)).sort()
			.map(name => readPng(join(out, name)));
	} finally {
		rmSync(home, {recursive: true, force: true});
	}
}


// Where the page's frames differ from the expected ones: empty when they are
// equal, else one line per frame that differs (its size, or how many pixels
// differ and the first of them).
export function frameDifferences(frames, expected, firstNumber = 0) {
	const lines = [];
	if (frames.length !== expected.length)
		lines.push(`${frames.length} frames, ${expected.length} expected`);
	for (let i = 0; i < Math.min(frames.length, expected.length); i++) {
		const got = frames[i];
		const want = expected[i];
		const name = `frame ${firstNumber + i}`;
		if (got.width !== want.width || got.height !== want.height) {
			lines.push(`${name}: ${got.width}x${got.height}, expected ${want.width}x${want.height}`);
			continue;
		}
		let count = 0;
		let first = -1;
		for (let p = 0; p < got.width * got.height; p++) {
			if (got.pixels.readUInt32BE(p * 4) !== want.pixels.readUInt32BE(p * 4)) {
				count++;
				if (first < 0)
					first = p;
			}
		}
		if (count > 0) {
			const x = first % got.width;
			const y = Math.floor(first / got.width);
			const hex = buffer => buffer.toString('hex', first * 4, first * 4 + 3);
			lines.push(`${name}: ${count} pixels differ, the first at (${x}, ${y}): `
				+ `${hex(got.pixels)}, expected ${hex(want.pixels)}`);
		}
	}
	return lines;
}
