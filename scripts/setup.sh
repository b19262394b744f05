#!/usr/bin/env bash
# Installs the Debian packages the project needs, when any is missing, then configures and
# builds. Idempotent: when every package is present it only asks dpkg.
# Usage: scripts/setup.sh [<build-dir> [cmake options...] [-- <targets...>]]
# Without arguments the release tree "build" is built whole.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
mapfile -t packages < <(grep -v '^[[:space:]]*$' "$here/packages.txt")

missing=()
for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
    [ "$status" = "installed" ] || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing missing packages: ${missing[*]}"
    sudo=()
    if [ "$(id -u)" -ne 0 ]; then sudo=(sudo); fi
    export DEBIAN_FRONTEND=noninteractive
    "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 update -q
    "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -q "${missing[@]}"
fi

if [ $# -eq 0 ]; then set -- build -DCMAKE_BUILD_TYPE=Release; fi
"$here/build.sh" "$@"
