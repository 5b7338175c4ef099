#!/usr/bin/env bash
# Renders the staff's pictures from their hand-written SVG sources into data/ (the PNG files are
# committed, so building and testing never need this). Needs rsvg-convert (Debian: librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")"
for picture in clef quarter_note_1 quarter_note_2; do
  rsvg-convert --format=png --output="../$picture.png" "$picture.svg"
done
