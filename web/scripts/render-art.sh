#!/usr/bin/env bash
# Renders the picture sources in art/ to the square WebP files in public/ at their sizes.
set -euo pipefail
cd "$(dirname "$0")/.."

render() {  # name size
  convert -background none -density 384 "art/$1.svg" -resize "$2x$2" \
    -define webp:lossless=false -quality 90 -define webp:alpha-quality=100 "public/$1.webp"
}

render anya 184
render ilya 188
render lera 194
render max 206
render smile 166
for id in 570 730 252490 322330 1966720 2881650; do render "$id" 160; done
for id in 105600 648800; do render "$id" 128; done
for id in 413150 548430 739630 892970 1509960 3241660; do render "$id" 32; done
