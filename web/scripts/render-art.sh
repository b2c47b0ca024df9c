#!/usr/bin/env bash
# Renders the picture sources in art/ to the square WebP files in public/ at their sizes.
# Pictures that fill their square are stored without an alpha channel.
set -euo pipefail
cd "$(dirname "$0")/.."

render() {  # name size [opaque]
  local alpha=(-define webp:alpha-quality=100)
  if [ "${3:-}" = opaque ]; then alpha=(-background white -alpha remove -alpha off); fi
  convert -background none -density 384 "art/$1.svg" -resize "$2x$2" "${alpha[@]}" \
    -quality 90 "public/$1.webp"
}

render anya 184
render ilya 188
render lera 194
render max 206
render smile 166
for id in 570 322330; do render "$id" 160; done
for id in 730 252490 1966720 2881650; do render "$id" 160 opaque; done
for id in 105600 648800; do render "$id" 128; done
for id in 413150 892970; do render "$id" 32; done
for id in 548430 739630 1509960 3241660; do render "$id" 32 opaque; done
