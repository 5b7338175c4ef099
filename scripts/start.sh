#!/usr/bin/env bash
# Installs what is missing, builds, installs the Python module `vendil` for Debian's python3, and starts
# the desktop program (the headless composer without a display).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target tavrel tavrel-compose vendil_python
# Into /usr/local/lib/python3.X/dist-packages, which Debian's python3 searches: `import vendil` works.
cmake --install build --component python >/dev/null
if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  exec build/bin/tavrel "$@"
fi
echo "No display available: composing a melody in the terminal with tavrel-compose instead."
exec build/bin/tavrel-compose --quiet "$@"
