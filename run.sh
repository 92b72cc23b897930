#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program from its program
# folder build/app/ (embedded local account sets in build/app/Data/).
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
scripts/build.sh

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "run.sh: no display found; starting off-screen for a few seconds (set DISPLAY to see the windows)."
  export QT_QPA_PLATFORM=offscreen
  status=0
  timeout -k 2 5 build/app/holmsale || status=$?
  [ "$status" -eq 0 ] || [ "$status" -eq 124 ] || [ "$status" -eq 137 ]
  exit
fi
exec build/app/holmsale
