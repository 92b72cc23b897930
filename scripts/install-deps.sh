#!/usr/bin/env bash
# Installs every Debian package the project builds, runs and tests with.
# Idempotent: does nothing (quickly) when everything is already there.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6sql6 libgl-dev libxcb1-dev
  firebird-dev libfbclient2 firebird3.0-server-core firebird3.0-server firebird3.0-utils
  zlib1g-dev
  libxlsxwriter-dev libfreexl-dev libssl-dev
  libzint-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  fonts-noto-cjk
  qt6-translations-l10n
  unicode-data
  xvfb
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
# The tests run servers of their own (own root, own SYSDBA password), so the
# packaged system server is left disabled; its package picks its own password.
echo "firebird3.0-server shared/firebird/enabled boolean false" | $SUDO debconf-set-selections 2>/dev/null || true
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
