// The page's pictures held to a reference: the desktop game's own renderer drew
// first-frame.png (make-reference.sh remakes it) from the run below, and the page plays the
// same run: the same seed, no hints, stopped after the same seconds of play.
import { readFileSync, writeFileSync } from 'node:fs';
import { PNG } from 'pngjs';

export const referenceRun = { seed: 7, seconds: 2 };

// A picture halved on each side, each pixel the mean of four: the small reference is kept at
// that size, and the averaging takes in the edges two renderers smooth differently.
export function halve(image) {
  const width = Math.floor(image.width / 2);
  const height = Math.floor(image.height / 2);
  const data = Buffer.alloc(width * height * 4);
  for (let y = 0; y < height; y += 1) {
    for (let x = 0; x < width; x += 1) {
      for (let c = 0; c < 4; c += 1) {
        let sum = 0;
        for (const [dx, dy] of [[0, 0], [1, 0], [0, 1], [1, 1]]) {
          sum += image.data[((2 * y + dy) * image.width + 2 * x + dx) * 4 + c];
        }
        data[(y * width + x) * 4 + c] = Math.round(sum / 4);
      }
    }
  }
  return { width, height, data };
}

// The share of pixels (0..1) that differ from the reference by more than `tolerance` in some
// colour channel, with `picture` moved `shift` pixels to the right. Software GL and SDL's
// software renderer part on the sea's edges and on text by less than the default; a catch
// afloat elsewhere, another moment or a frame moved a pixel or two sets whole shapes apart.
export function mismatch(picture, expected, tolerance = 96, shift = 0) {
  if (picture.width !== expected.width || picture.height !== expected.height) return 1;
  let off = 0;
  for (let y = 0; y < expected.height; y += 1) {
    for (let x = 0; x < expected.width; x += 1) {
      const from = Math.min(expected.width - 1, Math.max(0, x - shift));
      const a = (y * expected.width + from) * 4;
      const b = (y * expected.width + x) * 4;
      for (let c = 0; c < 3; c += 1) {
        if (Math.abs(picture.data[a + c] - expected.data[b + c]) > tolerance) {
          off += 1;
          break;
        }
      }
    }
  }
  return off / (expected.width * expected.height);
}

// Writes the PNG at `from` halved on each side to `to`.
export function halveFile(from, to) {
  const half = halve(PNG.sync.read(readFileSync(from)));
  const png = new PNG({ width: half.width, height: half.height });
  half.data.copy(png.data);
  writeFileSync(to, PNG.sync.write(png, { colorType: 2 }));
}
