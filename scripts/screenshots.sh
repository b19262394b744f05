#!/usr/bin/env bash
# Builds the picture programs and draws the README's pictures of the three windows into docs/
# (varnel_gui.png, morvane.png, pellora.png), without a display.
# Usage: scripts/screenshots.sh [<build-dir>]   (default: build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-build}
"$root/scripts/build.sh" "$dir" -- varnel_gui_picture morvane_picture pellora_picture
for window in varnel_gui morvane pellora; do
    QT_QPA_PLATFORM=offscreen "$dir/screenshots/${window}_picture" "$root/docs/$window.png"
    echo "docs/$window.png"
done
