#!/usr/bin/env bash
# Pictures of the main window and its home page under a virtual X server,
# saved in docs/screenshots/.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/build.sh
xvfb-run -a -s "-screen 0 1280x800x24" env QT_QPA_PLATFORM=xcb \
  build/tools/screenshot docs/screenshots build/app/Data
