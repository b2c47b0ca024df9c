#!/usr/bin/env bash
# Renders the heart emblem (web/public/heart.svg) into the bundle icons: icon.png (512 px),
# icon.ico (16 to 256 px, each image stored as PNG) and icon.icns. Run after the emblem changes
# and commit the outputs; needs ImageMagick and python3.
set -euo pipefail
cd "$(dirname "$0")"
emblem=../../web/public/heart.svg
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# ImageMagick's own SVG renderer strokes shapes that name no stroke; the emblem has none.
sed 's/<path /<path stroke="none" /g' "$emblem" > "$work/emblem.svg"

render() {  # size output
  convert -background none -density 1200 "$work/emblem.svg" -resize "$1x$1" -gravity center \
    -extent "$1x$1" -define png:color-type=6 "PNG32:$2"
}

for size in 16 24 32 48 64 128 256 512 1024; do render "$size" "$work/$size.png"; done
cp "$work/512.png" icon.png

python3 - "$work" <<'PY'
import struct, sys, pathlib
work = pathlib.Path(sys.argv[1])
png = lambda size: (work / f"{size}.png").read_bytes()

# ICO: a directory of PNG-compressed 32-bit images.
sizes = [16, 24, 32, 48, 64, 128, 256]
images = [png(s) for s in sizes]
header = struct.pack("<HHH", 0, 1, len(sizes))
offset = len(header) + 16 * len(sizes)
entries = b""
for size, data in zip(sizes, images):
    dim = 0 if size == 256 else size
    entries += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, 32, len(data), offset)
    offset += len(data)
pathlib.Path("icon.ico").write_bytes(header + entries + b"".join(images))

# ICNS: PNG entries by type code.
types = [(b"icp4", 16), (b"icp5", 32), (b"icp6", 64), (b"ic07", 128), (b"ic08", 256),
         (b"ic09", 512), (b"ic10", 1024)]
body = b"".join(code + struct.pack(">I", 8 + len(png(s))) + png(s) for code, s in types)
pathlib.Path("icon.icns").write_bytes(b"icns" + struct.pack(">I", 8 + len(body)) + body)
PY
